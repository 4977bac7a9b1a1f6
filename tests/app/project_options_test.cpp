/*
 * Tests reading and writing project options: defaultOptions builds the values for a context,
 * LoadOptions reads an Options.ini into a ProjectOptions (optionally listing problems), and
 * SaveOptions writes one back and reports failures through an error string. The Fixture ties a
 * temporary folder to an OptionsContext with its own default output folder and code-page row 27.
 * loadBytes and saveBytes go through raw file bytes, so tests can check exact on-disk text.
 * Further tests cover the rule choosing the encoded format, damaged files falling back to
 * defaults, and the charset table with its locale-based default row.
 */
#include "platform/CharsetTable.h"
#include "app/ProjectOptions.h"
#include "platform/Translator.h"
#include "platform/FileSystem.h"
#include "platform/Protect.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

#include <functional>
#include <random>
#include <set>
#include <sys/stat.h>

using namespace vexora;

namespace {

// An [Info] section that isEncodedFormat accepts; SaveOptions ends every saved file with exactly
// these lines.
constexpr char kEncodedInfo[] = "[Info]\nVersionName=Professional Version\nVersionNumber=V2.82\n";

struct Fixture
{
    test::TempDir dir;
    OptionsContext context;
    QString optionsFile;

    Fixture()
    {
        // The default output folder ends in '/', and loaded output paths keep that form.
        context.defaultOutputFolder = dir.file("Output") + QLatin1Char('/');
        // Row 27 is also what an out-of-range SelCodePage loads as, as DamagedFilesGiveDefaults
        // checks.
        context.defaultSelCodePage = 27;
        optionsFile = dir.file(QStringLiteral("Projects/site/Options.ini"));
    }

    // Overwrites the options file with the given bytes, then loads it with the fixture context.
    ProjectOptions loadBytes(const QByteArray &bytes) const
    {
        test::writeFile(optionsFile, bytes);
        return LoadOptions(optionsFile, context);
    }

