#include "shell/OptionPage.h"

#include "app/VexoraApp.h"

namespace vexora {

OptionPage::OptionPage(VexoraApp &app, QWidget *parent) : QWidget(parent), m_app(app) {}

void OptionPage::show(const ProjectOptions &options)
{
    m_loading = true;
    load(options);
    m_loading = false;
}

void OptionPage::markModified()
{
    if (!m_loading)
        Q_EMIT modified();
}

void OptionPage::showDefaults()
{
    // load() shows only this page's keys, so the default record restores
    // exactly those.
    show(defaultOptions(m_app.optionsContext()));
    Q_EMIT modified();
}

QString OptionPage::text(const char *key) const
{
    return m_app.Translate(key, kTitleBuffer);
}

QString OptionPage::message(const char *key) const
{
    return m_app.Translate(key, kMessageBuffer);
}

CodePage OptionPage::projectCodePage() const
{
    return CodePage(m_app.options().SelCodePage);
}

} // namespace vexora
