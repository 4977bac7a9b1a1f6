/*
 * Edits one scheduled task's times and its run limit. The constructor loads the scheduler, finds
 * the entry by name and fills the widgets from its time, or from a daily default at the current
 * hour when there is none. Each change to a schedule widget sets m_timeChanged and redraws the
 * summary through showSchedule. showSchedule builds a TaskTime from the widgets with time() and
 * asks for its next run. accept() reloads the crontab, applies the chosen time only if the entry
 * had a parsed time or the user changed one, writes the hour limit and saves; loaded() tells the
 * caller whether there was an entry to edit.
 */
#include "shell/TaskPropertiesDialog.h"

#include "app/Dialogs.h"
#include "app/VexoraApp.h"
#include "platform/TextEditor.h"
#include "schedule/ScheduledTask.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace vexora {

using namespace schedule;

namespace {

// Row i of the frequency box stands for frequency value i + 1 throughout this file, so this order
// must follow the schedule's frequency values.
constexpr const char *kFrequencies[] = { "Once", "Daily", "Weekly", "Monthly" };
// Hours shown in the limit box when the entry has no positive limit, or when no entry was found.
constexpr int kDefaultHours = 72;

} // namespace

TaskPropertiesDialog::TaskPropertiesDialog(VexoraApp &app, TaskScheduler &scheduler, const QString &name,
                                           Page page, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_scheduler(scheduler)
    , m_name(name)
    , m_tabs(new QTabWidget(this))
    , m_frequency(new QComboBox(this))
    , m_startTime(new QTimeEdit(this))
    , m_startDate(new QDateEdit(this))
    , m_hasEnd(new QCheckBox(this))
    , m_endDate(new QDateEdit(this))
    , m_summary(new QLabel(this))
    , m_hasLimit(new QCheckBox(this))
    , m_hours(new QSpinBox(this))
    , m_logFile(new QLineEdit(this))
    , m_openLog(new QPushButton(this))
{
    setObjectName(QStringLiteral("TaskPropertiesDialog"));
    setWindowTitle(name);
    // A failed load and a missing task both leave m_entry empty; the dialog is still built, and
    // loaded() lets the caller skip showing it.
    QString error;
    if (!m_scheduler.load(&error))
        m_app.dialogs().message(error);
    else if (!(m_entry = m_scheduler.find(name)))
        m_app.dialogs().message(QStringLiteral("There is no task named \"%1\".").arg(name));
    // An entry whose time() is empty leaves m_original unset too; showSchedule then reports that
    // entry's schedule as written by hand.
    m_original = m_entry ? m_entry->time() : std::nullopt;

    // The schedule page.
    auto *schedulePage = new QWidget(m_tabs);
    schedulePage->setObjectName(QStringLiteral("SchedulePage"));
    m_frequency->setObjectName(QStringLiteral("Frequency"));
    for (const char *frequency : kFrequencies)
        m_frequency->addItem(m_app.Translate(frequency, kTitleBuffer));
    m_startTime->setObjectName(QStringLiteral("StartTime"));
    m_startTime->setDisplayFormat(QStringLiteral("HH:mm"));
    for (QDateEdit *date : { m_startDate, m_endDate }) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
    }
    m_startDate->setObjectName(QStringLiteral("StartDate"));
    m_endDate->setObjectName(QStringLiteral("EndDate"));
    m_hasEnd->setObjectName(QStringLiteral("HasEndDate"));
    m_hasEnd->setText(m_app.Translate("End date:"));
    m_summary->setObjectName(QStringLiteral("ScheduleSummary"));
    m_summary->setWordWrap(true);
    auto *endRow = new QHBoxLayout;
    endRow->addWidget(m_hasEnd);
    endRow->addWidget(m_endDate, 1);
    auto *scheduleForm = new QFormLayout(schedulePage);
    scheduleForm->addRow(m_app.Translate("Schedule Task:"), m_frequency);
    scheduleForm->addRow(m_app.Translate("Start time:"), m_startTime);
    scheduleForm->addRow(m_app.Translate("Start date:"), m_startDate);
    scheduleForm->addRow(endRow);
    scheduleForm->addRow(m_summary);
    m_tabs->addTab(schedulePage, m_app.Translate("Schedule", kTitleBuffer));

    // The settings page.
    auto *settingsPage = new QWidget(m_tabs);
    settingsPage->setObjectName(QStringLiteral("SettingsPage"));
    m_hasLimit->setObjectName(QStringLiteral("HasTimeLimit"));
    m_hasLimit->setText(m_app.Translate("Stop the task if it runs for"));
    m_hours->setObjectName(QStringLiteral("TimeLimitHours"));
    m_hours->setRange(1, 999);
    auto *limitRow = new QHBoxLayout;
    limitRow->addWidget(m_hasLimit);
    limitRow->addWidget(m_hours);
    limitRow->addWidget(new QLabel(m_app.Translate("hours"), settingsPage));
    limitRow->addStretch();
    m_logFile->setObjectName(QStringLiteral("LogFile"));
    m_logFile->setReadOnly(true);
    m_openLog->setObjectName(QStringLiteral("OpenLog"));
    m_openLog->setText(m_app.Translate("Open &Log", kTitleBuffer));
    auto *logRow = new QHBoxLayout;
    logRow->addWidget(m_logFile, 1);
    logRow->addWidget(m_openLog);
    auto *settingsLayout = new QVBoxLayout(settingsPage);
    settingsLayout->addLayout(limitRow);
    settingsLayout->addWidget(new QLabel(m_app.Translate("Log file of the task's runs:"), settingsPage));
    settingsLayout->addLayout(logRow);
    settingsLayout->addStretch();
    m_tabs->addTab(settingsPage, m_app.Translate("Settings", kTitleBuffer));
    // Page values are 1 and 2, not tab indices, so they are mapped here; any value other than
    // SettingsPage opens the schedule tab.
    m_tabs->setCurrentIndex(page == SettingsPage ? 1 : 0);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(m_app.Translate("Cancel", kTitleBuffer));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);

    // A schedule written by hand is shown from now on, until it is changed here.
    const TaskTime time = m_original.value_or(
        TaskTime { QDateTime(QDate::currentDate(), QTime(QTime::currentTime().hour(), 0)), {}, Daily });
    // Frequency values count from 1 and combo rows from 0.
    m_frequency->setCurrentIndex(time.frequency - 1);
    m_startTime->setTime(time.start.time());
    m_startDate->setDate(time.start.date());
    m_hasEnd->setChecked(time.end.isValid());
    // With no end date, the end editor starts at the start date, so ticking the box offers that
    // day.
    m_endDate->setDate(time.end.isValid() ? time.end : time.start.date());
    // The limit box is ticked when the entry's limit is positive and also when there is no entry;
    // zero or less means no limit.
    m_hasLimit->setChecked(!m_entry || m_entry->hoursLimit > 0);
    m_hours->setValue(m_entry && m_entry->hoursLimit > 0 ? m_entry->hoursLimit : kDefaultHours);
    m_logFile->setText(m_entry ? m_entry->logFile : QString());
    m_logFile->setToolTip(m_logFile->text());
    m_logFile->setCursorPosition(0);
    setMinimumWidth(440);
    // Called before the signal connections below, so filling the widgets above does not set
    // m_timeChanged.
    showSchedule();

    // Any edit of a schedule widget marks the time as changed, which makes accept() write it even
    // over a hand-written schedule.
    const auto changed = [this] {
        m_timeChanged = true;
        showSchedule();
    };
    connect(m_frequency, &QComboBox::currentIndexChanged, this, changed);
    connect(m_startTime, &QTimeEdit::timeChanged, this, changed);
    connect(m_startDate, &QDateEdit::dateChanged, this, changed);
    connect(m_hasEnd, &QCheckBox::toggled, this, changed);
    connect(m_endDate, &QDateEdit::dateChanged, this, changed);
    // The hours box follows its checkbox. setEnabled below sets the starting state because the
    // connection is made after setChecked.
    connect(m_hasLimit, &QCheckBox::toggled, m_hours, &QWidget::setEnabled);
    m_hours->setEnabled(m_hasLimit->isChecked());
    connect(m_openLog, &QPushButton::clicked, this, [this] {
        openInTextEditor(m_logFile->text(), this,
                         [this](const QString &problem) { m_app.dialogs().message(problem); });
    });
}

