/*
 * Shows the indexing restrictions of a project: which parts of a page are indexed, an optional cap
 * on files per website, and whether large files are indexed whole or only up to a size in KB. Two
 * button groups carry the choices, and their button ids equal the stored option values. load and
 * apply move values between the widgets and ProjectOptions. enableFields keeps each spin box
 * enabled only while its option is on, and every user change marks the page modified.
 */
#include "shell/IndexRestrictPage.h"

#include "app/OptionLimits.h"
#include "app/VexoraApp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vexora {

namespace {

// Text keys of the strategy buttons in id order: entry 0 is the text of button id 0.
constexpr const char *kStrategyNames[] = {
    "Index all contents,including title,description,keywords and text.",
    "Index only title,description and keywords, not to index text.",
    "Index text and title, not includes description and keywords.",
};
// Shared by the files check box and the KB radio button, each of which is followed by its own spin
// box and unit label.
constexpr char kRestrictFirst[] = "Restrict to index only first";

} // namespace

IndexRestrictPage::IndexRestrictPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
    , m_strategy(new QButtonGroup(this))
    , m_restrictFiles(new QCheckBox(this))
    , m_files(new QSpinBox(this))
    , m_filesLabel(new QLabel(this))
    , m_largeFile(new QButtonGroup(this))
    , m_wholeFile(new QRadioButton(this))
    , m_firstKB(new QRadioButton(this))
    , m_kb(new QSpinBox(this))
    , m_kbLabel(new QLabel(this))
    , m_default(new QPushButton(this))
{
    setObjectName(QStringLiteral("IndexRestrictPage"));
    auto *strategyBox = new QGroupBox(this);
    auto *strategyLayout = new QVBoxLayout(strategyBox);
    // Button ids 0 to 2 are the values stored in IndexStrategy.
    for (int id = 0; id < 3; ++id) {
        m_strategies[id] = new QRadioButton(strategyBox);
        m_strategies[id]->setObjectName(QStringLiteral("IndexStrategy%1").arg(id));
        m_strategy->addButton(m_strategies[id], id);
        strategyLayout->addWidget(m_strategies[id]);
    }

    m_restrictFiles->setObjectName(QStringLiteral("RestrictNumOfIndexFiles"));
    m_files->setObjectName(QStringLiteral("NumOfRestrictIndexFiles"));
    // The range comes from the shared option limits, and QSpinBox::setValue clamps a loaded value
    // that lies outside it.
    m_files->setRange(limits::kFilesPerSite.low, limits::kFilesPerSite.high);
    auto *filesBox = new QGroupBox(this);
    auto *filesRow = new QHBoxLayout(filesBox);
    filesRow->addWidget(m_restrictFiles);
    filesRow->addWidget(m_files);
    filesRow->addWidget(m_filesLabel);
    filesRow->addStretch();

    m_wholeFile->setObjectName(QStringLiteral("IndexLargeFileRestrict0"));
    m_firstKB->setObjectName(QStringLiteral("IndexLargeFileRestrict1"));
    // Id 0 indexes whole files; id 1 indexes only the first number of KB given in m_kb.
    m_largeFile->addButton(m_wholeFile, 0);
    m_largeFile->addButton(m_firstKB, 1);
    m_kb->setObjectName(QStringLiteral("IndexLargeFileRestrictKB"));
    m_kb->setRange(limits::kLargeFileKB.low, limits::kLargeFileKB.high);
    auto *largeBox = new QGroupBox(this);
    auto *largeLayout = new QVBoxLayout(largeBox);
    largeLayout->addWidget(m_wholeFile);
    auto *kbRow = new QHBoxLayout;
    kbRow->addWidget(m_firstKB);
    kbRow->addWidget(m_kb);
    kbRow->addWidget(m_kbLabel);
    kbRow->addStretch();
    largeLayout->addLayout(kbRow);

    m_default->setObjectName(QStringLiteral("DefaultButton"));
    auto *defaultRow = new QHBoxLayout;
    defaultRow->addStretch();
    defaultRow->addWidget(m_default);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(strategyBox);
    layout->addWidget(filesBox);
    layout->addWidget(largeBox);
    layout->addLayout(defaultRow);
    layout->addStretch();

    // idToggled fires both for the button turned off and for the one turned on. Marking only on
    // the checked one counts a switch once, while enableFields runs on both signals.
    const auto toggled = [this](int, bool checked) {
        enableFields();
        if (checked)
            markModified();
    };
    connect(m_strategy, &QButtonGroup::idToggled, this, toggled);
    connect(m_largeFile, &QButtonGroup::idToggled, this, toggled);
    // Both states of the check box are a change, so every toggle marks the page.
    connect(m_restrictFiles, &QCheckBox::toggled, this, [this] {
        enableFields();
        markModified();
    });
    connect(m_files, &QSpinBox::valueChanged, this, &IndexRestrictPage::markModified);
    connect(m_kb, &QSpinBox::valueChanged, this, &IndexRestrictPage::markModified);
    connect(m_default, &QPushButton::clicked, this, &IndexRestrictPage::showDefaults);
    // Sets the spin boxes to match the initial check states before any load.
    enableFields();
    retranslate();
}

void IndexRestrictPage::load(const ProjectOptions &options)
{
    m_loadedStrategy = options.IndexStrategy;
    showChoice(m_strategy, options.IndexStrategy);
    m_restrictFiles->setChecked(options.RestrictNumOfIndexFiles != 0);
    m_files->setValue(options.NumOfRestrictIndexFiles);
    m_loadedLargeFile = options.IndexLargeFileRestrict;
    showChoice(m_largeFile, options.IndexLargeFileRestrict);
    m_kb->setValue(options.IndexLargeFileRestrictKB);
    // setChecked emits no toggled signal when the state does not change, so the fields are enabled
    // explicitly here.
    enableFields();
}

void IndexRestrictPage::apply(ProjectOptions &options)
{
    options.IndexStrategy = takeChoice(m_strategy, m_loadedStrategy);
    // Stored as 1 or 0.
    options.RestrictNumOfIndexFiles = m_restrictFiles->isChecked() ? 1 : 0;
    // The spin box values are stored even while their option is off, so a count or a size survives
    // turning the restriction off and on again.
    options.NumOfRestrictIndexFiles = m_files->value();
    options.IndexLargeFileRestrict = takeChoice(m_largeFile, m_loadedLargeFile);
    options.IndexLargeFileRestrictKB = m_kb->value();
}

void IndexRestrictPage::retranslate()
{
    for (int id = 0; id < 3; ++id)
        m_strategies[id]->setText(fitted(text(kStrategyNames[id])));
    m_restrictFiles->setText(text(kRestrictFirst));
    m_filesLabel->setText(message("files per website."));
    m_wholeFile->setText(text("No restricting, index all contents."));
    m_firstKB->setText(text(kRestrictFirst));
    m_kbLabel->setText(message("KB."));
    m_default->setText(text("&Default"));
}

void IndexRestrictPage::enableFields()
{
    // Each spin box is usable only while the option it sets is on.
    m_files->setEnabled(m_restrictFiles->isChecked());
    m_kb->setEnabled(m_firstKB->isChecked());
}

} // namespace vexora
