#pragma once

#include "shell/OptionPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vexora {

// How the generated search engine searches: where it looks, how words match,
// letter case, and the words it never searches for.
class SearchPage : public OptionPage
{
    Q_OBJECT
public:
    explicit SearchPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    void restoreDefaults();

    QLabel *m_searchLabel = nullptr;
    QComboBox *m_searchStrategy = nullptr;
    QLabel *m_matchLabel = nullptr;
    QComboBox *m_matchingStrategy = nullptr;
    QCheckBox *m_caseSensitive = nullptr;
    QCheckBox *m_wordForms = nullptr;
    QLabel *m_excludedLabel = nullptr;
    QPlainTextEdit *m_excluded = nullptr;
    QPushButton *m_default = nullptr;
    int m_loadedSearchStrategy = 0;
    int m_loadedMatchingStrategy = 0;
};

} // namespace vexora
