/*
 * Tests that OpenWithoutLinks and IndexedFolder open paths below a folder without letting a
 * symbolic link lead out of it. The fixture builds a temporary tree for each test: a site folder
 * with a file, a sub-folder and links of each kind, an outside folder the site must not reach, and
 * a link to the site itself. The first test runs one case table through both NoLinkResolution
 * modes and expects the same descriptor or errno from each. The second opens an IndexedFolder by
 * its linked name and checks which links it follows when links must stay inside and when they may
 * lead anywhere.
 */
#include "indexing/IndexedFolder.h"
#include "support/TempHome.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vexora;

namespace {

// A folder with a file, a sub-folder, links inside and links out, and a
// file beside it that nothing below it may reach.
class IndexedFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.write(QStringLiteral("site/a.htm"), "A");
        dir.write(QStringLiteral("site/sub/b.htm"), "B");
        dir.write(QStringLiteral("outside/secret.htm"), "SECRET");
        // Relative targets resolve from the link's own folder, so alias.htm and linkdir stay
        // inside site while out.htm climbs to outside.
        link("a.htm", "site/alias.htm");
        link("sub", "site/linkdir");
        link("../outside/secret.htm", "site/out.htm");
        // These two targets are absolute paths, so outdir leaves the site from wherever it is
        // read, and site-link names the whole site through a link.
        link(QFile::encodeName(dir.file(QStringLiteral("outside"))), "site/outdir");
        link(QFile::encodeName(dir.file(QStringLiteral("site"))), "site-link");
        site = QFile::encodeName(dir.file(QStringLiteral("site"))) + '/';
        // The second test compares refusals against link targets with every link resolved, so
        // outside is resolved the same way here.
        outside
            = QFile::encodeName(QFileInfo(dir.file(QStringLiteral("outside"))).canonicalFilePath());
    }

    void link(const QByteArray &target, const char *at)
    {
        // ASSERT_EQ in a void helper returns only from the helper, and the message names the link
        // and the system error.
        ASSERT_EQ(::symlink(target.constData(),
                      QFile::encodeName(dir.file(QLatin1String(at))).constData()),
            0)
            << at << ": " << std::strerror(errno);
    }

    // Reads at most 64 bytes in a single call, which is enough for the short files here. It closes
    // the descriptor whatever the result, so callers must not close it again.
    static QByteArray readAll(int fd)
    {
        char buffer[64];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        // A failed read becomes a text that no case expects, so the comparison reports it rather
        // than a negative length reaching QByteArray.
        return got < 0 ? QByteArray("(read failed)") : QByteArray(buffer, got);
    }

    test::TempDir dir;
    QByteArray site;
    QByteArray outside;
};

} // namespace

TEST_F(IndexedFolderTest, OpensBelowTheFolderWithoutFollowingAnyLink)
{
    // Every case below is a path relative to this descriptor of the site.
    const int siteFd = ::open(site.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(siteFd, 0);
    const struct
    {
        const char *relative;
        int flags;
        const char *content; // read; nullptr: refused with error
        int error;
    } cases[] = {
        { "a.htm", O_RDONLY, "A", 0 },
        { "sub/b.htm", O_RDONLY, "B", 0 },
        { "sub//b.htm", O_RDONLY, "B", 0 },
        { "sub", O_RDONLY | O_DIRECTORY, "", 0 },
        { "", O_RDONLY | O_DIRECTORY, "", 0 },
        // Links are refused wherever they stand, inside or not.
        { "alias.htm", O_RDONLY, nullptr, ELOOP },
        { "out.htm", O_RDONLY, nullptr, ELOOP },
        { "linkdir/b.htm", O_RDONLY, nullptr, ELOOP },
        { "outdir/secret.htm", O_RDONLY, nullptr, ELOOP },
        { "linkdir", O_RDONLY | O_DIRECTORY, nullptr, ELOOP },
        { "a.htm", O_RDONLY | O_DIRECTORY, nullptr, ENOTDIR },
        { "../outside/secret.htm", O_RDONLY, nullptr, EXDEV },
        { "missing.htm", O_RDONLY, nullptr, ENOENT },
    };
    // Both resolution modes must give the same answer for each case. A link anywhere on the path
    // fails with ELOOP, even one pointing inside site. A path climbing out with .. fails with
    // EXDEV, and a file asked for as a folder fails with ENOTDIR.
    for (const NoLinkResolution how : { NoLinkResolution::Kernel, NoLinkResolution::Walk }) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message()
                << (how == NoLinkResolution::Kernel ? "kernel " : "walk ") << '"' << c.relative
                << '"');
            // errno is cleared first and copied at once, so a later call in the checks cannot
            // change what is compared.
            errno = 0;
            const int fd = OpenWithoutLinks(siteFd, c.relative, c.flags, how);
            const int error = errno;
            if (!c.content) {
                EXPECT_LT(fd, 0);
                EXPECT_EQ(error, c.error) << std::strerror(error);
                if (fd >= 0)
                    ::close(fd);
                continue;
            }
            ASSERT_GE(fd, 0) << std::strerror(error);
            // No case passes O_CLOEXEC, so this checks that the opener adds close-on-exec itself.
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            // Folders, including "", which opens site itself, are only closed. Files are read back
            // to prove the right one was opened.
            if (c.flags & O_DIRECTORY)
                ::close(fd);
            else
                EXPECT_EQ(readAll(fd), c.content);
        }
    }
    ::close(siteFd);
}

