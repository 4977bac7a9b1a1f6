#pragma once

#include "shell/OptionPage.h"

class QLabel;
class QPlainTextEdit;

namespace vexora {

// The HTML the search engine prints before and after its results.
class OutputDecoratePage : public OptionPage
{
    Q_OBJECT
public:
    explicit OutputDecoratePage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    // Line breaks are taken over as CR LF.
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    QLabel *m_beforeLabel = nullptr;
    QPlainTextEdit *m_before = nullptr;
    QLabel *m_afterLabel = nullptr;
    QPlainTextEdit *m_after = nullptr;
};

} // namespace vexora
