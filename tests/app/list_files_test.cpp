#include "app/ListFileCommands.h"
#include "app/ListFiles.h"
#include "support/FileLimits.h"
#include "support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vexora;

namespace {

// Export and import the list through a real file; returns the file's bytes.
template <typename List, typename Export, typename Import>
QByteArray roundTrip(const List &list, Export exportList, Import importList, List &back)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("list.txt"));
    QString error;
    EXPECT_TRUE(exportList(path, list, &error)) << error.toStdString();
    EXPECT_TRUE(importList(path, back, &error)) << error.toStdString();
    return test::readFile(path);
}

template <typename List, typename Import>
List imported(const QByteArray &file, Import importList, List list = {})
{
    test::TempDir dir;
    QString error;
    EXPECT_TRUE(importList(dir.write(QStringLiteral("list.txt"), file), list, &error))
        << error.toStdString();
    return list;
}

mode_t modeOf(const QString &path)
{
    struct stat info = {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode & 0777;
}

} // namespace

TEST(ListFiles, RoundTripsOfTheFourLists)
{
    const QByteArrayList noIndex { "/srv/www/private", "*.bak", "http://a/tmp/" };
    QByteArrayList noIndexBack;
    EXPECT_EQ(roundTrip(noIndex, exportNoIndexList, importNoIndexList, noIndexBack),
        "/srv/www/private\n*.bak\nhttp://a/tmp/\n");
    EXPECT_EQ(noIndexBack, noIndex);

    // The file holds the addresses only.
    const std::vector<INDEXWEBSITESNODE> sites { { "http://a/", "http://mirror/" },
        { "https://b/docs/", "" } };
    std::vector<INDEXWEBSITESNODE> sitesBack;
    EXPECT_EQ(roundTrip(sites, exportWebsiteList, importWebsiteList, sitesBack),
        "http://a/\nhttps://b/docs/\n");
    EXPECT_EQ(sitesBack,
        (std::vector<INDEXWEBSITESNODE> { { "http://a/", "" }, { "https://b/docs/", "" } }));

    const std::vector<INDEXFOLDERSNODE> folders { { "/srv/www", "http://a/" },
        { "C:\\My Documents\\site", "http://b/" }, { "/home/u/My Site", "" } };
    std::vector<INDEXFOLDERSNODE> foldersBack;
    EXPECT_EQ(roundTrip(folders, exportFolderList, importFolderList, foldersBack),
        "/srv/www http://a/\nC:\\My Documents\\site http://b/\n/home/u/My Site \n");
    EXPECT_EQ(foldersBack, folders);

    const std::vector<INDEXLOGINNODE> logins { { "http://a/", "ann", "s3cret" },
        { "https://b/x/", "bob", "" } };
    std::vector<INDEXLOGINNODE> loginsBack;
    EXPECT_EQ(roundTrip(logins, exportLoginList, importLoginList, loginsBack),
        "http://a/ || ann || s3cret\nhttps://b/x/ || bob || \n");
    EXPECT_EQ(loginsBack, logins);
}

TEST(ListFiles, ImportSkipsBlankBareAndDuplicateLines)
{
    const QByteArray file = "  *.bak \r\n\r\nhttp://\r\n \t\r\n*.bak\r\nhttp://a/\r\n/srv/x";
    EXPECT_EQ(imported(file, importNoIndexList, QByteArrayList { "http://a/" }),
        QByteArrayList({ "http://a/", "*.bak", "/srv/x" }));

    // Web addresses must hold "://".
    const std::vector<INDEXWEBSITESNODE> sites
        = imported("www.a.com/\r\nhttp://\r\nhttp://b/\r\n  http://b/  \r\nhttps://c/\n",
            importWebsiteList, std::vector<INDEXWEBSITESNODE> { { "https://c/", "http://r/" } });
    EXPECT_EQ(sites,
        (std::vector<INDEXWEBSITESNODE> { { "https://c/", "http://r/" }, { "http://b/", "" } }));
}

