/*
 * Builds a form of six text fields for the MySQL connection values of a project's options, each
 * with its label, plus a hint row under the host. The constructor decodes each stored byte value
 * through the code page that the application's options select, then calls retranslate() for every
 * text. accept() encodes each field back through the code page into the options before closing.
 * Cancel goes straight to QDialog::reject and writes nothing.
 */
#include "shell/MySqlConfigDialog.h"

#include "app/VexoraApp.h"
#include "platform/CodePage.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexora {

MySqlConfigDialog::MySqlConfigDialog(VexoraApp &app, ProjectOptions &options, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_options(options)
{
    setObjectName(QStringLiteral("MySqlConfigDialog"));
    const CodePage codePage(m_app.options().SelCodePage);
    auto *form = new QFormLayout;
    // One entry per option: the member pointers let a single loop create each label and field into
    // the dialog's members, and value refers into the options, so each field starts from the
    // current bytes.
    const struct
    {
        QLabel **label;
        QLineEdit **field;
        const char *name;
        const QByteArray &value;
    } rows[] = {
        { &m_hostLabel, &m_host, "MySQLHost", options.MySQLHost },
        { &m_userLabel, &m_user, "MySQLUser", options.MySQLUser },
        { &m_passwordLabel, &m_password, "MySQLPassword", options.MySQLPassword },
        { &m_databaseLabel, &m_database, "MySQLDatabase", options.MySQLDatabase },
        { &m_tableIndexDataLabel, &m_tableIndexData, "MySQLTableIndexData",
            options.MySQLTableIndexData },
        { &m_tableWordListLabel, &m_tableWordList, "MySQLTableWordList",
            options.MySQLTableWordList },
    };
    for (const auto &row : rows) {
        *row.label = new QLabel(this);
        *row.field = new QLineEdit(codePage.toUnicode(row.value), this);
        (*row.field)->setObjectName(QString::fromLatin1(row.name));
        (*row.label)->setBuddy(*row.field);
        form->addRow(*row.label, *row.field);
        // The hint row is added straight after the host row, so it sits under the host field.
        if (row.field == &m_host) {
            m_hostHint = new QLabel(this);
            m_hostHint->setObjectName(QStringLiteral("HostHint"));
            form->addRow(QString(), m_hostHint);
        }
    }
    // Set after the loop, because m_password is only created inside it.
    m_password->setEchoMode(QLineEdit::Password);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("Buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &MySqlConfigDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MySqlConfigDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Runs last, because it sets texts on every label made in the loop, including m_hostHint.
    retranslate();
}

void MySqlConfigDialog::retranslate()
{
    setWindowTitle(m_app.Translate("MySQL Configuration", kTitleBuffer));
    m_hostLabel->setText(m_app.Translate("Host:"));
    m_hostHint->setText(m_app.Translate("(Host name,usually be: \"localhost\")"));
    m_userLabel->setText(m_app.Translate("User Name:"));
    m_passwordLabel->setText(m_app.Translate("Password:"));
    m_databaseLabel->setText(m_app.Translate("Database:"));
    m_tableIndexDataLabel->setText(m_app.Translate("Table Index Data:"));
    m_tableWordListLabel->setText(m_app.Translate("Table Word List:"));
}

void MySqlConfigDialog::accept()
{
    // Encodes with the set selected at the time of OK, which is the one the constructor decoded
    // with unless SelCodePage changed in between.
    const CodePage codePage(m_app.options().SelCodePage);
    m_options.MySQLHost = codePage.fromUnicode(m_host->text());
    m_options.MySQLUser = codePage.fromUnicode(m_user->text());
    m_options.MySQLPassword = codePage.fromUnicode(m_password->text());
    m_options.MySQLDatabase = codePage.fromUnicode(m_database->text());
    m_options.MySQLTableIndexData = codePage.fromUnicode(m_tableIndexData->text());
    m_options.MySQLTableWordList = codePage.fromUnicode(m_tableWordList->text());
    // Closes with Accepted only after all six fields were written back.
    QDialog::accept();
}

} // namespace vexora
