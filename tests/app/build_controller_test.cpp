/*
 * Runs the indexing controller end to end on a two-page folder site and checks when the search
 * engine build follows indexing, what it writes to the output folder, the log and the message
 * dialogs, and what it leaves alone. SetUp writes the pages. open() then writes the project
 * options, registers a fresh IndexingController with the app and selects the project. Indexing and
 * building both run asynchronously, so each test starts one and waits on a QSignalSpy for
 * indexingFinished or buildEnded. Tests that pass AutoBuildSearch=0 stop indexing from going on to
 * the build, so they can start the build themselves or check that it never starts.
 */
#include "app/IndexingController.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::test;

namespace {

// A folder project whose indexing ends with the build, driven by the real
// controllers over the shipped templates and scripts.
class BuildProject : public ::testing::Test
{
protected:
    // Both folder paths end in a slash because open() joins them straight into OneFolderUrl and
    // OutputPath, and the tests append file names such as search.html directly to output.
    void SetUp() override
    {
        site = f.home() + "/site/";
        output = f.home() + "/out/";
        QDir().mkpath(output);
        // The two pages carry different words (bread, lemon), so a later test can tell from
        // webdata.js which pages the index still holds.
        writeFile(site + "index.html", "<title>Home</title>bread");
        writeFile(site + "cakes.html", "<title>Cakes</title>lemon cake");
    }

    // The site's public address is filled in, unless replaceUrl is empty.
    void open(const QByteArray &extraOptions, const QByteArray &replaceUrl = "https://shop.example/")
    {
        // An empty replaceUrl leaves the ReplaceURL line out altogether, so the project keeps the
        // example address that the folder-address test expects.
        const QByteArray replace = replaceUrl.isEmpty() ? QByteArray() : "ReplaceURL=" + replaceUrl + "\n";
        // ReplaceURL is inserted before the [Output] header, so it stays in [Files]. extraOptions
        // comes last, so it can open sections of its own such as [Index Advanced].
        f.makeProject("shop", "[Files]\nOneFolderUrl=" + site.toUtf8() + "\n" + replace + "[Output]\nOutputPath="
                                      + output.toUtf8() + "\n" + extraOptions);
        // The controller is created and handed to the app before the project list is read and the
        // project selected.
        controller = std::make_unique<IndexingController>(*f.app);
        f.app->setIndexing(controller.get());
        // The list is filled after makeProject has written the project, so "shop" is in it when
        // selected by name.
        f.app->projects().FillProjectList();
        f.app->projects().SelectProjectByName("shop");
        // An ASSERT in a void helper returns only from open(), not from the calling test, so a
        // failure here also shows up as later failures in the test.
        ASSERT_TRUE(f.app->ProjectOpen());
    }

    // 30 pages of 400,000 bytes of text: a data file of about 13 MB.
    void writeLongPages()
    {
        // Appends numbered sentences until the text passes 400,000 bytes; the numbers give the
        // index many distinct words rather than one repeated sentence.
        QByteArray text;
        for (int i = 0; text.size() < 400000; ++i)
            text += "sentence " + QByteArray::number(i) + " of a long page. ";
        // Thirty pages of that size are what make the data file reach the 13 MB that the size test
        // expects in its log line.
        for (int i = 0; i < 30; ++i)
            writeFile(site + QString("long%1.html").arg(i), "<title>Long</title>" + text);
    }

    AppFixture f;
    QString site;
    QString output;
    // Owned by the fixture. ClosingDuringABuild resets it while a build runs, after clearing the
    // app's pointer to it with setIndexing(nullptr).
    std::unique_ptr<IndexingController> controller;
};

} // namespace

