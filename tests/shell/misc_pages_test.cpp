/*
 * Tests the Search, Script and Template option pages and the database settings dialog on their
 * own, without the main window. Each page is filled from a ProjectOptions value with show(),
 * edited through widgets found by object name, and written back with apply(), while a QSignalSpy
 * counts the modified signal to see which edits count as changes. throughFile saves options to a
 * real Options.ini and loads them again, so stored values are checked as they come back from disk.
 * Nested modal dialogs are answered with onModalDialog handlers, and questions, inputs and
 * messages go through the fixture's recorder.
 */
#include "shell/MySqlConfigDialog.h"
#include "shell/ScriptPage.h"
#include "shell/SearchPage.h"
#include "shell/TemplatePage.h"
#include "support/AppFixture.h"
#include "support/ModalDialogs.h"
#include "support/PageTesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vexora;
using namespace vexora::test;

namespace {

// Clicks only when the button is found, so a missing name leaves the failure to the test's later
// checks.
void click(QWidget *parent, const char *name)
{
    if (auto *button = child<QAbstractButton>(parent, name))
        button->click();
}

// Picks an entry as the user does: the drop-down's activated signal follows.
void choose(QComboBox *combo, const QString &text)
{
    // findText returns -1 for an absent entry, which the assert reports with the text; it stops
    // only this helper.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

QStringList comboTexts(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out.append(combo->itemText(i));
    return out;
}

// The options after a save to a real Options.ini and a new load.
ProjectOptions throughFile(const AppFixture &f, const ProjectOptions &options)
{
    // Saves into Options.ini in the fixture's home and loads it back with the app's options
    // context, so the checks see what a round trip through the file keeps.
    return throughOptionsFile(options, f.home() + QStringLiteral("/Options.ini"), f.app->optionsContext());
}


void setField(QWidget *dialog, const char *name, const QString &text)
{
    if (auto *field = child<QLineEdit>(dialog, name))
        field->setText(text);
}

} // namespace

TEST(SearchPage, ShowsItsKeysAndStoresTheUsersChoicesInTheProjectCharacterSet)
{
    AppFixture f;
    f.app->options().SelCodePage = 16; // Western: one byte per letter
    ProjectOptions options = defaultOptions(f.app->optionsContext());
    SearchPage page(*f.app);
    QSignalSpy modified(&page, &OptionPage::modified);
    // Filling the widgets from the options does not count as a change.
    page.show(options);
    EXPECT_EQ(modified.count(), 0);

    auto *search = child<QComboBox>(&page, "SearchStrategy");
    auto *match = child<QComboBox>(&page, "MatchingStrategy");
    auto *excluded = child<QPlainTextEdit>(&page, "ExcludedSearchWords");
    ASSERT_TRUE(search && match && excluded);
    EXPECT_EQ(comboTexts(search),
        QStringList({ "All text", "Title", "Keywords", "Descriptions", "File name" }));
    EXPECT_EQ(comboTexts(match), QStringList({ "All words", "Any words", "Exact phrase" }));
    EXPECT_EQ(excluded->toPlainText().toLatin1(), defaultExcludedSearchWords());

    // File name is entry 4 of the search keys and Exact phrase entry 2 of the matching ones, the
    // numbers expected in the file.
    choose(search, "File name");
    choose(match, "Exact phrase");
    click(&page, "MatchCaseSensitive");
    // Other forms of words are on for a new project; unticked they stay off.
    EXPECT_TRUE(child<QCheckBox>(&page, "SearchWordForms")->isChecked());
    click(&page, "SearchWordForms");
    excluded->setPlainText(QStringLiteral("und,für,\\\""));
    // Two choices, two clicks and one text change give five modified signals.
    EXPECT_EQ(modified.count(), 5);

    page.apply(options);
    const ProjectOptions loaded = throughFile(f, options);
    EXPECT_EQ(loaded.SearchStrategy, 4);
    EXPECT_EQ(loaded.MatchingStrategy, 2);
    EXPECT_EQ(loaded.MatchCaseSensitive, 1);
    EXPECT_EQ(loaded.SearchWordForms, 0);
    // The ü typed on the page is stored as a single byte in the Western character set, and the
    // backslash and quote come back unchanged.
    EXPECT_EQ(loaded.ExcludedSearchWords, QByteArray("und,f\xfcr,\\\""));

    // A value no entry stands for (a hand-edited file) survives the page.
    options.SearchStrategy = 9;
    page.show(options);
    // The copy's SearchStrategy is set to 0 so that the 9 after apply can only come from the page
    // keeping the unmatched value.
    ProjectOptions applied = options;
    applied.SearchStrategy = 0;
    page.apply(applied);
    EXPECT_EQ(applied.SearchStrategy, 9);
}

TEST(SearchPage, DefaultRestoresTheButtonsWordListAndCountsAsAChange)
{
    AppFixture f;
    ProjectOptions options = defaultOptions(f.app->optionsContext());
    options.SearchStrategy = 2;
    options.MatchingStrategy = 1;
    options.MatchCaseSensitive = 1;
    options.SearchWordForms = 0;
    options.ExcludedSearchWords = "mine";
    SearchPage page(*f.app);
    page.show(options);
    QSignalSpy modified(&page, &OptionPage::modified);

    // Default resets all five controls but sends a single modified signal.
    click(&page, "DefaultButton");
    EXPECT_EQ(modified.count(), 1);
    page.apply(options);
    EXPECT_EQ(options.SearchStrategy, 0);
    EXPECT_EQ(options.MatchingStrategy, 0);
    EXPECT_EQ(options.MatchCaseSensitive, 0);
    EXPECT_EQ(options.SearchWordForms, 1);
    // The new-project list ends in ",&amp"; the button's list does not.
    EXPECT_EQ(options.ExcludedSearchWords, defaultButtonExcludedSearchWords());
    EXPECT_EQ(options.ExcludedSearchWords.size(), 665);
    EXPECT_FALSE(options.ExcludedSearchWords.endsWith(",&amp"));
}

TEST(ScriptPage, StoresTheScriptAndDatabaseChoices)
{
    AppFixture f;
    ProjectOptions options = defaultOptions(f.app->optionsContext());
    ScriptPage page(*f.app);
    QSignalSpy modified(&page, &OptionPage::modified);
    QSignalSpy typeChanged(&page, &ScriptPage::scriptTypeChanged);
    page.show(options);
    EXPECT_EQ(modified.count(), 0);
    EXPECT_EQ(typeChanged.count(), 0);

    auto *js = child<QRadioButton>(&page, "ScriptType0");
    // Radio buttons are named by the option and the value they stand for, e.g. ScriptType2 stores
    // ScriptType 2.
    auto *mysql = child<QRadioButton>(&page, "DatabaseType1");
    ASSERT_TRUE(js && mysql);
    EXPECT_TRUE(js->isChecked());
    EXPECT_EQ(js->text(), "JavaScript");
    // The database kinds wait for the database check box.
    EXPECT_FALSE(mysql->isEnabled());

    click(&page, "ScriptType2");
    ASSERT_EQ(typeChanged.count(), 1);
    // scriptTypeChanged carries the new type, here 2.
    EXPECT_EQ(typeChanged.front().front().toInt(), 2);
    click(&page, "UseDatabaseSearch");
    EXPECT_TRUE(mysql->isEnabled());
    click(&page, "DatabaseType1");
    click(&page, "OutDescripMeta");
    // ScriptType2, the database check box, DatabaseType1 and OutDescripMeta each count once.
    EXPECT_EQ(modified.count(), 4);

    page.apply(options);
    const ProjectOptions loaded = throughFile(f, options);
    EXPECT_EQ(loaded.ScriptType, 2);
    EXPECT_EQ(loaded.UseDatabaseSearch, 1);
    EXPECT_EQ(loaded.DatabaseType, 1);
    EXPECT_EQ(loaded.OutDescripMeta, 1);

    // Values no radio button stands for are kept as they were read.
    options.ScriptType = 7;
    options.DatabaseType = -1;
    page.show(options);
    // With ScriptType 7 no script radio button is checked.
    EXPECT_FALSE(js->isChecked());
    // Applying onto fresh defaults shows that the page writes back the values it read, not those
    // already in its target.
    ProjectOptions applied = defaultOptions(f.app->optionsContext());
    page.apply(applied);
    EXPECT_EQ(applied.ScriptType, 7);
    EXPECT_EQ(applied.DatabaseType, -1);
}

TEST(MySqlConfigDialog, OkWritesTheFieldsBackAndCancelLeavesThem)
{
    AppFixture f;
    const ProjectOptions defaults = defaultOptions(f.app->optionsContext());
    ProjectOptions options = defaults;
    {
        MySqlConfigDialog dialog(*f.app, options);
        const struct
        {
            const char *name;
            const char *shown;
        } fields[] = { { "MySQLHost", "localhost" }, { "MySQLUser", "root" },
            { "MySQLPassword", "" }, { "MySQLDatabase", "VXRWebDataDB" },
            { "MySQLTableIndexData", "VXRTableIndexData" },
            { "MySQLTableWordList", "VXRTableWordList" } };
        for (const auto &field : fields) {
            auto *edit = child<QLineEdit>(&dialog, field.name);
            ASSERT_TRUE(edit);
            EXPECT_EQ(edit->text(), field.shown) << field.name;
            edit->setText(QStringLiteral("changed"));
        }
        EXPECT_EQ(child<QLineEdit>(&dialog, "MySQLPassword")->echoMode(), QLineEdit::Password);
        dialog.reject();
    }
    EXPECT_EQ(options, defaults);

    MySqlConfigDialog dialog(*f.app, options);
    setField(&dialog, "MySQLHost", "db.example");
    setField(&dialog, "MySQLUser", "search");
    setField(&dialog, "MySQLPassword", "s3cret");
    setField(&dialog, "MySQLDatabase", "site");
    setField(&dialog, "MySQLTableIndexData", "pages");
    setField(&dialog, "MySQLTableWordList", "words");
    // accept() copies all six fields into the options the dialog was given.
    dialog.accept();
    EXPECT_EQ(options.MySQLHost, "db.example");
    EXPECT_EQ(options.MySQLUser, "search");
    EXPECT_EQ(options.MySQLPassword, "s3cret");
    EXPECT_EQ(options.MySQLDatabase, "site");
    EXPECT_EQ(options.MySQLTableIndexData, "pages");
    EXPECT_EQ(options.MySQLTableWordList, "words");
}

TEST(ScriptPage, ConfigEditsTheMySqlSettingsThatTheProjectSaves)
{
    AppFixture f;
    ProjectOptions options = defaultOptions(f.app->optionsContext());
    ScriptPage page(*f.app);
    page.show(options);
    QSignalSpy modified(&page, &OptionPage::modified);

    // The handler runs on the next modal dialog, the one ConfigButton opens; rejecting it leaves
    // the page's options alone and sends no modified signal.
    onModalDialog([](QDialog *dialog) {
        setField(dialog, "MySQLHost", "db.example");
        setField(dialog, "MySQLPassword", "s3cret");
        dialog->reject();
    });
    click(&page, "ConfigButton");
    EXPECT_EQ(modified.count(), 0);
    ProjectOptions applied = options;
    page.apply(applied);
    EXPECT_EQ(applied, options);

    onModalDialog([](QDialog *dialog) {
        setField(dialog, "MySQLHost", "db.example");
        setField(dialog, "MySQLPassword", "s3cret");
        setField(dialog, "MySQLTableWordList", "words");
        dialog->accept();
    });
    // An accepted dialog counts as one change; fields it did not touch, such as the user, keep
    // their defaults through the file round trip.
    click(&page, "ConfigButton");
    EXPECT_EQ(modified.count(), 1);
    page.apply(applied);
    const ProjectOptions loaded = throughFile(f, applied);
    EXPECT_EQ(loaded.MySQLHost, "db.example");
    EXPECT_EQ(loaded.MySQLPassword, "s3cret");
    EXPECT_EQ(loaded.MySQLTableWordList, "words");
    EXPECT_EQ(loaded.MySQLUser, "root");

    // The next dialog starts from what the last one stored.
    QString shownHost;
    // Only the host is read from the third dialog, which must show the value stored by the
    // accepted one.
    onModalDialog([&shownHost](QDialog *dialog) {
        shownHost = child<QLineEdit>(dialog, "MySQLHost")->text();
        dialog->reject();
    });
    click(&page, "ConfigButton");
    EXPECT_EQ(shownHost, "db.example");
}

namespace {

// Builds a TemplatePage shown from default options with the given script type; in these tests 0, 1
// and 2 go with the JS, ASP and PHP template folders. The combo, file tree and HTML view are
// looked up once and used for the life of the page.
struct TemplateFixture
{
    explicit TemplateFixture(int scriptType = 0)
    {
        options = defaultOptions(f.app->optionsContext());
        options.ScriptType = scriptType;
        page = std::make_unique<TemplatePage>(*f.app);
        page->show(options);
        sets = child<QComboBox>(page.get(), "SelTemplateName");
        files = child<QTreeWidget>(page.get(), "FileList");
        html = child<QPlainTextEdit>(page.get(), "HtmlView");
    }

