#include "app/AddressHistory.h"
#include "platform/IniFile.h"
#include "shell/FilesPage.h"
#include "shell/IndexLoginPage.h"
#include "shell/InputWebsiteDialog.h"
#include "support/AppFixture.h"
#include "support/ModalDialogs.h"
#include "support/PageTesting.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using namespace vexora;
using namespace vexora::test;

namespace {

void click(QWidget *page, const char *name)
{
    if (auto *button = child<QAbstractButton>(page, name))
        button->click();
}

// Types into an editable drop-down as a user does and presses Enter.
void typeEntry(QWidget *parent, const char *combo, const QString &text)
{
    auto *box = child<QComboBox>(parent, combo);
    if (!box)
        return;
    QLineEdit *line = box->lineEdit();
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
}

QString fieldText(QWidget *parent, const char *combo)
{
    auto *box = child<QComboBox>(parent, combo);
    return box ? box->currentText() : QString();
}

QStringList comboItems(QWidget *parent, const char *combo)
{
    QStringList out;
    if (auto *box = child<QComboBox>(parent, combo))
        for (int i = 0; i < box->count(); ++i)
            out.append(box->itemText(i));
    return out;
}

QStringList column(QWidget *page, const char *list, int col)
{
    QStringList out;
    if (auto *table = child<QTableWidget>(page, list))
        for (int row = 0; row < table->rowCount(); ++row)
            out.append(table->item(row, col)->text());
    return out;
}

QStringList headers(QWidget *page, const char *list)
{
    QStringList out;
    if (auto *table = child<QTableWidget>(page, list))
        for (int col = 0; col < table->columnCount(); ++col)
            out.append(table->horizontalHeaderItem(col)->text());
    return out;
}

void selectRows(QWidget *page, const char *list, std::initializer_list<int> rows)
{
    auto *table = child<QTableWidget>(page, list);
    if (!table)
        return;
    table->clearSelection();
    for (const int row : rows)
        table->selectionModel()->select(
            table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Edits a cell as the view's editor does.
void editCell(QWidget *page, const char *list, int row, int col, const QString &text)
{
    auto *table = child<QTableWidget>(page, list);
    if (!table)
        return;
    const QModelIndex index = table->model()->index(row, col);
    QAbstractItemDelegate *delegate = table->itemDelegateForIndex(index);
    std::unique_ptr<QWidget> editor(delegate->createEditor(table->viewport(), {}, index));
    auto *line = qobject_cast<QLineEdit *>(editor.get());
    ASSERT_NE(line, nullptr);
    delegate->setEditorData(line, index);
    line->setText(text);
    delegate->setModelData(line, table->model(), index);
}


// Answers the web address dialog with `typed`: OK, or Cancel when nullopt.
void answerWebsiteDialog(std::optional<QString> typed)
{
    onModalDialog([typed](QDialog *dialog) {
        EXPECT_TRUE(qobject_cast<InputWebsiteDialog *>(dialog));
        if (!typed) {
            dialog->reject();
            return;
        }
        if (auto *field = child<QComboBox>(dialog, "Address"))
            field->setEditText(*typed);
        dialog->accept();
    });
}

class FilesPages : public ::testing::Test
{
protected:
    FilesPages()
    {
        fx.makeProject(QStringLiteral("Site"));
        defaults = defaultOptions(fx.app->optionsContext());
        fx.app->setOptions(defaults);
    }

    QString optionsFile() const { return fx.projectsDir() + QStringLiteral("Site/Options.ini"); }
    QString logs(const char *name) const
    {
        return QDir(fx.app->settings().LogsDir).filePath(QLatin1String(name));
    }

    ProjectOptions throughFile(const ProjectOptions &options)
    {
        return throughOptionsFile(options, optionsFile(), fx.app->optionsContext());
    }

    QStringList fileDifferences(const ProjectOptions &actual, const ProjectOptions &expected)
    {
        return optionsFileDifferences(actual, expected, optionsFile(), fx.app->optionsContext());
    }

    std::vector<ScriptedDialogs::Message> takeMessages()
    {
        return std::exchange(fx.dialogs.messages, {});
    }

    AppFixture fx;
    ProjectOptions defaults;
};

using MakePage = std::function<std::unique_ptr<OptionPage>(VexoraApp &)>;

template <class Page> MakePage make()
{
    return [](VexoraApp &app) { return std::make_unique<Page>(app); };
}

struct PageCase
{
    const char *name;
    MakePage make;
    std::function<void(QWidget *, ScriptedDialogs &)> edit;
    std::function<void(ProjectOptions &)> expect;
};

std::vector<PageCase> pageCases()
{
    return {
        { "Files one site", make<FilesPage>(),
            [](QWidget *page, ScriptedDialogs &) {
                typeEntry(page, "OneFolderUrl", QStringLiteral("www.example.org"));
                click(page, "UseLinksType0");
                if (auto *replace = child<QLineEdit>(page, "ReplaceURL")) {
                    replace->end(false);
                    QTest::keyClicks(replace, QStringLiteral("x"));
                }
                click(page, "CheckReplacePath");
            },
            [](ProjectOptions &o) {
                o.OneFolderUrl = "http://www.example.org/";
                o.UseLinksType = 0;
                o.CheckReplacePath = 0;
                o.ReplaceURL += "x/"; // a slash is added on load
            } },
        { "Files folder list", make<FilesPage>(),
            [](QWidget *page, ScriptedDialogs &dialogs) {
                click(page, "IndexSiteNumMode1");
                click(page, "MultipleSitesMode1");
                dialogs.folders = { QStringLiteral("/srv/docs/"), QStringLiteral("/srv/www/") };
                click(page, "AddButton");
                click(page, "AddButton");
                editCell(page, "IndexFolders", 1, 1, QStringLiteral(" http://www.example.com/ "));
                EXPECT_EQ(column(page, "IndexFolders", 1),
                    (QStringList { "", "http://www.example.com/" }));
            },
            [](ProjectOptions &o) {
                o.IndexSiteNumMode = 1;
                o.MultipleSitesMode = 1;
                o.IndexFolders
                    = { { "/srv/docs/", "" }, { "/srv/www/", "http://www.example.com/" } };
            } },
        { "Login", make<IndexLoginPage>(),
            [](QWidget *page, ScriptedDialogs &dialogs) {
                dialogs.inputs = { QStringLiteral(" http://www.example.com/members/ ") };
                click(page, "AddButton");
                editCell(page, "IndexLogins", 0, 1, QStringLiteral("anna"));
                editCell(page, "IndexLogins", 0, 2, QStringLiteral("p4ss word"));
            },
            [](ProjectOptions &o) {
                o.IndexLogins = { { "http://www.example.com/members/", "anna", "p4ss word" } };
            } },
    };
}

} // namespace

// What a user does on each page reaches a real Options.ini; showing values is
// not a change, using a control is.
TEST_F(FilesPages, UserChangesReachOptionsIni)
{
    for (const PageCase &c : pageCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<OptionPage> page = c.make(*fx.app);
        QSignalSpy modified(page.get(), &OptionPage::modified);
        page->show(defaults);
        EXPECT_EQ(modified.count(), 0);

        ProjectOptions untouched = defaults;
        page->apply(untouched);
        EXPECT_EQ(fileDifferences(throughFile(untouched), defaults), QStringList());

        c.edit(page.get(), fx.dialogs);
        EXPECT_GT(modified.count(), 0);
        ProjectOptions applied = defaults;
        page->apply(applied);
        ProjectOptions expected = defaults;
        c.expect(expected);
        const ProjectOptions stored = throughFile(applied);
        EXPECT_EQ(fileDifferences(stored, expected), QStringList());

        modified.clear();
        page->show(stored);
        EXPECT_EQ(modified.count(), 0);
        ProjectOptions again = defaults;
        page->apply(again);
        EXPECT_EQ(fileDifferences(again, expected), QStringList());
    }
    EXPECT_TRUE(fx.dialogs.messages.empty()) << fx.dialogs.messageTexts().join('|').toStdString();
}

// Choices stored in the file that no radio button stands for survive a save.
TEST_F(FilesPages, StoredChoicesThatNoControlShowsAreKept)
{
    FilesPage page(*fx.app);
    ProjectOptions odd = defaults;
    odd.IndexSiteNumMode = 2;
    odd.UseLinksType = 5;
    odd.MultipleSitesMode = -1;
    page.show(odd);
    ProjectOptions applied = defaults;
    page.apply(applied);
    EXPECT_EQ(fileDifferences(applied, odd), QStringList());
}

TEST_F(FilesPages, ALongValueShowsItsStart)
{
    FilesPage page(*fx.app);
    ProjectOptions options = defaults;
    options.ReplaceURL = "https://www.example.com/" + QByteArray(200, 'x') + "/";
    page.show(options);
    auto *field = page.findChild<QLineEdit *>(QStringLiteral("ReplaceURL"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->cursorPosition(), 0);
}

TEST_F(FilesPages, SingleFieldNormalisesAndRemembersWhatIsTyped)
{
    struct Typed
    {
        QString typed;
        QString shown; // also what is stored
        bool remembered;
    };
    const Typed cases[] = {
        { "www.example.com", "http://www.example.com/", true },
        { "  example.net  ", "http://example.net/", true },
        { "https://example.com/docs/index.htm", "https://example.com/docs/index.htm", true },
        { "example.com/docs", "http://example.com/docs", true },
        { "C:\\Sites\\docs", "C:\\Sites\\docs", true },
        { "\\\\server\\share", "\\\\server\\share", true },
        { "/srv/www/site", "/srv/www/site", true }, { "~/site/", "~/site/", true },
        { "x", "x", false },
        { "www.example.com", "http://www.example.com/", true }, // again: moves to the top
    };
    FilesPage page(*fx.app);
    page.show(defaults);
    QStringList history;
    for (const Typed &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeEntry(&page, "OneFolderUrl", c.typed);
        EXPECT_EQ(fieldText(&page, "OneFolderUrl"), c.shown);
        ProjectOptions applied = defaults;
        page.apply(applied);
        EXPECT_EQ(applied.OneFolderUrl, c.shown.toUtf8());
        if (c.remembered) {
            history.removeAll(c.shown);
            history.prepend(c.shown);
        }
        EXPECT_EQ(comboItems(&page, "OneFolderUrl"), history);
    }

    // The file holds the list newest first, the top one selected.
    const AddressHistory stored = readFolderHistory(logs(kFolderHistoryFileName));
    EXPECT_EQ(stored.selected, 0);
    QStringList entries;
    for (const QByteArray &entry : stored.entries)
        entries.append(QString::fromUtf8(entry));
    EXPECT_EQ(entries, history);

    // A new page offers it; choosing an older entry moves it to the top.
    FilesPage next(*fx.app);
    next.show(defaults);
    EXPECT_EQ(comboItems(&next, "OneFolderUrl"), history);
    auto *combo = child<QComboBox>(&next, "OneFolderUrl");
    QSignalSpy modified(&next, &OptionPage::modified);
    combo->setCurrentIndex(2);
    Q_EMIT combo->activated(2);
    EXPECT_EQ(modified.count(), 1);
    history.move(2, 0);
    EXPECT_EQ(comboItems(&next, "OneFolderUrl"), history);
    EXPECT_EQ(fieldText(&next, "OneFolderUrl"), history.front());
    EXPECT_EQ(
        readFolderHistory(logs(kFolderHistoryFileName)).entries.front(), history.front().toUtf8());

    // Text still being typed when the options are taken is taken as if entered.
    if (auto *line = combo->lineEdit()) {
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("pending.example"));
    }
    ProjectOptions applied = defaults;
    next.apply(applied);
    EXPECT_EQ(applied.OneFolderUrl, "http://pending.example/");
    EXPECT_EQ(comboItems(&next, "OneFolderUrl").front(), "http://pending.example/");

    // Tools > Clear Web Address Log empties the drop-down, not the field.
    fx.dialogs.answers = { Answer::Yes };
    fx.app->projects().ClearWebAddressLog();
    EXPECT_EQ(comboItems(&next, "OneFolderUrl"), QStringList());
    EXPECT_EQ(fieldText(&next, "OneFolderUrl"), "http://pending.example/");
    EXPECT_FALSE(QFile::exists(logs(kFolderHistoryFileName)));
    EXPECT_TRUE(fx.dialogs.messages.empty());
}

TEST_F(FilesPages, HistoryThatCannotBeWrittenIsReportedAndTheEntryStillUsed)
{
    // The logs folder lies below a plain file, so nothing can be written there.
    const QString blocker = fx.m_home.write(QStringLiteral("blocker"), "not a folder");
    fx.app->settings().LogsDir = blocker + QStringLiteral("/logs/");
    FilesPage page(*fx.app);
    page.show(defaults);
    typeEntry(&page, "OneFolderUrl", QStringLiteral("example.org"));
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
        "Unable to Save URL Settings in file  " + blocker + "/logs/folderurls.log");
    EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(fieldText(&page, "OneFolderUrl"), "http://example.org/");
    ProjectOptions applied = defaults;
    page.apply(applied);
    EXPECT_EQ(applied.OneFolderUrl, "http://example.org/");

    InputWebsiteDialog dialog(*fx.app);
    child<QComboBox>(&dialog, "Address")->setEditText(QStringLiteral("example.org"));
    dialog.accept();
    EXPECT_FALSE(dialog.saveHistory());
    EXPECT_EQ(fx.dialogs.messageTexts(),
        QStringList { "Unable to Save URL Settings in file  " + blocker + "/logs/urls.log" });
    EXPECT_EQ(dialog.address(), "http://example.org/");
}

TEST_F(FilesPages, FolderAndWebsiteButtonsFillTheSingleField)
{
    FilesPage page(*fx.app);
    page.show(defaults);
    QSignalSpy modified(&page, &OptionPage::modified);

    fx.dialogs.folders = { QStringLiteral("/srv/www/site/"), std::nullopt };
    click(&page, "FolderButton");
    EXPECT_EQ(fieldText(&page, "OneFolderUrl"), "/srv/www/site/");
    click(&page, "FolderButton"); // cancelled
    EXPECT_EQ(fieldText(&page, "OneFolderUrl"), "/srv/www/site/");
    EXPECT_EQ(modified.count(), 1);

    // The address dialog: OK with an address, OK with the untouched preset, Cancel.
    answerWebsiteDialog(QStringLiteral("docs.example.com"));
    click(&page, "WebsiteButton");
    EXPECT_EQ(fieldText(&page, "OneFolderUrl"), "http://docs.example.com/");
    for (const std::optional<QString> &answer :
        { std::optional<QString>("http://"), std::optional<QString>() }) {
        answerWebsiteDialog(answer);
        click(&page, "WebsiteButton");
        EXPECT_EQ(fieldText(&page, "OneFolderUrl"), "http://docs.example.com/");
    }
    EXPECT_EQ(modified.count(), 2);
    ProjectOptions applied = defaults;
    page.apply(applied);
    EXPECT_EQ(applied.OneFolderUrl, "http://docs.example.com/");

    EXPECT_EQ(comboItems(&page, "OneFolderUrl"),
        (QStringList { "http://docs.example.com/", "/srv/www/site/" }));
    // The dialog's own history has what was accepted in it, Cancel left it alone.
    EXPECT_EQ(readAddressHistory(logs(kAddressHistoryFileName)).entries,
        (QByteArrayList { "http://", "http://docs.example.com/" }));
    EXPECT_TRUE(fx.dialogs.messages.empty());
}

TEST_F(FilesPages, WebsiteDialogNormalisesTheAddressAndKeepsItsHistory)
{
    struct Case
    {
        QString typed;
        QByteArray address; // empty: the dialog stays open
    };
    const Case cases[] = {
        { "", "" },
        { "   ", "" },
        { "example.com", "http://example.com/" },
        { " www.example.com ", "http://www.example.com/" },
        { "http://example.com", "http://example.com/" },
        { "https://example.com/shop/", "https://example.com/shop/" },
        { "example.com/shop", "http://example.com/shop" },
        { "ftp://files.example.com\\", "ftp://files.example.com\\" },
        { "example.com", "http://example.com/" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        InputWebsiteDialog dialog(*fx.app);
        auto *field = child<QComboBox>(&dialog, "Address");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->currentText(), "http://");
        field->setEditText(c.typed);
        dialog.open();
        dialog.accept();
        EXPECT_EQ(dialog.address(), c.address);
        if (c.address.isEmpty()) {
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(fx.dialogs.messageTexts(),
                QStringList { "Enter a website address to start indexing." });
            fx.dialogs.messages.clear();
            dialog.reject();
            EXPECT_EQ(dialog.address(), "");
            continue;
        }
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.saveHistory());
    }
    EXPECT_TRUE(fx.dialogs.messages.empty());

