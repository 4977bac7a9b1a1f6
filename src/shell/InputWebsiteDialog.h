#pragma once

#include "app/AddressHistory.h"

#include <QByteArray>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;

namespace vexora {

class VexoraApp;

// Asks for the web address of a site to index, offering the addresses typed
// before (the history in the logs folder, newest first).
class InputWebsiteDialog : public QDialog
{
    Q_OBJECT
public:
    explicit InputWebsiteDialog(VexoraApp &app, QWidget *parent = nullptr);

    // The accepted address, normalised, in the project's character set; empty
    // until OK was accepted. The untouched preset "http://" comes back as it is:
    // callers ignore it.
    QByteArray address() const { return m_address; }
    // Writes the history with the accepted address and the check box; warns and
    // returns false when the file cannot be written.
    bool saveHistory();
    // The history file of this dialog.
    QString historyFile() const;

    void accept() override;

private:
    void retranslate();

    VexoraApp &m_app;
    QComboBox *m_field;
    QLabel *m_prompt;
    QLabel *m_hint;
    QCheckBox *m_checkRootLinks;
    AddressHistory m_history;
    QByteArray m_address;
};

} // namespace vexora
