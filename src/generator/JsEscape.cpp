/*
 * Reproduces JavaScript's escape(), turning a QString into ASCII bytes one UTF-16 code unit at a
 * time.
 */
#include "generator/JsEscape.h"

namespace vexora::build {

namespace {

bool keptByEscape(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
            || c == u'@' || c == u'*' || c == u'_' || c == u'+' || c == u'-' || c == u'.'
            || c == u'/';
}

} // namespace

QByteArray JsEscape(const QString &text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(text.size() * 3);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (keptByEscape(c)) {
            out.append(char(c));
        } else if (c < 256) {
            // Two hex digits: 'é' (0xE9) gives "%E9" and a space gives "%20".
            out.append('%').append(kHex[c >> 4]).append(kHex[c & 15]);
        } else {
            out.append("%u");
            // Four digits from the highest nibble down: U+20AC gives "%u20AC".
            for (int shift = 12; shift >= 0; shift -= 4)
                out.append(kHex[(c >> shift) & 15]);
        }
    }
    return out;
}

} // namespace vexora::build
