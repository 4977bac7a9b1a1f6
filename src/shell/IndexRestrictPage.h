#pragma once

#include "shell/OptionPage.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vexora {

// What of a page is indexed, how many files of a site, and how much of a file.
class IndexRestrictPage : public OptionPage
{
    Q_OBJECT
public:
    explicit IndexRestrictPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    void enableFields();

    QButtonGroup *m_strategy;
    QRadioButton *m_strategies[3];
    QCheckBox *m_restrictFiles;
    QSpinBox *m_files;
    QLabel *m_filesLabel;
    QButtonGroup *m_largeFile;
    QRadioButton *m_wholeFile;
    QRadioButton *m_firstKB;
    QSpinBox *m_kb;
    QLabel *m_kbLabel;
    QPushButton *m_default;

    // Stored choices no button stands for are kept as they are.
    int m_loadedStrategy = 0;
    int m_loadedLargeFile = 0;
};

} // namespace vexora
