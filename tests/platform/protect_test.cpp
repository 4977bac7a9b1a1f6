/*
 * Tests the Base64 helpers, the reversible protectText and unprotectText pair, and password
 * hashing. The Base64 cases cover padding for each length mod 3 and how the decoder treats line
 * feeds and stray characters. The protectText cases pin one fixed ciphertext and check round trips
 * with two passphrases. The hashing cases check that HashPassword gives a salted record each time,
 * and that PasswordMatches also accepts an older plain password and parses a record of the form
 * name$rounds$salt$key with both halves in Base64.
 */
#include "platform/PasswordHash.h"
#include "platform/Protect.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vexora;

TEST(Base64, RoundTripsAndMatchesTheStandardAlphabet)
{
    const struct
    {
        QByteArray plain;
        QByteArray encoded;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                 {"foo", "Zm9v"},  {"foobar", "Zm9vYmFy"}, {QByteArray("\xff\xfe\x00", 3), "//4A"}};
    for (const auto &c : cases) {
        EXPECT_EQ(base64Encode(c.plain), c.encoded) << c.plain.toHex().constData();
        EXPECT_EQ(base64Decode(c.encoded), c.plain) << c.encoded.constData();
    }
}

TEST(Base64, DecoderToleratesLineFeedsAndStopsAtGarbage)
{
    // A line feed is skipped, and the first character outside the alphabet ends decoding, which
    // keeps what was decoded before it. One character alone is too little for a byte and gives
    // nothing.
    EXPECT_EQ(base64Decode("Zm9v\nYmFy"), "foobar");
    EXPECT_EQ(base64Decode("\nZm9v"), "foo");
    EXPECT_EQ(base64Decode("Zm9v*YmFy"), "foo");
    EXPECT_EQ(base64Decode("Z"), "");
    EXPECT_EQ(base64Decode(QByteArray("\x00\x01\x02", 3)), "");
}

TEST(ProtectText, MatchesPasswordsStoredOnWindows)
{
    // Computed independently with OpenSSL's RC4 and the 40-bit key derivation.
    EXPECT_EQ(protectText("secret", kDefaultPassphrase), "SmG+CQws");
    EXPECT_EQ(unprotectText("SmG+CQws", kDefaultPassphrase), "secret");
}

TEST(ProtectText, RoundTripsAnyBytesAndDependsOnThePassphrase)
{
    // A zero byte inside too: the length is given, and it is that of the literal.
    static constexpr char kBytes[] = "p\xc3\xa4ss:w0rd \"with\" all\0end";
    // Subtracting one drops only the final terminator; the NUL inside stays in the password.
    const QByteArray password(kBytes, sizeof kBytes - 1);
    EXPECT_EQ(unprotectText(protectText(password, "other"), "other"), password);
    EXPECT_NE(protectText(password, "other"), protectText(password, kDefaultPassphrase));
    // Empty input gives empty output, with no header or padding added.
    EXPECT_EQ(protectText("", kDefaultPassphrase), "");
}

TEST(PasswordHash, StoresASaltedRecordThatOnlyTheRightPasswordMatches)
{
    const QByteArray first = HashPassword("s3cret pass");
    const QByteArray second = HashPassword("s3cret pass");
    EXPECT_TRUE(IsPasswordHash(first));
    EXPECT_FALSE(first.contains("s3cret"));
    EXPECT_NE(first, second); // each has its own salt
    EXPECT_TRUE(PasswordMatches(first, "s3cret pass"));
    EXPECT_TRUE(PasswordMatches(second, "s3cret pass"));
    // An empty password, a prefix, a trailing space and a change of case must each fail to match.
    for (const QByteArray &wrong : {QByteArray(), QByteArray("s3cret"), QByteArray("s3cret pass "),
                                    QByteArray("S3cret pass")})
        EXPECT_FALSE(PasswordMatches(first, wrong)) << wrong.constData();
    // A password of an older file is kept as it was typed.
    EXPECT_FALSE(IsPasswordHash("plain"));
    EXPECT_TRUE(PasswordMatches("plain", "plain"));
    EXPECT_FALSE(PasswordMatches("plain", "plain2"));
}

TEST(PasswordHash, ReadsTheStandardDerivationAndRefusesBrokenRecords)
{
    // PBKDF2-HMAC-SHA256 of "passwd" with salt "salt" and one round (RFC 7914).
    const QByteArray key = QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    // The record is assembled by hand as name, rounds, Base64 salt and Base64 key, separated by
    // '$'.
    const QByteArray record = "pbkdf2-sha256$1$" + QByteArray("salt").toBase64() + '$' + key.toBase64();
    EXPECT_TRUE(PasswordMatches(record, "passwd"));
    EXPECT_FALSE(PasswordMatches(record, "passwd2"));
    // The refused records are: missing fields, zero rounds, non-numeric rounds, a round count of
    // 99999999, an empty salt, and a key cut to 16 bytes.
    for (const QByteArray &broken :
         {QByteArray("pbkdf2-sha256$"), QByteArray("pbkdf2-sha256$1$c2FsdA=="),
          "pbkdf2-sha256$0$c2FsdA==$" + key.toBase64(), "pbkdf2-sha256$x$c2FsdA==$" + key.toBase64(),
          "pbkdf2-sha256$99999999$c2FsdA==$" + key.toBase64(), "pbkdf2-sha256$1$$" + key.toBase64(),
          "pbkdf2-sha256$1$c2FsdA==$" + key.left(16).toBase64()})
        EXPECT_FALSE(PasswordMatches(broken, "passwd")) << broken.constData();
}
