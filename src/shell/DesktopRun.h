#pragma once

#include "platform/Locale.h"
#include "platform/ProgramFolders.h"

#include <QStringList>

namespace vexora {

// The desktop program: the window, then the same start-up as the unattended run.
// With a screenshot file, the window is drawn into that PNG once it is up and the
// program ends (for reviewing its look, also without a display). Needs a running
// QApplication.
int runDesktop(const QStringList &arguments, const ProgramFolders &folders, const SystemLocale &locale,
               const QString &screenshotFile = {});

} // namespace vexora
