/*
 * Drives the real main window over a whole application fixture to check the upload command, the
 * transfer bar it fills and the file dialog it opens. No dialog is ever shown. The fixture's
 * dialogs object hands out queued replies (uploadChoices, answers, folders) in order and records
 * what was asked (uploadRequests, questions, opened). Each test therefore queues its replies
 * before triggering a command and checks the records afterwards. Uploads go to a local
 * FtpTestServer whose port is written into the project's options, and the tests wait for transfers
 * to end through the TransferManager's uploadFinished signal.
 */
#include "app/BuildController.h"
#include "app/IndexingController.h"
#include "app/MainCommands.h"
#include "platform/Protect.h"
#include "publish/TransferManager.h"
#include "shell/MainWindow.h"
#include "shell/TransferBar.h"
#include "shell/UploadFilesDialog.h"
#include "support/AppFixture.h"
#include "support/FtpTestServer.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::test;

namespace {

// The real window over a whole application; dialogs answered by the test, and
// uploads to a real FTP server.
class UploadWindow : public ::testing::Test
{
protected:
    // Every test starts with the four output files in place, each holding "content of " followed
    // by its own name, so sizes and contents below are known in advance.
    void SetUp() override
    {
        output = f.home() + QStringLiteral("/out");
        QDir().mkpath(output);
        for (const char *name : { "search.html", "webdata.js", "searchfunc.js", "style.css" })
            writeFile(output + u'/' + QLatin1String(name), QByteArray("content of ") + name);
    }

    // Writes the project's settings text, builds the controller and the window, then starts up and
    // selects the project; the controller is handed to the app before the window is built over it.
    // The options are appended verbatim under [Output Advanced], so an empty array leaves the
    // project with no upload host.
    void openWindow(const QByteArray &uploadOptions)
    {
        f.makeProject(QStringLiteral("site"),
            "[Files]\nOneFolderUrl=" + f.home().toUtf8() + "/site/\n[Output]\nOutputPath=" + output.toUtf8()
                + "/\n[Output Advanced]\n" + uploadOptions);
        controller = std::make_unique<IndexingController>(*f.app);
        f.app->setIndexing(controller.get());
        window = std::make_unique<MainWindow>(*f.app, *controller);
        window->show();
        f.app->startUp(CCommandLineInfoEx::parse({}));
        f.app->projects().SelectProjectByName(QStringLiteral("site"));
        // A failed assertion here returns only from this helper, so the calling test goes on and
        // fails at its next use of the window or project.
        ASSERT_TRUE(f.app->ProjectOpen());
    }

    // Points the upload at the local server on its chosen port, in passive mode with one retry;
    // the password goes into the options protected with the default passphrase, not as plain text.
    QByteArray serverOptions(const FtpTestServer &server) const
    {
        return "UploadFTPHost=127.0.0.1\nUploadFTPPort=" + QByteArray::number(server.port())
            + "\nUploadFTPUsePASV=1\nUploadFTPUserName=site\nUploadFTPPassword="
            + protectText("s3cret pass", kDefaultPassphrase) + "\nUploadFTPRetry=1\nUploadServerFolder=/\n";
    }

    // The transfer queue sits behind the build controller's uploader, so it can only be reached
    // after openWindow has created the controller.
    publish::TransferManager &manager() { return controller->build().upload().manager(); }

