/*
 * Lists the program's scheduled indexing tasks held by a TaskScheduler built from the given
 * environment, and adds, deletes and edits them through CScheduledTask objects bound to that
 * scheduler. The constructor checks for the crontab program and the cron daemon, sets the status
 * line, and disables Add when crontab is missing; then it fills the list. After an add or edit the
 * whole list is reloaded from the scheduler, while a delete removes rows one at a time. A row is
 * tied to its task only by the text in its name column.
 */
#include "shell/ScheduleDialog.h"

#include "app/Dialogs.h"
#include "app/VexoraApp.h"
#include "platform/Crontab.h"
#include "shell/TaskPropertiesDialog.h"
#include "shell/TaskSettingsDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vexora {

using namespace schedule;

namespace {

// The column order matches the header labels set in the constructor.
enum Column { NameColumn, ScheduleColumn, NextRunColumn };

} // namespace

ScheduleDialog::ScheduleDialog(VexoraApp &app, TaskEnvironment environment, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_scheduler(std::move(environment))
    , m_tasks(new QTreeWidget(this))
    , m_status(new QLabel(this))
    , m_add(new QPushButton(app.Translate("&Add", kTitleBuffer), this))
    , m_delete(new QPushButton(app.Translate("&Delete", kTitleBuffer), this))
    , m_edit(new QPushButton(app.Translate("&Edit", kTitleBuffer), this))
{
    setObjectName(QStringLiteral("ScheduleDialog"));
    setWindowTitle(app.Translate("Schedule Automatic Indexing", kTitleBuffer));

    m_tasks->setObjectName(QStringLiteral("TaskList"));
    m_tasks->setRootIsDecorated(false);
    m_tasks->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tasks->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tasks->setHeaderLabels({ app.Translate("Name", kTitleBuffer), app.Translate("Schedule", kTitleBuffer),
                               app.Translate("Next Run Time", kTitleBuffer) });
    m_tasks->header()->resizeSection(NameColumn, 220);
    m_tasks->header()->resizeSection(ScheduleColumn, 190);
    m_tasks->header()->resizeSection(NextRunColumn, 120);
    connect(m_tasks, &QTreeWidget::itemDoubleClicked, this, &ScheduleDialog::editTask);

    // Without cron nothing can be scheduled; without its daemon the tasks wait.
    m_status->setObjectName(QStringLiteral("CronStatus"));
    m_status->setWordWrap(true);
    // A missing crontab disables only Add; Delete and Edit stay enabled and report their own
    // errors. A running daemon leaves the status text empty, so the label is hidden.
    if (CrontabProgram::locate().isEmpty()) {
        m_status->setText(app.Translate("The program crontab was not found: install the cron package to "
                                        "schedule indexing."));
        m_add->setEnabled(false);
    } else if (!cronDaemonRunning()) {
        m_status->setText(app.Translate("The cron service does not run on this computer: the tasks start "
                                        "only while it runs."));
    }
    m_status->setVisible(!m_status->text().isEmpty());

    m_add->setObjectName(QStringLiteral("AddTask"));
    m_delete->setObjectName(QStringLiteral("DeleteTasks"));
    m_edit->setObjectName(QStringLiteral("EditTask"));
    auto *exit = new QPushButton(app.Translate("E&xit", kTitleBuffer), this);
    exit->setObjectName(QStringLiteral("Exit"));
    connect(m_add, &QPushButton::clicked, this, &ScheduleDialog::addTask);
    connect(m_delete, &QPushButton::clicked, this, &ScheduleDialog::deleteTasks);
    connect(m_edit, &QPushButton::clicked, this, &ScheduleDialog::editTask);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : { m_add, m_delete, m_edit, exit })
        buttons->addWidget(button);
    buttons->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(m_tasks, 1);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(m_status);
    resize(660, 320);

    fillTaskList();
}

void ScheduleDialog::fillTaskList()
{
    m_tasks->clear();
    QString error;
    // A load failure is shown only while Add is enabled, that is when crontab was found, so the
    // missing-crontab note is not followed by an error box. On failure the list stays empty.
    if (!m_scheduler.load(&error)) {
        if (m_add->isEnabled())
            m_app.dialogs().message(error);
        return;
    }
    // Rows come from taskRows with the current time, from which the next-run column is worked out;
    // the schedule text is also set as a tooltip for the narrow column.
    for (const TaskRow &row : taskRows(m_scheduler, m_app.translator(), QDateTime::currentDateTime())) {
        auto *item = new QTreeWidgetItem(m_tasks, { row.name, row.schedule, row.nextRun });
        item->setToolTip(ScheduleColumn, row.schedule);
    }
}

