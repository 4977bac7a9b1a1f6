#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace vexora {

// Starts a program that goes on on its own (the browser through xdg-open, a
// text editor) without waiting for it. When it cannot be started, or ends
// within a few seconds with a failure, `failed` gets a line that names the
// command and what it said, on the calling thread and only while `context`
// (when given) lives.
void launchProgram(const QString &program, const QStringList &arguments, QObject *context,
                   std::function<void(const QString &problem)> failed);

// Opens a file in the user's text editor: $VISUAL, else $EDITOR (a command line,
// the file added as its last argument), else the desktop's program for the file
// through xdg-open, as launchProgram does.
void openInTextEditor(const QString &file, QObject *context,
                      std::function<void(const QString &problem)> failed);

} // namespace vexora
