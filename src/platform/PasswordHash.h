#pragma once

#include <QByteArray>

namespace vexora {

// The stored form of a project's password: a salted PBKDF2-HMAC-SHA256 record,
// "pbkdf2-sha256$<iterations>$<salt>$<key>" with salt and key in Base64, so
// that the project file never tells the password itself.
QByteArray HashPassword(const QByteArray &password);

// Whether a stored value is such a record (rather than a password stored as
// it was typed, as older project files have it).
bool IsPasswordHash(const QByteArray &stored);

// Whether the typed password is the one stored, in either form.
bool PasswordMatches(const QByteArray &stored, const QByteArray &typed);

} // namespace vexora
