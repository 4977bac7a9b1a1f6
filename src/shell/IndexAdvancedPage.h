#pragma once

#include "shell/OptionPage.h"

#include <QByteArrayList>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace vexora {

// What happens around a run (build and compress afterwards), how many threads
// crawl, the robots rules, the default page names of folder addresses, the Word
// password and the type of files without an extension.
class IndexAdvancedPage : public OptionPage
{
    Q_OBJECT
public:
    explicit IndexAdvancedPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    // A check box named `name` that stores `field`, with the text `key`.
    QCheckBox *addFlag(const char *name, const char *key, int ProjectOptions::*field);
    void addWebpage();
    void deleteWebpages();
    void showWebpages();

    struct Flag
    {
        QCheckBox *box;
        const char *key; // its text
        int ProjectOptions::*field;
    };

    std::vector<Flag> m_flags;
    QLabel *m_useLabel;
    QSpinBox *m_threads;
    QLabel *m_threadsLabel;
    QLabel *m_webpagesLabel;
    QListWidget *m_webpages;
    QPushButton *m_addWebpage;
    QPushButton *m_deleteWebpage;
    QLabel *m_passwordLabel;
    QLineEdit *m_password;
    QCheckBox *m_noType;
    QComboBox *m_noTypeAs;
    QPushButton *m_default;

    QByteArrayList m_webpageNames;
    // A type the drop-down does not know is kept as it is.
    int m_loadedNoTypeAs = 0;
};

} // namespace vexora
