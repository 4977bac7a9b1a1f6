/*
 * Builds a site search engine into an output folder from a project's settings, either directly or
 * on a worker thread. BuildSearchEngine clamps the script type and copies the shared choices into
 * the webData, script and mySql part settings. It then checks the shipped sources and the template
 * set, deletes an earlier build's files, copies the template and rewrites the search page. Last it
 * writes the web data, whole or split, the MySQL files for PHP with MySQL, and the search script.
 * Every notice goes through a BuildReport; CBuildSearchThread fills one whose calls emit signals
 * and then call HandOffTaken.
 */
#include "generator/BuildSearch.h"

#include "generator/SearchPage.h"
#include "platform/CharsetTable.h"
#include "platform/FileSystem.h"
#include "platform/HandOff.h"
#include "platform/Translator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vexora::build {

namespace {

// Any type outside 0..2 counts as 0, so the three-entry name tables below are never indexed out of
// range; e.g. 5 or -1 gives 0, "JS".
int knownScriptType(int scriptType)
{
    return scriptType >= 0 && scriptType <= 2 ? scriptType : 0;
}

// The pages of a template declare UTF-8. A project in another character set
// writes its data in that set, so the pages must say so: the value of a
// charset in a meta tag becomes the set's name, and so does the one of the
// Content-Type header a PHP page sends, which the browser prefers to the tag.
void declareCharset(const QString &page, const QByteArray &charset, const BuildReport &report)
{
    QFile file(page);
    // A page the build did not write, such as a result.html the window type removed, is skipped
    // here.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Latin-1 keeps every byte as it is through the replacement.
    QString text = QString::fromLatin1(file.readAll());
    file.close();
    // Group 1 keeps everything up to the value, so only the word utf-8 is swapped; e.g. <meta
    // charset="UTF-8"> with iso-8859-1 becomes <meta charset="iso-8859-1">.
    static const QRegularExpression meta(
            QStringLiteral("(<meta\\b[^>]*\\bcharset\\s*=\\s*[\"']?)utf-8"),
            QRegularExpression::CaseInsensitiveOption);
    // Matches a PHP call such as header("Content-Type: text/html; charset=utf-8") up to the
    // charset value.
    static const QRegularExpression header(
            QStringLiteral("(\\bheader\\s*\\(\\s*[\"']Content-Type\\s*:[^\"']*\\bcharset\\s*=\\s*)utf-8"),
            QRegularExpression::CaseInsensitiveOption);
    const QString declared = text;
    text.replace(meta, QStringLiteral("\\1") + QString::fromLatin1(charset));
    text.replace(header, QStringLiteral("\\1") + QString::fromLatin1(charset));
    // A page with no UTF-8 declaration is not rewritten at all.
    if (text == declared)
        return;
    // A failed write is only an error line: the build goes on with the page as it was.
    fs::ReplacingFile out(page);
    if (!out.open() || !out.write(text.toLatin1()) || !out.commit())
        report.Error(QStringLiteral("Write file '%1' failure! \n%2").arg(page, out.errorString()));
    else if (out.replacedLink())
        report.ReplacedLink(page);
}

// Ends the build with a message box; what was written so far stays.
bool fail(const BuildReport &report, const QString &message)
{
    report.Message(message);
    return false;
}

} // namespace

QString ReplacedLinkLine(const Translator &translator, const QString &path)
{
    return translator
        .Translate("%1 was a symbolic link: the build replaced it with a file or folder of "
                   "its own and left what it pointed to unchanged.")
        .arg(path);
}

QString TemplateNameRefused(const Translator &translator, const QString &name)
{
    return translator
        .Translate("The template set name \"%1\" is not the name of a set: the set %2 is used.")
        .arg(name, QLatin1String(kDefaultTemplateSet));
}

