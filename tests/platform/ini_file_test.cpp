/*
 * Tests IniFile, which fromBytes or load builds from text and whose readString and readInt look up
 * sections and keys without regard to case. Its writeString and writeInt edit entries in place,
 * toBytes renders the document, and save writes it atomically with the given rights, leaving the
 * file alone when neither bytes nor rights would change. parseProfileInt is tested on its own with
 * a table of inputs and the numbers they should give.
 */
#include <string_view>
using namespace std::string_view_literals;
#include "platform/IniFile.h"
#include "support/FileLimits.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

using namespace vexora;

TEST(IniFile, ReadsWithPrivateProfileRules)
{
    constexpr std::string_view kText = "; comment=ignored\r\n"
                                           "[Index]\r\n"
                                           "  UseThreadNum  =  7 \r\n"
                                           "Quoted=\"  spaced value  \"\r\n"
                                           "HalfQuoted=\"open\r\n"
                                           "Empty=\r\n"
                                           "Text=abc\r\n"
                                           "Negative=-12x\r\n"
                                           "Eq=a=b\n"
                                           "Nul=ab\0cd\n"
                                           "[index]\n"
                                           "Text=second section ignored\n"
                                           "[Other]\n"
                                           "Text=other\n"sv;
    const IniFile ini = IniFile::fromBytes(QByteArray(kText.data(), qsizetype(kText.size())));
    // Section and key are matched regardless of case, and spaces around the key and the value are
    // trimmed, so "  7 " reads as 7.
    EXPECT_EQ(ini.readInt("INDEX", "usethreadnum", 3), 7);
    EXPECT_EQ(ini.readString("Index", "Quoted"), "  spaced value  ");
    // An opening quote without a closing one is kept as part of the value.
    EXPECT_EQ(ini.readString("Index", "HalfQuoted"), "\"open");
    // An empty value is returned as "" rather than the default, but readInt then falls back to its
    // default.
    EXPECT_EQ(ini.readString("Index", "Empty", "def"), "");
    EXPECT_EQ(ini.readInt("Index", "Empty", 42), 42);
    // Text with no leading digits reads as 0, not as the default.
    EXPECT_EQ(ini.readInt("Index", "Text", 42), 0);
    EXPECT_EQ(ini.readInt("Index", "Negative", 42), -12);
    EXPECT_EQ(ini.readInt("Index", "Missing", 42), 42);
    // The later [index] section repeats the name, and its Text is ignored: the first section of
    // that name wins.
    EXPECT_EQ(ini.readString("Index", "Text"), "abc");
    // The line splits at the first '=', so the rest of the value keeps its own '='.
    EXPECT_EQ(ini.readString("Index", "Eq"), "a=b");
    // The value ends at the embedded NUL byte.
    EXPECT_EQ(ini.readString("Index", "Nul"), "ab");
    EXPECT_EQ(ini.readString("Other", "Text"), "other");
    EXPECT_EQ(ini.readString("Nowhere", "Text", "def"), "def");
    EXPECT_FALSE(ini.hasKey("Index", "comment"));
}

TEST(IniFile, CutsTextToTheBuffer)
{
    const IniFile ini = IniFile::fromBytes("[S]\nK=" + QByteArray(70000, 'x') + "\n");
    // The value is cut to the buffer size minus one: 65534 by default, and 99 when the buffer is
    // 100.
    EXPECT_EQ(ini.readString("S", "K").size(), 65534);
    EXPECT_EQ(ini.readString("S", "K", {}, 100).size(), 99);
}

TEST(IniFile, IntegerReadTable)
{
    const struct
    {
        const char *text;
        int expected;
    } cases[] = {{"16711680", 16711680}, {"007", 7},      {"12abc", 12}, {"abc", 0},
                 {"+5", 5},              {"-2147483648", INT_MIN}, {"4294967297", 1}, {"", 99}};
    for (const auto &c : cases)
        EXPECT_EQ(parseProfileInt(c.text, 99), c.expected) << c.text;
}

