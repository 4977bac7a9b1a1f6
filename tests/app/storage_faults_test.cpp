#include "support/ProgramRun.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <map>

using namespace vexora::test;

namespace {

// The program as a user runs it, on a machine whose disk fills up or whose
// index is damaged: the run fails with a plain message and the search engine
// built before stays as it was.
class StorageFaults : public ProgramRun
{
protected:
    void SetUp() override
    {
        ok({ "new", "web", "--folder=" + site(), "--output=" + home.file("out") });
        ok({ "run", "web" });
        engine = files(home.file("out"));
        ASSERT_TRUE(engine.count("webdata.js")) << "no engine was built";
    }

    QString projectFolder() const { return home.file("user/Projects/web"); }
    QString index() const { return projectFolder() + "/IndexData.db"; }

    static std::map<QString, QByteArray> files(const QString &folder)
    {
        std::map<QString, QByteArray> out;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            out[QDir(folder).relativeFilePath(path)] = readFile(path);
        }
        return out;
    }

    // What SQLite itself says of the index, and rows of pages without words.
    static std::pair<QByteArray, QByteArray> inspect(const QString &path)
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const auto value = [db](const char *sql) {
            sqlite3_stmt *stmt = nullptr;
            QByteArray out = "<none>";
            if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK
                && sqlite3_step(stmt) == SQLITE_ROW)
                out = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            sqlite3_finalize(stmt);
            return out;
        };
        const auto out = std::make_pair(value("PRAGMA quick_check"),
            value("SELECT count(*) FROM IndexData WHERE FileID NOT IN (SELECT FileID FROM "
                  "WordList)"));
        sqlite3_close(db);
        return out;
    }

    std::map<QString, QByteArray> engine;
};

TEST_F(StorageFaults, AFullDiskFailsTheRunAndKeepsTheEngine)
{
    // The project's folder, index and all, on a disk with little room left.
    SmallDisk disk(512 * 1024, projectFolder());
    if (!disk.usable())
        GTEST_SKIP() << disk.whyNot();
    for (int i = 0; i < 300; ++i) {
        QByteArray text = "<title>Page " + QByteArray::number(i) + "</title>";
        for (int w = 0; w < 300; ++w)
            text += " word" + QByteArray::number(i) + "x" + QByteArray::number(w);
        home.write(QStringLiteral("site/more/p%1.html").arg(i), text);
    }
    const Result r = run({ "run", "web", "-v" });
    EXPECT_EQ(r.status, 1) << r.out.toStdString() << r.err.toStdString();
    const QString said = r.out + r.err;
    EXPECT_TRUE(said.contains("is full: the index could not be written")) << said.toStdString();
    EXPECT_TRUE(said.contains("Indexing failed")) << said.toStdString();
    EXPECT_FALSE(said.contains("Building Finished")) << said.toStdString();
    EXPECT_EQ(files(home.file("out")), engine) << "the engine built before was replaced";
    const auto [check, pagesWithoutWords] = inspect(index());
    EXPECT_EQ(check, "ok");
    EXPECT_EQ(pagesWithoutWords, "0");
}

TEST_F(StorageFaults, DamageThatKeepsSizeAndTimeIsFoundAndMadeGood)
{
    // A disk that damages the index in place, keeping its size and time.
    struct stat before
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(index()).constData(), &before), 0);
    {
        QFile f(index());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(4096);
        f.write(QByteArray(4096 * 2, '\xA5'));
    }
    const timespec times[2] = { before.st_atim, before.st_mtim };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(index()).constData(), times, 0), 0);
    ASSERT_NE(inspect(index()).first, "ok");

    // The run reads the index through, finds the damage, says so, and indexes
    // every page into a new one: the engine it builds finds them all.
    const Result r = run({ "run", "web", "-v" });
    EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE((r.out + r.err).contains("Connect to database")) << (r.out + r.err).toStdString();
    EXPECT_EQ(inspect(index()).first, "ok");
    const QByteArray data = readFile(home.file("out/webdata.js"));
    EXPECT_TRUE(data.contains("sourdough") && data.contains("drizzle"))
        << data.left(400).constData();
}

} // namespace
