/*
 * Shows a task's projects, its name and the account it runs under. The constructor lists each
 * subfolder of the projects folder as a checkable row, ticking it and filling in its password for
 * every node of `selected` with that name; selectedProjects() reads the ticked rows back. The Edit
 * Time and Edit Settings buttons, enabled only when editing an existing task, open a
 * TaskPropertiesDialog on the matching page for the name in the name field. Opening the schedule
 * page sets the flag that schedulePageOpened() reports. accept() checks a new task's name before
 * closing.
 */
#include "shell/TaskSettingsDialog.h"

#include "app/Dialogs.h"
#include "app/VexoraApp.h"
#include "platform/FileSystem.h"
#include "schedule/ScheduledTask.h"
#include "shell/TaskPropertiesDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vexora {

namespace {

// Column indices of the project table, in the order of the header labels.
enum Column { ProjectColumn, PasswordColumn };

// The password column shows dots, and its editor hides what is typed.
class PasswordDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Each edit of a password cell gets a fresh line edit in password mode, so typed characters
    // are masked while editing.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setEchoMode(QLineEdit::Password);
        return editor;
    }
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        // One bullet per character of the stored text, so only the length shows; an empty password
        // shows nothing.
        return QString(value.toString().size(), QChar(0x2022));
    }
};

} // namespace

