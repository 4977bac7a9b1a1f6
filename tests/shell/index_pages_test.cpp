/*
 * Tests that the seven indexing option pages turn user actions into the expected ProjectOptions,
 * checked through a real Options.ini round trip. Each test builds a page against the IndexPages
 * fixture, calls show with a set of options, drives its widgets by object name through the small
 * helpers below, then calls apply into a fresh copy of the defaults and compares the result with
 * fileDifferences. Dialog answers are queued on fx.dialogs before the action that opens the
 * dialog, and the requests the page makes are recorded there for checking. Within a case the order
 * show, edit, apply matters, and the modified spy must stay at zero across show.
 */
#include "platform/IniFile.h"
#include "shell/IndexAdvancedPage.h"
#include "shell/IndexConnectionPage.h"
#include "shell/IndexFilterPage.h"
#include "shell/IndexGeneralPage.h"
#include "shell/IndexRestrictPage.h"
#include "shell/IndexSpiderPage.h"
#include "shell/IndexTypesPage.h"
#include "support/AppFixture.h"
#include "support/PageTesting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vexora;
using namespace vexora::test;

namespace {

// Clicks the named button if the page has one; a missing control is skipped without error, so a
// renamed widget shows up only as a failed expectation later.
void click(QWidget *page, const char *name)
{
    if (auto *button = child<QAbstractButton>(page, name))
        button->click();
}

// Same as click, but for actions such as AddFiles or AddWildcardItem, which are QActions rather
// than buttons.
void trigger(QWidget *page, const char *name)
{
    if (auto *action = child<QAction>(page, name))
        action->trigger();
}

// Tries a spin box first and falls back to a slider of the same name, so callers need not know
// which kind of control a page uses for a number.
void setNumber(QWidget *page, const char *name, int value)
{
    if (auto *spin = page->findChild<QSpinBox *>(QString::fromLatin1(name)))
        spin->setValue(value);
    else if (auto *slider = child<QSlider>(page, name))
        slider->setValue(value);
}

// Sets the text in one step with setText rather than simulating keystrokes.
void type(QWidget *page, const char *name, const QString &text)
{
    if (auto *field = child<QLineEdit>(page, name))
        field->setText(text);
}

// The selection is cleared first, so an empty row list leaves nothing selected, which the
// Edit/Delete warning check in the General list test relies on.
void selectRows(QWidget *page, const char *list, std::initializer_list<int> rows)
{
    auto *widget = child<QListWidget>(page, list);
    if (!widget)
        return;
    widget->clearSelection();
    for (const int row : rows)
        widget->item(row)->setSelected(true);
}

// Returns the row texts in display order, or an empty list when the page has no list of that name.
QStringList listTexts(QWidget *page, const char *list)
{
    QStringList out;
    if (auto *widget = child<QListWidget>(page, list))
        for (int i = 0; i < widget->count(); ++i)
            out.append(widget->item(i)->text());
    return out;
}

using MakePage = std::function<std::unique_ptr<OptionPage>(VexoraApp &)>;

// Wraps a page type's constructor so case tables can build a fresh page from the app each time the
// returned function is called.
template <class Page> MakePage make()
{
    return [](VexoraApp &app) { return std::make_unique<Page>(app); };
}

// Each test gets a new AppFixture holding one project named Site, whose options are set to the
// defaults before any page is built.
class IndexPages : public ::testing::Test
{
protected:
    IndexPages()
    {
        fx.makeProject(QStringLiteral("Site"));
        // The defaults come from the app's options context rather than being written out, so the
        // tests compare against whatever the app itself treats as default.
        defaults = defaultOptions(fx.app->optionsContext());
        fx.app->setOptions(defaults);
    }

    // Both throughFile and fileDifferences use this path, so every comparison goes through the
    // Site project's own options file.
    QString optionsFile() const { return fx.projectsDir() + QStringLiteral("Site/Options.ini"); }

    // The options as a project keeps them: written to Options.ini and read back.
    ProjectOptions throughFile(const ProjectOptions &options)
    {
        return throughOptionsFile(options, optionsFile(), fx.app->optionsContext());
    }

    // An empty list means the two option sets write the same file. The tests read a non-empty
    // result as line pairs: "-key=value" from actual, then "+key=value" from expected.
    QStringList fileDifferences(const ProjectOptions &actual, const ProjectOptions &expected)
    {
        return optionsFileDifferences(actual, expected, optionsFile(), fx.app->optionsContext());
    }

