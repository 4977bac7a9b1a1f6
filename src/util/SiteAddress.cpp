/*
 * Parses http and https addresses into a SiteAddress and rewrites each part into one spelling. The
 * host is percent-decoded and lower-cased, and international names are turned into their ASCII
 * form. Numeric IPv4 forms become dotted decimal and IPv6 gets the system's text. The path gets
 * forward slashes, escapes with upper-case hex, and no dot segments. User info and the fragment
 * are dropped, and the port is filled in from the scheme. text() joins the parts again, so
 * NormaliseSiteAddress gives two spellings of one address the same bytes, or an empty result when
 * the input is not an http or https address.
 */
#include "util/SiteAddress.h"

#include <QString>
#include <QUrl>

#include <arpa/inet.h>

namespace vexora {

namespace {

// Host names get a bound: a label of at most 63 bytes, a name of at most 253.
constexpr qsizetype kMostLabel = 63;
constexpr qsizetype kMostHost = 253;

// Returns -1 for a byte that is not a hex digit. ipv4Part also uses it for decimal and octal
// digits and rejects values at or above the base, so "8" fails in octal.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The unreserved characters of RFC 3986, whose escaped and plain forms mean the same, so
// NormaliseEscapes always writes them plain.
bool isUnreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
        || c == '.' || c == '_' || c == '~';
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Writes "%" and two upper-case hex digits: 0x2F becomes "%2F".
void appendEscaped(QByteArray &out, uchar byte)
{
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[byte >> 4];
    out += hex[byte & 15];
}

} // namespace

// Gives each byte one spelling. "%7e" becomes "~", "%2f" becomes "%2F", "%zz" becomes "%25zz" and
// a blank becomes "%20".
QByteArray NormaliseEscapes(QByteArrayView part)
{
    QByteArray out;
    out.reserve(part.size());
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char c = part[i];
        // A "%" is read as an escape only with two bytes after it that are both hex digits.
        // Otherwise it falls through and is escaped itself below.
        if (c == '%' && i + 2 < part.size()) {
            const int high = hexValue(part[i + 1]);
            const int low = hexValue(part[i + 2]);
            if (high >= 0 && low >= 0) {
                const char decoded = char(high * 16 + low);
                if (isUnreserved(decoded)) {
                    out += decoded;
                } else {
                    // Escapes keep one spelling: upper-case hex digits.
                    appendEscaped(out, uchar(decoded));
                }
                i += 2;
                continue;
            }
        }
        const auto byte = uchar(c);
        // A "%" that starts no escape is a "%" of the text: written as an
        // escape, it cannot join a decoded digit after it into a new one. A
        // blank is escaped as a browser does, so that none ends an address.
        if (byte <= 0x20 || byte == 0x7f || c == '%')
            appendEscaped(out, byte);
        else
            out += c;
    }
    return out;
}