    AppFixture f;
    QString output;
    // Members are destroyed in reverse order, so the window goes before the controller it refers
    // to, and the fixture f outlives both.
    std::unique_ptr<IndexingController> controller;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(UploadWindow, TheUploadCommandOffersTheOutputAndFillsTheTransferBar)
{
    // Constructed with an empty list; the test stops at once if the server could not listen.
    FtpTestServer server({});
    ASSERT_TRUE(server.started());
    openWindow(serverOptions(server));
    auto *dock = window->findChild<QDockWidget *>(QStringLiteral("TransferManagerBar"));
    ASSERT_NE(dock, nullptr);
    // The transfer bar stays hidden until a transfer is queued.
    EXPECT_FALSE(dock->isVisible());

    UploadFilesChoice choice;
    choice.button = UploadFilesChoice::Button::Upload;
    choice.folder = output;
    choice.names = QStringList({ "search.html", "webdata.js" });
    choice.showAfterBuild = true;
    // The scripted reply: press Upload for two of the four files, with the after-build box ticked.
    f.dialogs.uploadChoices.push_back(choice);
    // Starting from 0 shows that ticking the box in the dialog is what writes 1 back into the
    // setting.
    f.app->settings().ActAfterBuild = 0;
    // The spy is connected before the trigger so that a fast transfer's signal is not missed.
    QSignalSpy finished(&manager(), &publish::TransferManager::uploadFinished);
    window->command(QStringLiteral("actionUpload"))->trigger();

    // The dialog was offered the output folder with the standard names ticked,
    // and the template's style sheet, which this server folder has not had.
    ASSERT_EQ(f.dialogs.uploadRequests.size(), 1u);
    // The dialog gets the output path with a trailing slash added.
    EXPECT_EQ(f.dialogs.uploadRequests[0].folder, output + u'/');
    EXPECT_EQ(f.dialogs.uploadRequests[0].ticked.size(), 15);
    EXPECT_EQ(f.dialogs.uploadRequests[0].ticked.last(), "style.css");
    EXPECT_EQ(f.app->settings().ActAfterBuild, 1); // its box was ticked
    EXPECT_TRUE(dock->isVisible());
    // Waits up to 30 seconds for the uploads to end; only webdata.js is then compared byte for
    // byte on the server.
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(readFile(server.root() + "/webdata.js"), "content of webdata.js");

    auto *bar = window->findChild<TransferBar *>(QStringLiteral("TransferList"));
    ASSERT_NE(bar, nullptr);
    QAbstractItemModel *model = bar->model();
    // One row per chosen file, in the order the choice listed them, so row 1 is webdata.js.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model->data(model->index(1, 1)).toString(), "webdata.js");
    // Column 1 holds the name and column 7 the state; the status icon sits in column 0.
    EXPECT_EQ(model->data(model->index(1, 7)).toString(), "Finished");
    EXPECT_FALSE(model->data(model->index(1, 0), Qt::DecorationRole).value<QIcon>().isNull());

    // The context menu: row commands only on a row.
    const QRect firstRow = bar->visualRect(model->index(0, 1));
    QMenu *menu = bar->contextMenuAt(firstRow.center());
    const auto enabled = [menu](const char *name) {
        return menu->findChild<QAction *>(QLatin1String(name))->isEnabled();
    };
    EXPECT_TRUE(enabled("transferStart") && enabled("transferPause") && enabled("transferDelete"));
    // A point five pixels in and two above the bottom of the viewport lies below the two rows, so
    // no row is hit and only the commands for the whole list are enabled.
    menu = bar->contextMenuAt(QPoint(5, bar->viewport()->height() - 2));
    EXPECT_FALSE(enabled("transferStart") || enabled("transferPause") || enabled("transferDelete"));
    EXPECT_TRUE(enabled("transferStartAll") && enabled("transferDeleteFinished"));
    EXPECT_EQ(menu->findChild<QAction *>(QStringLiteral("transferDeleteFinished"))->text(), "Delete &Finished");
    // Both rows had finished, so deleting the finished ones empties the list, and it does so
    // without asking any question.
    menu->findChild<QAction *>(QStringLiteral("transferDeleteFinished"))->trigger();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(f.dialogs.questions.isEmpty());
}

TEST_F(UploadWindow, WithoutAHostTheUploadAsksAndOpensTheUploadOptions)
{
    openWindow({});
    // Yes answers the question about the missing FTP setup; the choice is queued in case the
    // dialog is offered afterwards.
    f.dialogs.answers.push_back(Answer::Yes);
    f.dialogs.uploadChoices.push_back(
        { UploadFilesChoice::Button::Upload, output + u'/', { QStringLiteral("search.html") }, false });
    window->command(QStringLiteral("actionUpload"))->trigger();
    EXPECT_EQ(f.dialogs.questions,
        QStringList { "You need to config upload FTP before upload. Do you want to continue?" });
    // Nothing reaches the transfer list while no host is configured.
    EXPECT_EQ(manager().list().rowCount(), 0);
}

TEST_F(UploadWindow, TheSizeColumnShowsTheSizeOfALargeDataFileWhole)
{
    openWindow({});
    QFile big(output + QStringLiteral("/webdata.js"));
    ASSERT_TRUE(big.open(QIODevice::ReadWrite));
    // The file becomes 13,966,000 bytes. It is expected as "13966 KB", so the dialog counts
    // kilobytes of 1000 bytes, not 1024.
    ASSERT_TRUE(big.resize(13966 * 1000));
    big.close();
    // A desktop's usual font, larger than the offscreen default.
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPointSize(12);
    // The larger font is in force only while the dialog is constructed, so the column widths it
    // sets up are measured in that font; the old font is restored right after.
    QApplication::setFont(font);
    UploadFilesRequest request;
    request.folder = output;
    UploadFilesDialog dialog(*f.app, request);
    QApplication::setFont(before);
    auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("UploadFileList"));
    ASSERT_NE(list, nullptr);
    const QTreeWidgetItem *item = list->findItems(QStringLiteral("webdata.js"), Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(1), "13966 KB");
    // The size column must be wider than its text, so that the whole number shows.
    EXPECT_GT(list->header()->sectionSize(1), list->fontMetrics().horizontalAdvance(item->text(1)));
}

TEST_F(UploadWindow, TheDialogListsTheFolderWithTheAskedNamesTicked)
{
    openWindow({});
    UploadFilesRequest request;
    request.folder = output;
    // missing.js is not in the folder, so it neither appears in the list nor comes back ticked.
    request.ticked = QStringList({ "webdata.js", "search.html", "missing.js" });
    request.showAfterBuild = true;
    UploadFilesDialog dialog(*f.app, request);
    auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("UploadFileList"));
    ASSERT_NE(list, nullptr);
    // The four files written by SetUp, listed in name order.
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(list->headerItem()->text(0), "Name");
    EXPECT_EQ(list->header()->sectionSize(0), 150);
    QStringList shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        shown << list->topLevelItem(i)->text(0);
    EXPECT_EQ(shown, QStringList({ "search.html", "searchfunc.js", "style.css", "webdata.js" }));
    // search.html holds 22 bytes ("content of " plus its name) yet shows as 1 KB, so small files
    // do not round down to zero.
    EXPECT_EQ(list->topLevelItem(0)->text(1), "1 KB");
    // Ticked names come back in list order, not in the order of the request, which put webdata.js
    // first.
    EXPECT_EQ(dialog.tickedNames(), QStringList({ "search.html", "webdata.js" }));
    EXPECT_TRUE(dialog.findChild<QCheckBox *>(QStringLiteral("ShowUploadDialog"))->isChecked());