    AppFixture fx;
    ProjectOptions defaults;
};

// Each page: what a user does on it, and the options that must come of it.
struct PageCase
{
    // Used for SCOPED_TRACE output and to single out the General case in the Default button test.
    const char *name;
    MakePage make;
    // Performs the user's actions on an already shown page, queuing any dialog answers it needs
    // before triggering the control.
    std::function<void(QWidget *, ScriptedDialogs &)> edit;
    // Turns a copy of the defaults into exactly what apply must produce after edit.
    std::function<void(ProjectOptions &)> expect;
};

// One case per page; both the round-trip test and the Default button test walk this table.
std::vector<PageCase> pageCases()
{
    return {
        { "General", make<IndexGeneralPage>(),
            [](QWidget *page, ScriptedDialogs &dialogs) {
                if (auto *charset = child<QComboBox>(page, "SelCodePage"))
                    charset->setCurrentIndex(27);
                // The input dialog opened by the next trigger takes this queued text as the user's
                // answer, so it must be pushed first.
                dialogs.inputs.push_back(QStringLiteral("*.bak"));
                trigger(page, "AddWildcardItem");
            },
            [](ProjectOptions &o) {
                o.SelCodePage = 27;
                // The list is replaced rather than appended to, so this case holds only if the
                // default exclusion list is empty.
                o.NoIncFileList = { "*.bak" };
            } },
        { "Advanced", make<IndexAdvancedPage>(),
            [](QWidget *page, ScriptedDialogs &dialogs) {
                // Each click toggles a check box, so the expected values are the inverse of the
                // defaults: AutoBuildSearch and RespectRobotsMeta become 0 and
                // IgnoreLinksParameters becomes 1.
                click(page, "AutoBuildSearch");
                click(page, "IgnoreLinksParameters");
                click(page, "RespectRobotsMeta");
                setNumber(page, "UseThreadNum", 12);
                // Deleting rows 0 and 2 of the default list and adding " home.html " must give the
                // five entries expected below; the spaces typed around the name are expected to be
                // trimmed.
                selectRows(page, "DefaultWebpages", { 0, 2 });
                click(page, "DeleteButton");
                dialogs.inputs.push_back(QStringLiteral(" home.html "));
                click(page, "AddButton");
                // The prompt must match the text shown to the user word for word.
                EXPECT_EQ(dialogs.inputRequests.back().prompt,
                    "Input default web pages under the folders of the websites.For "
                    "example,\"index.htm\",\"Default.asp\"");
                type(page, "DefaultWordPassword", QStringLiteral("s3cret"));
                click(page, "IndexNoType");
                if (auto *as = child<QComboBox>(page, "IndexNoTypeAs"))
                    as->setCurrentIndex(2);
            },
            [](ProjectOptions &o) {
                o.AutoBuildSearch = 0;
                o.IgnoreLinksParameters = 1;
                o.RespectRobotsMeta = 0;
                o.UseThreadNum = 12;
                o.DefaultWebpages
                    = { "index.html", "index.asp", "Default.htm", "Default.asp", "home.html" };
                o.DefaultWordPassword = "s3cret";
                o.IndexNoType = 1;
                o.IndexNoTypeAs = 2;
            } },
        { "Spider", make<IndexSpiderPage>(),
            [](QWidget *page, ScriptedDialogs &) {
                // Clicks seven spider check boxes, each of which toggles one key of the same name.
                for (const char *name : { "IndexSubDomainPage", "FollowLinksofSubDomainPage",
                         "IndexRedirectPage", "FollowLinksofRedirectPage", "IndexAffiliateLinkPage",
                         "FollowLinksofAffiliateLinkPage", "FollowLinksofAllSites" })
                    click(page, name);
            },
            [](ProjectOptions &o) {
                // Flips each field from its default (nonzero to 0, zero to 1), so the case holds
                // whatever the defaults are.
                for (int ProjectOptions::*field : { &ProjectOptions::IndexSubDomainPage,
                         &ProjectOptions::FollowLinksofSubDomainPage,
                         &ProjectOptions::IndexRedirectPage,
                         &ProjectOptions::FollowLinksofRedirectPage,
                         &ProjectOptions::IndexAffiliateLinkPage,
                         &ProjectOptions::FollowLinksofAffiliateLinkPage,
                         &ProjectOptions::FollowLinksofAllSites })
                    o.*field = o.*field ? 0 : 1;
            } },
        { "Connection", make<IndexConnectionPage>(),
            [](QWidget *page, ScriptedDialogs &) {
                setNumber(page, "TimeOut", 120);
                // The label beside the time-out control must follow its value at once, without
                // waiting for apply.
                EXPECT_EQ(child<QLabel>(page, "TimeOutValue")->text(), "120");
                // Radio buttons are named after their key plus the digit they store, so
                // UseProxyType2 stores UseProxyType = 2.
                click(page, "UseProxyType2");
                type(page, "ProxyServer", QStringLiteral("proxy.example"));
                setNumber(page, "ProxyPort", 3128);
            },
            [](ProjectOptions &o) {
                o.TimeOut = 120;
                o.UseProxyType = 2;
                o.ProxyServer = "proxy.example";
                o.ProxyPort = 3128;
            } },
        { "Types", make<IndexTypesPage>(),
            [](QWidget *page, ScriptedDialogs &) {
                type(page, "HtmlFileType", QStringLiteral("htm,html"));
                type(page, "TextFileType", QStringLiteral("pdf,txt"));
                type(page, "MultimediaType", QStringLiteral("mp3"));
                // Expected value 0 means GetDocProperty is checked by default and this click
                // clears it.
                click(page, "GetDocProperty");
            },
            [](ProjectOptions &o) {
                o.HtmlFileType = "htm,html";
                o.TextFileType = "pdf,txt";
                o.MultimediaType = "mp3";
                o.GetDocProperty = 0;
            } },
        { "Restrict", make<IndexRestrictPage>(),
            [](QWidget *page, ScriptedDialogs &) {
                // By the same naming rule, IndexStrategy2 stores 2 and IndexLargeFileRestrict1
                // stores 1.
                click(page, "IndexStrategy2");
                click(page, "RestrictNumOfIndexFiles");
                setNumber(page, "NumOfRestrictIndexFiles", 250);
                click(page, "IndexLargeFileRestrict1");
                setNumber(page, "IndexLargeFileRestrictKB", 64);
            },
            [](ProjectOptions &o) {
                o.IndexStrategy = 2;
                o.RestrictNumOfIndexFiles = 1;
                o.NumOfRestrictIndexFiles = 250;
                o.IndexLargeFileRestrict = 1;
                o.IndexLargeFileRestrictKB = 64;
            } },
        { "Filter", make<IndexFilterPage>(),
            [](QWidget *page, ScriptedDialogs &) {
                // Typed on two lines; the expectation joins them with a comma:
                // "cgi-bin,logout?\nprint=" becomes "cgi-bin,logout?,print=".
                if (auto *filter = child<QPlainTextEdit>(page, "UrlFilter"))
                    filter->setPlainText(QStringLiteral("cgi-bin,logout?\nprint="));
            },
            [](ProjectOptions &o) { o.UrlFilter = "cgi-bin,logout?,print="; } },
    };
}

} // namespace