namespace {

// Decodes every valid escape, whatever byte it yields; invalid ones stay as written. NormaliseHost
// lower-cases the result afterwards, so "ex%41mple" ends up "example".
QByteArray percentDecode(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// One part of an IPv4 address as the system's resolver reads it: decimal,
// octal with a leading 0, or hex with 0x.
std::optional<quint64> ipv4Part(QByteArrayView part)
{
    if (part.isEmpty())
        return std::nullopt;
    int base = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        base = 16;
        part = part.sliced(2);
    } else if (part.size() >= 2 && part[0] == '0') {
        base = 8;
        part = part.sliced(1);
    }
    // The check after each digit stops the value at 32 bits, so the multiplication cannot
    // overflow. "0x7f" and "0177" both give 127, and a bare "0x" gives 0 because no digit follows.
    quint64 value = 0;
    for (const char c : part) {
        const int digit = hexValue(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * quint64(base) + quint64(digit);
        if (value > 0xffffffffULL)
            return std::nullopt;
    }
    return value;
}

// Whether the host ends in a label that can only be read as a number; such a
// host is an IPv4 address or nothing.
bool endsInNumber(QByteArrayView host)
{
    const qsizetype dot = host.lastIndexOf('.');
    const QByteArrayView last = host.sliced(dot + 1);
    if (last.isEmpty())
        return false;
    if (last.startsWith("0x") || last.startsWith("0X")) {
        for (const char c : last.sliced(2)) {
            if (hexValue(c) < 0)
                return false;
        }
        return true;
    }
    for (const char c : last) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::optional<QByteArray> parseIpv4(QByteArrayView host)
{
    const QList<QByteArrayView> parts = [&] {
        QList<QByteArrayView> out;
        qsizetype from = 0;
        for (;;) {
            const qsizetype dot = host.indexOf('.', from);
            // Empty parts are kept, so "1..2" reaches ipv4Part with an empty part and is rejected.
            out.append(host.sliced(from, (dot < 0 ? host.size() : dot) - from));
            if (dot < 0)
                return out;
            from = dot + 1;
        }
    }();
    if (parts.size() > 4)
        return std::nullopt;
    quint64 address = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::optional<quint64> value = ipv4Part(parts[i]);
        if (!value)
            return std::nullopt;
        if (i + 1 < parts.size()) {
            if (*value > 255)
                return std::nullopt;
            address |= *value << (8 * (3 - i));
        } else {
            // The last part fills the bytes that are left.
            const int bytesLeft = int(4 - i);
            if (bytesLeft < 4 && *value >= (quint64(1) << (8 * bytesLeft)))
                return std::nullopt;
            address |= *value;
        }
    }
    return QByteArray::number((address >> 24) & 255) + '.'
        + QByteArray::number((address >> 16) & 255) + '.' + QByteArray::number((address >> 8) & 255)
        + '.' + QByteArray::number(address & 255);
}

std::optional<QByteArray> parseIpv6(QByteArrayView inside)
{
    // A "%" would start a zone index, which is refused. The longest textual IPv6 address is 45
    // characters.
    if (inside.isEmpty() || inside.size() > 45 || inside.contains('%'))
        return std::nullopt;
    const QByteArray text = inside.toByteArray();
    in6_addr address {};
    // Reading the address with inet_pton and writing it back with inet_ntop gives the system's
    // canonical text: "[0:0::1]" becomes "[::1]".
    if (inet_pton(AF_INET6, text.constData(), &address) != 1)
        return std::nullopt;
    char buffer[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET6, &address, buffer, sizeof buffer))
        return std::nullopt;
    return '[' + QByteArray(buffer) + ']';
}

bool validName(QByteArrayView host)
{
    // Runs after lower-casing and ASCII conversion, so only lower-case letters, digits, "-" and
    // "_" are allowed. An empty label, from a leading dot or "..", fails, as does a label longer
    // than 63 bytes.
    if (host.isEmpty() || host.size() > kMostHost)
        return false;
    qsizetype label = 0;
    for (const char c : host) {
        if (c == '.') {
            if (label == 0)
                return false;
            label = 0;
            continue;
        }
        const bool allowed
            = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!allowed || ++label > kMostLabel)
            return false;
    }
    // A name ending in a dot has an empty last label here and fails.
    return label > 0;
}

} // namespace

QByteArray SiteAddress::origin() const
{
    QByteArray out = scheme + "://" + host;
    // The port is written only when defaultPort() is false.
    if (!defaultPort())
        out += ':' + QByteArray::number(port);
    return out;
}

QByteArray SiteAddress::text() const
{
    return origin() + path + query;
}

QByteArray SiteAddress::folder() const
{
    // The path up to and including its last "/": "/a/b.html" gives "/a/".
    return path.first(path.lastIndexOf('/') + 1);
}

bool SiteAddress::numericHost() const
{
    return host.startsWith('[') || endsInNumber(host);
}

