/*
 * Builds the advanced output page and moves its values between the widgets and ProjectOptions: the
 * output folder with a chooser, two checkboxes, two number fields and a three-way choice of how
 * search data is split. load fills the widgets, and their change signals call markModified. apply
 * creates the output folder, replaces numbers outside their limits with the defaults, and shows
 * the stored values again without marking the page modified. retranslate sets every text,
 * including the texts of the three choices, which are created empty.
 */
#include "shell/OutputAdvancedPage.h"

#include "app/Dialogs.h"
#include "app/OptionLimits.h"
#include "app/VexoraApp.h"
#include "platform/FileSystem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace vexora {

namespace {

// The values apply stores when a number lies outside its limits.
constexpr int kDefaultItemsPerPage = 10;
constexpr int kDefaultCharsPerResult = 200;
// What the fields accept when typed into; the limits are applied when the values
// are taken over, as the arrows never leave them.
constexpr int kTypedMaximum = 999999;

// A number field whose arrows stay within the limits while any number can be
// typed, so that a value outside them reaches the apply rule.
class LimitedSpinBox : public QSpinBox
{
public:
    // The box accepts anything from 0 to kTypedMaximum; the option's own limits are kept only for
    // stepping with the arrows and keys.
    LimitedSpinBox(OptionRange range, QWidget *parent)
        : QSpinBox(parent)
        , m_low(range.low)
        , m_high(range.high)
    {
        setRange(0, kTypedMaximum);
    }

    // Clamps after adding, so a typed value outside the limits jumps to the nearest limit on the
    // first step: with limits 1 to 100 and 500 typed, one step down gives 100, not 499.
    void stepBy(int steps) override { setValue(std::clamp(value() + steps, m_low, m_high)); }

protected:
    // An arrow is enabled only while the value is short of the limit in its direction, so a value
    // at or above the high limit leaves only the down arrow.
    StepEnabled stepEnabled() const override
    {
        StepEnabled enabled = StepNone;
        if (value() < m_high)
            enabled |= StepUpEnabled;
        if (value() > m_low)
            enabled |= StepDownEnabled;
        return enabled;
    }

private:
    int m_low;
    int m_high;
};

// Any value the range does not contain is replaced, so with the item limits 0 becomes 10.
int withinOr(int value, OptionRange range, int fallback)
{
    return range.contains(value) ? value : fallback;
}

} // namespace

OutputAdvancedPage::OutputAdvancedPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
{
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("OutputPath"));
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("OutputPathBrowse"));
    m_pathLabel = new QLabel(this);
    m_pathLabel->setBuddy(m_path);
    m_noPoweredBy = new QCheckBox(this);
    m_noPoweredBy->setObjectName(QStringLiteral("NoPoweredBy"));
    m_noHorizLine = new QCheckBox(this);
    m_noHorizLine->setObjectName(QStringLiteral("NoHorizLine"));
    m_items = new LimitedSpinBox(limits::kItemsPerPage, this);
    m_items->setObjectName(QStringLiteral("OutputItemsPerPage"));
    m_chars = new LimitedSpinBox(limits::kCharsPerResult, this);
    m_chars->setObjectName(QStringLiteral("OutputMaxCharsPerResultText"));
    m_itemsBefore = new QLabel(this);
    m_itemsBefore->setBuddy(m_items);
    m_itemsAfter = new QLabel(this);
    m_charsBefore = new QLabel(this);
    m_charsBefore->setBuddy(m_chars);
    m_charsAfter = new QLabel(this);
    m_split = new QComboBox(this);
    m_split->setObjectName(QStringLiteral("OutputSplitData"));
    // Three empty choices whose texts retranslate sets by index; load clamps the stored index to
    // these three.
    m_split->addItems({ QString(), QString(), QString() });
    // Its longest choice, in some languages, would make the page wider than
    // the window; the open list still shows every choice whole.
    m_split->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_split->setMinimumContentsLength(30);
    m_splitLabel = new QLabel(this);
    m_splitLabel->setBuddy(m_split);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_pathLabel);
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_browse);
    // Column 3 stretches and takes the spare width, so the fields keep their own size; the split
    // choice spans columns 1 to 3, aligned left.
    auto *numbers = new QGridLayout;
    numbers->addWidget(m_itemsBefore, 0, 0);
    numbers->addWidget(m_items, 0, 1);
    numbers->addWidget(m_itemsAfter, 0, 2);
    numbers->addWidget(m_charsBefore, 1, 0);
    numbers->addWidget(m_chars, 1, 1);
    numbers->addWidget(m_charsAfter, 1, 2);
    numbers->addWidget(m_splitLabel, 2, 0);
    numbers->addWidget(m_split, 2, 1, 1, 3, Qt::AlignLeft);
    numbers->setColumnStretch(3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pathRow);
    layout->addWidget(m_noPoweredBy);
    layout->addWidget(m_noHorizLine);
    layout->addLayout(numbers);
    layout->addStretch();

    // textEdited, clicked and activated come only from the person's actions, so load's setText,
    // setChecked and setCurrentIndex mark nothing; valueChanged also fires on setValue, which is
    // why apply blocks the spin boxes.
    connect(m_path, &QLineEdit::textEdited, this, &OutputAdvancedPage::markModified);
    connect(m_browse, &QPushButton::clicked, this, &OutputAdvancedPage::browse);
    connect(m_noPoweredBy, &QCheckBox::clicked, this, &OutputAdvancedPage::markModified);
    connect(m_noHorizLine, &QCheckBox::clicked, this, &OutputAdvancedPage::markModified);
    connect(m_items, &QSpinBox::valueChanged, this, &OutputAdvancedPage::markModified);
    connect(m_chars, &QSpinBox::valueChanged, this, &OutputAdvancedPage::markModified);
    connect(m_split, &QComboBox::activated, this, &OutputAdvancedPage::markModified);
    retranslate();
}