TaskSettingsDialog::TaskSettingsDialog(VexoraApp &app, schedule::TaskScheduler &scheduler, Mode mode,
                                       const QString &taskName, const QString &user, const AutoRunList &selected,
                                       QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_scheduler(scheduler)
    , m_mode(mode)
    , m_projects(new QTableWidget(this))
    , m_name(new QLineEdit(taskName, this))
    , m_user(new QLineEdit(user, this))
    , m_password(new QLineEdit(this))
    , m_editTime(new QPushButton(app.Translate("&Edit Time", kTitleBuffer), this))
    , m_editSettings(new QPushButton(app.Translate("Edit &Settings", kTitleBuffer), this))
{
    setObjectName(QStringLiteral("TaskSettingsDialog"));
    setWindowTitle(app.Translate("Schedule Task Settings", kTitleBuffer));

    m_projects->setObjectName(QStringLiteral("TaskProjects"));
    m_projects->setColumnCount(2);
    m_projects->setHorizontalHeaderLabels(
        { app.Translate("Project", kTitleBuffer), app.Translate("Password", kTitleBuffer) });
    m_projects->horizontalHeader()->resizeSection(ProjectColumn, 120);
    m_projects->horizontalHeader()->resizeSection(PasswordColumn, 80);
    // The last section stretches, so the password column's width follows the table's.
    m_projects->horizontalHeader()->setStretchLastSection(true);
    m_projects->verticalHeader()->hide();
    // Each row is one text line high plus 8 pixels.
    m_projects->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    m_projects->setShowGrid(true);
    m_projects->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only password cells can be edited, because the project items are created without
    // Qt::ItemIsEditable; any key typed on a selected password cell starts editing.
    m_projects->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_projects->setItemDelegateForColumn(PasswordColumn, new PasswordDelegate(m_projects));
    // One row per subfolder of the projects folder. A name in `selected` without a folder gets no
    // row, so selectedProjects() drops it.
    const QStringList projects = fs::subFolders(app.settings().ProjectsDir);
    m_projects->setRowCount(int(projects.size()));
    for (int row = 0; row < projects.size(); ++row) {
        auto *project = new QTableWidgetItem(projects[row]);
        project->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        project->setCheckState(Qt::Unchecked);
        auto *password = new QTableWidgetItem;
        // Every matching node is applied, so with duplicate names in `selected` the last one's
        // password wins.
        for (const TASKPROJECTSNODE &node : selected) {
            if (node.name == projects[row]) {
                project->setCheckState(Qt::Checked);
                password->setText(node.password);
            }
        }
        m_projects->setItem(row, ProjectColumn, project);
        m_projects->setItem(row, PasswordColumn, password);
    }

    auto *projectsBox = new QGroupBox(app.Translate("Select Projects", kTitleBuffer), this);
    auto *projectsLayout = new QVBoxLayout(projectsBox);
    auto *projectsHint = new QLabel(app.Translate("Select the projects you want to index automatically, and "
                                                  "input password for protected projects")
                                        + QLatin1Char('.'),
                                    projectsBox);
    projectsHint->setWordWrap(true);
    projectsLayout->addWidget(projectsHint);
    projectsLayout->addWidget(m_projects);

    m_name->setObjectName(QStringLiteral("TaskName"));
    // An existing task keeps its name; only a new task's name can be typed.
    m_name->setReadOnly(mode == EditTask);
    auto *nameRow = new QFormLayout;
    nameRow->addRow(app.Translate("Task Name") + QLatin1Char(':'), m_name);

    // A crontab belongs to one user: the task runs as the user who made it,
    // logged in or not, and needs no password for that.
    auto *userBox = new QGroupBox(app.Translate("Run task under user", kTitleBuffer), this);
    auto *userHint = new QLabel(app.Translate("Specify user name and password to run the task under a specify "
                                              "user account even not logged in")
                                    + QLatin1Char('.'),
                                userBox);
    userHint->setWordWrap(true);
    m_user->setObjectName(QStringLiteral("TaskUser"));
    // Neither account field can be changed; the user passed in is only shown.
    m_user->setReadOnly(true);
    m_password->setObjectName(QStringLiteral("TaskPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setEnabled(false);
    auto *userForm = new QFormLayout(userBox);
    userForm->addRow(userHint);
    userForm->addRow(app.Translate("User Name") + QLatin1Char(':'), m_user);
    userForm->addRow(app.Translate("Password") + QLatin1Char(':'), m_password);

    m_editTime->setObjectName(QStringLiteral("EditTime"));
    m_editSettings->setObjectName(QStringLiteral("EditSettings"));
    // The task pages read the task from the scheduler by name, which only an existing task has, so
    // both buttons stay disabled for a new task.
    m_editTime->setEnabled(mode == EditTask);
    m_editSettings->setEnabled(mode == EditTask);
    connect(m_editTime, &QPushButton::clicked, this, [this] {
        // Set before the page opens, and kept even if the page is cancelled or the task cannot be
        // loaded.
        m_schedulePageOpened = true;
        showTaskPage(TaskPropertiesDialog::SchedulePage);
    });
    connect(m_editSettings, &QPushButton::clicked, this,
            [this] { showTaskPage(TaskPropertiesDialog::SettingsPage); });
    auto *help = new QPushButton(app.Translate("&Help", kTitleBuffer), this);
    help->setObjectName(QStringLiteral("Help"));
    connect(help, &QPushButton::clicked, this, [this] {
        // The help page is looked up as schedule.html in the folder that holds the main help file.
        m_app.dialogs().openExternal(QFileInfo(m_app.folders().helpFile).absolutePath()
                                     + QStringLiteral("/schedule.html"));
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(app.Translate("Cancel", kTitleBuffer));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_editTime);
    buttonRow->addWidget(m_editSettings);
    buttonRow->addWidget(help);
    buttonRow->addStretch();
    buttonRow->addWidget(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(projectsBox, 1);
    layout->addLayout(nameRow);
    layout->addWidget(userBox);
    layout->addLayout(buttonRow);
    resize(460, 480);
}

QString TaskSettingsDialog::taskName() const
{
    return m_name->text();
}

// Rows are walked in table order, which is the order of the projects folder listing. An empty
// password cell gives an empty password.
AutoRunList TaskSettingsDialog::selectedProjects() const
{
    AutoRunList projects;
    for (int row = 0; row < m_projects->rowCount(); ++row) {
        // Every row was given both items in the constructor, so item() returns an item here for
        // each row.
        if (m_projects->item(row, ProjectColumn)->checkState() != Qt::Checked)
            continue;
        TASKPROJECTSNODE node;
        node.name = m_projects->item(row, ProjectColumn)->text();
        node.password = m_projects->item(row, PasswordColumn)->text();
        projects.push_back(node);
    }
    return projects;
}

void TaskSettingsDialog::accept()
{
    // Only a new task's name is checked, since an edited task's name field is read-only. A
    // non-empty problem keeps the dialog open with the focus on the name.
    if (m_mode == NewTask) {
        const QString problem = schedule::taskNameProblem(taskName(), m_app.translator());
        if (!problem.isEmpty()) {
            m_app.dialogs().message(problem);
            m_name->setFocus();
            return;
        }
    }
    QDialog::accept();
}

void TaskSettingsDialog::showTaskPage(int page)
{
    // Runs modally with this dialog as parent. When the task cannot be read the page has already
    // told the user, so it is not shown.
    TaskPropertiesDialog dialog(m_app, m_scheduler, taskName(), TaskPropertiesDialog::Page(page), this);
    if (dialog.loaded())
        dialog.exec();
}

} // namespace vexora
