/*
 * Drives the schedule dialog, the task settings dialog and the task properties dialog against a
 * fixture application with three projects and a fake crontab. The fixture's SetUp makes the
 * projects and starts the application. Each test then makes tasks either through the dialogs or
 * through addTask, which saves a CScheduledTask through a TaskScheduler built from the same
 * environment the dialogs receive. Results are checked in three places: the rows of the dialog's
 * task list, the table held by the fake crontab, and the per-task .list file in the environment's
 * list folder. Modal dialogs are answered by onModalDialog callbacks, which must be registered
 * before the call that opens them.
 */
#include "platform/Crontab.h"
#include "shell/ScheduleDialog.h"
#include "shell/TaskPropertiesDialog.h"
#include "shell/TaskSettingsDialog.h"
#include "support/AppFixture.h"
#include "support/FakeCrontab.h"
#include "support/ModalDialogs.h"
#include "support/PageTesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::schedule;
using namespace vexora::test;

namespace {

// The dialogs over a whole application, three projects, and a stand-in crontab.
class ScheduleWindow : public ::testing::Test
{
protected:
    // The projects are made before startUp, so the task settings dialog later lists exactly these
    // three rows, with alpha first.
    void SetUp() override
    {
        for (const char *name : { "alpha", "beta", "gamma" })
            f.makeProject(QLatin1String(name));
        f.app->startUp(CCommandLineInfoEx::parse({}));
    }

    // Every dialog and scheduler in these tests is built from this one environment, so the list
    // files and log paths the tests read back are the ones the code under test writes.
    TaskEnvironment environment() const
    {
        TaskEnvironment e;
        e.program = QStringLiteral(VEXORA_TEST_BINARY);
        e.variables = { { QStringLiteral("VEXORA_HOME"), f.folders.userFolder } };
        // The list folder ends in a slash, so listFile can append the task name directly.
        e.listFolder = f.folders.dataFolder + QStringLiteral("Tasks/");
        e.logFolder = f.home() + QStringLiteral("/user/Logs/");
        return e;
    }

    // A task made as the Add button makes it, at a known time.
    void addTask(const QString &name, const AutoRunList &projects, const TaskTime &time)
    {
        // Saves through the same scheduler and task types the dialogs use. A failed SaveTask
        // aborts the calling test and prints the returned error text.
        TaskScheduler scheduler(environment());
        CScheduledTask task(scheduler);
        task.application = QStringLiteral(VEXORA_TEST_BINARY);
        // The projects are written as the auto-run option, which the edit test later reads back as
        // ticked rows. A name that matches no project, such as "removed since", is still written
        // here.
        task.parameters = formatAutoRunOption(projects);
        task.time = time;
        QString error;
        ASSERT_TRUE(task.SaveTask(name, true, &error)) << error.toStdString();
    }

    // Reads the per-task file of project options, named after the task with a .list suffix.
    QByteArray listFile(const QString &task) const
    {
        return readFile(environment().listFolder + task + QStringLiteral(".list"));
    }

    // Returns the name, schedule and next-run columns of a top-level item, or an empty list when
    // the index is past the end, so a comparison fails instead of dereferencing null.
    static QStringList row(QTreeWidget *list, int index)
    {
        const QTreeWidgetItem *item = list->topLevelItem(index);
        return item ? QStringList({ item->text(0), item->text(1), item->text(2) }) : QStringList();
    }

    // Declared before the fixture, so it is constructed before the application and destroyed after
    // it.
    FakeCrontab crontab;
    AppFixture f;
    // Start dates are set to tomorrow so the first run lies ahead of the test. Tests compare
    // against its ISO form and its day of month.
    const QDate tomorrow = QDate::currentDate().addDays(1);
};

} // namespace