TEST_F(BuildProject, TheBuildCheckRefusesWithoutAnIndexOrDuringIndexing)
{
    open("[Index Advanced]\nAutoBuildSearch=0\n");
    EXPECT_FALSE(controller->build().StartBuild());
    EXPECT_EQ(f.dialogs.messageTexts(),
              QStringList({"To build or run the search engine, index a folder or website first: enter it on "
                           "the \"Files\" page, then press the \"Index\" toolbar button."}));

    // The spy exists before StartIndexing, so the finished signal cannot be emitted before anyone
    // listens.
    QSignalSpy indexed(controller.get(), &IndexingController::indexingFinished);
    ASSERT_TRUE(controller->StartIndexing(false));
    EXPECT_FALSE(controller->build().StartBuild());
    // value(1) is the second message. QStringList::value returns an empty string when there is
    // none, so a missing message fails the check instead of crashing.
    EXPECT_EQ(f.dialogs.messageTexts().value(1),
              "Indexing has not finished yet. Wait for it or stop it to continue.");
    ASSERT_TRUE(indexed.wait(30000));
    EXPECT_FALSE(f.app->log().text().contains("Building..."));
    EXPECT_FALSE(QFileInfo::exists(output + "search.html"));
}

// With default options, indexing goes straight on to the build. ActAfterBuild is set to 2, and
// afterwards the test expects the output folder in dialogs.opened.
TEST_F(BuildProject, IndexingGoesOnToTheBuildAndTheAfterBuildAction)
{
    open({});
    f.app->settings().ActAfterBuild = 2;
    QSignalSpy built(&controller->build(), &BuildController::buildEnded);
    QSignalSpy progress(&controller->build(), &BuildController::progressChanged);
    ASSERT_TRUE(controller->StartIndexing(false));
    ASSERT_TRUE(built.wait(30000));
    // The first argument of buildEnded is a bool, and a finished build reports true.
    EXPECT_TRUE(built.first().first().toBool());
    const QString log = f.app->log().text();
    // The log must show indexing finishing before the build starts.
    EXPECT_LT(log.indexOf("Indexing finished -  2 file(s)"), log.indexOf("Building..."));
    EXPECT_TRUE(log.contains("Output word list...")) << log.toStdString();
    EXPECT_TRUE(log.contains("Building Finished - 3 file(s) have been created")) << log.toStdString();
    // A "The data file" line is logged only for a large data file, as the split-data test shows;
    // two small pages must not produce one.
    EXPECT_FALSE(log.contains("The data file")) << log.toStdString();
    EXPECT_EQ(progress.last().first().toInt(), 100);
    // The after-build action opened exactly one thing: the output folder.
    EXPECT_EQ(f.dialogs.opened, QStringList({output}));
    for (const char *file : {"search.html", "webdata.js", "searchfunc.js"})
        EXPECT_GT(QFileInfo(output + file).size(), 0) << file;
    EXPECT_FALSE(controller->build().isBuilding());

    // The build command on its own builds again from the same index.
    f.dialogs.opened.clear();
    // StartBuild on its own reuses the index left by the run above. The count of 2 shows that a
    // second build finished and that the first build's line is still in the log.
    ASSERT_TRUE(controller->build().StartBuild());
    ASSERT_TRUE(built.wait(30000));
    EXPECT_EQ(f.app->log().text().count("Building Finished - 3 file(s)"), 2);
}

// Without ReplaceURL the project keeps the example address, so the end of indexing warns once, in
// a dialog and in the log, and the option is not filled from the folder.
TEST_F(BuildProject, AFolderWhoseResultsWouldLeadToTheExampleAddressIsSaidSo)
{
    open("[Index Advanced]\nAutoBuildSearch=0\n", {});
    QSignalSpy indexed(controller.get(), &IndexingController::indexingFinished);
    ASSERT_TRUE(controller->StartIndexing(false));
    ASSERT_TRUE(indexed.wait(30000));
    const QString warning = "Result links start with the example address http://www.example.com/: type your "
                            "site's address for it on the Files page.";
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList({warning}));
    EXPECT_TRUE(f.app->log().text().contains(warning));
    // A folder has no address of its own: the field is left for the user.
    EXPECT_EQ(f.app->options().ReplaceURL, "http://www.example.com/");
}

