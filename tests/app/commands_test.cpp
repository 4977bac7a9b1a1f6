// The commands of the command line (vexora new, list, get, set, index, build,
// upload, run, preview), run as a user runs them: the program itself as a
// child process in a scratch user folder, without a display.

#include "app/OptionKeys.h"
#include "app/ProjectOptions.h"
#include "app/VexoraApp.h"
#include "platform/IniFile.h"
#include "platform/PasswordHash.h"
#include "support/ProgramRun.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace vexora;

namespace {

using Commands = test::ProgramRun;

// Each case runs the program once and checks its exit status and a fragment of each output stream.
// Status 0 is help, and status 2 is a command line that is refused.
TEST_F(Commands, EveryCommandHasItsHelpAndAWrongCommandLineEndsWithStatus2)
{
    const QString folder = site();
    const struct
    {
        // out and err hold substrings the streams must contain. An empty one matches any output,
        // because QString::contains of an empty string is true.
        QStringList arguments;
        int status;
        const char *out;
        const char *err;
    } cases[] = {
        { { "--help" }, 0, "vexora COMMAND [OPTION]", "" },
        { { "help" }, 0, "preview NAME", "" },
        { { "help", "set" }, 0, "Usage: vexora set [--password-file=FILE] NAME SECTION KEY VALUE",
            "" },
        { { "new", "--help" }, 0, "Usage: vexora new NAME", "" },
        { { "list", "-h" }, 0, "Usage: vexora list", "" },
        { { "get", "--help" }, 0, "Usage: vexora get", "" },
        { { "index", "--help" }, 0, "--all ", "" },
        { { "build", "--help" }, 0, "Usage: vexora build", "" },
        { { "upload", "--help" }, 0, "Usage: vexora upload", "" },
        { { "run", "--help" }, 0, "vexora -i:NAME", "" },
        { { "preview", "--help" }, 0, "--no-browser", "" },
        { { "help", "nonsense" }, 2, "", "unknown command 'nonsense'" },
        { { "new" }, 2, "", "vexora new: too few arguments\nTry 'vexora new --help'." },
        { { "new", "shop" }, 2, "", "give one of --site, --folder, --site-list and --folder-list" },
        { { "new", "shop", "--site=http://a.example/", "--folder=" + folder }, 2, "",
            "give one of" },
        { { "new", "shop", "--colour=red", "--folder=" + folder }, 2, "",
            "Unknown option 'colour'" },
        { { "new", "shop", "--folder" }, 2, "", "Missing value after '--folder'" },
        { { "new", "shop", "--folder=" + folder + "/absent" }, 2, "", "no folder " },
        { { "new", "shop", "--site=" + folder }, 2, "", "a folder is given with --folder" },
        { { "new", "shop", "--site-list=" + folder + "/absent.txt" }, 2, "", "cannot read " },
        { { "new", "shop", "--folder=" + folder, "--engine=cobol" }, 2, "",
            "unknown engine 'cobol'" },
        { { "new", "a/b", "--folder=" + folder }, 2, "", "It cannot contain \\/:*?\"<>|" },
        { { "new", "", "--folder=" + folder }, 2, "", "Type a name for the project." },
        { { "new", "one", "two", "--folder=" + folder }, 2, "", "unexpected argument 'two'" },
        { { "list", "extra" }, 2, "", "unexpected argument 'extra'" },
        { { "get", "absent" }, 2, "", "vexora get: no project named 'absent' (see 'vexora list')" },
        { { "set", "absent", "Index", "UseThreadNum" }, 2, "", "too few arguments" },
        { { "index" }, 2, "", "too few arguments" },
        { { "run", "absent" }, 2, "", "no project named 'absent'" },
        { { "build", "-q", "-v", "absent" }, 2, "", "--quiet and --verbose exclude each other" },
        { { "preview", "absent" }, 2, "", "no project named 'absent'" },
        { { "preview", "--port=70000", "x" }, 2, "", "--port takes a number from 0 to 65535" },
    };
    for (const auto &c : cases) {
        // Labels every failure with the command line of its case.
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Result r = run(c.arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.out.contains(QLatin1String(c.out))) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.err))) << r.err.toStdString();
        // A successful case must also leave standard error empty.
        if (c.status == 0) {
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        }
    }
    // None of them made a project.
    EXPECT_EQ(ok({ QStringLiteral("list") }), QString());
}