// Example: type 2, name "Blue" and a user folder that holds PHP/Blue give that folder plus
// "PHP/Blue"; without it the result is the template folder plus "PHP/Blue". A name isPlainName
// refuses gives the PHP/Simple path.
QString TemplateSetFolder(const QString &templateFolder, const QString &userTemplateFolder,
    int scriptType, const QString &name)
{
    const QString setPath = ScriptTypeName(scriptType) + QLatin1Char('/')
        + (fs::isPlainName(name) ? name : QLatin1String(kDefaultTemplateSet));
    // With no user folder set, only the shipped set is considered.
    const QString userSet = userTemplateFolder.isEmpty()
        ? QString()
        : fs::withTrailingSeparator(userTemplateFolder) + setPath;
    return !userSet.isEmpty() && fs::isFolder(userSet)
        ? userSet
        : fs::withTrailingSeparator(templateFolder) + setPath;
}

bool IsEngineFileName(const QString &name, int scriptType, bool phpMySql)
{
    const int type = knownScriptType(scriptType);
    const QString lower = ScriptTypeName(type).toLower();
    // For type 0 these are search.html, searchfunc.js and webdata.js; for type 2, search.php,
    // searchfunc.php and webdata.php.
    if (name == QStringLiteral("search.") + SearchPageExtension(type)
        || name == QStringLiteral("searchfunc.") + lower
        || name == QStringLiteral("webdata.") + lower)
        return true;
    // Split data parts count for JavaScript (ending .js) and PHP (ending .php), never for ASP.
    if (type != 1 && IsSplitDataFileName(name)
        && name.endsWith(QLatin1Char('.') + (type == 2 ? QStringLiteral("php") : lower)))
        return true;
    // config.php, installdb.php and readme.txt are engine files only for PHP with MySQL.
    return type == 2 && phpMySql
        && (name == QLatin1String("config.php") || name == QLatin1String("installdb.php")
            || name == QLatin1String("readme.txt"));
}

QString ScriptTypeName(int scriptType)
{
    static const char *const kNames[] = {"JS", "ASP", "PHP"};
    return QString::fromLatin1(kNames[knownScriptType(scriptType)]);
}

QString SearchPageExtension(int scriptType)
{
    static const char *const kExtensions[] = {"html", "asp", "php"};
    return QString::fromLatin1(kExtensions[knownScriptType(scriptType)]);
}

QString LargeDataAdvice(const BuildSettings &settings, const QString &dataFile, qint64 dataBytes,
    const Translator &translator)
{
    constexpr qint64 kMegabyte = 1024 * 1024;
    constexpr qint64 kBrowserData = 10 * kMegabyte;
    constexpr qint64 kServerData = 40 * kMegabyte;
    // Whole sentences, never cut as shorter messages are.
    constexpr int kSentences = 1024;
    const int type = knownScriptType(settings.ScriptType);
    // installdb.php reads the data file in small batches: the database suits any size.
    const bool database
        = type == 2 && settings.UseDatabaseSearch != 0 && settings.DatabaseType == 1;
    // Example: JavaScript with 12 MB of data passes its 10 MB line and gets advice; PHP with 12 MB
    // stays under 40 MB and gets none.
    if (database || dataBytes <= (type == 0 ? kBrowserData : kServerData))
        return {};
    // Rounded to the nearest megabyte: 16252928 bytes (15.5 MB) plus half a megabyte, divided,
    // gives 16.
    const QString megabytes = QString::number((dataBytes + kMegabyte / 2) / kMegabyte);
    // Two and a half times the size, rounded: 50 MB of data gives 131072000 bytes, which rounds to
    // 125.
    const QString phpMemory = QString::number((dataBytes * 5 / 2 + kMegabyte / 2) / kMegabyte);
    const auto say = [&translator](const char *english) { return translator.Translate(english, kSentences); };
    QString line;
    // A file kept whole by choice (OutputSplitData 1) is first advised to split, which ASP cannot
    // do. Past that, JavaScript up to 40 MB is pointed to PHP, and anything larger to PHP with
    // MySQL.
    if (type != 1 && settings.OutputSplitData == 1)
        line = say("The data file %1 is %2 MB, and it is loaded whole for every search. Choose \"In parts, "
                   "loaded as each search needs them\" for Search data on the Advanced page of Output.")
                   .arg(dataFile, megabytes);
    else if (type == 0 && dataBytes <= kServerData)
        line = say("The data file %1 is %2 MB, and every visitor's browser loads all of it before the "
                   "first search. For a site of this size choose PHP on the Script page.")
                   .arg(dataFile, megabytes);
    else if (type == 0)
        line = say("The data file %1 is %2 MB, and every visitor's browser loads all of it before the "
                   "first search. For a site of this size choose PHP with a MySQL database on the Script "
                   "page.")
                   .arg(dataFile, megabytes);
    else if (type == 1)
        line = say("The data file %1 is %2 MB, and the server loads all of it for each search. For a "
                   "site of this size choose PHP with a MySQL database on the Script page.")
                   .arg(dataFile, megabytes);
    else
        line = say("The data file %1 is %2 MB, and PHP needs about %3 MB to load it for each search, "
                   "beyond its usual memory limit of 128 MB. For a site of this size choose PHP with a "
                   "MySQL database on the Script page.")
                   .arg(dataFile, megabytes, phpMemory);
    // Leaving the page texts out is the quickest cure wherever they are in.
    if (settings.webData.OutDescripMeta != 1)
        line += QLatin1Char(' ')
                + say("Or tick \"Output description meta tag as summary of search results\" on the "
                      "Script page to leave the page texts out of it.");
    return line;
}