    // Newest first, each address once; the next dialog offers them.
    const QStringList history { "http://example.com/", "ftp://files.example.com\\",
        "http://example.com/shop", "https://example.com/shop/", "http://www.example.com/" };
    InputWebsiteDialog dialog(*fx.app);
    EXPECT_EQ(comboItems(&dialog, "Address"), history);
    EXPECT_EQ(readAddressHistory(logs(kAddressHistoryFileName)).selected, 0);

    // The check box is kept in the file with the history.
    auto *checkRoot = child<QCheckBox>(&dialog, "CheckRootLinks");
    ASSERT_NE(checkRoot, nullptr);
    EXPECT_FALSE(checkRoot->isChecked());
    checkRoot->setChecked(true);
    child<QComboBox>(&dialog, "Address")->setEditText(QStringLiteral("example.com"));
    dialog.accept();
    EXPECT_TRUE(dialog.saveHistory());
    EXPECT_EQ(readAddressHistory(logs(kAddressHistoryFileName)).checkRootLinks, 1);
    InputWebsiteDialog reopened(*fx.app);
    EXPECT_TRUE(child<QCheckBox>(&reopened, "CheckRootLinks")->isChecked());
    EXPECT_EQ(comboItems(&reopened, "Address"), history);

    // Cancel gives no address.
    reopened.open();
    reopened.reject();
    EXPECT_EQ(reopened.address(), "");

