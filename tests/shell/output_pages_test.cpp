/*
 * Drives the output option pages the way a person would and checks what each page writes back into
 * a ProjectOptions. Each test builds a page, calls show with a set of options, works its child
 * widgets found by object name through the type, typeNumber, click and choose helpers, then calls
 * apply and compares the result. Pages come from PageFactory lambdas, so one loop can run a table
 * of cases over different page classes. Results are compared as Options.ini text from optionsText,
 * so a failure shows the differing keys as lines. Every test follows the same order: show, then
 * edit, then apply.
 */
#include "shell/OutputAdvancedPage.h"
#include "shell/OutputDecoratePage.h"
#include "shell/OutputGeneralPage.h"
#include "shell/OutputLinksPage.h"
#include "shell/OutputTargetPage.h"
#include "shell/OutputTranslatePage.h"
#include "shell/OutputUploadPage.h"
#include "support/AppFixture.h"
#include "support/PageTesting.h"
#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vexora;
using namespace vexora::test;

namespace {

// Replaces a field's text by typing, as the person would.
void type(QWidget *parent, const char *name, const QString &text)
{
    // Selecting everything first makes the typed keys replace the old text instead of adding to
    // it; a child that comes back null is skipped without any input.
    if (auto *field = child<QLineEdit>(parent, name)) {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
}

// The number goes in as keystrokes, not through setValue, so the spin box's own input handling
// sees each digit just as it would for a person.
void typeNumber(QWidget *parent, const char *name, int value)
{
    if (auto *spin = child<QSpinBox>(parent, name)) {
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(value));
    }
}

// QAbstractButton covers push buttons, check boxes and radio buttons alike; click() toggles
// checkable ones and emits clicked, so the page's slots run.
void click(QWidget *parent, const char *name)
{
    if (auto *button = child<QAbstractButton>(parent, name))
        button->click();
}

// setCurrentIndex alone does not emit activated, which Qt sends only for a user's pick; emitting
// it by hand runs the page's handlers for a chosen item.
void choose(QWidget *parent, const char *name, int index)
{
    if (auto *combo = child<QComboBox>(parent, name)) {
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
}

// Yields null when the list is missing or the row is past its end, because QListWidget::item
// returns null out of range.
QListWidgetItem *component(QWidget *page, int row)
{
    auto *list = child<QListWidget>(page, "Components");
    return list ? list->item(row) : nullptr;
}

// The options as Options.ini holds them, so that a difference shows as lines.
std::string optionsText(const ProjectOptions &options, const AppFixture &f)
{
    // Removing the old file first makes the text read back come only from this save.
    const QString file = f.home() + QStringLiteral("/compare/Options.ini");
    QFile::remove(file);
    QString error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a void function and this one
    // returns the text.
    EXPECT_TRUE(SaveOptions(options, file, f.app->optionsContext(), &error)) << error.toStdString();
    QFile in(file);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll().toStdString();
}

using PageFactory = std::function<std::unique_ptr<OptionPage>(VexoraApp &)>;

// The lambda's unique_ptr<Page> converts to unique_ptr<OptionPage>, so every factory has the same
// type.
template <class Page> PageFactory factory()
{
    return [](VexoraApp &app) { return std::make_unique<Page>(app); };
}

// All seven output pages; the unedited-pages test shows and applies each one in turn into a single
// options object.
std::vector<PageFactory> allPages()
{
    return { factory<OutputGeneralPage>(), factory<OutputAdvancedPage>(),
        factory<OutputDecoratePage>(), factory<OutputUploadPage>(), factory<OutputTargetPage>(),
        factory<OutputLinksPage>(), factory<OutputTranslatePage>() };
}

} // namespace

// Every page, edited as a person would, through save and load of a real file:
// exactly the edited keys change. Loading is no change, editing is.
TEST(OutputPages, EditsReachTheOptionsFileAndNothingElseChanges)
{
    // name labels failures through SCOPED_TRACE, edit works the page's widgets, and expect writes
    // into a copy of the defaults exactly the keys that the edit should change.
    struct Case
    {
        const char *name;
        PageFactory make;
        std::function<void(OptionPage &, AppFixture &)> edit;
        std::function<void(ProjectOptions &, AppFixture &)> expect;
    };
    const Case cases[] = {
        { "general", factory<OutputGeneralPage>(),
            [](OptionPage &page, AppFixture &) {
                // Unticking the url component is expected to store OutputResultUrl as 0.
                component(&page, StyleResultUrl)->setCheckState(Qt::Unchecked);
                // This case's factory builds an OutputGeneralPage, so the downcast matches the
                // real type and the dialog hooks can be replaced.
                auto &general = static_cast<OutputGeneralPage &>(page);
                // Replacing the hook keeps a modal font dialog from opening; the checks confirm
                // the dialog starts from the stored title style.
                general.chooseFont = [](const QFont &initial, QWidget *) {
                    // The stored title style, as the font dialog starts with it.
                    EXPECT_EQ(initial.family(), "Arial");
                    EXPECT_EQ(initial.pointSize(), 12);
                    EXPECT_TRUE(initial.underline());
                    EXPECT_FALSE(initial.bold() || initial.italic());
                    QFont font(QStringLiteral("Courier"), 14);
                    font.setBold(true);
                    font.setItalic(true);
                    return std::optional<QFont>(font);
                };
                // The chosen colour 0x12, 0x34, 0x56 is expected back as 0x563412: red goes into
                // the low byte and blue into the high one.
                general.chooseColor = [](const QColor &initial, QWidget *) {
                    EXPECT_EQ(initial, QColor(0, 0, 255)); // 16711680 is blue
                    return std::optional<QColor>(QColor(0x12, 0x34, 0x56));
                };
                // One click on FontButton asks for a font and then for a colour, and both go to
                // the selected component.
                click(&page, "FontButton"); // the first component is selected
                // The following style switches now act on the result text component, not on the
                // title.
                child<QListWidget>(&page, "Components")->setCurrentRow(StyleResultText);
                click(&page, "NoFormat");
                click(&page, "SpecifyClass");
                type(&page, "Class", "vxr-text");
                click(&page, "NumberSearchResult");
                choose(&page, "OutputDateFormat", 10);
            },
            [](ProjectOptions &o, AppFixture &) {
                o.OutputResultUrl = 0;
                ResultStyle &title = o.Styles[StyleResultTitle];
                // Courier 14 bold italic from the font hook is expected as Face, Size 4 and Shape
                // 3, with the underline dropped.
                title.Face = "Courier";
                title.Size = 4;
                title.Shape = 3;
                title.Underline = 0;
                title.Color = 0x563412;
                ResultStyle &text = o.Styles[StyleResultText];
                text.NoFormat = 1;
                text.SpecifyClass = 1;
                text.Class = "vxr-text";
                // One click on NumberSearchResult gives 0, so it is on in the defaults.
                o.NumberSearchResult = 0;
                o.OutputDateFormat = 10;
            } },
        { "advanced", factory<OutputAdvancedPage>(),
            [](OptionPage &page, AppFixture &f) {
                // The folder name holds a space, so the path has to survive encodeName and the
                // file round trip whole.
                ASSERT_TRUE(QDir().mkpath(f.home() + "/site out"));
                // The fixture's folder dialog answers with the queued paths in order; folderTitles
                // records the caption the page asked with.
                f.dialogs.folders.push_back(f.home() + "/site out/");
                click(&page, "OutputPathBrowse");
                EXPECT_EQ(f.dialogs.folderTitles,
                    QStringList { "Select a folder for output generated search engine files to" });
                click(&page, "NoPoweredBy");
                click(&page, "NoHorizLine");
                typeNumber(&page, "OutputItemsPerPage", 25);
                typeNumber(&page, "OutputMaxCharsPerResultText", 1500);
            },
            [](ProjectOptions &o, AppFixture &f) {
                // OutputPath is stored as bytes in the local file-name encoding, hence encodeName.
                o.OutputPath = QFile::encodeName(f.home() + "/site out/");
                o.NoPoweredBy = 1;
                o.NoHorizLine = 1;
                o.OutputItemsPerPage = 25;
                o.OutputMaxCharsPerResultText = 1500;
            } },
        { "decorate", factory<OutputDecoratePage>(),
            [](OptionPage &page, AppFixture &) {
                // The plain text edit uses \n, and the stored decoration is expected to use \r\n
                // for each line break, empty lines included.
                child<QPlainTextEdit>(&page, "DecorateBefore")->setPlainText("<b>\nWelcome</b>");
                child<QPlainTextEdit>(&page, "DecorateAfter")->setPlainText("<hr>\n\n<i>end</i>");
            },
            [](ProjectOptions &o, AppFixture &) {
                o.DecorateBefore = "<b>\r\nWelcome</b>";
                o.DecorateAfter = "<hr>\r\n\r\n<i>end</i>";
            } },
        { "upload", factory<OutputUploadPage>(),
            [](OptionPage &page, AppFixture &) {
                // The password field masks what is typed.
                EXPECT_EQ(
                    child<QLineEdit>(&page, "UploadFTPPassword")->echoMode(), QLineEdit::Password);
                type(&page, "UploadFTPHost", "ftp.example.com");
                typeNumber(&page, "UploadFTPPort", 2121);
                type(&page, "UploadFTPUserName", "web");
                type(&page, "UploadFTPPassword", "s3cret pass");
                typeNumber(&page, "UploadFTPRetry", 3);
                typeNumber(&page, "UploadFTPRetryDelay", 5);
                type(&page, "UploadServerFolder", "/public_html");
                click(&page, "UploadFTPUsePASV");
                click(&page, "UploadAutoUpload");
                click(&page, "UploadNoTemplate");
                choose(&page, "UploadProtocol", 2);
                typeNumber(&page, "UploadMaxConnections", 6);
                click(&page, "UploadOnlyChanged");
            },
            [](ProjectOptions &o, AppFixture &) {
                o.UploadFTPHost = "ftp.example.com";
                o.UploadFTPPort = 2121;
                o.UploadFTPUserName = "web";
                o.UploadFTPPassword = "s3cret pass";
                o.UploadFTPRetry = 3;
                o.UploadFTPRetryDelay = 5;
                o.UploadServerFolder = "/public_html";
                o.UploadFTPUsePASV = 1;
                o.UploadAutoUpload = 1;
                // UploadNoTemplate is expected to drop to 0 after one click, so it is on in the
                // defaults.
                o.UploadNoTemplate = 0;
                o.UploadProtocol = 2;
                o.UploadMaxConnections = 6;
                o.UploadOnlyChanged = 1;
            } },
        { "target", factory<OutputTargetPage>(),
            [](OptionPage &page, AppFixture &) {
                choose(&page, "OutputWindowType", 2);
                choose(&page, "OutPutNewWindowOpenMode", 1);
                type(&page, "OutPutNewWinProp", "width=400");
                type(&page, "SearchFormFrame", "left");
                // Preset 3 is "Parent frame", which fills the target field with "_parent", the
                // value expected below.
                choose(&page, "OutPutTargetPreset", 3);
            },
            [](ProjectOptions &o, AppFixture &) {
                o.OutputWindowType = 2;
                o.OutPutNewWindowOpenMode = 1;
                o.OutPutNewWinProp = "width=400";
                o.SearchFormFrame = "left";
                o.OutPutTarget = "_parent";
            } },
        { "links", factory<OutputLinksPage>(),
            [](OptionPage &page, AppFixture &) {
                // In the links list, preset 3 is "New window", which stores "_blank".
                choose(&page, "LinkTargetPreset", 3);
                // The radio button named ChangeLinkCaseProp2 is expected to store the value 2.
                click(&page, "ChangeLinkCaseProp2");
                type(&page, "AddLinksParameters", "ref=search");
            },
            [](ProjectOptions &o, AppFixture &) {
                o.LinkTarget = "_blank";
                o.ChangeLinkCaseProp = 2;
                o.AddLinksParameters = "ref=search";
            } },
        { "translate", factory<OutputTranslatePage>(),
            [](OptionPage &page, AppFixture &) {
                type(&page, "TRANSLATENext", "Weiter");
                type(&page, "TRANSLATEItems", "Treffer");
            },
            [](ProjectOptions &o, AppFixture &) {
                o.TRANSLATENext = "Weiter";
                o.TRANSLATEItems = "Treffer";
            } },
    };

    // Each case gets a fresh fixture, so edits from one page cannot leak into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppFixture f;
        const OptionsContext context = f.app->optionsContext();
        const ProjectOptions defaults = defaultOptions(context);
        std::unique_ptr<OptionPage> page = c.make(*f.app);
        // The spy is attached before show, so any modified signal sent while loading would be
        // counted.
        QSignalSpy modified(page.get(), &OptionPage::modified);
        page->show(defaults);
        EXPECT_EQ(modified.count(), 0) << "loading is no change";
        // Applying a page that was shown and not touched must give text identical to the defaults.
        ProjectOptions untouched = defaults;
        page->apply(untouched);
        EXPECT_EQ(optionsText(untouched, f), optionsText(defaults, f));

        c.edit(*page, f);
        EXPECT_GT(modified.count(), 0);
        // The edited page applies into a fresh copy of the defaults, and the result goes through a
        // real save and load before it is compared.
        ProjectOptions applied = defaults;
        page->apply(applied);
        const QString file = f.home() + "/project/Options.ini";
        QString error;
        // ASSERT stops the whole test, so a failed save ends the remaining cases too.
        ASSERT_TRUE(SaveOptions(applied, file, context, &error)) << error.toStdString();
        ProjectOptions expected = defaults;
        c.expect(expected, f);
        EXPECT_EQ(optionsText(LoadOptions(file, context), f), optionsText(expected, f));
    }
}

