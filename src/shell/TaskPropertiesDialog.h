#pragma once

#include "schedule/TaskEntry.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;

namespace vexora {

class VexoraApp;

namespace schedule {
class TaskScheduler;
}

// A task's own pages, captioned with its name: "Schedule" (the first day and
// time, once / daily / weekly / monthly, the last day) and "Settings" (the
// time limit of a run, the task's log). OK stores the changes in the crontab
// at once; a schedule the user wrote by hand stays unless it is changed here.
class TaskPropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    enum Page { SchedulePage = 1, SettingsPage = 2 };

    TaskPropertiesDialog(VexoraApp &app, schedule::TaskScheduler &scheduler, const QString &name, Page page,
                         QWidget *parent = nullptr);

    // False when the task could not be read; the user has been told why.
    bool loaded() const { return m_entry.has_value(); }
    void accept() override;

    schedule::TaskTime time() const;

private:
    void showSchedule();

    VexoraApp &m_app;
    schedule::TaskScheduler &m_scheduler;
    QString m_name;
    std::optional<schedule::TaskEntry> m_entry;
    std::optional<schedule::TaskTime> m_original;
    bool m_timeChanged = false;
    QTabWidget *m_tabs;
    QComboBox *m_frequency;
    QTimeEdit *m_startTime;
    QDateEdit *m_startDate;
    QCheckBox *m_hasEnd;
    QDateEdit *m_endDate;
    QLabel *m_summary;
    QCheckBox *m_hasLimit;
    QSpinBox *m_hours;
    QLineEdit *m_logFile;
    QPushButton *m_openLog;
};

} // namespace vexora
