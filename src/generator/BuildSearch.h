#pragma once

#include "generator/BuildReport.h"
#include "generator/SearchScript.h"
#include "generator/WebData.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QThread>

namespace vexora {

class Translator;

namespace build {

// What a build needs of the project, the program and the user's settings.
struct BuildSettings
{
    QString scriptFolder;   // the shipped script sources
    QString templateFolder; // the template sets, one folder per script type
    QString userTemplateFolder; // the user's own sets, used first when the set is there
    QString databasePath;   // the project's index database
    QString OutputPath;     // ends in "/"
    QByteArray SelTemplateName = "Simple";
    int ScriptType = 0; // 0 JavaScript, 1 ASP, 2 PHP
    int UseDatabaseSearch = 0;
    int DatabaseType = 0; // 0 Access, 1 MySQL
    int OutputWindowType = 0;
    QByteArray OutPutTarget;
    // The form of the web data of the JavaScript and PHP engines: 0 split when
    // the single file passes kSplitDataBytes, 1 always one file, 2 always split.
    int OutputSplitData = 0;
    // The settings of the parts; the build sets their script type, database
    // and window fields from the ones above.
    WebDataSettings webData;
    SearchScriptSettings script;
    MySqlSettings mySql;
};

// Above this size of one data file the automatic choice writes the split form:
// about a second of loading in a browser, and a quarter of PHP's usual memory
// limit for every search.
inline constexpr qint64 kSplitDataBytes = 10 * 1024 * 1024;

// The log line for a symbolic link in the output folder that the build
// replaced by a real file or folder.
QString ReplacedLinkLine(const Translator &translator, const QString &path);

// The template set a project uses when it names none, or names something
// that is not a name (see fs::isPlainName).
inline constexpr char kDefaultTemplateSet[] = "Simple";
// The error line for a template set name that is not a name.
QString TemplateNameRefused(const Translator &translator, const QString &name);

// The folder of the template set `name` for a script type: the user's own set
// of that name when there is one, else the shipped one. A name that is no
// name (fs::isPlainName) gives the default set's folder.
QString TemplateSetFolder(const QString &templateFolder, const QString &userTemplateFolder,
    int scriptType, const QString &name);

// Whether the build writes a file of this name for the engine: its search
// page, script, web data (and its parts), and for PHP with MySQL config.php,
// installdb.php and readme.txt.
bool IsEngineFileName(const QString &name, int scriptType, bool phpMySql);

// "JS", "ASP" or "PHP"; the extension of the search page ("html", "asp", "php").
QString ScriptTypeName(int scriptType);
QString SearchPageExtension(int scriptType);

// Turns an indexed project into a search engine in its output folder: checks
// the sources, the output folder and the template, clears the files of an
// earlier build, copies the template, rewrites the search page, and writes the
// web data, the MySQL files and the search script. Returns true when the build
// completed; *createdFiles then lists the files made, relative to the output
// folder. Nothing is written through a link in the output folder: each file
// is a new one renamed into place, and a link where a file or folder goes is
// replaced and reported through report.replacedLink (a log line when unset). A build that ends
// early has shown why through report.message and leaves what it wrote so far. *advice is set to
// LargeDataAdvice's line, or cleared.
bool BuildSearchEngine(const BuildSettings &settings, const Translator &translator,
                       const BuildReport &report, QStringList *createdFiles, QString *advice = nullptr);

// One line for a data file too large for the engine chosen, naming the better
// choice; empty when the engine suits its size. A browser loads the whole
// file before the first search, so the JavaScript engine suits data of up to
// 10 MB; PHP and ASP load it for each search, and PHP takes about two and a
// half times its size in memory, so they suit up to 40 MB within the usual
// memory limit of 128 MB. PHP with MySQL suits any size.
QString LargeDataAdvice(const BuildSettings &settings, const QString &dataFile, qint64 dataBytes,
                        const Translator &translator);

// A build on a thread of its own. Its notices are signals; connect them with
// Qt::BlockingQueuedConnection, so that the build waits until each was shown,
// and let each slot end with HandOffReturned(thread).
class CBuildSearchThread : public QThread
{
    Q_OBJECT
public:
    CBuildSearchThread(BuildSettings settings, const Translator &translator,
                       QObject *parent = nullptr);

Q_SIGNALS:
    void LogLine(const QString &text);
    void ErrorLine(const QString &text);
    void Message(const QString &text);
    void Progress(int percent);
    // Only when the build completed.
    void BuildingFinished(const QStringList &createdFiles, const QString &advice);

protected:
    void run() override;

private:
    BuildSettings m_settings;
    const Translator &m_translator;
};

} // namespace build
} // namespace vexora