// Values the controls cannot show or would spoil come back as they were when
// the person changed nothing: numbers no list item stands for, line breaks and
// no-break spaces of the decoration, texts in a single-byte character set.
TEST(OutputPages, UneditedPagesGiveBackWhatTheyShowed)
{
    AppFixture f;
    ProjectOptions shown = defaultOptions(f.app->optionsContext());
    shown.SelCodePage = 16; // Western: one byte per character
    // The app's options are set to the same set, because pages convert texts with the app's
    // current set when they apply.
    f.app->options().SelCodePage = 16;
    ASSERT_TRUE(QDir().mkpath(f.home() + "/out"));
    shown.OutputPath = QFile::encodeName(f.home() + "/out/");
    shown.OutputResultTitle = 0;
    shown.OutputResultInfo = 0;
    // 25 is past the 20 entries of the date-format list, so no item can show it.
    shown.OutputDateFormat = 25;
    shown.Styles[StyleHitText].Face = "Caf\xe9 Sans";
    shown.Styles[StyleHitText].Shape = 2;
    shown.Styles[StyleResultUrl].NoFormat = 1;
    shown.Styles[StyleResultUrl].Class = "url";
    shown.Styles[StyleResultUrl].Size = 9;
    shown.NoHorizLine = 1;
    // 500 and 1 are the spin boxes' maximum and minimum.
    shown.OutputItemsPerPage = 500;
    shown.OutputMaxCharsPerResultText = 1;
    shown.DecorateBefore = "<p>a\xa0z</p>\r\n\r\n<p>caf\xe9</p>";
    shown.DecorateAfter = "\r\n";
    shown.UploadFTPPassword = "p\xe4ss";
    shown.UploadFTPPort = 65535;
    // Neither 9 nor -1 matches an item of the window-type or open-mode lists.
    shown.OutputWindowType = 9;
    shown.OutPutNewWindowOpenMode = -1;
    // "main" and "_top" are checked as free text against the presets; ChangeLinkCaseProp 7 matches
    // no radio button.
    shown.OutPutTarget = "main";
    shown.LinkTarget = "_top";
    shown.ChangeLinkCaseProp = 7;
    // The literal is split because \x takes every following hex digit, and "c" is one: "\xfcck"
    // would read as a single escape.
    shown.TRANSLATEPrevious = "Zur\xfc"
                              "ck";

    // Only the set is filled in beforehand; every other key must come from the seven pages
    // applying one after another into this one object.
    ProjectOptions taken = defaultOptions(f.app->optionsContext());
    taken.SelCodePage = 16;
    // Each page lives for one iteration only, so nothing it does depends on another page still
    // existing.
    for (const PageFactory &make : allPages()) {
        std::unique_ptr<OptionPage> page = make(*f.app);
        page->show(shown);
        page->apply(taken);
    }
    EXPECT_EQ(optionsText(taken, f), optionsText(shown, f));
}

