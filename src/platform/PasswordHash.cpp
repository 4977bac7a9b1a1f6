/*
 * Creates and checks salted PBKDF2-SHA256 password records. HashPassword draws a fresh random salt
 * on each call and builds the record; PasswordMatches parses a record, derives a key from the
 * typed password with the record's own salt and iteration count, and compares the keys.
 */
#include "platform/PasswordHash.h"

#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <array>

namespace vexora {

namespace {

constexpr char kPrefix[] = "pbkdf2-sha256$";
constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// A record that asks for more rounds is refused: a hand-made project file
// must not keep the window busy for minutes.
constexpr int kMaxIterations = 10000000;

QByteArray deriveKey(const QByteArray &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations,
                                              kKeyBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

QByteArray HashPassword(const QByteArray &password)
{
    // Four random 32-bit words fill the 16 salt bytes.
    std::array<quint32, kSaltBytes / 4> words {};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray salt(reinterpret_cast<const char *>(words.data()), kSaltBytes);
    return QByteArray(kPrefix) + QByteArray::number(kIterations) + '$' + salt.toBase64() + '$'
            + deriveKey(password, salt, kIterations).toBase64();
}

bool IsPasswordHash(const QByteArray &stored)
{
    return stored.startsWith(kPrefix);
}

bool PasswordMatches(const QByteArray &stored, const QByteArray &typed)
{
    if (!IsPasswordHash(stored))
        return sameBytes(stored, typed);
    // After the prefix, "100000$<salt>$<key>" splits into exactly three parts; any other count is
    // refused.
    const QList<QByteArray> parts = stored.mid(qsizetype(sizeof kPrefix) - 1).split('$');
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    const QByteArray salt = QByteArray::fromBase64(parts[1]);
    const QByteArray key = QByteArray::fromBase64(parts[2]);
    // The key must decode to 32 bytes and the count lie from 1 to kMaxIterations, so a malformed
    // record simply does not match.
    if (!ok || iterations < 1 || iterations > kMaxIterations || salt.isEmpty() || key.size() != kKeyBytes)
        return false;
    return sameBytes(deriveKey(typed, salt, iterations), key);
}

} // namespace vexora
