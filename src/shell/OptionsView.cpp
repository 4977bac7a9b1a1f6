/*
 * Pairs a navigation tree with a stack of scrolled option pages and passes options between the
 * pages and the application. addPage() builds the tree items, wraps each page in a scroll area and
 * records an Entry that ties keys, item, page and holder together. Choosing an item then finds its
 * entry and raises its holder. load() and apply() hand the application's options to every page
 * while a project is open. With none open, the tree is disabled and a label naming the project
 * stands in for the pages. A modified signal from any page marks the project modified.
 */
#include "shell/OptionsView.h"

#include "app/VexoraApp.h"
#include "shell/OptionPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTreeWidget>

#include <cstring>

namespace vexora {

OptionsView::OptionsView(VexoraApp &app, QWidget *parent)
    : QWidget(parent),
      m_app(app),
      m_tree(new QTreeWidget(this)),
      m_stack(new QStackedWidget(this)),
      m_closed(new QLabel(this))
{
    setObjectName(QStringLiteral("OptionsView"));
    m_tree->setObjectName(QStringLiteral("OptionsNavigation"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setMaximumWidth(220);
    m_stack->setObjectName(QStringLiteral("OptionPages"));
    m_closed->setObjectName(QStringLiteral("ProjectClosed"));
    m_closed->setAlignment(Qt::AlignCenter);
    m_closed->setWordWrap(true);
    // The closed-project label is the stack's first widget, so it is what shows before any page is
    // raised.
    m_stack->addWidget(m_closed);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addWidget(m_stack, 1);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // With no project open the label stays up, whatever item is chosen.
        if (!m_app.ProjectOpen())
            return;
        for (const Entry &entry : m_entries) {
            // A page with tabs shows its first tab.
            if (entry.item == item || (item && item->childCount() > 0 && entry.item == item->child(0))) {
                m_stack->setCurrentWidget(entry.holder);
                return;
            }
        }
    });
}

void OptionsView::addPage(const char *pageKey, const char *tabKey, OptionPage *page)
{
    QTreeWidgetItem *parent = nullptr;
    // Top-level items carry their untranslated key in UserRole, so the match still works after a
    // language change, and a second Index tab reuses the item made for the first.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->data(0, Qt::UserRole).toByteArray() == pageKey)
            parent = m_tree->topLevelItem(i);
    if (!parent) {
        parent = new QTreeWidgetItem(m_tree);
        parent->setData(0, Qt::UserRole, QByteArray(pageKey));
        parent->setText(0, m_app.Translate(pageKey, kTitleBuffer));
    }
    // Without a tab key, the top-level item itself stands for the page.
    QTreeWidgetItem *item = parent;
    if (tabKey) {
        item = new QTreeWidgetItem(parent);
        item->setData(0, Qt::UserRole, QByteArray(tabKey));
        parent->setExpanded(true);
    }
    // Pages scroll rather than squeeze when the window is small.
    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    m_stack->addWidget(scroll);
    // holder is the scroll area, the widget the stack switches to, not the page.
    m_entries.push_back({pageKey, tabKey, item, page, scroll});
    m_pages.push_back(page);
    connect(page, &OptionPage::modified, this, [this] { m_app.setProjectModified(true); });
    item->setText(0, m_app.Translate(tabKey ? tabKey : pageKey, kTitleBuffer));
    // The first page added becomes the initial selection.
    if (m_entries.size() == 1)
        m_tree->setCurrentItem(item);
}

void OptionsView::load()
{
    const bool open = m_app.ProjectOpen();
    m_tree->setEnabled(open);
    if (!open) {
        m_closed->setText(QStringLiteral("<h2>%1</h2><p>%2</p>")
                                  .arg(m_app.CurProject().toHtmlEscaped(),
                                       m_app.Translate("The project is not open.").toHtmlEscaped()));
        m_stack->setCurrentWidget(m_closed);
        return;
    }
    for (OptionPage *page : m_pages)
        page->show(m_app.options());
    // After a project opens, the stack still shows the closed label, so it moves to the first page
    // and its item.
    if (m_stack->currentWidget() == m_closed && !m_entries.empty()) {
        m_stack->setCurrentWidget(m_entries.front().holder);
        m_tree->setCurrentItem(m_entries.front().item);
    }
}

void OptionsView::apply()
{
    // With no project open, no page writes into the options.
    if (!m_app.ProjectOpen())
        return;
    for (OptionPage *page : m_pages)
        page->apply(m_app.options());
}

void OptionsView::retranslate()
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = m_tree->topLevelItem(i);
        top->setText(0, m_app.Translate(top->data(0, Qt::UserRole).toByteArray().constData(), kTitleBuffer));
        for (int j = 0; j < top->childCount(); ++j)
            top->child(j)->setText(
                    0, m_app.Translate(top->child(j)->data(0, Qt::UserRole).toByteArray().constData(),
                                       kTitleBuffer));
    }
    for (OptionPage *page : m_pages)
        page->retranslate();
    // The closed label's text is translated, so it is rebuilt in the new language.
    if (!m_app.ProjectOpen())
        load();
}

bool OptionsView::select(const char *pageKey, const char *tabKey)
{
    for (const Entry &entry : m_entries) {
        if (std::strcmp(entry.pageKey, pageKey) != 0)
            continue;
        // A null tab key takes the first entry with this page key; a given tab key needs an entry
        // with an equal one.
        if (tabKey && (!entry.tabKey || std::strcmp(entry.tabKey, tabKey) != 0))
            continue;
        m_tree->setCurrentItem(entry.item);
        // False when the current-item handler did not raise this holder, e.g. with no project
        // open, or when the item was already current so no change signal was sent.
        return m_stack->currentWidget() == entry.holder;
    }
    return false;
}

} // namespace vexora
