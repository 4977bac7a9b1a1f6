/*
 * Implements the new, import, list, get and set commands of the command line. Each command first
 * adds its own options to the context's parser, then lets c.parse handle help and the count of
 * positional arguments; when parse returns a status, the command returns it at once. The commands
 * then work on the application's project manager and on the options of the project that is open.
 * new and set end in save(), which marks the project modified and writes it. Errors in the command
 * line go through c.usage, and failures go through c.fail with kFailed.
 */
#include "app/cli/ProjectCommands.h"

#include "app/AddressHistory.h"
#include "app/IndexingController.h"
#include "app/ListFiles.h"
#include "app/OptionKeys.h"
#include "app/PathOptions.h"
#include "app/ProjectManager.h"
#include "app/cli/CommandContext.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "util/UrlCredentials.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace vexora::cli {

namespace {

// Help text handed to c.parse together with the options newProject adds; the options described
// here must match the ones added there.
constexpr char kNewHelp[]
    = "Usage: vexora new NAME (--site=URL | --folder=DIR | --site-list=FILE | --folder-list=FILE)\n"
      "                  [--output=DIR] [--engine=ENGINE]\n"
      "\n"
      "Makes the project NAME with the defaults and the files of Project > New in\n"
      "the window, set to index one site or folder, or a list of them.\n"
      "\n"
      "  --site=URL          crawl the web site whose start page is URL\n"
      "  --folder=DIR        index the folder DIR (a copy of the site)\n"
      "  --site-list=FILE    crawl the sites listed in FILE, one address a line\n"
      "  --folder-list=FILE  index the folders listed in FILE, one a line, each\n"
      "                      optionally followed by a blank and its web address\n"
      "  --output=DIR        write the search engine into DIR; a relative DIR lies\n"
      "                      in the Output folder (default: Output/NAME)\n"
      "  --engine=ENGINE     js (JavaScript, the default), php, php-mysql or asp\n"
      "  -h, --help          show this help and exit\n"
      "\n"
      "A name must not be in use and must not hold any of \\/:*?\"<>|.\n";

constexpr char kListHelp[]
    = "Usage: vexora list [--json]\n"
      "\n"
      "Lists the projects, one name a line.\n"
      "\n"
      "  --json      a JSON array instead: each project's name, whether it is\n"
      "              protected, and for the others what it indexes, its engine\n"
      "              and its output folder\n"
      "  -h, --help  show this help and exit\n";

constexpr char kGetHelp[]
    = "Usage: vexora get [--json] [--password-file=FILE] NAME [SECTION [KEY]]\n"
      "\n"
      "Prints the value of KEY in SECTION of the options of the project NAME, as\n"
      "its Options.ini names them (Output Advanced, OutputItemsPerPage).\n"
      "Without KEY, prints every KEY=VALUE of the section; without SECTION, every\n"
      "section. Names compare without regard to case. A password that is set\n"
      "reads as ********.\n"
      "\n"
      "  --json                an object of section, key and value (with SECTION\n"
      "                        or nothing: of sections and keys) instead\n"
      "  --password-file=FILE  the password of a protected project, as the first\n"
      "                        line of FILE (- reads it from standard input)\n"
      "  -h, --help            show this help and exit\n";

constexpr char kSetHelp[]
    = "Usage: vexora set [--password-file=FILE] NAME SECTION KEY VALUE\n"
      "\n"
      "Changes the option KEY in SECTION of the project NAME, with the limits of\n"
      "its option page: a number outside them is refused with the values\n"
      "allowed. A password is stored protected. A VALUE of - is read from\n"
      "standard input (its first line; all of it for a text of several lines),\n"
      "which keeps a password off the command line. The count of a numbered\n"
      "list (IndexWebsitesNodeNum) sets its length; its entries are then set\n"
      "one by one (IndexWebsitesURL1, ...).\n"
      "\n"
      "  --password-file=FILE  the password of a protected project, as the first\n"
      "                        line of FILE (- reads it from standard input)\n"
      "  -h, --help            show this help and exit\n";

constexpr char kImportHelp[]
    = "Usage: vexora import [--existing=MODE] FOLDER [NAME]...\n"
      "\n"
      "Copies the projects NAME (default: every project there) from FOLDER, a\n"
      "folder of project folders as Project > Backup writes it, into the\n"
      "projects folder, as Project > Import does. The options of each copy are\n"
      "checked: a template set name that is no name, an output folder that is\n"
      "not absolute or lies in the program's own or in a hidden folder, and\n"
      "folders to index of that kind are refused. Then the places each project\n"
      "writes to or publishes are listed: read them before its first run.\n"
      "\n"
      "  --existing=MODE  a project of the same name is kept (skip, the\n"
      "                   default), replaced (replace), or the copy gets a\n"
      "                   number (rename)\n"
      "  -h, --help       show this help and exit\n";

// Maps the engine fields to the name that list shows. ScriptType 1 is asp and 2 is a PHP engine;
// any other value, 0 included, reads as js. This is the inverse of setEngine.
QString engineName(const ProjectOptions &o)
{
    if (o.ScriptType == 1)
        return QStringLiteral("asp");
    // php-mysql needs both database search on and DatabaseType 1. For example ScriptType 2,
    // UseDatabaseSearch 1 and DatabaseType 0 reads as plain php.
    if (o.ScriptType == 2)
        return o.UseDatabaseSearch != 0 && o.DatabaseType == 1 ? QStringLiteral("php-mysql")
                                                               : QStringLiteral("php");
    return QStringLiteral("js");
}

// Returns false and leaves o unchanged for a name outside the four that are known.
bool setEngine(ProjectOptions &o, const QString &engine)
{
    if (engine == QLatin1String("js"))
        o.ScriptType = 0;
    else if (engine == QLatin1String("asp"))
        o.ScriptType = 1;
    else if (engine == QLatin1String("php"))
        o.ScriptType = 2;
    else if (engine == QLatin1String("php-mysql")) {
        // Only php-mysql touches the database fields. newProject copies them only when
        // UseDatabaseSearch is set, so the other engines keep the new project's own database
        // settings.
        o.ScriptType = 2;
        o.UseDatabaseSearch = 1;
        o.DatabaseType = 1; // MySQL
    } else {
        return false;
    }
    return true;
}

// What a project indexes, as the list shows it.
QJsonArray sources(const ProjectOptions &o)
{
    // Addresses are stored as bytes in the project's code page, so each one is decoded with that
    // code page before it goes into JSON.
    const CodePage set(o.SelCodePage);
    QJsonArray out;
    // IndexSiteNumMode 0 means one site or folder, held in OneFolderUrl. Otherwise
    // MultipleSitesMode picks the site list (0) or the folder list (any other value).
    if (o.IndexSiteNumMode == 0) {
        out.append(set.toUnicode(o.OneFolderUrl));
    } else if (o.MultipleSitesMode == 0) {
        for (const INDEXWEBSITESNODE &site : o.IndexWebsites)
            out.append(set.toUnicode(site.address));
    } else {
        for (const INDEXFOLDERSNODE &folder : o.IndexFolders)
            out.append(set.toUnicode(folder.folder));
    }
    return out;
}

void printJson(const QJsonDocument &document)
{
    // Indented JSON, as both list --json and get --json print it.
    printText(stdout, QString::fromUtf8(document.toJson(QJsonDocument::Indented)));
}

// The source of a new project from its options; false after telling why.
bool takeSource(CommandContext &c, ProjectOptions &o)
{
    // Exactly one of the four source options must be set. For example, --site together with
    // --folder counts 2 and is refused before any value is read.
    QCommandLineParser &p = c.parser();
    int given = 0;
    for (const char *name : { "site", "folder", "site-list", "folder-list" })
        given += p.isSet(QLatin1String(name)) ? 1 : 0;
    if (given != 1) {
        c.usage(QStringLiteral("give one of --site, --folder, --site-list and --folder-list"));
        return false;
    }
    if (p.isSet(QStringLiteral("site"))) {
        const QByteArray typed = p.value(QStringLiteral("site")).trimmed().toUtf8();
        // A local path is refused here so that --site and --folder keep their separate meanings.
        if (typed.isEmpty() || isLocalPath(typed)) {
            c.usage(QStringLiteral("--site takes a web address; a folder is given with --folder"));
            return false;
        }
        o.IndexSiteNumMode = 0;
        // Credentials are checked after normalizing, so the check sees the form that is stored.
        o.OneFolderUrl = NormalizeFolderOrAddress(typed);
        if (HasUrlCredentials(o.OneFolderUrl)) {
            c.usage(CredentialsRefused(c.app().translator(), o.OneFolderUrl));
            return false;
        }
        return true;
    }
    if (p.isSet(QStringLiteral("folder"))) {
        const QFileInfo folder(p.value(QStringLiteral("folder")));
        if (!folder.isDir()) {
            c.usage(QStringLiteral("no folder %1").arg(folder.filePath()));
            return false;
        }
        o.IndexSiteNumMode = 0;
        // Stored as an absolute, cleaned path in the file system's encoding.
        o.OneFolderUrl = QFile::encodeName(QDir::cleanPath(folder.absoluteFilePath()));
        return true;
    }
    const bool folders = p.isSet(QStringLiteral("folder-list"));
    const QString path
        = p.value(folders ? QStringLiteral("folder-list") : QStringLiteral("site-list"));
    // Both lists are cleared, so only the list just read holds entries and sources() shows only
    // that list.
    o.IndexSiteNumMode = 1;
    o.MultipleSitesMode = folders ? 1 : 0;
    o.IndexWebsites.clear();
    o.IndexFolders.clear();
    QString error;
    const bool read = folders ? importFolderList(path, o.IndexFolders, &error)
                              : importWebsiteList(path, o.IndexWebsites, &error);
    if (!read) {
        c.usage(QStringLiteral("cannot read %1: %2").arg(path, error));
        return false;
    }
    // Gathers every address the project would publish: each site's address and its replacement
    // address, and each folder's web address. Local paths among them are exempt from the
    // credentials check below.
    QByteArrayList addresses;
    for (const INDEXWEBSITESNODE &site : o.IndexWebsites)
        addresses << site.address << site.replaceAddress;
    for (const INDEXFOLDERSNODE &folder : o.IndexFolders)
        addresses << folder.address;
    for (const QByteArray &address : std::as_const(addresses)) {
        if (!isLocalPath(address) && HasUrlCredentials(address)) {
            c.usage(CredentialsRefused(c.app().translator(), address));
            return false;
        }
    }
    // A file that reads without error but lists nothing is refused separately from a file that
    // cannot be read.
    if (o.IndexFolders.empty() && o.IndexWebsites.empty()) {
        c.usage(QStringLiteral("%1 lists no %2")
                    .arg(path, folders ? QStringLiteral("folder") : QStringLiteral("web address")));
        return false;
    }
    return true;
}

// The output folder a value names ("~/" is the home folder, a relative path
// lies in the Output folder), made when missing as Output > Advanced makes
// it; nullopt after telling why not, with the exit status in *status.
std::optional<QByteArray> outputFolder(CommandContext &c, const QString &typed, int *status)
{
    // "~/" is expanded before outputFolderFor places a relative path in the Output folder. The
    // problem check runs before createFolder, so a refused folder is never made.
    const QString folder = c.app().outputFolderFor(expandHome(typed.trimmed()));
    // A build writes and deletes files there.
    if (const QString problem = outputFolderProblem(c.app(), folder); !problem.isEmpty()) {
        *status = c.usage(problem);
        return std::nullopt;
    }
    QString why;
    if (!fs::createFolder(folder, &why)) {
        *status = c.fail(
            kFailed, QStringLiteral("the output folder %1 cannot be made: %2").arg(folder, why));
        return std::nullopt;
    }
    return QFile::encodeName(folder);
}

// Marks the project modified, then saves it. On failure the messages the context gathered are
// joined into one line for c.fail, and false tells the caller to return kFailed.
bool save(CommandContext &c)
{
    VexoraApp &app = c.app();
    app.setProjectModified(true);
    if (app.projects().Save())
        return true;
    c.fail(kFailed, c.takeMessages().join(QLatin1Char(' ')));
    return false;
}

} // namespace

