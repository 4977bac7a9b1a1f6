/*
 * Implements standard Base64 and RC4 by hand and joins them for the stored password form:
 * protectText encrypts with a key that rc4Key makes from the passphrase and then encodes, while
 * unprotectText decodes and runs the same RC4 again, which undoes it.
 */
#include "platform/Protect.h"

#include <QCryptographicHash>

#include <array>

namespace vexora {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Position in kAlphabet, or -1 for any other character, which base64Decode takes as the end of the
// text.
int alphabetIndex(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

QByteArray rc4Key(const QByteArray &passphrase)
{
    // Five MD5 digest bytes followed by eleven zero bytes give a 16-byte key.
    QByteArray key = QCryptographicHash::hash(passphrase, QCryptographicHash::Md5).left(5);
    key.append(11, '\0');
    return key;
}

} // namespace

QByteArray base64Encode(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    // Each group of up to three bytes becomes four characters: the single byte "M" (0x4D) gives
    // group 0x4D0000, indexes 19 and 16, and so "TQ==".
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const qsizetype n = qMin<qsizetype>(3, bytes.size() - i);
        quint32 group = quint32(quint8(bytes[i])) << 16;
        if (n > 1)
            group |= quint32(quint8(bytes[i + 1])) << 8;
        if (n > 2)
            group |= quint32(quint8(bytes[i + 2]));
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

QByteArray base64Decode(const QByteArray &text)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            ++i;
            continue;
        }
        std::array<int, 4> v{-1, -1, -1, -1};
        int got = 0;
        // A "=" ends the group early; an unknown character drops the partial group and returns
        // what was decoded so far.
        for (; got < 4 && i < text.size(); ++got, ++i) {
            if (text[i] == '=')
                break;
            v[got] = alphabetIndex(text[i]);
            if (v[got] < 0)
                return out;
        }
        // One character holds six bits, less than a byte, so a group needs at least two
        // characters; "TQ" gives (19 << 2) | (16 >> 4) = 77, "M".
        if (got < 2)
            return out;
        out += char((v[0] << 2) | (v[1] >> 4));
        if (got > 2)
            out += char(((v[1] & 15) << 4) | (v[2] >> 2));
        if (got > 3)
            out += char(((v[2] & 3) << 6) | v[3]);
        if (got < 4)
            return out; // fill characters end the text
    }
    return out;
}

QByteArray rc4(const QByteArray &key, const QByteArray &bytes)
{
    std::array<quint8, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = quint8(i);
    // With an empty key the permutation stays the identity, which also keeps the modulo below from
    // dividing by zero.
    if (!key.isEmpty()) {
        quint8 j = 0;
        for (int i = 0; i < 256; ++i) {
            j = quint8(j + s[i] + quint8(key[i % key.size()]));
            std::swap(s[i], s[j]);
        }
    }
    QByteArray out(bytes.size(), Qt::Uninitialized);
    quint8 i = 0, j = 0;
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        // quint8 arithmetic wraps, giving the modulo-256 indexes RC4 needs.
        i = quint8(i + 1);
        j = quint8(j + s[i]);
        std::swap(s[i], s[j]);
        out[n] = char(quint8(bytes[n]) ^ s[quint8(s[i] + s[j])]);
    }
    return out;
}

QByteArray protectText(const QByteArray &password, const QByteArray &passphrase)
{
    return base64Encode(rc4(rc4Key(passphrase), password));
}

QByteArray unprotectText(const QByteArray &stored, const QByteArray &passphrase)
{
    return rc4(rc4Key(passphrase), base64Decode(stored));
}

} // namespace vexora
