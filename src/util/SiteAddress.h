#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace vexora {

// An http or https address taken apart into the one form that the crawl
// compares and requests, so that a site's own spelling of an address (letter
// case, "%2e%2e", a trailing dot, an IPv4 address written as one number, a
// user name before the host) can never make two addresses look different to
// the scope tests and the same to the network, or the other way round.
//
// The form follows what browsers do with a link: tabs and line breaks are
// dropped, "\" is a "/", dot segments are resolved, percent-escapes of letters,
// digits and "-._~" are decoded, blanks and control characters are escaped,
// the host is lower case and ASCII (IDNA), and a port equal to the scheme's
// default is not written.
struct SiteAddress
{
    QByteArray scheme; // "http" or "https"
    QByteArray host; // lower case; an IPv4 address dotted, an IPv6 one in brackets
    int port = 0; // the port connected to
    QByteArray path; // "/" at least, no dot segments
    QByteArray query; // with its "?", or empty
    bool hadUserInfo = false; // the address named a user (and maybe a password)

    bool defaultPort() const { return port == (scheme == "https" ? 443 : 80); }
    // "scheme://host[:port]"
    QByteArray origin() const;
    // The whole address in its normal form, without fragment.
    QByteArray text() const;
    // The folder of the path: everything up to its last "/".
    QByteArray folder() const;
    // Whether the host is an IP address rather than a name.
    bool numericHost() const;
};

// Parses an absolute http or https address; nothing for any other scheme, an
// empty or malformed host or port, or a host that is not a valid name.
std::optional<SiteAddress> ParseSiteAddress(QByteArrayView url);

// ParseSiteAddress(url)->text(), or an empty array when it cannot be parsed.
QByteArray NormaliseSiteAddress(QByteArrayView url);

// Percent-escapes of letters, digits and "-._~" decoded, the others written
// with upper-case hex digits, control characters, blanks and a "%" that
// starts no escape escaped; a second pass changes nothing.
QByteArray NormaliseEscapes(QByteArrayView part);

// RFC 3986 remove_dot_segments on a path that starts with "/".
QByteArray RemoveDotSegments(QByteArrayView path);

// A host in the form SiteAddress keeps it in; nothing when it is not a valid
// host name or IP address.
std::optional<QByteArray> NormaliseHost(QByteArrayView host);

// Whether host is a subdomain of domain: it ends in "." + domain.
bool IsSubdomainOf(QByteArrayView host, QByteArrayView domain);

} // namespace vexora
