#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <ctime>
#include <optional>

namespace vexora {

// Whether a file or page time can be compared with a stored one: as local
// calendar time its year is at least 1900, its month 1 to 12, its day 1 to 31,
// and it is not 2001-01-01 01:01:01, the time given to pages whose real time
// is unknown.
bool IsValidTimestamp(qint64 time);
bool isValidCalendarTime(const std::tm &local);

// The column text of a time: local calendar time as "YYYY-MM-DD HH:MM:SS";
// empty when the time cannot be converted.
QByteArray formatStoredTime(qint64 time);
// The local calendar time of a column text; nullopt for an empty or malformed text.
std::optional<std::tm> parseStoredTime(QByteArrayView text);

} // namespace vexora
