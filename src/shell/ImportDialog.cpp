/*
 * Shows the project import dialog, built from the shared project-folder controls (a folder field
 * with browse button, a tickable project list, a button column and OK/Cancel), plus a combo for
 * what to do with a project that already exists. The list is refilled through the caller's
 * listProjects function whenever the folder text changes, including when the initial folder is
 * set. accept refuses to close without a folder or without ticked projects, warning through the
 * caller's warn action when one is given. choice() reads the controls back once the dialog is
 * done.
 */
#include "shell/ImportDialog.h"

#include "platform/FileSystem.h"
#include "shell/BackupDialog.h"
#include "platform/Translator.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexora {

ImportDialog::ImportDialog(const Translator &translator, const QString &initialFolder,
    int initialMode, std::function<QStringList(const QString &)> listProjects,
    ProjectFolderActions actions, QWidget *parent)
    : QDialog(parent)
    , m_translator(translator)
    , m_listProjects(std::move(listProjects))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(translator.Translate("Import Projects", kTitleBuffer));

    const ProjectFolderControls c = makeProjectFolderControls(this, translator, m_actions);
    m_list = c.list;
    m_folder = c.folder;
    QVBoxLayout *buttonColumn = c.buttonColumn;
    QPushButton *browse = c.browse;
    QDialogButtonBox *buttons = c.okCancel;
    // Typed or chosen, a new folder shows its own projects.
    connect(m_folder, &QLineEdit::textChanged, this, [this](const QString &folder) {
        fillTickList(m_list,
            folder.trimmed().isEmpty() || !m_listProjects ? QStringList() : m_listProjects(folder));
    });
    m_folder->setText(initialFolder);

    m_overwrite = new QComboBox(this);
    m_overwrite->setObjectName(QStringLiteral("OverwriteMode"));
    for (const char *mode : { "Ask", "Skip", "Replace", "Rename" })
        m_overwrite->addItem(translator.Translate(mode, kTitleBuffer));
    // A stored mode the list does not know asks rather than replaces or renames.
    m_overwrite->setCurrentIndex(
        initialMode >= 0 && initialMode < m_overwrite->count() ? initialMode : 0);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(translator.Translate("Import from"), this), 0, 0, 1, 3);
    grid->addWidget(m_folder, 1, 0, 1, 2);
    grid->addWidget(browse, 1, 2);
    grid->addWidget(new QLabel(translator.Translate("Projects", kTitleBuffer), this), 2, 0, 1, 3);
    grid->addWidget(m_list, 3, 0, 1, 2);
    grid->addLayout(buttonColumn, 3, 2);
    grid->addWidget(new QLabel(translator.Translate("Overwrite existed project"), this), 4, 0);
    grid->addWidget(m_overwrite, 4, 1);
    grid->addWidget(buttons, 5, 0, 1, 3);
    grid->setColumnStretch(1, 1);
}

ImportChoice ImportDialog::choice() const
{
    ImportChoice out;
    // A blank folder leaves sourceFolder at the ImportChoice default; otherwise the untrimmed text
    // gets a trailing separator.
    if (!m_folder->text().trimmed().isEmpty())
        out.sourceFolder = fs::withTrailingSeparator(m_folder->text());
    out.projects = tickedNames(m_list);
    // An index in the order Ask, Skip, Replace, Rename, so 0 to 3.
    out.overwriteMode = m_overwrite->currentIndex();
    return out;
}

void ImportDialog::accept()
{
    if (m_folder->text().trimmed().isEmpty()) {
        // Without a warn action the dialog still stays open, just without a message.
        if (m_actions.warn)
            m_actions.warn(
                m_translator.Translate("Please select a path to import projects files from")
                + QLatin1Char('!'));
        return;
    }
    // Enter in the folder field lands here too, before anything is ticked.
    if (tickedNames(m_list).isEmpty()) {
        if (m_actions.warn)
            m_actions.warn(m_translator.Translate("Tick the projects to import."));
        return;
    }
    QDialog::accept();
}

} // namespace vexora
