#pragma once

#include "platform/Locale.h"
#include "platform/ProgramFolders.h"

#include <QStringList>

namespace vexora {

// The desktop program: the window, then the same start-up as the unattended run.
// Needs a running QApplication.
int runDesktop(const QStringList &arguments, const ProgramFolders &folders, const SystemLocale &locale);

} // namespace vexora
