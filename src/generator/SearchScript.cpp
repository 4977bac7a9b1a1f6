/*
 * Turns the search options into the search script file and the MySQL settings file.
 * configurationBlock writes the options as variable assignments in JavaScript, server-side JScript
 * (ASP) or PHP syntax. WriteSearchScriptFile writes that block. For JavaScript and ASP it wraps
 * the first source's lines in eval(unescape(...)), and for ASP and PHP it then appends a second
 * source that secondSourcePath picks from the database options. ExcludedWordItems and
 * ConvertExcludedWords turn the user's comma list into script literals, and WriteMySqlConfig
 * writes config.php with a key from NewInstallKey.
 */
#include "generator/SearchScript.h"

#include "generator/ScriptLiteral.h"
#include "platform/CharsetTable.h"
#include "platform/FileSystem.h"
#include "util/UrlCredentials.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QRandomGenerator>

namespace vexora::build {

namespace {

enum ScriptKind { Js, Asp, Php };

ScriptKind kindOf(int scriptType)
{
    // Any value but 1 or 2, negatives included, falls back to JavaScript.
    return scriptType == 1 ? Asp : scriptType == 2 ? Php : Js;
}

const char *typeName(ScriptKind kind)
{
    // The same name serves as the folder of the first source and as the value of CurScriptType.
    return kind == Asp ? "ASP" : kind == Php ? "PHP" : "JS";
}

QByteArray num(int value)
{
    return QByteArray::number(value);
}

// Text mode: every line feed goes out as carriage return and line feed.
void writeText(QIODevice &output, const QByteArray &text)
{
    QByteArray bytes = text;
    // replace works in place, so the copy keeps the caller's text unchanged.
    output.write(bytes.replace("\n", "\r\n"));
}

// The lines of a source, each without its CR LF or LF.
QByteArrayList readLines(QIODevice &source)
{
    QByteArrayList lines = source.readAll().split('\n');
    // split always yields at least one element, so last() is safe: "a\nb\n" gives a, b and an
    // empty tail, which is dropped, and an empty source gives no lines at all.
    if (lines.last().isEmpty())
        lines.removeLast(); // the text after the last line break
    for (QByteArray &line : lines) {
        // Sources saved with CR LF lose the CR here; writeText adds it back on output.
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

// The configuration block is JavaScript, server-side JScript for ASP, or PHP.
ScriptLiteral literalFor(ScriptKind kind, int selCodePage)
{
    // Only PHP gets PHP literals, because the ASP block runs as server-side JScript.
    return ScriptLiteral(
        kind == Php ? ScriptLanguage::Php : ScriptLanguage::JavaScript, selCodePage);
}

// What the options hold in string-literal form ("\\" for a backslash, "\""
// for a double quote), read back.
QByteArray fromLiteralForm(QByteArrayView item)
{
    QByteArray out;
    out.reserve(item.size());
    for (qsizetype i = 0; i < item.size(); ++i) {
        const char c = item[i];
        // Only a backslash before a backslash or a quote is dropped: «a\"b» gives a"b and «\\»
        // gives one backslash, while «\n» stays two bytes and a lone trailing backslash is kept.
        if (c == '\\' && i + 1 < item.size()
            && (item[i + 1] == '\\' || item[i + 1] == '"' || item[i + 1] == '\''))
            ++i;
        out.append(item[i]);
    }
    return out;
}

QByteArray colour(int color)
{
    static constexpr char kHex[] = "0123456789abcdef";
    QByteArray out = "#";
    // Red (lowest byte) goes first, so 0x0000ff gives "#ff0000". Bits above the third byte are
    // ignored.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int byte = (color >> shift) & 0xff;
        out.append(kHex[byte >> 4]).append(kHex[byte & 15]);
    }
    return out;
}

QByteArray configurationBlock(const SearchScriptSettings &s, ScriptKind kind)
{
    // PHP variables need the "$" prefix; JavaScript and JScript assignments use bare names.
    const QByteArray p = kind == Php ? "$" : "";
    const QByteArray array = kind == Php ? "array" : "new Array";
    const ScriptLiteral literal = literalFor(kind, s.SelCodePage);
    // What stands between the quotes of the template.
    const auto text = [&literal](const QByteArray &value, char quote = '"') {
        QByteArray inner;
        // The quote decides which quote character is escaped; font faces pass '\'' because they
        // sit in single quotes.
        literal.appendInner(inner, value, quote);
        return inner;
    };

    QByteArray b;
    if (kind == Asp)
        b += "<script LANGUAGE=\"JavaScript\" RUNAT=\"Server\">\n\n";
    else if (kind == Php)
        b += "<?php \n\n";

    b += "//Translate search result info into your language\n";
    b += p + "StrYourSearch=\"" + text(s.TRANSLATEYourSearch) + "\"; //Your search\n";
    b += p + "StrNewSearch=\"" + text(s.TRANSLATENewSearch) + "\"; //New Search\n";
    b += p + "StrCloseWindow=\"" + text(s.TRANSLATECloseWindow) + "\"; //Close Window\n";
    b += p + "StrFind=\"" + text(s.TRANSLATEFind) + "\"; //Find\n";
    b += p + "StrItems=\"" + text(s.TRANSLATEItems) + "\"; //items\n";
    b += p + "strResultPage=\"" + text(s.TRANSLATEResultPage) + "\"; //Result Page\n";
    b += p + "strPrevious=\"" + text(s.TRANSLATEPrevious) + "\"; //Previous\n";
    b += p + "strNext=\"" + text(s.TRANSLATENext) + "\"; //Next\n\n";

    b += "//Options for the search engine\n";
    b += p + "MatchingStrategy=" + num(s.MatchingStrategy)
        + "; //0:Use all words,1:Use any words,2:Use exact phrase\n";
    b += p + "SearchStrategy=" + num(s.SearchStrategy)
        + "; //0:search all text,1:Search title,2:Search keywords,3:Search description,4:Search "
          "File name\n";
    b += p + "ItemsPerPage=" + num(s.OutputItemsPerPage)
        + "; //Display how many items of search result on per page\n";
    b += p + "MatchCaseSensitive=" + num(s.MatchCaseSensitive)
        + "; //0:Not case sensitive,1:case sensitive\n";
    b += p + "ResultLinkTarget=\"" + text(s.LinkTarget)
        + "\"; //default value: \"\", can be \"_self\", \"_top\", \"_blank\", \"_parent\" or name "
          "you defined\n";
    // Only the JavaScript block carries the window options; the ASP and PHP blocks leave them out.
    if (kind == Js) {
        b += p + "OutPutWindowType=" + num(s.OutputWindowType)
            + "; //0:same window,1:new window,2:use frame,3:use iframe\n";
        b += p + "OutPutNewWindowProperty=\"" + text(s.OutPutNewWinProp) + "\";\n";
        b += p + "OutPutNewWindowOpenMode=" + num(s.OutPutNewWindowOpenMode)
            + "; //0:Always open new window,1:Reuse the window opened\n";
    }
    b += p + "SearchFormFrame=\"" + text(s.SearchFormFrame) + "\"; //The search box frame name\n";
    b += p + "OutputTarget=\"" + text(s.OutPutTarget)
        + "\"; //default value: \"result\", can be \"_self\", \"_top\", \"_parent\" or name you "
          "defined\n";
    b += p + "ChangeLinkCaseProp=" + num(s.ChangeLinkCaseProp)
        + "; //0:Unchanged,1:to lower case,2:to upper case\n";
    b += p + "NumberSearchResult=" + num(s.NumberSearchResult)
        + "; //0:Not display,1:Display number\n";
    b += p + "OutputMaxCharsPerResultText=" + num(s.OutputMaxCharsPerResultText)
        + "; //how many characters of search result text will be output, default value: 200\n";
    const struct
    {
        const char *name;
        int value;
        const char *comment;
    } flags[] = {
        { "OutPutResultTitle", s.OutputResultTitle, "0: not output,1: output" },
        { "OutPutResultText", s.OutputResultText, "0: not output,1: output" },
        { "OutPutResultUrl", s.OutputResultUrl, "0: not output,1: output" },
        { "OutPutResultInfo", s.OutputResultInfo, "0: not output,1: output" },
        { "OutputFileSize", s.OutputFileSize, "0: not output,1: output" },
        { "OutputFileDate", s.OutputFileDate, "0: not output,1: output" },
        { "NoHorizLine", s.NoHorizLine, "0: has Horizontal lines,1: no" },
        { "NoPoweredBy", s.NoPoweredBy, "0: has Powered By info,1: no" },
    };
    // Each flag gives one line, e.g. «$NoPoweredBy=1; //0: has Powered By info,1: no» for PHP.
    for (const auto &flag : flags)
        b += p + flag.name + '=' + num(flag.value) + "; //" + flag.comment + '\n';

    static constexpr const char *kFontArrays[ResultFontCount]
        = { "arrResultTitleFont", "arrResultTextFont", "arrResultUrlFont", "arrResultInfoFont",
              "arrHitTitleFont", "arrHitTextFont" };
    for (int group = 0; group < ResultFontCount; ++group) {
        const ResultFont &f = s.fonts[size_t(group)];
        // The class name is written only when NoFormat is 1 and SpecifyClass is set. Otherwise an
        // empty string is written, e.g. «arrResultTitleFont=new
        // Array("",0,'3','Arial',1,'#ff0000',0);».
        const QByteArray className
            = f.NoFormat == 1 && f.SpecifyClass != 0 ? text(f.Class) : QByteArray();
        b += p + kFontArrays[group] + '=' + array + "(\"" + className + "\"," + num(f.NoFormat)
            + ",'" + num(f.Size) + "','" + text(f.Face, '\'') + "'," + num(f.Shape) + ",'"
            + colour(f.Color) + "'," + num(f.Underline) + ");\n";
    }

    // The decoration HTML stands on one line without its line breaks.
    b += p + "DecorateBefore=\"" + text(QByteArray(s.DecorateBefore).replace("\r\n", ""))
        + "\"; //Decorate HTML code before search results\n";
    b += p + "DecorateAfter=\"" + text(QByteArray(s.DecorateAfter).replace("\r\n", ""))
        + "\"; //Decorate HTML code after search results\n";
    b += p + "AddLinksParameters=\"" + text(s.AddLinksParameters)
        + "\"; //Add parameters to the search result link\n";
    // A list of the user's, written as a literal so that no length of it is
    // too long for a call.
    const QByteArray excluded = ConvertExcludedWords(s.ExcludedSearchWords, literal);
    // PHP takes array(...); JavaScript and JScript take a bracket literal. An empty list gives an
    // empty array in both.
    b += p + "ExcludedSearchWords=" + (kind == Php ? "array(" + excluded + ')' : '[' + excluded + ']') + ";\n";
    if (kind == Php)
        b += p + "InternetSearchURL=\"" + text(s.webSearchUrl) + "\";\n";
    // The root of the result links is published: never with a user name and password.
    const QByteArray root = s.IndexSiteNumMode == 0 && s.UseLinksType == 1
        ? text(WithoutUrlCredentials(s.ReplaceURL))
        : QByteArray();
    // The root is empty unless IndexSiteNumMode is 0 and UseLinksType is 1.
    b += p + "RootReplaceURL=\"" + root + "\";\n\n";
    // A PHP search on MySQL reads its connection settings from the config.php that
    // WriteMySqlConfig writes.
    if (kind == Php && s.UseDatabaseSearch != 0 && s.DatabaseType == 1)
        b += "include(\"config.php\");\n\n";

    // These assignments end without line breaks, so they all stand on the last line of the block.
    b += p + "VXRWebsite=\"" + text(s.makerWebsite) + "\";";
    b += p + "VXREmail=\"" + text(s.supportEmail) + "\";";
    b += p + "VXRAuthor=\"" + text(s.makerName) + "\";";
    b += p + "CurScriptType=\"" + typeName(kind) + "\";";
    b += p + "bNoSpace=" + (IsNoSpaceCharset(s.SelCodePage) ? "1" : "0") + ';';
    // The line is written only when word forms are switched off; otherwise the scripts keep their
    // own setting.
    if (s.SearchWordForms == 0)
        b += p + "SearchWordForms=0;";
    return b;
}

QString secondSourcePath(const SearchScriptSettings &s, ScriptKind kind, const QString &folder)
{
    const QDir dir(folder);
    if (kind == Asp) {
        // Only ASP with an Access database (DatabaseType 0) takes the Access variant.
        return dir.filePath(s.UseDatabaseSearch != 0 && s.DatabaseType == 0
                ? QStringLiteral("ASP/access/searchfuncaccess.asp")
                : QStringLiteral("ASP/searchfunc.asp"));
    }
    // Reached only for PHP; only a MySQL database (DatabaseType 1) takes the MySQL variant.
    return dir.filePath(s.UseDatabaseSearch != 0 && s.DatabaseType == 1
            ? QStringLiteral("PHP/mysql/searchfuncmysql.php")
            : QStringLiteral("PHP/searchfunc.php"));
}

} // namespace

QByteArrayList ExcludedWordItems(const QByteArray &list)
{
    // The items are marked off with zero bytes where the quotes of the literal
    // list go; an options value holds none of its own.
    QByteArray text = '\0' + QByteArray(list).replace('\0', QByteArray()) + '\0';
    // Marks go in beside every plain comma. Trace «a,,,b»: the first comma is split off, the
    // middle one is skipped as a named comma, and the last is split off. The pieces are then "",
    // a, ",", ",", ",", b, "", whose odd pieces are a, «,» and b.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != ',')
            continue;
        // Taken anew for each comma, because every insert grows the text and moves the closing
        // mark.
        const qsizetype closing = text.size() - 1;
        // A comma right before another comma or before the closing mark may be an item of its own.
        const bool plain = text[i + 1] != ',' && i + 1 != closing;
        // A comma after the opening quote or after a separating comma names the comma.
        if (!plain && (i == 1 || (i >= 2 && text[i - 2] == ',')))
            continue;
        // Also at the ends of the list, so that a leading or trailing separator gives
        // an empty item rather than a broken literal.
        text.insert(i, '\0');
        // Steps over the first inserted mark onto the comma; the second ++i then steps over the
        // mark after it, so no comma is seen twice.
        ++i;
        text.insert(i + 1, '\0');
        ++i;
    }
    // Marks and items alternate: mark, item, mark, separator, mark, item, ... mark.
    const QByteArrayList pieces = text.split('\0');
    QByteArrayList items;
    // For «a,b» the text becomes mark, a, mark, comma, mark, b, mark. The odd pieces after
    // splitting are a and b.
    for (qsizetype i = 1; i < pieces.size(); i += 2)
        items.append(pieces[i]);
    return items;
}

QByteArray ConvertExcludedWords(const QByteArray &list, const ScriptLiteral &literal)
{
    QByteArray out;
    bool first = true;
    for (const QByteArray &item : ExcludedWordItems(list)) {
        if (!first)
            out.append(',');
        first = false;
        // Each item is unescaped from literal form and then escaped and quoted anew for the target
        // language.
        literal.append(out, fromLiteralForm(item));
    }
    return out;
}

bool IsNoSpaceCharset(int selCodePage)
{
    // Decided by the row of the character set table.
    return isEastAsianRow(selCodePage);
}

bool WriteSearchScriptFile(QIODevice &output, QIODevice *firstSource, const SearchScriptSettings &s,
    const QString &scriptFolder, const BuildReport &report)
{
    const ScriptKind kind = kindOf(s.ScriptType);
    // JavaScript and ASP cannot go on without the first source. The path is built only for the
    // message, from the folder that typeName names.
    if (kind != Php && !firstSource) {
        const QString path
            = QDir(scriptFolder)
                  .filePath(QLatin1String(typeName(kind)) + QLatin1String("/searchfunc.js"));
        report.Message(QStringLiteral("Open file \"%1\" failure! Please retry later.").arg(path));
        return false;
    }

    QByteArray head = configurationBlock(s, kind);
    if (kind != Php) {
        // The source's lines are joined with no separator into one string literal inside
        // eval(unescape(...)).
        head += "eval(unescape(\"";
        for (const QByteArray &line : readLines(*firstSource))
            head += line;
        head += "\"));\n\n";
        // Closes the server-side script element that configurationBlock opened for ASP.
        if (kind == Asp)
            head += "</script>\n\n";
    }
    writeText(output, head);
    // JavaScript has no second source.
    if (kind == Js)
        return true;

    const QString path = secondSourcePath(s, kind, scriptFolder);
    QFile source(path);
    // On this failure the output already holds the whole head.
    if (!source.open(QIODevice::ReadOnly)) {
        report.Message(
            QStringLiteral("Open file \"%1\" for read failure! Please retry later.").arg(path));
        return false;
    }
    QByteArray tail;
    if (kind == Asp) {
        // The ASP tail is a VBScript block, so InternetSearchURL is quoted as a VBScript literal.
        // ItemsPerPage is declared there only for database searches.
        tail += "<%\n";
        if (s.UseDatabaseSearch != 0)
            tail += "   Dim ItemsPerPage\n   ItemsPerPage=" + num(s.OutputItemsPerPage) + '\n';
        tail += "   Dim InternetSearchURL\n   InternetSearchURL="
            + ScriptLiteral(ScriptLanguage::VbScript, s.SelCodePage).quoted(s.webSearchUrl) + '\n';
    }
    for (const QByteArray &line : readLines(source))
        tail += line + '\n';
    // The closing tag is written without a line break after it.
    tail += kind == Asp ? "%>" : "?>";
    writeText(output, tail);
    return true;
}

QByteArray NewInstallKey()
{
    // 31 signs without the look-alikes 0, 1, i, l and o: almost 5 bits each.
    static constexpr char kSigns[] = "abcdefghjkmnpqrstuvwxyz23456789";
    static_assert(sizeof(kSigns) - 1 == 31);
    QByteArray key;
    QRandomGenerator *random = QRandomGenerator::system();
    // A dash goes before signs 4, 8, 12, 16 and 20. That gives six groups of four and 29 bytes in
    // all, about 119 random bits.
    for (int i = 0; i < 24; ++i) {
        if (i > 0 && i % 4 == 0)
            key.append('-');
        // bounded(31) gives an index from 0 to 30, uniform over the 31 signs.
        key.append(kSigns[random->bounded(int(sizeof(kSigns) - 1))]);
    }
    return key;
}

bool WriteMySqlConfig(
    const QString &outputFolder, const MySqlSettings &s, const BuildReport &report)
{
    const ScriptLiteral literal(ScriptLanguage::Php, s.SelCodePage);
    const auto value = [&literal](const QByteArray &v) {
        QByteArray inner;
        literal.appendInner(inner, v);
        return inner;
    };
    QByteArray text = "<?php\n//Settings of mysql database connection\n//The host,user and "
                      "password for MySQL you can get from your host provider, and sometime you "
                      "can get only\n//one database and have a fixed database name, you need to "
                      "assign the name to $databasename below.\n\n";
    text += "$host=\"" + value(s.MySQLHost) + "\"; // MySQL hostname, default: \"localhost\"\n";
    text += "$user=\"" + value(s.MySQLUser) + "\"; // MySQL user, default: \"root\"\n";
    text += "$password=\"" + value(s.MySQLPassword) + "\"; // MySQL password, default: \"\"\n";
    text += "$databasename=\"" + value(s.MySQLDatabase) + "\"; // Name of the database\n";
    text += "$tabledataname=\"" + value(s.MySQLTableIndexData)
        + "\"; // Name of the table Index-Data\n";
    text += "$tablewordname=\"" + value(s.MySQLTableWordList)
        + "\"; // Name of the table Word-List\n";
    // An empty key leaves the $installkey line out.
    if (!s.installKey.isEmpty())
        text += "$installkey=\"" + value(s.installKey)
            + "\"; // What installdb.php asks for in a browser; keep it secret\n";
    text += "?>\n";
    // Every line feed is turned into CR LF at once, before the write.
    text.replace("\n", "\r\n");

    const QString path = QDir(outputFolder).filePath(QStringLiteral("config.php"));
    // A new file readable by its owner only from its start, renamed over an
    // older, maybe wider readable one, or over a link someone put there.
    QString error;
    bool replacedLink = false;
    if (!fs::writeFileAtomically(
            path, text, QFileDevice::ReadOwner | QFileDevice::WriteOwner, &error, &replacedLink)) {
        report.Message(
            QStringLiteral("Can't create file '%1' for write!\nPlease retry again.").arg(path));
        return false;
    }
    // Reported when the write found a link at the path and replaced it.
    if (replacedLink)
        report.ReplacedLink(path);
    return true;
}

} // namespace vexora::build
