// Options that come from others (an imported project, `vexora set`, a site
// address typed with a password) are checked against their meaning.

#include "app/PathOptions.h"
#include "app/ProjectManager.h"
#include "app/VexoraApp.h"
#include "platform/IniFile.h"
#include "support/ProgramRun.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vexora;

namespace {

using PathOptionsRun = test::ProgramRun;

TEST_F(PathOptionsRun, OutputAndIndexedFoldersAreCheckedAgainstTheirMeaning)
{
    test::ScriptedDialogs dialogs;
    const std::unique_ptr<VexoraApp> app = windowApp(dialogs);
    const QString user = home.file(QStringLiteral("user"));
    const struct
    {
        QString folder;
        const char *outputProblem; // the start of the reason; empty: taken
        const char *indexProblem;
    } cases[] = {
        { home.file(QStringLiteral("www")), "", "" },
        { QStringLiteral("~/www-of-the-test"), "", "" },
        { user + QStringLiteral("/Output/shop"), "", "lies in the program's own folder" },
        { user + QStringLiteral("/Output"), "", "lies in the program's own folder" },
        { user + QStringLiteral("/Output/../Projects/shop"), "lies in the program's own folder",
            "lies in the program's own folder" },
        { user, "lies in the program's own folder", "lies in the program's own folder" },
        { home.file(QStringLiteral("config/vexora")), "lies in the program's own folder",
            "lies in the program's own folder" },
        { home.path(), "holds the program's own folder", "holds the program's own folder" },
        { QStringLiteral("/"), "holds the program's own folder", "holds the program's own folder" },
        { QStringLiteral("~"), "holds the home folder", "holds the home folder" },
        { home.file(QStringLiteral("www/.git/hooks")), "lies in the hidden folder .git",
            "lies in the hidden folder .git" },
        { QStringLiteral("engines/shop"), "is not an absolute folder",
            "is not an absolute folder" },
        { QString(), "is not an absolute folder", "is not an absolute folder" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString output = outputFolderProblem(*app, c.folder);
        const QString index = indexedFolderProblem(*app, c.folder);
        EXPECT_EQ(output.isEmpty(), *c.outputProblem == 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String(c.outputProblem))) << output.toStdString();
        EXPECT_EQ(index.isEmpty(), *c.indexProblem == 0) << index.toStdString();
        EXPECT_TRUE(index.contains(QLatin1String(c.indexProblem))) << index.toStdString();
    }
    // A link that leads into the program's folders is judged where it leads.
    ASSERT_TRUE(
        QFile::link(user + QStringLiteral("/Projects"), home.file(QStringLiteral("innocent"))));
    EXPECT_TRUE(outputFolderProblem(*app, home.file(QStringLiteral("innocent/shop")))
                    .contains(QLatin1String("lies in the program's own folder")));
}

TEST_F(PathOptionsRun, SetAndNewRefuseWhatWouldLeadAWriteOrAPublishAstray)
{
    ok({ QStringLiteral("new"), QStringLiteral("shop"), QStringLiteral("--folder=") + site() });
    const struct
    {
        const char *section;
        const char *key;
        QString value;
        const char *err; // empty: taken
    } cases[] = {
        { "Template", "SelTemplateName", "../../..",
            "SelTemplateName takes the name of a template set" },
        { "Template", "SelTemplateName", "Simple/../../x", "takes the name of a template set" },
        { "Template", "SelTemplateName", ".hidden", "takes the name of a template set" },
        { "Template", "SelTemplateName", "Mine", "" },
        { "Output", "OutputPath", "../Projects/shop", "lies in the program's own folder" },
        { "Output", "OutputPath", home.file("www/.ssh"), "lies in the hidden folder .ssh" },
        { "Output", "OutputPath", "/", "holds the program's own folder" },
        { "Files", "OneFolderUrl", home.file("user/Projects"), "lies in the program's own folder" },
        { "Files", "OneFolderUrl", "http://alice:secret@www.example.com/",
            "Give them on the Login page (Index > Login) instead." },
        { "Files", "ReplaceURL", "http://alice@www.example.com/", "Login page (Index > Login)" },
        { "Files", "IndexFoldersNodeNum", "1", "" },
        { "Files", "IndexFoldersFolder1", home.file("user/Logs"),
            "lies in the program's own folder" },
        { "Files", "IndexFoldersFolder1", site(), "" },
        { "Output", "OutputPath", home.file("www"), "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.toStdString());
        const QByteArray before = test::readFile(optionsFile(QStringLiteral("shop")));
        const Result r = run({ QStringLiteral("set"), QStringLiteral("shop"),
            QLatin1String(c.section), QLatin1String(c.key), c.value });
        if (*c.err == 0) {
            EXPECT_EQ(r.status, 0) << r.err.toStdString();
            continue;
        }
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.err))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QLatin1String("secret")));
        EXPECT_EQ(test::readFile(optionsFile(QStringLiteral("shop"))), before);
    }
    EXPECT_EQ(get(QStringLiteral("shop"), QStringLiteral("Output"), QStringLiteral("OutputPath")),
        home.file(QStringLiteral("www/")));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("www/.ssh"))));

    // A new project is refused the same, and not made.
    home.write(QStringLiteral("sites.txt"), "http://one.example/\nhttp://bob:pw@two.example/\n");
    const struct
    {
        QStringList arguments;
        const char *err;
    } refused[] = {
        { { "--site=http://alice:secret@www.example.com/" },
            "A user name or password does not belong in the web address http://www.example.com/: "
            "it "
            "would be published with the search engine. Give them on the Login page (Index > "
            "Login) "
            "instead." },
        { { "--site=alice:secret@www.example.com" }, "Login page (Index > Login)" },
        { { "--site-list=" + home.file("sites.txt") }, "http://two.example/" },
        { { "--folder=" + site(), "--output=../Projects" }, "lies in the program's own folder" },
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Result r
            = run(QStringList { QStringLiteral("new"), QStringLiteral("fresh") } + c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.err))) << r.err.toStdString();
        EXPECT_FALSE(
            r.err.contains(QLatin1String("secret")) || r.err.contains(QLatin1String("bob")));
        EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("user/Projects/fresh"))));
    }
}