// What a user does on each page reaches a real Options.ini; showing values is
// not a change, using a control is.
TEST_F(IndexPages, UserChangesReachOptionsIni)
{
    for (const PageCase &c : pageCases()) {
        SCOPED_TRACE(c.name);
        // Each case gets its own page, so nothing carries over between cases.
        std::unique_ptr<OptionPage> page = c.make(*fx.app);
        // The spy is attached before show so that any modified signal raised while filling the
        // controls is counted and fails the check below.
        QSignalSpy modified(page.get(), &OptionPage::modified);
        page->show(defaults);
        EXPECT_EQ(modified.count(), 0);

        // Untouched, the page hands back what it showed.
        ProjectOptions untouched = defaults;
        // Applying an untouched page into the defaults must leave the file unchanged, which shows
        // that filling the controls and reading them back is lossless.
        page->apply(untouched);
        EXPECT_EQ(fileDifferences(throughFile(untouched), defaults), QStringList());

        c.edit(page.get(), fx.dialogs);
        // At least one modified signal is required; the exact count does not matter.
        EXPECT_GT(modified.count(), 0);
        ProjectOptions applied = defaults;
        page->apply(applied);
        ProjectOptions expected = defaults;
        c.expect(expected);
        // The comparison runs after a trip through Options.ini, so a value the file cannot hold
        // shows up as a difference.
        EXPECT_EQ(fileDifferences(throughFile(applied), expected), QStringList());

        // Shown again, the stored values come back unchanged.
        modified.clear();
        const ProjectOptions reloaded = throughFile(applied);
        // Showing the values read back from the file must not count as a user change.
        page->show(reloaded);
        EXPECT_EQ(modified.count(), 0);
        ProjectOptions again = defaults;
        page->apply(again);
        // No second file trip here: again is compared directly, because reloaded already went
        // through the file.
        EXPECT_EQ(fileDifferences(again, expected), QStringList());
    }
}

