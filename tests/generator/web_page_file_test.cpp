/*
 * Tests the round trip of a web page file. DecodeWebPage finds a page's character set and line
 * break and gives its text with every break as "\n". EncodeWebPage turns edited text back into
 * bytes of that set and break, or gives nullopt when a character cannot be written. LoadWebPage
 * and SaveWebPage read a file and write it back, keeping a .bak copy and the file's access rights.
 * The save tests show that a failed save leaves the old page whole and that a symbolic link at the
 * page's or the copy's name is replaced, not written through.
 */
#include "generator/WebPageFile.h"
#include "platform/Translator.h"
#include "support/FileLimits.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::build;

namespace {

// The cases show the order of choice: a byte-order mark first, then a declaration in a meta tag, a
// PHP header call or an XML declaration, and otherwise UTF-8 when the bytes are valid UTF-8 and
// ISO-8859-1 when they are not. A declared UTF-8 with invalid bytes and a declared UTF-16 in
// single-byte text are both overruled, and an unknown name is ignored. The line break is the most
// frequent one, or "\n" when there is none.
TEST(WebPageText, KeepsCharacterSetLineBreaksAndEveryByte)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        QByteArray charset;
        QByteArray lineBreak;
        QString text;
        bool sameBytes = true; // false where a lone line break takes the page's own
    } cases[] = {
        { "UTF-8 with LF", "<p>caf\xC3\xA9\xC2\xA0x</p>\n<p>2</p>\n", "UTF-8", "\n",
            QStringLiteral("<p>café\u00A0x</p>\n<p>2</p>\n") },
        { "CR LF, no final break", "<p>1</p>\r\n<p>2</p>", "UTF-8", "\r\n",
            QStringLiteral("<p>1</p>\n<p>2</p>") },
        { "CR only", "a\rb\r", "UTF-8", "\r", QStringLiteral("a\nb\n") },
        { "mostly CR LF", "a\r\nb\r\nc\nd", "UTF-8", "\r\n", QStringLiteral("a\nb\nc\nd"), false },
        { "declared Latin-1", "<meta charset=\"iso-8859-1\">\ncaf\xE9\n", "ISO-8859-1", "\n",
            QStringLiteral("<meta charset=\"iso-8859-1\">\ncafé\n") },
        { "http-equiv windows-1252",
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\n\x80 "
            "5\n",
            "WINDOWS-1252", "\n",
            QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                           "charset=windows-1252\">\n€ 5\n") },
        { "PHP header Shift_JIS",
            "<?php header('Content-Type: text/html; charset=Shift_JIS'); ?>\n\x93\xFA\x96\x7B\n",
            "SHIFT_JIS", "\n",
            QStringLiteral(
                "<?php header('Content-Type: text/html; charset=Shift_JIS'); ?>\n日本\n") },
        { "XML declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n\xA4\n",
            "ISO-8859-15", "\n",
            QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n€\n") },
        { "UTF-8 byte-order mark", "\xEF\xBB\xBF<p>\xC3\xA9</p>\n", "UTF-8", "\n",
            QStringLiteral("<p>é</p>\n") },
        { "UTF-16 byte-order mark", QByteArray("\xFF\xFE<\0p\0>\0\r\0\n\0", 12), "UTF-16LE", "\r\n",
            QStringLiteral("<p>\n") },
        { "no declaration, not UTF-8", "caf\xE9\n", "ISO-8859-1", "\n", QStringLiteral("café\n") },
        { "declared UTF-8, broken bytes", "<meta charset=utf-8>\n\xFF\xC3\n", "ISO-8859-1", "\n",
            QStringLiteral("<meta charset=utf-8>\n\u00FF\u00C3\n") },
        { "unknown set name", "<meta charset=\"x-nothing\">\n\xC3\xA9\n", "UTF-8", "\n",
            QStringLiteral("<meta charset=\"x-nothing\">\né\n") },
        { "UTF-16 named in ASCII bytes", "<meta charset=\"utf-16\">\n", "UTF-8", "\n",
            QStringLiteral("<meta charset=\"utf-16\">\n") },
        { "empty", "", "UTF-8", "\n", QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Encoding the decoded text unchanged gives back the exact input bytes, byte-order mark
        // included, except where a minority line break is rewritten as the page's own.
        const WebPageText page = DecodeWebPage(c.bytes);
        EXPECT_EQ(page.charset, c.charset);
        EXPECT_EQ(page.lineBreak, c.lineBreak);
        EXPECT_EQ(page.text, c.text);
        if (c.sameBytes) {
            EXPECT_EQ(EncodeWebPage(page, page.text), c.bytes);
        }
    }
}

