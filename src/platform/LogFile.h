#pragma once

#include <QString>

namespace vexora {

// Sends everything the program writes to its standard output and error from
// now on to the end of a log file, which many runs share. A file grown beyond
// `limit` bytes first keeps only its last `keep` bytes, from a line start.
// False, with the reason in *error, when the file cannot be opened; the
// streams are then left as they were.
bool appendOutputToLog(const QString &path, qint64 limit, qint64 keep, QString *error);

} // namespace vexora
