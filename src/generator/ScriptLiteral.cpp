/*
 * Turns byte texts in a project's character set into string literals for JavaScript, PHP or
 * VBScript, and into HTML attribute values. append wraps the text in quotes, and appendInner picks
 * one encoder by language. For JavaScript, a stateful code page goes through a whole-text Unicode
 * path; every other code page goes through a byte path. Each byte encoder steps through the text
 * by the whole-character lengths that wholeCharLength reports, so a byte that starts no whole
 * character is replaced through appendBroken rather than copied. The shared helpers escape ASCII
 * bytes and take their hex digits from kHex.
 */
#include "generator/ScriptLiteral.h"

#include <QString>

namespace vexora::build {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

bool isControl(unsigned char b)
{
    // Only C0 controls and DEL count; bytes from 0x80 up are handled as characters by the callers.
    return b < 0x20 || b == 0x7F;
}

void appendHexByte(QByteArray &out, const char *prefix, unsigned char b)
{
    // High nibble first, two upper-case digits: 0x0B with prefix "\\x" gives \x0B.
    out.append(prefix).append(kHex[b >> 4]).append(kHex[b & 15]);
}

void appendUnicodeEscape(QByteArray &out, char16_t unit)
{
    out.append("\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        out.append(kHex[(unit >> shift) & 15]);
}

// An ASCII byte inside a JavaScript literal; false when it needs no escape.
bool appendJavaScriptEscape(QByteArray &out, unsigned char b)
{
    // Callers pass only values below 0x80. Named escapes cover backslash, both quotes and line
    // breaks, and other controls become \xNN, so a tab gives \x09. A false result leaves the
    // caller to copy the byte itself.
    switch (b) {
    case '\\':
        out.append("\\\\");
        return true;
    case '"':
        out.append("\\\"");
        return true;
    case '\'':
        out.append("\\'");
        return true;
    case '\n':
        out.append("\\n");
        return true;
    case '\r':
        out.append("\\r");
        return true;
    default:
        if (!isControl(b))
            return false;
        appendHexByte(out, "\\x", b);
        return true;
    }
}

} // namespace

ScriptLiteral::ScriptLiteral(ScriptLanguage language, int selCodePage)
    : m_language(language)
    , m_codePage(selCodePage)
{ }

void ScriptLiteral::append(QByteArray &out, QByteArrayView text, char quote) const
{
    // VBScript strings are double-quoted only, so a requested apostrophe is overridden; the quotes
    // then match the doubling in appendVbScript.
    if (m_language == ScriptLanguage::VbScript)
        quote = '"';
    out.append(quote);
    appendInner(out, text, quote);
    out.append(quote);
}

QByteArray ScriptLiteral::quoted(QByteArrayView text, char quote) const
{
    QByteArray out;
    // Room for the two quotes only; the encoders reserve more for escapes.
    out.reserve(text.size() + 2);
    append(out, text, quote);
    return out;
}

void ScriptLiteral::appendInner(QByteArray &out, QByteArrayView text, char quote) const
{
    switch (m_language) {
    case ScriptLanguage::JavaScript:
        if (m_codePage.isStateful())
            appendJavaScriptUnicode(out, text, quote);
        else
            appendJavaScript(out, text, quote);
        return;
    case ScriptLanguage::Php:
        appendPhp(out, text, quote);
        return;
    case ScriptLanguage::VbScript:
        appendVbScript(out, text);
        return;
    }
}

void ScriptLiteral::appendBroken(QByteArray &out) const
{
    if (m_codePage.isUtf8())
        out.append(kReplacementUtf8, 3);
    else
        out.append('?');
}

// Both quote kinds are always escaped, so the same body serves either quote.
void ScriptLiteral::appendJavaScript(QByteArray &out, QByteArrayView text, char) const
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype n = text.size();
    const bool utf8 = m_codePage.isUtf8();
    const bool singleByte = m_codePage.isSingleByte();
    out.reserve(out.size() + n + n / 8 + 8);
    qsizetype pos = 0;
    while (pos < n) {
        // Plain bytes go out in runs.
        qsizetype run = pos;
        // A run stops at controls, DEL, high bytes, backslash, both quotes and '<'; for the text
        // var x, the whole text goes out in one append.
        while (run < n && bytes[run] >= 0x20 && bytes[run] < 0x7F && bytes[run] != '\\'
            && bytes[run] != '"' && bytes[run] != '\'' && bytes[run] != '<')
            ++run;
        if (run > pos) {
            out.append(text.data() + pos, run - pos);
            pos = run;
            // Stops the loop from reading bytes[n] below.
            if (pos == n)
                break;
        }
        const unsigned char b = bytes[pos];
        if (b == '<') {
            // No "</script>" may end an inline script, and no "<!--" change how it is read.
            const unsigned char next = pos + 1 < n ? bytes[pos + 1] : 0;
            // "</script>" becomes "<\/script>" and "<!--" becomes "\x3C!--"; both consume two
            // bytes. A '<' at the end of the text sees next as 0 and is written as is.
            out.append(next == '/' ? "<\\/" : next == '!' ? "\\x3C!" : "<");
            pos += next == '/' || next == '!' ? 2 : 1;
            continue;
        }
        // Any ASCII byte reaching here is a control, DEL, backslash or quote, which
        // appendJavaScriptEscape always writes, so its result is not needed.
        if (b < 0x80) {
            appendJavaScriptEscape(out, b);
            ++pos;
            continue;
        }
        // In a single-byte set every high byte is a whole character.
        if (singleByte) {
            out.append(char(b));
            ++pos;
            continue;
        }
        // 0 means no whole character starts here: one replacement is written and the walk moves on
        // by one byte, trying the next byte as a fresh start.
        const int length = m_codePage.wholeCharLength(text, pos);
        if (length == 0) {
            appendBroken(out);
            ++pos;
            continue;
        }
        const QByteArrayView character = text.sliced(pos, length);
        pos += length;
        if (utf8) {
            // U+2028 and U+2029 end a line in older JavaScript.
            if (length == 3 && b == 0xE2 && bytes[pos - 2] == 0x80
                && (bytes[pos - 1] == 0xA8 || bytes[pos - 1] == 0xA9)) {
                appendUnicodeEscape(out, bytes[pos - 1] == 0xA8 ? u'\u2028' : u'\u2029');
                continue;
            }
            out.append(character);
            continue;
        }
        // A double-byte set: only characters all of whose bytes are high stay
        // bytes; a lone high byte may be a lead byte to another decoder.
        bool allHigh = length > 1;
        for (const char c : character)
            allHigh = allHigh && uchar(c) >= 0x80;
        if (allHigh) {
            out.append(character);
            continue;
        }
        const QString unicode = m_codePage.toUnicode(character);
        // An empty result, or a '?' from the decoder, means the character has no Unicode form, and
        // a plain '?' is written.
        if (unicode.isEmpty() || unicode == u"?") {
            out.append('?');
            continue;
        }
        for (const QChar unit : unicode)
            appendUnicodeEscape(out, unit.unicode());
    }
}

