#pragma once

#include "shell/OptionPage.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vexora {

// The filter words: an address that contains one of them is not indexed.
class IndexFilterPage : public OptionPage
{
    Q_OBJECT
public:
    explicit IndexFilterPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    QLabel *m_label;
    QPlainTextEdit *m_filter;
    QPushButton *m_default;
};

} // namespace vexora
