/*
 * Sorts network addresses into the classes of AddressClass and applies a ConnectPolicy to them.
 * Text and sockaddr forms both end in classifyIpv4 or classifyIpv6, which test fixed prefixes byte
 * by byte; IPv6 forms that carry an IPv4 address are judged by that address. A policy first lets
 * the proxy's addresses through, then looks up caller overrides by exact address text, then checks
 * the built-in class against its allowed bit mask. ResolveAddressClasses builds such a mask from a
 * host's addresses, preferring the crawl's own resolve entries over the system resolver.
 */
#include "platform/AddressClass.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace vexora {

namespace {

AddressClass classifyIpv4(const uchar *b)
{
    if (b[0] == 127)
        return AddressClass::Loopback;
    // (b[1] & 0xf0) == 16 accepts second bytes 16 to 31, that is 172.16/12; (b[1] & 0xc0) == 64
    // accepts 64 to 127, that is 100.64/10.
    if (b[0] == 10 || (b[0] == 172 && (b[1] & 0xf0) == 16) || (b[0] == 192 && b[1] == 168)
        || (b[0] == 100 && (b[1] & 0xc0) == 64))
        return AddressClass::Private;
    if (b[0] == 169 && b[1] == 254)
        return AddressClass::LinkLocal;
    // 0/8 "this network", 224/4 multicast, 240/4 reserved and the broadcast.
    if (b[0] == 0 || b[0] >= 224)
        return AddressClass::Unusable;
    // Whatever no prefix above matched.
    return AddressClass::Public;
}

AddressClass classifyIpv6(const uchar *b)
{
    // Compared over 15 bytes only, so the last byte alone tells "::" from "::1".
    static const uchar zeros[16] = {};
    // ::ffff:a.b.c.d and the NAT64 prefix 64:ff9b::/96 carry an IPv4 address.
    static const uchar mapped[12] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff };
    static const uchar nat64[12] = { 0, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0 };
    if (std::memcmp(b, mapped, 12) == 0 || std::memcmp(b, nat64, 12) == 0)
        return classifyIpv4(b + 12);
    // Of the addresses with 15 zero bytes, only ::1 is Loopback; "::" and every other value are
    // Unusable.
    if (std::memcmp(b, zeros, 15) == 0)
        return b[15] == 1 ? AddressClass::Loopback : AddressClass::Unusable;
    // (b[0] & 0xfe) == 0xfc covers first bytes fc and fd (fc00::/7); fe with the top two bits of
    // b[1] set is fec0::/10.
    if ((b[0] & 0xfe) == 0xfc || (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0))
        return AddressClass::Private;
    // fe80::/10: second byte 0x80 to 0xbf.
    if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80)
        return AddressClass::LinkLocal;
    if (b[0] == 0xff)
        return AddressClass::Unusable;
    return AddressClass::Public;
}

// Brackets come off only as a pair: "[::1]" gives "::1", while "[::1" stays as it is and later
// fails to parse. The copy ends in a NUL, which inet_pton needs and a view does not promise.
QByteArray withoutBrackets(QByteArrayView text)
{
    if (text.startsWith('[') && text.endsWith(']'))
        text = text.sliced(1, text.size() - 2);
    return text.toByteArray();
}

} // namespace

AddressClass ClassifyAddress(QByteArrayView text)
{
    const QByteArray address = withoutBrackets(text);
    uchar bytes[16] = {};
    // IPv4 is tried first; AF_INET accepts only the four-part dotted decimal form, so host names
    // and other texts fail both parses and come out Unusable.
    if (inet_pton(AF_INET, address.constData(), bytes) == 1)
        return classifyIpv4(bytes);
    if (inet_pton(AF_INET6, address.constData(), bytes) == 1)
        return classifyIpv6(bytes);
    return AddressClass::Unusable;
}

AddressClass ClassifyAddress(const sockaddr *address)
{
    if (!address)
        return AddressClass::Unusable;
    if (address->sa_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(address);
        // sin_addr is in network byte order, so its bytes are in the order the text form writes
        // them.
        return classifyIpv4(reinterpret_cast<const uchar *>(&v4->sin_addr));
    }
    if (address->sa_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(address);
        return classifyIpv6(reinterpret_cast<const uchar *>(&v6->sin6_addr));
    }
    return AddressClass::Unusable;
}

QByteArray AddressText(const sockaddr *address)
{
    // Zeroed, so a null address, an unknown family or a failed inet_ntop all give an empty result.
    char buffer[INET6_ADDRSTRLEN] = {};
    if (address && address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, buffer,
            sizeof buffer);
    else if (address && address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr, buffer,
            sizeof buffer);
    return QByteArray(buffer);
}