// Every check of the command line runs before NewProject, so a wrong source, engine or name
// creates no project. The output folder is made before the project, so a failure there also leaves
// no project.
int newProject(CommandContext &c, const QStringList &arguments)
{
    QCommandLineParser &p = c.parser();
    for (const char *name : { "site", "folder", "site-list", "folder-list", "output", "engine" })
        p.addOption(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("VALUE")));
    // Bounds 1 and 1 require exactly the NAME. A returned status means parse already ended the
    // command, for help or for an error.
    if (const std::optional<int> over = c.parse(arguments, kNewHelp, 1, 1))
        return *over;
    const QString name = c.positional().at(0);
    ProjectOptions chosen;
    // Source and engine go into a fresh ProjectOptions, because the project does not exist yet;
    // they are copied into it after it is opened.
    if (!takeSource(c, chosen))
        return kWrongUsage;
    const QString engine = p.isSet(QStringLiteral("engine")) ? p.value(QStringLiteral("engine"))
                                                             : QStringLiteral("js");
    if (!setEngine(chosen, engine))
        return c.usage(
            QStringLiteral("unknown engine '%1' (js, php, php-mysql or asp)").arg(engine));

    VexoraApp &app = c.app();
    QString problem;
    // checkNewName returns an empty string for an acceptable name; it is called a second time only
    // to get the message.
    if (name.isEmpty() || !app.projects().checkNewName(name).isEmpty())
        return c.usage(name.isEmpty() ? app.Translate("Type a name for the project.")
                                      : app.projects().checkNewName(name));
    std::optional<QByteArray> output;
    int status = kDone;
    // outputFolder runs only when --output is given, and it sets status on failure. Without
    // --output, output stays empty.
    if (p.isSet(QStringLiteral("output"))
        && !(output = outputFolder(c, p.value(QStringLiteral("output")), &status)))
        return status;
    if (!app.projects().NewProject(name, &problem))
        return c.fail(kFailed, problem);
    if (!app.ProjectOpen())
        return c.fail(kFailed, c.takeMessages().join(QLatin1Char(' ')));

    // Only the source and engine fields are copied over the new project's defaults; every other
    // option keeps the value the new project got.
    ProjectOptions &o = app.options();
    o.IndexSiteNumMode = chosen.IndexSiteNumMode;
    o.OneFolderUrl = chosen.OneFolderUrl;
    o.MultipleSitesMode = chosen.MultipleSitesMode;
    o.IndexWebsites = chosen.IndexWebsites;
    o.IndexFolders = chosen.IndexFolders;
    o.ScriptType = chosen.ScriptType;
    if (chosen.UseDatabaseSearch) {
        o.UseDatabaseSearch = chosen.UseDatabaseSearch;
        o.DatabaseType = chosen.DatabaseType;
    }
    // Without --output, OutputPath keeps the default the new project was given.
    if (output)
        o.OutputPath = *output;
    return save(c) ? kDone : kFailed;
}