    // Saving must succeed; on failure the error text is printed with the expectation.
    QByteArray saveBytes(const ProjectOptions &options) const
    {
        QString error;
        EXPECT_TRUE(SaveOptions(options, optionsFile, context, &error)) << error.toStdString();
        return test::readFile(optionsFile);
    }
};

// Building from the array length keeps embedded NUL bytes, which a const char* constructor would
// cut off; N - 1 drops only the final terminator.
template <size_t N> QByteArray withNuls(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

// Returns the section header lines in file order, used to check the order sections are written in.
QByteArrayList sectionLines(const QByteArray &bytes)
{
    QByteArrayList out;
    for (const QByteArray &line : bytes.split('\n'))
        if (line.startsWith('['))
            out.append(line);
    return out;
}

} // namespace

TEST(ProjectOptionsDefaults, MissingFileGivesEveryDefault)
{
    Fixture f;
    const ProjectOptions o = LoadOptions(f.optionsFile, f.context);
    // A missing file loads as exactly the defaults for the context.
    EXPECT_TRUE(o == defaultOptions(f.context));

    EXPECT_TRUE(o.HtmlFileType.startsWith("htm,html,shtm,"));
    EXPECT_EQ(o.UseThreadNum, 3);
    EXPECT_EQ(o.GetDocProperty, 1);
    EXPECT_EQ(o.SelTemplateName, "Simple");
    EXPECT_EQ(o.OutputPath, QFile::encodeName(f.context.defaultOutputFolder));
    EXPECT_EQ(o.SelCodePage, 27);
    EXPECT_EQ(o.MySQLDatabase, "VXRWebDataDB");
    EXPECT_EQ(o.ReplaceURL, "http://www.example.com/");
    EXPECT_EQ(o.DefaultWordPassword, "123");
    EXPECT_EQ(o.ProxyPort, 8080);
    EXPECT_EQ(o.UploadNoTemplate, 1);
    EXPECT_EQ(o.TRANSLATEItems, "item(s)");
    EXPECT_TRUE(o.NoIncFileList.isEmpty());
    EXPECT_TRUE(o.IndexFolders.empty());
    EXPECT_TRUE(o.IndexWebsites.empty());
    EXPECT_TRUE(o.IndexLogins.empty());
    EXPECT_EQ(o.DefaultWebpages,
        QByteArrayList(
            { "index.htm", "index.html", "index.php", "index.asp", "Default.htm", "Default.asp" }));
    EXPECT_TRUE(o.ProjectID.isEmpty());
    EXPECT_TRUE(o.VersionName.isEmpty());

    const ResultStyle &title = o.Styles[StyleResultTitle];
    EXPECT_EQ(title.Size, 3);
    EXPECT_EQ(title.Color, 16711680);
    EXPECT_EQ(title.Underline, 1);
    EXPECT_EQ(title.Face, "Arial");
    EXPECT_EQ(o.Styles[StyleResultUrl].Color, 32768);
    EXPECT_EQ(o.Styles[StyleResultUrl].Size, 2);
    EXPECT_EQ(o.Styles[StyleHitText].Color, 3342540);
    EXPECT_EQ(o.Styles[StyleHitText].Underline, 0);
    EXPECT_EQ(o.Styles[StyleHitTitle].Underline, 1);

    // The default list is 670 characters: the 665 of the button default plus ",&amp", 5 more, as
    // the last check below states.
    EXPECT_EQ(o.ExcludedSearchWords.size(), 670);
    EXPECT_TRUE(o.ExcludedSearchWords.startsWith("a,b,c,"));
    EXPECT_TRUE(o.ExcludedSearchWords.contains(",=,\\\\,{,"));
    EXPECT_TRUE(o.ExcludedSearchWords.contains(",;,\\\",',<,>,,,.,?,/,about,"));
    EXPECT_TRUE(o.ExcludedSearchWords.endsWith(",yourself,&amp"));
    EXPECT_EQ(defaultButtonExcludedSearchWords().size(), 665);
    EXPECT_EQ(defaultButtonExcludedSearchWords() + ",&amp", o.ExcludedSearchWords);
}

TEST(ProjectOptionsDefaults, TranslatedWordingsComeFromTheLanguageFile)
{
    Fixture f;
    Translator german;
    // The language file gives Found, Next and Previous; Result Page is not in it, so that wording
    // keeps its English text.
    german.setLanguageFile(f.dir.write("German.ini",
        "[String]\nFound=Gefunden\nNext=Weiter\nPrevious=Zur\xc3\xbc"
        "ck\n"));
    f.context.translator = &german;
    const ProjectOptions o = defaultOptions(f.context);
    EXPECT_EQ(o.TRANSLATEFind, "Gefunden");
    EXPECT_EQ(o.TRANSLATENext, "Weiter");
    EXPECT_EQ(o.TRANSLATEPrevious,
        "Zur\xc3\xbc"
        "ck");
    EXPECT_EQ(o.TRANSLATEResultPage, "Result Page");
}

TEST(ProjectOptionsFile, RoundTripKeepsEveryListAndField)
{
    Fixture f;
    QDir().mkpath(f.dir.file("out"));
    ProjectOptions o = defaultOptions(f.context);
    o.HtmlFileType = "htm,html";
    o.UseThreadNum = 12;
    o.NoIncFileList = { "*.bak", "http://a.example/private/", "/srv/site/tmp" };
    o.GetDocProperty = 0;
    // The output folder exists and ends in '/', so loading keeps it unchanged and the round trip
    // compares equal.
    o.OutputPath = QFile::encodeName(f.dir.file("out")) + '/';
    o.Styles[StyleResultInfo] = { 1, "info", 1, 5, "Verdana", 3, -1, 1 };
    o.Styles[StyleHitText].Color = 0x123456;
    o.ExcludedSearchWords = "the,a,\xe4\xb8\xad";
    o.SelCodePage = 41;
    o.MySQLPassword = "my p\xc3\xa4ss=word";
    o.ReplaceURL = "https://www.example.org/site/";
    // Folders, websites and logins are saved through count keys, so each list here has more than
    // one entry to check their numbering.
    o.IndexFolders
        = { { "/srv/www", "http://a.example/" }, { "/srv/docs", "http://a.example/docs/" } };
    o.IndexWebsites
        = { { "http://b.example/", "http://mirror.example/" }, { "http://c.example/", "" } };
    o.DefaultWebpages = { "home.html", "start.php" };
    o.IndexLogins = { { "http://b.example/login", "bob", "secret" },
        { "http://c.example/", "", "" }, { "http://d.example/", "eve", "p=w;\"x\"" } };
    o.DecorateBefore = "<div>\r\n<b>Results</b>\r\n</div>";
    o.DecorateAfter = "<hr>";
    o.TRANSLATEFind = "Gefunden";
    o.TRANSLATENext = "Next";
    o.TRANSLATEPrevious = "Zur\xc3\xbc"
                          "ck";
    o.TRANSLATEItems = "";
    o.UploadFTPPassword = "ftp:secret";
    o.UploadFTPPort = 2121;
    o.AddFolderInitPath = "/home/user/www";

    const QByteArray saved = f.saveBytes(o);
    ProjectOptions loaded = LoadOptions(f.optionsFile, f.context);

    ProjectOptions expected = o;
    expected.ProjectID = {}; // written for the project-open check, not read back here
    // Saving writes the [Info] section, so the loaded copy has its name and number filled in.
    expected.VersionName = "Professional Version";
    expected.VersionNumber = "V2.82";
    EXPECT_TRUE(loaded == expected) << saved.constData();
    EXPECT_EQ(loaded.IndexLogins, expected.IndexLogins);
    EXPECT_EQ(loaded.DecorateBefore, expected.DecorateBefore);

    // Saving what was loaded writes the same file again.
    EXPECT_EQ(f.saveBytes(loaded), saved);
}

TEST(ProjectOptionsFile, SavedBytesKeepOrderAndEncodings)
{
    Fixture f;
    ProjectOptions o = defaultOptions(f.context);
    o.NoIncFileList = { "*.bak" };
    // A GetDocProperty of 5 is written as 0, as the first expected piece shows.
    o.GetDocProperty = 5;
    o.Styles[StyleResultInfo].Color = -1;
    o.MySQLPassword = "";
    o.IndexFolders = { { "/srv/a", "http://a.example/" }, { "/srv/b", "http://b.example/" } };
    o.IndexLogins = { { "http://a.example/", "bob", "secret" }, { "http://b.example/", "", "" } };
    o.DecorateBefore = "<b>\r\n</b>";
    o.DecorateAfter = "<hr>\n<p>\r"; // a Qt text edit breaks lines with LF alone
    o.TRANSLATEFind = "Gefunden";
    o.ProjectID = "pw";
    const QByteArray bytes = f.saveBytes(o);

    // Sections are written in this fixed order, with [Info] last.
    EXPECT_EQ(sectionLines(bytes),
        QByteArrayList({ "[Index]", "[Template]", "[Output]", "[Search]", "[Script]", "[Files]",
            "[Index Advanced]", "[Output Advanced]", "[Customize]", "[Info]" }));
    // NoIncFileList items count from 0 while IndexFolders and IndexLogins nodes count from 1. Each
    // line break in DecorateBefore or DecorateAfter, CRLF, LF alone or CR alone, is written as
    // "@@". Logins, ProjectID and TRANSLATE wordings are written encoded, and an empty login
    // password stays empty.
    const char *pieces[] = {
        "UseThreadNum=3\nNoIncFileListItemNum=1\nNoIncFileListItem0=*.bak\nGetDocProperty=0\nConvertTimeLimit=120\n"
        "[Template]\nSelTemplateName=Simple\n[Output]\nOutputPath=",
        "NoHorizLine=0\nSpecifyResultTitleClass=0\nResultTitleClass=\nResultTitleNoFormat=0\n"
        "ResultTitleSize=3\nResultTitleFace=Arial\nResultTitleShape=0\n"
        "ResultTitleColor=16711680\nResultTitleUnderline=1\nSpecifyResultTextClass=0\n",
        "\nResultInfoColor=-1\n",
        "\nHitTextUnderline=0\nOutputSplitData=0\n[Search]\nMatchingStrategy=0\n",
        "\n[Script]\nSelCodePage=27\n",
        "\nMySQLPassword=\nMySQLDatabase=VXRWebDataDB\n",
        "ReplaceURL=http://www.example.com/\nIndexFoldersNodeNum=2\n"
        "IndexFoldersFolder1=/srv/a\nIndexFoldersUrl1=http://a.example/\n"
        "IndexFoldersFolder2=/srv/b\nIndexFoldersUrl2=http://b.example/\n"
        "IndexWebsitesNodeNum=0\nFollowLinksOutsideFolder=0\n[Index Advanced]\n",
        "\nDefaultWebpagesItemNum=6\nDefaultWebpages0=index.htm\n",
        "\nIndexLoginNodeNum=2\nIndexLoginWebsite1=http://a.example/\nIndexLoginUser1=bob\n"
        "IndexLoginPassword1=SmG+CQws\nIndexLoginWebsite2=http://b.example/\n"
        "IndexLoginUser2=\nIndexLoginPassword2=\n[Output Advanced]\n",
        "\nDecorateBefore=<b>@@</b>\nDecorateAfter=<hr>@@<p>@@\n",
        "\nTRANSLATEFind=R2VmdW5kZW4=\n",
        "\nTRANSLATENext=TmV4dA==\n",
        "\nUploadFTPPassword=\n",
        "\n[Customize]\nProjectID=cHc=\nAddFolderInitPath=\n",
    };
    for (const char *piece : pieces)
        EXPECT_TRUE(bytes.contains(piece)) << "missing:\n"
                                           << piece << "\nin:\n"
                                           << bytes.constData();
    EXPECT_TRUE(bytes.startsWith("[Index]\nHtmlFileType=htm,html,"));
    EXPECT_TRUE(bytes.endsWith(kEncodedInfo)) << bytes.constData();
    // Every "@@" loads back as CRLF, so the LF and the lone CR both become "\r\n".
    EXPECT_EQ(LoadOptions(f.optionsFile, f.context).DecorateAfter, "<hr>\r\n<p>\r\n");
}

TEST(ProjectOptionsFile, SaveKeepsForeignLinesAndStaleEntries)
{
    Fixture f;
    // A comment before the first section, an unknown key and an unknown section must survive a
    // save.
    ProjectOptions o
        = f.loadBytes("; written by hand\n"
                      "[Index]\nCustomKey=keep me\nNoIncFileListItemNum=3\n"
                      "NoIncFileListItem0=a\nNoIncFileListItem1=b\nNoIncFileListItem2=c\n"
                      "[Extra]\nX=1\n");
    ASSERT_EQ(o.NoIncFileList, QByteArrayList({ "a", "b", "c" }));
    o.NoIncFileList = { "z" };
    f.saveBytes(o);
    // A second load and save shows the kept lines survive repeated saving.
    const QByteArray bytes = f.saveBytes(LoadOptions(f.optionsFile, f.context));

    EXPECT_TRUE(bytes.startsWith("; written by hand\n[Index]\nCustomKey=keep me\n"));
    EXPECT_TRUE(bytes.contains("NoIncFileListItemNum=1\nNoIncFileListItem0=z\n"));
    // A stale item beyond the new count is left in the file, yet the count of 1 means only "z" is
    // read back.
    EXPECT_TRUE(bytes.contains("NoIncFileListItem2=c\n"));
    EXPECT_TRUE(bytes.contains("[Extra]\nX=1\n"));
    EXPECT_EQ(LoadOptions(f.optionsFile, f.context).NoIncFileList, QByteArrayList({ "z" }));
}

TEST(ProjectOptionsFile, CountKeysGovernTheLists)
{
    Fixture f;
    // Count keys decide how many entries are read: one folder although two are present, and two
    // websites although only the second has keys.
    const ProjectOptions o = f.loadBytes("[Files]\nIndexFoldersNodeNum=1\n"
                                         "IndexFoldersFolder1=/a\nIndexFoldersUrl1=http://a/\n"
                                         "IndexFoldersFolder2=/b\nIndexFoldersUrl2=http://b/\n"
                                         "IndexWebsitesNodeNum=2\nIndexWebsitesURL2=http://w/\n"
                                         "[Index Advanced]\nDefaultWebpagesItemNum=0\n"
                                         "DefaultWebpages0=home.htm\n");
    EXPECT_EQ(o.IndexFolders, std::vector<INDEXFOLDERSNODE>({ { "/a", "http://a/" } }));
    // A listed entry whose keys are missing is an empty entry, as the count says.
    EXPECT_EQ(o.IndexWebsites, std::vector<INDEXWEBSITESNODE>({ { "", "" }, { "http://w/", "" } }));
    // A DefaultWebpages count of 0 loads the default names instead of an empty list.
    EXPECT_EQ(o.DefaultWebpages, defaultWebpageNames());
}

TEST(ProjectOptionsFile, PasswordsStoredOnWindowsDecode)
{
    Fixture f;
    const QByteArray keys = "[Script]\nMySQLPassword=c2VjcmV0\n"
                            "[Index Advanced]\nIndexLoginNodeNum=2\n"
                            "IndexLoginPassword1=SmG+CQws\nIndexLoginPassword2=\n"
                            "[Output Advanced]\nTRANSLATENext=V2VpdGVy\n"
                            "UploadFTPPassword=SmG+CQws\n";

    // With the encoded [Info], login, database and FTP passwords and the wordings are all decoded;
    // the empty second login password stays empty.
    const ProjectOptions encoded = f.loadBytes(keys + kEncodedInfo);
    EXPECT_EQ(encoded.IndexLogins[0].password, "secret");
    EXPECT_EQ(encoded.IndexLogins[1].password, "");
    EXPECT_EQ(encoded.MySQLPassword, "secret");
    EXPECT_EQ(encoded.TRANSLATENext, "Weiter");
    EXPECT_EQ(encoded.UploadFTPPassword, "secret");
    EXPECT_EQ(encoded.VersionNumber, "V2.82");

    // An old project has no "Info": only the FTP password was encrypted then.
    const ProjectOptions old = f.loadBytes(keys);
    EXPECT_EQ(old.IndexLogins[0].password, "SmG+CQws");
    EXPECT_EQ(old.MySQLPassword, "c2VjcmV0");
    EXPECT_EQ(old.TRANSLATENext, "V2VpdGVy");
    EXPECT_EQ(old.UploadFTPPassword, "secret");

    // Standard Version V2.38 also counts as the encoded format.
    const ProjectOptions standard
        = f.loadBytes(keys + "[Info]\nVersionName=Standard Version\nVersionNumber=V2.38\n");
    EXPECT_EQ(standard.MySQLPassword, "secret");
}

TEST(ProjectOptionsFile, EncodedFormatDependsOnNameAndVersion)
{
    const struct
    {
        const char *name;
        const char *number;
        bool encoded;
    } cases[] = {
        { "Professional Version", "V2.82", true },
        { "Professional Version", "V2.08", true },
        { "Professional Version", "V2.07", false },
        { "Professional Version", "V2.0", false },
        { "Standard Version", "V2.38", true },
        { "Standard Version", "V2.37", false },
        { "Standard Version", "V2.30", false },
        { "professional version", "V2.82", false },
        { "Professional Version", "", false },
        { "", "V2.82", false },
        { "Other Version", "V9.99", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(isEncodedFormat(c.name, c.number), c.encoded) << c.name << " " << c.number;
}

TEST(ProjectOptionsFile, TranslatedWordingEdgeCases)
{
    Fixture f;
    Translator german;
    german.setLanguageFile(f.dir.write("German.ini", "[String]\nFound=Gefunden\nNext=Weiter\n"));
    f.context.translator = &german;
    // Each TRANSLATE key tests one rule; Find is left out so the missing-key rule shows.
    const ProjectOptions o = f.loadBytes(QByteArray("[Output Advanced]\n"
                                                    "TRANSLATENext=Next\n"
                                                    "TRANSLATEPrevious=WnVyw7xjaw==\n"
                                                    "TRANSLATEItems=\n"
                                                    "TRANSLATEResultPage=Result Page\n"
                                                    "TRANSLATEYourSearch=Gefunden\n")
        + kEncodedInfo);
    EXPECT_EQ(o.TRANSLATENext, "Next"); // equal to the English text: never encoded
    EXPECT_EQ(o.TRANSLATEPrevious,
        "Zur\xc3\xbc"
        "ck");
    EXPECT_EQ(o.TRANSLATEItems, "");
    EXPECT_EQ(o.TRANSLATEResultPage, "Result Page");
    EXPECT_EQ(o.TRANSLATEFind, "Gefunden"); // missing: the translation, as it is
    // Only the English text is exempt from decoding, not the current translation.
    EXPECT_EQ(o.TRANSLATEYourSearch, base64Decode("Gefunden"));
}

TEST(ProjectOptionsFile, OutputPathKeepsAFolderThatIsGoneAndEndsInSlash)
{
    Fixture f;
    const QByteArray existing = QFile::encodeName(f.dir.path());
    const QByteArray fallback = QFile::encodeName(f.context.defaultOutputFolder);
    const struct
    {
        QByteArray stored;
        QByteArray loaded;
    } cases[] = {
        { existing, existing + '/' },
        { existing + '/', existing + '/' },
        { existing + "/missing", existing + "/missing/" }, // the next build makes it
        { "", fallback },
        { "C:\\Vexora\\Output\\", fallback },
    };
    for (const auto &c : cases)
        EXPECT_EQ(f.loadBytes("[Output]\nOutputPath=" + c.stored + "\n").OutputPath, c.loaded)
            << c.stored.constData();

    // A context without a default folder keeps "" rather than adding a slash to it.
    OptionsContext bare; // no default folder: never turn "" into the root folder
    EXPECT_EQ(defaultOptions(bare).OutputPath, "");
}

TEST(ProjectOptionsFile, ATemplateNameThatIsNoNameReadsAsTheDefaultWithALine)
{
    Fixture f;
    const struct
    {
        QByteArray stored;
        QByteArray loaded;
    } cases[] = {
        { "Mine", "Mine" },
        { "My set 2", "My set 2" },
        { "../../..", "Simple" },
        { "Simple/../../../home", "Simple" },
        { "/etc", "Simple" },
        { "..\\..\\x", "Simple" },
        { ".hidden", "Simple" },
        { "", "Simple" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.constData());
        test::writeFile(f.optionsFile, "[Template]\nSelTemplateName=" + c.stored + "\n");
        QStringList problems;
        EXPECT_EQ(LoadOptions(f.optionsFile, f.context, &problems).SelTemplateName, c.loaded);
        if (c.loaded == c.stored) {
            EXPECT_TRUE(problems.isEmpty());
            continue;
        }
        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(problems[0],
            QStringLiteral(
                "The template set name \"%1\" is not the name of a set: the set Simple is used.")
                .arg(QString::fromUtf8(c.stored)));
    }
    // A missing key is the default, said by nobody.
    QStringList problems;
    // The file has no [Template] key, so the default comes in silently, without a problem line.
    EXPECT_EQ(f.loadBytes("[Output]\nOutputPath=/srv/x\n").SelTemplateName, "Simple");
    EXPECT_EQ(LoadOptions(f.optionsFile, f.context, &problems).SelTemplateName, "Simple");
    EXPECT_TRUE(problems.isEmpty());
}

TEST(ProjectOptionsFile, AddressesGainATrailingSlash)
{
    Fixture f;
    const struct
    {
        QByteArray stored;
        QByteArray loaded;
    } cases[] = {
        { "http://a.example/docs", "http://a.example/docs/" },
        { "http://a.example/", "http://a.example/" },
        { "\\\\server\\share\\", "\\\\server\\share\\" },
        { "", "" },
    };
    for (const auto &c : cases) {
        const ProjectOptions o = f.loadBytes("[Files]\nReplaceURL=" + c.stored
            + "\nIndexFoldersNodeNum=1\n" + "IndexFoldersFolder1=/srv/x\nIndexFoldersUrl1="
            + c.stored + "\nIndexWebsitesNodeNum=1\nIndexWebsitesURL1=" + c.stored
            + "\nIndexWebsitesReplaceURL1=http://r.example/x\n");
        EXPECT_EQ(o.ReplaceURL, c.loaded) << c.stored.constData();
        EXPECT_EQ(o.IndexFolders.at(0).address, c.loaded) << c.stored.constData();
        EXPECT_EQ(o.IndexWebsites.at(0).address, c.loaded) << c.stored.constData();
        EXPECT_EQ(o.IndexFolders.at(0).folder, "/srv/x");
        // The replacement address is not given a slash, and the folder is kept as stored.
        EXPECT_EQ(o.IndexWebsites.at(0).replaceAddress, "http://r.example/x");
    }
}

TEST(ProjectOptionsFile, SavedFileIsPrivateAndTheFolderIsRecreated)
{
    Fixture f;
    test::writeFile(f.optionsFile, "[Index]\nUseThreadNum=4\n");
    // The file starts world-readable, so the 0600 check below shows saving resets the mode.
    QFile::setPermissions(f.optionsFile,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther);
    const ProjectOptions o = LoadOptions(f.optionsFile, f.context);
    f.saveBytes(o);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(f.optionsFile).constData(), &st), 0);
    // Only the owner may read or write the saved file.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // The project folder vanished while the project was open.
    ASSERT_TRUE(QDir(f.dir.file("Projects/site")).removeRecursively());
    QString error;
    ASSERT_TRUE(SaveOptions(o, f.optionsFile, f.context, &error)) << error.toStdString();
    EXPECT_EQ(LoadOptions(f.optionsFile, f.context).UseThreadNum, 4);
    ASSERT_EQ(::stat(QFile::encodeName(f.optionsFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// The error is the system's text alone: the caller wraps it in its own
// "Write file '%s' failure! \n%s", so it must not name the file a second time.
TEST(ProjectOptionsFile, SaveReportsWhyItFailed)
{
    Fixture f;
    const QString blocker = f.dir.write("plain-file", "x");
    QString error;
    // The file's parent would have to be a directory under a regular file, so the save fails with
    // the system text for ENOTDIR.
    EXPECT_FALSE(
        SaveOptions(defaultOptions(f.context), blocker + "/site/Options.ini", f.context, &error));
    EXPECT_EQ(error, fs::errorText(ENOTDIR));

    // Options.ini itself is a folder: loading gives defaults, saving fails cleanly.
    QDir().mkpath(f.optionsFile);
    EXPECT_TRUE(LoadOptions(f.optionsFile, f.context) == defaultOptions(f.context));
    error.clear();
    EXPECT_FALSE(SaveOptions(defaultOptions(f.context), f.optionsFile, f.context, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains("Options.ini")) << error.toStdString();
    EXPECT_FALSE(error.contains("failure")) << error.toStdString();
}

TEST(ProjectOptionsFile, DamagedFilesGiveDefaults)
{
    Fixture f;
    const ProjectOptions defaults = defaultOptions(f.context);

    ProjectOptions full = defaults;
    full.UseThreadNum = 7;
    full.IndexLogins = { { "http://a.example/", "bob", "secret" } };
    const QByteArray saved = f.saveBytes(full);
    // indexOf + 5 keeps "Outpu", so the file ends partway through the OutputPath key. Values
    // before it load and everything after it, logins included, is lost.
    const QByteArray truncated = saved.left(saved.indexOf("OutputPath=") + 5);

    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(20240517);
    QByteArray noise(8192, Qt::Uninitialized);
    for (char &c : noise)
        c = char(random() & 0xFF);

    const struct
    {
        const char *name;
        QByteArray bytes;
        std::function<void(const ProjectOptions &)> check;
    } cases[] = {
        { "empty", "", [&](const ProjectOptions &o) { EXPECT_TRUE(o == defaults); } },
        { "random bytes", noise, [&](const ProjectOptions &o) { EXPECT_TRUE(o == defaults); } },
        { "unterminated section", "[Index\nUseThreadNum",
            [&](const ProjectOptions &o) { EXPECT_TRUE(o == defaults); } },
        { "keys before any section", "UseThreadNum=9\nSelTemplateName=X\n",
            [&](const ProjectOptions &o) { EXPECT_TRUE(o == defaults); } },
        { "truncated", truncated,
            [&](const ProjectOptions &o) {
                EXPECT_EQ(o.UseThreadNum, 7);
                EXPECT_EQ(o.OutputPath, defaults.OutputPath);
                EXPECT_TRUE(o.IndexLogins.empty());
            } },
        { "NUL bytes", withNuls("[Index]\nUseThreadNum=5\0junk\nHtmlFileType=\0abc\n"),
            [&](const ProjectOptions &o) {
                EXPECT_EQ(o.UseThreadNum, 5);
                EXPECT_EQ(o.HtmlFileType, "");
            } },
        { "not numbers",
            "[Index]\nUseThreadNum=abc\n[Output Advanced]\nUploadFTPPort=x21\n"
            "[Files]\nIndexFoldersNodeNum=two\n",
            [&](const ProjectOptions &o) {
                // Text that is not a number reads as 0, not as the default, and a node count of 0
                // gives an empty list.
                EXPECT_EQ(o.UseThreadNum, 0);
                EXPECT_EQ(o.UploadFTPPort, 0);
                EXPECT_TRUE(o.IndexFolders.empty());
            } },
        { "negative counts",
            "[Index]\nNoIncFileListItemNum=-5\nNoIncFileListItem0=a\n"
            "[Files]\nIndexWebsitesNodeNum=-1\n"
            "[Index Advanced]\nDefaultWebpagesItemNum=-3\nIndexLoginNodeNum=-2147483648\n",
            [&](const ProjectOptions &o) {
                // Negative counts give empty lists; for DefaultWebpages that means the default
                // names, as with a count of 0.
                EXPECT_TRUE(o.NoIncFileList.isEmpty());
                EXPECT_TRUE(o.IndexWebsites.empty());
                EXPECT_TRUE(o.IndexLogins.empty());
                EXPECT_EQ(o.DefaultWebpages, defaultWebpageNames());
            } },
        { "huge counts",
            "[Index]\nNoIncFileListItemNum=2147483647\nNoIncFileListItem0=a\n"
            "[Index Advanced]\nIndexLoginNodeNum=99999999999\nIndexLoginWebsite1=http://w/\n",
            [&](const ProjectOptions &o) {
                // Counts far beyond the entries present are bounded; the lists hold at most two
                // entries and begin with the entries that are present.
                ASSERT_FALSE(o.NoIncFileList.isEmpty());
                EXPECT_LE(o.NoIncFileList.size(), 2);
                EXPECT_EQ(o.NoIncFileList[0], "a");
                ASSERT_FALSE(o.IndexLogins.empty());
                EXPECT_LE(o.IndexLogins.size(), 2u);
                EXPECT_EQ(o.IndexLogins[0].website, "http://w/");
            } },
        { "invalid Base64",
            QByteArray("[Script]\nMySQLPassword=!!!!\n[Index Advanced]\nIndexLoginNodeNum=1\n"
                       "IndexLoginPassword1=@@@\n[Output Advanced]\nTRANSLATENext=%%%\n"
                       "UploadFTPPassword=*\n")
                + kEncodedInfo,
            [&](const ProjectOptions &o) {
                // Values that are not valid Base64 in an encoded-format file load as empty.
                EXPECT_EQ(o.MySQLPassword, "");
                EXPECT_EQ(o.IndexLogins.at(0).password, "");
                EXPECT_EQ(o.TRANSLATENext, "");
                EXPECT_EQ(o.UploadFTPPassword, "");
            } },
        { "character set outside the table", "[Script]\nSelCodePage=42\n",
            [&](const ProjectOptions &o) { EXPECT_EQ(o.SelCodePage, 27); } },
        { "negative character set", "[Script]\nSelCodePage=-1\n",
            [&](const ProjectOptions &o) { EXPECT_EQ(o.SelCodePage, 27); } },
        { "UTF-16 works as UTF-8", "[Script]\nSelCodePage=28\n",
            [&](const ProjectOptions &o) { EXPECT_EQ(o.SelCodePage, kUtf8CharsetRow); } },
        { "UTF-7 works as UTF-8", "[Script]\nSelCodePage=30\n",
            [&](const ProjectOptions &o) { EXPECT_EQ(o.SelCodePage, kUtf8CharsetRow); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(f.loadBytes(c.bytes));
    }
}

TEST(CharsetTable, RowsAndDefaults)
{
    // The table has 42 rows, numbered 0 to 41.
    ASSERT_EQ(CharsetTable.size(), 42u);
    EXPECT_STREQ(CharsetTable[0].name, "DIN_66003");
    EXPECT_EQ(CharsetTable[0].codePage, 20106);
    EXPECT_STREQ(CharsetTable[14].name, "iso-2022-jp");
    EXPECT_EQ(CharsetTable[14].codePage, 50222);
    EXPECT_STREQ(CharsetTable[16].description, "Western Alphabet");
    EXPECT_EQ(CharsetTable[31].codePage, 65001);
    EXPECT_STREQ(CharsetTable[41].name, "x-euc");
    std::set<int> codePages;
    for (const MYCHARSET &row : CharsetTable)
        codePages.insert(row.codePage);
    // No two rows share a code page.
    EXPECT_EQ(codePages.size(), 42u); // each row its own code page
    // charsetRow gives row 16 for an out-of-range index, unlike LoadOptions, which uses the
    // context default.
    EXPECT_EQ(&charsetRow(42), &CharsetTable[16]);
    EXPECT_EQ(&charsetRow(-1), &CharsetTable[16]);

    const std::set<int> eastAsian = { 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 26, 27, 41 };
    // The range runs one past each end of the table, so out-of-range rows must not count as East
    // Asian.
    for (int row = -1; row <= 42; ++row)
        EXPECT_EQ(isEastAsianRow(row), eastAsian.count(row) == 1) << row;

    const struct
    {
        quint16 langId;
        int row;
    } cases[] = { { 0x0401, 22 }, { 0x4001, 22 }, { 0x2C01, 22 }, { 0x0404, 5 }, { 0x0C04, 5 },
        { 0x0408, 23 }, { 0x040D, 24 }, { 0x0411, 27 }, { 0x0812, 26 }, { 0x0814, 1 },
        { 0x081D, 2 }, { 0x041E, 40 }, { 0x041F, 35 }, { 0x1004, 8 }, { 0x0804, 8 }, { 0x042A, 39 },
        { 0x0409, 16 }, { 0x0407, 16 }, { 0x1404, 16 }, { 0x4401, 16 } };
    for (const auto &c : cases) {
        // Each language ID maps to the listed row when the locale is not UTF-8; a UTF-8 locale
        // always gives row 31.
        EXPECT_EQ(defaultSelCodePage(SystemLocale { .langId = c.langId, .utf8 = false }), c.row)
            << std::hex << c.langId;
        EXPECT_EQ(defaultSelCodePage(SystemLocale { .langId = c.langId, .utf8 = true }), 31) << std::hex << c.langId;
    }
    // A locale name with an EUC-JP encoding gives row 27.
    EXPECT_EQ(defaultSelCodePage(SystemLocale::fromName("ja_JP.EUC-JP")), 27);
}