void OutputAdvancedPage::load(const ProjectOptions &options)
{
    m_path->setText(QFile::decodeName(options.OutputPath));
    m_noPoweredBy->setChecked(options.NoPoweredBy != 0);
    m_noHorizLine->setChecked(options.NoHorizLine != 0);
    m_items->setValue(options.OutputItemsPerPage);
    m_chars->setValue(options.OutputMaxCharsPerResultText);
    // A stored value of 5 shows the last choice, and a negative one shows the first.
    m_split->setCurrentIndex(std::clamp(options.OutputSplitData, 0, 2));
}

void OutputAdvancedPage::apply(ProjectOptions &options)
{
    // A folder that does not exist yet is made now, so that a path that
    // cannot be is told at once.
    const QString folder = m_app.outputFolderFor(m_path->text());
    QString why;
    // A failure is reported but does not stop apply: the folder is stored all the same, and the
    // other values are taken over.
    if (!fs::createFolder(folder, &why))
        m_app.dialogs().message(
                m_app.Translate("The output folder \"%1\" cannot be created: %2").arg(folder, why));
    options.OutputPath = QFile::encodeName(folder);
    options.NoPoweredBy = m_noPoweredBy->isChecked() ? 1 : 0;
    options.NoHorizLine = m_noHorizLine->isChecked() ? 1 : 0;
    // 0 items becomes 10, and the field then shows 10 as well.
    options.OutputItemsPerPage = withinOr(m_items->value(), limits::kItemsPerPage, kDefaultItemsPerPage);
    options.OutputMaxCharsPerResultText
        = withinOr(m_chars->value(), limits::kCharsPerResult, kDefaultCharsPerResult);
    options.OutputSplitData = m_split->currentIndex();

    // Show what was taken over; this is no change of the person's.
    const QSignalBlocker blockItems(m_items);
    const QSignalBlocker blockChars(m_chars);
    // setText emits no textEdited, so the path needs no blocker.
    m_path->setText(folder);
    m_items->setValue(options.OutputItemsPerPage);
    m_chars->setValue(options.OutputMaxCharsPerResultText);
}

void OutputAdvancedPage::retranslate()
{
    m_pathLabel->setText(message("Output Directory") + QLatin1Char(':'));
    m_noPoweredBy->setText(text("No \"Powered by..\""));
    m_noHorizLine->setText(text("No horizontal lines"));
    m_itemsBefore->setText(message("Display"));
    m_itemsAfter->setText(message("items of search result on per page"));
    m_charsBefore->setText(message("Display at most"));
    m_charsAfter->setText(message("characters per search result text"));
    m_splitLabel->setText(message("Search data") + QLatin1Char(':'));
    m_split->setItemText(0, message("In parts when larger than 10 MB"));
    m_split->setItemText(1, message("One file, loaded whole for every search"));
    m_split->setItemText(2, message("In parts, loaded as each search needs them"));
    m_split->setToolTip(message("JavaScript and PHP engines only: a search loads just the words and "
                                "pages it needs, so large sites answer fast."));
}

void OutputAdvancedPage::browse()
{
    const std::optional<QString> folder = m_app.dialogs().chooseFolder(
        text("Select a folder for output generated search engine files to"), m_path->text());
    // A cancelled chooser gives no value and leaves the path as it was.
    if (!folder)
        return;
    m_path->setText(*folder);
    // setText emits no textEdited, so the change is marked here.
    markModified();
}

} // namespace vexora