    EXPECT_EQ(reopened.windowTitle(), "Input Web Address");
    EXPECT_EQ(child<QLabel>(&reopened, "PromptLabel")->text(),
        "Input a web address that you want to index to build a search engine: (website "
        "directory must end with '/')");
}

TEST_F(FilesPages, AUserAndPasswordInAnAddressAreRefusedForTheLoginPage)
{
    const QString told = QStringLiteral("A user name or password does not belong in the web "
                                        "address http://www.example.com/: it would "
                                        "be published with the search engine. Give them on the "
                                        "Login page (Index > Login) instead.");
    {
        SCOPED_TRACE("the address dialog stays open, the address shown without them");
        InputWebsiteDialog dialog(*fx.app);
        child<QComboBox>(&dialog, "Address")
            ->setEditText(QStringLiteral("http://alice:secret@www.example.com/"));
        dialog.open();
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.address(), "");
        EXPECT_EQ(fieldText(&dialog, "Address"), "http://www.example.com/");
        const auto messages = takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, told);
        EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
        dialog.reject();
        EXPECT_FALSE(readAddressHistory(logs(kAddressHistoryFileName))
                         .entries.contains("http://alice:secret@www.example.com/"));
    }
    FilesPage page(*fx.app);
    page.show(defaults);
    {
        SCOPED_TRACE("the field of one site");
        typeEntry(&page, "OneFolderUrl", QStringLiteral("alice:secret@www.example.com"));
        EXPECT_EQ(fieldText(&page, "OneFolderUrl"), "http://www.example.com/");
        EXPECT_EQ(takeMessages().size(), 1u);
    }
    {
        SCOPED_TRACE("the base of result links");
        child<QLineEdit>(&page, "ReplaceURL")
            ->setText(QStringLiteral("https://bob@www.example.com/"));
        ProjectOptions applied = defaults;
        page.apply(applied);
        EXPECT_EQ(applied.OneFolderUrl, "http://www.example.com/");
        EXPECT_EQ(applied.ReplaceURL, "https://www.example.com/");
        const auto messages = takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.contains(QLatin1String("Login page (Index > Login)")));
        EXPECT_FALSE(messages[0].text.contains(QLatin1String("bob")));
    }
    EXPECT_FALSE(readFolderHistory(logs(kFolderHistoryFileName))
                     .entries.contains("http://alice:secret@www.example.com/"));
}