// Each control named after a key changes that key alone: a control wired to
// another page's or a neighbour's key shows up here.
TEST_F(IndexPages, EachControlChangesOnlyItsOwnKey)
{
    // Every control on a page is tested on its own against the option key that shares its object
    // name.
    for (const MakePage &makePage : { make<IndexGeneralPage>(), make<IndexAdvancedPage>(),
             make<IndexSpiderPage>(), make<IndexConnectionPage>(), make<IndexTypesPage>(),
             make<IndexRestrictPage>(), make<IndexFilterPage>() }) {
        std::unique_ptr<OptionPage> page = makePage(*fx.app);
        int controls = 0;
        for (QWidget *control : page->findChildren<QWidget *>()) {
            const QString name = control->objectName();
            // Unnamed widgets and Qt's internal "qt_" children are not bound to keys.
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
                continue;
            // Reshowing the defaults before each control resets the page, so only one control
            // differs from the defaults when apply runs.
            page->show(defaults);
            QString key = name;
            QString value;
            if (auto *box = qobject_cast<QCheckBox *>(control)) {
                box->click();
                // The click toggles the box, and the value expected in the file is the new state
                // written as 1 or 0.
                value = box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            } else if (auto *radio = qobject_cast<QRadioButton *>(control)) {
                // Clicking the already checked radio would change nothing, so only the other
                // choices are tested.
                if (radio->isChecked())
                    continue; // the stored choice
                radio->click();
                // Drops the trailing digit to get the key and keeps it as the value: UseProxyType2
                // gives key UseProxyType and value 2. Only single-digit suffixes fit this rule.
                key.chop(1);
                value = name.right(1);
            } else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
                // Moves to whichever end the spin box is not at, so the value always changes: a
                // box at its minimum goes to its maximum, and any other value goes to the minimum.
                spin->setValue(
                    spin->value() == spin->minimum() ? spin->maximum() : spin->minimum());
                value = QString::number(spin->value());
            } else if (auto *slider = qobject_cast<QSlider *>(control)) {
                slider->setValue(slider->minimum());
                value = QString::number(slider->value());
            } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
                // Swaps between the first two entries, so the index always changes.
                combo->setCurrentIndex(combo->currentIndex() == 0 ? 1 : 0);
                value = QString::number(combo->currentIndex());
            } else if (auto *field = qobject_cast<QLineEdit *>(control)) {
                field->setText(QStringLiteral("changed"));
                value = field->text();
            } else if (auto *text = qobject_cast<QPlainTextEdit *>(control)) {
                text->setPlainText(QStringLiteral("changed"));
                value = text->toPlainText();
            } else {
                // Labels, buttons, lists and other widgets are not counted as controls.
                continue;
            }
            ++controls;
            ProjectOptions applied = defaults;
            page->apply(applied);
            const QStringList changed = fileDifferences(applied, defaults);
            // Exactly two lines means exactly one key differs: the "-" line carries the applied
            // value, and the "+" line carries the default for the same key.
            ASSERT_EQ(changed.size(), 2)
                << name.toStdString() << ": " << changed.join(' ').toStdString();
            EXPECT_EQ(changed.front(), "-" + key + "=" + value);
            EXPECT_TRUE(changed.back().startsWith("+" + key + "=")) << changed.back().toStdString();
        }
        // A page with no named editable controls fails here instead of passing with nothing
        // checked.
        EXPECT_GT(controls, 0) << page->objectName().toStdString();
    }
}

