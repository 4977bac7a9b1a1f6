#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vexora {

class OptionPage;
class VexoraApp;

// The central view: the project's option pages, chosen from a tree of the
// pages and their tabs. It shows the open project's options, copies them back
// before the project is saved, and marks the project changed on every edit.
class OptionsView : public QWidget
{
    Q_OBJECT
public:
    explicit OptionsView(VexoraApp &app, QWidget *parent = nullptr);

    // A page, or a tab of the page named pageKey; both are translation keys.
    void addPage(const char *pageKey, const char *tabKey, OptionPage *page);
    // Shows the options of the open project, or that it is not open.
    void load();
    // Copies every page's values into the project's options.
    void apply();
    void retranslate();
    // The page shown for this page and tab ("Index", "Spider").
    bool select(const char *pageKey, const char *tabKey = nullptr);
    const std::vector<OptionPage *> &pages() const { return m_pages; }

private:
    struct Entry
    {
        const char *pageKey;
        const char *tabKey;
        QTreeWidgetItem *item;
        OptionPage *page;
        QWidget *holder; // what the stack shows for the page
    };

    VexoraApp &m_app;
    QTreeWidget *m_tree;
    QStackedWidget *m_stack;
    QLabel *m_closed;
    std::vector<Entry> m_entries;
    std::vector<OptionPage *> m_pages;
};

} // namespace vexora