// The build fails early because a plain file stands where the output folder should be. buildEnded
// reports false, a single message names the folder, no finished line is logged, and although
// ActAfterBuild is 2, nothing is opened.
TEST_F(BuildProject, ABuildThatEndsEarlyRunsNoAfterBuildAction)
{
    open("[Index Advanced]\nAutoBuildSearch=0\n");
    f.app->settings().ActAfterBuild = 2;
    QSignalSpy indexed(controller.get(), &IndexingController::indexingFinished);
    ASSERT_TRUE(controller->StartIndexing(false));
    ASSERT_TRUE(indexed.wait(30000));
    // A file where the output folder should be.
    QDir(output).removeRecursively();
    // cleanPath drops the trailing slash, so the file takes the output folder's own path.
    ASSERT_TRUE(QFile(QDir::cleanPath(output)).open(QIODevice::WriteOnly));
    QSignalSpy built(&controller->build(), &BuildController::buildEnded);
    ASSERT_TRUE(controller->build().StartBuild());
    ASSERT_TRUE(built.wait(30000));
    EXPECT_FALSE(built.first().first().toBool());
    ASSERT_EQ(f.dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(f.dialogs.messageTexts()[0].startsWith("The output folder \"" + output + "\" cannot be created: "))
            << f.dialogs.messageTexts()[0].toStdString();
    EXPECT_FALSE(f.app->log().text().contains("Building Finished"));
    EXPECT_TRUE(f.dialogs.opened.isEmpty());
}

// Two builds of the same 13 MB index. The default writes the data in parts and logs that it does
// so. With OutputSplitData=1 it writes one file, and the size warning follows the finished line in
// the log and is also shown as a message.
TEST_F(BuildProject, ASiteTooLargeForOneFileIsWrittenInPartsOrSaidWhereTheBuildEnds)
{
    writeLongPages();
    // By default the data of 13 MB is written in parts, and the log says so.
    open({});
    QSignalSpy built(&controller->build(), &BuildController::buildEnded);
    ASSERT_TRUE(controller->StartIndexing(false));
    ASSERT_TRUE(built.wait(60000));
    ASSERT_TRUE(built.first().first().toBool());
    EXPECT_TRUE(f.app->log().text().contains("The data file webdata.js is 13 MB: it is written in parts that a "
                                             "search loads as it needs them."));
    EXPECT_TRUE(QFile::exists(output + "webdata-w0.js"));
    // When the data is split, webdata.js itself stays under 1000 bytes, and the data goes into the
    // webdata-w files.
    EXPECT_LT(QFileInfo(output + "webdata.js").size(), 1000);
    EXPECT_TRUE(f.dialogs.messageTexts().isEmpty());

    // One file by the owner's choice: the line after the end of the build, and a message, name the parts.
    f.app->log().clear();
    // The option is changed on the app's options and takes effect for the next StartBuild without
    // reopening the project.
    f.app->options().OutputSplitData = 1;
    // Clearing the spy drops the first build's signal, so first() below reads the second build's
    // result.
    built.clear();
    ASSERT_TRUE(controller->build().StartBuild());
    ASSERT_TRUE(built.wait(60000));
    ASSERT_TRUE(built.first().first().toBool());
    // The single-file build leaves none of the parts written by the split build.
    EXPECT_FALSE(QFile::exists(output + "webdata-w0.js"));
    // Splitting on \r?\n accepts either line ending. Empty lines are skipped, so the entry after
    // the finished line is the next line of text.
    const QStringList lines = f.app->log().text().split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    // QStringList::indexOf with a QRegularExpression needs the whole line to match, hence the
    // trailing ".*".
    const qsizetype finished = lines.indexOf(QRegularExpression("Building Finished - .*"));
    ASSERT_GE(finished, 0);
    ASSERT_LT(finished + 1, lines.size());
    EXPECT_TRUE(lines[finished + 1].startsWith("The data file webdata.js is 13 MB, and it is loaded whole for "
                                               "every search. Choose \"In parts, loaded as each search needs "
                                               "them\" for Search data on the Advanced page of Output."))
        << lines[finished + 1].toStdString();
    // The only message shown is that same log line, word for word.
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList({lines[finished + 1]}));
}

