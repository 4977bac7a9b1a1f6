/*
 * Shows the file-type options of a project: three extension lists as text fields, a switch for
 * taking document properties from PDF files, and a time limit in seconds for converting a
 * document. load and apply copy each field between ProjectOptions and its widget, converting
 * strings through fromProject and toProject. Any edit marks the page modified.
 */
#include "shell/IndexTypesPage.h"

#include "app/OptionLimits.h"
#include "app/VexoraApp.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vexora {

IndexTypesPage::IndexTypesPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
    , m_htmlLabel(new QLabel(this))
    , m_html(new QLineEdit(this))
    , m_textLabel(new QLabel(this))
    , m_text(new QLineEdit(this))
    , m_multimediaLabel(new QLabel(this))
    , m_multimedia(new QLineEdit(this))
    , m_docProperty(new QCheckBox(this))
    , m_timeLimitLabel(new QLabel(this))
    , m_timeLimit(new QSpinBox(this))
    , m_secondsLabel(new QLabel(this))
    , m_default(new QPushButton(this))
{
    setObjectName(QStringLiteral("IndexTypesPage"));
    m_html->setObjectName(QStringLiteral("HtmlFileType"));
    m_text->setObjectName(QStringLiteral("TextFileType"));
    m_multimedia->setObjectName(QStringLiteral("MultimediaType"));
    m_docProperty->setObjectName(QStringLiteral("GetDocProperty"));
    m_timeLimit->setObjectName(QStringLiteral("ConvertTimeLimit"));
    // The limits come from the shared option table; setValue clamps a loaded value that lies
    // outside them.
    m_timeLimit->setRange(limits::kConvertSeconds.low, limits::kConvertSeconds.high);
    // Buddies let each label's mnemonic move focus to its field.
    m_timeLimitLabel->setBuddy(m_timeLimit);
    m_default->setObjectName(QStringLiteral("DefaultButton"));
    m_htmlLabel->setBuddy(m_html);
    m_textLabel->setBuddy(m_text);
    m_multimediaLabel->setBuddy(m_multimedia);

    // Labels and fields pair up in a form, and the check box and the time limit row go below it.
    auto *form = new QFormLayout;
    form->addRow(m_htmlLabel, m_html);
    form->addRow(m_textLabel, m_text);
    form->addRow(m_multimediaLabel, m_multimedia);
    auto *defaultRow = new QHBoxLayout;
    defaultRow->addStretch();
    defaultRow->addWidget(m_default);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_docProperty);
    auto *limitRow = new QHBoxLayout;
    limitRow->addWidget(m_timeLimitLabel);
    limitRow->addWidget(m_timeLimit);
    limitRow->addWidget(m_secondsLabel);
    limitRow->addStretch();
    layout->addLayout(limitRow);
    layout->addLayout(defaultRow);
    layout->addStretch();

    // Every keystroke in any of the three fields marks the page.
    for (QLineEdit *field : { m_html, m_text, m_multimedia })
        connect(field, &QLineEdit::textChanged, this, &IndexTypesPage::markModified);
    connect(m_docProperty, &QCheckBox::toggled, this, &IndexTypesPage::markModified);
    connect(m_timeLimit, &QSpinBox::valueChanged, this, &IndexTypesPage::markModified);
    connect(m_default, &QPushButton::clicked, this, &IndexTypesPage::showDefaults);
    retranslate();
}

void IndexTypesPage::load(const ProjectOptions &options)
{
    // The extension lists are carried as text as they are; nothing here parses or checks them.
    m_html->setText(fromProject(options.HtmlFileType));
    m_text->setText(fromProject(options.TextFileType));
    m_multimedia->setText(fromProject(options.MultimediaType));
    // Only exactly 1 is stored as on.
    m_docProperty->setChecked(options.GetDocProperty == 1);
    // In seconds; the spin box clamps the value to the limits set in the constructor.
    m_timeLimit->setValue(options.ConvertTimeLimit);
}

void IndexTypesPage::apply(ProjectOptions &options)
{
    options.HtmlFileType = toProject(m_html->text());
    options.TextFileType = toProject(m_text->text());
    options.MultimediaType = toProject(m_multimedia->text());
    // Written as 1 or 0, matching the check in load.
    options.GetDocProperty = m_docProperty->isChecked() ? 1 : 0;
    options.ConvertTimeLimit = m_timeLimit->value();
}

void IndexTypesPage::retranslate()
{
    m_htmlLabel->setText(message("Html type:"));
    m_textLabel->setText(message("Text type:"));
    m_multimediaLabel->setText(message("Multimedia:"));
    m_docProperty->setText(
        fitted(text("Get title, subject and keywords from document property of PDF files.")));
    m_timeLimitLabel->setText(message("Stop converting a document after"));
    m_secondsLabel->setText(message("seconds."));
    m_default->setText(text("&Default"));
}

} // namespace vexora
