#pragma once

#include "shell/OptionPage.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace vexora {

// How long a request may take and which HTTP proxy the crawl goes through.
class IndexConnectionPage : public OptionPage
{
    Q_OBJECT
public:
    explicit IndexConnectionPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    void showDefaultConnection();
    void showProxyType(int type);
    void enableProxyFields();

    QLabel *m_timeOutLabel;
    QSlider *m_timeOut;
    QLabel *m_timeOutValue;
    QLabel *m_secondsLabel;
    QButtonGroup *m_proxyType;
    QRadioButton *m_proxyTypes[3];
    QLabel *m_serverLabel;
    QLineEdit *m_server;
    QLabel *m_portLabel;
    QSpinBox *m_port;
    QPushButton *m_default;

    // A proxy type no button stands for is kept as it is.
    int m_loadedProxyType = 0;
};

} // namespace vexora
