#include "app/AddressHistory.h"
#include "support/FileLimits.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace vexora;

namespace {

template <size_t N> QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

QByteArray text(qsizetype length)
{
    QByteArray out(length, 'x');
    for (qsizetype i = 0; i < length; ++i)
        out[i] = char('a' + i % 26);
    return out;
}

QByteArrayList numbered(int count)
{
    QByteArrayList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(QByteArray::number(i));
    return out;
}

QByteArray written(const test::TempDir &dir, const AddressHistory &history)
{
    QString error;
    const QString path = dir.file(kFolderHistoryFileName);
    EXPECT_TRUE(writeFolderHistory(path, history, &error)) << error.toStdString();
    return test::readFile(path);
}

} // namespace

TEST(AddressHistoryFile, FolderHistoryFixture)
{
    test::TempDir dir;
    // reserved, selected 1, two entries
    const QByteArray file = bytes("\x00\x00\x00\x00"
                                  "\x01\x00\x00\x00"
                                  "\x02\x00"
                                  "\x07"
                                  "C:\\site"
                                  "\x09"
                                  "http://a/");
    const AddressHistory history { 1, 0, { "C:\\site", "http://a/" } };
    EXPECT_EQ(written(dir, history), file);

    // The reserved value is ignored when read.
    QByteArray withReserved = file;
    withReserved[0] = '\x2a';
    withReserved[3] = '\x80';
    EXPECT_EQ(readFolderHistory(dir.write("other.log", withReserved)), history);
    EXPECT_EQ(readFolderHistory(dir.file(kFolderHistoryFileName)), history);
}

TEST(AddressHistoryFile, AddressHistoryFixture)
{
    test::TempDir dir;
    // reserved, selected -1, check box ticked, one entry, then an empty one
    const QByteArray file = bytes("\x00\x00\x00\x00"
                                  "\xff\xff\xff\xff"
                                  "\x01\x00\x00\x00"
                                  "\x02\x00"
                                  "\x0d"
                                  "https://h/a/b"
                                  "\x00");
    const AddressHistory history { -1, 1, { "https://h/a/b", "" } };
    const QString path = dir.file(kAddressHistoryFileName);
    QString error;
    ASSERT_TRUE(writeAddressHistory(path, history, &error)) << error.toStdString();
    EXPECT_EQ(test::readFile(path), file);
    EXPECT_EQ(readAddressHistory(path), history);
}

TEST(AddressHistoryFile, EntryLengthEncoding)
{
    const struct
    {
        qsizetype length;
        QByteArray prefix;
    } cases[] = {
        { 0, bytes("\x00") },
        { 254, bytes("\xfe") },
        { 255, bytes("\xff\xff\x00") },
        { 65533, bytes("\xff\xfd\xff") },
        { 65534, bytes("\xff\xff\xff\xfe\xff\x00\x00") },
        { 70000, bytes("\xff\xff\xff\x70\x11\x01\x00") },
    };
    test::TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        const AddressHistory history { 0, 0, { text(c.length), "after" } };
        const QByteArray expected = bytes("\0\0\0\0\0\0\0\0\x02\x00") + c.prefix + text(c.length)
            + bytes("\x05") + "after";
        EXPECT_EQ(written(dir, history), expected);
        EXPECT_EQ(readFolderHistory(dir.file(kFolderHistoryFileName)), history);
    }
}

TEST(AddressHistoryFile, EntryCountEncoding)
{
    const struct
    {
        int count;
        QByteArray prefix;
    } cases[] = {
        { 0, bytes("\x00\x00") },
        { 65534, bytes("\xfe\xff") },
        { 65535, bytes("\xff\xff\xff\xff\x00\x00") },
        { 70000, bytes("\xff\xff\x70\x11\x01\x00") },
    };
    test::TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        const AddressHistory history { 3, 0, numbered(c.count) };
        const QByteArray file = written(dir, history);
        EXPECT_EQ(file.mid(8, c.prefix.size()), c.prefix);
        if (c.count > 0) {
            EXPECT_EQ(file.mid(8 + c.prefix.size(), 2), QByteArray(1, '\x01') + '0');
        }
        EXPECT_EQ(readFolderHistory(dir.file(kFolderHistoryFileName)), history);
    }
}