// The mode maps to overwriteMode through its place in the list plus one: skip 1, replace 2, rename
// 3.
int importProjects(CommandContext &c, const QStringList &arguments)
{
    c.parser().addOption(
        QCommandLineOption(QStringLiteral("existing"), QString(), QStringLiteral("MODE")));
    if (const std::optional<int> over = c.parse(arguments, kImportHelp, 1, -1))
        return *over;
    const QString mode = c.parser().isSet(QStringLiteral("existing"))
        ? c.parser().value(QStringLiteral("existing"))
        : QStringLiteral("skip");
    const QStringList modes
        = { QStringLiteral("skip"), QStringLiteral("replace"), QStringLiteral("rename") };
    if (!modes.contains(mode))
        return c.usage(
            QStringLiteral("--existing takes skip, replace or rename, not '%1'").arg(mode));
    QStringList names = c.positional();
    // parse demands at least one positional argument, so takeFirst always finds FOLDER; the rest
    // are project names.
    const QString folder = names.takeFirst();
    if (!fs::isFolder(folder))
        return c.usage(QStringLiteral("no folder %1").arg(folder));
    const QStringList importable = ProjectManager::importableProjects(folder);
    // Every name is checked before anything is copied, so one unknown name imports none of the
    // projects.
    for (const QString &name : std::as_const(names)) {
        if (!importable.contains(name))
            return c.usage(QStringLiteral("no project %1 in %2").arg(name, folder));
    }
    ImportChoice choice;
    choice.sourceFolder = QDir(folder).absolutePath();
    // With no names given, every project importableProjects finds in the folder is chosen.
    choice.projects = names.isEmpty() ? importable : names;
    choice.overwriteMode = 1 + int(modes.indexOf(mode));
    VexoraApp &app = c.app();
    int imported = 0;
    QStringList notes;
    if (!app.projects().ImportProjects(choice, &imported, &notes))
        return c.fail(kFailed, c.takeMessages().join(QLatin1Char(' ')));
    // The count compares the projects imported with those chosen. The folder printed comes from
    // the settings' ImportProjectsPath, not from the argument.
    printText(stdout,
        app.Translate("%1 of %2 project(s) imported from %3.")
                .arg(imported)
                .arg(choice.projects.size())
                .arg(app.settings().ImportProjectsPath)
            + QLatin1Char('\n'));
    // The notes ImportProjects returns are printed one per line, after the count.
    for (const QString &line : std::as_const(notes))
        printText(stdout, line + QLatin1Char('\n'));
    return kDone;
}

