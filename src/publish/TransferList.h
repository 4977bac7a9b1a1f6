#pragma once

#include "publish/UploadSettings.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace vexora {
class Translator;
}

namespace vexora::publish {

// The transfer list: one row per upload job, in the order the jobs were made,
// with the columns the FTP Transfer Manager bar shows. The bar adds the state
// icons from StateRole.
class TransferList : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { IconColumn, NameColumn, SizeColumn, CompletedColumn, PercentColumn, FromColumn,
        ToColumn, StatusColumn, ColumnCount };
    static constexpr int StateRole = Qt::UserRole + 1; // int JobState
    static constexpr int JobIdRole = Qt::UserRole + 2;
    // The column widths of the bar, in pixels.
    static constexpr int kColumnWidths[ColumnCount] = { 20, 100, 80, 80, 70, 170, 170, 80 };

    explicit TransferList(const Translator &translator, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A new row in state waiting.
    void addRow(int jobId, const QString &name, const QString &from, const QString &to);
    // A status report: the row of its job, if it is still listed, shows it.
    void applyStatus(const UploadStatus &status);
    void removeJob(int jobId);
    // The row of a job, -1 when it is not listed.
    int rowOf(int jobId) const;
    int jobIdAt(int row) const;
    JobState stateAt(int row) const;
    // The column titles and status texts follow the interface language.
    void retranslate();

private:
    struct Row
    {
        int jobId = 0;
        JobState state = JobState::Waiting;
        QString name;
        QString size;
        QString completed;
        QString percent;
        QString from;
        QString to;
    };
    QString statusText(JobState state) const;

    const Translator &m_translator;
    std::vector<Row> m_rows;
};

} // namespace vexora::publish