TEST(IniFile, WritesInPlaceAndKeepsTheRestOfTheFile)
{
    IniFile ini = IniFile::fromBytes("; my notes\r\n[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    // The key matches x in [A] regardless of case, and the stored spelling becomes X.
    ini.writeInt("a", "X", 10);
    ini.writeString("A", "new", "value");
    ini.writeString("C", "k", "line\nbreak");
    // New keys go at the end of their section, before the blank line, and a new section goes at
    // the end of the file. A newline in a value becomes a space, CRLF line ends come out as LF,
    // and the comment line is kept.
    EXPECT_EQ(ini.toBytes(), "; my notes\n[A]\nX=10\ny=2\nnew=value\n\n[B]\nz=3\n[C]\nk=line break\n");
}

TEST(IniFile, SavesAtomicallyWithTheGivenPermissions)
{
    test::TempDir dir;
    // The sub folder does not exist yet; save must create it.
    const QString path = dir.file("sub/Options.ini");
    IniFile ini(path);
    ini.writeString("S", "K", "V");
    QString error;
    ASSERT_TRUE(ini.save(&error, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) << error.toStdString();
    EXPECT_EQ(test::readFile(path), "[S]\nK=V\n");
    // The rights given to save are the only ones the file gets: neither group nor others may read
    // it.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(IniFile::load(path).readString("s", "k"), "V");
    // A missing file loads as an empty document.
    EXPECT_FALSE(IniFile::load(dir.file("none.ini")).hasSection("S"));
}

TEST(IniFile, AnUnchangedSaveLeavesTheFileAlone)
{
    test::TempDir dir;
    const QString path = dir.file("Settings.ini");
    IniFile ini(path);
    ini.writeString("S", "K", "V");
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(ini.save(nullptr, owner));
    // The change time moves when a file is replaced by rename, unlike the modification time
    // checked at 529.
    const auto changed = [&] { return QFileInfo(path).fileTime(QFileDevice::FileMetadataChangeTime); };
    const auto birth = QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
    // A save replaces the file by rename: a new inode, a new change time.
    QThread::msleep(20);
    const auto before = changed();
    ASSERT_TRUE(ini.save(nullptr, owner));
    EXPECT_EQ(changed(), before) << "the same bytes were written again";
    EXPECT_EQ(QFileInfo(path).fileTime(QFileDevice::FileModificationTime), birth);

    // Other rights, or other bytes, are written.
    ASSERT_TRUE(ini.save(nullptr, owner | QFileDevice::ReadGroup));
    EXPECT_NE(QFileInfo(path).permissions() & QFileDevice::ReadGroup, 0);
    ini.writeString("S", "K", "W");
    ASSERT_TRUE(ini.save(nullptr, owner));
    EXPECT_EQ(test::readFile(path), "[S]\nK=W\n");
    // Going back to owner-only rights removes group read again, so the rights are set exactly each
    // time and not merely added.
    EXPECT_EQ(QFileInfo(path).permissions() & QFileDevice::ReadGroup, 0);
}

TEST(IniFile, SaveIntoAFileThatIsAFolderFailsWithAReason)
{
    test::TempDir dir;
    // The path given is the temporary folder itself, so save has to fail on it.
    IniFile ini(dir.path());
    ini.writeString("S", "K", "V");
    QString error;
    EXPECT_FALSE(ini.save(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(IniFile, AFullDiskFailsTheSaveAndKeepsTheOldFile)
{
    vexora::test::TempDir dir;
    const QString path = dir.write("Options.ini", "[A]\nkey=old\n");
    vexora::IniFile ini = vexora::IniFile::load(path);
    // 20000 bytes of value is far above the 1000-byte limit set below.
    ini.writeString("A", "key", QByteArray(20000, 'x'));
    QString error;
    {
        // The limit is scoped so that only the save runs under it, and the read-back below does
        // not.
        vexora::test::FileSizeLimit limit(1000);
        EXPECT_FALSE(ini.save(&error));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(vexora::test::readFile(path), "[A]\nkey=old\n");
}

namespace {
QStringList g_qtMessages;
// Collects every Qt message text into g_qtMessages, so a test can check that nothing was logged.
void recordQtMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_qtMessages.append(text);
}
} // namespace

TEST(IniFile, AFileWithoutANameIsEmptyAndQuiet)
{
    g_qtMessages.clear();
    // qInstallMessageHandler returns the previous handler, which is put back before any assertion
    // runs.
    const QtMessageHandler previous = qInstallMessageHandler(recordQtMessage);
    const IniFile ini = IniFile::load(QString());
    qInstallMessageHandler(previous);
    EXPECT_EQ(ini.readString("Section", "Key", "default"), "default");
    // Loading with an empty name must log no warning at all.
    EXPECT_TRUE(g_qtMessages.isEmpty()) << g_qtMessages.join('|').toStdString();
}