TEST_F(IndexPages, DefaultButtonRestoresThePageKeysAndCountsAsAChange)
{
    for (const PageCase &c : pageCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<OptionPage> page = c.make(*fx.app);
        page->show(defaults);
        c.edit(page.get(), fx.dialogs);
        // Attached after edit, so only the signals raised by the Default button are counted.
        QSignalSpy modified(page.get(), &OptionPage::modified);
        click(page.get(), "DefaultButton");
        EXPECT_GT(modified.count(), 0);
        ProjectOptions applied = defaults;
        page->apply(applied);
        ProjectOptions expected = defaults;
        // General is the one page whose Default button leaves the exclusion list as edited; only
        // SelCodePage returns to the context's default.
        if (QLatin1String(c.name) == QLatin1String("General")) {
            // Only the character set goes back; the list stays as edited.
            c.expect(expected);
            expected.SelCodePage = fx.app->optionsContext().defaultSelCodePage;
        }
        EXPECT_EQ(fileDifferences(throughFile(applied), expected), QStringList());
    }

    // The time-out and proxy the Connection tab restores.
    {
        // Starting from values unlike the defaults, the Default button must give a 30-second
        // time-out, no proxy, an empty server and port 8080.
        IndexConnectionPage connection(*fx.app);
        ProjectOptions odd = defaults;
        odd.TimeOut = 5;
        odd.UseProxyType = 1;
        odd.ProxyServer = "old.example";
        odd.ProxyPort = 81;
        connection.show(odd);
        click(&connection, "DefaultButton");
        connection.apply(odd);
        EXPECT_EQ(odd.TimeOut, 30);
        EXPECT_EQ(odd.UseProxyType, 0);
        EXPECT_EQ(odd.ProxyServer, "");
        EXPECT_EQ(odd.ProxyPort, 8080);
    }

    // The character set follows the locale's language.
    fx.locale = SystemLocale::fromName("sv_SE.ISO-8859-1");
    // The restart is needed so that the app takes up the new locale before the page is built; the
    // page created on the next line uses the restarted app.
    fx.restart();
    IndexGeneralPage general(*fx.app);
    general.show(defaults);
    click(&general, "DefaultButton");
    ProjectOptions swedish = defaults;
    general.apply(swedish);
    EXPECT_EQ(swedish.SelCodePage, 2); // "IA5 (Swedish)"
}

TEST_F(IndexPages, NumbersStayWithinThePageLimits)
{
    // What the user can enter: the controls hold their ranges.
    struct Entered
    {
        // Each entry names the page, the control, the field it stores into, the value the user
        // enters, and the value apply must store.
        MakePage make;
        const char *control;
        int ProjectOptions::*field;
        int entered;
        int stored;
    };
    // Limits by example: UseThreadNum keeps 1 to 100, so 0 stores 1 and 101 stores 100. TimeOut
    // keeps 1 to 600, NumOfRestrictIndexFiles 1 to 4000, and IndexLargeFileRestrictKB 1 to 400.
    const Entered entered[] = {
        { make<IndexAdvancedPage>(), "UseThreadNum", &ProjectOptions::UseThreadNum, 0, 1 },
        { make<IndexAdvancedPage>(), "UseThreadNum", &ProjectOptions::UseThreadNum, 101, 100 },
        { make<IndexConnectionPage>(), "TimeOut", &ProjectOptions::TimeOut, 0, 1 },
        { make<IndexConnectionPage>(), "TimeOut", &ProjectOptions::TimeOut, 601, 600 },
        { make<IndexConnectionPage>(), "TimeOut", &ProjectOptions::TimeOut, 600, 600 },
        { make<IndexRestrictPage>(), "NumOfRestrictIndexFiles",
            &ProjectOptions::NumOfRestrictIndexFiles, 0, 1 },
        { make<IndexRestrictPage>(), "NumOfRestrictIndexFiles",
            &ProjectOptions::NumOfRestrictIndexFiles, 4001, 4000 },
        { make<IndexRestrictPage>(), "IndexLargeFileRestrictKB",
            &ProjectOptions::IndexLargeFileRestrictKB, 0, 1 },
        { make<IndexRestrictPage>(), "IndexLargeFileRestrictKB",
            &ProjectOptions::IndexLargeFileRestrictKB, 401, 400 },
    };
    for (const Entered &e : entered) {
        SCOPED_TRACE(std::string(e.control) + " " + std::to_string(e.entered));
        std::unique_ptr<OptionPage> page = e.make(*fx.app);
        page->show(defaults);
        setNumber(page.get(), e.control, e.entered);
        ProjectOptions applied = defaults;
        page->apply(applied);
        EXPECT_EQ(applied.*e.field, e.stored);
    }

    // A thread count from the file that the page does not accept becomes 3.
    const std::pair<int, int> threads[]
        = { { 0, 3 }, { -4, 3 }, { 101, 3 }, { 500, 3 }, { 1, 1 }, { 100, 100 }, { 42, 42 } };
    // One page is reused across every row, so each show must fully replace the value from the row
    // before.
    IndexAdvancedPage advanced(*fx.app);
    // Values outside 1 to 100 (0, -4, 101, 500) must come back as 3 after show and apply; in-range
    // values such as 1, 100 and 42 are kept as they are.
    for (const auto &[stored, applied] : threads) {
        SCOPED_TRACE(stored);
        ProjectOptions options = defaults;
        options.UseThreadNum = stored;
        advanced.show(options);
        advanced.apply(options);
        EXPECT_EQ(options.UseThreadNum, applied);
    }
}

