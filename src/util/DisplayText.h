#pragma once

#include <QString>

namespace vexora {

// A line for the log, the terminal or a log file, with every character that
// could act on a terminal or change how the line reads shown as an escape
// instead: control characters ("\x1B"), C1 controls and the characters that
// reorder or break text ("\u202E"). Line breaks (LF, CR LF) are the program's
// own and stay; a carriage return alone, which would overwrite a terminal
// line, is shown. Addresses from sites reach messages in their normal form,
// which holds no line break. Text without such characters comes back as it was.
QString ShowControls(const QString &line);

} // namespace vexora