TEST_F(IndexedFolderTest, FollowsALinkOnlyInsideUnlessLinksMayLeadAnywhere)
{
    const QByteArray secret = outside + "/secret.htm";
    const struct
    {
        const char *relative;
        bool folder;
        const char *inside; // what is read when links must stay inside; nullptr: refused
        QByteArray outsideTarget; // what the refusal names
        const char *anywhere; // what is read when links may lead anywhere
    } cases[] = {
        { "a.htm", false, "A", {}, "A" },
        { "alias.htm", false, "A", {}, "A" },
        { "linkdir/b.htm", false, "B", {}, "B" },
        { "out.htm", false, nullptr, secret, "SECRET" },
        { "outdir/secret.htm", false, nullptr, secret, "SECRET" },
        { "linkdir/", true, "", {}, "" },
        { "outdir/", true, nullptr, outside, "" },
    };
    // Inside mode must follow alias.htm and linkdir but refuse out.htm, outdir/secret.htm and
    // outdir/. Anywhere mode reads all seven.
    for (const bool anywhere : { false, true }) {
        // The folder is named through a link to it: what it leads to is the folder.
        const QByteArray named = QFile::encodeName(dir.file(QStringLiteral("site-link"))) + '/';
        int error = 0;
        const auto folder = IndexedFolder::open(named, anywhere, &error);
        ASSERT_TRUE(folder) << std::strerror(error);
        // path() keeps the name as given, link and trailing slash included, not the folder the
        // link leads to.
        EXPECT_EQ(folder->path(), named);
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << (anywhere ? "anywhere " : "inside ") << c.relative);
            const IndexedFolder::Opened opened = c.folder ? folder->openFolder(named + c.relative)
                                                          : folder->openFile(named + c.relative);
            const char *expected = anywhere ? c.anywhere : c.inside;
            if (!expected) {
                EXPECT_LT(opened.fd, 0);
                // A refusal names the resolved target of the link that leaves the folder, and
                // linkOutside must name the same target for that path.
                EXPECT_EQ(opened.outside, c.outsideTarget);
                EXPECT_EQ(folder->linkOutside(named + c.relative), c.outsideTarget);
                continue;
            }
            ASSERT_GE(opened.fd, 0) << std::strerror(opened.error);
            EXPECT_TRUE(opened.outside.isEmpty());
            if (c.folder)
                ::close(opened.fd);
            else
                EXPECT_EQ(readAll(opened.fd), expected);
        }
    }
    // Opening a folder that does not exist fails and reports ENOENT through the error pointer.
    int error = 0;
    EXPECT_FALSE(
        IndexedFolder::open(QFile::encodeName(dir.file(QStringLiteral("missing"))), false, &error));
    EXPECT_EQ(error, ENOENT);
}
