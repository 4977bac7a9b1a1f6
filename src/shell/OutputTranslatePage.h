#pragma once

#include "shell/OptionPage.h"

#include <array>

class QFormLayout;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vexora {

// The search engine's own words ("Your search", "Next", ...), typed or taken
// from one of the interface's language files.
class OutputTranslatePage : public OptionPage
{
    Q_OBJECT
public:
    static constexpr int kWordCount = 8;

    explicit OutputTranslatePage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    // The "&Translate" menu: English, then the language files as they are now.
    void fillLanguageMenu();
    // Fills the fields from a language file ("" for English).
    void takeWords(const QString &languageFile);

    QFormLayout *m_form = nullptr;
    std::array<QLineEdit *, kWordCount> m_words {};
    QPushButton *m_translate = nullptr;
    QMenu *m_languages = nullptr;
    QPushButton *m_default = nullptr;
};

} // namespace vexora