// Add opens the settings dialog first, and the properties page for the new task follows. Both are
// answered by nested onModalDialog callbacks registered before addTask runs.
TEST_F(ScheduleWindow, AddAsksForTheProjectsThenForTheTime)
{
    ScheduleDialog dialog(*f.app, environment());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Schedule Automatic Indexing");
    auto *list = child<QTreeWidget>(&dialog, "TaskList");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->headerItem()->text(0), "Name");
    EXPECT_EQ(list->headerItem()->text(1), "Schedule");
    EXPECT_EQ(list->headerItem()->text(2), "Next Run Time");
    EXPECT_EQ(list->header()->sectionSize(0), 220);

    // These flags are set inside the callbacks to prove that each modal dialog really opened.
    bool settingsShown = false, timeShown = false;
    onModalDialog<TaskSettingsDialog>([&](TaskSettingsDialog *settings) {
        settingsShown = true;
        EXPECT_EQ(settings->windowTitle(), "Schedule Task Settings");
        // A new task gets a numbered default name, starting at Task1.
        EXPECT_EQ(child<QLineEdit>(settings, "TaskName")->text(), "Vexora Professional Task1");
        EXPECT_FALSE(child<QLineEdit>(settings, "TaskName")->isReadOnly());
        // For a task that is not saved yet, the time and settings buttons are disabled.
        EXPECT_FALSE(child<QPushButton>(settings, "EditTime")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(settings, "EditSettings")->isEnabled());
        EXPECT_EQ(child<QLineEdit>(settings, "TaskUser")->text(), currentUserName());
        auto *projects = child<QTableWidget>(settings, "TaskProjects");
        ASSERT_EQ(projects->rowCount(), 3);
        EXPECT_EQ(projects->horizontalHeaderItem(0)->text(), "Project");
        EXPECT_EQ(projects->horizontalHeaderItem(1)->text(), "Password");
        EXPECT_EQ(projects->item(0, 0)->text(), "alpha");
        // Every project starts unticked for a new task.
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(projects->item(row, 0)->checkState(), Qt::Unchecked);
        // Gamma is ticked before alpha, and alpha gets a password containing a comma and a space.
        // The list file checked below shows both the ordering and the quoting.
        projects->item(2, 0)->setCheckState(Qt::Checked);
        projects->item(0, 0)->setCheckState(Qt::Checked);
        projects->item(0, 1)->setText(QStringLiteral("pw, one"));
        // A name that cannot be a task's keeps the dialog open.
        child<QLineEdit>(settings, "TaskName")->setText(QStringLiteral("a/b"));
        settings->accept();
        EXPECT_TRUE(settings->isVisible());
        ASSERT_FALSE(f.dialogs.messages.empty());
        EXPECT_TRUE(f.dialogs.messages.back().text.startsWith("A task name cannot"));
        // The valid name is restored before the real accept below.
        child<QLineEdit>(settings, "TaskName")->setText(QStringLiteral("Vexora Professional Task1"));

        // Then the task's schedule page, to set the real time.
        onModalDialog<TaskPropertiesDialog>([&](TaskPropertiesDialog *page) {
            timeShown = true;
            EXPECT_EQ(page->windowTitle(), "Vexora Professional Task1");
            EXPECT_EQ(child<QTabWidget>(page, "")->currentIndex(), 0);
            auto *frequency = child<QComboBox>(page, "Frequency");
            EXPECT_EQ(frequency->currentText(), "Weekly");
            // Index 1 of Frequency gives a daily schedule, as the "every day" summary confirms.
            frequency->setCurrentIndex(1);
            child<QTimeEdit>(page, "StartTime")->setTime(QTime(2, 30));
            child<QDateEdit>(page, "StartDate")->setDate(tomorrow);
            // The summary label updates as the time and date fields change, before OK is pressed.
            EXPECT_TRUE(child<QLabel>(page, "ScheduleSummary")->text().startsWith("At 02:30 every day, starting "));
            page->accept();
        });
        // The nested handler above is already registered when this accept runs, so it is in place
        // when the properties page opens.
        settings->accept();
    });
    dialog.addTask();
    EXPECT_TRUE(settingsShown);
    EXPECT_TRUE(timeShown);

    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QString day = tomorrow.toString(Qt::ISODate);
    // Next Run Time is the start time with seconds, then the ISO date of tomorrow.
    EXPECT_EQ(row(list, 0), QStringList({ "Vexora Professional Task1", "At 02:30 every day, starting " + day,
                                          "02:30:00 " + day }));
    const QByteArray table = crontab.table();
    // Daily at 02:30 becomes the cron fields "30 2 * * *" (minute, then hour). The command then
    // begins with a shell test on the date.
    EXPECT_TRUE(table.startsWith("30 2 * * * [ \"$(date")) << table.toStdString();
    // The password is written only to the .list file and never appears in the crontab line.
    EXPECT_FALSE(table.contains("pw, one"));
    // The list file holds "-i:" and then comma-separated quoted entries, with "name:password"
    // where a password is set. Alpha comes before gamma even though gamma was ticked first, so
    // entries follow the project order, not the tick order.
    EXPECT_EQ(listFile(QStringLiteral("Vexora Professional Task1")), "-i:\"alpha:pw, one\",\"gamma\"\n");

    // The next task takes the next number; Cancel adds nothing.
    onModalDialog<TaskSettingsDialog>([&](TaskSettingsDialog *settings) {
        // Task1 now exists, so the next default name is Task2.
        EXPECT_EQ(child<QLineEdit>(settings, "TaskName")->text(), "Vexora Professional Task2");
        settings->reject();
    });
    dialog.addTask();
    EXPECT_EQ(list->topLevelItemCount(), 1);
    // Cancelling leaves the crontab byte for byte as it was.
    EXPECT_EQ(crontab.table(), table);
}