// A first full run builds the engine. A run over a vanished folder fails, a later run is stopped,
// and neither one rebuilds, so webdata.js keeps its bytes. A manual build afterwards still finds
// both pages.
TEST_F(BuildProject, AFailedOrStoppedRunKeepsTheIndexAndTheEngineBuiltBefore)
{
    open("[Index Advanced]\nAutoCompressDB=1\n");
    QSignalSpy indexed(controller.get(), &IndexingController::indexingFinished);
    QSignalSpy built(&controller->build(), &BuildController::buildEnded);
    ASSERT_TRUE(controller->StartIndexing(false));
    ASSERT_TRUE(built.wait(30000));
    const QByteArray engine = readFile(output + "webdata.js");
    ASSERT_TRUE(engine.contains("lemon"));

    // The folder is gone (a disk not mounted): nothing is removed, nothing built.
    ASSERT_TRUE(QDir().rename(site, f.home() + "/away"));
    ASSERT_TRUE(controller->StartIndexing(false));
    ASSERT_TRUE(indexed.wait(30000));
    // A short wait lets any build queued after the failed run start, so a built count still at 1
    // means none did.
    QTest::qWait(200);
    QString log = f.app->log().text();
    EXPECT_TRUE(log.contains("Indexing failed -  0 file(s) have been indexed")) << log.toStdString();
    EXPECT_TRUE(log.contains("The search engine was not built, so the one built before stays as it was."));
    EXPECT_EQ(built.size(), 1);
    EXPECT_EQ(readFile(output + "webdata.js"), engine);

    // A run the user stops is not built either, unless the user asks.
    ASSERT_TRUE(QDir().rename(f.home() + "/away", site));
    ASSERT_TRUE(controller->StartIndexing(false));
    // Stopping right after starting makes the run end as stopped rather than finished.
    controller->StopIndexing();
    ASSERT_TRUE(indexed.wait(30000));
    QTest::qWait(200);
    log = f.app->log().text();
    EXPECT_TRUE(log.contains("Indexing stopped -  ")) << log.toStdString();
    EXPECT_TRUE(log.contains("The search engine was not built from this partial index: use Build to build it anyway."));
    EXPECT_EQ(built.size(), 1);

    // The index still holds both pages of the site.
    ASSERT_TRUE(controller->build().StartBuild());
    ASSERT_TRUE(built.wait(30000));
    EXPECT_TRUE(readFile(output + "webdata.js").contains("lemon"));
    EXPECT_TRUE(readFile(output + "webdata.js").contains("bread"));
}

// Only 20 ms pass between starting the build and destroying the controller, so it is destroyed
// mid-build. Destruction must return, and the finished searchfunc.js shows that the build
// completed first.
TEST_F(BuildProject, ClosingDuringABuildDoesNotWaitForEver)
{
    // A build long enough to be in the middle of its notices when the
    // controller goes; the main thread takes none of them meanwhile.
    writeLongPages();
    open("[Index Advanced]\nAutoBuildSearch=0\n");
    QSignalSpy indexed(controller.get(), &IndexingController::indexingFinished);
    ASSERT_TRUE(controller->StartIndexing(false));
    ASSERT_TRUE(indexed.wait(60000));
    ASSERT_TRUE(controller->build().StartBuild());
    QTest::qWait(20);
    ASSERT_TRUE(controller->build().isBuilding());
    // The app's pointer is cleared before the controller is destroyed, so the app never holds a
    // pointer to a deleted controller.
    f.app->setIndexing(nullptr);
    controller.reset();
    // The build ran out on its own before the controller was gone.
    EXPECT_TRUE(readFile(output + "searchfunc.js").contains("vxrSearch"));
}