TEST_F(FilesPages, MultipleSitesModeShowsTheWebsiteOrTheFolderList)
{
    FilesPage page(*fx.app);
    ProjectOptions options = defaults;
    options.IndexSiteNumMode = 1;
    options.IndexWebsites = { { "http://a.example/", "http://mirror.example/a/" } };
    options.IndexFolders = { { "/srv/a/", "http://a.example/" } };
    page.show(options);
    auto *lists = child<QStackedWidget>(&page, "SiteLists");
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(lists->currentWidget()->objectName(), "IndexWebsites");
    EXPECT_EQ(
        headers(&page, "IndexWebsites"), (QStringList { "Website", "Corresponding Website" }));
    EXPECT_EQ(headers(&page, "IndexFolders"), (QStringList { "Folder", "Corresponding Website" }));
    EXPECT_EQ(column(&page, "IndexWebsites", 1), QStringList { "http://mirror.example/a/" });

    // The single field belongs to the other mode.
    EXPECT_FALSE(child<QComboBox>(&page, "OneFolderUrl")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(&page, "AddButton")->isEnabled());
    click(&page, "IndexSiteNumMode0");
    EXPECT_TRUE(child<QComboBox>(&page, "OneFolderUrl")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&page, "AddButton")->isEnabled());
    click(&page, "IndexSiteNumMode1");

    // Web sites: the address dialog; a listed address is refused.
    for (const char *typed : { "b.example", "http://a.example/", "http://" }) {
        answerWebsiteDialog(QString::fromLatin1(typed));
        click(&page, "AddButton");
    }
    EXPECT_EQ(column(&page, "IndexWebsites", 0),
        (QStringList { "http://a.example/", "http://b.example/" }));
    EXPECT_EQ(fx.dialogs.messageTexts(), QStringList { "This URL is already added!" });
    fx.dialogs.messages.clear();

    // Folders: the folder browser; a listed folder is refused.
    click(&page, "MultipleSitesMode1");
    EXPECT_EQ(lists->currentWidget()->objectName(), "IndexFolders");
    fx.dialogs.folders = { QStringLiteral("/srv/b/"), QStringLiteral("/srv/a/") };
    click(&page, "AddButton");
    click(&page, "AddButton");
    EXPECT_EQ(column(&page, "IndexFolders", 0), (QStringList { "/srv/a/", "/srv/b/" }));
    EXPECT_EQ(fx.dialogs.messageTexts(), QStringList { "This path is already added!" });
    fx.dialogs.messages.clear();

    // Delete acts on the list shown, and needs a selection.
    selectRows(&page, "IndexFolders", {});
    click(&page, "DeleteButton");
    EXPECT_EQ(fx.dialogs.messageTexts(), QStringList { "No item is selected!" });
    selectRows(&page, "IndexFolders", { 0 });
    click(&page, "DeleteButton");

    ProjectOptions applied = defaults;
    page.apply(applied);
    applied = throughFile(applied);
    EXPECT_EQ(applied.MultipleSitesMode, 1);
    EXPECT_EQ(applied.IndexFolders, (std::vector<INDEXFOLDERSNODE> { { "/srv/b/", "" } }));
    EXPECT_EQ(applied.IndexWebsites,
        (std::vector<INDEXWEBSITESNODE> {
            { "http://a.example/", "http://mirror.example/a/" }, { "http://b.example/", "" } }));
}

