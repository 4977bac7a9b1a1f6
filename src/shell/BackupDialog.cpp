/*
 * Builds the project-and-folder controls that the backup dialog shares with the import dialog, and
 * the backup dialog that lays them out. makeProjectFolderControls creates the widgets and connects
 * every button to the ProjectFolderActions it is given. BackupDialog keeps its own copy of those
 * actions. Its result is read through choice() once accept() has let OK through.
 */
#include "shell/BackupDialog.h"

#include "platform/FileSystem.h"
#include "platform/Translator.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexora {

void fillTickList(QListWidget *list, const QStringList &names)
{
    list->clear();
    for (const QString &name : names) {
        // The constructor adds the item to the list. ItemIsUserCheckable lets the user tick it.
        auto *item = new QListWidgetItem(name, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

void setAllTicks(QListWidget *list, bool ticked)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QStringList tickedNames(const QListWidget *list)
{
    // Names come in list order; a list with nothing ticked gives an empty result.
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out.append(list->item(i)->text());
    return out;
}

ProjectFolderControls makeProjectFolderControls(QDialog *dialog, const Translator &translator,
                                                const ProjectFolderActions &actions)
{
    ProjectFolderControls c;
    c.list = new QListWidget(dialog);
    c.list->setObjectName(QStringLiteral("ProjectList"));
    c.folder = new QLineEdit(dialog);
    c.folder->setObjectName(QStringLiteral("FolderField"));
    // The lambdas below copy these pointers rather than use c, which is a local returned by value.
    // The actions, though, are captured by reference.
    QLineEdit *folder = c.folder;
    QListWidget *list = c.list;
    c.browse = new QPushButton(QStringLiteral("..."), dialog);
    c.browse->setObjectName(QStringLiteral("FolderBrowse"));
    QObject::connect(c.browse, &QPushButton::clicked, dialog, [&actions, folder] {
        // Without a folder browser the button does nothing. A cancelled choice (nullopt) keeps the
        // field's text.
        if (!actions.chooseFolder)
            return;
        if (const std::optional<QString> chosen = actions.chooseFolder(folder->text()))
            folder->setText(*chosen);
    });

    c.buttonColumn = new QVBoxLayout;
    // Each button is connected with the dialog as context, so its slot is dropped when the dialog
    // is destroyed.
    const auto addButton = [&](const char *caption, const QString &name, auto slot) {
        auto *button = new QPushButton(translator.Translate(caption, kTitleBuffer), dialog);
        button->setObjectName(name);
        QObject::connect(button, &QPushButton::clicked, dialog, slot);
        c.buttonColumn->addWidget(button);
    };
    addButton("&Select All", QStringLiteral("SelectAll"), [list] { setAllTicks(list, true); });
    addButton("&Clear All", QStringLiteral("ClearAll"), [list] { setAllTicks(list, false); });
    addButton("&Open Folder", QStringLiteral("OpenFolder"), [&actions, folder] {
        // A blank folder field opens nothing.
        if (actions.openFolder && !folder->text().trimmed().isEmpty())
            actions.openFolder(folder->text());
    });
    addButton("&Help", QStringLiteral("Help"), [&actions] {
        if (actions.help)
            actions.help();
    });
    c.buttonColumn->addStretch();

    c.okCancel = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(c.okCancel, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(c.okCancel, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return c;
}

BackupDialog::BackupDialog(const Translator &translator, const QStringList &projects,
    const QString &initialFolder, ProjectFolderActions actions, QWidget *parent)
    : QDialog(parent)
    , m_translator(translator)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("BackupDialog"));
    setWindowTitle(translator.Translate("Backup Projects", kTitleBuffer));

    // m_actions is passed rather than the moved-from parameter, because the buttons keep a
    // reference to it for as long as the dialog lives.
    const ProjectFolderControls c = makeProjectFolderControls(this, translator, m_actions);
    m_list = c.list;
    m_folder = c.folder;
    fillTickList(m_list, projects);
    m_folder->setText(initialFolder);
    QVBoxLayout *buttonColumn = c.buttonColumn;
    QPushButton *browse = c.browse;
    QDialogButtonBox *buttons = c.okCancel;

    // The list spans two columns with the button column in the third. Below come the label, the
    // folder field with its browse button, and OK and Cancel across the bottom. Only the first
    // column stretches.
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_list, 0, 0, 1, 2);
    grid->addLayout(buttonColumn, 0, 2);
    grid->addWidget(new QLabel(translator.Translate("Backup to"), this), 1, 0, 1, 3);
    grid->addWidget(m_folder, 2, 0, 1, 2);
    grid->addWidget(browse, 2, 2);
    grid->addWidget(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(0, 1);
}

BackupChoice BackupDialog::choice() const
{
    BackupChoice out;
    out.projects = tickedNames(m_list);
    // A blank field leaves targetFolder as BackupChoice sets it. Otherwise a trailing separator is
    // added, so "backups" becomes "backups/".
    if (!m_folder->text().trimmed().isEmpty())
        out.targetFolder = fs::withTrailingSeparator(m_folder->text());
    return out;
}

void BackupDialog::accept()
{
    // The folder is checked before the ticks, so with both missing only the folder warning shows.
    // Either way the dialog stays open, and without a warn action the refusal is silent.
    if (m_folder->text().trimmed().isEmpty()) {
        if (m_actions.warn)
            m_actions.warn(
                m_translator.Translate("Please select a path for backuping projects files to")
                + QLatin1Char('!'));
        return;
    }
    if (tickedNames(m_list).isEmpty()) {
        if (m_actions.warn)
            m_actions.warn(m_translator.Translate("Tick the projects to back up."));
        return;
    }
    QDialog::accept();
}

} // namespace vexora
