#pragma once

#include <QIdentityProxyModel>
#include <QTreeView>

class QMenu;

namespace vexora {

class VexoraApp;

namespace publish {
class TransferManager;
}

// The transfer list with the icon of each job's state.
class TransferIcons : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override;
};

// The FTP Transfer Manager bar: every upload job with its progress, and the
// commands of its context menu (start, pause, delete, for the selected rows or
// all of them).
class TransferBar : public QTreeView
{
    Q_OBJECT
public:
    TransferBar(VexoraApp &app, publish::TransferManager &manager, QWidget *parent = nullptr);

    // The context menu for a click at this point of the list (for the tests).
    QMenu *contextMenuAt(const QPoint &position);
    void retranslate();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QList<int> selectedRowNumbers() const;

    VexoraApp &m_app;
    publish::TransferManager &m_manager;
    TransferIcons m_icons;
    QMenu *m_menu = nullptr;
};

} // namespace vexora
