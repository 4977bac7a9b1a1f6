/*
 * Declares the upload page, whose widgets are created in its constructor and kept as child
 * pointers for load, apply and retranslate.
 */
#pragma once

#include "shell/OptionPage.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;

namespace vexora {

// The server the built search engine is uploaded to: FTP, FTP with TLS or SFTP.
class OutputUploadPage : public OptionPage
{
    Q_OBJECT
public:
    explicit OutputUploadPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    QFormLayout *m_form = nullptr;
    QComboBox *m_protocol = nullptr;
    // The protocol as last loaded; apply hands it to takeChoice along with the combo box and does
    // not update it.
    int m_loadedProtocol = 0;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QSpinBox *m_retry = nullptr;
    QSpinBox *m_retryDelay = nullptr;
    QLineEdit *m_serverFolder = nullptr;
    QCheckBox *m_pasv = nullptr;
    QCheckBox *m_autoUpload = nullptr;
    QCheckBox *m_noTemplate = nullptr;
    QSpinBox *m_connections = nullptr;
    QCheckBox *m_onlyChanged = nullptr;
};

} // namespace vexora
