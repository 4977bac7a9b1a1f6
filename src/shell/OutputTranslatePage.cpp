/*
 * Edits the eight words that the built search engine shows, each stored in its own ProjectOptions
 * field. The kWords table ties each word to its object name, its English text and a pointer to its
 * field, so load, apply and retranslate loop over the table instead of naming fields. The words
 * can be typed, reset to English with the default button, or filled from a language file chosen in
 * a menu that is rebuilt each time it opens.
 */
#include "shell/OutputTranslatePage.h"

#include "app/LanguageMenu.h"
#include "app/VexoraApp.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexora {

namespace {

struct Word
{
    const char *key;
    const char *english; // also the interface text of the field's label
    // Pointer to the ProjectOptions member: load reads options.*field and apply writes it.
    QByteArray ProjectOptions::*field;
};

// The array size is tied to kWordCount, and row i of m_form and m_words[i] both follow entry i.
constexpr Word kWords[OutputTranslatePage::kWordCount] = {
    { "TRANSLATEYourSearch", "Your search", &ProjectOptions::TRANSLATEYourSearch },
    { "TRANSLATENewSearch", "New Search", &ProjectOptions::TRANSLATENewSearch },
    { "TRANSLATECloseWindow", "Close Window", &ProjectOptions::TRANSLATECloseWindow },
    { "TRANSLATEFind", "Found", &ProjectOptions::TRANSLATEFind },
    { "TRANSLATEItems", "item(s)", &ProjectOptions::TRANSLATEItems },
    { "TRANSLATEResultPage", "Result Page", &ProjectOptions::TRANSLATEResultPage },
    { "TRANSLATEPrevious", "Previous", &ProjectOptions::TRANSLATEPrevious },
    { "TRANSLATENext", "Next", &ProjectOptions::TRANSLATENext },
};

} // namespace

OutputTranslatePage::OutputTranslatePage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
{
    m_form = new QFormLayout;
    for (int i = 0; i < kWordCount; ++i) {
        auto *field = new QLineEdit(this);
        field->setObjectName(QLatin1String(kWords[i].key));
        connect(field, &QLineEdit::textEdited, this, &OutputTranslatePage::markModified);
        auto *label = new QLabel(this);
        label->setBuddy(field);
        m_form->addRow(label, field);
        m_words[size_t(i)] = field;
    }
    m_translate = new QPushButton(this);
    m_translate->setObjectName(QStringLiteral("TranslateButton"));
    // The menu is parented to the button and attached with setMenu, so pressing the button pops
    // the menu up.
    m_languages = new QMenu(m_translate);
    m_languages->setObjectName(QStringLiteral("TranslateMenu"));
    m_translate->setMenu(m_languages);
    m_default = new QPushButton(this);
    m_default->setObjectName(QStringLiteral("DefaultButton"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_translate);
    buttons->addWidget(m_default);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(m_languages, &QMenu::aboutToShow, this, &OutputTranslatePage::fillLanguageMenu);
    // The English words, also when the interface (and so a new project's
    // default) is in another language.
    connect(m_default, &QPushButton::clicked, this, [this] { takeWords(QString()); });
    retranslate();
}

void OutputTranslatePage::load(const ProjectOptions &options)
{
    for (int i = 0; i < kWordCount; ++i)
        m_words[size_t(i)]->setText(fromProject(options.*kWords[i].field));
}

void OutputTranslatePage::apply(ProjectOptions &options)
{
    for (int i = 0; i < kWordCount; ++i)
        options.*kWords[i].field = toProject(m_words[size_t(i)]->text());
}

void OutputTranslatePage::retranslate()
{
    // The English word also serves as the label's message key, so the last label reads "Next:" in
    // English.
    for (int i = 0; i < kWordCount; ++i)
        qobject_cast<QLabel *>(m_form->itemAt(i, QFormLayout::LabelRole)->widget())
            ->setText(message(kWords[i].english) + QLatin1Char(':'));
    m_translate->setText(text("&Translate"));
    m_default->setText(text("&Default"));
}

void OutputTranslatePage::fillLanguageMenu()
{
    // clear drops the actions of the previous opening, which the menu owns, together with their
    // connections.
    m_languages->clear();
    // Read at every opening, so a language added since start-up is offered.
    LanguageMenu languages;
    languages.build(m_app.folders().languageFolder, QString());
    for (int position = 0; position < languages.count(); ++position) {
        // A position without a file gives an empty path, which takeWords treats as English.
        const QString file = languages.pathForPosition(position).value_or(QString());
        QAction *action = m_languages->addAction(languages.items().at(position));
        connect(action, &QAction::triggered, this, [this, file] { takeWords(file); });
    }
}

void OutputTranslatePage::takeWords(const QString &languageFile)
{
    Translator words; // English without a file
    if (!languageFile.isEmpty())
        words.setLanguageFile(languageFile);
    // Each field gets the Translator's rendering of its English word. setText emits no textEdited,
    // so markModified is called once afterwards.
    for (int i = 0; i < kWordCount; ++i)
        m_words[size_t(i)]->setText(words.Translate(kWords[i].english, kTitleBuffer));
    markModified();
}

} // namespace vexora
