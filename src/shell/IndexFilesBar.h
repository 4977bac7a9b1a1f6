#pragma once

#include <QAbstractTableModel>
#include <QTimer>
#include <QTreeView>

namespace vexora {

class IndexFilesModel;
class VexoraApp;

// The rows of the index files list as a table for the view: "Page" and
// "Status" with the state's icon. It reads the list's own rows, so a site of
// thousands of pages costs one row object each, not a widget item each.
class IndexFilesTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    IndexFilesTable(VexoraApp &app, IndexFilesModel &files, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The column titles follow the interface language.
    void retranslate();
    // The Status text of a row state (1 indexing, 2 indexed, 3 failure).
    QString stateText(int state) const;

private:
    VexoraApp &m_app;
    IndexFilesModel &m_files;
};

// The list of the Index Files Bar; it follows the newest row while the user has
// not scrolled away from the end.
class IndexFilesBar : public QTreeView
{
    Q_OBJECT
public:
    IndexFilesBar(VexoraApp &app, IndexFilesModel &files, QWidget *parent = nullptr);
    void retranslate() { m_table->retranslate(); }

private:
    void fitStatusColumn();

    IndexFilesTable *m_table;
    bool m_followEnd = true;
    QTimer m_scrollToEnd;
};

} // namespace vexora