// Compares the options file written by "vexora new" with the one the window writes after Project >
// New and Save, then checks that the window opens the file unchanged and that an unattended run
// indexes it.
TEST_F(Commands, NewMakesTheProjectAndTheFilesOfTheWindowsProjectNew)
{
    const QString folder = site();
    const Result made = run(
        { QStringLiteral("new"), QStringLiteral("shop"), QStringLiteral("--folder=") + folder });
    EXPECT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.isEmpty() && made.err.isEmpty()) << "nothing is said on success";
    // A second project of the name is refused, and the first stays as it was.
    const QByteArray written = test::readFile(optionsFile(QStringLiteral("shop")));
    // Creating SHOP first shows that a name differing only in case is not a duplicate; only the
    // exact name "shop" is refused, with status 2.
    const Result again = run(
        { QStringLiteral("new"), QStringLiteral("SHOP"), QStringLiteral("--site=a.example") });
    EXPECT_EQ(again.status, 0) << "names differ in case: both may exist";
    const Result twice = run(
        { QStringLiteral("new"), QStringLiteral("shop"), QStringLiteral("--site=a.example") });
    EXPECT_EQ(twice.status, 2);
    EXPECT_TRUE(twice.err.contains(QLatin1String("A project named 'shop' already exists.")))
        << twice.err.toStdString();
    // The refused second new leaves the first project's file unchanged, byte for byte.
    EXPECT_EQ(test::readFile(optionsFile(QStringLiteral("shop"))), written);

    // The same project made in the window: Project > New, then the folder on
    // the Files page, then Save.
    test::ScriptedDialogs dialogs;
    // The scripted input answers the name prompt of projects().New().
    dialogs.inputs.push_back(QStringLiteral("window"));
    std::unique_ptr<VexoraApp> app = windowApp(dialogs);
    app->projects().New();
    ASSERT_EQ(app->CurProject(), QStringLiteral("window"));
    // The window's options are set to what new --folder stored, before Save writes them.
    app->options().IndexSiteNumMode = 0;
    app->options().OneFolderUrl = QFile::encodeName(folder);
    app->setProjectModified(true);
    ASSERT_TRUE(app->projects().Save());

    // The files differ only in the output folder, which is each one's own.
    QByteArray fromWindow = test::readFile(optionsFile(QStringLiteral("window")));
    // The output folder is named after each project, so it is swapped before the two files are
    // compared.
    fromWindow.replace("Output/window/", "Output/shop/");
    EXPECT_EQ(written, fromWindow);
    EXPECT_TRUE(written.contains(
        "OutputPath=" + QFile::encodeName(home.file(QStringLiteral("user/Output/shop/")))));

    // The window opens it unchanged: nothing to save, and saving keeps its bytes.
    ASSERT_TRUE(app->projects().SelectProjectByName(QStringLiteral("shop")));
    EXPECT_TRUE(app->ProjectOpen());
    EXPECT_FALSE(app->ProjectModified());
    // The options in memory equal a fresh load of the same file, so opening the project changed
    // nothing.
    EXPECT_EQ(
        app->options(), LoadOptions(optionsFile(QStringLiteral("shop")), app->optionsContext()));
    EXPECT_EQ(app->options().OneFolderUrl, QFile::encodeName(folder));
    // Saving the unchanged project rewrites exactly the bytes that new wrote.
    ASSERT_TRUE(app->projects().Save());
    EXPECT_EQ(test::readFile(optionsFile(QStringLiteral("shop"))), written);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messageTexts().join('\n').toStdString();

    // And the unattended run indexes it.
    const Result unattended = run({ QStringLiteral("-i:shop") });
    EXPECT_EQ(unattended.status, 0) << unattended.out.toStdString();
    EXPECT_TRUE(
        unattended.out.contains(QLatin1String("Indexing finished -  2 file(s) have been indexed")));
}

