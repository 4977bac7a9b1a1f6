#include "util/UrlCredentials.h"

namespace vexora {

namespace {

// Where the user part of an authority starts and where it ends (its "@"
// included); -1 when there is none.
std::pair<qsizetype, qsizetype> userPart(QByteArrayView address)
{
    const qsizetype scheme = address.indexOf("://");
    if (scheme <= 0)
        return { -1, -1 };
    const qsizetype start = scheme + 3;
    qsizetype end = start;
    while (end < address.size() && !QByteArrayView("/\\?#").contains(address[end]))
        ++end;
    // A password may hold "@" itself; the host follows the last one.
    const qsizetype at = address.sliced(start, end - start).lastIndexOf('@');
    if (at < 0)
        return { -1, -1 };
    return { start, start + at + 1 };
}

} // namespace

bool HasUrlCredentials(QByteArrayView address)
{
    return userPart(address).first >= 0;
}

QByteArray WithoutUrlCredentials(QByteArrayView address)
{
    const auto [start, end] = userPart(address);
    if (start < 0)
        return address.toByteArray();
    return address.first(start).toByteArray() + address.sliced(end).toByteArray();
}

} // namespace vexora
