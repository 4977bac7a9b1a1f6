// Writes into folders that someone else may write to: what stands at a
// target (a planted symbolic link above all) is replaced, never followed.

#include "platform/FileSystem.h"
#include "support/FileLimits.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace vexora;
using vexora::test::TempDir;

namespace {

// lstat reports the link itself and not what it leads to. A failed lstat is recorded as a test
// failure naming the path.
mode_t modeOf(const QString &path)
{
    // The empty braces zero the struct, so after a failed lstat the returned mode is 0, which
    // S_ISLNK reads as not a link.
    struct stat info
    {
    };
    EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode;
}

bool isLink(const QString &path)
{
    return S_ISLNK(modeOf(path));
}

// The names in a folder, hidden ones included: a new file left behind shows here.
QStringList namesIn(const QString &folder)
{
    // NoDotAndDotDot drops . and .., so a folder holding only style.css lists one name. Sorting by
    // Name makes the result comparable with fixed expected lists.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Each test gets a fresh temporary folder holding two places. home/.profile stands outside the
// shared folder, and its bytes must never change. The shared folder starts empty and is where
// links are planted and writes land.
class ReplacingWrites : public ::testing::Test
{
protected:
    void SetUp() override
    {
        outside = dir.write(QStringLiteral("home/.profile"), "the owner's profile\n");
        shared = dir.file(QStringLiteral("shared"));
        // The shared folder is created here so that plant can put links in it before anything has
        // been written there.
        QDir().mkpath(shared);
    }

    // A link someone else put where the program is to write.
    QString plant(const QString &name, const QString &to) const
    {
        const QString link = shared + QLatin1Char('/') + name;
        // QFile::link fails when the name is already taken, so callers clear the name first, as
        // the loop at 106 does.
        EXPECT_TRUE(QFile::link(to, link));
        return link;
    }

    TempDir dir;
    QString outside;
    QString shared;
};

TEST_F(ReplacingWrites, ALinkAtTheTargetIsReplacedAndWhereItLedStaysUntouched)
{
    const QString gone = dir.file(QStringLiteral("home/not-there"));
    const struct
    {
        const char *name;
        QString linkTo; // empty: no link, a plain old file
        // The callback returns success and reports, through its pointers, whether a link was
        // replaced and any error text.
        std::function<bool(const QString &target, bool *replaced, QString *error)> write;
    } cases[] = {
        { "ReplacingFile over a link to a file", outside,
            [](const QString &target, bool *replaced, QString *error) {
                fs::ReplacingFile file(target);
                // Because of &&, commit runs only if open and write both succeeded; the flag and
                // the error text are read either way.
                const bool ok = file.open() && file.write("new bytes") && file.commit();
                *replaced = file.replacedLink();
                *error = file.errorString();
                return ok;
            } },
        { "writeFileAtomically over a dangling link", gone,
            [](const QString &target, bool *replaced, QString *error) {
                return fs::writeFileAtomically(target, "new bytes",
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner, error, replaced);
            } },
        { "copyFile over a link", outside,
            [this](const QString &target, bool *replaced, QString *error) {
                // The overwrite argument is true here; the test at 189 passes false and expects a
                // refusal.
                return fs::copyFile(dir.write(QStringLiteral("source.txt"), "new bytes"), target,
                    true, error, replaced);
            } },
        { "ReplacingFile over a plain file", {},
            [](const QString &target, bool *replaced, QString *error) {
                fs::ReplacingFile file(target);
                const bool ok = file.open() && file.write("new bytes") && file.commit();
                *replaced = file.replacedLink();
                *error = file.errorString();
                return ok;
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = shared + QStringLiteral("/style.css");
        // This removes the previous case's output, a link or a file, so that plant can create the
        // name again.
        QFile::remove(target);
        if (c.linkTo.isEmpty())
            test::writeFile(target, "old bytes");
        else
            plant(QStringLiteral("style.css"), c.linkTo);
        bool replaced = false;
        QString error;
        ASSERT_TRUE(c.write(target, &replaced, &error)) << error.toStdString();
        // Three cases plant a link and expect replaced to be true; the plain-file case expects
        // false.
        EXPECT_EQ(replaced, !c.linkTo.isEmpty());
        EXPECT_FALSE(isLink(target));
        EXPECT_EQ(test::readFile(target), "new bytes");
        EXPECT_EQ(test::readFile(outside), "the owner's profile\n");
        EXPECT_FALSE(QFileInfo::exists(gone));
        // style.css must be the only name, so no temporary file was left behind.
        EXPECT_EQ(namesIn(shared), QStringList { QStringLiteral("style.css") });
    }
}

TEST_F(ReplacingWrites, AFailedWriteLeavesTheTargetAsItWasAndNoNewFileBehind)
{
    const QString target = dir.write(QStringLiteral("shared/page.html"), "the old page");
    {
        SCOPED_TRACE("the disk fills");
        fs::ReplacingFile file(target);
        ASSERT_TRUE(file.open());
        {
            // The limit lives only in this block, so the readFile checks later in the test do not
            // run under it.
            test::FileSizeLimit limit(100);
            // 64 KiB is far above the 100-byte limit. The result of write is ignored; the test
            // expects the failure to show at commit.
            file.write(QByteArray(64 * 1024, 'x'));
            EXPECT_FALSE(file.commit());
        }
        EXPECT_FALSE(file.errorString().isEmpty());
        // The failure came before the replacing step, unlike the folder case below, where
        // failedToReplace is true.
        EXPECT_FALSE(file.failedToReplace());
    }
    {
        SCOPED_TRACE("a folder stands at the target");
        const QString kept = dir.write(QStringLiteral("shared/sub/keep"), "kept");
        // open succeeds although a folder stands at the target, so the folder is met only at
        // commit.
        fs::ReplacingFile file(shared + QStringLiteral("/sub"));
        ASSERT_TRUE(file.open());
        file.write("bytes");
        EXPECT_FALSE(file.commit());
        EXPECT_TRUE(file.failedToReplace());
        EXPECT_EQ(test::readFile(kept), "kept");
    }
    {
        SCOPED_TRACE("cancelled, or given up without a commit");
        fs::ReplacingFile cancelled(target);
        ASSERT_TRUE(cancelled.open());
        cancelled.write("never");
        cancelled.cancel();
        // dropped goes out of scope without commit or cancel, and the checks at 158 expect that to
        // leave the target unchanged too.
        fs::ReplacingFile dropped(target);
        ASSERT_TRUE(dropped.open());
        dropped.write("never");
    }
    EXPECT_EQ(test::readFile(target), "the old page");
    // Only the original two names remain: none of the four ReplacingFile objects above left a file
    // behind.
    EXPECT_EQ(namesIn(shared), QStringList({ QStringLiteral("page.html"), QStringLiteral("sub") }));
    {
        SCOPED_TRACE("a folder that is not there");
        fs::ReplacingFile file(dir.file(QStringLiteral("missing/page.html")));
        EXPECT_FALSE(file.open());
        // The error text must equal errorText(ENOENT) exactly.
        EXPECT_EQ(file.errorString(), fs::errorText(ENOENT));
    }
}

TEST_F(ReplacingWrites, GivenRightsHoldExactlyAndOthersFollowTheUmask)
{
    const mode_t old = umask(027);
    const QString secret = shared + QStringLiteral("/config.php");
    const QString open = shared + QStringLiteral("/search.html");
    // The planted link stands where the secret is written, so the given rights must hold even
    // though a link was replaced.
    plant(QStringLiteral("config.php"), outside);
    QString error;
    EXPECT_TRUE(fs::writeFileAtomically(
        secret, "<?php ?>", QFileDevice::ReadOwner | QFileDevice::WriteOwner, &error));
    fs::ReplacingFile page(open);
    EXPECT_TRUE(page.open() && page.write("<html>") && page.commit());
    fs::ReplacingFile wide(shared + QStringLiteral("/wide.html"));
    // wide is committed without any write, so it ends up as an empty file.
    EXPECT_TRUE(wide.open(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                    | QFileDevice::ReadOther)
        && wide.commit());
    umask(old);
    EXPECT_EQ(modeOf(secret) & 0777, 0600u);
    EXPECT_EQ(modeOf(open) & 0777, 0640u);
    // 0644 keeps read for others, which umask 027 would have removed: rights that are given are
    // applied exactly.
    EXPECT_EQ(modeOf(shared + QStringLiteral("/wide.html")) & 0777, 0644u);
}

TEST_F(ReplacingWrites, CopyFileWithoutOverwriteRefusesAnyLinkAtTheTarget)
{
    const QString source = dir.write(QStringLiteral("source.txt"), "new bytes");
    const QString gone = dir.file(QStringLiteral("home/not-there"));
    const QString link = plant(QStringLiteral("a.txt"), gone);
    QString error;
    // Refused because overwrite is false, even though the link leads nowhere.
    EXPECT_FALSE(fs::copyFile(source, link, false, &error));
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(isLink(link));
}

TEST_F(ReplacingWrites, AFolderCopyFollowsNoLinkOnEitherSide)
{
    const QString from = dir.file(QStringLiteral("template"));
    test::writeFile(from + QStringLiteral("/search.html"), "<html>search</html>");
    test::writeFile(from + QStringLiteral("/style.css"), "body{}");
    test::writeFile(from + QStringLiteral("/images/logo.gif"), "GIF89a");
    test::writeFile(from + QStringLiteral("/images/deep/x.png"), "PNG");
    // A link in the source would publish whatever it leads to.
    ASSERT_TRUE(QFile::link(outside, from + QStringLiteral("/leak.txt")));
    // A link to a folder in the source; it must be skipped like leak.txt, not copied through.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("home")), from + QStringLiteral("/homelink")));

    // Planted in the target: a file link, a folder link, and a link inside a real folder.
    const QString victimFolder = dir.file(QStringLiteral("home/.config"));
    test::writeFile(victimFolder + QStringLiteral("/keep"), "kept");
    plant(QStringLiteral("style.css"), outside);
    // If the copy followed this link, images/logo.gif would land in victimFolder.
    plant(QStringLiteral("images"), victimFolder);
    fs::CopyNotes notes;
    QString error;
    ASSERT_TRUE(fs::copyFolderContents(from, shared, &error, &notes)) << error.toStdString();

    EXPECT_EQ(test::readFile(outside), "the owner's profile\n");
    // Only keep may be found in victimFolder, so nothing was written through the folder link.
    EXPECT_EQ(namesIn(victimFolder), QStringList { QStringLiteral("keep") });
    EXPECT_FALSE(isLink(shared + QStringLiteral("/style.css")));
    EXPECT_FALSE(isLink(shared + QStringLiteral("/images")));
    EXPECT_EQ(test::readFile(shared + QStringLiteral("/style.css")), "body{}");
    EXPECT_EQ(test::readFile(shared + QStringLiteral("/images/logo.gif")), "GIF89a");
    EXPECT_EQ(test::readFile(shared + QStringLiteral("/images/deep/x.png")), "PNG");
    EXPECT_EQ(namesIn(shared),
        QStringList({ QStringLiteral("images"), QStringLiteral("search.html"),
            QStringLiteral("style.css") }));
    // The test does not rely on the order in which notes are recorded, so both lists are sorted
    // before comparing.
    notes.replacedLinks.sort();
    EXPECT_EQ(notes.replacedLinks,
        QStringList({ shared + QStringLiteral("/images"), shared + QStringLiteral("/style.css") }));
    notes.skipped.sort();
    // skipped names the links in the source, by their source paths.
    EXPECT_EQ(notes.skipped,
        QStringList({ from + QStringLiteral("/homelink"), from + QStringLiteral("/leak.txt") }));

    // A second copy over its own output replaces files and keeps folders.
    notes = {};
    ASSERT_TRUE(fs::copyFolderContents(from, shared, &error, &notes)) << error.toStdString();
    // After the first copy no links remain in the target, so nothing is reported replaced.
    EXPECT_TRUE(notes.replacedLinks.isEmpty());
    EXPECT_EQ(test::readFile(shared + QStringLiteral("/images/deep/x.png")), "PNG");
}

TEST_F(ReplacingWrites, AFolderCopyFailsWhereAFileStandsForAFolder)
{
    const QString from = dir.file(QStringLiteral("template"));
    test::writeFile(from + QStringLiteral("/images/logo.gif"), "GIF89a");
    // A plain file named images stands where the source has a folder.
    test::writeFile(shared + QStringLiteral("/images"), "a file");
    QString error;
    EXPECT_FALSE(fs::copyFolderContents(from, shared, &error));
    EXPECT_EQ(error, fs::errorText(ENOTDIR));
    // The file standing in the folder's place is left as it was.
    EXPECT_EQ(test::readFile(shared + QStringLiteral("/images")), "a file");
}

} // namespace
