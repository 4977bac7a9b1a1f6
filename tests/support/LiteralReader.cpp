/*
 * Reads quoted string literals back into the text or bytes they stand for, and returns nullopt
 * whenever a literal uses any form outside a narrow accepted set. JavaScript literals are decoded
 * through codePage first, so escapes are processed on Unicode text. PHP and VBScript literals are
 * processed as raw bytes. codePage supplies character lengths, the stateful flag and the decoding.
 */
#include "support/LiteralReader.h"

namespace vexora::test {

namespace {

// Returns the value of one hex digit, or -1 for any other character.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The uchar cast turns bytes above 0x7F into Latin-1 characters, which return -1 instead of going
// negative.
int hexByte(char c)
{
    return hexValue(QChar(uchar(c)));
}

} // namespace

// Walks the text one whole character at a time. Where codePage reports length 0, it emits one
// substitute and skips a single byte, so decode never sees a broken multibyte sequence.
QByteArray LiteralReader::wholeCharacters(const QByteArray &text) const
{
    QByteArray out;
    for (qsizetype pos = 0; pos < text.size();) {
        const int length = codePage.wholeCharLength(text, pos);
        if (length == 0) {
            out.append(codePage.isUtf8() ? "\xEF\xBF\xBD" : "?");
            ++pos;
            continue;
        }
        out.append(text.mid(pos, length));
        pos += length;
    }
    return out;
}

QString LiteralReader::decode(const QByteArray &bytes) const
{
    // No browser knows the national ISO 646 sets: it reads such a page in its
    // default, ASCII-compatible set.
    const int set = codePage.codePage();
    if (set >= 20105 && set <= 20108)
        return QString::fromLatin1(bytes);
    return codePage.toUnicode(bytes);
}

QString LiteralReader::javaScriptText(const QByteArray &text) const
{
    // Stateful code pages are decoded as they stand; all others are first reduced to whole
    // characters.
    return decode(codePage.isStateful() ? text : wholeCharacters(text));
}

std::optional<QString> LiteralReader::javaScript(const QByteArray &literal) const
{
    const QString text = decode(literal);
    // The check runs on the decoded text, so the first and last characters must be the same quote;
    // "'a\"" is rejected.
    if (text.size() < 2 || (text[0] != u'"' && text[0] != u'\'') || text.back() != text[0])
        return std::nullopt;
    const QChar quote = text[0];
    const QString lower = text.toLower();
    // Any occurrence anywhere in the literal, regardless of case, rejects it.
    if (lower.contains(u"</script") || lower.contains(u"<!--"))
        return std::nullopt;
    QString out;
    const qsizetype end = text.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        const QChar c = text[i];
        // An unescaped quote or any line break, including U+2028 and U+2029, rejects the literal.
        if (c == quote || c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
            return std::nullopt;
        if (c != u'\\') {
            out.append(c);
            continue;
        }
        // A backslash just before the closing quote has nothing to escape.
        if (++i >= end)
            return std::nullopt; // the backslash would take the closing quote
        const QChar e = text[i];
        switch (e.unicode()) {
        case 'n':
            out.append(u'\n');
            break;
        case 'r':
            out.append(u'\r');
            break;
        case 't':
            out.append(u'\t');
            break;
        case 'x': {
            // Needs two hex digits before the closing quote; "\x41" gives U+0041.
            if (i + 2 >= end || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0)
                return std::nullopt;
            out.append(QChar(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
            break;
        }
        case 'u': {
            if (i + 4 >= end)
                return std::nullopt;
            int value = 0;
            for (int k = 1; k <= 4; ++k) {
                const int digit = hexValue(text[i + k]);
                if (digit < 0)
                    return std::nullopt;
                value = value * 16 + digit;
            }
            out.append(QChar(char16_t(value)));
            i += 4;
            break;
        }
        case '\\':
        case '"':
        case '\'':
        case '/':
            out.append(e);
            break;
        default:
            // Octal escapes, line continuations and the like are never written.
            return std::nullopt;
        }
    }
    return out;
}

std::optional<QByteArray> LiteralReader::php(const QByteArray &literal) const
{
    if (literal.size() < 2 || (literal[0] != '"' && literal[0] != '\'')
        || literal.back() != literal[0])
        return std::nullopt;
    const char quote = literal[0];
    const qsizetype end = literal.size() - 1;
    QByteArray out;
    for (qsizetype i = 1; i < end; ++i) {
        const char c = literal[i];
        if (c == quote)
            return std::nullopt;
        if (quote == '"' && c == '$')
            return std::nullopt; // the start of a variable, or at least a risk of one
        if (c != '\\') {
            out.append(c);
            continue;
        }
        if (i + 1 >= end)
            return std::nullopt;
        const char e = literal[i + 1];
        if (quote == '\'') {
            if (e == '\\' || e == '\'') {
                out.append(e);
                ++i;
            } else {
                out.append('\\');
            }
            continue;
        }
        // Double quotes consume the escape letter here, so each case sees i already on it.
        ++i;
        switch (e) {
        case 'n':
            out.append('\n');
            break;
        case 'r':
            out.append('\r');
            break;
        case 't':
            out.append('\t');
            break;
        case '\\':
        case '"':
        case '$':
            out.append(e);
            break;
        case 'x': {
            // PHP takes one or two hex digits; the writer always gives two.
            if (i + 2 >= end || hexByte(literal[i + 1]) < 0 || hexByte(literal[i + 2]) < 0)
                return std::nullopt;
            // For example, "\x41" appends the byte 0x41.
            out.append(char(hexByte(literal[i + 1]) * 16 + hexByte(literal[i + 2])));
            i += 2;
            break;
        }
        default:
            // \u{, octal digits, \e, \f, \v would change bytes; others keep the backslash.
            if ((e >= '0' && e <= '7') || e == 'u' || e == 'e' || e == 'f' || e == 'v')
                return std::nullopt;
            // An unlisted escape such as \q keeps both the backslash and the letter.
            out.append('\\').append(e);
        }
    }
    return out;
}

std::optional<QByteArray> LiteralReader::vbScript(const QByteArray &literal) const
{
    QByteArray out;
    qsizetype i = 0;
    const qsizetype n = literal.size();
    const QByteArray join = "\" & Chr(";
    // "%>" anywhere, even inside the string, rejects the literal.
    if (literal.contains("%>"))
        return std::nullopt;
    if (n < 2 || literal[0] != '"')
        return std::nullopt;
    i = 1;
    for (;;) {
        if (i >= n)
            return std::nullopt;
        const char c = literal[i];
        if (c == '\r' || c == '\n')
            return std::nullopt;
        if (c != '"') {
            out.append(c);
            ++i;
            continue;
        }
        // A doubled quote stands for one quote character.
        if (i + 1 < n && literal[i + 1] == '"') {
            out.append('"');
            i += 2;
            continue;
        }
        // A quote as the very last byte closes the literal and returns what was read.
        if (i + 1 == n)
            return out;
        // A closing quote may only go on with & Chr(n) & "
        if (literal.mid(i, join.size()) != join)
            return std::nullopt;
        i += join.size();
        int value = 0;
        int digits = 0;
        while (i < n && literal[i] >= '0' && literal[i] <= '9') {
            value = value * 10 + (literal[i] - '0');
            ++i;
            ++digits;
        }
        // The code must be 0 to 255 and be followed by ") & \"". For example, "a" & Chr(10) & "b"
        // yields a, byte 10, b.
        if (digits == 0 || value > 255 || literal.mid(i, 5) != ") & \"")
            return std::nullopt;
        out.append(char(value));
        i += 5;
    }
}

} // namespace vexora::test
