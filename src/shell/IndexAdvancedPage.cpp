/*
 * Builds an option page for indexing details: several on/off flags, a thread count, a list of
 * default web page names with add and delete buttons, a default password, and a flag plus combo
 * for how files without an extension are indexed. Each on/off option is kept in m_flags as a
 * checkbox, translation key and member pointer, so load, apply and retranslate each handle all of
 * them in one loop. The web page names live in m_webpageNames in project encoding, and the list
 * widget is redrawn from it after every change. Edits to the controls call markModified; load
 * copies options into the controls and apply writes them back.
 */
#include "shell/IndexAdvancedPage.h"

#include "app/Dialogs.h"
#include "app/OptionLimits.h"
#include "app/VexoraApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <iterator>

namespace vexora {

namespace {

// The types a file without an extension can be indexed as, in stored order.
constexpr const char *kNoTypeNames[] = { "Html type", "Text type", "Multimedia" };

} // namespace

// Widgets are created here without text; retranslate at the end of the constructor gives them
// their captions.
IndexAdvancedPage::IndexAdvancedPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
    , m_useLabel(new QLabel(this))
    , m_threads(new QSpinBox(this))
    , m_threadsLabel(new QLabel(this))
    , m_webpagesLabel(new QLabel(this))
    , m_webpages(new QListWidget(this))
    , m_addWebpage(new QPushButton(this))
    , m_deleteWebpage(new QPushButton(this))
    , m_passwordLabel(new QLabel(this))
    , m_password(new QLineEdit(this))
    , m_noTypeAs(new QComboBox(this))
    , m_default(new QPushButton(this))
{
    setObjectName(QStringLiteral("IndexAdvancedPage"));
    auto *layout = new QVBoxLayout(this);
    // Each addFlag both creates the box and registers it in m_flags, so load, apply and
    // retranslate cover it; the second argument is the translation key, not the object name.
    layout->addWidget(addFlag(
        "AutoBuildSearch", "Automatically build after index", &ProjectOptions::AutoBuildSearch));
    layout->addWidget(addFlag("AutoCompressDB", "Automatically compress the database after index",
        &ProjectOptions::AutoCompressDB));
    layout->addWidget(addFlag("IgnoreLinksParameters", "Ignore parameters of links when indexing",
        &ProjectOptions::IgnoreLinksParameters));

    m_threads->setObjectName(QStringLiteral("UseThreadNum"));
    // The spin box cannot leave this range, and load and apply check the same limits again on the
    // stored value.
    m_threads->setRange(limits::kThreads.low, limits::kThreads.high);
    m_useLabel->setBuddy(m_threads);
    auto *threadsRow = new QHBoxLayout;
    threadsRow->addWidget(m_useLabel);
    threadsRow->addWidget(m_threads);
    threadsRow->addWidget(m_threadsLabel);
    threadsRow->addStretch();
    layout->addLayout(threadsRow);

    layout->addWidget(addFlag(
        "RespectRobotsTxt", "Respect the robots.txt file", &ProjectOptions::RespectRobotsTxt));
    layout->addWidget(addFlag(
        "RespectRobotsMeta", "Respect the robots meta tags", &ProjectOptions::RespectRobotsMeta));

    m_webpages->setObjectName(QStringLiteral("DefaultWebpages"));
    // Extended selection lets several names be deleted with one click.
    m_webpages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_webpages->setMaximumHeight(120);
    m_webpagesLabel->setBuddy(m_webpages);
    m_addWebpage->setObjectName(QStringLiteral("AddButton"));
    m_deleteWebpage->setObjectName(QStringLiteral("DeleteButton"));
    auto *webpageButtons = new QVBoxLayout;
    webpageButtons->addWidget(m_addWebpage);
    webpageButtons->addWidget(m_deleteWebpage);
    webpageButtons->addStretch();
    auto *webpagesRow = new QHBoxLayout;
    webpagesRow->addWidget(m_webpages, 1);
    webpagesRow->addLayout(webpageButtons);
    layout->addWidget(m_webpagesLabel);
    layout->addLayout(webpagesRow);

    m_password->setObjectName(QStringLiteral("DefaultWordPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordLabel->setBuddy(m_password);
    auto *form = new QFormLayout;
    form->addRow(m_passwordLabel, m_password);
    layout->addLayout(form);

    // This box is registered as a flag like the others, so its value is loaded and stored by the
    // flag loops; it also enables the combo beside it.
    m_noType
        = addFlag("IndexNoType", "Index files with no extension as", &ProjectOptions::IndexNoType);
    m_noTypeAs->setObjectName(QStringLiteral("IndexNoTypeAs"));
    // Items start empty and retranslate names them, so item i stands for kNoTypeNames[i], and that
    // index is the stored value.
    for (int i = 0; i < int(std::size(kNoTypeNames)); ++i)
        m_noTypeAs->addItem(QString());
    auto *noTypeRow = new QHBoxLayout;
    noTypeRow->addWidget(m_noType);
    noTypeRow->addWidget(m_noTypeAs);
    noTypeRow->addStretch();
    layout->addLayout(noTypeRow);

    m_default->setObjectName(QStringLiteral("DefaultButton"));
    auto *defaultRow = new QHBoxLayout;
    defaultRow->addStretch();
    defaultRow->addWidget(m_default);
    layout->addLayout(defaultRow);
    layout->addStretch();

    for (const Flag &flag : m_flags)
        connect(flag.box, &QCheckBox::toggled, this, &IndexAdvancedPage::markModified);
    // Checking the box enables the type combo and unchecking disables it.
    connect(m_noType, &QCheckBox::toggled, m_noTypeAs, &QComboBox::setEnabled);
    connect(m_threads, &QSpinBox::valueChanged, this, &IndexAdvancedPage::markModified);
    connect(m_password, &QLineEdit::textChanged, this, &IndexAdvancedPage::markModified);
    connect(m_noTypeAs, &QComboBox::currentIndexChanged, this, &IndexAdvancedPage::markModified);
    connect(m_addWebpage, &QPushButton::clicked, this, &IndexAdvancedPage::addWebpage);
    connect(m_deleteWebpage, &QPushButton::clicked, this, &IndexAdvancedPage::deleteWebpages);
    connect(m_default, &QPushButton::clicked, this, &IndexAdvancedPage::showDefaults);
    // Starts disabled to match the unchecked box; loading a checked flag toggles the box and
    // enables the combo.
    m_noTypeAs->setEnabled(false);
    retranslate();
}

QCheckBox *IndexAdvancedPage::addFlag(const char *name, const char *key, int ProjectOptions::*field)
{
    auto *box = new QCheckBox(this);
    box->setObjectName(QLatin1String(name));
    // The untranslated key is kept so retranslate can translate it again when the language
    // changes.
    m_flags.push_back({ box, key, field });
    return box;
}

void IndexAdvancedPage::load(const ProjectOptions &options)
{
    for (const Flag &flag : m_flags)
        flag.box->setChecked(options.*flag.field != 0);
    // Shows what the page will store for a count it does not accept.
    const bool usable = limits::kThreads.contains(options.UseThreadNum);
    // Example: a stored count outside kThreads shows kFallbackThreads, the same number apply would
    // store for it.
    m_threads->setValue(usable ? options.UseThreadNum : limits::kFallbackThreads);
    m_webpageNames = options.DefaultWebpages;
    showWebpages();
    m_password->setText(fromProject(options.DefaultWordPassword));
    // Kept for apply, which hands it to takeChoice together with the combo.
    m_loadedNoTypeAs = options.IndexNoTypeAs;
    showChoice(m_noTypeAs, options.IndexNoTypeAs);
}

void IndexAdvancedPage::apply(ProjectOptions &options)
{
    for (const Flag &flag : m_flags)
        options.*flag.field = flag.box->isChecked() ? 1 : 0;
    const int threads = m_threads->value();
    // The spin box range already limits the value; the check repeats it so only an accepted count
    // is stored.
    options.UseThreadNum = limits::kThreads.contains(threads) ? threads : limits::kFallbackThreads;
    options.DefaultWebpages = m_webpageNames;
    options.DefaultWordPassword = toProject(m_password->text());
    // The combo index is passed together with the value loaded earlier, so takeChoice has both to
    // choose from.
    options.IndexNoTypeAs = takeChoice(m_noTypeAs, m_loadedNoTypeAs);
}

void IndexAdvancedPage::retranslate()
{
    for (const Flag &flag : m_flags)
        flag.box->setText(text(flag.key));
    m_useLabel->setText(message("Use"));
    m_threadsLabel->setText(message("threads to index."));
    m_webpagesLabel->setText(text("Default web page"));
    m_addWebpage->setText(text("&Add"));
    m_deleteWebpage->setText(text("&Delete"));
    m_passwordLabel->setText(message("Default WORD password:"));
    for (int i = 0; i < int(std::size(kNoTypeNames)); ++i)
        m_noTypeAs->setItemText(i, text(kNoTypeNames[i]));
    m_default->setText(text("&Default"));
}

void IndexAdvancedPage::addWebpage()
{
    TextInputRequest request;
    request.title = text("Default web page");
    request.label = text("Default web page") + QLatin1Char(':');
    request.prompt = message("Input default web pages under the folders of the websites.For "
                             "example,\"index.htm\",\"Default.asp\"");
    const std::optional<QString> name = m_app.dialogs().inputText(request);
    // Cancel, or a name of only spaces, leaves the list and the modified state unchanged.
    if (!name || name->trimmed().isEmpty())
        return;
    // Names are stored trimmed and in project encoding; a name already in the list is added again.
    m_webpageNames.append(toProject(name->trimmed()));
    showWebpages();
    // The new name is the last row, so selecting it shows what was added.
    m_webpages->setCurrentRow(m_webpages->count() - 1);
    markModified();
}

void IndexAdvancedPage::deleteWebpages()
{
    const QList<int> rows = selectedRowsOrWarn(m_webpages);
    // With no selection the call returns nothing to delete, and the page is left as it was.
    if (rows.isEmpty())
        return;
    for (const int row : rows)
        m_webpageNames.removeAt(row);
    showWebpages();
    markModified();
}

void IndexAdvancedPage::showWebpages()
{
    // Rebuilt from scratch so row i always shows m_webpageNames[i], which deleteWebpages relies on
    // when it removes by row.
    m_webpages->clear();
    for (const QByteArray &name : m_webpageNames)
        m_webpages->addItem(fromProject(name));
}

} // namespace vexora
