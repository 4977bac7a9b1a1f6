/*
 * Edits where search results are shown: a window type and a new-window open mode picked from
 * lists, the new window's property text, the search form frame's name and the result frame's name.
 * load fills the widgets from ProjectOptions and apply writes them back, passing the two list
 * choices through takeChoice together with the values last loaded or written. As on the links
 * page, a preset combo box and the target field follow each other: a chosen preset writes its
 * frame name, and a typed or loaded name selects the matching preset, or none.
 */
#include "shell/OutputTargetPage.h"

#include "app/ProjectOptions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <iterator>

namespace vexora {

namespace {

// The item's position is the index stored as OutputWindowType; retranslate labels the combo box's
// items from this array by position.
constexpr const char *kWindowTypes[]
    = { "The same window", "Open a new window", "Output to another frame", "Output to an iframe" };
constexpr const char *kOpenModes[] = { "Always open new window", "Reuse the opened window" };

struct Preset
{
    const char *caption;
    const char *target;
};
// The frame names offered for the result frame; the first is the frame's own name.
constexpr Preset kTargetPresets[] = { { "Default", "result" }, { "Same frame", "_self" },
    { "Whole page", "_top" }, { "Parent frame", "_parent" } };

// One label per row of m_form, in the order of the fields array in the constructor; retranslate
// matches them by row index.
constexpr const char *kRowLabels[] = { "Where do you want to output the search result",
    "New window open mode", "New window property", "Search form frame", "Search result frame" };

} // namespace

OutputTargetPage::OutputTargetPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
{
    m_windowTypes = new QComboBox(this);
    m_windowTypes->setObjectName(QStringLiteral("OutputWindowType"));
    for (int i = 0; i < int(std::size(kWindowTypes)); ++i)
        m_windowTypes->addItem(QString());
    m_openModes = new QComboBox(this);
    m_openModes->setObjectName(QStringLiteral("OutPutNewWindowOpenMode"));
    for (int i = 0; i < int(std::size(kOpenModes)); ++i)
        m_openModes->addItem(QString());
    m_windowProperties = new QLineEdit(this);
    m_windowProperties->setObjectName(QStringLiteral("OutPutNewWinProp"));
    m_formFrame = new QLineEdit(this);
    m_formFrame->setObjectName(QStringLiteral("SearchFormFrame"));
    m_targetPresets = new QComboBox(this);
    m_targetPresets->setObjectName(QStringLiteral("OutPutTargetPreset"));
    for (int i = 0; i < int(std::size(kTargetPresets)); ++i)
        m_targetPresets->addItem(QString());
    m_target = new QLineEdit(this);
    m_target->setObjectName(QStringLiteral("OutPutTarget"));

    auto *targetRow = new QHBoxLayout;
    targetRow->addWidget(m_targetPresets);
    targetRow->addWidget(m_target, 1);
    m_form = new QFormLayout;
    // The result-frame row holds the preset combo box and the target field side by side, and its
    // label's buddy is the combo box.
    QWidget *const fields[]
        = { m_windowTypes, m_openModes, m_windowProperties, m_formFrame, m_targetPresets };
    for (int row = 0; row < int(std::size(fields)); ++row) {
        auto *label = new QLabel(this);
        label->setBuddy(fields[row]);
        if (fields[row] == m_targetPresets)
            m_form->addRow(label, targetRow);
        else
            m_form->addRow(label, fields[row]);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addStretch();

    connect(m_windowTypes, &QComboBox::activated, this, &OutputTargetPage::markModified);
    connect(m_openModes, &QComboBox::activated, this, &OutputTargetPage::markModified);
    connect(m_windowProperties, &QLineEdit::textEdited, this, &OutputTargetPage::markModified);
    connect(m_formFrame, &QLineEdit::textEdited, this, &OutputTargetPage::markModified);
    // Choosing a preset writes its frame name; "Parent frame" gives "_parent". showTargetPreset's
    // setCurrentIndex does not emit activated, so it never loops back here.
    connect(m_targetPresets, &QComboBox::activated, this, [this](int index) {
        m_target->setText(QLatin1String(kTargetPresets[index].target));
        markModified();
    });
    connect(m_target, &QLineEdit::textEdited, this, [this] {
        showTargetPreset();
        markModified();
    });
    retranslate();
}

void OutputTargetPage::load(const ProjectOptions &options)
{
    m_windowType = options.OutputWindowType;
    showChoice(m_windowTypes, m_windowType);
    m_openMode = options.OutPutNewWindowOpenMode;
    showChoice(m_openModes, m_openMode);
    m_windowProperties->setText(fromProject(options.OutPutNewWinProp));
    m_formFrame->setText(fromProject(options.SearchFormFrame));
    m_target->setText(fromProject(options.OutPutTarget));
    showTargetPreset();
}

void OutputTargetPage::apply(ProjectOptions &options)
{
    // Each stored choice is updated to what was written, so it becomes the fallback that the next
    // apply passes to takeChoice.
    options.OutputWindowType = m_windowType = takeChoice(m_windowTypes, m_windowType);
    options.OutPutNewWindowOpenMode = m_openMode = takeChoice(m_openModes, m_openMode);
    options.OutPutNewWinProp = toProject(m_windowProperties->text());
    options.SearchFormFrame = toProject(m_formFrame->text());
    options.OutPutTarget = toProject(m_target->text());
}

void OutputTargetPage::retranslate()
{
    for (int i = 0; i < m_windowTypes->count(); ++i)
        m_windowTypes->setItemText(i, text(kWindowTypes[i]));
    for (int i = 0; i < m_openModes->count(); ++i)
        m_openModes->setItemText(i, text(kOpenModes[i]));
    // The first preset shows its translated caption followed by its frame name in quotes, as in
    // Default("result"); the other presets show only their captions.
    m_targetPresets->setItemText(0,
        QStringLiteral("%1(\"%2\")")
            .arg(text(kTargetPresets[0].caption), QLatin1String(kTargetPresets[0].target)));
    for (int i = 1; i < m_targetPresets->count(); ++i)
        m_targetPresets->setItemText(i, text(kTargetPresets[i].caption));
    // Every form row has a QLabel in its label role, as the constructor's loop provides, and there
    // are as many rows as kRowLabels.
    for (int row = 0; row < m_form->rowCount(); ++row)
        qobject_cast<QLabel *>(m_form->itemAt(row, QFormLayout::LabelRole)->widget())
            ->setText(message(kRowLabels[row]) + QLatin1Char(':'));
}

void OutputTargetPage::showTargetPreset()
{
    // The same lookup as on the links page: the last matching preset wins, and -1 is used for a
    // name that matches none, leaving the combo box with no current item; "result" selects 0.
    int found = -1;
    for (int i = 0; i < int(std::size(kTargetPresets)); ++i)
        if (m_target->text() == QLatin1String(kTargetPresets[i].target))
            found = i;
    m_targetPresets->setCurrentIndex(found);
}

} // namespace vexora
