#pragma once

#include <QByteArray>

namespace vexora {

// Standard Base64 ("+", "/", "=" fill, no line breaks).
QByteArray base64Encode(const QByteArray &bytes);
// Reverse of base64Encode. A line feed at the start of a four-character group is
// skipped; decoding stops at the first character outside the alphabet.
QByteArray base64Decode(const QByteArray &text);

// RC4 over the bytes with the given key (encryption and decryption are the same).
QByteArray rc4(const QByteArray &key, const QByteArray &bytes);

// The stored form of a password: RC4 with a 40-bit key made from the MD5 digest
// of the passphrase (5 digest bytes, then 11 zero bytes), then Base64. The same
// bytes as the stored passwords of projects created on Windows.
QByteArray protectText(const QByteArray &password, const QByteArray &passphrase);
QByteArray unprotectText(const QByteArray &stored, const QByteArray &passphrase);

inline constexpr char kDefaultPassphrase[] = "dunvel";

} // namespace vexora