TEST_F(IndexPages, StoredChoicesThatNoControlShowsAreKept)
{
    struct Odd
    {
        MakePage make;
        std::function<void(ProjectOptions &)> set;
    };
    // Values that match no control on their page: a code page index of 42, an IndexNoTypeAs of 3,
    // a proxy type of 7, and strategy or restrict choices with no radio button.
    const Odd cases[] = {
        { make<IndexGeneralPage>(), [](ProjectOptions &o) { o.SelCodePage = 42; } },
        { make<IndexAdvancedPage>(), [](ProjectOptions &o) { o.IndexNoTypeAs = 3; } },
        { make<IndexConnectionPage>(), [](ProjectOptions &o) { o.UseProxyType = 7; } },
        { make<IndexRestrictPage>(),
            [](ProjectOptions &o) {
                o.IndexStrategy = -1;
                o.IndexLargeFileRestrict = 2;
            } },
    };
    for (const Odd &c : cases) {
        std::unique_ptr<OptionPage> page = c.make(*fx.app);
        ProjectOptions odd = defaults;
        c.set(odd);
        page->show(odd);
        ProjectOptions applied = defaults;
        // apply writes into the defaults, not into odd, so the page itself must carry the unshown
        // value from show through to apply.
        page->apply(applied);
        EXPECT_EQ(fileDifferences(applied, odd), QStringList()) << page->objectName().toStdString();
    }
}

TEST_F(IndexPages, GeneralListAddsEditsAndDeletesEntries)
{
    IndexGeneralPage page(*fx.app);
    page.show(defaults);
    ScriptedDialogs &dialogs = fx.dialogs;

    // The open dialog returns two files in one answer, and both are added in the order given.
    dialogs.openedFiles.push_back(QStringList { "/data/a.pdf", "/data/b.doc" });
    trigger(&page, "AddFiles");
    dialogs.folders.push_back(QStringLiteral("/data/private/"));
    trigger(&page, "AddFolder");
    dialogs.inputs
        = { QStringLiteral("http://example.com/old/"), QStringLiteral("http://"), std::nullopt };
    for (int i = 0; i < 3; ++i)
        trigger(&page, "AddWebAddress");
    ASSERT_EQ(dialogs.inputRequests.size(), 3u);
    const TextInputRequest address = dialogs.inputRequests.front();
    EXPECT_EQ(address.title, "Input Web Address");
    EXPECT_EQ(address.label, "Web Address:");
    EXPECT_EQ(address.initial, "http://");
    EXPECT_EQ(address.prompt,
        "(Input a web address that you do not want to index, website "
        "directory must end with '/'.)");
    dialogs.inputs = { QStringLiteral("*.tmp") };
    trigger(&page, "AddWildcardItem");
    EXPECT_EQ(dialogs.inputRequests.back().label, "File name:");
    EXPECT_EQ(dialogs.inputRequests.back().prompt,
        "(Use '*' wildcard to match zero, one, or more than one characters and '?' to "
        "match a single character.)");
    // Entries appear in the order they were added, whichever action added them.
    EXPECT_EQ(listTexts(&page, "NoIncFileList"),
        (QStringList {
            "/data/a.pdf", "/data/b.doc", "/data/private/", "http://example.com/old/", "*.tmp" }));

    // Edit and Delete need a selection.
    selectRows(&page, "NoIncFileList", {});
    click(&page, "EditButton");
    click(&page, "DeleteButton");
    // With nothing selected, Edit and Delete each raise a warning instead of acting, which makes
    // two messages in all.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    for (const ScriptedDialogs::Message &m : dialogs.messages) {
        EXPECT_EQ(m.text, "No item is selected!");
        EXPECT_EQ(m.icon, MessageIcon::Warning);
    }

    selectRows(&page, "NoIncFileList", { 2 });
    dialogs.inputs = { QStringLiteral("/data/secret/") };
    click(&page, "EditButton");
    // The edit dialog opens on the selected entry's current text, "/data/private/" at row 2.
    EXPECT_EQ(dialogs.inputRequests.back().initial, "/data/private/");
    selectRows(&page, "NoIncFileList", { 0, 4 });
    // Rows 0 and 4 are "/data/a.pdf" and "*.tmp", leaving the three entries expected below in
    // their original order.
    click(&page, "DeleteButton");
    ProjectOptions applied = defaults;
    page.apply(applied);
    EXPECT_EQ(throughFile(applied).NoIncFileList,
        (QByteArrayList { "/data/b.doc", "/data/secret/", "http://example.com/old/" }));

    click(&page, "DeleteAllButton");
    // apply is called into the same options used above, so an empty result shows that apply clears
    // the stored list rather than leaving it unchanged.
    page.apply(applied);
    EXPECT_TRUE(applied.NoIncFileList.isEmpty());
}