TEST(ListFiles, FolderLines)
{
    const struct
    {
        QByteArray line;
        INDEXFOLDERSNODE folder;
    } cases[] = {
        { "/srv/www", { "/srv/www", "" } },
        { "C:\\site  http://a/ ", { "C:\\site", "http://a/" } },
        { "C:\\Program Files\\site http://a/", { "C:\\Program Files\\site", "http://a/" } },
        { "/home/u/My Site", { "/home/u/My Site", "" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(imported<std::vector<INDEXFOLDERSNODE>>(c.line + "\r\n", importFolderList),
            std::vector<INDEXFOLDERSNODE> { c.folder });
    }

    // A folder already listed is not added again, whatever its address.
    EXPECT_EQ(imported("/srv/www http://other/\n/srv/web\n", importFolderList,
                  std::vector<INDEXFOLDERSNODE> { { "/srv/www", "http://a/" } }),
        (std::vector<INDEXFOLDERSNODE> { { "/srv/www", "http://a/" }, { "/srv/web", "" } }));
}

TEST(ListFiles, LoginLines)
{
    const struct
    {
        QByteArray line;
        std::vector<INDEXLOGINNODE> logins;
    } cases[] = {
        { "http://a/||ann||pw", { { "http://a/", "ann", "pw" } } },
        { " http://a/ ||  ann ||  p w  ", { { "http://a/", "ann", "p w" } } },
        { "http://a/ || ann || p||w", { { "http://a/", "ann", "p||w" } } },
        { "http://a/ || ann", { { "http://a/", "ann", "" } } },
        { "http://a/", { { "http://a/", "", "" } } },
        { "www.a.com || ann || pw", {} },
        { "|| ann || pw", {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(
            imported<std::vector<INDEXLOGINNODE>>(c.line + "\r\n", importLoginList), c.logins);
    }
}

TEST(ListFiles, SameLoginFileImportedTwiceAddsEachAddressOnce)
{
    test::TempDir dir;
    const QString path = dir.write(QStringLiteral("logins.txt"),
        "http://a/ || ann || 1\r\nhttp://b/ || bob || 2\r\nhttp://a/ || amy || 3\r\n");
    std::vector<INDEXLOGINNODE> logins;
    QString error;
    ASSERT_TRUE(importLoginList(path, logins, &error));
    ASSERT_TRUE(importLoginList(path, logins, &error));
    EXPECT_EQ(logins,
        (std::vector<INDEXLOGINNODE> { { "http://a/", "ann", "1" }, { "http://b/", "bob", "2" } }));
}

TEST(ListFiles, LoginFileIsReadableByItsOwnerOnly)
{
    test::TempDir dir;
    const mode_t oldMask = umask(022);
    const QString fresh = dir.file(QStringLiteral("fresh.txt"));
    const QString existing = dir.write(QStringLiteral("existing.txt"), "old\n");
    ASSERT_EQ(chmod(QFile::encodeName(existing).constData(), 0644), 0);
    const std::vector<INDEXLOGINNODE> logins { { "http://a/", "ann", "pw" } };
    QString error;
    EXPECT_TRUE(exportLoginList(fresh, logins, &error)) << error.toStdString();
    EXPECT_TRUE(exportLoginList(existing, logins, &error)) << error.toStdString();
    EXPECT_TRUE(exportNoIndexList(dir.file(QStringLiteral("plain.txt")), { "x" }, &error));
    umask(oldMask);

    EXPECT_EQ(modeOf(fresh), 0600u);
    EXPECT_EQ(modeOf(existing), 0600u);
    EXPECT_EQ(test::readFile(existing), "http://a/ || ann || pw\n");
    EXPECT_EQ(modeOf(dir.file(QStringLiteral("plain.txt"))), 0644u);
}

TEST(ListFiles, FailuresReportTheReasonAndChangeNothing)
{
    test::TempDir dir;
    QString error;
    EXPECT_FALSE(exportFolderList(
        dir.file(QStringLiteral("missing/list.txt")), { { "/srv/www", "http://a/" } }, &error));
    EXPECT_FALSE(error.isEmpty());

    // A disk that fills up mid-way leaves the earlier export as it was.
    error.clear();
    const QString path = dir.write(QStringLiteral("list.txt"), "*.bak\n");
    {
        test::FileSizeLimit limit(100);
        EXPECT_FALSE(exportNoIndexList(path, { QByteArray(500, 'x') }, &error));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(test::readFile(path), "*.bak\n");

    error.clear();
    QByteArrayList entries { "kept" };
    EXPECT_FALSE(importNoIndexList(dir.file(QStringLiteral("missing.txt")), entries, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(entries, QByteArrayList { "kept" });
}

TEST(ListFiles, CaptionsLoseTheirAccessKeysAndDots)
{
    const struct
    {
        const char *text, *caption;
    } cases[] = {
        { "&Import", "Import" },
        { "Add Wildcard &Item...", "Add Wildcard Item" },
        { "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\xAE\xE8\xBF\xBD\xE5\x8A\xA0(&A)...",
            "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\xAE\xE8\xBF\xBD\xE5\x8A\xA0" },
        { "\xE6\x89\x93\xE5\xBC\x80 (&O)", "\xE6\x89\x93\xE5\xBC\x80" },
        { "Save (draft)", "Save (draft)" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(plainCaption(QString::fromUtf8(c.text)), QString::fromUtf8(c.caption)) << c.text;
}