TEST_F(Commands, NewTakesWhatTheProjectIndexesItsEngineAndItsOutputFolder)
{
    const QString folder = site();
    // The blank line and "not an address" in sites.txt are dropped, so the project ends up with
    // two sites and the second is two.example/docs/.
    home.write(QStringLiteral("sites.txt"),
        "http://one.example/\nhttps://two.example/docs/\n\nnot an address\n");
    // Each line of a folder list is a folder followed by its web address.
    home.write(QStringLiteral("folders.txt"),
        (folder + QStringLiteral(" http://shop.example/\n")).toUtf8());
    // A list holding only a blank line gives no address, so new refuses it further down.
    home.write(QStringLiteral("empty.txt"), "\n");
    const struct
    {
        const char *name;
        QStringList options;
        // Each entry is a section, a key and the value that get should print for it.
        std::vector<std::tuple<const char *, const char *, QString>> expected;
    } cases[] = {
        { "crawl", { "--site=www.example.com" },
            { { "Files", "IndexSiteNumMode", "0" },
                { "Files", "OneFolderUrl", "http://www.example.com/" },
                { "Script", "ScriptType", "0" },
                { "Output", "OutputPath", home.file("user/Output/crawl/") } } },
        { "sites",
            { "--site-list=" + home.file("sites.txt"), "--engine=php-mysql",
                "--output=engines/sites" },
            { { "Files", "IndexSiteNumMode", "1" }, { "Files", "MultipleSitesMode", "0" },
                { "Files", "IndexWebsitesNodeNum", "2" },
                { "Files", "IndexWebsitesURL2", "https://two.example/docs/" },
                { "Script", "ScriptType", "2" }, { "Script", "UseDatabaseSearch", "1" },
                { "Script", "DatabaseType", "1" },
                { "Output", "OutputPath", home.file("user/Output/engines/sites/") } } },
        { "folders",
            { "--folder-list=" + home.file("folders.txt"), "--engine=php",
                "--output=" + home.file("out") },
            { { "Files", "IndexSiteNumMode", "1" }, { "Files", "MultipleSitesMode", "1" },
                { "Files", "IndexFoldersFolder1", folder },
                { "Files", "IndexFoldersUrl1", "http://shop.example/" },
                { "Script", "ScriptType", "2" }, { "Script", "UseDatabaseSearch", "0" },
                { "Output", "OutputPath", home.file("out/") } } },
        { "asp", { "--folder=" + folder, "--engine=asp" }, { { "Script", "ScriptType", "1" } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ok(QStringList { QStringLiteral("new"), QLatin1String(c.name) } + c.options);
        for (const auto &[section, key, value] : c.expected)
            EXPECT_EQ(get(QLatin1String(c.name), QLatin1String(section), QLatin1String(key)), value)
                << key;
    }
    // An absolute --output path is kept as given, with a trailing slash added, and the folder is
    // created. A relative one lies under user/Output.
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("out"))).isDir()) << "the output folder is made";
    const Result empty = run({ QStringLiteral("new"), QStringLiteral("none"),
        QStringLiteral("--site-list=") + home.file(QStringLiteral("empty.txt")) });
    EXPECT_EQ(empty.status, 2);
    EXPECT_TRUE(empty.err.contains(QLatin1String("lists no web address")))
        << empty.err.toStdString();
    // The refused project leaves no folder behind.
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("user/Projects/none"))));

    // list prints the names sorted, one per line, not in the order they were made, and it still
    // works after --headless.
    EXPECT_EQ(ok({ QStringLiteral("list") }), QStringLiteral("asp\ncrawl\nfolders\nsites\n"));
    // A command after the options of an unattended run is still a command.
    EXPECT_EQ(ok({ QStringLiteral("--headless"), QStringLiteral("list") }),
        QStringLiteral("asp\ncrawl\nfolders\nsites\n"));
    // list --json keeps that order, so index 3 is the "sites" project.
    const QJsonArray listed
        = QJsonDocument::fromJson(ok({ QStringLiteral("list"), QStringLiteral("--json") }).toUtf8())
              .array();
    ASSERT_EQ(listed.size(), 4);
    const QJsonObject sites = listed.at(3).toObject();
    EXPECT_EQ(sites.value(QStringLiteral("name")).toString(), QStringLiteral("sites"));
    EXPECT_EQ(sites.value(QStringLiteral("engine")).toString(), QStringLiteral("php-mysql"));
    EXPECT_EQ(sites.value(QStringLiteral("protected")).toBool(), false);
    // sources begins with the first address read from the site list.
    EXPECT_EQ(sites.value(QStringLiteral("sources")).toArray().at(0).toString(),
        QStringLiteral("http://one.example/"));
}

