#pragma once

#include "shell/OptionPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vexora {

// Where the search engine is written, and the size of its result pages.
class OutputAdvancedPage : public OptionPage
{
    Q_OBJECT
public:
    explicit OutputAdvancedPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    // A folder that does not exist gives the default output folder; numbers
    // outside their limits give the defaults (10 items, 200 characters).
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    void browse();

    QLabel *m_pathLabel = nullptr;
    QLineEdit *m_path = nullptr;
    QPushButton *m_browse = nullptr;
    QCheckBox *m_noPoweredBy = nullptr;
    QCheckBox *m_noHorizLine = nullptr;
    QLabel *m_itemsBefore = nullptr;
    QSpinBox *m_items = nullptr;
    QLabel *m_itemsAfter = nullptr;
    QLabel *m_charsBefore = nullptr;
    QSpinBox *m_chars = nullptr;
    QLabel *m_charsAfter = nullptr;
    QLabel *m_splitLabel = nullptr;
    QComboBox *m_split = nullptr;
};

} // namespace vexora
