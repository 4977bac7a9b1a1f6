#pragma once

#include "schedule/ScheduledTask.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace vexora {

class VexoraApp;

// "Schedule Automatic Indexing": the program's tasks in the user's crontab
// with their schedule and next start, and the buttons that add, delete and
// edit them.
class ScheduleDialog : public QDialog
{
    Q_OBJECT
public:
    ScheduleDialog(VexoraApp &app, schedule::TaskEnvironment environment, QWidget *parent = nullptr);

    void fillTaskList();
    void addTask();
    void deleteTasks();
    void editTask();

private:
    // The selected rows, top to bottom.
    QList<int> selectedRows() const;

    VexoraApp &m_app;
    schedule::TaskScheduler m_scheduler;
    QTreeWidget *m_tasks;
    QLabel *m_status;
    QPushButton *m_add;
    QPushButton *m_delete;
    QPushButton *m_edit;
};

} // namespace vexora