TEST_F(Commands, SetKeepsToTheLimitsOfTheOptionPages)
{
    ok({ QStringLiteral("new"), QStringLiteral("shop"), QStringLiteral("--folder=") + site() });
    // Section and key names match regardless of case, as the lower-case "output advanced" case
    // shows. IndexWebsitesURL2 exists only once IndexWebsitesNodeNum is 2, so the same set is
    // refused before that and taken after. Text keys may hold newlines only where the cases accept
    // them.
    const struct
    {
        const char *section;
        const char *key;
        QString value;
        int status;
        const char *err; // when refused
        QString readBack; // when taken
    } cases[] = {
        { "Index", "UseThreadNum", "100", 0, "", "100" },
        { "Index", "UseThreadNum", "101", 2,
            "UseThreadNum takes a whole number from 1 to 100, not '101'", "" },
        { "Index", "UseThreadNum", "ten", 2, "from 1 to 100, not 'ten'", "" },
        { "output advanced", "outputitemsperpage", "500", 0, "", "500" },
        { "Output Advanced", "OutputItemsPerPage", "0", 2, "from 1 to 500", "" },
        { "Output Advanced", "OutputMaxCharsPerResultText", "2001", 2, "from 1 to 2000", "" },
        { "Output Advanced", "UploadFTPPort", "0", 2, "from 1 to 65535", "" },
        { "Output Advanced", "UploadMaxConnections", "17", 2, "from 1 to 16", "" },
        { "Index Advanced", "TimeOut", "600", 0, "", "600" },
        { "Index Advanced", "TimeOut", "601", 2, "from 1 to 600", "" },
        { "Index Advanced", "NumOfRestrictIndexFiles", "4001", 2, "from 1 to 4000", "" },
        { "Index", "ConvertTimeLimit", "3601", 2, "from 1 to 3600", "" },
        { "Script", "ScriptType", "3", 2, "from 0 to 2", "" },
        { "Script", "SelCodePage", "42", 2, "from 0 to 41", "" },
        { "Output", "ResultTitleSize", "8", 2, "from 1 to 7", "" },
        { "Index Advanced", "RespectRobotsTxt", "0", 0, "", "0" },
        { "Index Advanced", "RespectRobotsTxt", "2", 2, "from 0 to 1", "" },
        { "Files", "OneFolderUrl", "www.example.com", 0, "", "http://www.example.com/" },
        { "Output Advanced", "DecorateBefore", "<b>\nBakery</b>", 0, "", "<b>\nBakery</b>" },
        { "Search", "ExcludedSearchWords", "a\nb", 2, "ExcludedSearchWords is one line of text",
            "" },
        { "Output Advanced", "TRANSLATEFind", "Gefunden", 0, "", "Gefunden" },
        { "Index", "NoSuchKey", "1", 2, "no key NoSuchKey in section [Index]", "" },
        { "Nowhere", "UseThreadNum", "1", 2, "no key UseThreadNum in section [Nowhere]", "" },
        { "Info", "VersionNumber", "V9", 2,
            "VersionNumber is written by the program and cannot be set", "" },
        { "Files", "IndexWebsitesURL2", "http://b.example/", 2, "no key IndexWebsitesURL2", "" },
        { "Files", "IndexWebsitesNodeNum", "2", 0, "", "2" },
        { "Files", "IndexWebsitesURL2", "http://b.example/", 0, "", "http://b.example/" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.toStdString());
        // The file is read before each set, so a refusal can be checked to change nothing at all.
        const QByteArray before = test::readFile(optionsFile(QStringLiteral("shop")));
        const Result r = run({ QStringLiteral("set"), QStringLiteral("shop"),
            QLatin1String(c.section), QLatin1String(c.key), c.value });
        EXPECT_EQ(r.status, c.status);
        if (c.status != 0) {
            EXPECT_TRUE(r.err.contains(QLatin1String(c.err))) << r.err.toStdString();
            EXPECT_EQ(test::readFile(optionsFile(QStringLiteral("shop"))), before)
                << "a refused value changes nothing";
            continue;
        }
        EXPECT_TRUE(r.out.isEmpty() && r.err.isEmpty()) << r.err.toStdString();
        EXPECT_EQ(get(QStringLiteral("shop"), QLatin1String(c.section), QLatin1String(c.key)),
            c.readBack);
    }
    // A relative output folder lies in the Output folder, made as the page makes it.
    ok({ QStringLiteral("set"), QStringLiteral("shop"), QStringLiteral("Output"),
        QStringLiteral("OutputPath"), QStringLiteral("engines/shop") });
    EXPECT_EQ(get(QStringLiteral("shop"), QStringLiteral("Output"), QStringLiteral("OutputPath")),
        home.file(QStringLiteral("user/Output/engines/shop/")));
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("user/Output/engines/shop"))).isDir());

    // A section, and every section, as KEY=VALUE lines; one value as JSON.
    const QString section
        = ok({ QStringLiteral("get"), QStringLiteral("shop"), QStringLiteral("index advanced") });
    // A single section prints as KEY=VALUE lines with no header; this one starts with
    // AutoBuildSearch.
    EXPECT_TRUE(section.startsWith(QLatin1String("AutoBuildSearch=1\n"))) << section.toStdString();
    EXPECT_TRUE(section.contains(QLatin1String("\nTimeOut=600\n")));
    EXPECT_FALSE(section.contains(QLatin1Char('[')));
    const QString all = ok({ QStringLiteral("get"), QStringLiteral("shop") });
    // The whole project prints every section under its [header], starting with [Index].
    EXPECT_TRUE(all.startsWith(QLatin1String("[Index]\nHtmlFileType=")))
        << all.left(80).toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("\n[Output Advanced]\n")));
    // A newline inside a value is printed as \n, so each key stays on one line.
    EXPECT_TRUE(all.contains(QLatin1String("DecorateBefore=<b>\\nBakery</b>\n")));
    // JSON output names the section and key in their stored case, even though they were asked for
    // in lower case.
    const QJsonObject value = QJsonDocument::fromJson(
        ok({ QStringLiteral("get"), QStringLiteral("--json"), QStringLiteral("shop"),
               QStringLiteral("files"), QStringLiteral("onefolderurl") })
            .toUtf8())
                                  .object();
    EXPECT_EQ(value.value(QStringLiteral("section")).toString(), QStringLiteral("Files"));
    EXPECT_EQ(value.value(QStringLiteral("key")).toString(), QStringLiteral("OneFolderUrl"));
    EXPECT_EQ(
        value.value(QStringLiteral("value")).toString(), QStringLiteral("http://www.example.com/"));
    const Result noSection
        = run({ QStringLiteral("get"), QStringLiteral("shop"), QStringLiteral("Nowhere") });
    // Asking for an unknown section is refused with status 2.
    EXPECT_EQ(noSection.status, 2);
    EXPECT_TRUE(noSection.err.contains(QLatin1String("no section [Nowhere]")));
}

