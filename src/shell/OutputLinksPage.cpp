/*
 * Edits three link options of a project: the target, a letter-case choice and the parameters added
 * to links. load copies ProjectOptions into the widgets and apply writes them back. Each user edit
 * calls markModified, while the setText calls in load emit no textEdited and so mark nothing. The
 * preset combo box and the target field follow each other both ways: choosing a preset writes its
 * target into the field, and typing or loading a target selects the preset with that target, or
 * none.
 */
#include "shell/OutputLinksPage.h"

#include "app/ProjectOptions.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <iterator>

namespace vexora {

namespace {

// A combo box entry: caption is the untranslated text shown for it, target the value written into
// the target field.
struct Preset
{
    const char *caption;
    const char *target;
};
constexpr Preset kTargetPresets[] = { { "Default(None)", "" }, { "Same frame", "_self" },
    { "Whole page", "_top" }, { "New window", "_blank" }, { "Parent frame", "_parent" } };

constexpr const char *kCases[] = { "Unchanged", "to lower case", "to upper case" };

} // namespace

OutputLinksPage::OutputLinksPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
{
    m_targetPresets = new QComboBox(this);
    m_targetPresets->setObjectName(QStringLiteral("LinkTargetPreset"));
    // Items start empty and get their text in retranslate, which indexes kTargetPresets by the
    // combo box's count, so the two must stay the same length.
    for (int i = 0; i < int(std::size(kTargetPresets)); ++i)
        m_targetPresets->addItem(QString());
    m_target = new QLineEdit(this);
    m_target->setObjectName(QStringLiteral("LinkTarget"));
    m_targetLabel = new QLabel(this);
    m_targetLabel->setBuddy(m_target);
    m_cases = new QButtonGroup(this);
    // One above the other: side by side they are wider than the page in some languages.
    auto *caseRow = new QVBoxLayout;
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        auto *button = new QRadioButton(this);
        button->setObjectName(QStringLiteral("ChangeLinkCaseProp%1").arg(i));
        // Each button's id is its kCases index, and retranslate looks the buttons up by that id.
        m_cases->addButton(button, i);
        caseRow->addWidget(button);
    }
    m_parameters = new QLineEdit(this);
    m_parameters->setObjectName(QStringLiteral("AddLinksParameters"));
    m_parametersLabel = new QLabel(this);
    m_parametersLabel->setBuddy(m_parameters);

    auto *grid = new QGridLayout;
    grid->addWidget(m_targetLabel, 0, 0);
    grid->addWidget(m_target, 0, 1);
    grid->addWidget(m_targetPresets, 0, 2);
    grid->addLayout(caseRow, 1, 1, 1, 2);
    grid->addWidget(m_parametersLabel, 2, 0);
    grid->addWidget(m_parameters, 2, 1, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();

    // activated fires only on a user's choice, not on the setCurrentIndex in showTargetPreset, so
    // only real choices mark the page; choosing "Whole page" writes "_top".
    connect(m_targetPresets, &QComboBox::activated, this, [this](int index) {
        m_target->setText(QLatin1String(kTargetPresets[index].target));
        markModified();
    });
    connect(m_target, &QLineEdit::textEdited, this, [this] {
        showTargetPreset();
        markModified();
    });
    connect(m_cases, &QButtonGroup::idClicked, this, &OutputLinksPage::markModified);
    connect(m_parameters, &QLineEdit::textEdited, this, &OutputLinksPage::markModified);
    retranslate();
}

void OutputLinksPage::load(const ProjectOptions &options)
{
    m_target->setText(fromProject(options.LinkTarget));
    showTargetPreset();
    m_linkCase = options.ChangeLinkCaseProp;
    showChoice(m_cases, m_linkCase);
    m_parameters->setText(fromProject(options.AddLinksParameters));
}

void OutputLinksPage::apply(ProjectOptions &options)
{
    options.LinkTarget = toProject(m_target->text());
    // The loaded value is handed to takeChoice, and the result is stored back into m_linkCase, so
    // a later apply starts from what was last written.
    options.ChangeLinkCaseProp = m_linkCase = takeChoice(m_cases, m_linkCase);
    options.AddLinksParameters = toProject(m_parameters->text());
}

void OutputLinksPage::retranslate()
{
    m_targetLabel->setText(message("Target") + QLatin1Char(':'));
    for (int i = 0; i < m_targetPresets->count(); ++i)
        m_targetPresets->setItemText(i, text(kTargetPresets[i].caption));
    for (int i = 0; i < int(std::size(kCases)); ++i)
        m_cases->button(i)->setText(text(kCases[i]));
    m_parametersLabel->setText(message("Parameters") + QLatin1Char(':'));
}

void OutputLinksPage::showTargetPreset()
{
    // The last preset whose target equals the field wins, and -1 leaves the combo box with no
    // current item: "_blank" gives 3, an empty field gives 0 (Default(None)), and "_new" gives -1.
    int found = -1;
    for (int i = 0; i < int(std::size(kTargetPresets)); ++i)
        if (m_target->text() == QLatin1String(kTargetPresets[i].target))
            found = i;
    m_targetPresets->setCurrentIndex(found);
}

} // namespace vexora