// Plain output prints only the names and loads no options. --json loads each project's options
// from its options file, with that project's default output folder.
int listProjects(CommandContext &c, const QStringList &arguments)
{
    c.parser().addOption(QCommandLineOption(QStringLiteral("json")));
    if (const std::optional<int> over = c.parse(arguments, kListHelp, 0, 0))
        return *over;
    VexoraApp &app = c.app();
    const QStringList names = app.projects().projectNames();
    if (!c.parser().isSet(QStringLiteral("json"))) {
        for (const QString &name : names)
            printText(stdout, name + QLatin1Char('\n'));
        return kDone;
    }
    QJsonArray projects;
    for (const QString &name : names) {
        const QString file = app.projects().projectFolder(name) + QLatin1String(kOptionsFileName);
        OptionsContext context = app.optionsContext();
        context.defaultOutputFolder = app.defaultOutputFolder(name);
        // The options are loaded even for a protected project, but nothing from them is shown for
        // one.
        const ProjectOptions o = LoadOptions(file, context);
        QJsonObject project { { QStringLiteral("name"), name } };
        // A protected project shows nothing of its own without its password.
        const bool protectedProject
            = !IniFile::load(file).readString("Customize", "ProjectID").isEmpty();
        project.insert(QStringLiteral("protected"), protectedProject);
        if (!protectedProject) {
            project.insert(QStringLiteral("sources"), sources(o));
            project.insert(QStringLiteral("engine"), engineName(o));
            project.insert(QStringLiteral("output"), QFile::decodeName(o.OutputPath));
        }
        projects.append(project);
    }
    printJson(QJsonDocument(projects));
    return kDone;
}

