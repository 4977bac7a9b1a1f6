/*
 * Edits a project's upload settings: protocol, server, login, retries, server folder, connection
 * count and four on/off choices. Three small factories make the text fields, number fields and
 * check boxes, each wired to markModified, and the number fields take their ranges from the limits
 * in OptionLimits. load copies ProjectOptions into the widgets, and apply writes them back as
 * text, numbers and 0/1 flags. The protocol choice also sets the port and whether the PASV check
 * box can be used.
 */
#include "shell/OutputUploadPage.h"

#include "app/OptionLimits.h"
#include "app/ProjectOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vexora {

namespace {

// The labels of the form's rows, in row order.
constexpr const char *kRowLabels[] = { "Protocol", "Host", "Port", "User Name", "Password", "Retry",
    "Retry Delay", "Upload to folder on server", "Connections at a time" };
constexpr const char *kProtocols[] = { "FTP", "FTP with TLS (explicit)", "SFTP (SSH)" };
// The standard port for each kProtocols entry, by index: 21 for both FTP kinds and 22 for SFTP.
constexpr int kStandardPorts[] = { 21, 21, 22 };

} // namespace

OutputUploadPage::OutputUploadPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
{
    const auto field = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        connect(edit, &QLineEdit::textEdited, this, &OutputUploadPage::markModified);
        return edit;
    };
    // range gives the low and high bounds; QSpinBox brings any value set later into them, so load
    // shows a stored value outside the range at its nearest bound.
    const auto number = [this](const char *name, OptionRange range) {
        auto *spin = new QSpinBox(this);
        spin->setObjectName(QLatin1String(name));
        spin->setRange(range.low, range.high);
        connect(spin, &QSpinBox::valueChanged, this, &OutputUploadPage::markModified);
        return spin;
    };
    const auto check = [this](const char *name) {
        auto *box = new QCheckBox(this);
        box->setObjectName(QLatin1String(name));
        connect(box, &QCheckBox::clicked, this, &OutputUploadPage::markModified);
        return box;
    };
    m_protocol = new QComboBox(this);
    m_protocol->setObjectName(QStringLiteral("UploadProtocol"));
    // Three items, one per kProtocols entry; retranslate gives them their text over the same
    // count.
    for (int i = 0; i < 3; ++i)
        m_protocol->addItem(QString());
    m_host = field("UploadFTPHost");
    m_port = number("UploadFTPPort", limits::kUploadPort);
    m_user = field("UploadFTPUserName");
    m_password = field("UploadFTPPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_retry = number("UploadFTPRetry", limits::kUploadRetry);
    m_retryDelay = number("UploadFTPRetryDelay", limits::kUploadRetryDelay);
    m_serverFolder = field("UploadServerFolder");
    m_pasv = check("UploadFTPUsePASV");
    m_autoUpload = check("UploadAutoUpload");
    m_noTemplate = check("UploadNoTemplate");
    m_connections = number("UploadMaxConnections", limits::kUploadConnections);
    m_onlyChanged = check("UploadOnlyChanged");
    // protocol is the chosen index, 0 to 2. The port is replaced only when it is 21 or 22 and
    // differs from the new protocol's standard port: FTP to SFTP turns 21 into 22, FTP to FTP with
    // TLS keeps 21, and a custom port such as 2121 is left alone.
    connect(m_protocol, &QComboBox::activated, this, [this](int protocol) {
        // The port follows the protocol while it is the other protocol's standard one.
        const int port = m_port->value();
        if ((port == 21 || port == 22) && port != kStandardPorts[protocol])
            m_port->setValue(kStandardPorts[protocol]);
        // PASV can be used only with plain FTP, index 0.
        m_pasv->setEnabled(protocol == 0);
        markModified();
    });

    m_form = new QFormLayout;
    // These rows follow the order of kRowLabels; the check boxes go below the form instead.
    for (QWidget *row : std::initializer_list<QWidget *> { m_protocol, m_host, m_port, m_user,
             m_password, m_retry, m_retryDelay, m_serverFolder, m_connections })
        m_form->addRow(new QLabel(this), row);
    // Each label's buddy is the widget in the field role of the same row.
    for (int row = 0; row < m_form->rowCount(); ++row)
        qobject_cast<QLabel *>(m_form->itemAt(row, QFormLayout::LabelRole)->widget())
            ->setBuddy(m_form->itemAt(row, QFormLayout::FieldRole)->widget());
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addWidget(m_pasv);
    layout->addWidget(m_autoUpload);
    layout->addWidget(m_noTemplate);
    layout->addWidget(m_onlyChanged);
    layout->addStretch();
    retranslate();
}

void OutputUploadPage::load(const ProjectOptions &options)
{
    // Kept so that apply can pass it to takeChoice; the combo box shows it through showChoice.
    m_loadedProtocol = options.UploadProtocol;
    showChoice(m_protocol, options.UploadProtocol);
    // The same PASV rule applies as when the user picks a protocol.
    m_pasv->setEnabled(options.UploadProtocol == 0);
    m_host->setText(fromProject(options.UploadFTPHost));
    m_port->setValue(options.UploadFTPPort);
    m_user->setText(fromProject(options.UploadFTPUserName));
    m_password->setText(fromProject(options.UploadFTPPassword));
    m_retry->setValue(options.UploadFTPRetry);
    m_retryDelay->setValue(options.UploadFTPRetryDelay);
    m_serverFolder->setText(fromProject(options.UploadServerFolder));
    m_pasv->setChecked(options.UploadFTPUsePASV != 0);
    m_autoUpload->setChecked(options.UploadAutoUpload != 0);
    m_noTemplate->setChecked(options.UploadNoTemplate != 0);
    m_connections->setValue(options.UploadMaxConnections);
    m_onlyChanged->setChecked(options.UploadOnlyChanged == 1);
}

void OutputUploadPage::apply(ProjectOptions &options)
{
    options.UploadFTPHost = toProject(m_host->text());
    options.UploadFTPPort = m_port->value();
    options.UploadFTPUserName = toProject(m_user->text());
    options.UploadFTPPassword = toProject(m_password->text());
    options.UploadFTPRetry = m_retry->value();
    options.UploadFTPRetryDelay = m_retryDelay->value();
    options.UploadServerFolder = toProject(m_serverFolder->text());
    options.UploadFTPUsePASV = m_pasv->isChecked() ? 1 : 0;
    options.UploadAutoUpload = m_autoUpload->isChecked() ? 1 : 0;
    options.UploadNoTemplate = m_noTemplate->isChecked() ? 1 : 0;
    // Written through takeChoice with the loaded protocol, unlike the plain values around it.
    options.UploadProtocol = takeChoice(m_protocol, m_loadedProtocol);
    options.UploadMaxConnections = m_connections->value();
    options.UploadOnlyChanged = m_onlyChanged->isChecked() ? 1 : 0;
}

void OutputUploadPage::retranslate()
{
    // The row index matches kRowLabels, so a new row needs its label at the same position.
    for (int row = 0; row < m_form->rowCount(); ++row)
        qobject_cast<QLabel *>(m_form->itemAt(row, QFormLayout::LabelRole)->widget())
            ->setText(message(kRowLabels[row]) + QLatin1Char(':'));
    m_pasv->setText(text("Use PASV mode"));
    m_autoUpload->setText(text("Automatically upload files after build"));
    m_noTemplate->setText(text("Do not upload template files such as pictures etc"));
    m_onlyChanged->setText(text("Send only files that changed since the last upload"));
    for (int i = 0; i < 3; ++i)
        m_protocol->setItemText(i, text(kProtocols[i]));
}

} // namespace vexora
