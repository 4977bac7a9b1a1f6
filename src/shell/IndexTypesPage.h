#pragma once

#include "shell/OptionPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vexora {

// The file extensions indexed as pages, as documents and by name only, and
// whether documents give their title, subject and keywords, and how long a
// document converter may run.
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
    QLabel *m_timeLimitLabel;
    QSpinBox *m_timeLimit;
    QLabel *m_secondsLabel;
    QPushButton *m_default;
};

} // namespace vexora