std::optional<QByteArray> NormaliseHost(QByteArrayView raw)
{
    if (raw.startsWith('[')) {
        if (!raw.endsWith(']'))
            return std::nullopt;
        return parseIpv6(raw.sliced(1, raw.size() - 2));
    }
    // Decoding comes first so that an escaped letter is lower-cased and checked like any other.
    QByteArray host = percentDecode(raw);
    for (char &c : host)
        c = lowerAscii(c);
    // One trailing dot is dropped: "example.com." and "example.com" give the same host.
    if (host.endsWith('.'))
        host.chop(1);
    bool ascii = true;
    for (const char c : std::as_const(host))
        ascii = ascii && uchar(c) < 0x80;
    if (!ascii) {
        const QString name = QString::fromUtf8(host);
        // A name that is not UTF-8 cannot be an international domain name.
        if (name.contains(QChar::ReplacementCharacter))
            return std::nullopt;
        // A non-ASCII name is turned into its ASCII form with "xn--" labels. An empty result is
        // rejected by the check below.
        host = QUrl::toAce(name, QUrl::IgnoreIDNWhitelist);
        if (host.endsWith('.'))
            host.chop(1);
    }
    if (host.isEmpty())
        return std::nullopt;
    // A host whose last label is numeric is read only as IPv4. "example.1" therefore fails,
    // because "example" is not a number.
    if (endsInNumber(host))
        return parseIpv4(host);
    if (!validName(host))
        return std::nullopt;
    return host;
}

std::optional<SiteAddress> ParseSiteAddress(QByteArrayView input)
{
    // Tabs and line breaks are dropped anywhere, blanks and control
    // characters at either end, as a browser does.
    QByteArray url;
    url.reserve(input.size());
    for (const char c : input) {
        if (c != '\t' && c != '\n' && c != '\r')
            url += c;
    }
    // After tabs and line breaks are removed, blanks and control bytes at either end are trimmed.
    qsizetype begin = 0;
    qsizetype end = url.size();
    while (begin < end && uchar(url[begin]) <= 0x20)
        ++begin;
    while (end > begin && uchar(url[end - 1]) <= 0x20)
        --end;
    const QByteArrayView text = QByteArrayView(url).sliced(begin, end - begin);

    const qsizetype colon = text.indexOf(':');
    // No colon, or one at the very start, leaves no scheme.
    if (colon <= 0)
        return std::nullopt;
    QByteArray scheme = text.first(colon).toByteArray();
    for (char &c : scheme)
        c = lowerAscii(c);
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    qsizetype pos = colon + 1;
    // Any run of slashes, of either kind, leads to the host.
    while (pos < text.size() && (text[pos] == '/' || text[pos] == '\\'))
        ++pos;
    qsizetype authorityEnd = pos;
    while (authorityEnd < text.size() && !QByteArrayView("/\\?#").contains(text[authorityEnd]))
        ++authorityEnd;
    QByteArrayView authority = text.sliced(pos, authorityEnd - pos);

    SiteAddress address;
    address.scheme = scheme;
    // The last "@" ends the user info, so "a@b@host" gives the host "host". The user info is
    // dropped, and hadUserInfo records that it was there.
    const qsizetype at = authority.lastIndexOf('@');
    if (at >= 0) {
        address.hadUserInfo = true;
        authority = authority.sliced(at + 1);
    }
    QByteArrayView hostPart = authority;
    QByteArrayView portPart;
    // For a bracketed IPv6 host, a port may only follow the "]". Anything else after it fails the
    // parse.
    if (authority.startsWith('[')) {
        const qsizetype close = authority.indexOf(']');
        if (close < 0)
            return std::nullopt;
        hostPart = authority.first(close + 1);
        const QByteArrayView after = authority.sliced(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(':'))
                return std::nullopt;
            portPart = after.sliced(1);
        }
    } else {
        // Without brackets, the last colon starts the port. "host:" leaves an empty port, which
        // keeps the scheme's default.
        const qsizetype portColon = authority.lastIndexOf(':');
        if (portColon >= 0) {
            hostPart = authority.first(portColon);
            portPart = authority.sliced(portColon + 1);
        }
    }
    const std::optional<QByteArray> host = NormaliseHost(hostPart);
    if (!host)
        return std::nullopt;
    address.host = *host;
    address.port = scheme == "https" ? 443 : 80;
    if (!portPart.isEmpty()) {
        // More than five digits is refused before the loop, so the int cannot overflow. Port 0 and
        // ports above 65535 are refused after it.
        if (portPart.size() > 5)
            return std::nullopt;
        int port = 0;
        for (const char c : portPart) {
            if (c < '0' || c > '9')
                return std::nullopt;
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535)
            return std::nullopt;
        address.port = port;
    }

    // The fragment is dropped. The query keeps its leading "?" and only has its escapes
    // normalised.
    QByteArrayView rest = text.sliced(authorityEnd);
    const qsizetype fragment = rest.indexOf('#');
    if (fragment >= 0)
        rest = rest.first(fragment);
    const qsizetype query = rest.indexOf('?');
    QByteArray path = (query >= 0 ? rest.first(query) : rest).toByteArray();
    // Backslashes are turned into slashes before escapes are normalised, so an escaped "%5C" stays
    // escaped and never becomes a separator.
    path.replace('\\', '/');
    path = NormaliseEscapes(path);
    if (!path.startsWith('/'))
        path.prepend('/');
    // Dot segments are removed after decoding, so escaped dots count: "/a/%2E%2E/b" becomes
    // "/a/../b" and then "/b".
    address.path = RemoveDotSegments(path);
    if (query >= 0)
        address.query = NormaliseEscapes(rest.sliced(query));
    return address;
}

