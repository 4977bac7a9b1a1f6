#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace vexora {

class VexoraApp;
struct ProjectOptions;

// The connection of a PHP search engine to its MySQL database: host, user,
// password, database and the two table names. The fields start from the given
// options; OK writes them back, Cancel leaves the options as they were.
class MySqlConfigDialog : public QDialog
{
    Q_OBJECT
public:
    MySqlConfigDialog(VexoraApp &app, ProjectOptions &options, QWidget *parent = nullptr);

    void accept() override;

private:
    void retranslate();

    VexoraApp &m_app;
    ProjectOptions &m_options;
    QLabel *m_hostLabel = nullptr;
    QLabel *m_hostHint = nullptr;
    QLabel *m_userLabel = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLabel *m_databaseLabel = nullptr;
    QLabel *m_tableIndexDataLabel = nullptr;
    QLabel *m_tableWordListLabel = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_database = nullptr;
    QLineEdit *m_tableIndexData = nullptr;
    QLineEdit *m_tableWordList = nullptr;
};

} // namespace vexora
