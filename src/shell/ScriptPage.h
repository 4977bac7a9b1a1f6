#pragma once

#include "app/ProjectOptions.h"
#include "shell/OptionPage.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace vexora {

// The script of the generated search engine, whether it reads a database and
// which, the summary from the description meta tag, and (behind "Config...")
// the MySQL connection.
class ScriptPage : public OptionPage
{
    Q_OBJECT
public:
    explicit ScriptPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

Q_SIGNALS:
    // The user chose another script type (0 JavaScript, 1 ASP, 2 PHP); the
    // template page lists that type's sets.
    void scriptTypeChanged(int scriptType);

private:
    void showDatabaseState();
    void configureMySql();

    QGroupBox *m_scriptBox = nullptr;
    QButtonGroup *m_scriptType = nullptr;
    QRadioButton *m_scriptRadios[3] = {};
    QGroupBox *m_databaseBox = nullptr;
    QCheckBox *m_useDatabase = nullptr;
    QButtonGroup *m_databaseType = nullptr;
    QRadioButton *m_databaseRadios[3] = {};
    QPushButton *m_config = nullptr;
    QCheckBox *m_descripMeta = nullptr;
    // The values loaded, kept where no radio button shows them (a value out of
    // range in the file), and the MySQL fields that the config dialog edits.
    ProjectOptions m_values;
};

} // namespace vexora
