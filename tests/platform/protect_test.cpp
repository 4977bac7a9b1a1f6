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
    const QByteArray password(kBytes, sizeof kBytes - 1);
    EXPECT_EQ(unprotectText(protectText(password, "other"), "other"), password);
    EXPECT_NE(protectText(password, "other"), protectText(password, kDefaultPassphrase));
    EXPECT_EQ(protectText("", kDefaultPassphrase), "");
}