    // The ticks are the user's; Upload gives them in list order.
    list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    list->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
    dialog.findChild<QCheckBox *>(QStringLiteral("ShowUploadDialog"))->setChecked(false);
    dialog.findChild<QPushButton *>(QStringLiteral("UploadButton"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.choice().button, UploadFilesChoice::Button::Upload);
    EXPECT_EQ(dialog.choice().names, QStringList({ "search.html", "style.css" }));
    EXPECT_EQ(dialog.choice().folder, output + u'/');
    // Unticking the box is carried in the choice as false.
    EXPECT_FALSE(dialog.choice().showAfterBuild);
}

TEST_F(UploadWindow, TheFileCommandsWorkOnTheSelectedFiles)
{
    openWindow({});
    UploadFilesRequest request;
    request.folder = output;
    UploadFilesDialog dialog(*f.app, request);
    auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("UploadFileList"));
    QMenu *menu = dialog.fileMenu();
    const auto run = [menu](const char *name) { menu->findChild<QAction *>(QLatin1String(name))->trigger(); };

    // Nothing selected: said so.
    run("fileDelete");
    EXPECT_EQ(f.dialogs.messageTexts().last(), "No item is selected!");

    const QString other = f.home() + QStringLiteral("/other");
    QDir().mkpath(other);
    list->topLevelItem(1)->setSelected(true); // searchfunc.js
    // The queued answer of the folder picker, with a trailing slash.
    f.dialogs.folders.push_back(other + u'/');
    run("fileCopyTo");
    EXPECT_EQ(readFile(other + "/searchfunc.js"), "content of searchfunc.js");
    // Copy leaves the source in place.
    EXPECT_TRUE(QFile::exists(output + "/searchfunc.js"));