TEST_F(FilesPages, ListsExportAndImportTheirTextFiles)
{
    struct ListCase
    {
        const char *name;
        MakePage make;
        std::function<void(ProjectOptions &)> fill;
        QString defaultName;
        QByteArray exported;
        QByteArray imported; // added to the exported file
        std::function<void(ProjectOptions &)> expect; // the list after the import
        bool ownerOnly; // the file holds passwords
    };
    const ListCase cases[] = {
        { "websites", make<FilesPage>(),
            [](ProjectOptions &o) {
                o.IndexSiteNumMode = 1;
                o.IndexWebsites = { { "http://a.example/", "http://m.example/" } };
            },
            "multisitelist.txt", "http://a.example/\n",
            "  http://b.example/  \r\nno-scheme.example\nhttp://\n\nhttp://a.example/\n",
            [](ProjectOptions &o) {
                o.IndexWebsites.push_back({ "http://b.example/", "" });
            },
            false },
        { "folders", make<FilesPage>(),
            [](ProjectOptions &o) {
                o.IndexSiteNumMode = 1;
                o.MultipleSitesMode = 1;
                o.IndexFolders = { { "/srv/a/", "http://a.example/" } };
            },
            "multifolderlist.txt", "/srv/a/ http://a.example/\n",
            "/srv/b/ http://b.example/\n/srv/c/\n/srv/a/ http://other.example/\n",
            [](ProjectOptions &o) {
                o.IndexFolders.push_back({ "/srv/b/", "http://b.example/" });
                o.IndexFolders.push_back({ "/srv/c/", "" });
            },
            false },
        { "logins", make<IndexLoginPage>(),
            [](ProjectOptions &o) {
                o.IndexLogins = { { "http://a.example/", "anna", "secret" } };
            },
            "indexloginlist.txt", "http://a.example/ || anna || secret\n",
            "http://b.example/||bob||pw\nhttp://a.example/ || other || x\n",
            [](ProjectOptions &o) {
                o.IndexLogins.push_back({ "http://b.example/", "bob", "pw" });
            },
            true },
    };
    ASSERT_TRUE(QDir().mkpath(fx.m_home.file(QStringLiteral("lists"))));
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = fx.m_home.file(QStringLiteral("lists/") + QLatin1String(c.name));
        ProjectOptions options = defaults;
        c.fill(options);
        std::unique_ptr<OptionPage> page = c.make(*fx.app);
        page->show(options);
        fx.dialogs.fileRequests.clear();

        fx.dialogs.savedFiles = { file };
        click(page.get(), "ExportButton");
        ASSERT_EQ(fx.dialogs.fileRequests.size(), 1u);
        EXPECT_EQ(fx.dialogs.fileRequests[0].filter, "TEXT Files (*.txt)");
        EXPECT_EQ(fx.dialogs.fileRequests[0].initialPath, c.defaultName);
        EXPECT_EQ(fx.dialogs.fileRequests[0].defaultSuffix, "txt");
        EXPECT_EQ(readFile(file), c.exported);
        EXPECT_TRUE(fx.dialogs.questions.isEmpty());
        if (c.ownerOnly) {
            EXPECT_EQ(QFile::permissions(file)
                    & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                        | QFileDevice::WriteOther),
                QFileDevice::Permissions());
        }

        // An existing file is replaced only when the user agrees.
        writeFile(file, c.exported + c.imported);
        fx.dialogs.savedFiles = { file };
        fx.dialogs.answers = { Answer::No };
        click(page.get(), "ExportButton");
        EXPECT_EQ(fx.dialogs.questions,
            QStringList { "\"" + file + "\" already exists. Overwrite it?" });
        fx.dialogs.questions.clear();
        EXPECT_EQ(readFile(file), c.exported + c.imported);

        // Importing the same file twice adds each new entry once.
        QSignalSpy modified(page.get(), &OptionPage::modified);
        fx.dialogs.openedFiles = { QStringList { file }, QStringList { file } };
        click(page.get(), "ImportButton");
        click(page.get(), "ImportButton");
        EXPECT_EQ(fx.dialogs.fileRequests.back().initialPath, c.defaultName);
        EXPECT_EQ(modified.count(), 1);
        ProjectOptions applied = options;
        page->apply(applied);
        ProjectOptions expected = options;
        c.expect(expected);
        EXPECT_EQ(applied.IndexWebsites, expected.IndexWebsites);
        EXPECT_EQ(applied.IndexFolders, expected.IndexFolders);
        EXPECT_EQ(applied.IndexLogins, expected.IndexLogins);

        // A file that cannot be read is named in a warning.
        const QString missing = fx.m_home.file(QStringLiteral("nowhere/list.txt"));
        fx.dialogs.openedFiles = { QStringList { missing } };
        click(page.get(), "ImportButton");
        ASSERT_EQ(fx.dialogs.messages.size(), 1u);
        EXPECT_TRUE(fx.dialogs.messages[0].text.contains(missing));
        fx.dialogs.messages.clear();
    }
}

