/*
 * Edits a project's request timeout and HTTP proxy settings. The constructor builds a seconds
 * slider with a number label beside it, three exclusive proxy radio buttons whose ids are 0 to 2,
 * server and port fields under them, and a Default button; every user edit ends in markModified.
 * load copies the options into the widgets and remembers the loaded proxy type, which apply passes
 * to takeChoice together with the button group. The server and port fields are enabled only while
 * the manual proxy button is checked, and they are re-evaluated after every type change.
 */
#include "shell/IndexConnectionPage.h"

#include "app/OptionLimits.h"
#include "app/VexoraApp.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vexora {

namespace {

// The position of each name is the id of its radio button. The constructor, retranslate and
// kManualProxy all use this same numbering.
constexpr const char *kProxyTypeNames[]
    = { "Use my web browser's settings", "No HTTP Proxy", "Manually configure HTTP proxy" };
constexpr int kManualProxy = 2;

// What the "Default" button restores; the same as a new project's values.
constexpr int kDefaultTimeOut = 30;
constexpr int kDefaultProxyType = 0;
constexpr int kDefaultProxyPort = 8080;

} // namespace

IndexConnectionPage::IndexConnectionPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
    , m_timeOutLabel(new QLabel(this))
    , m_timeOut(new QSlider(Qt::Horizontal, this))
    , m_timeOutValue(new QLabel(this))
    , m_secondsLabel(new QLabel(this))
    , m_proxyType(new QButtonGroup(this))
    , m_serverLabel(new QLabel(this))
    , m_server(new QLineEdit(this))
    , m_portLabel(new QLabel(this))
    , m_port(new QSpinBox(this))
    , m_default(new QPushButton(this))
{
    setObjectName(QStringLiteral("IndexConnectionPage"));
    m_timeOut->setObjectName(QStringLiteral("TimeOut"));
    m_timeOut->setRange(limits::kTimeOut.low, limits::kTimeOut.high);
    // Clicking the slider's track, or pressing Page Up or Page Down, moves the value 30 seconds at
    // a time.
    m_timeOut->setPageStep(30);
    m_timeOutLabel->setBuddy(m_timeOut);
    m_timeOutValue->setObjectName(QStringLiteral("TimeOutValue"));
    // Wide enough for "600", so the slider does not jump while it moves.
    m_timeOutValue->setMinimumWidth(
        m_timeOutValue->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    m_timeOutValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *timeOutRow = new QHBoxLayout;
    timeOutRow->addWidget(m_timeOutLabel);
    timeOutRow->addWidget(m_timeOut, 1);
    timeOutRow->addWidget(m_timeOutValue);
    timeOutRow->addWidget(m_secondsLabel);

    auto *proxyBox = new QGroupBox(this);
    auto *proxyLayout = new QVBoxLayout(proxyBox);
    // Each button's id is its index, so checkedId() and showChoice work with the same 0 to 2
    // values as the options.
    for (int type = 0; type < 3; ++type) {
        m_proxyTypes[type] = new QRadioButton(proxyBox);
        m_proxyTypes[type]->setObjectName(QStringLiteral("UseProxyType%1").arg(type));
        m_proxyType->addButton(m_proxyTypes[type], type);
        proxyLayout->addWidget(m_proxyTypes[type]);
    }
    m_server->setObjectName(QStringLiteral("ProxyServer"));
    m_serverLabel->setBuddy(m_server);
    m_port->setObjectName(QStringLiteral("ProxyPort"));
    m_port->setRange(limits::kProxyPort.low, limits::kProxyPort.high);
    m_portLabel->setBuddy(m_port);
    auto *proxyForm = new QFormLayout;
    // The 20-pixel left margin indents the server and port fields under the radio buttons they
    // belong to.
    proxyForm->setContentsMargins(20, 0, 0, 0);
    proxyForm->addRow(m_serverLabel, m_server);
    proxyForm->addRow(m_portLabel, m_port);
    proxyLayout->addLayout(proxyForm);

    m_default->setObjectName(QStringLiteral("DefaultButton"));
    auto *defaultRow = new QHBoxLayout;
    defaultRow->addStretch();
    defaultRow->addWidget(m_default);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(timeOutRow);
    layout->addWidget(proxyBox);
    layout->addLayout(defaultRow);
    layout->addStretch();

    // Any value change marks the page modified, including changes made by load or by the Default
    // button.
    connect(m_timeOut, &QSlider::valueChanged, this, [this](int value) {
        m_timeOutValue->setText(QString::number(value));
        markModified();
    });
    // Switching buttons emits this signal twice: once unchecked for the old button and once
    // checked for the new one. Only the checked call marks the page, so one switch counts once.
    // The fields are re-evaluated on both calls.
    connect(m_proxyType, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        enableProxyFields();
        if (checked)
            markModified();
    });
    connect(m_server, &QLineEdit::textChanged, this, &IndexConnectionPage::markModified);
    connect(m_port, &QSpinBox::valueChanged, this, &IndexConnectionPage::markModified);
    connect(m_default, &QPushButton::clicked, this, &IndexConnectionPage::showDefaultConnection);
    // valueChanged fires only on a change, so the slider's starting value is written to the label
    // here. No button is checked yet, so enableProxyFields starts with both fields disabled.
    m_timeOutValue->setText(QString::number(m_timeOut->value()));
    enableProxyFields();
    retranslate();
}

void IndexConnectionPage::load(const ProjectOptions &options)
{
    m_timeOut->setValue(options.TimeOut);
    m_loadedProxyType = options.UseProxyType;
    // The loaded type is stored before it is shown, so apply can fall back to it.
    showProxyType(options.UseProxyType);
    m_server->setText(fromProject(options.ProxyServer));
    m_port->setValue(options.ProxyPort);
}

void IndexConnectionPage::apply(ProjectOptions &options)
{
    options.TimeOut = m_timeOut->value();
    options.UseProxyType = takeChoice(m_proxyType, m_loadedProxyType);
    options.ProxyServer = toProject(m_server->text());
    options.ProxyPort = m_port->value();
}

void IndexConnectionPage::retranslate()
{
    m_timeOutLabel->setText(message("Timeout Value:"));
    m_secondsLabel->setText(message("seconds"));
    for (int type = 0; type < 3; ++type)
        m_proxyTypes[type]->setText(text(kProxyTypeNames[type]));
    m_serverLabel->setText(message("Proxy Server:"));
    m_portLabel->setText(message("Port:"));
    m_default->setText(text("&Default"));
}

void IndexConnectionPage::showDefaultConnection()
{
    // markModified is called explicitly at the end, because setters whose value already equals the
    // default emit nothing and would leave the page unmarked.
    m_timeOut->setValue(kDefaultTimeOut);
    showProxyType(kDefaultProxyType);
    m_server->clear();
    m_port->setValue(kDefaultProxyPort);
    markModified();
}

void IndexConnectionPage::showProxyType(int type)
{
    // The fields are re-evaluated directly here rather than relying on the group's toggle signal,
    // so they match whatever showChoice left checked.
    showChoice(m_proxyType, type);
    enableProxyFields();
}

void IndexConnectionPage::enableProxyFields()
{
    // checkedId() is -1 when no button is checked, so a type no button stands for leaves the
    // fields disabled.
    const bool manual = m_proxyType->checkedId() == kManualProxy;
    m_server->setEnabled(manual);
    m_port->setEnabled(manual);
}

} // namespace vexora