TEST_F(IndexPages, GeneralListExportsAndImportsTextFiles)
{
    IndexGeneralPage page(*fx.app);
    ProjectOptions options = defaults;
    options.NoIncFileList = { "*.bak", "http://example.com/old/" };
    page.show(options);
    ScriptedDialogs &dialogs = fx.dialogs;
    const QString file = fx.m_home.file(QStringLiteral("lists/noindex.txt"));
    ASSERT_TRUE(QDir().mkpath(fx.m_home.file(QStringLiteral("lists"))));

    dialogs.savedFiles.push_back(file);
    click(&page, "ExportButton");
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].filter, "TEXT Files (*.txt)");
    // The save dialog offers a default file name; export writes one entry per line, each ending in
    // "\n".
    EXPECT_EQ(dialogs.fileRequests[0].initialPath, "noindexlist.txt");
    EXPECT_EQ(readFile(file), "*.bak\nhttp://example.com/old/\n");
    // The file did not exist before this first export, so no overwrite question is asked.
    EXPECT_TRUE(dialogs.questions.isEmpty());

    // An existing file is replaced only when the user agrees.
    click(&page, "DeleteAllButton");
    dialogs.savedFiles.push_back(file);
    dialogs.answers.push_back(Answer::No);
    // The list is empty now and the file exists, so answering No must leave the earlier contents
    // in place.
    click(&page, "ExportButton");
    EXPECT_EQ(dialogs.questions,
        QStringList { "\"" + file + "\" already exists. Overwrite it?" });
    EXPECT_EQ(readFile(file), "*.bak\nhttp://example.com/old/\n");

    // Import adds what the list lacks, once.
    QSignalSpy modified(&page, &OptionPage::modified);
    writeFile(file, "*.bak\r\n  *.old  \n\nhttp://\n*.bak\n");
    dialogs.openedFiles = { QStringList { file }, QStringList { file } };
    click(&page, "ImportButton");
    // The second import of the same file adds nothing, which is why modified counts a single
    // change.
    click(&page, "ImportButton");
    EXPECT_EQ(listTexts(&page, "NoIncFileList"), (QStringList { "*.bak", "*.old" }));
    EXPECT_EQ(modified.count(), 1);
    page.apply(options);
    EXPECT_EQ(options.NoIncFileList, (QByteArrayList { "*.bak", "*.old" }));

    // Files that cannot be read or written are named in a warning.
    const QString missing = fx.m_home.file(QStringLiteral("nowhere/list.txt"));
    // The directory does not exist, so both the import and the export of this path fail.
    dialogs.openedFiles.push_back(QStringList { missing });
    click(&page, "ImportButton");
    dialogs.savedFiles.push_back(missing);
    click(&page, "ExportButton");
    ASSERT_EQ(dialogs.messages.size(), 2u);
    for (const ScriptedDialogs::Message &m : dialogs.messages) {
        EXPECT_TRUE(m.text.contains(missing)) << m.text.toStdString();
        EXPECT_EQ(m.icon, MessageIcon::Warning);
    }
    // The failed import leaves the list as it was.
    EXPECT_EQ(listTexts(&page, "NoIncFileList"), (QStringList { "*.bak", "*.old" }));
}

