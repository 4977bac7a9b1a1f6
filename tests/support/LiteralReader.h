#pragma once

#include "generator/ScriptLiteral.h"
#include "platform/CodePage.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vexora::test {

// Strict readers of the literals the generated files hold, written from the
// languages' own rules, so that a test can tell what a browser or PHP makes of
// a literal. Each returns nothing for a literal that is not well formed, or
// that would do more than stand for its text: a raw line break in JavaScript,
// "</script" or "<!--", an unescaped "$" in a PHP double-quoted literal, "%>"
// in VBScript.
struct LiteralReader
{
    explicit LiteralReader(int selCodePage)
        : codePage(selCodePage)
    { }

    // The text of a whole JavaScript literal (quotes included) as UTF-16; the
    // bytes are decoded in the project's character set first, as a browser does.
    std::optional<QString> javaScript(const QByteArray &literal) const;
    // The bytes of a PHP literal in double or single quotes.
    std::optional<QByteArray> php(const QByteArray &literal) const;
    // The bytes of a VBScript expression of literals joined with Chr().
    std::optional<QByteArray> vbScript(const QByteArray &literal) const;

    // What the writer keeps of a text: every byte that is no whole character
    // of the set as "?" (U+FFFD in UTF-8).
    QByteArray wholeCharacters(const QByteArray &text) const;
    // The text as a browser reads the JavaScript literal of it.
    QString javaScriptText(const QByteArray &text) const;
    // Bytes of the set as a browser decodes them.
    QString decode(const QByteArray &bytes) const;

    CodePage codePage;
};

} // namespace vexora::test
