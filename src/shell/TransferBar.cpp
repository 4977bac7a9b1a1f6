/*
 * Shows the transfer manager's job list in a tree view, through a proxy that fills the icon column
 * with an icon chosen from each row's job state, and drives the manager from a context menu. The
 * menu's actions are made once in the constructor, in the order of kCommands. Both retranslate and
 * contextMenuAt pair the i-th action with the i-th table entry, so the table and the menu must
 * stay in step. Row commands pass the sorted row numbers of the selection to the manager; the
 * other commands act on every job.
 */
#include "shell/TransferBar.h"

#include "app/VexoraApp.h"
#include "publish/TransferManager.h"
#include "shell/ShellIcons.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

namespace vexora {

namespace {

using publish::JobState;
using publish::TransferList;

// One entry of the context menu: the object name by which the constructor finds the action to
// connect, and the key its text is translated from.
struct MenuCommand
{
    const char *objectName;
    const char *key;
    bool needsRow; // disabled when the click was not on a row
};

// The order here is the menu's order, because actions are matched to entries by position. An
// action added to the menu ahead of these would shift every pairing.
constexpr MenuCommand kCommands[] = {
    { "transferStart", "&Start", true },
    { "transferPause", "&Pause", true },
    { "transferStartAll", "Start &All", false },
    { "transferPauseAll", "Pa&use All", false },
    { "transferDelete", "&Delete", true },
    { "transferDeleteAll", "D&elete All", false },
    { "transferDeleteFinished", "Delete &Finished", false },
};

} // namespace

QVariant TransferIcons::data(const QModelIndex &index, int role) const
{
    // Only the decoration of the icon column is replaced; every other role and column passes
    // through from the source list unchanged.
    if (role != Qt::DecorationRole || index.column() != TransferList::IconColumn)
        return QIdentityProxyModel::data(index, role);
    // The state is read from the source's StateRole as an int and cast back to JobState; a
    // finished job shows the Indexed icon.
    switch (JobState(QIdentityProxyModel::data(index, TransferList::StateRole).toInt())) {
    case JobState::Waiting:
        return shellIcon(ShellIcon::Waiting);
    case JobState::Transferring:
        return shellIcon(ShellIcon::Transferring);
    case JobState::Finished:
        return shellIcon(ShellIcon::Indexed);
    case JobState::Failure:
        return shellIcon(ShellIcon::Failure);
    }
    // A state value outside the four cases gets no icon.
    return {};
}

TransferBar::TransferBar(VexoraApp &app, publish::TransferManager &manager, QWidget *parent)
    : QTreeView(parent)
    , m_app(app)
    , m_manager(manager)
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("TransferList"));
    // The proxy wraps the manager's list and the view shows the proxy, so icons come from
    // TransferIcons::data.
    m_icons.setSourceModel(&manager.list());
    setModel(&m_icons);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // One width per column from the list's own table, up to ColumnCount.
    for (int column = 0; column < TransferList::ColumnCount; ++column)
        header()->resizeSection(column, TransferList::kColumnWidths[column]);
    header()->setStretchLastSection(true);

    m_menu->setObjectName(QStringLiteral("TransferMenu"));
    for (const MenuCommand &command : kCommands)
        m_menu->addAction(QString())->setObjectName(QLatin1String(command.objectName));
    const auto actionNamed = [this](const char *name) {
        return m_menu->findChild<QAction *>(QLatin1String(name));
    };
    connect(actionNamed("transferStart"), &QAction::triggered, this, [this] { m_manager.Start(selectedRowNumbers()); });
    connect(actionNamed("transferPause"), &QAction::triggered, this, [this] { m_manager.Pause(selectedRowNumbers()); });
    connect(actionNamed("transferStartAll"), &QAction::triggered, this, [this] { m_manager.StartAll(); });
    connect(actionNamed("transferPauseAll"), &QAction::triggered, this, [this] { m_manager.PauseAll(); });
    connect(actionNamed("transferDelete"), &QAction::triggered, this, [this] { m_manager.Delete(selectedRowNumbers()); });
    connect(actionNamed("transferDeleteAll"), &QAction::triggered, this, [this] { m_manager.DeleteAll(); });
    connect(actionNamed("transferDeleteFinished"), &QAction::triggered, this, [this] { m_manager.DeleteFinished(); });
    // Gives the actions their texts and also calls the list's own retranslate.
    retranslate();
}

void TransferBar::retranslate()
{
    const QList<QAction *> actions = m_menu->actions();
    for (size_t i = 0; i < std::size(kCommands); ++i)
        actions[qsizetype(i)]->setText(m_app.Translate(kCommands[i].key));
    m_manager.list().retranslate();
}

QList<int> TransferBar::selectedRowNumbers() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows << index.row();
    // selectedRows gives rows in the order they were selected, so a selection of rows 4, 1 and 2
    // reaches the manager as 1, 2, 4.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QMenu *TransferBar::contextMenuAt(const QPoint &position)
{
    // A click below the last row lands on no index: the row commands are then disabled, while the
    // "All" and "Finished" commands stay enabled.
    const bool onRow = indexAt(position).isValid();
    const QList<QAction *> actions = m_menu->actions();
    for (size_t i = 0; i < std::size(kCommands); ++i)
        actions[qsizetype(i)]->setEnabled(onRow || !kCommands[i].needsRow);
    return m_menu;
}

void TransferBar::contextMenuEvent(QContextMenuEvent *event)
{
    // The event's position is in the view's coordinates, but indexAt expects viewport coordinates,
    // hence the mapping; popup shows the menu at the global point without waiting for a choice.
    contextMenuAt(viewport()->mapFrom(this, event->pos()))->popup(event->globalPos());
}

} // namespace vexora