bool BuildSearchEngine(const BuildSettings &given, const Translator &translator,
    const BuildReport &reportTo, QStringList *createdFiles, QString *advice)
{
    // Each link replaced in the output folder is a line of the log.
    BuildReport report = reportTo;
    // A caller's own replacedLink is kept; the default one logs through reportTo and captures it
    // and translator by reference, which holds only for the length of this call.
    if (!report.replacedLink)
        report.replacedLink = [&reportTo, &translator](const QString &path) {
            reportTo.Log(ReplacedLinkLine(translator, path));
        };
    if (advice)
        advice->clear();
    // The clamped type and the database forced off below stay in this copy and never reach the
    // caller's settings.
    BuildSettings s = given;
    s.ScriptType = knownScriptType(s.ScriptType);
    // The parts of the build read these from their own settings.
    s.webData.ScriptType = s.ScriptType;
    s.script.ScriptType = s.ScriptType;
    s.script.UseDatabaseSearch = s.UseDatabaseSearch;
    s.script.DatabaseType = s.DatabaseType;
    s.script.OutputWindowType = s.OutputWindowType;
    s.script.OutPutTarget = s.OutPutTarget;
    s.mySql.SelCodePage = s.webData.SelCodePage;
    // installdb.php reads page records of eight fields.
    s.webData.PageLengths = !(s.ScriptType == 2 && s.UseDatabaseSearch != 0 && s.DatabaseType == 1);
    // A key is made only when the project has none, so a stored key carries over from build to
    // build.
    if (s.mySql.installKey.isEmpty())
        s.mySql.installKey = NewInstallKey();
    if (s.ScriptType == 1 && s.UseDatabaseSearch != 0 && s.DatabaseType == 0) {
        // The ASP engine that reads an Access file cannot be made here: build the
        // one that reads webdata.asp, which works on every ASP server.
        report.Error(QStringLiteral("An Access database cannot be made on this system; the ASP "
                                    "search engine is built without a database (webdata.asp)."));
        // Both fields are cleared because s.script was filled from s before this check.
        s.UseDatabaseSearch = 0;
        s.script.UseDatabaseSearch = 0;
    }
    const bool phpMySql = s.ScriptType == 2 && s.UseDatabaseSearch != 0 && s.DatabaseType == 1;
    const QString typeName = ScriptTypeName(s.ScriptType);
    const QString lowerName = typeName.toLower();
    const QString pageName = QStringLiteral("search.") + SearchPageExtension(s.ScriptType);
    const QString scripts = fs::withTrailingSeparator(s.scriptFolder);
    QString output = fs::withTrailingSeparator(s.OutputPath);
    // Backslashes become slashes, so a path typed with either separator joins with the names
    // appended below.
    output.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList files;

    // The shipped sources this script type needs.
    const QString firstSource = scripts + typeName + QStringLiteral("/searchfunc.js");
    QStringList required;
    if (s.ScriptType == 0 || s.ScriptType == 1)
        required << firstSource;
    if (s.ScriptType == 1)
        required << scripts + QStringLiteral("ASP/searchfunc.asp")
                 << scripts + QStringLiteral("ASP/access/searchfuncaccess.asp");
    if (s.ScriptType == 2)
        required << scripts + QStringLiteral("PHP/searchfunc.php")
                 << scripts + QStringLiteral("PHP/mysql/searchfuncmysql.php")
                 << scripts + QStringLiteral("PHP/mysql/installdb.php");
    // Any single missing source ends the build before the output folder is touched.
    for (const QString &source : required) {
        if (!fs::exists(source))
            return fail(report, translator.TranslateKey(
                                        "The system file is damaged!You must reinstall this software.",
                                        "The system file is damaged!\nYou must reinstall this software."));
    }

    // A folder that is gone (or was never built into) is made; only one that
    // cannot be stops the build.
    QString why;
    // Creation is tried only with a path set; an empty path gets the next check's message instead.
    if (!s.OutputPath.isEmpty() && !fs::createFolder(output, &why))
        return fail(report, translator.Translate("The output folder \"%1\" cannot be created: %2")
                                    .arg(output, why));
    if (s.OutputPath.isEmpty() || !fs::isFolder(output))
        return fail(report,
                    QStringLiteral("%1 \"%2\" %3")
                            .arg(translator.Translate("Output path"), s.OutputPath,
                                 translator.Translate("does not exist! Please open 'Options' dialog and "
                                                      "select 'Output' to set another output path to "
                                                      "continue.")));

    // The set's name comes from the project's options, which an imported
    // project brings: it must not lead out of the template folders.
    const QString setName = QFile::decodeName(s.SelTemplateName);
    // A refused name is only an error line; TemplateSetFolder then falls back to the default set,
    // and the build goes on.
    if (!fs::isPlainName(setName))
        report.Error(TemplateNameRefused(translator, setName));
    const QString templateFolder
        = TemplateSetFolder(s.templateFolder, s.userTemplateFolder, s.ScriptType, setName);
    const QString templatePage = templateFolder + QLatin1Char('/') + pageName;
    // Only the set's search page is checked; its other files are copied as they stand.
    if (!fs::exists(templatePage))
        return fail(report,
                    translator.TranslateKey(
                            "Current selected template file is not existed!Please open 'Options' dialog "
                            "and select 'Template' to select another template name to continue.",
                            "Current selected template file is not existed!\nPlease open 'Options' "
                            "dialog and select 'Template' to select another template name to "
                            "continue."));

    // The files of an earlier build, of any script type.
    QStringList previous;
    // The names of all three script types are cleared, so switching e.g. from JavaScript to PHP
    // leaves no old searchfunc.js or webdata.js beside the new files.
    for (int type = 0; type <= 2; ++type) {
        const QString lower = ScriptTypeName(type).toLower();
        previous << QStringLiteral("searchfunc.") + lower << QStringLiteral("webdata.") + lower
                 << QStringLiteral("search.") + SearchPageExtension(type);
    }
    previous << QStringLiteral("IndexData.mdb") << QStringLiteral("config.php")
             << QStringLiteral("installdb.php") << QStringLiteral("readme.txt");
    QString error;
    // Split data parts have varying names, so the folder is listed and each name
    // IsSplitDataFileName accepts is added.
    const QStringList outputFiles = QDir(output).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : outputFiles) {
        if (IsSplitDataFileName(name))
            previous << name;
    }
    // An absent file is skipped; one that exists but cannot be removed ends the build.
    for (const QString &name : previous) {
        if (fs::exists(output + name) && !fs::removeFile(output + name, &error))
            return fail(report, QStringLiteral("Delete file '%1' failure! \n%2").arg(output + name, error));
    }

    // The output folder may be shared: a link in it is replaced, one in the
    // template set is not copied.
    fs::CopyNotes copied;
    // The copy comes after the clean-up, so what the set holds lands in an emptied place.
    const bool templateCopied = fs::copyFolderContents(templateFolder, output, &error, &copied);
    // Replaced links and skipped entries are reported even when the copy fails, before the failure
    // is acted on.
    for (const QString &path : std::as_const(copied.replacedLinks))
        report.ReplacedLink(path);
    for (const QString &path : std::as_const(copied.skipped))
        report.Log(
            translator.Translate("%1 was not copied: only folders and files of a template set are.")
                .arg(path));
    if (!templateCopied)
        return fail(report, QStringLiteral("Copy file '%1' to '%2' failure! \n%3")
                                    .arg(templateFolder, output, error));

    // framesearch.html is kept only for window type 2, and result.html for type 2 or 3. For type
    // 3, for example, result.html is listed and framesearch.html is deleted.
    const struct
    {
        const char *name;
        bool keep;
    } windowFiles[] = {
            {"framesearch.html", s.OutputWindowType == 2},
            {"result.html", s.OutputWindowType == 2 || s.OutputWindowType == 3},
    };
    for (const auto &file : windowFiles) {
        const QString name = QString::fromLatin1(file.name);
        // A window file absent from the template is neither listed nor reported.
        if (!fs::exists(output + name))
            continue;
        if (file.keep)
            files << name;
        else if (!fs::removeFile(output + name, &error))
            report.Error(QStringLiteral("Delete file '%1' failure! \n%2").arg(output + name, error));
    }

    SearchPageSettings page;
    page.ScriptType = s.ScriptType;
    page.OutputWindowType = s.OutputWindowType;
    page.OutPutTarget = s.OutPutTarget;
    page.UseDatabaseSearch = s.UseDatabaseSearch;
    page.SelCodePage = s.webData.SelCodePage;
    // The page is made from the set's own search page, not from the copy just placed in the output
    // folder, and is written over that copy.
    RewriteSearchPage(page, templatePage, output + pageName, report);
    files << pageName;
    const QByteArray charset = charsetRow(s.webData.SelCodePage).name;
    // A UTF-8 project keeps the template's declarations. Otherwise each of the three pages is
    // patched, and a page that is absent is skipped inside declareCharset.
    if (qstrcmp(charset, "utf-8") != 0) {
        for (const QString &name : {pageName, QStringLiteral("result.html"), QStringLiteral("framesearch.html")})
            declareCharset(output + name, charset, report);
    }

    const QString webData = QStringLiteral("webdata.") + lowerName;
    // The split form suits the engines that read data files: a search loads
    // only the parts it needs.
    const bool canSplit = (s.ScriptType == 0 || s.ScriptType == 2) && !phpMySql;
    // OutputSplitData 2 splits without writing the single file first; 0 writes it and splits only
    // past kSplitDataBytes; 1 never splits.
    bool split = canSplit && s.OutputSplitData == 2;
    if (!split) {
        WriteWebDataFile(s.webData, s.databasePath, output + webData, translator, report);
        const qint64 size = QFileInfo(output + webData).size();
        // Example: setting 0 and a 12 MB webdata.js passes the 10 MB line, so the file is deleted
        // and written again in parts; an 8 MB file stays whole.
        split = canSplit && s.OutputSplitData == 0 && size > kSplitDataBytes;
        if (split) {
            report.Log(translator.Translate("The data file %1 is %2 MB: it is written in parts that "
                                            "a search loads as it needs them.")
                           .arg(webData, QString::number((size + 512 * 1024) / (1024 * 1024))));
            fs::removeFile(output + webData, &error);
        } else if (advice) {
            *advice = LargeDataAdvice(s, webData, size, translator);
        }
    }
    if (split) {
        QStringList parts;
        // On success the names of the parts written are added to the created list.
        if (!WriteSplitWebData(s.webData, s.databasePath, output, translator, report, &parts))
            return false;
        files << parts;
    } else {
        files << webData;
    }

    if (phpMySql) {
        const QString installer = QStringLiteral("installdb.php");
        bool replaced = false;
        // The installer is required: a failed copy ends the build, while a failed or absent
        // readme.txt does not.
        if (!fs::copyFile(scripts + QStringLiteral("PHP/mysql/") + installer, output + installer,
                true, &error, &replaced))
            return fail(report, QStringLiteral("Copy file '%1' to '%2' failure! \n%3")
                                        .arg(scripts + QStringLiteral("PHP/mysql/") + installer,
                                             output + installer, error));
        if (replaced)
            report.ReplacedLink(output + installer);
        files << installer;
        const QString readme = scripts + QStringLiteral("PHP/mysql/readme.dat");
        const QString readmeCopy = output + QStringLiteral("readme.txt");
        if (fs::exists(readme)) {
            if (!fs::copyFile(readme, readmeCopy, true, &error, &replaced))
                report.Error(QStringLiteral("Copy file '%1' to '%2' failure! \n%3")
                                 .arg(readme, readmeCopy, error));
            else if (replaced)
                report.ReplacedLink(readmeCopy);
        }
        // A false result ends the build here without fail(), so any message shown is
        // WriteMySqlConfig's own.
        if (!WriteMySqlConfig(output, s.mySql, report))
            return false;
        files << QStringLiteral("config.php");
    }

    const QString scriptName = QStringLiteral("searchfunc.") + lowerName;
    // The script goes into a ReplacingFile, and only commit puts it at searchfunc.<type>.
    fs::ReplacingFile script(output + scriptName);
    if (!script.open())
        return fail(report,
            QStringLiteral("Create file \"%1\" for write failure! Make sure you have "
                           "right to write the file.")
                .arg(script.target()));
    QFile source(firstSource);
    // PHP's script has no shipped first part: the source stays closed and nullptr is passed
    // instead.
    if (s.ScriptType != 2 && !source.open(QIODevice::ReadOnly))
        return fail(report,
                    QStringLiteral("Open file \"%1\" failure! Please retry later.").arg(firstSource));
    files << scriptName;
    if (!WriteSearchScriptFile(script.device(), s.ScriptType != 2 ? &source : nullptr, s.script,
            s.scriptFolder, report))
        return false;
    if (!script.commit())
        return fail(report,
            QStringLiteral("Create file \"%1\" for write failure! Make sure you have "
                           "right to write the file.")
                .arg(script.target()));
    if (script.replacedLink())
        report.ReplacedLink(script.target());
    // The list is handed back only on success; a build that ends early leaves the caller's list as
    // it was.
    if (createdFiles)
        *createdFiles = files;
    return true;
}

