/*
 * Asks for a website address to index in an editable combo box filled from the address history
 * file in the logs folder. The history is read when the dialog is built. accept checks and
 * normalises the address and records it in m_history, and a caller then writes the file with
 * saveHistory, which also stores the Check Root Links box. Text moves between the widgets and the
 * stored bytes through the code page chosen in the project options.
 */
#include "shell/InputWebsiteDialog.h"

#include "app/Dialogs.h"
#include "app/VexoraApp.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "util/UrlCredentials.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vexora {

InputWebsiteDialog::InputWebsiteDialog(VexoraApp &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_field(new QComboBox(this))
    , m_prompt(new QLabel(this))
    , m_hint(new QLabel(this))
    , m_checkRootLinks(new QCheckBox(this))
    , m_history(readAddressHistory(historyFile()))
{
    setObjectName(QStringLiteral("InputWebsiteDialog"));
    m_field->setObjectName(QStringLiteral("Address"));
    m_field->setEditable(true);
    // The history is kept in the order of the file, not by the combo box.
    m_field->setInsertPolicy(QComboBox::NoInsert);
    // Paths and addresses are case-sensitive: entries are offered and matched exactly.
    m_field->completer()->setCaseSensitivity(Qt::CaseSensitive);
    // Sets a minimum width of about 40 characters, so typical addresses fit without scrolling.
    m_field->setMinimumContentsLength(40);
    const CodePage codePage(m_app.options().SelCodePage);
    // Entries are stored as bytes in the project code page and are turned into text here.
    for (const QByteArray &entry : m_history.entries)
        m_field->addItem(codePage.toUnicode(entry));
    // Starts with the preset scheme rather than with the newest entry.
    m_field->setEditText(QStringLiteral("http://"));
    m_prompt->setObjectName(QStringLiteral("PromptLabel"));
    m_prompt->setBuddy(m_field);
    m_hint->setObjectName(QStringLiteral("HintLabel"));
    m_hint->setWordWrap(true);
    m_checkRootLinks->setObjectName(QStringLiteral("CheckRootLinks"));
    // The box starts as it was saved in the history file.
    m_checkRootLinks->setChecked(m_history.checkRootLinks != 0);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &InputWebsiteDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &InputWebsiteDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_field);
    layout->addWidget(m_hint);
    layout->addWidget(m_checkRootLinks);
    layout->addWidget(buttons);
    retranslate();
}

QString InputWebsiteDialog::historyFile() const
{
    // withTrailingSeparator gives exactly one separator between the folder and the file name,
    // whether LogsDir ends in one or not.
    return fs::withTrailingSeparator(m_app.settings().LogsDir)
        + QLatin1String(kAddressHistoryFileName);
}

void InputWebsiteDialog::accept()
{
    const QString typed = m_field->currentText().trimmed();
    // An empty or blank entry warns and keeps the dialog open.
    if (typed.isEmpty()) {
        m_app.dialogs().message(m_app.Translate("Please input a website address to start index!"),
            MessageIcon::Warning);
        return;
    }
    // The text is encoded to project bytes first and normalised afterwards, so the history and
    // address() hold the same bytes.
    const QByteArray address
        = NormalizeWebAddress(CodePage(m_app.options().SelCodePage).fromUnicode(typed));
    // The dialog stays open with the address shown without them.
    if (HasUrlCredentials(address)) {
        m_app.dialogs().message(
            CredentialsRefused(m_app.translator(), address), MessageIcon::Warning);
        m_field->setEditText(
            CodePage(m_app.options().SelCodePage).toUnicode(WithoutUrlCredentials(address)));
        return;
    }
    m_address = address;
    // accept writes no file itself; saveHistory does.
    rememberEntry(m_history, m_address);
    QDialog::accept();
}

bool InputWebsiteDialog::saveHistory()
{
    // The box is read at save time, so its state when saveHistory runs is what gets stored.
    m_history.checkRootLinks = m_checkRootLinks->isChecked() ? 1 : 0;
    const QString path = historyFile();
    QString error;
    if (writeAddressHistory(path, m_history, &error))
        return true;
    m_app.dialogs().message(
        QStringLiteral("Unable to Save URL Settings in file  %1").arg(path), MessageIcon::Warning);
    return false;
}

void InputWebsiteDialog::retranslate()
{
    setWindowTitle(m_app.Translate("Input Web Address", kTitleBuffer));
    // Joined as "prompt: (hint '/')" around two separately translated keys.
    m_prompt->setText(QStringLiteral("%1: (%2 '/')")
                          .arg(m_app.Translate("Input a web address that you want to index to "
                                               "build a search engine"),
                              m_app.Translate("website directory must end with")));
    m_hint->setText(
        m_app.Translate("(If you have a copy of files of the website in your hard "
                        "disk,you can use \"Index Folder\" because it's much faster.)"));
    m_checkRootLinks->setText(
        m_app.Translate("Check Root Links, when checking URLs", kTitleBuffer));
}

} // namespace vexora