// Text inserted after decoding uses "\n"; encoding writes each one as the page's "\r\n" and stores
// the characters in the page's declared set.
TEST(WebPageText, InsertedCodeTakesThePagesLineBreaksAndCharacterSet)
{
    const WebPageText page
        = DecodeWebPage("<meta charset=\"iso-8859-1\">\r\n<body>caf\xE9\r\n</body>\r\n");
    QString text = page.text;
    text.insert(
        text.indexOf(QLatin1String("</body>")), QStringLiteral("<form name=formSear>\n</form>\n"));
    EXPECT_EQ(EncodeWebPage(page, text),
        QByteArray("<meta charset=\"iso-8859-1\">\r\n<body>caf\xE9\r\n<form "
                   "name=formSear>\r\n</form>\r\n</body>\r\n"));
    // A character the page's set cannot hold is never written as something else.
    EXPECT_EQ(EncodeWebPage(page, text + QStringLiteral("日本")), std::nullopt);
    // A lone surrogate cannot be written even in UTF-8, which is the set "a" decodes as.
    EXPECT_EQ(EncodeWebPage(DecodeWebPage("a"), QString(QChar(0xD800))), std::nullopt);
}

class SaveWebPageTest : public ::testing::Test
{
protected:
    // Loads the page first so that SaveWebPage gets its character set and line break; a load
    // failure puts its reason in message, so either failure reads the same way.
    bool save(const QString &path, const QString &text)
    {
        WebPageText page;
        QString why;
        if (!LoadWebPage(path, &page, &why)) {
            message = why;
            return false;
        }
        return SaveWebPage(path, page, text, english, &message);
    }
    QStringList folderEntries() const
    {
        // Hidden entries are listed too, so a leftover file whose name starts with a dot would
        // show up.
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    test::TempDir dir;
    Translator english;
    QString message;
};

// After two saves, the .bak holds the text of the first save, not the original page, so only the
// latest previous version is kept; the 0640 mode set with chmod survives both saves.
TEST_F(SaveWebPageTest, KeepsTheLatestPreviousVersionAndTheAccessRights)
{
    const QString path = dir.write(QStringLiteral("page.html"), "<body>\n</body>\n");
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(chmod(name.constData(), 0640), 0);
    ASSERT_TRUE(save(path, QStringLiteral("<body>\none\n</body>\n"))) << message.toStdString();
    ASSERT_TRUE(save(path, QStringLiteral("<body>\ntwo\n</body>\n"))) << message.toStdString();
    EXPECT_EQ(test::readFile(path), "<body>\ntwo\n</body>\n");
    EXPECT_EQ(test::readFile(path + QStringLiteral(".bak")), "<body>\none\n</body>\n");
    struct stat info
    {
    };
    ASSERT_EQ(stat(name.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // No other file, temporary or backup, is left in the folder.
    EXPECT_EQ(folderEntries(), (QStringList { "page.html", "page.html.bak" }));
}

// Three failures on the same page file, in order; each must leave its content as it was.
TEST_F(SaveWebPageTest, AFailedSaveLeavesTheOldPageWhole)
{
    const QByteArray old = "<meta charset=\"iso-8859-1\">\n<body>\n</body>\n";
    const QString path = dir.write(QStringLiteral("page.html"), old);
    {
        SCOPED_TRACE("a character the page cannot hold: nothing written");
        // The encoding check comes before any file is touched, so not even a .bak appears.
        EXPECT_FALSE(save(path, QStringLiteral("<body>日本</body>")));
        EXPECT_TRUE(message.contains(QLatin1String("ISO-8859-1"))) << message.toStdString();
        EXPECT_EQ(folderEntries(), QStringList { "page.html" });
    }
    {
        SCOPED_TRACE("the backup cannot be made: a folder stands in its place");
        // A folder with the backup's name makes the copy fail before the page is written.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("page.html.bak")));
        EXPECT_FALSE(save(path, QStringLiteral("<body>new</body>")));
        EXPECT_TRUE(message.startsWith(
            QStringLiteral("Backup file '%1' to '%1.bak' failure! \n").arg(path)))
            << message.toStdString();
        // The folder is removed so the next case can make its backup.
        ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("page.html.bak")));
    }
    {
        SCOPED_TRACE("the disk fills while the new page is written");
        // About 5000 bytes against a 1000-byte write limit, so the write fails partway.
        const QString big = QStringLiteral("<body>") + QString(5000, QLatin1Char('x'))
            + QStringLiteral("</body>");
        bool saved = true;
        {
            test::FileSizeLimit limit(1000);
            saved = save(path, big);
        }
        EXPECT_FALSE(saved);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Write file '%1' failure!").arg(path)))
            << message.toStdString();
        // The .bak made before the write stays; a partial page or a temporary file would show up
        // as a third entry.
        EXPECT_EQ(folderEntries(), (QStringList { "page.html", "page.html.bak" }))
            << "no half-written file is left";
    }
    EXPECT_EQ(test::readFile(path), old);
}

// In the first case the backup's name is a link to a file outside the site; in the second the page
// itself is a link. Saving replaces the link with an ordinary file, leaves the link's target
// unchanged, and gives a notice naming the replaced link.
TEST_F(SaveWebPageTest, ALinkPlantedWhereTheCopyOrThePageGoesIsReplacedNotFollowed)
{
    const QString outside = dir.write(QStringLiteral("home/.bashrc"), "the owner's shell\n");
    const QString elsewhere
        = dir.write(QStringLiteral("home/draft.html"), "<body>\ndraft\n</body>\n");
    const struct
    {
        const char *name;
        const char *linked; // the name in the page's folder that is a link
        QString to;
        QByteArray oldPage;
    } cases[] = {
        { "the copy's name leads to the owner's file", "page.html.bak", outside,
            "<body>\n</body>\n" },
        { "the page itself leads elsewhere", "page.html", elsewhere, "<body>\ndraft\n</body>\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString site = dir.file(QStringLiteral("site"));
        QDir(site).removeRecursively();
        const QString path = site + QStringLiteral("/page.html");
        // When the page itself is the link, it must not be written first, since the link takes
        // that name.
        if (QLatin1String(c.linked) != QLatin1String("page.html"))
            dir.write(QStringLiteral("site/page.html"), "<body>\n</body>\n");
        QDir().mkpath(site);
        const QString link = site + QLatin1Char('/') + QLatin1String(c.linked);
        ASSERT_TRUE(QFile::link(c.to, link));

        WebPageText page;
        // Loading follows the link, so in the second case the old page, and thus the backup, holds
        // the draft's content.
        ASSERT_TRUE(LoadWebPage(path, &page, &message));
        QString notice;
        ASSERT_TRUE(SaveWebPage(
            path, page, QStringLiteral("<body>\nnew\n</body>\n"), english, &message, &notice))
            << message.toStdString();

        EXPECT_EQ(notice, ReplacedLinkNotice(english, link));
        EXPECT_TRUE(notice.contains(QLatin1String("was a symbolic link"))) << notice.toStdString();
        EXPECT_EQ(test::readFile(outside), "the owner's shell\n");
        EXPECT_EQ(test::readFile(elsewhere), "<body>\ndraft\n</body>\n");
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_EQ(test::readFile(path), "<body>\nnew\n</body>\n");
        EXPECT_EQ(test::readFile(path + QStringLiteral(".bak")), c.oldPage);
    }
}

// A missing file and a folder both fail to open for reading, with the same message.
TEST_F(SaveWebPageTest, APageThatCannotBeReadSaysSo)
{
    for (const QString &path : { dir.file(QStringLiteral("missing.html")), dir.path() }) {
        WebPageText page;
        EXPECT_FALSE(LoadWebPage(path, &page, &message));
        EXPECT_EQ(message,
            QStringLiteral("Open file '%1' for read failure! Please retry later.").arg(path));
    }
}

} // namespace