TEST(OutputAdvancedPage, AppliesItsLimitsAndTheOutputFolderRule)
{
    AppFixture f;
    OutputAdvancedPage page(*f.app);
    page.show(defaultOptions(f.app->optionsContext()));
    // Two folders are used here: a blank path falls back to the options context's default, and a
    // relative path is put under the app folders' default output folder.
    const QString defaultFolder = f.app->optionsContext().defaultOutputFolder;
    const QString outputFolder = f.app->folders().defaultOutputFolder;
    ASSERT_TRUE(QDir().mkpath(f.home() + "/web"));
    ASSERT_TRUE(QFile(f.home() + "/plain-file").open(QIODevice::WriteOnly));

    struct Case
    {
        QString folder;
        int items;
        int chars;
        QString storedFolder;
        int storedItems;
        int storedChars;
    };
    // Stored items and chars come out as the default 10 and 200 for any out-of-range entry, such
    // as 0, 501, 600 or 99999, and stay as typed for 1, 500 and 2000; a missing trailing slash is
    // added and "./" is dropped.
    const Case cases[] = {
        { f.home() + "/web", 0, 0, f.home() + "/web/", 10, 200 },
        { f.home() + "/web/", 1, 1, f.home() + "/web/", 1, 1 },
        { f.home() + "/gone", 500, 2000, f.home() + "/gone/", 500, 2000 },
        { "shop/./web", 10, 200, outputFolder + "shop/web/", 10, 200 },
        { QString(), 501, 2001, defaultFolder, 10, 200 },
        { "   ", 600, 99999, defaultFolder, 10, 200 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString() + " " + std::to_string(c.items));
        type(&page, "OutputPath", c.folder);
        // Typing an empty string sends no keys and would leave the old text selected, so the field
        // is cleared directly.
        if (c.folder.isEmpty())
            child<QLineEdit>(&page, "OutputPath")->clear();
        typeNumber(&page, "OutputItemsPerPage", c.items);
        typeNumber(&page, "OutputMaxCharsPerResultText", c.chars);
        // A fresh ProjectOptions shows that apply writes these three fields itself rather than
        // keeping values already there.
        ProjectOptions o;
        page.apply(o);
        EXPECT_EQ(QFile::decodeName(o.OutputPath), c.storedFolder);
        EXPECT_EQ(o.OutputItemsPerPage, c.storedItems);
        EXPECT_EQ(o.OutputMaxCharsPerResultText, c.storedChars);
        // The page then shows what was taken over.
        EXPECT_EQ(child<QLineEdit>(&page, "OutputPath")->text(), c.storedFolder);
        EXPECT_EQ(child<QSpinBox>(&page, "OutputItemsPerPage")->value(), c.storedItems);
        EXPECT_TRUE(QFileInfo(c.storedFolder).isDir()); // made at once
    }
    // None of the folders above makes the page show a message.
    EXPECT_TRUE(f.dialogs.messageTexts().isEmpty());

    // A folder that cannot be made is said at once, and the typed path is kept.
    type(&page, "OutputPath", f.home() + "/plain-file/out");
    // plain-file is a regular file, so no folder can be made under it; the message carries the
    // system's reason and the typed path is still stored, with the slash added.
    ProjectOptions o;
    page.apply(o);
    EXPECT_EQ(QFile::decodeName(o.OutputPath), f.home() + "/plain-file/out/");
    EXPECT_EQ(f.dialogs.messageTexts(),
              QStringList{"The output folder \"" + f.home() + "/plain-file/out/\" cannot be created: Not a directory"});

    // The arrows keep within the limits.
    auto *items = child<QSpinBox>(&page, "OutputItemsPerPage");
    // stepBy stops at the range ends instead of wrapping: 500 plus one stays 500 and 1 minus three
    // stays 1.
    items->setValue(500);
    items->stepBy(1);
    EXPECT_EQ(items->value(), 500);
    items->setValue(1);
    items->stepBy(-3);
    EXPECT_EQ(items->value(), 1);
    auto *chars = child<QSpinBox>(&page, "OutputMaxCharsPerResultText");
    chars->setValue(2000);
    chars->stepBy(10);
    EXPECT_EQ(chars->value(), 2000);
}