// Takes one to three positional arguments: NAME, SECTION and KEY. An unknown project is a usage
// error; a failed open, such as a wrong password, is kFailed.
int getOption(CommandContext &c, const QStringList &arguments)
{
    c.parser().addOption(QCommandLineOption(QStringLiteral("json")));
    c.addPasswordOption();
    if (const std::optional<int> over = c.parse(arguments, kGetHelp, 1, 3))
        return *over;
    const QStringList args = c.positional();
    const std::optional<QString> project = c.existingProject(args.at(0));
    if (!project)
        return kWrongUsage;
    if (!c.openProject(*project))
        return kFailed;
    VexoraApp &app = c.app();
    const ProjectOptions &o = app.options();
    const OptionsContext context = app.optionsContext();
    const bool json = c.parser().isSet(QStringLiteral("json"));
    // With KEY given, one value is printed on its own line, or a single JSON object.
    if (args.size() == 3) {
        const std::optional<OptionKey> key
            = findOptionKey(o, context, args.at(1).toUtf8(), args.at(2).toUtf8());
        if (!key)
            return c.usage(QStringLiteral("no key %1 in section [%2]").arg(args.at(2), args.at(1)));
        const QString value = readOption(o, context, *key);
        if (json)
            printJson(QJsonDocument(
                QJsonObject { { QStringLiteral("section"), QString::fromUtf8(key->section) },
                    { QStringLiteral("key"), QString::fromUtf8(key->key) },
                    { QStringLiteral("value"), value } }));
        else
            printText(stdout, value + QLatin1Char('\n'));
        return kDone;
    }
    // A whole section, or all of them.
    QJsonObject sections;
    bool any = false;
    QString lastSection;
    // Keys come in the order optionKeys gives. With SECTION given, others are skipped by a
    // case-insensitive compare. any records that at least one key matched.
    for (const OptionKey &key : optionKeys(o, context)) {
        const QString section = QString::fromUtf8(key.section);
        if (args.size() == 2 && section.compare(args.at(1), Qt::CaseInsensitive) != 0)
            continue;
        any = true;
        const QString value = readOption(o, context, key);
        if (json) {
            QJsonObject keys = sections.value(section).toObject();
            keys.insert(QString::fromUtf8(key.key), value);
            sections.insert(section, keys);
            continue;
        }
        // Section headers are printed only when every section is listed, with a blank line before
        // each header but the first. For example, sections A and B print "[A]", A's keys, an empty
        // line, then "[B]".
        if (args.size() == 1 && section != lastSection)
            printText(stdout,
                QStringLiteral("%1[%2]\n")
                    .arg(lastSection.isEmpty() ? QString() : QStringLiteral("\n"), section));
        lastSection = section;
        // Newlines in a value of several lines are written as \n, so each key stays on one line.
        printText(stdout,
            QStringLiteral("%1=%2\n").arg(QString::fromUtf8(key.key),
                QString(value).replace(QLatin1Char('\n'), QLatin1String("\\n"))));
    }
    // No key matched the SECTION given, which makes it a usage error.
    if (!any)
        return c.usage(QStringLiteral("no section [%1]").arg(args.at(1)));
    if (json)
        printJson(QJsonDocument(sections));
    return kDone;
}