    // Moving onto a file of the same name asks; No leaves both. (Every command
    // shows the folder anew, so the files are selected again.)
    list->topLevelItem(1)->setSelected(true);
    f.dialogs.folders.push_back(other + u'/');
    f.dialogs.answers.push_back(Answer::No);
    // searchfunc.js was just copied to the other folder, so this move meets a file of the same
    // name and asks first.
    run("fileMoveTo");
    EXPECT_TRUE(QFile::exists(output + "/searchfunc.js"));
    EXPECT_EQ(f.dialogs.questions.size(), 1);
    list->topLevelItem(1)->setSelected(true);
    f.dialogs.folders.push_back(other + u'/');
    f.dialogs.answers.push_back(Answer::Yes);
    run("fileMoveTo");
    EXPECT_FALSE(QFile::exists(output + "/searchfunc.js"));
    // After the move the list holds search.html, style.css and webdata.js, so index 1 now names
    // style.css.
    EXPECT_EQ(list->topLevelItemCount(), 3);

    // Delete asks first and then the file goes.
    list->topLevelItem(1)->setSelected(true); // style.css
    f.dialogs.answers.push_back(Answer::No);
    run("fileDelete");
    EXPECT_TRUE(QFile::exists(output + "/style.css"));
    list->topLevelItem(1)->setSelected(true);
    f.dialogs.answers.push_back(Answer::Yes);
    run("fileDelete");
    EXPECT_FALSE(QFile::exists(output + "/style.css"));
    EXPECT_EQ(f.dialogs.questions.last(), "Delete the selected files?");

    // Open goes to the desktop's program for the file.
    list->topLevelItem(0)->setSelected(true);
    run("fileOpen");
    // The file is handed over by its full path and recorded by the fixture rather than opened.
    EXPECT_EQ(f.dialogs.opened.last(), output + "/search.html");
}

TEST_F(UploadWindow, AfterABuildTheDialogOffersTheBuildsFiles)
{
    openWindow({});
    // A page in the project's site folder gives the build something to index.
    writeFile(f.home() + QStringLiteral("/site/index.html"), "<title>Bakery</title>bread");
    // With the after-build setting on, the end of the build offers the upload dialog.
    f.app->settings().ActAfterBuild = 1;
    QSignalSpy built(&controller->build(), &BuildController::buildEnded);
    window->command(QStringLiteral("actionStartIndexing"))->trigger();
    // Waits up to 30 seconds for the build controller's buildEnded signal.
    ASSERT_TRUE(built.wait(30000));
    ASSERT_EQ(f.dialogs.uploadRequests.size(), 1u);
    // A server folder that has never had the template's files gets them too.
    EXPECT_EQ(f.dialogs.uploadRequests[0].ticked,
        QStringList({ "search.html", "webdata.js", "searchfunc.js", "style.css" }));
    // The request carries the setting as the box's initial state.
    EXPECT_TRUE(f.dialogs.uploadRequests[0].showAfterBuild);
    // Left with Exit and the box as it was: the setting stays.
    EXPECT_EQ(f.app->settings().ActAfterBuild, 1);
}