// A project folder another user wrote, as Project > Import or `vexora import`
// takes it in.
class Import : public test::ProgramRun
{
protected:
    void SetUp() override
    {
        const QString shared = home.file(QStringLiteral("shared/evil/"));
        home.write(QStringLiteral("secret.txt"), "the owner's secret");
        const QByteArray options = "[Template]\nSelTemplateName=../../../..\n"
                                   "[Output]\nOutputPath="
            + QFile::encodeName(home.file(QStringLiteral("user/Projects"))) + "\n"
            + "[Files]\nIndexSiteNumMode=1\nMultipleSitesMode=1\nIndexFoldersNodeNum=3\n"
              "IndexFoldersFolder1="
            + QFile::encodeName(home.file(QStringLiteral("private/.ssh")))
            + "\nIndexFoldersUrl1=http://a/\n" + "IndexFoldersFolder2=" + QFile::encodeName(site())
            + "\nIndexFoldersUrl2=http://b/\n"
            + "IndexFoldersFolder3=" + QFile::encodeName(home.file(QStringLiteral("user")))
            + "\nIndexFoldersUrl3=http://c/\n"
            + "[Output Advanced]\nUploadFTPHost=ftp.example.com\nUploadServerFolder=/www\n";
        home.write(QStringLiteral("shared/evil/Options.ini"), options);
        // A link in the project folder would be copied as one and lead a later write elsewhere.
        ASSERT_TRUE(QFile::link(
            home.file(QStringLiteral("secret.txt")), shared + QStringLiteral("Uploads.ini")));
        home.write(
            QStringLiteral("shared/plain/Options.ini"), "[Template]\nSelTemplateName=Simple\n");
        ownOutput = home.file(QStringLiteral("user/Output/evil/"));
    }

    // What the copy holds after the import.
    void checkTheCopy() const
    {
        const IniFile ini = IniFile::load(optionsFile(QStringLiteral("evil")));
        EXPECT_EQ(ini.readString("Template", "SelTemplateName"), "Simple");
        EXPECT_EQ(QFile::decodeName(ini.readString("Output", "OutputPath")), ownOutput);
        EXPECT_EQ(ini.readInt("Files", "IndexFoldersNodeNum", 0), 1);
        EXPECT_EQ(QFile::decodeName(ini.readString("Files", "IndexFoldersFolder1")), site());
        EXPECT_EQ(ini.readString("Files", "IndexFoldersUrl1"), "http://b/");
        EXPECT_FALSE(ini.hasKey("Files", "IndexFoldersFolder2"));
        EXPECT_FALSE(
            QFileInfo::exists(home.file(QStringLiteral("user/Projects/evil/Uploads.ini"))));
        EXPECT_FALSE(
            QFileInfo(home.file(QStringLiteral("user/Projects/evil/Uploads.ini"))).isSymLink());
    }

