/*
 * Edits how the generated search engine searches: two strategies chosen as drop-down positions,
 * two flags, and the excluded words as plain text. load remembers the stored strategy values so
 * that apply can hand them back when a drop-down shows none of its items. retranslate refills the
 * drop-downs without losing their positions. User edits call markModified. The Default button
 * shows the defaults for the application's options context, using the button's own excluded-word
 * list.
 */
#include "shell/SearchPage.h"

#include "app/VexoraApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexora {

namespace {

// Refills a drop-down with new texts and keeps the chosen position.
void setItems(QComboBox *combo, const QStringList &texts)
{
    // Clearing resets the index, so it is saved first and restored after the refill. For example,
    // position 2 stays 2 after a language change, and -1 before the first fill stays -1.
    const int current = combo->currentIndex();
    combo->clear();
    combo->addItems(texts);
    combo->setCurrentIndex(current);
}

} // namespace

SearchPage::SearchPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
{
    m_searchLabel = new QLabel(this);
    m_searchStrategy = new QComboBox(this);
    m_searchStrategy->setObjectName(QStringLiteral("SearchStrategy"));
    m_searchLabel->setBuddy(m_searchStrategy);
    m_matchLabel = new QLabel(this);
    m_matchingStrategy = new QComboBox(this);
    m_matchingStrategy->setObjectName(QStringLiteral("MatchingStrategy"));
    m_matchLabel->setBuddy(m_matchingStrategy);
    m_caseSensitive = new QCheckBox(this);
    m_caseSensitive->setObjectName(QStringLiteral("MatchCaseSensitive"));
    m_wordForms = new QCheckBox(this);
    m_wordForms->setObjectName(QStringLiteral("SearchWordForms"));
    m_excludedLabel = new QLabel(this);
    m_excluded = new QPlainTextEdit(this);
    m_excluded->setObjectName(QStringLiteral("ExcludedSearchWords"));
    // The list is one long line without blanks.
    m_excluded->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_excludedLabel->setBuddy(m_excluded);
    m_default = new QPushButton(this);
    m_default->setObjectName(QStringLiteral("DefaultButton"));

    auto *form = new QFormLayout;
    form->addRow(m_searchLabel, m_searchStrategy);
    form->addRow(m_matchLabel, m_matchingStrategy);
    form->addRow(m_caseSensitive);
    form->addRow(m_wordForms);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_default);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_excludedLabel);
    layout->addWidget(m_excluded, 1);
    layout->addLayout(buttons);

    // activated fires only when the user picks an item, not for setCurrentIndex during load or
    // retranslate.
    connect(m_searchStrategy, &QComboBox::activated, this, &SearchPage::markModified);
    connect(m_matchingStrategy, &QComboBox::activated, this, &SearchPage::markModified);
    connect(m_caseSensitive, &QCheckBox::clicked, this, &SearchPage::markModified);
    connect(m_wordForms, &QCheckBox::clicked, this, &SearchPage::markModified);
    // Unlike the other signals here, textChanged also fires when setPlainText replaces the text in
    // code, not only for typing.
    connect(m_excluded, &QPlainTextEdit::textChanged, this, &SearchPage::markModified);
    connect(m_default, &QPushButton::clicked, this, &SearchPage::restoreDefaults);
    retranslate();
}

void SearchPage::load(const ProjectOptions &options)
{
    // These are kept for apply's fallback when showChoice finds no item for a stored value.
    m_loadedSearchStrategy = options.SearchStrategy;
    m_loadedMatchingStrategy = options.MatchingStrategy;
    showChoice(m_searchStrategy, options.SearchStrategy);
    showChoice(m_matchingStrategy, options.MatchingStrategy);
    m_caseSensitive->setChecked(options.MatchCaseSensitive != 0);
    m_wordForms->setChecked(options.SearchWordForms != 0);
    // The stored words are converted with fromProject here and back with toProject in apply.
    m_excluded->setPlainText(fromProject(options.ExcludedSearchWords));
}

void SearchPage::apply(ProjectOptions &options)
{
    // takeChoice returns the loaded value when no item is current, so an unknown stored strategy
    // is written back unchanged.
    options.SearchStrategy = takeChoice(m_searchStrategy, m_loadedSearchStrategy);
    options.MatchingStrategy = takeChoice(m_matchingStrategy, m_loadedMatchingStrategy);
    options.MatchCaseSensitive = m_caseSensitive->isChecked() ? 1 : 0;
    options.SearchWordForms = m_wordForms->isChecked() ? 1 : 0;
    options.ExcludedSearchWords = toProject(m_excluded->toPlainText());
}

void SearchPage::retranslate()
{
    m_searchLabel->setText(text("Search:"));
    // setItems keeps each drop-down's position, so switching language does not change the chosen
    // strategy.
    setItems(m_searchStrategy,
        { text("All text"), text("Title"), text("Keywords"), text("Descriptions"),
            text("File name") });
    m_matchLabel->setText(text("Match:"));
    setItems(m_matchingStrategy, { text("All words"), text("Any words"), text("Exact phrase") });
    m_caseSensitive->setText(text("Set matching case sensitive"));
    m_wordForms->setText(text("Also find other forms of English words (plural, -ed, -ing)"));
    m_excludedLabel->setText(message("Do not search these words (separated by commas):"));
    m_default->setText(text("&Default"));
}

void SearchPage::restoreDefaults()
{
    // The button's list leaves out the last item of a new project's list.
    ProjectOptions defaults = defaultOptions(m_app.optionsContext());
    defaults.ExcludedSearchWords = defaultButtonExcludedSearchWords();
    // show fills the widgets from the defaults; the page is then marked modified because this
    // action changed what will be applied.
    show(defaults);
    markModified();
}

} // namespace vexora
