/*
 * Converts between seconds since the epoch and the local calendar text kept in index columns, and
 * decides which times can be compared at all. Every conversion starts from toLocal, so a time the
 * C library cannot turn into local time gives nullopt, false or an empty text instead of a wrong
 * calendar value.
 */
#include "store/IndexTime.h"

#include <cstdio>

namespace vexora {

namespace {

std::optional<std::tm> toLocal(qint64 time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local {};
    // localtime_r returns null when it cannot convert the time; that is the only failure passed on
    // to callers.
    if (!localtime_r(&t, &local))
        return std::nullopt;
    return local;
}

} // namespace

bool isValidCalendarTime(const std::tm &local)
{
    const int year = local.tm_year + 1900;
    const int month = local.tm_mon + 1;
    if (year < 1900 || month < 1 || month > 12 || local.tm_mday < 1 || local.tm_mday > 31)
        return false;
    // Only this exact second is refused, the one the header names as given to pages whose real
    // time is unknown; one second either side of it passes.
    return !(year == 2001 && month == 1 && local.tm_mday == 1 && local.tm_hour == 1
        && local.tm_min == 1 && local.tm_sec == 1);
}

bool IsValidTimestamp(qint64 time)
{
    const std::optional<std::tm> local = toLocal(time);
    return local && isValidCalendarTime(*local);
}

QByteArray formatStoredTime(qint64 time)
{
    const std::optional<std::tm> local = toLocal(time);
    if (!local)
        return {};
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d",
        local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min,
        local->tm_sec);
    return QByteArray(buffer, n);
}

std::optional<std::tm> parseStoredTime(QByteArrayView text)
{
    // Exactly "YYYY-MM-DD HH:MM:SS".
    static constexpr char kShape[] = "dddd-dd-dd dd:dd:dd";
    if (text.size() != qsizetype(sizeof kShape - 1))
        return std::nullopt;
    // Only digit positions and separators are checked, so a month of 13 or an hour of 25 comes
    // back unchanged in the std::tm.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (kShape[i] == 'd' ? (c < '0' || c > '9') : c != kShape[i])
            return std::nullopt;
    }
    const auto number = [&](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    std::tm local {};
    local.tm_year = number(0, 4) - 1900;
    local.tm_mon = number(5, 2) - 1;
    local.tm_mday = number(8, 2);
    local.tm_hour = number(11, 2);
    local.tm_min = number(14, 2);
    local.tm_sec = number(17, 2);
    // -1 leaves it to mktime to decide whether daylight saving applies, since the text does not
    // say.
    local.tm_isdst = -1;
    return local;
}

} // namespace vexora
