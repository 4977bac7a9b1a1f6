#pragma once

#include "app/CommandLine.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vexora {

class VexoraApp;

namespace schedule {
class TaskScheduler;
}

// "Schedule Task Settings": the projects a task runs (ticked, each with the
// password of a protected project), the task's name, the account it runs
// under, and the buttons to the task's own schedule and settings pages.
class TaskSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    enum Mode { NewTask = 0, EditTask = 1 };

    // `selected` ticks the listed projects that exist and fills in their passwords.
    TaskSettingsDialog(VexoraApp &app, schedule::TaskScheduler &scheduler, Mode mode, const QString &taskName,
                       const QString &user, const AutoRunList &selected, QWidget *parent = nullptr);

    QString taskName() const;
    // The ticked projects in list order, with the passwords typed for them.
    AutoRunList selectedProjects() const;
    bool schedulePageOpened() const { return m_schedulePageOpened; }
    // A new task's name must be usable; otherwise the dialog stays open.
    void accept() override;

private:
    void showTaskPage(int page);

    VexoraApp &m_app;
    schedule::TaskScheduler &m_scheduler;
    Mode m_mode;
    bool m_schedulePageOpened = false;
    QTableWidget *m_projects;
    QLineEdit *m_name;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QPushButton *m_editTime;
    QPushButton *m_editSettings;
};

} // namespace vexora