TEST_F(ScheduleWindow, EditShowsTheTasksProjectsAndChangesOnlyThem)
{
    // A weekly task at 03:00 tomorrow with three projects: alpha with a password, gamma without
    // one, and one name that is not among the fixture's projects.
    addTask(QStringLiteral("Nightly"),
            { { QStringLiteral("alpha"), QStringLiteral("pw1") }, { QStringLiteral("gamma"), {} },
              { QStringLiteral("removed since"), {} } },
            { QDateTime(tomorrow, QTime(3, 0)), {}, Weekly });
    // This snapshot proves that editing the projects leaves the cron line untouched.
    const QByteArray table = crontab.table();
    ScheduleDialog dialog(*f.app, environment());
    dialog.show();
    auto *list = child<QTreeWidget>(&dialog, "TaskList");
    ASSERT_EQ(list->topLevelItemCount(), 1);

    // Without a selection there is nothing to edit.
    dialog.editTask();
    ASSERT_FALSE(f.dialogs.messages.empty());
    EXPECT_EQ(f.dialogs.messages.back().text, "No item is selected!");

    list->topLevelItem(0)->setSelected(true);
    bool shown = false;
    onModalDialog<TaskSettingsDialog>([&](TaskSettingsDialog *settings) {
        shown = true;
        // When an existing task is edited, its name cannot be changed.
        EXPECT_TRUE(child<QLineEdit>(settings, "TaskName")->isReadOnly());
        EXPECT_EQ(child<QLineEdit>(settings, "TaskName")->text(), "Nightly");
        EXPECT_TRUE(child<QPushButton>(settings, "EditTime")->isEnabled());
        auto *projects = child<QTableWidget>(settings, "TaskProjects");
        ASSERT_EQ(projects->rowCount(), 3);
        // Rows follow the project order alpha, beta, gamma. Alpha and gamma are ticked from the
        // list file, and alpha's password is filled in.
        EXPECT_EQ(projects->item(0, 0)->checkState(), Qt::Checked);
        EXPECT_EQ(projects->item(0, 1)->text(), "pw1");
        EXPECT_EQ(projects->item(1, 0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(projects->item(2, 0)->checkState(), Qt::Checked);
        // Gamma is swapped for beta before OK.
        projects->item(2, 0)->setCheckState(Qt::Unchecked);
        projects->item(1, 0)->setCheckState(Qt::Checked);
        settings->accept();
    });
    dialog.editTask();
    EXPECT_TRUE(shown);
    // The project that no longer exists is dropped; the line stays as it was.
    EXPECT_EQ(listFile(QStringLiteral("Nightly")), "-i:\"alpha:pw1\",\"beta\"\n");
    EXPECT_EQ(crontab.table(), table);
}

TEST_F(ScheduleWindow, TheTaskPagesChangeTheTimeAndTheSettings)
{
    addTask(QStringLiteral("Nightly"), { { QStringLiteral("alpha"), {} } },
            { QDateTime(tomorrow, QTime(3, 0)), {}, Weekly });
    TaskScheduler scheduler(environment());

    {
        // Opening at SettingsPage selects the second tab, index 1.
        TaskPropertiesDialog page(*f.app, scheduler, QStringLiteral("Nightly"), TaskPropertiesDialog::SettingsPage);
        ASSERT_TRUE(page.loaded());
        EXPECT_EQ(child<QTabWidget>(&page, "")->currentIndex(), 1);
        // A task saved by addTask carries a 72-hour time limit, shown as a ticked box.
        EXPECT_TRUE(child<QCheckBox>(&page, "HasTimeLimit")->isChecked());
        EXPECT_EQ(child<QSpinBox>(&page, "TimeLimitHours")->value(), 72);
        // The log file is the environment's log folder plus the task name and ".log".
        EXPECT_EQ(child<QLineEdit>(&page, "LogFile")->text(), environment().logFolder + "Nightly.log");
        child<QCheckBox>(&page, "HasTimeLimit")->setChecked(false);
        // Frequency index 3 gives fields built from the start date's day of month, as the check
        // after OK shows.
        child<QComboBox>(&page, "Frequency")->setCurrentIndex(3);
        child<QCheckBox>(&page, "HasEndDate")->setChecked(true);
        // A last day before the first is refused.
        child<QDateEdit>(&page, "EndDate")->setDate(tomorrow.addDays(-2));
        // An end date two days before tomorrow is rejected with a message, and the page stays
        // open.
        page.accept();
        EXPECT_EQ(f.dialogs.messages.back().text, "The end date must not be before the start date.");
        child<QDateEdit>(&page, "EndDate")->setDate(QDate(2099, 12, 31));
        // A far end date is accepted, and the page writes the task back to the crontab.
        page.accept();
    }
    // The scheduler is reloaded so it reads what the page wrote rather than its earlier state.
    ASSERT_TRUE(scheduler.load(nullptr));
    const TaskEntry entry = *scheduler.find(QStringLiteral("Nightly"));
    // For example, a start date on the 14th gives "0 3 14 * *".
    EXPECT_EQ(entry.fields, QStringLiteral("0 3 %1 * *").arg(tomorrow.day()).toLatin1());
    EXPECT_EQ(entry.until, QDate(2099, 12, 31));
    // Unticking the time limit is stored as 0 hours.
    EXPECT_EQ(entry.hoursLimit, 0);

    // Times written by hand are shown as they are and kept on OK.
    QByteArray table = crontab.table();
    // Hand-written fields replace the generated ones directly in the fake crontab.
    table.replace(entry.fields, "*/30 6-22 * * 1-5");
    crontab.setTable(table);
    {
        TaskPropertiesDialog page(*f.app, scheduler, QStringLiteral("Nightly"), TaskPropertiesDialog::SchedulePage);
        EXPECT_EQ(child<QLabel>(&page, "ScheduleSummary")->text(),
                  "The times of this task were written by hand: */30 6-22 * * 1-5");
        // The limit is set before its box is ticked, and both are stored on OK.
        child<QSpinBox>(&page, "TimeLimitHours")->setValue(5);
        child<QCheckBox>(&page, "HasTimeLimit")->setChecked(true);
        page.accept();
    }
    // The only change is "timeout 5h " before the quoted program. The hand-written fields survive
    // unchanged.
    EXPECT_EQ(crontab.table(),
              QByteArray(table).replace("'" + QByteArray(VEXORA_TEST_BINARY), "timeout 5h '" VEXORA_TEST_BINARY));
}

TEST_F(ScheduleWindow, DeleteAsksFirstAndRemovesTheSelectedTasks)
{
    // An unrelated crontab line that must survive deletion.
    crontab.setTable("0 5 * * * /usr/bin/backup\n");
    for (const char *name : { "One", "Two", "Three" })
        addTask(QLatin1String(name), {}, { QDateTime(tomorrow, QTime(3, 0)), {}, Daily });
    ScheduleDialog dialog(*f.app, environment());
    dialog.show();
    auto *list = child<QTreeWidget>(&dialog, "TaskList");
    ASSERT_EQ(list->topLevelItemCount(), 3);

    // With nothing selected, a message is shown and no confirmation question is asked.
    dialog.deleteTasks();
    EXPECT_EQ(f.dialogs.messages.back().text, "No item is selected!");
    EXPECT_TRUE(f.dialogs.questions.isEmpty());

    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    // The scripted answer No leaves all three tasks in place.
    f.dialogs.answers = { Answer::No };
    dialog.deleteTasks();
    ASSERT_EQ(f.dialogs.questions.size(), 1);
    EXPECT_EQ(f.dialogs.questions[0], "Delete the selected items? This operation is not undoable.");
    EXPECT_EQ(list->topLevelItemCount(), 3);

    // Yes removes the selected One and Three and keeps Two.
    f.dialogs.answers = { Answer::Yes };
    dialog.deleteTasks();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Two");
    const QByteArray table = crontab.table();
    EXPECT_TRUE(table.startsWith("0 5 * * * /usr/bin/backup\n"));
    // Two newlines means the backup line plus a single line for Two, which ends with a marker
    // naming the task.
    EXPECT_EQ(table.count('\n'), 2);
    EXPECT_TRUE(table.endsWith("# vexora-task Two\n"));
}

TEST_F(ScheduleWindow, TheDialogSaysWhenCronIsMissingOrNotRunning)
{
    {
        ScheduleDialog dialog(*f.app, environment());
        auto *status = child<QLabel>(&dialog, "CronStatus");
        // When crontab is found, Add stays enabled whatever the daemon state.
        EXPECT_TRUE(child<QPushButton>(&dialog, "AddTask")->isEnabled());
        // The daemon of the machine that runs the tests may or may not run.
        EXPECT_EQ(status->text().startsWith("The cron service does not run"), !cronDaemonRunning());
    }
    // PATH is pointed at the home folder, where no crontab program lies, and is restored right
    // after construction so the rest of the process sees the normal PATH. The dialog checks for
    // the program while it is being built.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(f.home()).constData());
    ScheduleDialog dialog(*f.app, environment());
    qputenv("PATH", path);
    EXPECT_EQ(child<QLabel>(&dialog, "CronStatus")->text(),
              "The program crontab was not found: install the cron package to schedule indexing.");
    // Without the program, tasks cannot be added.
    EXPECT_FALSE(child<QPushButton>(&dialog, "AddTask")->isEnabled());
    // Nothing to read is no error to show.
    EXPECT_TRUE(f.dialogs.messages.empty());
}
