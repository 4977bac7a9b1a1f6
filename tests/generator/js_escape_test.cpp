/*
 * Checks JsEscape against the browser's escape(): letters, digits and @*_+-./ stay, other
 * characters below 256 become %XX, higher UTF-16 units %uXXXX, a surrogate pair giving two.
 */
#include "generator/JsEscape.h"

#include <gtest/gtest.h>

using vexora::build::JsEscape;

TEST(JsEscape, MatchesTheBrowsersEscape)
{
    // Expected values are what escape() gives in a browser.
    const struct
    {
        const char16_t *text;
        const char *escaped;
    } cases[] = {
            {u"abcXYZ019", "abcXYZ019"},
            {u"@*_+-./", "@*_+-./"},
            {u"a b\n", "a%20b%0A"},
            {u"\"%'<>", "%22%25%27%3C%3E"},
            {u"\u00e9\u00ff", "%E9%FF"},
            {u"\u4e2d\u0100", "%u4E2D%u0100"},
            {u"\U0001F600", "%uD83D%uDE00"},
            {u"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JsEscape(QString::fromUtf16(c.text)), QByteArray(c.escaped)) << c.escaped;
}
