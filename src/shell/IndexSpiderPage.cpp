/*
 * Shows the crawl switches of a project as one check box per entry of kSpiderFlags, in table
 * order. Each entry ties an object name, a text key and a ProjectOptions field together through a
 * pointer to member. That lets load, apply and retranslate be loops over m_flags with no code for
 * each option. Any non-zero field is read as on, and fields are written back as 1 or 0.
 */
#include "shell/IndexSpiderPage.h"

#include "app/VexoraApp.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexora {

namespace {

struct SpiderFlag
{
    const char *name;
    const char *key;
    // The int option that this box reads and writes.
    int ProjectOptions::*field;
    bool follows; // indented under the kind of page it follows links of
};

// Each follow-links entry comes right after the index entry it depends on, so its indented row
// sits under that entry.
constexpr SpiderFlag kSpiderFlags[] = {
    { "IndexSubDomainPage", "Index pages of sub-domains", &ProjectOptions::IndexSubDomainPage,
        false },
    { "FollowLinksofSubDomainPage", "Follow links of sub-domain pages",
        &ProjectOptions::FollowLinksofSubDomainPage, true },
    { "IndexRedirectPage", "Index pages reached by a redirection",
        &ProjectOptions::IndexRedirectPage, false },
    { "FollowLinksofRedirectPage", "Follow links of redirected pages",
        &ProjectOptions::FollowLinksofRedirectPage, true },
    { "IndexAffiliateLinkPage", "Index pages behind affiliate links",
        &ProjectOptions::IndexAffiliateLinkPage, false },
    { "FollowLinksofAffiliateLinkPage", "Follow links of affiliate link pages",
        &ProjectOptions::FollowLinksofAffiliateLinkPage, true },
    { "FollowLinksofAllSites", "Follow links to all websites",
        &ProjectOptions::FollowLinksofAllSites, false },
    { "ReadSitemaps", "Read the sitemaps of the site", &ProjectOptions::ReadSitemaps, false },
    { "DownloadAllPages", "Download every page again", &ProjectOptions::DownloadAllPages, false },
};

} // namespace

IndexSpiderPage::IndexSpiderPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
    , m_default(new QPushButton(this))
{
    setObjectName(QStringLiteral("IndexSpiderPage"));
    auto *layout = new QVBoxLayout(this);
    for (const SpiderFlag &flag : kSpiderFlags) {
        auto *box = new QCheckBox(this);
        box->setObjectName(QLatin1String(flag.name));
        // Only what load, apply and retranslate need is kept; the layout flag is used here and
        // then dropped.
        m_flags.push_back({ box, flag.key, flag.field });
        if (flag.follows) {
            auto *row = new QHBoxLayout;
            // The 20-pixel spacing is the indentation of a follows entry.
            row->addSpacing(20);
            row->addWidget(box);
            layout->addLayout(row);
        } else {
            layout->addWidget(box);
        }
        // Every toggle marks the page modified.
        connect(box, &QCheckBox::toggled, this, &IndexSpiderPage::markModified);
    }
    m_default->setObjectName(QStringLiteral("DefaultButton"));
    auto *defaultRow = new QHBoxLayout;
    defaultRow->addStretch();
    defaultRow->addWidget(m_default);
    layout->addLayout(defaultRow);
    layout->addStretch();
    connect(m_default, &QPushButton::clicked, this, &IndexSpiderPage::showDefaults);
    retranslate();
}

void IndexSpiderPage::load(const ProjectOptions &options)
{
    for (const Flag &flag : m_flags)
        flag.box->setChecked(options.*flag.field != 0);
}

void IndexSpiderPage::apply(ProjectOptions &options)
{
    for (const Flag &flag : m_flags)
        options.*flag.field = flag.box->isChecked() ? 1 : 0;
}

void IndexSpiderPage::retranslate()
{
    for (const Flag &flag : m_flags)
        flag.box->setText(text(flag.key));
    m_default->setText(text("&Default"));
}

} // namespace vexora