// Builds the schedule from the widgets and drops the seconds of the start time. The end date is
// kept only when ticked and the frequency is not Once, so a single run never carries an end.
TaskTime TaskPropertiesDialog::time() const
{
    TaskTime time;
    time.frequency = m_frequency->currentIndex() + 1;
    const QTime at = m_startTime->time();
    time.start = QDateTime(m_startDate->date(), QTime(at.hour(), at.minute()));
    if (m_hasEnd->isChecked() && time.frequency != Once)
        time.end = m_endDate->date();
    return time;
}

// Refreshes enabled states and the summary text. While the entry's schedule is hand-written and
// untouched, the summary quotes the entry's raw fields, since the widgets then hold only the
// default.
void TaskPropertiesDialog::showSchedule()
{
    m_endDate->setEnabled(m_hasEnd->isChecked());
    // A single run has no end date, so the end checkbox is disabled for Once; its checked state
    // stays, and time() ignores it.
    m_hasEnd->setEnabled(m_frequency->currentIndex() + 1 != Once);
    // The open-log button is enabled only when the log file exists at the time of this call.
    m_openLog->setEnabled(QFileInfo::exists(m_logFile->text()));
    if (!m_original && !m_timeChanged && m_entry) {
        m_summary->setText(m_app.Translate("The times of this task were written by hand:") + QLatin1Char(' ')
                           + QString::fromUtf8(m_entry->fields));
        return;
    }
    const TaskTime shown = time();
    // When nextRunTime gives no value after the current time, the summary says the task will not
    // run again.
    const std::optional<QDateTime> next = nextRunTime(shown, QDateTime::currentDateTime());
    m_summary->setText(scheduleText(shown, m_app.translator()) + QLatin1Char('\n')
                       + (next ? m_app.Translate("Next run:") + QLatin1Char(' ')
                                     + next->toString(QStringLiteral("HH:mm:ss yyyy-MM-dd"))
                               : m_app.Translate("The task will not run again.")));
}

