#include "generator/SearchFormCode.h"

#include "generator/BuildSearch.h"
#include "platform/FileSystem.h"

#include <QRegularExpression>

namespace vexora::build {

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

// A character of an attribute name: "data-action" is not "action".
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')
        || c == QLatin1Char(':') || c == QLatin1Char('.');
}

// Tags and attribute names are ASCII: lower-casing only those keeps every
// position of the text.
QString asciiLower(QString text)
{
    for (QChar &c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return text;
}

qsizetype closingTag(const QString &text)
{
    return asciiLower(text).indexOf(QLatin1String("</form"));
}

QStringList pageLines(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The last line break ends the last line; it starts none.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// tail: the text before a line's "formSear", from the last ">" before it on
// (the form tag cannot hold one). Where the tag naming the form begins in
// tail, or -1 when "formSear" is not the value of that tag's name.
qsizetype formTagStart(const QString &tail)
{
    const QString lower = asciiLower(tail);
    const qsizetype open = lower.lastIndexOf(QLatin1String("<form"));
    if (open < 0)
        return -1;
    const qsizetype name = lower.lastIndexOf(QLatin1String("name"));
    const qsizetype equals = lower.lastIndexOf(QLatin1Char('='));
    if (name < open || equals < name)
        return -1;
    const QString after = tail.mid(name + 4).trimmed();
    if (!after.startsWith(QLatin1Char('=')))
        return -1;
    const QString value = after.mid(1).trimmed();
    if (!value.isEmpty() && value != QLatin1String("\"") && value != QLatin1String("'"))
        return -1;
    return open;
}

} // namespace

QString ExtractSearchForm(const QString &templateText)
{
    QString read; // the lines before the form, each followed by "\n"
    qsizetype readClose = -1; // the last ">" in read
    QString code;
    bool inForm = false;
    for (const QString &line : pageLines(templateText)) {
        if (inForm) {
            const qsizetype close = closingTag(line);
            if (close >= 0)
                return code + line.left(close + 6) + QLatin1Char('>');
            code += line + QLatin1Char('\n');
            continue;
        }
        const qsizetype at = line.indexOf(QLatin1String("formSear"));
        if (at >= 0 && (at == 0 || !isWordChar(line[at - 1]))
            && (at + 8 >= line.size() || !isWordChar(line[at + 8]))) {
            const QString head = line.left(at);
            const qsizetype headClose = head.lastIndexOf(QLatin1Char('>'));
            const QString tail
                = headClose >= 0 ? head.mid(headClose + 1) : read.mid(readClose + 1) + head;
            const qsizetype start = formTagStart(tail);
            if (start >= 0) {
                const QString rest = line.mid(at);
                code = tail.mid(start);
                const qsizetype close = closingTag(rest);
                if (close >= 0)
                    return code + rest.left(close + 6) + QLatin1Char('>');
                code += rest + QLatin1Char('\n');
                inForm = true;
                continue;
            }
        }
        const qsizetype close = line.lastIndexOf(QLatin1Char('>'));
        if (close >= 0)
            readClose = read.size() + close;
        read += line + QLatin1Char('\n');
    }
    // No search form, or one without its closing tag, which would swallow
    // the rest of the page it is pasted into.
    return {};
}

QString ClearFormAction(const QString &formCode)
{
    const QString lower = asciiLower(formCode);
    const qsizetype size = formCode.size();
    for (qsizetype at = lower.indexOf(QLatin1String("action")); at >= 0;
         at = lower.indexOf(QLatin1String("action"), at + 6)) {
        if ((at > 0 && isNameChar(lower[at - 1])) || (at + 6 < size && isNameChar(lower[at + 6])))
            continue;
        // Only the action of the opening form tag.
        const qsizetype open = lower.lastIndexOf(QLatin1String("<form"), at);
        const qsizetype close = open < 0 ? -1 : lower.indexOf(QLatin1Char('>'), open);
        if (open < 0 || (close >= 0 && close < at))
            continue;
        qsizetype i = at + 6;
        while (i < size && formCode[i].isSpace())
            ++i;
        if (i >= size || formCode[i] != QLatin1Char('='))
            continue; // the word in a value, or an attribute without a value
        ++i;
        while (i < size && formCode[i].isSpace())
            ++i;
        if (i < size && (formCode[i] == QLatin1Char('"') || formCode[i] == QLatin1Char('\''))) {
            const QChar quote = formCode[i];
            qsizetype end = i + 1;
            while (
                end < size && !(formCode[end] == quote && formCode[end - 1] != QLatin1Char('\\')))
                ++end;
            if (end >= size)
                return formCode; // an unclosed value: nothing sure to cut
            return formCode.left(i + 1) + formCode.mid(end);
        }
        // An unquoted value ends at a blank or at the end of the tag.
        qsizetype end = i;
        while (end < size && !formCode[end].isSpace() && formCode[end] != QLatin1Char('>'))
            ++end;
        return formCode.left(i) + QLatin1String("\"\"") + formCode.mid(end);
    }
    return formCode;
}

QString SearchIncludeLines(int scriptType, bool useDatabase)
{
    switch (scriptType) {
    case 1:
        // The ASP engine is always built with webdata.asp here (no Access file
        // can be made), so the page always loads it.
        return QStringLiteral("<!-- #include file=\"webdata.asp\" -->\n"
                              "<!-- #include file=\"searchfunc.asp\" -->");
    case 2:
        // Full tags: PHP's short tags are off by default and would print the line.
        return (useDatabase ? QString() : QStringLiteral("<?php include(\"webdata.php\"); ?>\n"))
            + QStringLiteral("<?php include(\"searchfunc.php\"); ?>");
    default:
        return QStringLiteral("<script type=\"text/javascript\" language=\"JavaScript\" "
                              "src=\"webdata.js\"> </script>\n"
                              "<script type=\"text/javascript\" language=\"JavaScript\" "
                              "src=\"searchfunc.js\"> </script>");
    }
}

QString SearchFormCode(
    const QString &templateText, int scriptType, bool useDatabase, SubmitMode mode)
{
    const QString form = ExtractSearchForm(templateText);
    if (form.isEmpty() || mode == SubmitMode::SearchPage)
        return form;
    return ClearFormAction(form) + QLatin1Char('\n') + SearchIncludeLines(scriptType, useDatabase);
}

QString FormPreviewHtml(const QString &formCode, int scriptType)
{
    QString text = formCode;
    if (scriptType == 0) {
        static const QRegularExpression script(
            QStringLiteral("<script\\b[^>]*\\bsrc\\s*=[^>]*>.*?</script[^>]*>"),
            QRegularExpression::CaseInsensitiveOption
                | QRegularExpression::DotMatchesEverythingOption);
        text.remove(script);
    }
    return QStringLiteral("<HTML><HEAD></HEAD><BODY>") + text + QStringLiteral("</BODY></HTML>");
}

QStringList TemplateSetNames(
    const QString &templateFolder, const QString &userTemplateFolder, int scriptType)
{
    const QString type = QLatin1Char('/') + ScriptTypeName(scriptType);
    QStringList names = fs::subFolders(templateFolder + type);
    if (!userTemplateFolder.isEmpty())
        names += fs::subFolders(userTemplateFolder + type);
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString TemplateSearchPage(const QString &templateFolder, const QString &userTemplateFolder,
    int scriptType, const QString &setName)
{
    const QString set = QLatin1Char('/') + ScriptTypeName(scriptType) + QLatin1Char('/') + setName;
    const QString folder = !userTemplateFolder.isEmpty() && !setName.isEmpty()
            && fs::isFolder(userTemplateFolder + set)
        ? userTemplateFolder + set
        : templateFolder + set;
    return folder + QStringLiteral("/search.") + SearchPageExtension(scriptType);
}

} // namespace vexora::build