    // Folder of the user's sets for one script type, e.g. <userTemplateFolder>/PHP.
    QString userSets(const char *type) const
    {
        return f.folders.userTemplateFolder + QLatin1Char('/') + QLatin1String(type);
    }
    // A user set with the given files.
    void makeUserSet(const char *type, const QString &name,
        const std::vector<std::pair<QString, QByteArray>> &contents) const
    {
        for (const auto &[file, bytes] : contents)
            writeFile(userSets(type) + QLatin1Char('/') + name + QLatin1Char('/') + file, bytes);
    }
    QStringList fileNames() const
    {
        QStringList out;
        for (int i = 0; i < files->topLevelItemCount(); ++i)
            out.append(files->topLevelItem(i)->text(0));
        return out;
    }
    void selectFile(const QString &name) const
    {
        const QList<QTreeWidgetItem *> found = files->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        files->setCurrentItem(found.front());
    }
    QString selectedFile() const
    {
        return files->currentItem() ? files->currentItem()->text(0) : QString();
    }
    // Applies the page to a copy of the options and returns the stored set name, so the fixture's
    // own options stay as shown.
    QByteArray stored()
    {
        ProjectOptions out = options;
        page->apply(out);
        return out.SelTemplateName;
    }

    AppFixture f;
    ProjectOptions options;
    std::unique_ptr<TemplatePage> page;
    QComboBox *sets = nullptr;
    QTreeWidget *files = nullptr;
    QPlainTextEdit *html = nullptr;
};

} // namespace

TEST(TemplatePage, ListsTheShippedAndTheUsersSetsOfTheScriptType)
{
    const struct
    {
        int scriptType;
        const char *type;
        const char *other;
        const char *searchPage;
    } cases[] = { { 0, "JS", "PHP", "search.html" }, { 1, "ASP", "JS", "search.asp" },
        { 2, "PHP", "ASP", "search.php" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        TemplateFixture t(c.scriptType);
        // User sets are made after the fixture has shown the page, so show() is called again to
        // read the folders; the set under another script type must not appear.
        t.makeUserSet(c.type, "mine", { { c.searchPage, "<p>mine</p>\r\n<p>two</p>\r\n" } });
        t.makeUserSet(c.other, "Elsewhere", { { "search.html", "x" } });
        t.page->show(t.options);
        ASSERT_TRUE(t.sets && t.files && t.html);
        // Only the sets of this script type are listed, in name order, with the shipped Simple
        // current by default and the type's search page selected.
        EXPECT_EQ(comboTexts(t.sets), QStringList({ "mine", "Simple" }));
        EXPECT_EQ(t.sets->currentText(), "Simple");
        EXPECT_TRUE(t.fileNames().contains(c.searchPage));
        EXPECT_EQ(t.selectedFile(), c.searchPage);
        const QString shipped = t.f.folders.templateFolder + QLatin1Char('/') + c.type + "/Simple/";
        // The view shows the file with CR LF turned into LF.
        EXPECT_EQ(
            t.html->toPlainText().toUtf8(), readFile(shipped + c.searchPage).replace("\r\n", "\n"));
        // A shipped set is shown, never changed.
        EXPECT_TRUE(t.html->isReadOnly());
        EXPECT_FALSE(child<QPushButton>(t.page.get(), "EditButton")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(t.page.get(), "SaveButton")->isEnabled());

        QSignalSpy modified(t.page.get(), &OptionPage::modified);
        choose(t.sets, "mine");
        EXPECT_EQ(modified.count(), 1);
        EXPECT_EQ(t.stored(), "mine");
        EXPECT_EQ(t.html->toPlainText(), "<p>mine</p>\n<p>two</p>\n");
        EXPECT_TRUE(child<QPushButton>(t.page.get(), "EditButton")->isEnabled());
        QTreeWidgetItem *item = t.files->currentItem();
        ASSERT_TRUE(item);
        // The 25-byte search page is shown as 1 KB, and column 3 holds the modification time as
        // yyyy-MM-dd hh:mm.
        EXPECT_EQ(item->text(1), "1 KB");
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                        .match(item->text(3))
                        .hasMatch())
            << item->text(3).toStdString();

        // Open Folder hands the user set's own folder to the recorder.
        click(t.page.get(), "OpenFolderButton");
        EXPECT_EQ(t.f.dialogs.opened, QStringList(t.userSets(c.type) + "/mine"));
    }
}

TEST(TemplatePage, ShowsAStoredNameThatIsGoneAsTheDefaultSetAndFollowsTheScriptType)
{
    TemplateFixture t(0);
    t.makeUserSet("JS", "OnlyJs", { { "search.html", "js" } });
    t.options.SelTemplateName = "Gone";
    t.page->show(t.options);
    // A stored name with no folder behind it is shown and applied as Simple.
    EXPECT_EQ(t.sets->currentText(), "Simple");
    EXPECT_EQ(t.stored(), "Simple");

    t.options.SelTemplateName = "OnlyJs";
    t.page->show(t.options);
    EXPECT_EQ(t.stored(), "OnlyJs");
    QSignalSpy modified(t.page.get(), &OptionPage::modified);
    // Switching to PHP reloads the list, where OnlyJs does not exist; the set falls back to
    // Simple, search.php is selected, and the changed stored name counts as one modification.
    t.page->setScriptType(2);
    EXPECT_EQ(comboTexts(t.sets), QStringList({ "Simple" }));
    EXPECT_EQ(t.selectedFile(), "search.php");
    EXPECT_EQ(t.stored(), "Simple");
    EXPECT_EQ(modified.count(), 1);
}

TEST(TemplatePage, AddCopiesTheDefaultSetIntoAWritableUserSet)
{
    TemplateFixture t(2);
    QSignalSpy modified(t.page.get(), &OptionPage::modified);
    t.f.dialogs.inputs = { QStringLiteral("Blue") };
    // Add asks for a name with a title and a prompt that lists the forbidden characters.
    click(t.page.get(), "AddButton");
    ASSERT_EQ(t.f.dialogs.inputRequests.size(), 1u);
    const TextInputRequest &request = t.f.dialogs.inputRequests.front();
    EXPECT_EQ(request.title, "Input template name");
    EXPECT_EQ(request.prompt,
        "(Enter a name for the new template. It cannot contain \\/:*?\"<>| )");

    const QString shipped = t.f.folders.templateFolder + "/PHP/Simple";
    const QString blue = t.userSets("PHP") + "/Blue";
    const QStringList shippedFiles = QDir(shipped).entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(shippedFiles.isEmpty());
    // The new set holds the same file names and contents as the shipped PHP Simple, and becomes
    // the selected, editable set.
    EXPECT_EQ(QDir(blue).entryList(QDir::Files, QDir::Name), shippedFiles);
    for (const QString &name : shippedFiles)
        EXPECT_EQ(readFile(blue + "/" + name), readFile(shipped + "/" + name))
            << name.toStdString();
    EXPECT_EQ(comboTexts(t.sets), QStringList({ "Blue", "Simple" }));
    EXPECT_EQ(t.stored(), "Blue");
    EXPECT_EQ(modified.count(), 1);
    EXPECT_TRUE(child<QPushButton>(t.page.get(), "EditButton")->isEnabled());

    // The user's own "Simple" is the one copied, and the copies can be edited
    // even when the originals are read-only.
    t.makeUserSet("PHP", "Simple", { { "search.php", "own" }, { "logo.txt", "read-only" } });
    const QString readOnly = t.userSets("PHP") + "/Simple/logo.txt";
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    t.f.dialogs.inputs = { QStringLiteral("Green") };
    click(t.page.get(), "AddButton");
    const QString green = t.userSets("PHP") + "/Green/";
    EXPECT_EQ(
        QDir(green).entryList(QDir::Files, QDir::Name), QStringList({ "logo.txt", "search.php" }));
    EXPECT_EQ(readFile(green + "search.php"), "own");
    EXPECT_TRUE(QFileInfo(green + "logo.txt").permissions().testFlag(QFileDevice::WriteOwner));
}

TEST(TemplatePage, AddRefusesNamesThatCannotBeANewSet)
{
    const struct
    {
        std::optional<QString> input;
        QString message; // empty: nothing is said
    } cases[] = {
        { std::nullopt, {} },
        { QString(), {} },
        { QStringLiteral("a/b"), QStringLiteral("It cannot contain \\/:*?\"<>|") },
        { QStringLiteral("a|b"), QStringLiteral("It cannot contain \\/:*?\"<>|") },
        { QStringLiteral("Simple"), QStringLiteral("A template named 'Simple' already exists.") },
        { QStringLiteral("mine"), QStringLiteral("A template named 'mine' already exists.") },
        { QStringLiteral(".."), QStringLiteral("A template named '..' already exists.") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.value_or(QStringLiteral("<cancel>")).toStdString());
        TemplateFixture t(0);
        t.makeUserSet("JS", "mine", { { "search.html", "x" } });
        t.page->show(t.options);
        QSignalSpy modified(t.page.get(), &OptionPage::modified);
        // Each case gets a fresh fixture with one user set, mine: nullopt cancels the input and
        // the empty name is dropped silently, names with \/:*?"<>| are refused with a message, and
        // Simple, mine and .. are refused as already present.
        t.f.dialogs.inputs = { c.input };
        click(t.page.get(), "AddButton");
        EXPECT_EQ(t.f.dialogs.messageTexts(),
            c.message.isEmpty() ? QStringList() : QStringList(c.message));
        // Whatever the case, no folder is created, only mine remains and no change is signalled.
        EXPECT_EQ(QDir(t.userSets("JS")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList("mine"));
        EXPECT_EQ(modified.count(), 0);
    }
}

TEST(TemplatePage, DeleteRemovesOnlyTheUsersSets)
{
    TemplateFixture t(1);
    t.makeUserSet("ASP", "mine", { { "search.asp", "x" } });
    t.page->show(t.options);
    QSignalSpy modified(t.page.get(), &OptionPage::modified);

    // The shipped set stays, with a word why.
    click(t.page.get(), "DeleteButton");
    EXPECT_TRUE(t.f.dialogs.questions.isEmpty());
    ASSERT_EQ(t.f.dialogs.messages.size(), 1u);
    EXPECT_TRUE(t.f.dialogs.messages.front().text.contains("comes with the program"));
    EXPECT_TRUE(QFileInfo::exists(t.f.folders.templateFolder + "/ASP/Simple/search.asp"));

    choose(t.sets, "mine");
    // A No answer keeps the folder and the stored name.
    t.f.dialogs.answers = { Answer::No };
    click(t.page.get(), "DeleteButton");
    EXPECT_EQ(t.f.dialogs.questions,
        QStringList("Delete the selected template? This deletes every file in its folder."));
    EXPECT_TRUE(QFileInfo::exists(t.userSets("ASP") + "/mine/search.asp"));
    EXPECT_EQ(t.stored(), "mine");

    click(t.page.get(), "DeleteButton"); // answered Yes
    EXPECT_FALSE(QFileInfo::exists(t.userSets("ASP") + "/mine"));
    EXPECT_EQ(comboTexts(t.sets), QStringList("Simple"));
    EXPECT_EQ(t.stored(), "Simple");
    EXPECT_EQ(modified.count(), 2); // choosing "mine", then losing it
}

TEST(TemplatePage, EditsAndSavesTheFilesOfUserSetsAndAsksBeforeChangesAreLeft)
{
    TemplateFixture t(0);
    const QByteArray page = "<p>alpha</p>\r\n<p>beta</p>\r\n";
    t.makeUserSet("JS", "mine", { { "search.html", page }, { "style.css", "body {}\n" } });
    t.options.SelTemplateName = "mine";
    t.page->show(t.options);
    const QString folder = t.userSets("JS") + "/mine/";
    auto *save = child<QPushButton>(t.page.get(), "SaveButton");
    // A user set opens on its search page, read-only until Edit, with Save disabled until the text
    // changes.
    ASSERT_EQ(t.selectedFile(), "search.html");
    EXPECT_TRUE(t.html->isReadOnly());
    EXPECT_FALSE(save->isEnabled());

    click(t.page.get(), "EditButton");
    EXPECT_FALSE(t.html->isReadOnly());
    t.html->setPlainText(QStringLiteral("<p>gamma</p>\n<p>delta</p>\n"));
    EXPECT_TRUE(save->isEnabled());
    // Saving writes the view's LF text back with CR LF line ends and disables Save again.
    click(t.page.get(), "SaveButton");
    // The file keeps its CR LF line breaks.
    EXPECT_EQ(readFile(folder + "search.html"), "<p>gamma</p>\r\n<p>delta</p>\r\n");
    EXPECT_FALSE(save->isEnabled());

    click(t.page.get(), "PreviewRadio");
    auto *views = child<QStackedWidget>(t.page.get(), "Views");
    auto *preview = child<QTextBrowser>(t.page.get(), "PreviewView");
    EXPECT_EQ(views->currentWidget(), preview);
    // The preview renders the page, so only the text of the two paragraphs remains.
    EXPECT_EQ(preview->toPlainText().trimmed(), "gamma\ndelta");
    click(t.page.get(), "HtmlRadio");

    const QString question
        = QStringLiteral("Web page code has been changed. Do you want to save it?");
    // Each round edits search.html and then selects style.css: Cancel keeps search.html selected
    // with the edit still in the view, No drops the edit and moves on, Yes saves "changed" with CR
    // LF and moves on; the disk check shows what each answer writes.
    const struct
    {
        Answer answer;
        const char *shownAfter;
        QByteArray onDisk;
    } cases[] = {
        { Answer::Cancel, "search.html", "<p>gamma</p>\r\n<p>delta</p>\r\n" },
        { Answer::No, "style.css", "<p>gamma</p>\r\n<p>delta</p>\r\n" },
        { Answer::Yes, "style.css", "changed\r\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shownAfter);
        t.selectFile("search.html");
        // Questions are cleared each round so that exactly one is expected per switch.
        t.f.dialogs.questions.clear();
        click(t.page.get(), "EditButton");
        t.html->setPlainText(QStringLiteral("changed\n"));
        t.f.dialogs.answers = { c.answer };
        t.selectFile("style.css");
        EXPECT_EQ(t.f.dialogs.questions, QStringList(question));
        EXPECT_EQ(t.selectedFile(), c.shownAfter);
        EXPECT_EQ(t.html->toPlainText(), c.answer == Answer::Cancel ? "changed\n" : "body {}\n");
        EXPECT_EQ(readFile(folder + "search.html"), c.onDisk);
        if (c.answer == Answer::Cancel) {
            // Still unsaved: leaving by another way asks again.
            t.f.dialogs.answers = { Answer::No };
            // Refresh is another way to leave the edit, and it asks again, making two questions in
            // this round.
            click(t.page.get(), "RefreshButton");
            EXPECT_EQ(t.f.dialogs.questions.size(), 2);
        }
    }
}