const char *AddressClassName(AddressClass addressClass)
{
    switch (addressClass) {
    case AddressClass::Public:
        return "a public address";
    case AddressClass::Loopback:
        return "a loopback address";
    case AddressClass::Private:
        return "a private address";
    case AddressClass::LinkLocal:
        return "a link-local address";
    case AddressClass::Unusable:
        break;
    }
    // Unusable and any value outside the enum share this text.
    return "an address no crawl connects to";
}

AddressClass ConnectPolicy::classOf(QByteArrayView address) const
{
    const QByteArray bare = withoutBrackets(address);
    // Overrides match exact text after bracket removal, so an override for "::1" does not match
    // "0:0:0:0:0:0:0:1"; the first match wins.
    for (const auto &[overridden, addressClass] : overrides) {
        if (overridden == bare)
            return addressClass;
    }
    return ClassifyAddress(bare);
}

AddressClass ConnectPolicy::classOf(const sockaddr *address) const
{
    // Without overrides the socket address is classified directly; with them it goes through its
    // text so the override list is consulted.
    if (overrides.isEmpty())
        return ClassifyAddress(address);
    return classOf(AddressText(address));
}

bool ConnectPolicy::allows(const sockaddr *address) const
{
    const QByteArray text = AddressText(address);
    // A proxy address passes whatever its class, compared in AddressText's form.
    if (!text.isEmpty() && proxyAddresses.contains(text))
        return true;
    const AddressClass addressClass = classOf(address);
    // Unusable is never allowed even when its bit is set; otherwise the class bit decides, so
    // allowed 3 lets public and loopback addresses through but not private ones.
    return addressClass != AddressClass::Unusable && (allowed & int(addressClass)) != 0;
}

bool ConnectPolicy::allowsLiteral(QByteArrayView host) const
{
    const QByteArray bare = withoutBrackets(host);
    uchar bytes[16] = {};
    const bool numeric = inet_pton(AF_INET, bare.constData(), bytes) == 1
        || inet_pton(AF_INET6, bare.constData(), bytes) == 1;
    // Of host names, only "localhost" and its subdomains are judged here; every other name passes,
    // left to the connection check.
    if (!numeric) {
        // "localhost" and its subdomains never leave the machine.
        const bool local = bare == "localhost" || bare.endsWith(".localhost");
        return !local || (allowed & int(AddressClass::Loopback)) != 0;
    }
    if (proxyAddresses.contains(bare))
        return true;
    const AddressClass addressClass = classOf(bare);
    return addressClass != AddressClass::Unusable && (allowed & int(addressClass)) != 0;
}

QByteArray ConnectPolicy::key() const
{
    QByteArray out = QByteArray::number(allowed);
    for (const QByteArray &proxy : proxyAddresses)
        out += ' ' + proxy;
    for (const auto &[address, addressClass] : overrides)
        out += ' ' + address + '=' + QByteArray::number(int(addressClass));
    return out;
}

QByteArrayList ResolveAddresses(const QByteArray &host)
{
    QByteArrayList out;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray name = withoutBrackets(host);
    // An empty name returns an empty list without asking the resolver; on failure nothing was
    // allocated, so nothing is freed.
    if (name.isEmpty() || getaddrinfo(name.constData(), nullptr, &hints, &found) != 0)
        return out;
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        const QByteArray text = AddressText(entry->ai_addr);
        // Duplicates are dropped and the resolver's order is kept.
        if (!text.isEmpty() && !out.contains(text))
            out.append(text);
    }
    freeaddrinfo(found);
    return out;
}

AddressClasses ResolveAddressClasses(
    const QByteArray &host, int port, const QByteArrayList &resolve, const ConnectPolicy &overrides)
{
    QByteArrayList addresses;
    const QByteArray bare = withoutBrackets(host);
    // The entries the crawl hands to libcurl decide before the system does.
    const QByteArray prefix = bare + ':' + QByteArray::number(port) + ':';
    for (const QByteArray &entry : resolve) {
        if (entry.startsWith(prefix))
            addresses += entry.sliced(prefix.size()).split(',');
    }
    // The system resolver is asked only when no entry matched.
    if (addresses.isEmpty())
        addresses = ResolveAddresses(bare);
    AddressClasses classes = 0;
    for (const QByteArray &address : std::as_const(addresses)) {
        const AddressClass addressClass = overrides.classOf(address);
        if (addressClass != AddressClass::Unusable)
            classes |= int(addressClass);
    }
    return classes == 0 ? int(AddressClass::Public) : classes;
}

} // namespace vexora