// Without a loaded entry, OK closes as Cancel. Otherwise it checks the dates, reloads the crontab,
// and closes only when put and save both succeed. Any failure shows the error and leaves the
// dialog open.
void TaskPropertiesDialog::accept()
{
    if (!m_entry) {
        QDialog::reject();
        return;
    }
    const TaskTime chosen = time();
    // Dates are compared only when an end is set; an end on the start day passes.
    if (chosen.end.isValid() && chosen.end < chosen.start.date()) {
        m_app.dialogs().message(m_app.Translate("The end date must not be before the start date."));
        return;
    }
    // The crontab is read again: it may have changed while the dialog was open.
    QString error;
    std::optional<TaskEntry> entry;
    // If load fails, error holds its message and entry stays empty; if load works but the task is
    // gone, the error is set here. Both reach the message at the end.
    if (m_scheduler.load(&error) && !(entry = m_scheduler.find(m_name)))
        error = QStringLiteral("There is no task named \"%1\".").arg(m_name);
    if (entry) {
        // Times written by hand stay as they are unless they were changed here.
        if (m_original || m_timeChanged)
            entry->setTime(chosen);
        // An unticked box writes 0, which the constructor reads back as no limit.
        entry->hoursLimit = m_hasLimit->isChecked() ? m_hours->value() : 0;
        // save runs only if put succeeded, and each one fills error on failure.
        if (m_scheduler.put(*entry, &error) && m_scheduler.save(&error)) {
            QDialog::accept();
            return;
        }
    }
    m_app.dialogs().message(error);
}

} // namespace vexora