TEST_F(FilesPages, LoginListAddsOnlyNewAddressesAndMasksPasswords)
{
    IndexLoginPage page(*fx.app);
    ProjectOptions options = defaults;
    options.IndexLogins = { { "http://a.example/", "anna", "secret" } };
    page.show(options);
    EXPECT_EQ(
        headers(&page, "IndexLogins"), (QStringList { "Web Address", "User Name", "Password" }));
    EXPECT_EQ(column(&page, "IndexLogins", 1), QStringList { "anna" });
    const QStringList shown = column(&page, "IndexLogins", 2);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown[0].isEmpty());
    EXPECT_FALSE(shown[0].contains(QStringLiteral("secret")));

    fx.dialogs.inputs = { QStringLiteral("http://a.example/"), QStringLiteral("http://"),
        QStringLiteral("  "), std::nullopt, QStringLiteral("http://b.example/") };
    for (int i = 0; i < 5; ++i)
        click(&page, "AddButton");
    ASSERT_EQ(fx.dialogs.inputRequests.size(), 5u);
    const TextInputRequest &request = fx.dialogs.inputRequests.front();
    EXPECT_EQ(request.title, "Input Web Address");
    EXPECT_EQ(request.label, "Web Address:");
    EXPECT_EQ(request.initial, "http://");
    EXPECT_EQ(request.prompt,
        "(Input a web address that you want to specify user name and password for, website "
        "directory must end with '/'.)");
    EXPECT_EQ(fx.dialogs.messageTexts(), QStringList { "This web address is already added!" });
    fx.dialogs.messages.clear();
    EXPECT_EQ(column(&page, "IndexLogins", 0),
        (QStringList { "http://a.example/", "http://b.example/" }));

    // The password editor hides what is typed and starts from the stored password.
    auto *table = child<QTableWidget>(&page, "IndexLogins");
    const QModelIndex index = table->model()->index(0, 2);
    QAbstractItemDelegate *delegate = table->itemDelegateForIndex(index);
    std::unique_ptr<QWidget> editor(delegate->createEditor(table->viewport(), {}, index));
    auto *line = qobject_cast<QLineEdit *>(editor.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    delegate->setEditorData(line, index);
    EXPECT_EQ(line->text(), "secret");
    editCell(&page, "IndexLogins", 1, 2, QStringLiteral("hunter2"));
    EXPECT_FALSE(column(&page, "IndexLogins", 2)[1].contains(QStringLiteral("hunter2")));

    selectRows(&page, "IndexLogins", {});
    click(&page, "DeleteButton");
    EXPECT_EQ(fx.dialogs.messageTexts(), QStringList { "No item is selected!" });
    selectRows(&page, "IndexLogins", { 0 });
    click(&page, "DeleteButton");
    ProjectOptions applied = defaults;
    page.apply(applied);
    EXPECT_EQ(throughFile(applied).IndexLogins,
        (std::vector<INDEXLOGINNODE> { { "http://b.example/", "", "hunter2" } }));
}