QList<int> ScheduleDialog::selectedRows() const
{
    QList<int> rows;
    // Scanning by index yields the rows top to bottom; deleteTasks relies on this ascending order.
    for (int row = 0; row < m_tasks->topLevelItemCount(); ++row)
        if (m_tasks->topLevelItem(row)->isSelected())
            rows.append(row);
    return rows;
}

void ScheduleDialog::addTask()
{
    // The proposed name comes from defaultTaskName, given the translated product name and the
    // names of the existing tasks.
    TaskSettingsDialog settings(m_app, m_scheduler, TaskSettingsDialog::NewTask,
                                defaultTaskName(m_app.Translate("Vexora Professional", kTitleBuffer),
                                                m_scheduler.taskNames()),
                                currentUserName(), {}, this);
    if (settings.exec() != QDialog::Accepted)
        return;
    CScheduledTask task(m_scheduler);
    task.application = m_scheduler.environment().program;
    task.parameters = formatAutoRunOption(settings.selectedProjects());
    task.user = currentUserName();
    // Weekly from this minute on, until the user sets the real time.
    const QDateTime now = QDateTime::currentDateTime();
    // Seconds are dropped from the current time. For example, 14:37:52 becomes 14:37:00 today,
    // repeated weekly.
    task.time = { QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())), {}, Weekly };
    QString error;
    // A failed save skips the properties page, but the list is still refilled below.
    if (!task.SaveTask(settings.taskName(), false, &error)) {
        m_app.dialogs().message(error);
    } else {
        TaskPropertiesDialog page(m_app, m_scheduler, settings.taskName(), TaskPropertiesDialog::SchedulePage, this);
        // The schedule page opens only if it could load the newly saved task.
        if (page.loaded())
            page.exec();
    }
    fillTaskList();
}

void ScheduleDialog::deleteTasks()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_app.dialogs().message(m_app.Translate("No item is selected") + QLatin1Char('!'));
        return;
    }
    const QString question = QStringLiteral("%1? %2.").arg(m_app.Translate("Are you sure to delete selected items"),
                                                          m_app.Translate("This operation is not undoable"));
    if (m_app.dialogs().question(question) != Answer::Yes)
        return;
    // Rows are deleted from the bottom up so that taking a row does not shift the indexes still to
    // come. For rows 1 and 3, row 3 goes first and row 1 keeps its index. The first failure stops
    // the loop: rows already deleted stay gone and the rest remain. The list is not reloaded
    // afterwards.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        QString error;
        if (!CScheduledTask(m_scheduler).DeleteTask(m_tasks->topLevelItem(*row)->text(NameColumn), &error)) {
            m_app.dialogs().message(error);
            break;
        }
        delete m_tasks->takeTopLevelItem(*row);
    }
}

void ScheduleDialog::editTask()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_app.dialogs().message(m_app.Translate("No item is selected") + QLatin1Char('!'));
        return;
    }
    // Only the first selected row is edited.
    const QString name = m_tasks->topLevelItem(rows.front())->text(NameColumn);
    CScheduledTask task(m_scheduler);
    QString error;
    // When the task cannot be loaded, the list is refilled from the scheduler before returning.
    if (!task.LoadTask(name, &error)) {
        m_app.dialogs().message(error);
        fillTaskList();
        return;
    }
    // The projects follow the first ":" of the option, as the command line reads them.
    const qsizetype colon = task.parameters.indexOf(QLatin1Char(':'));
    // Everything after the first colon is parsed, so "x:one:two" passes "one:two". Parameters with
    // no colon give an empty list.
    const AutoRunList listed = parseAutoRunList(colon < 0 ? QString() : task.parameters.mid(colon + 1));
    TaskSettingsDialog settings(m_app, m_scheduler, TaskSettingsDialog::EditTask, name, task.user, listed, this);
    if (settings.exec() == QDialog::Accepted) {
        // Only the parameters change; the task's time and user are written back as loaded.
        task.parameters = formatAutoRunOption(settings.selectedProjects());
        if (!task.UpdateTask(name, &error))
            m_app.dialogs().message(error);
    }
    // The list is refilled even when the settings dialog is cancelled.
    fillTaskList();
}

} // namespace vexora
