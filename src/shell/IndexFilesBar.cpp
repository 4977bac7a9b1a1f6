/*
 * Shows the pages of an indexing run as a two-column list. IndexFilesTable exposes the rows of an
 * IndexFilesModel as a Qt table without copying them. It turns the model's cleared, rowInserted
 * and rowChanged signals into a reset, a row insert and a data change. IndexFilesBar is the tree
 * view over that table. It gives the status column a fixed width fitted to its possible texts, and
 * it scrolls to the newest row, at most once per batch, while the user stays at the bottom.
 */
#include "shell/IndexFilesBar.h"

#include "app/IndexingController.h"
#include "app/VexoraApp.h"
#include "shell/ShellIcons.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace vexora {

IndexFilesTable::IndexFilesTable(VexoraApp &app, IndexFilesModel &files, QObject *parent)
    : QAbstractTableModel(parent), m_app(app), m_files(files)
{
    // The list is already empty when this arrives, so an empty begin and end pair is enough to
    // make the view drop every row.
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
    // Column 0 carries the state icon and column 1 the status text, so a state change repaints
    // both columns.
    connect(&files, &IndexFilesModel::rowChanged, this,
            [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, 1)); });
}

int IndexFilesTable::rowCount(const QModelIndex &parent) const
{
    // The table is flat: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : int(m_files.rows().size());
}

int IndexFilesTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant IndexFilesTable::data(const QModelIndex &index, int role) const
{
    // This guards against an index that is out of step with the list, for example a row the view
    // has not yet been told was inserted.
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
    return stateText(row.state);
}

QString IndexFilesTable::stateText(int state) const
{
    switch (state) {
    case 2:
        return m_app.Translate("Indexed", kTitleBuffer);
    case 3:
        return m_app.Translate("Failure", kTitleBuffer);
    default:
        // Every state other than 2 or 3, including 0, reads "Indexing...".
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
    // Only the headers and column 1 are re-read, because column 0 holds page addresses, which do
    // not depend on the language. The empty check keeps the last index from becoming -1.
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
    // Column 0 takes all spare width, and the status column keeps the fixed width set by
    // fitStatusColumn.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Sized to its texts, not to its rows: a column that fits its contents
    // measures every row at each change, which froze the window for seconds
    // on a site of a thousand pages.
    header()->setSectionResizeMode(1, QHeaderView::Fixed);
    fitStatusColumn();
    // After a language change the header emits headerDataChanged, and the column is refitted to
    // the new texts.
    connect(m_table, &QAbstractItemModel::headerDataChanged, this, &IndexFilesBar::fitStatusColumn);
    connect(m_table, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        QScrollBar *bar = verticalScrollBar();
        // This is measured before the insert, because added rows raise the maximum and the two
        // values would no longer match afterwards.
        m_followEnd = bar->value() == bar->maximum();
    });
    // Rows come in batches: the list scrolls once per batch, not once per row.
    m_scrollToEnd.setSingleShot(true);
    // Every insert of a batch restarts the zero-interval timer, so scrollToBottom runs once, when
    // the event loop is next idle.
    m_scrollToEnd.setInterval(0);
    connect(&m_scrollToEnd, &QTimer::timeout, this, &QTreeView::scrollToBottom);
    connect(m_table, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_followEnd)
            m_scrollToEnd.start();
    });
}

void IndexFilesBar::fitStatusColumn()
{
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(m_table->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString());
    // The width is the widest of the header and the three state texts, plus the focus frame
    // margins on both sides and 12 pixels.
    for (int state : {1, 2, 3})
        width = std::max(width, metrics.horizontalAdvance(m_table->stateText(state)));
    header()->resizeSection(1, width + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12);
}

} // namespace vexora