// The options file holds a value on one line: words typed on separate lines
// must stay separate words.
TEST_F(IndexPages, FilterLinesBecomeCommaSeparatedWords)
{
    // Lines are trimmed, blank lines are dropped, and lines are joined with a comma unless one
    // already ends in a comma. So "login,\r\n\n  proxy \ncgi-bin," becomes "login,proxy,cgi-bin,",
    // and a typed trailing comma is kept.
    const std::pair<QString, QByteArray> cases[] = {
        { "login,proxy", "login,proxy" },
        { "login\nproxy", "login,proxy" },
        { "login,\r\n\n  proxy \ncgi-bin,", "login,proxy,cgi-bin," },
        { "\nlogin\n", "login" },
        { "", "" },
    };
    IndexFilterPage page(*fx.app);
    auto *field = child<QPlainTextEdit>(&page, "UrlFilter");
    ASSERT_NE(field, nullptr);
    for (const auto &[typed, stored] : cases) {
        SCOPED_TRACE(typed.toStdString());
        // The same page is reused, so each case reshows the defaults before typing.
        page.show(defaults);
        field->setPlainText(typed);
        ProjectOptions applied = defaults;
        page.apply(applied);
        EXPECT_EQ(throughFile(applied).UrlFilter, stored);
    }
}

// Every text on the pages comes from the language file, so each must be a key
// of the shipped English.ini.
TEST_F(IndexPages, EveryTextIsTranslated)
{
    const QString shipped
        = QStringLiteral(VEXORA_TEST_SOURCE_DIR "/resources/language/English.ini");
    const IniFile english = IniFile::load(shipped);
    ASSERT_FALSE(english.keys("String").isEmpty()) << shipped.toStdString();
    // Maps every key of the shipped file to "#" plus the key, so any text fetched through the
    // language file starts with '#' and any hard-coded text does not.
    QByteArray marked = "[String]\n";
    for (const QByteArray &key : english.keys("String"))
        marked += key + "=#" + key + '\n';
    const QString language = fx.m_home.write(QStringLiteral("Marked.ini"), marked);
    // Set before the pages are built so that every page reads the marked file.
    fx.app->setLanguageFile(language);

    for (const MakePage &makePage : { make<IndexGeneralPage>(), make<IndexAdvancedPage>(),
             make<IndexSpiderPage>(), make<IndexConnectionPage>(), make<IndexTypesPage>(),
             make<IndexRestrictPage>(), make<IndexFilterPage>() }) {
        std::unique_ptr<OptionPage> page = makePage(*fx.app);
        page->show(defaults);
        // Called after show, so texts that show sets are also replaced by their translations.
        page->retranslate();
        QStringList texts;
        for (const QLabel *label : page->findChildren<QLabel *>())
            texts.append(label->text());
        for (const QAbstractButton *button : page->findChildren<QAbstractButton *>())
            texts.append(button->text());
        for (const QGroupBox *box : page->findChildren<QGroupBox *>())
            texts.append(box->title());
        for (const QAction *action : page->findChildren<QAction *>())
            texts.append(action->text());
        for (const QComboBox *combo : page->findChildren<QComboBox *>())
            if (combo->objectName() != QLatin1String("SelCodePage")) // the character sets' names
                for (int i = 0; i < combo->count(); ++i)
                    texts.append(combo->itemText(i));
        int shown = 0;
        for (const QString &text : texts) {
            bool number = false;
            text.toInt(&number);
            // Empty texts and plain numbers, such as a value label showing a time-out, are not
            // translated and are skipped.
            if (text.isEmpty() || number)
                continue;
            ++shown;
            EXPECT_TRUE(text.startsWith(QLatin1Char('#')))
                << page->objectName().toStdString() << ": " << text.toStdString();
        }
        // At least one translated text is required, so a page that shows no text at all fails.
        EXPECT_GT(shown, 0) << page->objectName().toStdString();
    }
}