// Takes exactly NAME, SECTION, KEY and VALUE. The project is opened, the value is checked and
// written into its options, and only a successful save leaves the change on disk.
int setOption(CommandContext &c, const QStringList &arguments)
{
    c.addPasswordOption();
    if (const std::optional<int> over = c.parse(arguments, kSetHelp, 4, 4))
        return *over;
    const QStringList args = c.positional();
    const std::optional<QString> project = c.existingProject(args.at(0));
    if (!project)
        return kWrongUsage;
    if (!c.openProject(*project))
        return kFailed;
    VexoraApp &app = c.app();
    ProjectOptions &o = app.options();
    const OptionsContext context = app.optionsContext();
    const std::optional<OptionKey> key
        = findOptionKey(o, context, args.at(1).toUtf8(), args.at(2).toUtf8());
    if (!key)
        return c.usage(QStringLiteral("no key %1 in section [%2] (see 'vexora get %3 \"%2\"')")
                           .arg(args.at(2), args.at(1), args.at(0)));
    QString value = args.at(3);
    // With "-", a text option takes all of standard input and any other option takes its first
    // line. Trailing CR and LF are stripped, so "secret\r\n" becomes "secret".
    if (value == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return c.fail(kFailed, QStringLiteral("cannot read standard input"));
        const QByteArray bytes = key->kind == OptionKey::Text ? in.readAll() : in.readLine();
        value = QString::fromLocal8Bit(bytes);
        while (value.endsWith(QLatin1Char('\n')) || value.endsWith(QLatin1Char('\r')))
            value.chop(1);
    }
    // The project password is stored as a hash when the project is saved.
    if (key->section == "Customize" && key->key == "ProjectID") {
        // The password skips writeOption and the folder checks below, and is saved at once.
        o.ProjectID = value.toUtf8();
        return save(c) ? kDone : kFailed;
    }
    QString why;
    // writeOption applies the option page's limits; why carries the refusal and the values
    // allowed.
    if (!writeOption(o, context, *key, value, &why))
        return c.usage(why);
    // The path just written is resolved again through outputFolder (home expansion, placement in
    // Output, creation), and the result replaces it.
    if (key->key == "OutputPath") {
        int status = kDone;
        const std::optional<QByteArray> folder
            = outputFolder(c, QFile::decodeName(o.OutputPath), &status);
        if (!folder)
            return status;
        o.OutputPath = *folder;
    }
    // A folder to index is published: the program's own and hidden ones are refused.
    const bool oneFolder = key->key == "OneFolderUrl" && isLocalPath(o.OneFolderUrl);
    if ((oneFolder || key->key.startsWith("IndexFoldersFolder")) && !value.trimmed().isEmpty()) {
        const QString problem = indexedFolderProblem(app, expandHome(value.trimmed()));
        if (!problem.isEmpty())
            return c.usage(problem);
    }
    return save(c) ? kDone : kFailed;
}

} // namespace vexora::cli
