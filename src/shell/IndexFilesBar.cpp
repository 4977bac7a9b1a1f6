#include "shell/IndexFilesBar.h"

#include "app/IndexingController.h"
#include "app/VexoraApp.h"
#include "shell/ShellIcons.h"

#include <QHeaderView>
#include <QScrollBar>

namespace vexora {

IndexFilesTable::IndexFilesTable(VexoraApp &app, IndexFilesModel &files, QObject *parent)
    : QAbstractTableModel(parent), m_app(app), m_files(files)
{
    connect(&files, &IndexFilesModel::cleared, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // The list has inserted the row already; the view is told afterwards, which
    // is safe because nothing reads the rows between the two.
    connect(&files, &IndexFilesModel::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        endInsertRows();
    });
    connect(&files, &IndexFilesModel::rowChanged, this,
            [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, 1)); });
}

int IndexFilesTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_files.rows().size());
}

int IndexFilesTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant IndexFilesTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_files.rows().size()))
        return {};
    const IndexFilesModel::Row &row = m_files.rows()[size_t(index.row())];
    if (index.column() == 0) {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return row.page;
        if (role == Qt::DecorationRole)
            return shellIcon(row.state == 2 ? ShellIcon::Indexed
                                            : row.state == 3 ? ShellIcon::Failure : ShellIcon::Indexing);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (row.state) {
    case 2:
        return m_app.Translate("Indexed", kTitleBuffer);
    case 3:
        return m_app.Translate("Failure", kTitleBuffer);
    default:
        return m_app.Translate("Indexing", kTitleBuffer) + QStringLiteral("...");
    }
}

QVariant IndexFilesTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? m_app.Translate("Page", kTitleBuffer) : m_app.Translate("Status", kTitleBuffer);
}

void IndexFilesTable::retranslate()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 1);
    if (!m_files.rows().empty())
        Q_EMIT dataChanged(index(0, 1), index(int(m_files.rows().size()) - 1, 1));
}

IndexFilesBar::IndexFilesBar(VexoraApp &app, IndexFilesModel &files, QWidget *parent)
    : QTreeView(parent), m_table(new IndexFilesTable(app, files, this))
{
    setObjectName(QStringLiteral("IndexFilesList"));
    setModel(m_table);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTextElideMode(Qt::ElideMiddle);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    connect(m_table, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        QScrollBar *bar = verticalScrollBar();
        m_followEnd = bar->value() == bar->maximum();
    });
    connect(m_table, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_followEnd)
            scrollToBottom();
    });
}

} // namespace vexora
