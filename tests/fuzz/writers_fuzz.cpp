// The escaping writers: any bytes, in any character set, written as a literal
// of every language, must read back as their whole characters and never as
// anything else (checked by strict readers of each language's rules). The
// corpus replay in the test suite also hands the same literals to Node.js and
// PHP themselves (VEXORA_LITERAL_EMIT, see tests/web/literals.test.js).

#include "FuzzCheck.h"
#include "generator/ScriptLiteral.h"
#include "support/LiteralReader.h"

#include <QDir>
#include <QFile>

#include <map>

namespace {

using namespace vexora;
using namespace vexora::build;

// Appends to the files the web test reads: per row the JavaScript literals,
// the whole characters they stand for and the UTF-16 this program makes of
// them; for PHP the literals and their bytes.
void emit(const QString &folder, int row, const QByteArray &js, const QString &jsText,
    const QByteArray &php, const QByteArray &wholeCharacters)
{
    QDir().mkpath(folder);
    const auto append = [&](const QString &name, const QByteArray &bytes) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::Append))
            file.write(bytes + '\n');
    };
    QByteArray utf16;
    for (const QChar c : jsText)
        utf16 += QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    append(QStringLiteral("js-%1.txt").arg(row), js);
    append(QStringLiteral("js-%1.bytes").arg(row), wholeCharacters.toHex());
    append(QStringLiteral("js-%1.utf16").arg(row), utf16);
    append(QStringLiteral("php.txt"), php);
    append(QStringLiteral("php.bytes"), wholeCharacters.toHex());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const int row = fuzz::kRows[input.choose(std::size(fuzz::kRows))];
    const char quote = input.choose(2) == 0 ? '"' : '\'';
    const QByteArray text = input.rest();
    const test::LiteralReader reader(row);
    const test::LiteralReader latin1(16);

    const ScriptLiteral js(ScriptLanguage::JavaScript, row);
    const QByteArray jsLiteral = js.quoted(text, quote);
    const std::optional<QString> jsRead = reader.javaScript(jsLiteral);
    FUZZ_CHECK(jsRead.has_value());
    const QString jsText = reader.javaScriptText(text);
    FUZZ_CHECK(*jsRead == jsText);
    FUZZ_CHECK(latin1.javaScript(jsLiteral).has_value());

    const ScriptLiteral php(ScriptLanguage::Php, row);
    const QByteArray phpLiteral = php.quoted(text, quote);
    const std::optional<QByteArray> phpRead = reader.php(phpLiteral);
    FUZZ_CHECK(phpRead.has_value());
    FUZZ_CHECK(*phpRead == reader.wholeCharacters(text));

    const ScriptLiteral vbs(ScriptLanguage::VbScript, row);
    const std::optional<QByteArray> vbsRead = reader.vbScript(vbs.quoted(text));
    FUZZ_CHECK(vbsRead.has_value());
    FUZZ_CHECK(*vbsRead == reader.wholeCharacters(text));

    const QByteArray attribute = HtmlAttribute(text, reader.codePage);
    for (const char c : { '"', '\'', '<', '>' })
        FUZZ_CHECK(!attribute.contains(c));

    static const QString emitFolder = qEnvironmentVariable("VEXORA_LITERAL_EMIT");
    if (!emitFolder.isEmpty())
        emit(emitFolder, row, js.quoted(text, '"'), jsText, php.quoted(text, '"'),
            reader.wholeCharacters(text));
    return 0;
}
