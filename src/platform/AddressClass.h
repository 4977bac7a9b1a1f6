#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

struct sockaddr;

namespace vexora {

// The kinds of network address a crawl tells apart. A site on the public
// internet must never make the crawler reach the machine itself, the local
// network or the cloud's metadata service, whatever the site writes.
enum class AddressClass : int {
    Public = 1,
    Loopback = 2, // 127.0.0.0/8, ::1
    Private = 4, // 10/8, 172.16/12, 192.168/16, 100.64/10, fc00::/7, fec0::/10
    LinkLocal = 8, // 169.254/16 (the metadata address among them), fe80::/10
    Unusable = 16, // unspecified, multicast, broadcast and reserved
};

// A set of AddressClass values.
using AddressClasses = int;

// The class of an address in any of its written forms ("127.0.0.1", "::1",
// "[::ffff:10.0.0.1]"); Unusable for a text that is no address.
AddressClass ClassifyAddress(QByteArrayView address);
AddressClass ClassifyAddress(const sockaddr *address);
// "127.0.0.1", "::1": the address as the log shows it.
QByteArray AddressText(const sockaddr *address);

// The translatable English name of a class ("a loopback address").
const char *AddressClassName(AddressClass addressClass);

// Which addresses a crawl may connect to: those of the classes its start host
// resolves to, and the proxy's own addresses. Overrides give an address a
// class of the caller's choosing; tests use them to play a public site on a
// loopback address of their own.
struct ConnectPolicy
{
    AddressClasses allowed = int(AddressClass::Public);
    QByteArrayList proxyAddresses; // as AddressText writes them
    QList<QPair<QByteArray, AddressClass>> overrides;

    AddressClass classOf(QByteArrayView address) const;
    AddressClass classOf(const sockaddr *address) const;
    // Whether the crawl may open a connection to the address.
    bool allows(const sockaddr *address) const;
    // Whether an address written as an IP literal in an address may be asked
    // for; a host name is left to the connection check.
    bool allowsLiteral(QByteArrayView host) const;
    // The same policy in short, to tell connections of different policies apart.
    QByteArray key() const;
};

// The classes the host resolves to, through the given "host:port:address"
// entries first and the system's resolver otherwise; Public when it cannot be
// resolved, so that a site whose name fails never widens what is reached.
AddressClasses ResolveAddressClasses(const QByteArray &host, int port,
    const QByteArrayList &resolve, const ConnectPolicy &overrides);

// The addresses of a host through the system's resolver, as AddressText writes them.
QByteArrayList ResolveAddresses(const QByteArray &host);

} // namespace vexora