TEST(AddressHistoryFile, DamagedFilesGiveAnEmptyHistory)
{
    test::TempDir dir;
    const AddressHistory empty;
    EXPECT_EQ(readAddressHistory(dir.file("missing.log")), empty);

    const QString path = dir.file(kAddressHistoryFileName);
    QString error;
    ASSERT_TRUE(writeAddressHistory(path, { 0, 1, { "http://a/", text(300) } }, &error));
    const QByteArray whole = test::readFile(path);
    for (qsizetype size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(readAddressHistory(dir.write("short.log", whole.left(size))), empty);
    }

    const struct
    {
        const char *name;
        QByteArray file;
    } bogus[] = {
        { "32-bit count of four billion", bytes("\0\0\0\0\0\0\0\0\xff\xff\xff\xff\xff\xff\x00") },
        { "32-bit length of four billion",
            bytes("\0\0\0\0\0\0\0\0\x01\x00\xff\xff\xff\xff\xff\xff\xffxyz") },
        { "16-bit length beyond the end", bytes("\0\0\0\0\0\0\0\0\x01\x00\xff\x00\x01xyz") },
    };
    for (const auto &c : bogus) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readFolderHistory(dir.write("bogus.log", c.file)), empty);
    }
}

TEST(AddressHistoryFile, FailedWriteKeepsTheOldHistory)
{
    test::TempDir dir;
    const QString path = dir.file(kFolderHistoryFileName);
    const AddressHistory old { 0, 0, { "http://old/" } };
    QString error;
    ASSERT_TRUE(writeFolderHistory(path, old, &error));
    {
        test::FileSizeLimit limit(1000);
        EXPECT_FALSE(writeFolderHistory(path, { 0, 0, { text(5000) } }, &error));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFolderHistory(path), old);

    // A missing Logs folder is made.
    const QString nested = dir.file(QStringLiteral("Logs/") + kFolderHistoryFileName);
    EXPECT_TRUE(writeFolderHistory(nested, old, &error)) << error.toStdString();
    EXPECT_EQ(readFolderHistory(nested), old);
}

TEST(AddressNormalisation, WebAddressAndLocalPaths)
{
    const struct
    {
        QByteArray text;
        QByteArray web;
        QByteArray folderOrAddress;
    } cases[] = {
        { "host", "http://host/", "http://host/" },
        { "host/", "http://host/", "http://host/" },
        { "http://host", "http://host/", "http://host/" },
        { "http://host/path", "http://host/path", "http://host/path" },
        { "https://h/a/b", "https://h/a/b", "https://h/a/b" },
        { "http://host\\", "http://host\\", "http://host\\" },
        { "ftp://host:21", "ftp://host:21/", "ftp://host:21/" },
        { "\\\\server\\share", "http://\\\\server\\share", "\\\\server\\share" },
        { "C:\\site", "http://C:\\site", "C:\\site" },
        { "/home/u/site", "http:///home/u/site", "/home/u/site" },
        { "~/site", "http://~/site", "~/site" },
        { "", "http://", "http://" },
        { "http://", "http://", "http://" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(NormalizeWebAddress(c.text), c.web);
        EXPECT_EQ(NormalizeFolderOrAddress(c.text), c.folderOrAddress);
    }
}

TEST(AddressHistoryEntries, RememberedEntryMovesToTheTop)
{
    AddressHistory history { 2, 1, { "http://a/", "http://b/", "http://c/" } };
    rememberEntry(history, "http://b/");
    EXPECT_EQ(history.entries, QByteArrayList({ "http://b/", "http://a/", "http://c/" }));
    EXPECT_EQ(history.selected, 0);
    EXPECT_EQ(history.checkRootLinks, 1);

    // Exact comparison: another case is another entry.
    rememberEntry(history, "http://A/");
    EXPECT_EQ(
        history.entries, QByteArrayList({ "http://A/", "http://b/", "http://a/", "http://c/" }));

    AddressHistory empty;
    rememberEntry(empty, "/srv/www");
    EXPECT_EQ(empty.entries, QByteArrayList({ "/srv/www" }));
    EXPECT_EQ(empty.selected, 0);
}
