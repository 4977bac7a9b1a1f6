#pragma once

#include "app/Dialogs.h"

#include <QObject>
#include <QStringList>

#include <optional>

namespace vexora {

class VexoraApp;
struct ProjectOptions;

// The projects of the projects folder and the commands of the Project menu,
// without any window: the shell shows the list and asks through Dialogs.
class ProjectManager : public QObject
{
    Q_OBJECT
public:
    explicit ProjectManager(VexoraApp &app);

    // The project names, sorted without regard to case (the drop-down and the
    // Open sub-menu show them in this order).
    const QStringList &projects() const { return m_projects; }
    int currentIndex() const { return m_projects.indexOf(m_selected); }

    void FillProjectList();
    // An exact match first, else one that differs only in letter case; false
    // when the name is not listed.
    bool SelectProjectByName(const QString &name);
    void SelectProjectByIndex(int index);
    void OpenProject(const QString &name);

    // The items of the Open sub-menu: command 700 opens the first listed project.
    static constexpr int kFirstOpenCommand = 700;
    static constexpr int kLastOpenCommand = 900;
    // false for a command outside 700 to 900 or past the end of the list.
    bool OpenMenuItem(int command);

    // Project menu
    bool Save();
    // Saves options that the program changed itself: the option pages show
    // them first, so that the save does not take the pages' older values.
    bool SaveChangedOptions();
    void New();
    void SaveAs();
    void Rename();
    void Delete();
    void Password();
    void Backup();
    void Import();
    // Tools menu
    void ClearWebAddressLog();
    void ClearTemporalFiles();

    // The work of the backup and import dialogs, once their choices are made.
    bool BackupProjects(const BackupChoice &choice);
    // A project whose source is its own target (an import from the projects
    // folder) is left alone, except in mode Rename, which copies it anew.
    // `imported` tells how many were copied (the others were skipped). Each
    // copy's options are checked (checkImportedProject); *notes gets, for each
    // project copied, its name, the places it writes to or publishes, and what
    // was refused.
    bool ImportProjects(
        const ImportChoice &choice, int *imported = nullptr, QStringList *notes = nullptr);
    // Sub-folders of a folder that hold an "Options.ini".
    static QStringList importableProjects(const QString &folder);

    // Empty when the name may be used; otherwise the message to show.
    QString checkNewName(const QString &name) const;
    // The work of Project > New once it has a name: makes the project's folder
    // and opens the new project with the default options. False with the
    // message in *problem when the name is refused or the folder cannot be made.
    bool NewProject(const QString &name, QString *problem);
    // The names of the projects folder as it is now, without filling the
    // project list (which makes a first project when there is none).
    QStringList projectNames() const;
    QString projectFolder(const QString &name) const;

Q_SIGNALS:
    void projectListChanged();
    // After every OpenProject, whether or not the password check passed.
    void projectOpened(const QString &name);
    void aboutToSave(); // the option pages copy their values into the options now
    void optionsChanged(); // the program changed the options: the option pages show them again
    void addressHistoryCleared();

private:
    std::optional<QString> askNewName(const char *prompt, const QString &initial = {});
    bool checkPassword(const QString &name, const QByteArray &password);
    void warn(const QString &text);
    void takeOwnOutputFolder(ProjectOptions &options, const QString &optionsFile);

    VexoraApp &m_app;
    QStringList m_projects;
    QString m_selected;
    // The project the next one opened was copied (SaveAs) or renamed from.
    struct Origin
    {
        QString name;
        bool renamed = false;
    };
    std::optional<Origin> m_origin;
};

} // namespace vexora