    // The lines that tell the user about the import of "evil".
    QStringList expectedLines() const
    {
        return {
            QStringLiteral("Project evil:"),
            QStringLiteral("It writes its search engine to ") + ownOutput,
            QStringLiteral("It indexes and publishes the folder ") + site(),
            QStringLiteral("It uploads its search engine to ftp.example.com, folder /www"),
            QStringLiteral("The template set name \"../../../..\" is not the name of a set: the "
                           "set Simple is used."),
            QStringLiteral("The output folder was refused: %1 lies in the program's own folder %2. "
                           "The project "
                           "builds into %3 instead.")
                .arg(home.file(QStringLiteral("user/Projects/")), home.file(QStringLiteral("user")),
                    ownOutput),
            QStringLiteral("The folder %1 was taken off the folders to index: %1 lies in the "
                           "hidden folder .ssh, "
                           "where programs keep their settings.")
                .arg(home.file(QStringLiteral("private/.ssh"))),
            QStringLiteral(
                "The folder %1 was taken off the folders to index: %1 lies in the program's own "
                "folder %1.")
                .arg(home.file(QStringLiteral("user"))),
            QStringLiteral("%1 was not copied: a project folder holds only folders and files.")
                .arg(home.file(QStringLiteral("shared/evil/Uploads.ini"))),
        };
    }

    QString ownOutput;
};

TEST_F(Import, TheCommandRefusesWhatLeadsAstrayAndListsWhereTheProjectWrites)
{
    const Result r = run({ QStringLiteral("import"), home.file(QStringLiteral("shared")) });
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(),
        QStringLiteral("2 of 2 project(s) imported from %1/.")
            .arg(home.file(QStringLiteral("shared"))));
    for (const QString &line : expectedLines())
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << r.out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Project plain:")));
    checkTheCopy();
    EXPECT_EQ(test::readFile(home.file(QStringLiteral("secret.txt"))), "the owner's secret");

    // A project there already is skipped unless told otherwise; a copy gets a number.
    const Result again = run({ QStringLiteral("import"), QStringLiteral("--existing=rename"),
        home.file(QStringLiteral("shared")), QStringLiteral("plain") });
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.startsWith(QLatin1String("1 of 1 project(s) imported")))
        << again.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(optionsFile(QStringLiteral("plain1"))));
    for (const QStringList &wrong :
        { QStringList { QStringLiteral("--existing=merge"), home.file(QStringLiteral("shared")) },
            QStringList { home.file(QStringLiteral("shared")), QStringLiteral("nobody") },
            QStringList { home.file(QStringLiteral("nowhere")) } }) {
        SCOPED_TRACE(wrong.join(' ').toStdString());
        EXPECT_EQ(run(QStringList { QStringLiteral("import") } + wrong).status, 2);
    }
}

TEST_F(Import, TheWindowSaysTheSameAfterTheImport)
{
    test::ScriptedDialogs dialogs;
    const std::unique_ptr<VexoraApp> app = windowApp(dialogs);
    dialogs.imports
        = { ImportChoice { home.file(QStringLiteral("shared")), { QStringLiteral("evil") }, 1 } };
    app->projects().Import();
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    const QStringList lines = dialogs.messageTexts().first().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(),
        QStringLiteral("1 of 1 project(s) imported from %1/.")
            .arg(home.file(QStringLiteral("shared"))));
    for (const QString &line : expectedLines())
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n"
                                          << dialogs.messageTexts().first().toStdString();
    checkTheCopy();

    // Opened, the project builds into its own folder with the default set.
    app->projects().SelectProjectByName(QStringLiteral("evil"));
    EXPECT_EQ(app->options().SelTemplateName, "Simple");
    EXPECT_EQ(QFile::decodeName(app->options().OutputPath), ownOutput);
}

} // namespace
