#pragma once

#include "shell/OptionPage.h"

class QComboBox;
class QFormLayout;
class QLineEdit;

namespace vexora {

// Where the search results appear: the same window, a new one, another frame
// or an iframe, with the new window's features and the frames' names.
class OutputTargetPage : public OptionPage
{
    Q_OBJECT
public:
    explicit OutputTargetPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    void showTargetPreset();

    int m_windowType = 0; // kept as loaded when the list cannot show it
    int m_openMode = 0;
    QFormLayout *m_form = nullptr;
    QComboBox *m_windowTypes = nullptr;
    QComboBox *m_openModes = nullptr;
    QLineEdit *m_windowProperties = nullptr;
    QLineEdit *m_formFrame = nullptr;
    QComboBox *m_targetPresets = nullptr;
    QLineEdit *m_target = nullptr;
};

} // namespace vexora