void ScriptLiteral::appendJavaScriptUnicode(QByteArray &out, QByteArrayView text, char) const
{
    // The output is pure ASCII, because every unit from 0x80 up is escaped. Unlike the byte path,
    // only the '<' is replaced by \x3C, and the '/' or '!' is handled on its own turn.
    const QString unicode = m_codePage.toUnicode(text);
    out.reserve(out.size() + unicode.size() + 8);
    for (qsizetype i = 0; i < unicode.size(); ++i) {
        const char16_t unit = unicode[i].unicode();
        const char16_t next = i + 1 < unicode.size() ? unicode[i + 1].unicode() : 0;
        if (unit == u'<' && (next == u'/' || next == u'!'))
            out.append("\\x3C");
        else if (unit >= 0x80)
            appendUnicodeEscape(out, unit);
        else if (!appendJavaScriptEscape(out, uchar(unit)))
            out.append(char(unit));
    }
}

void ScriptLiteral::appendPhp(QByteArray &out, QByteArrayView text, char quote) const
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype n = text.size();
    // Only the apostrophe selects single-quote rules; any other quote gets the double-quoted ones.
    const bool single = quote == '\'';
    out.reserve(out.size() + n + n / 8 + 8);
    qsizetype pos = 0;
    while (pos < n) {
        const unsigned char b = bytes[pos];
        // A high byte starts a whole character; only backslash bytes inside it are doubled, so a
        // trail byte 0x5C reads back in PHP as one byte.
        if (b >= 0x80) {
            const int length = m_codePage.wholeCharLength(text, pos);
            if (length == 0) {
                appendBroken(out);
                ++pos;
                continue;
            }
            // PHP reads bytes: a trail byte "\" of a double-byte character is one.
            for (int i = 0; i < length; ++i) {
                if (bytes[pos + i] == '\\')
                    out.append("\\\\");
                else
                    out.append(char(bytes[pos + i]));
            }
            pos += length;
            continue;
        }
        ++pos;
        if (b == '\\') {
            out.append("\\\\");
        } else if (single) {
            if (b == '\'')
                out.append("\\'");
            else
                out.append(char(b));
        } else if (b == '"' || b == '$') {
            // An escaped '$' keeps PHP from reading "$x" as a variable.
            out.append('\\').append(char(b));
        } else if (b == '\n') {
            out.append("\\n");
        } else if (b == '\r') {
            out.append("\\r");
        } else if (b == '\t') {
            out.append("\\t");
        } else if (isControl(b)) {
            // Other controls and DEL become two hex digits: 0x1B gives \x1B.
            appendHexByte(out, "\\x", b);
        } else {
            out.append(char(b));
        }
    }
}

// VBScript has no backslash escapes, so a quote is written twice and other special bytes leave the
// literal through Chr().
void ScriptLiteral::appendVbScript(QByteArray &out, QByteArrayView text) const
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        const unsigned char b = bytes[pos];
        if (b >= 0x80) {
            const int length = m_codePage.wholeCharLength(text, pos);
            if (length == 0) {
                appendBroken(out);
                ++pos;
            } else {
                out.append(text.sliced(pos, length));
                pos += length;
            }
            continue;
        }
        ++pos;
        // "%>" would end the script block of the page.
        if (isControl(b) || (b == '>' && pos >= 2 && bytes[pos - 2] == '%'))
            out.append("\" & Chr(").append(QByteArray::number(b)).append(") & \"");
        else if (b == '"')
            out.append("\"\"");
        else
            out.append(char(b));
    }
}

// Uses the same whole-character walk as the literals, with the code page passed in. Non-ASCII
// characters are copied unchanged.
QByteArray HtmlAttribute(QByteArrayView text, const CodePage &codePage)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const unsigned char b = bytes[pos];
        if (b >= 0x80) {
            const int length = codePage.wholeCharLength(text, pos);
            if (length == 0) {
                out.append(codePage.isUtf8() ? kReplacementUtf8 : "?");
                ++pos;
            } else {
                out.append(text.sliced(pos, length));
                pos += length;
            }
            continue;
        }
        ++pos;
        switch (b) {
        case '&':
            out.append("&amp;");
            break;
        case '"':
            out.append("&quot;");
            break;
        case '\'':
            out.append("&#39;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        default:
            // Controls become a blank, so "a\nb" gives "a b".
            out.append(isControl(b) ? ' ' : char(b));
        }
    }
    return out;
}

} // namespace vexora::build
