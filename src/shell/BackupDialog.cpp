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
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out.append(list->item(i)->text());
    return out;
}

BackupDialog::BackupDialog(const Translator &translator, const QStringList &projects,
    const QString &initialFolder, ProjectFolderActions actions, QWidget *parent)
    : QDialog(parent)
    , m_translator(translator)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("BackupDialog"));
    setWindowTitle(translator.Translate("Backup Projects", kTitleBuffer));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ProjectList"));
    fillTickList(m_list, projects);

    auto *buttonColumn = new QVBoxLayout;
    auto addButton = [&](const char *caption, const QString &name, auto slot) {
        auto *button = new QPushButton(translator.Translate(caption, kTitleBuffer), this);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, slot);
        buttonColumn->addWidget(button);
    };
    addButton("&Select All", QStringLiteral("SelectAll"), [this] { setAllTicks(m_list, true); });
    addButton("&Clear All", QStringLiteral("ClearAll"), [this] { setAllTicks(m_list, false); });
    addButton("&Open Folder", QStringLiteral("OpenFolder"), [this] {
        if (m_actions.openFolder && !m_folder->text().trimmed().isEmpty())
            m_actions.openFolder(m_folder->text());
    });
    addButton("&Help", QStringLiteral("Help"), [this] {
        if (m_actions.help)
            m_actions.help();
    });
    buttonColumn->addStretch();

    m_folder = new QLineEdit(initialFolder, this);
    m_folder->setObjectName(QStringLiteral("FolderField"));
    auto *browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("FolderBrowse"));
    connect(browse, &QPushButton::clicked, this, [this] {
        if (!m_actions.chooseFolder)
            return;
        if (const std::optional<QString> chosen = m_actions.chooseFolder(m_folder->text()))
            m_folder->setText(*chosen);
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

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
    if (!m_folder->text().trimmed().isEmpty())
        out.targetFolder = fs::withTrailingSeparator(m_folder->text());
    return out;
}

void BackupDialog::accept()
{
    if (m_folder->text().trimmed().isEmpty()) {
        if (m_actions.warn)
            m_actions.warn(
                m_translator.Translate("Please select a path for backuping projects files to")
                + QLatin1Char('!'));
        return;
    }
    QDialog::accept();
}

} // namespace vexora