TEST_F(FilesPages, ReplacingResultLinksWithNothingIsWarnedAbout)
{
    const QString key = QStringLiteral(
        "You have checked replace root path of search result links,but not input anything for "
        "URL or Path!Please input one.");
    const QString builtIn = QStringLiteral(
        "You have checked replace root path of search result links,but not input anything for "
        "URL or Path!\nPlease input one.");
    const QString withKey = fx.m_home.write(
        QStringLiteral("Keyed.ini"), "[String]\n" + key.toUtf8() + "=Translated warning.\n");
    const QString withoutKey
        = fx.m_home.write(QStringLiteral("Other.ini"), "[String]\nFolder=Dossier\n");

    struct Case
    {
        bool checked;
        QString replace;
        QString language;
        QString warning; // empty: none
    };
    const Case cases[] = {
        { true, "", withoutKey, builtIn },
        { true, "   ", withoutKey, builtIn },
        { true, "", withKey, "Translated warning." },
        { true, "/srv/out/", withoutKey, "" },
        { false, "", withoutKey, "" },
    };
    FilesPage page(*fx.app);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.replace.toStdString() + (c.checked ? " checked" : ""));
        fx.app->setLanguageFile(c.language);
        ProjectOptions options = defaults;
        options.CheckReplacePath = c.checked ? 1 : 0;
        options.ReplaceURL = c.replace.toUtf8();
        page.show(options);
        ProjectOptions applied = defaults;
        page.apply(applied);
        EXPECT_EQ(applied.CheckReplacePath, c.checked ? 1 : 0);
        const auto messages = takeMessages();
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.warning);
        EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    }
}