QByteArray NormaliseSiteAddress(QByteArrayView url)
{
    const std::optional<SiteAddress> address = ParseSiteAddress(url);
    return address ? address->text() : QByteArray();
}

// The path must start with "/". The byte at each segment start is taken as the separator and is
// not copied. Empty segments stay, so "/a//b" is unchanged.
QByteArray RemoveDotSegments(QByteArrayView path)
{
    // The segments of the output, each with the "/" in front of it.
    QByteArray out;
    out.reserve(path.size());
    qsizetype pos = 0;
    while (pos < path.size()) {
        // A segment: the "/" at pos and the bytes up to the next "/".
        qsizetype next = path.indexOf('/', pos + 1);
        if (next < 0)
            next = path.size();
        const QByteArrayView segment = path.sliced(pos + 1, next - pos - 1);
        const bool last = next == path.size();
        if (segment == ".") {
            if (last)
                out += '/';
        } else if (segment == "..") {
            // ".." removes the last output segment with its "/": "/a/b/../c" gives "/a/c". A ".."
            // at the end leaves a slash, so "/a/b/.." gives "/a/". With nothing left to remove,
            // truncate(0) keeps the output empty.
            const qsizetype cut = out.lastIndexOf('/');
            out.truncate(cut < 0 ? 0 : cut);
            if (last)
                out += '/';
        } else {
            out += '/';
            out += segment;
        }
        pos = next;
    }
    // A path whose segments all cancel out, such as "/..", becomes "/".
    if (out.isEmpty())
        out = "/";
    return out;
}

bool IsSubdomainOf(QByteArrayView host, QByteArrayView domain)
{
    // The host must be longer than the domain by at least a dot and one byte, and the byte before
    // the domain must be a dot. "a.example.com" matches "example.com", but "example.com" itself
    // does not, and neither does "myexample.com".
    return !domain.isEmpty() && host.size() > domain.size() + 1 && host.endsWith(domain)
        && host[host.size() - domain.size() - 1] == '.';
}

} // namespace vexora
