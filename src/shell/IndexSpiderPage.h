#pragma once

#include "shell/OptionPage.h"

#include <vector>

class QCheckBox;
class QPushButton;

namespace vexora {

// Which pages beyond the site itself a crawl indexes, and whose links it follows.
class IndexSpiderPage : public OptionPage
{
    Q_OBJECT
public:
    explicit IndexSpiderPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    struct Flag
    {
        QCheckBox *box;
        const char *key; // its text
        int ProjectOptions::*field;
    };

    std::vector<Flag> m_flags;
    QPushButton *m_default;
};

} // namespace vexora