TEST(OutputGeneralPage, HitComponentsStayTickedAndThePreviewFollowsTheChoices)
{
    AppFixture f;
    OutputGeneralPage page(*f.app);
    page.show(defaultOptions(f.app->optionsContext()));
    QSignalSpy modified(&page, &OptionPage::modified);
    auto *list = child<QListWidget>(&page, "Components");
    ASSERT_TRUE(list);
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names.append(list->item(row)->text());
    EXPECT_EQ(names,
        (QStringList { "result title", "result text", "result url/path", "result info", "Hit title",
            "Hit text" }));

    // The two hit rows cannot be unticked: each try puts the tick back, shows a warning and does
    // not count as a change.
    for (int row : { StyleHitTitle, StyleHitText }) {
        list->item(row)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(list->item(row)->checkState(), Qt::Checked);
    }
    ASSERT_EQ(f.dialogs.messages.size(), 2u);
    EXPECT_EQ(f.dialogs.messages[0].text, "\"Hit title\" must be included in the search results!");
    EXPECT_EQ(f.dialogs.messages[1].text, "\"Hit text\" must be included in the search results!");
    EXPECT_EQ(f.dialogs.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(modified.count(), 0);

    // The date formats, each shown with the same date.
    auto *formats = child<QComboBox>(&page, "OutputDateFormat");
    // Each date format's caption is the same sample date in that format.
    ASSERT_EQ(formats->count(), 20);
    const std::pair<int, const char *> shownDates[] = { { 0, "7 Mar 2025" }, { 1, "March 7, 2025" },
        { 10, "2025-03-07" }, { 12, "3-7-25" }, { 15, "07-03-25" }, { 19, "25-03-07" } };
    for (const auto &[format, date] : shownDates)
        EXPECT_EQ(formats->itemText(format), date) << format;

    auto *preview = child<QTextBrowser>(&page, "Preview");
    const auto plain = [&] { return preview->toPlainText(); };
    EXPECT_TRUE(plain().startsWith("1. Vexora - Sample page title")) << plain().toStdString();
    EXPECT_TRUE(plain().contains("http://www.example.com/sample.htm"));
    EXPECT_TRUE(plain().contains("7 Mar 2025"));
    choose(&page, "OutputDateFormat", 10);
    EXPECT_TRUE(plain().contains("2025-03-07"));
    // Clicking OutputFileDate takes the date out of the preview entirely.
    click(&page, "OutputFileDate");
    EXPECT_FALSE(plain().contains("2025-03-07"));
    // Unticking the title and turning numbering off removes both the title and the "1. " prefix
    // from the preview.
    list->item(StyleResultTitle)->setCheckState(Qt::Unchecked);
    click(&page, "NumberSearchResult");
    EXPECT_FALSE(plain().contains("Sample page title"));
    EXPECT_FALSE(plain().contains("1. "));

    // A cancelled font or colour choice changes nothing; a chosen colour shows.
    list->setCurrentRow(StyleHitText);
    // Counts the colour requests, which shows whether a font answer moved the button on to the
    // colour step.
    int colourAsked = 0;
    page.chooseFont = [](const QFont &, QWidget *) { return std::optional<QFont>(); };
    // The hit text colour 0xCC, 0x00, 0x33 is stored with red in the low byte: 0x33 * 65536 + 0xCC
    // gives the number in the comment.
    page.chooseColor = [&](const QColor &initial, QWidget *) {
        ++colourAsked;
        EXPECT_EQ(initial, QColor(0xCC, 0x00, 0x33)); // 3342540
        return std::optional<QColor>();
    };
    const int before = int(modified.count());
    // A cancelled font dialog stops there: no colour is asked for.
    click(&page, "FontButton");
    EXPECT_EQ(colourAsked, 0);
    // Accepting the unchanged font leads to the colour request; cancelling that leaves modified
    // and the stored styles as they were.
    page.chooseFont = [](const QFont &initial, QWidget *) { return std::optional<QFont>(initial); };
    click(&page, "FontButton");
    EXPECT_EQ(colourAsked, 1);
    EXPECT_EQ(modified.count(), before);
    ProjectOptions o = defaultOptions(f.app->optionsContext());
    const ProjectOptions defaults = o;
    page.apply(o);
    EXPECT_EQ(o.Styles, defaults.Styles);

    // A chosen colour counts as one change, appears in the preview's HTML as #0ab0c0 and is stored
    // as 0xC0B00A, while the size and face of the kept font stay.
    page.chooseColor
        = [](const QColor &, QWidget *) { return std::optional<QColor>(QColor(0x0A, 0xB0, 0xC0)); };
    click(&page, "FontButton");
    EXPECT_EQ(modified.count(), before + 1);
    EXPECT_TRUE(preview->toHtml().contains("#0ab0c0")) << preview->toHtml().toStdString();
    page.apply(o);
    EXPECT_EQ(o.Styles[StyleHitText].Color, 0xC0B00A);
    EXPECT_EQ(o.Styles[StyleHitText].Size, 2);
    EXPECT_EQ(o.Styles[StyleHitText].Face, "Arial");
}

// The drop-downs beside the target fields fill them with the stored names and
// show which one a typed or loaded name is.
TEST(OutputPages, TargetDropDownsFillTheirFields)
{
    AppFixture f;
    struct Case
    {
        const char *name;
        PageFactory make;
        const char *combo;
        const char *field;
        QStringList captions;
        QStringList stored;
    };
    const Case cases[] = {
        { "target", factory<OutputTargetPage>(), "OutPutTargetPreset", "OutPutTarget",
            { "Default(\"result\")", "Same frame", "Whole page", "Parent frame" },
            { "result", "_self", "_top", "_parent" } },
        { "links", factory<OutputLinksPage>(), "LinkTargetPreset", "LinkTarget",
            { "Default(None)", "Same frame", "Whole page", "New window", "Parent frame" },
            { "", "_self", "_top", "_blank", "_parent" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<OptionPage> page = c.make(*f.app);
        page->show(defaultOptions(f.app->optionsContext()));
        auto *combo = child<QComboBox>(page.get(), c.combo);
        auto *field = child<QLineEdit>(page.get(), c.field);
        ASSERT_TRUE(combo && field);
        ASSERT_EQ(combo->count(), c.captions.size());
        // With the defaults shown, both combos point at their first item.
        EXPECT_EQ(combo->currentIndex(), 0); // both defaults are the first item
        for (int i = 0; i < combo->count(); ++i) {
            EXPECT_EQ(combo->itemText(i), c.captions[i]);
            // choose emits activated, and each pick fills the field with that item's stored name;
            // the links default is the empty string.
            choose(page.get(), c.combo, i);
            EXPECT_EQ(field->text(), c.stored[i]);
        }
        // Typing a known name moves the combo to its item ("_top" is index 2 in both lists); an
        // unknown one leaves it at -1.
        type(page.get(), c.field, "_top");
        EXPECT_EQ(combo->currentIndex(), 2);
        type(page.get(), c.field, "frame2");
        EXPECT_EQ(combo->currentIndex(), -1);
    }
}

TEST(OutputTranslatePage, FillsTheWordsFromALanguageFileOrEnglish)
{
    AppFixture f;
    const QString german = f.folders.languageFolder + "/Deutsch.ini";
    // Split so that "ck" is not read as part of the \xbc escape; with the 120 x's the word runs
    // past the length stored below.
    const QByteArray longWord = "Zur\xc3\xbc"
                                "ck"
        + QByteArray(120, 'x');
    // The language file is UTF-8, and the words are converted to the project's set when they are
    // used.
    writeFile(german, "[String]\nYour search=Ihre Suche\nNext=Weiter\nPrevious=" + longWord + "\n");
    f.app->options().SelCodePage = 16; // the words are stored in the project's set

    OutputTranslatePage page(*f.app);
    page.show(defaultOptions(f.app->optionsContext()));
    QSignalSpy modified(&page, &OptionPage::modified);
    auto *menu = child<QMenu>(&page, "TranslateMenu");
    ASSERT_TRUE(menu);
    // The menu's items are built only when it is about to show, so the signal has to be emitted
    // before the actions can be read.
    Q_EMIT menu->aboutToShow();
    QStringList items;
    for (const QAction *action : menu->actions())
        items.append(action->text());
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.front(), "English");
    EXPECT_TRUE(items.contains("Deutsch"));
    EXPECT_EQ(items.count("English"), 1); // English.ini is the built-in item

    // Each trigger rebuilds the menu first, because older actions do not stay in the list.
    const auto trigger = [&](const QString &name) {
        Q_EMIT menu->aboutToShow(); // the menu is rebuilt at every opening
        for (QAction *action : menu->actions())
            if (action->text() == name)
                action->trigger();
    };
    trigger("Deutsch");
    // One language pick counts as a single change, not one change for each word.
    EXPECT_EQ(modified.count(), 1);
    ProjectOptions o;
    // Previous is cut to 99 bytes of the file's UTF-8: "Zur", two bytes of the u-umlaut and "ck"
    // make 7, plus 92 x's; in the Western set the umlaut takes one byte, giving 98.
    page.apply(o);
    EXPECT_EQ(o.TRANSLATEYourSearch, "Ihre Suche");
    EXPECT_EQ(o.TRANSLATENext, "Weiter");
    EXPECT_EQ(o.TRANSLATEFind, "Found"); // not in the file
    // 99 bytes of the file's UTF-8, then in the project's Western set.
    EXPECT_EQ(o.TRANSLATEPrevious,
        "Zur\xfc"
        "ck" + QByteArray(99 - 7, 'x'));

    // The English item puts back every English word, including the ones the German file left out.
    trigger("English");
    page.apply(o);
    EXPECT_EQ(o.TRANSLATEYourSearch, "Your search");
    EXPECT_EQ(o.TRANSLATEPrevious, "Previous");

    // "&Default" gives the English words even when a new project would take the
    // interface's language.
    f.app->setLanguageFile(german);
    // After the interface language changes, the defaults of a new project carry the German words,
    // so the page shows Weiter.
    page.show(defaultOptions(f.app->optionsContext()));
    EXPECT_EQ(child<QLineEdit>(&page, "TRANSLATENext")->text(), "Weiter");
    const int before = int(modified.count());
    // The Default button ignores the interface language and restores the English words, counting
    // as one change.
    click(&page, "DefaultButton");
    EXPECT_EQ(modified.count(), before + 1);
    page.apply(o);
    EXPECT_EQ(o.TRANSLATENext, "Next");
    EXPECT_EQ(o.TRANSLATEYourSearch, "Your search");
}

TEST(OutputPages, RetranslateShowsTheInterfaceLanguage)
{
    AppFixture f;
    const QString file = f.folders.languageFolder + "/Test.ini";
    // "&Translate" is looked up with its ampersand, and the translation keeps its own accelerator
    // marker.
    writeFile(file,
        "[String]\nUse PASV mode=Passiver Modus\nHit title=Treffer im Titel\n"
        "Output to an iframe=In einen Iframe\n&Translate=\xc3\x9c&bersetzen\n"
        "Output Directory=Ausgabeordner\n");
    struct Case
    {
        PageFactory make;
        std::function<QString(QWidget *)> shown;
        QString expected;
    };
    const Case cases[] = {
        { factory<OutputUploadPage>(),
            [](QWidget *p) { return child<QCheckBox>(p, "UploadFTPUsePASV")->text(); },
            "Passiver Modus" },
        { factory<OutputGeneralPage>(),
            [](QWidget *p) { return component(p, StyleHitTitle)->text(); }, "Treffer im Titel" },
        { factory<OutputTargetPage>(),
            [](QWidget *p) { return child<QComboBox>(p, "OutputWindowType")->itemText(3); },
            "In einen Iframe" },
        { factory<OutputTranslatePage>(),
            [](QWidget *p) { return child<QPushButton>(p, "TranslateButton")->text(); },
            QString::fromUtf8("\xc3\x9c&bersetzen") },
        { factory<OutputAdvancedPage>(),
            [](QWidget *p) {
                // The label is found as the one whose buddy is the path field, and its expected
                // text has a colon added after the translated words.
                auto *field = child<QLineEdit>(p, "OutputPath");
                for (const QLabel *label : p->findChildren<QLabel *>())
                    if (label->buddy() == field)
                        return label->text();
                return QString();
            },
            "Ausgabeordner:" },
    };
    // The pages are built before the language file is set, so only retranslate can bring the
    // German texts onto them.
    std::vector<std::unique_ptr<OptionPage>> pages;
    for (const Case &c : cases)
        pages.push_back(c.make(*f.app));
    f.app->setLanguageFile(file);
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i]->retranslate();
        EXPECT_EQ(cases[i].shown(pages[i].get()), cases[i].expected) << i;
    }
}