// Every text on the pages and the dialog comes from the language file.
TEST_F(FilesPages, EveryTextIsTranslated)
{
    const QString shipped
        = QStringLiteral(VEXORA_TEST_SOURCE_DIR "/resources/language/English.ini");
    const IniFile english = IniFile::load(shipped);
    ASSERT_FALSE(english.keys("String").isEmpty()) << shipped.toStdString();
    QByteArray marked = "[String]\n";
    for (const QByteArray &key : english.keys("String"))
        marked += key + "=#" + key + '\n';
    fx.app->setLanguageFile(fx.m_home.write(QStringLiteral("Marked.ini"), marked));

    FilesPage files(*fx.app);
    IndexLoginPage login(*fx.app);
    InputWebsiteDialog dialog(*fx.app);
    for (QWidget *widget : std::initializer_list<QWidget *> { &files, &login, &dialog }) {
        SCOPED_TRACE(widget->objectName().toStdString());
        QStringList texts;
        for (const QLabel *label : widget->findChildren<QLabel *>())
            texts.append(label->text());
        for (const QAbstractButton *button : widget->findChildren<QAbstractButton *>())
            if (!button->parent()->inherits("QDialogButtonBox"))
                texts.append(button->text());
        for (const QTableWidget *table : widget->findChildren<QTableWidget *>())
            for (int col = 0; col < table->columnCount(); ++col)
                texts.append(table->horizontalHeaderItem(col)->text());
        if (auto *dialogWidget = qobject_cast<QDialog *>(widget))
            texts.append(dialogWidget->windowTitle());
        int shown = 0;
        for (const QString &text : texts) {
            if (text.isEmpty())
                continue;
            ++shown;
            EXPECT_TRUE(text.startsWith(QLatin1Char('#'))) << text.toStdString();
        }
        EXPECT_GT(shown, 0);
    }
    // The dialog's prompt is put together from two texts.
    EXPECT_EQ(child<QLabel>(&dialog, "PromptLabel")->text(),
        "#Input a web address that you want to index to build a search engine: (#website "
        "directory must end with '/')");
}
