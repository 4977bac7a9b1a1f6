#pragma once

#include "app/ProjectOptions.h"
#include "shell/OptionPage.h"

#include <vector>

class QPushButton;
class QTableWidget;

namespace vexora {

// The user names and passwords the spider logs in with, per web address,
// edited in place; the passwords are shown masked.
class IndexLoginPage : public OptionPage
{
    Q_OBJECT
public:
    explicit IndexLoginPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    void addLogin();
    void deleteLogins();
    void importList();
    void exportList();
    void cellEdited(int row, int column);
    void showLogins();

    QTableWidget *m_list;
    QPushButton *m_add;
    QPushButton *m_delete;
    QPushButton *m_import;
    QPushButton *m_export;

    std::vector<INDEXLOGINNODE> m_logins;
    bool m_showing = false;
};

} // namespace vexora