TEST_F(Commands, PasswordsAreStoredProtectedAndReadAsAPlaceholder)
{
    ok({ QStringLiteral("new"), QStringLiteral("shop"), QStringLiteral("--site=www.example.com") });
    // From the command line, and from standard input, which keeps it off the command line.
    ok({ QStringLiteral("set"), QStringLiteral("shop"), QStringLiteral("Output Advanced"),
        QStringLiteral("UploadFTPPassword"), QStringLiteral("ftp-s3cret") });
    ok({ QStringLiteral("set"), QStringLiteral("shop"), QStringLiteral("Index Advanced"),
        QStringLiteral("IndexLoginNodeNum"), QStringLiteral("1") });
    ok({ QStringLiteral("set"), QStringLiteral("shop"), QStringLiteral("Index Advanced"),
           QStringLiteral("IndexLoginPassword1"), QStringLiteral("-") },
        "login-s3cret\n");
    // The first letter of the key picks its section: only the upload password starts with U.
    for (const char *key : { "UploadFTPPassword", "IndexLoginPassword1" }) {
        const QString section = QLatin1String(key[0] == 'U' ? "Output Advanced" : "Index Advanced");
        EXPECT_EQ(
            get(QStringLiteral("shop"), section, QLatin1String(key)), QStringLiteral("********"))
            << key;
    }
    EXPECT_EQ(
        get(QStringLiteral("shop"), QStringLiteral("Script"), QStringLiteral("MySQLPassword")),
        QString())
        << "an unset password reads empty";
    const QByteArray file = test::readFile(optionsFile(QStringLiteral("shop")));
    // Neither password appears as plain text in the options file, yet the window below reads both
    // back as typed.
    EXPECT_FALSE(file.contains("s3cret")) << file.toStdString();
    // The window reads them back as they were typed.
    test::ScriptedDialogs dialogs;
    std::unique_ptr<VexoraApp> app = windowApp(dialogs);
    ASSERT_TRUE(app->projects().SelectProjectByName(QStringLiteral("shop")));
    EXPECT_EQ(app->options().UploadFTPPassword, "ftp-s3cret");
    ASSERT_EQ(app->options().IndexLogins.size(), 1u);
    EXPECT_EQ(app->options().IndexLogins[0].password, "login-s3cret");

    // The project's own password is kept as a hash; the project then opens
    // only with it.
    ok({ QStringLiteral("set"), QStringLiteral("shop"), QStringLiteral("Customize"),
           QStringLiteral("ProjectID"), QStringLiteral("-") },
        "open sesame\n");
    // Only a non-empty hash without the password text is stored under ProjectID.
    const QByteArray stored
        = IniFile::load(optionsFile(QStringLiteral("shop"))).readString("Customize", "ProjectID");
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains("sesame"));
    // home.write returns the path of the file it wrote, and that path is passed as
    // --password-file.
    const QString right = home.write(QStringLiteral("right.txt"), "open sesame\n");
    const QString wrong = home.write(QStringLiteral("wrong.txt"), "open barley\n");
    // Without the right password a protected project is refused with status 1, for get and set
    // alike, and index reports it as failed. With the password, get works, and ProjectID itself
    // still reads as the placeholder.
    const struct
    {
        QStringList arguments;
        QByteArray input;
        int status;
        const char *out;
        const char *err;
    } cases[] = {
        { { "get", "shop", "Index", "UseThreadNum" }, {}, 1, "",
            "the project 'shop' is protected: give its password" },
        { { "get", "--password-file=" + wrong, "shop", "Index", "UseThreadNum" }, {}, 1, "",
            "The password is wrong" },
        { { "get", "--password-file=" + right, "shop", "Index", "UseThreadNum" }, {}, 0, "3\n",
            "" },
        { { "get", "--password-file=-", "shop", "Customize", "ProjectID" }, "open sesame\n", 0,
            "********\n", "" },
        { { "set", "shop", "Index", "UseThreadNum", "4" }, {}, 1, "", "is protected" },
        { { "index", "shop" }, {}, 1, "", "shop: failed" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Result r = run(c.arguments, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, QLatin1String(c.out));
        EXPECT_TRUE(r.err.contains(QLatin1String(c.err))) << r.err.toStdString();
    }
    // For a protected project, list --json shows only its name and the protected flag.
    const QJsonArray listed
        = QJsonDocument::fromJson(ok({ QStringLiteral("list"), QStringLiteral("--json") }).toUtf8())
              .array();
    EXPECT_EQ(listed.at(0).toObject(),
        (QJsonObject { { QStringLiteral("name"), QStringLiteral("shop") },
            { QStringLiteral("protected"), true } }))
        << "nothing of a protected project shows";
}

} // namespace
