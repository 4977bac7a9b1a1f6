/*
 * A flat table model over the upload jobs, one row per job in the order addRow appended them. Rows
 * hold ready-made texts that applyStatus overwrites from each status report, while column titles
 * and the status text are translated at each query, so retranslate only has to signal that they
 * changed. Views find a row's job through JobIdRole or jobIdAt and its state through StateRole.
 */
#include "publish/TransferList.h"

#include "platform/Translator.h"

namespace vexora::publish {

namespace {

// Indexed by Column; the icon column has no title.
constexpr const char *kTitles[TransferList::ColumnCount]
    = { "", "Name", "Size", "Completed", "Percent", "From", "To", "Status" };

} // namespace

TransferList::TransferList(const Translator &translator, QObject *parent)
    : QAbstractTableModel(parent)
    , m_translator(translator)
{ }

int TransferList::rowCount(const QModelIndex &parent) const
{
    // Rows have no children: only the invisible root has rows and columns.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TransferList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TransferList::statusText(JobState state) const
{
    switch (state) {
    case JobState::Waiting:
        return m_translator.Translate("Waiting") + QStringLiteral("...");
    case JobState::Transferring:
        return m_translator.Translate("Transferring") + QStringLiteral("...");
    case JobState::Finished:
        return m_translator.Translate("Finished");
    case JobState::Failure:
        return m_translator.Translate("Failure");
    }
    return {};
}

QVariant TransferList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    // The custom roles are answered for any column of the row.
    if (role == StateRole)
        return int(row.state);
    if (role == JobIdRole)
        return row.jobId;
    // A tooltip shows the same text as the cell.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return row.name;
    case SizeColumn:
        return row.size;
    case CompletedColumn:
        return row.completed;
    case PercentColumn:
        return row.percent;
    case FromColumn:
        return row.from;
    case ToColumn:
        return row.to;
    case StatusColumn:
        return statusText(row.state);
    default:
        return {};
    }
}

QVariant TransferList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return section == IconColumn ? QString() : m_translator.Translate(kTitles[section]);
}

void TransferList::addRow(int jobId, const QString &name, const QString &from, const QString &to)
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    // Size, completed and percent stay empty until a report brings them.
    m_rows.push_back({ jobId, JobState::Waiting, name, {}, {}, {}, from, to });
    endInsertRows();
}

void TransferList::applyStatus(const UploadStatus &status)
{
    const int index = rowOf(status.jobId);
    if (index < 0)
        return;
    Row &row = m_rows[size_t(index)];
    row.state = status.state;
    row.name = status.name;
    // A value of 0 keeps the earlier text: the thread's final report carries sizeKb 0 and percent
    // 100, so the size and completed texts of the last progress report remain while percent
    // becomes "100%". With sizeKb 500 and percent 40, completed is 200, shown as "200KB".
    if (status.sizeKb > 0)
        row.size = QString::number(status.sizeKb) + QStringLiteral("KB");
    const qint64 completed = status.sizeKb * status.percent / 100;
    if (completed > 0)
        row.completed = QString::number(completed) + QStringLiteral("KB");
    if (status.percent > 0)
        row.percent = QString::number(status.percent) + QStringLiteral("%");
    row.from = status.from;
    row.to = status.to;
    // Every column of the row is signalled, as the name, paths and state may all have changed.
    Q_EMIT dataChanged(this->index(index, 0), this->index(index, ColumnCount - 1));
}

void TransferList::removeJob(int jobId)
{
    const int row = rowOf(jobId);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

// Linear search; job ids are unique, so the first match is the only one.
int TransferList::rowOf(int jobId) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].jobId == jobId)
            return int(i);
    }
    return -1;
}

int TransferList::jobIdAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].jobId : -1;
}

JobState TransferList::stateAt(int row) const
{
    // A row out of range reads as Failure, as jobIdAt gives -1 for it.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].state : JobState::Failure;
}

void TransferList::retranslate()
{
    // Only the status column holds translated cell text; the other cells are names, paths and
    // numbers.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, StatusColumn), index(int(m_rows.size()) - 1, StatusColumn));
}

} // namespace vexora::publish
