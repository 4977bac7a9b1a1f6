/*
 * Tests drive the insert-search-box dialog through child widgets looked up by object name,
 * clicking and editing them as a user would. AppFixture's scripted dialogs supply the file lists
 * the Open button receives and the answers to questions, and they record every message shown. The
 * checks cover form code built from script, database and submit-mode choices, handling of template
 * sets, inserting at the caret and saving with the page's own bytes and a backup, a backup path
 * that is a symbolic link, prompts for unsaved changes, previews that fetch no files, and the
 * main-window command that opens the dialog.
 */
#include "app/IndexingController.h"
#include "shell/InsertSearchBoxDialog.h"
#include "shell/MainWindow.h"
#include "shell/PagePreview.h"
#include "support/AppFixture.h"
#include "support/ModalDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace vexora;
using namespace vexora::test;

namespace {

// Each test gets a fresh AppFixture, whose home folder, recorded messages and queued answers the
// helpers share; dialog exists only after open(), so every other helper needs open() to have run
// first.
class InsertSearchBoxTest : public ::testing::Test
{
protected:
    // The defaults give script type 0, no database and an open project; calling it again replaces
    // and destroys any earlier dialog.
    void open(int scriptType = 0, bool useDatabase = false, bool projectOpen = true)
    {
        dialog
            = std::make_unique<CInsertSearchBoxDlg>(*f.app, scriptType, useDatabase, projectOpen);
        dialog->show();
    }

    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value; a miss is reported with the widget's name and null is returned.
    template <typename T> T *widget(const char *name) const
    {
        T *found = dialog->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Any QAbstractButton is found this way, so radio buttons and push buttons alike are pressed
    // through click(), which emits the same signals as a user's click.
    void click(const char *name) { widget<QAbstractButton>(name)->click(); }
    // As saved: toPlainText() would turn no-break spaces into blanks.
    QString pageCode() const
    {
        // toRawText keeps block breaks as U+2029; turning them back into newlines lets blocks "a"
        // and "b" compare as "a\nb" against file text.
        return dialog->findChild<QPlainTextEdit *>("PageCode")
            ->document()
            ->toRawText()
            .replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
    // Raw-text offsets match cursor positions, so the caret lands at the first match; on a miss,
    // ASSERT returns from this void helper only.
    void putCaretBefore(const QString &text)
    {
        auto *edit = widget<QPlainTextEdit>("PageCode");
        QTextCursor cursor = edit->textCursor();
        const qsizetype at = edit->document()->toRawText().indexOf(text);
        ASSERT_GE(at, 0) << text.toStdString();
        cursor.setPosition(int(at));
        edit->setTextCursor(cursor);
    }
    // Opens the pages through the Open button's file dialog.
    void openPages(const QStringList &pages)
    {
        // The list must be queued before the click, because the Open button's file dialog takes it
        // from the queue.
        f.dialogs.openedFiles.push_back(pages);
        click("Open");
    }

    AppFixture f;
    // Declared after f, so it is destroyed first, while the application it was built with still
    // exists.
    std::unique_ptr<CInsertSearchBoxDlg> dialog;
};

TEST_F(InsertSearchBoxTest, TheFormCodeFollowsScriptDatabaseAndSubmitMode)
{
    // formCode() is compared with the FormCode editor here, so later checks on formCode() also
    // cover the text the user sees.
    open(2, true);
    EXPECT_EQ(dialog->windowTitle(), "Insert Search Box");
    EXPECT_EQ(widget<QComboBox>("Template")->currentText(), "Simple");
    EXPECT_TRUE(widget<QRadioButton>("SubmitMode0")->isChecked());
    EXPECT_TRUE(dialog->formCode().startsWith("<form name=\"formSear\" action=\"search.php\""));
    EXPECT_EQ(widget<QPlainTextEdit>("FormCode")->toPlainText(), dialog->formCode());

    click("SubmitMode1");
    EXPECT_TRUE(dialog->formCode().startsWith("<form name=\"formSear\" action=\"\""));
    EXPECT_TRUE(dialog->formCode().endsWith("</form>\n<?php include(\"searchfunc.php\"); ?>"));
    // setChecked, not a click: the expected form relies on the dialog following the checkbox's
    // state change itself.
    widget<QCheckBox>("UseDatabase")->setChecked(false);
    EXPECT_TRUE(dialog->formCode().endsWith(
        "</form>\n<?php include(\"webdata.php\"); ?>\n<?php include(\"searchfunc.php\"); ?>"));

    click("Script0");
    EXPECT_FALSE(widget<QCheckBox>("UseDatabase")->isEnabled());
    EXPECT_TRUE(dialog->formCode().endsWith("src=\"searchfunc.js\"> </script>"));
    click("Copy");
    EXPECT_EQ(QApplication::clipboard()->text(), dialog->formCode());
    // Nothing to insert into before a page is opened.
    EXPECT_FALSE(widget<QPushButton>("Insert")->isEnabled());
    EXPECT_FALSE(widget<QPushButton>("Save")->isEnabled());
}

TEST_F(InsertSearchBoxTest, WithoutAProjectNeitherModeIsChosenAndTheFormGoesToTheSearchPage)
{
    // Script type 1 gives an .asp action; with no project, neither submit mode is checked, yet the
    // action still names the search page.
    open(1, false, false);
    EXPECT_FALSE(widget<QRadioButton>("SubmitMode0")->isChecked());
    EXPECT_FALSE(widget<QRadioButton>("SubmitMode1")->isChecked());
    EXPECT_TRUE(dialog->formCode().startsWith("<form name=\"formSear\" action=\"search.asp\""));
}

TEST_F(InsertSearchBoxTest, TemplatesWithoutAUsableSearchPage)
{
    // Bare has a search page without a formSear form, and Empty has no search page at all;
    // together with Simple, the combo lists three sets.
    TempDir &home = f.m_home;
    home.write("user/Template/JS/Bare/search.html", "<body><form name=\"other\"></form></body>\n");
    QDir().mkpath(home.file("user/Template/JS/Empty"));
    open(0);
    auto *templates = widget<QComboBox>("Template");
    EXPECT_EQ(templates->count(), 3);

    templates->setCurrentText("Bare");
    // setCurrentText does not emit activated, so the signal is raised by hand, as a user's choice
    // would raise it.
    Q_EMIT templates->activated(templates->currentIndex());
    // A page without the form gives empty code, a visible state label, a disabled Copy button and
    // no message; a missing page gives one error naming its path.
    EXPECT_EQ(dialog->formCode(), QString());
    EXPECT_FALSE(widget<QLabel>("FormState")->isHidden());
    EXPECT_FALSE(widget<QPushButton>("Copy")->isEnabled());
    EXPECT_TRUE(f.dialogs.messages.empty());

    templates->setCurrentText("Empty");
    Q_EMIT templates->activated(templates->currentIndex());
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_EQ(f.dialogs.messages[0].text,
        QStringLiteral("Open file \"%1\" failure! Please retry later.")
            .arg(home.file("user/Template/JS/Empty/search.html")));

    // Another script keeps the chosen set where that script has it, else takes "Simple".
    click("Script2");
    // Non-empty code shows that the fallback set's page was actually read.
    EXPECT_EQ(templates->currentText(), "Simple");
    EXPECT_FALSE(dialog->formCode().isEmpty());
}

TEST_F(InsertSearchBoxTest, InsertsAtTheCaretAndSavesThePageAsItWasWritten)
{
    // The page is written as raw bytes, so the checks show it is decoded as Latin-1 and written
    // back in that encoding, with the no-break space intact.
    TempDir site;
    // A Latin-1 page with LF line breaks and a no-break space.
    const QByteArray old
        = "<html><head><meta charset=\"iso-8859-1\"></head>\n<body>\n<p>Caf\xE9\xA0"
          "au "
          "lait</p>\n</body>\n</html>\n";
    const QString path = site.write("page.html", old);
    open(0);
    openPages({ path });
    EXPECT_EQ(pageCode(), QString::fromLatin1(old));
    // Loading alone leaves the page unmodified, so Save stays off until something is inserted.
    EXPECT_FALSE(widget<QPushButton>("Save")->isEnabled());

    putCaretBefore("</body>");
    click("Insert");
    EXPECT_TRUE(widget<QPushButton>("Save")->isEnabled());
    click("Save");
    EXPECT_TRUE(f.dialogs.messages.empty()) << f.dialogs.messageTexts().join('\n').toStdString();
    // The form lands exactly at the caret, before </body>, and every other byte is unchanged; the
    // backup holds the bytes from before the save.
    const QByteArray form = dialog->formCode().toLatin1();
    EXPECT_EQ(readFile(path),
        "<html><head><meta charset=\"iso-8859-1\"></head>\n<body>\n<p>Caf\xE9\xA0"
        "au lait</p>\n"
            + form + "</body>\n</html>\n");
    // An LF page stays LF, so the inserted form must add no CR.
    EXPECT_FALSE(form.contains('\r'));
    EXPECT_EQ(readFile(path + ".bak"), old);
    EXPECT_FALSE(widget<QPushButton>("Save")->isEnabled());

    // Submit to itself: a selection is replaced by the form and its includes.
    click("SubmitMode1");
    auto *edit = widget<QPlainTextEdit>("PageCode");
    putCaretBefore("<p>Caf");
    QTextCursor cursor = edit->textCursor();
    // Anchoring before "<p>Caf" and moving to the end of the block selects the whole paragraph
    // line, which Insert then replaces.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    click("Insert");
    click("Save");
    const QByteArray saved = readFile(path);
    EXPECT_FALSE(saved.contains("Caf\xE9"));
    EXPECT_TRUE(saved.contains("action=\"\""));
    // open(0) left the database off, so the inserted includes begin with the webdata.js script,
    // followed by another script element.
    EXPECT_TRUE(saved.contains("src=\"webdata.js\"> </script>\n<script"));
}

TEST_F(InsertSearchBoxTest, ALinkPlantedForTheCopyIsReplacedAndTheUserIsTold)
{
    // Another user who can write into the site's folder links the copy's name
    // to the owner's shell start file.
    TempDir site;
    const QString bashrc = site.write("home/.bashrc", "the owner's shell\n");
    const QString path = site.write("www/page.html", "<body>\n</body>\n");
    // The backup name already exists as a link to another file; saving must put a regular file
    // holding the old page there, leave the link's target alone, and warn once.
    ASSERT_TRUE(QFile::link(bashrc, path + ".bak"));
    open(0);
    openPages({ path });
    putCaretBefore("</body>");
    click("Insert");
    click("Save");

    EXPECT_EQ(readFile(bashrc), "the owner's shell\n");
    EXPECT_FALSE(QFileInfo(path + ".bak").isSymLink());
    EXPECT_EQ(readFile(path + ".bak"), "<body>\n</body>\n");
    EXPECT_TRUE(readFile(path).contains(dialog->formCode().toUtf8()));
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_EQ(f.dialogs.messageTexts().first(),
        path
            + ".bak was a symbolic link: it was replaced by a file of its own, and what it pointed "
              "to "
              "was left unchanged.");
    EXPECT_EQ(f.dialogs.messages.front().icon, MessageIcon::Warning);
}

TEST_F(InsertSearchBoxTest, UnsavedChangesAreAskedAboutBeforeTheyGo)
{
    TempDir site;
    // a.html has CRLF line breaks and b.html has LF, so each saved or untouched file shows that
    // its own breaks were kept.
    const QString a = site.write("a.html", "<body>\r\nA\r\n</body>\r\n");
    const QString b = site.write("b.html", "<body>\nB\n</body>\n");
    open(0);
    openPages({ a, b });
    auto *pages = widget<QComboBox>("OpenedPages");
    ASSERT_EQ(pages->count(), 2);
    // setCurrentIndex emits no activated signal, so choose() emits it itself, as a user's pick
    // would.
    const auto choose = [pages](int index) {
        pages->setCurrentIndex(index);
        Q_EMIT pages->activated(index);
    };
    putCaretBefore("A");
    click("Insert");

    // One queued answer is taken per question; Cancel keeps index 0 and the inserted form.
    f.dialogs.answers = { Answer::Cancel };
    choose(1);
    EXPECT_EQ(f.dialogs.questions,
        QStringList { "Web page code has been changed. Do you want to save it?" });
    EXPECT_EQ(pages->currentIndex(), 0) << "Cancel stays on the edited page";
    EXPECT_TRUE(pageCode().contains("formSear"));

    f.dialogs.answers = { Answer::No };
    choose(1);
    EXPECT_EQ(pageCode(), "<body>\nB\n</body>\n");
    EXPECT_EQ(readFile(a), "<body>\r\nA\r\n</body>\r\n");

    widget<QPlainTextEdit>("PageCode")->appendPlainText("<!-- edited -->");
    f.dialogs.answers = { Answer::Yes };
    choose(0);
    // b's trailing newline leaves an empty last block, and appendPlainText adds a new block after
    // it, so "</body>\n" becomes "</body>\n\n<!-- edited -->".
    EXPECT_EQ(readFile(b), "<body>\nB\n</body>\n\n<!-- edited -->");
    EXPECT_TRUE(pageCode().startsWith("<body>\nA"));

    // Closing: Cancel keeps the dialog, a failed save too, No lets it go.
    widget<QPlainTextEdit>("PageCode")->appendPlainText("x");
    f.dialogs.answers = { Answer::Cancel };
    click("Exit");
    EXPECT_TRUE(dialog->isVisible());
    // A directory at the backup path makes the backup fail, so answering Yes reports an error and
    // the dialog stays open.
    QDir().mkpath(a + ".bak"); // the backup cannot be made
    f.dialogs.answers = { Answer::Yes };
    click("Exit");
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_TRUE(f.dialogs.messages[0].text.startsWith("Backup file"));
    f.dialogs.answers = { Answer::No };
    click("Exit");
    EXPECT_FALSE(dialog->isVisible());
    // Leaving with No writes nothing, so a.html keeps its CRLF bytes.
    EXPECT_EQ(readFile(a), "<body>\r\nA\r\n</body>\r\n");
}

TEST_F(InsertSearchBoxTest, PreviewsDrawTheControlsAndLoadNothing)
{
    TempDir site;
    const QString secret = site.write("secret.css", "p { color: red }");
    // The page names a local style sheet and an image by absolute path, next to a PHP include that
    // must not be shown.
    const QString path = site.write("page.php",
        "<?php include(\"webdata.php\"); ?>\n<link rel=stylesheet href=\"" + secret.toUtf8()
            + "\"><body><p>Welcome</p><img src=\"" + secret.toUtf8() + "\"></body>\n");
    open(0);
    openPages({ path });
    // The previews are read only after their tabs have been made current.
    widget<QTabWidget>("FormTabs")->setCurrentIndex(1);
    widget<QTabWidget>("PageTabs")->setCurrentIndex(1);

    auto *form = widget<PagePreview>("FormPreview");
    const QString formText = form->document()->toPlainText();
    EXPECT_TRUE(formText.contains("Search this site")) << formText.toStdString();
    EXPECT_FALSE(formText.contains("Search\n")) << "the button is a picture";
    int pictures = 0;
    // Walks every fragment of every block; each image fragment must have a non-null image
    // registered under its name.
    for (QTextBlock block = form->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QVariant image = form->document()->resource(QTextDocument::ImageResource,
                    QUrl(it.fragment().charFormat().toImageFormat().name()));
                EXPECT_FALSE(image.value<QImage>().isNull());
                ++pictures;
            }
    EXPECT_EQ(pictures, 2) << "the search field and its button";

    auto *page = widget<PagePreview>("PagePreview");
    const QString pageText = page->document()->toPlainText();
    EXPECT_TRUE(pageText.contains("Welcome")) << pageText.toStdString();
    EXPECT_FALSE(pageText.contains("include")) << "server code is left out";
    // resource() for the URL the page names must return no bytes, whether asked for as an image or
    // as a style sheet.
    for (const int type : { QTextDocument::ImageResource, QTextDocument::StyleSheetResource })
        EXPECT_EQ(page->document()->resource(type, QUrl::fromLocalFile(secret)).toByteArray(),
            QByteArray())
            << "the file the page names is not read";
    // The style sheet's red would appear as color:#ff0000 in the generated HTML.
    EXPECT_EQ(page->toHtml().count("color:#ff0000"), 0) << "nor its style sheet used";
}

TEST(InsertSearchBoxCommand, OpensWithTheScriptTheScriptPageShows)
{
    AppFixture f;
    IndexingController controller(*f.app);
    f.app->setIndexing(&controller);
    // The full main window with an indexing controller, started with an empty command line, is
    // what registers the menu command.
    MainWindow window(*f.app, controller);
    window.show();
    f.app->startUp(CCommandLineInfoEx::parse({}));
    QAction *command = window.command("actionInsertSearchBox");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), "I&nsert Search Box...");
    // The command must be in the second menu of the menu bar.
    EXPECT_TRUE(window.menuBar()->actions().at(1)->menu()->actions().contains(command));

    // PHP chosen on the script page but not saved yet.
    auto *php = window.findChild<QRadioButton *>("ScriptType2");
    ASSERT_NE(php, nullptr);
    php->click();
    QString action;
    bool phpChecked = false;
    // The callback runs on the modal dialog, records its script choice and action, then rejects it
    // so the dialog closes.
    onModalDialog<CInsertSearchBoxDlg>([&](CInsertSearchBoxDlg *dialog) {
        phpChecked = dialog->findChild<QRadioButton *>("Script2")->isChecked();
        // Splitting on quotes, '<form name="formSear" action="search.php"' gives sections <form
        // name=, formSear, action=, search.php, so section 3 is the action.
        action = dialog->formCode().section('"', 3, 3);
        dialog->reject();
    });
    command->trigger();
    EXPECT_TRUE(phpChecked);
    EXPECT_EQ(action, "search.php");
    // ScriptType stays 0 because the PHP choice on the script page was never saved.
    EXPECT_EQ(f.app->options().ScriptType, 0) << "the dialog does not touch the project";
}

} // namespace