// The translator is held by reference and must outlive the thread.
CBuildSearchThread::CBuildSearchThread(BuildSettings settings, const Translator &translator,
                                       QObject *parent)
    : QThread(parent), m_settings(std::move(settings)), m_translator(translator)
{
}

void CBuildSearchThread::run()
{
    // replacedLink stays unset, so BuildSearchEngine logs each replaced link through log. Each
    // signal is followed by HandOffTaken, which pairs with the slot's HandOffReturned.
    BuildReport report;
    report.log = [this](const QString &text) {
        Q_EMIT LogLine(text);
        HandOffTaken(this);
    };
    report.error = [this](const QString &text) {
        Q_EMIT ErrorLine(text);
        HandOffTaken(this);
    };
    report.message = [this](const QString &text) {
        Q_EMIT Message(text);
        HandOffTaken(this);
    };
    report.progress = [this](int percent) {
        Q_EMIT Progress(percent);
        HandOffTaken(this);
    };
    QStringList files;
    QString advice;
    // A build that ends early emits no BuildingFinished; its reason has already gone out as
    // Message or ErrorLine.
    if (BuildSearchEngine(m_settings, m_translator, report, &files, &advice)) {
        Q_EMIT BuildingFinished(files, advice);
        HandOffTaken(this);
    }
}

} // namespace vexora::build
