#pragma once

#include "shell/OptionPage.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vexora {

// How the result links are written: their target, their letter case and the
// parameters added to them.
class OutputLinksPage : public OptionPage
{
    Q_OBJECT
public:
    explicit OutputLinksPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    void showTargetPreset();

    int m_linkCase = 0; // kept as loaded when no button stands for it
    QLabel *m_targetLabel = nullptr;
    QComboBox *m_targetPresets = nullptr;
    QLineEdit *m_target = nullptr;
    QButtonGroup *m_cases = nullptr;
    QLabel *m_parametersLabel = nullptr;
    QLineEdit *m_parameters = nullptr;
};

} // namespace vexora
