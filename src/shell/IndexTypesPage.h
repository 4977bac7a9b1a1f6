#pragma once

#include "shell/OptionPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vexora {

// The file extensions indexed as pages, as documents and by name only, and
// whether PDF files give their title, subject and keywords.
class IndexTypesPage : public OptionPage
{
    Q_OBJECT
public:
    explicit IndexTypesPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    QLabel *m_htmlLabel;
    QLineEdit *m_html;
    QLabel *m_textLabel;
    QLineEdit *m_text;
    QLabel *m_multimediaLabel;
    QLineEdit *m_multimedia;
    QCheckBox *m_docProperty;
    QPushButton *m_default;
};

} // namespace vexora
