/*
 * Builds the Language Manage window around a LanguageManager it owns and keeps the list widget in
 * step with that manager. The manager holds the list and the selection: every button goes through
 * run(), which performs one manager command and then rebuilds the widget from the manager's list
 * and selection. Selection changes flow the other way. selectionChanged copies the selected rows
 * into the manager, and showPath shows the file path of the entry in focus. Apply is the one
 * button that does not go through run(); instead it sets the window's texts again.
 */
#include "shell/LanguageManageDialog.h"

#include "app/VexoraApp.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vexora {

// The manager is built from the same app object the dialog keeps, so both read the same language
// folder and settings.
LanguageManageDialog::LanguageManageDialog(VexoraApp &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_manager(app)
{
    setObjectName(QStringLiteral("LanguageManageDialog"));
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("DescriptionLabel"));
    m_description->setWordWrap(true);
    m_listLabel = new QLabel(this);
    m_listLabel->setObjectName(QStringLiteral("ListLabel"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("LanguageList"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listLabel->setBuddy(m_list);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("PathField"));
    m_path->setReadOnly(true);

    // The eight buttons are made in one loop in this order, which is also their top-to-bottom
    // order in the column; the stretch below keeps them packed at the top.
    auto *buttons = new QVBoxLayout;
    for (QPushButton **button :
        { &m_add, &m_delete, &m_edit, &m_rename, &m_copyTo, &m_openFolder, &m_apply, &m_exit }) {
        *button = new QPushButton(this);
        // Enter in the list must not run a command.
        (*button)->setAutoDefault(false);
        buttons->addWidget(*button);
    }
    buttons->addStretch();
    m_add->setObjectName(QStringLiteral("AddButton"));
    m_delete->setObjectName(QStringLiteral("DeleteButton"));
    m_edit->setObjectName(QStringLiteral("EditButton"));
    m_rename->setObjectName(QStringLiteral("RenameButton"));
    m_copyTo->setObjectName(QStringLiteral("CopyToButton"));
    m_openFolder->setObjectName(QStringLiteral("OpenFolderButton"));
    m_apply->setObjectName(QStringLiteral("ApplyButton"));
    m_exit->setObjectName(QStringLiteral("ExitButton"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_description, 0, 0, 1, 2);
    layout->addWidget(m_listLabel, 1, 0, 1, 2);
    layout->addWidget(m_list, 2, 0);
    layout->addLayout(buttons, 2, 1);
    layout->addWidget(m_path, 3, 0, 1, 2);

    connect(
        m_list, &QListWidget::itemSelectionChanged, this, &LanguageManageDialog::selectionChanged);
    connect(m_list, &QListWidget::currentRowChanged, this, &LanguageManageDialog::showPath);
    // Each command button passes a member pointer to run(), so after the command the list and path
    // are shown again from the manager.
    connect(m_add, &QPushButton::clicked, this, [this] { run(&LanguageManager::Add); });
    connect(m_delete, &QPushButton::clicked, this, [this] { run(&LanguageManager::Delete); });
    connect(m_edit, &QPushButton::clicked, this, [this] { run(&LanguageManager::Edit); });
    connect(m_rename, &QPushButton::clicked, this, [this] { run(&LanguageManager::Rename); });
    connect(m_copyTo, &QPushButton::clicked, this, [this] { run(&LanguageManager::CopyTo); });
    connect(
        m_openFolder, &QPushButton::clicked, this, [this] { run(&LanguageManager::OpenFolder); });
    // Apply does not rebuild the list; it only sets the window's texts again through Translate
    // once the manager has applied.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        m_manager.Apply();
        retranslate();
    });
    connect(m_exit, &QPushButton::clicked, this, &QDialog::accept);

    // Texts come first, then the manager's list and selection; the window opens at 420 by 320
    // pixels.
    retranslate();
    showList();
    resize(420, 320);
}

// Punctuation and the "..." of the Add and Copy to buttons are appended after translation, so the
// translated strings never carry them.
void LanguageManageDialog::retranslate()
{
    setWindowTitle(m_app.Translate("Language Manage", kTitleBuffer));
    m_description->setText(
        m_app.Translate("Manage languages for the user interface of this program")
        + QLatin1Char('.'));
    m_listLabel->setText(m_app.Translate("Language list") + QLatin1Char(':'));
    m_add->setText(m_app.Translate("&Add", kTitleBuffer) + QStringLiteral("..."));
    m_delete->setText(m_app.Translate("&Delete", kTitleBuffer));
    m_edit->setText(m_app.Translate("&Edit", kTitleBuffer));
    m_rename->setText(m_app.Translate("&Rename", kTitleBuffer));
    m_copyTo->setText(m_app.Translate("&Copy to", kTitleBuffer) + QStringLiteral("..."));
    m_openFolder->setText(m_app.Translate("&Open Folder", kTitleBuffer));
    m_apply->setText(m_app.Translate("A&pply", kTitleBuffer));
    m_exit->setText(m_app.Translate("E&xit", kTitleBuffer));
}

void LanguageManageDialog::showList()
{
    {
        // Without the blocker, clearing and refilling the list would emit itemSelectionChanged for
        // each row selected here, and selectionChanged would write a half-built selection back
        // into the manager.
        const QSignalBlocker block(m_list);
        m_list->clear();
        m_list->addItems(m_manager.languages());
        const QList<int> &selected = m_manager.selected();
        // Each selected row must be a row of languages(), as item() gives null for any other row.
        for (const int row : selected)
            m_list->item(row)->setSelected(true);
        // NoUpdate moves focus to the first selected entry without changing the selection; with
        // rows 2 and 5 selected, row 2 gets focus.
        if (!selected.isEmpty())
            m_list->setCurrentRow(selected.constFirst(), QItemSelectionModel::NoUpdate);
    }
    // Called after the blocker ends, because the currentRowChanged that normally updates the path
    // was suppressed.
    showPath();
}

void LanguageManageDialog::selectionChanged()
{
    // The rows replace the manager's whole selection; with nothing selected the manager gets an
    // empty list.
    QList<int> rows;
    for (const QListWidgetItem *item : m_list->selectedItems())
        rows.append(m_list->row(item));
    m_manager.setSelected(std::move(rows));
    showPath();
}

void LanguageManageDialog::showPath()
{
    // The entry last clicked when it is selected, else the one the commands act on.
    const QList<int> &selected = m_manager.selected();
    // With rows 1 and 3 selected and focus on row 4, the path is that of row 1; with nothing
    // selected it is filePath(-1).
    int row = m_list->currentRow();
    if (!selected.contains(row))
        row = selected.isEmpty() ? -1 : selected.constFirst();
    m_path->setText(m_manager.filePath(row));
}

// The rebuild afterwards is needed because a command can add, remove or rename entries and change
// the manager's selection.
void LanguageManageDialog::run(void (LanguageManager::*command)())
{
    (m_manager.*command)();
    showList();
}

} // namespace vexora
