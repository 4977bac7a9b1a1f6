#pragma once

#include "platform/Locale.h"
#include "platform/ProgramFolders.h"

#include <QStringList>

namespace vexora::cli {

// True when the word names a command of the command line (vexora COMMAND ...).
bool isCommand(const QString &word);

// Runs the command that arguments begin with and returns the exit status.
// Needs a running QCoreApplication.
int runCommand(
    const QStringList &arguments, const ProgramFolders &folders, const SystemLocale &locale);

// The commands in a few lines, for the program's --help.
const char *commandsOverview();

} // namespace vexora::cli
