#pragma once

#include <QString>

namespace vexora {

// Opens a file in the user's text editor: $VISUAL, else $EDITOR (a command line,
// the file added as its last argument), else the desktop's program for the file
// through xdg-open. The editor runs on its own; the call does not wait for it.
// False, with the reason in *error, when the program cannot be started.
bool openInTextEditor(const QString &file, QString *error);

} // namespace vexora
