#pragma once

#include "platform/CodePage.h"

#include <QByteArray>
#include <QByteArrayView>

namespace vexora::build {

enum class ScriptLanguage {
    JavaScript, // also the server-side JScript of the ASP engines
    Php,
    VbScript,
};

// The one way a text reaches generated code: a string literal of the language
// that reads back as the text, whatever bytes a site put into it. Texts are in
// the project's character set; what is no whole character of the set comes out
// as "?" (U+FFFD in UTF-8), so that no broken lead byte can take in the escape
// or quote after it.
//
// JavaScript: backslash, both quotes, line breaks, U+2028 and U+2029 and every
// other control character are escaped, "</" as "<\/" and "<!" as "\x3C!", so
// that no "</script>" or "<!--" can end or change an inline script. A double-byte character with a
// byte in the ASCII range (a trail byte "\" in Shift_JIS or Big5) and a lone
// high byte of a double-byte set are written as \u escapes, so the file reads
// the same whatever decoder takes it; the ISO-2022 sets go through Unicode
// whole.
// PHP: a double-quoted literal with backslash, double quote and "$" escaped, so
// that nothing is ever expanded, and control characters as \x escapes; a
// single-quoted one escapes backslash and apostrophe. PHP reads bytes, so every
// byte comes back exactly.
// VBScript: a double-quoted literal with the quote doubled and control
// characters and the ">" of "%>" joined in with Chr().
class ScriptLiteral
{
public:
    ScriptLiteral(ScriptLanguage language, int selCodePage);

    ScriptLanguage language() const { return m_language; }
    const CodePage &codePage() const { return m_codePage; }

    // Appends the text as a literal in the given quote ('"', or '\'' for
    // JavaScript and PHP).
    void append(QByteArray &out, QByteArrayView text, char quote = '"') const;
    // Appends only what stands between the quotes of such a literal.
    void appendInner(QByteArray &out, QByteArrayView text, char quote = '"') const;
    QByteArray quoted(QByteArrayView text, char quote = '"') const;

private:
    void appendJavaScript(QByteArray &out, QByteArrayView text, char quote) const;
    void appendJavaScriptUnicode(QByteArray &out, QByteArrayView text, char quote) const;
    void appendPhp(QByteArray &out, QByteArrayView text, char quote) const;
    void appendVbScript(QByteArray &out, QByteArrayView text) const;
    // Where the text holds no whole character: "?", or U+FFFD in UTF-8.
    void appendBroken(QByteArray &out) const;

    ScriptLanguage m_language;
    CodePage m_codePage;
};

// A value for a double-quoted HTML attribute: the five markup characters as
// entities, broken characters as "?".
QByteArray HtmlAttribute(QByteArrayView text, const CodePage &codePage);

} // namespace vexora::build
