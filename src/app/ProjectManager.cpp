/*
 * Keeps the list of project folders found under the projects folder and carries out the Project
 * and Tools menu commands on them. It asks the user through the app's dialogs and reports failures
 * as warnings. FillProjectList reads the folder names. SelectProjectByName, SelectProjectByIndex
 * and OpenMenuItem all end in OpenProject, which offers to save the current project, checks the
 * new one's password, loads its options into the app and emits projectOpened. New, SaveAs, Rename,
 * Delete and Import change folders on disk first, then refill the list and reopen. SaveAs and
 * Rename leave an Origin in m_origin that only the next OpenProject reads, to move the build
 * output folder, and that open clears it.
 */
#include "app/ProjectManager.h"

#include "app/NameRules.h"
#include "app/PathOptions.h"
#include "app/VexoraApp.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/PasswordHash.h"
#include "platform/Protect.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>

namespace vexora {

namespace {


// Warning texts for the file-system steps are built in English, not translated, with the system's
// error text on a second line.
QString createFolderFailure(const QString &folder, const QString &error)
{
    return QStringLiteral("Create directory '%1' failure! \n%2").arg(folder, error);
}

QString copyFailure(const QString &from, const QString &to, const QString &error)
{
    return QStringLiteral("Copy directory '%1' to '%2' failure! \n%3").arg(from, to, error);
}

// Every sub-folder, hidden ones included: a project may be named ".site".
QStringList folderNames(const QString &path)
{
    // Only folders are listed, so a stray file in the projects folder never becomes a project.
    return QDir(path).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                QDir::Name | QDir::IgnoreCase);
}

// Copies everything inside `from` into `to`. A target inside the source is
// refused: the copy would copy itself again and again. Links in the source
// are not copied (*skipped names them): a project folder holds none of its
// own, and one that others can write to must not lead the copy elsewhere.
bool copyContents(
    const QString &from, const QString &to, QString *error, QStringList *skipped = nullptr)
{
    if (isSameOrInside(to, from)) {
        *error = QStringLiteral("The target folder is inside the source folder.");
        return false;
    }
    // The copy reports the links it left out in notes. They reach the caller only when it asked
    // through *skipped, and on a false result *error holds whatever the copy set.
    fs::CopyNotes notes;
    const bool copied = fs::copyFolderContents(from, to, error, &notes);
    if (skipped)
        *skipped = notes.skipped;
    return copied;
}

} // namespace

ProjectManager::ProjectManager(VexoraApp &app) : m_app(app) {}

// The result always ends in '/'. For example, ProjectsDir "D:/Sites/" and name "shop" give
// "D:/Sites/shop/". Callers that test or rename the folder itself drop that last '/' with
// chopped(1).
QString ProjectManager::projectFolder(const QString &name) const
{
    return fs::withTrailingSeparator(m_app.settings().ProjectsDir) + name + QLatin1Char('/');
}

void ProjectManager::warn(const QString &text)
{
    m_app.dialogs().message(text, MessageIcon::Warning);
}

// Rereads the folder names. A selection whose folder vanished is dropped, so currentIndex gives -1
// rather than a stale row.
void ProjectManager::FillProjectList()
{
    m_projects = folderNames(m_app.settings().ProjectsDir);
    if (!m_projects.contains(m_selected))
        m_selected.clear();
    if (!m_projects.isEmpty()) {
        Q_EMIT projectListChanged();
        return;
    }
    // An empty projects folder gets a first project, website1, whose folder is made if needed and
    // which is then opened through SelectProjectByIndex(0).
    const QString folder = projectFolder(QStringLiteral("website1"));
    QString error;
    if (!fs::isFolder(folder) && !fs::createFolder(folder, &error)) {
        // If the folder cannot be made, the list stays empty and no project is opened. Listeners
        // are still told, so the shell shows the empty list.
        warn(createFolderFailure(folder, error));
        Q_EMIT projectListChanged();
        return;
    }
    m_projects = {QStringLiteral("website1")};
    Q_EMIT projectListChanged();
    SelectProjectByIndex(0);
}

bool ProjectManager::SelectProjectByName(const QString &name)
{
    // Folder names are case-sensitive here: "site" and "Site" may both exist, and
    // the one of exactly this name comes first.
    auto found = std::find(m_projects.cbegin(), m_projects.cend(), name);
    if (found == m_projects.cend())
        found = std::find_if(m_projects.cbegin(), m_projects.cend(), [&](const QString &project) {
            return project.compare(name, Qt::CaseInsensitive) == 0;
        });
    if (found == m_projects.cend())
        return false;
    // Opens the listed spelling, not the one passed in, so the app's current project matches the
    // folder name exactly.
    OpenProject(*found);
    return true;
}

bool ProjectManager::OpenMenuItem(int command)
{
    // For example, command 702 gives position 2, the third listed project. Command 750 with only
    // ten projects returns false.
    if (command < kFirstOpenCommand || command > kLastOpenCommand)
        return false;
    const qsizetype position = command - kFirstOpenCommand;
    if (position >= m_projects.size())
        return false;
    return SelectProjectByName(m_projects.at(position));
}

void ProjectManager::SelectProjectByIndex(int index)
{
    if (index >= 0 && index < m_projects.size())
        OpenProject(m_projects.at(index));
}

void ProjectManager::OpenProject(const QString &name)
{
    // The prompt comes before anything changes, so Save still writes the project being left:
    // CurProject is switched only afterwards.
    if (m_app.ProjectModified() && m_app.ProjectOpen()) {
        if (m_app.dialogs().question(m_app.Translate("Current project was changed. Do you want to save it?"))
            == Answer::Yes)
            Save();
    }
    m_selected = name;
    m_app.setCurProject(name);

    const QString optionsFile = projectFolder(name) + QLatin1String(kOptionsFileName);
    const IniFile ini = IniFile::load(optionsFile);
    // The version keys decide whether the stored ProjectID is base64 text. They are read from the
    // file directly because the password check must happen before the options are loaded.
    const QByteArray versionName = ini.readString("Info", "VersionName");
    const QByteArray versionNumber = ini.readString("Info", "VersionNumber");
    QByteArray password = ini.readString("Customize", "ProjectID");
    if (!password.isEmpty() && isEncodedFormat(versionName, versionNumber))
        password = base64Decode(password);

    // An empty ProjectID passes without asking. A cancelled or wrong password leaves the project
    // selected but not open.
    const bool open = checkPassword(name, password);
    m_app.setProjectOpen(open);
    // A project that failed its check shows nothing of its own, nor of the one before.
    QStringList refused;
    // Refused lines come from the load's checks, such as a template name that would lead out of
    // the template folders, and go to the error log rather than to a dialog.
    ProjectOptions options = open ? LoadOptions(optionsFile, m_app.optionsContext(), &refused)
                                  : defaultOptions(m_app.optionsContext());
    for (const QString &line : std::as_const(refused))
        m_app.logError(line);
    // Only a successful open after SaveAs or Rename moves the output folder. The origin is cleared
    // either way, so it never reaches a later, unrelated open.
    if (open && m_origin)
        takeOwnOutputFolder(options, optionsFile);
    m_origin.reset();
    // A refused project's options keep their default ProjectID rather than the stored one.
    if (open)
        options.ProjectID = password;
    options.VersionName = versionName;
    options.VersionNumber = versionNumber;
    m_app.setOptions(std::move(options));
    // The freshly loaded options match the file, so the modified flag is reset even when
    // takeOwnOutputFolder wrote a new OutputPath.
    m_app.setProjectModified(false);
    Q_EMIT projectOpened(name);
    Q_EMIT m_app.titleChanged(m_app.windowTitle());
}

// A copy or a new name of a project that built into its own folder (or into
// the Output folder that every project shared in older versions) builds into
// a folder of its new name: a copy never replaces the original's engine.
void ProjectManager::takeOwnOutputFolder(ProjectOptions &options, const QString &optionsFile)
{
    // The stored path gets a trailing separator so it can be compared directly with the
    // defaultOutputFolder values, which the rename below treats as ending in one.
    const QString stored = fs::withTrailingSeparator(QFile::decodeName(options.OutputPath));
    const QString previous = m_app.defaultOutputFolder(m_origin->name);
    const QString own = m_app.defaultOutputFolder(m_app.CurProject());
    // The default folder for an empty name is the one Output folder that older projects shared.
    const bool shared = stored == m_app.defaultOutputFolder(QString());
    // A project never saved has no stored folder and so has its own already.
    if (stored != previous && stored != own && !(shared && !m_origin->renamed))
        return;
    // A renamed project takes its built engine along.
    QString error;
    // Example: renaming "shop" to "store" while OutputPath is shop's default folder renames that
    // folder to store's, unless a store folder is already there. A copy made by SaveAs never moves
    // anything and only repoints OutputPath. A failed rename is warned about, but OutputPath is
    // still repointed.
    if (m_origin->renamed && fs::isFolder(previous) && !fs::exists(own)
        && !fs::renamePath(previous.chopped(1), own.chopped(1), &error))
        warn(error);
    if (stored == own)
        return;
    // Only this one key is written into the options file, and the project's modified flag is left
    // untouched.
    options.OutputPath = QFile::encodeName(own);
    IniFile ini = IniFile::load(optionsFile);
    ini.writeString("Output", "OutputPath", options.OutputPath);
    if (!ini.save(&error))
        warn(QStringLiteral("Write file '%1' failure! \n%2").arg(optionsFile, error));
}

bool ProjectManager::checkPassword(const QString &name, const QByteArray &password)
{
    if (password.isEmpty())
        return true;
    // A project in the auto-run list is checked against the password kept in its entry, without
    // any dialog. Only the first entry of that name decides, and a mismatch is logged rather than
    // shown.
    for (const TASKPROJECTSNODE &entry : m_app.autoRunList()) {
        if (entry.name != name)
            continue;
        if (PasswordMatches(password, entry.password.toUtf8()))
            return true;
        m_app.log().OutputLog(QStringLiteral("%1 %2: %3")
                                      .arg(m_app.Translate("Project"), name,
                                           m_app.Translate("The password is wrong")));
        return false;
    }
    TextInputRequest request;
    request.title = m_app.Translate("Input password", kTitleBuffer);
    request.label = m_app.Translate("Password") + QLatin1Char(':');
    request.prompt = m_app.Translate("Input password to access the project \"%1\"").arg(name);
    request.masked = true;
    const std::optional<QString> typed = m_app.dialogs().inputText(request);
    // Cancel refuses the project just as a wrong password does, but without a warning.
    if (!typed)
        return false;
    if (PasswordMatches(password, typed->toUtf8()))
        return true;
    warn(m_app.Translate("The password is wrong") + QLatin1Char('!'));
    return false;
}

bool ProjectManager::Save()
{
    if (!m_app.ProjectOpen())
        return false;
    // Emitted first, so the option pages copy their values into m_app.options() before the
    // password is hashed and the options are written.
    Q_EMIT aboutToSave();
    // A password just set, or one an older file kept as it was typed, is
    // written hashed.
    QByteArray &password = m_app.options().ProjectID;
    if (!password.isEmpty() && !IsPasswordHash(password))
        password = HashPassword(password);
    const QString file = projectFolder(m_app.CurProject()) + QLatin1String(kOptionsFileName);
    QString error;
    if (!SaveOptions(m_app.options(), file, m_app.optionsContext(), &error)) {
        warn(QStringLiteral("Write file '%1' failure! \n%2").arg(file, error));
        return false;
    }
    m_app.setProjectModified(false);
    return true;
}

bool ProjectManager::SaveChangedOptions()
{
    if (!m_app.ProjectOpen())
        return false;
    Q_EMIT optionsChanged();
    return Save();
}

QString ProjectManager::checkNewName(const QString &name) const
{
    if (hasForbiddenNameCharacter(name))
        return forbiddenCharactersText(m_app.translator());
    // The existence test uses the path without its trailing '/', so a file of that name blocks the
    // name as well as a folder does.
    if (fs::exists(projectFolder(name).chopped(1)))
        return m_app.Translate("The project name '%1' already exist!").arg(name);
    return {};
}

std::optional<QString> ProjectManager::askNewName(const char *prompt, const QString &initial)
{
    TextInputRequest request;
    request.title = m_app.Translate("Input project name", kTitleBuffer);
    request.label = m_app.Translate("Name") + QLatin1Char(':');
    request.prompt = QStringLiteral("(%1 %2 )").arg(m_app.Translate(prompt), forbiddenCharactersText(m_app.translator()));
    request.initial = initial;
    // A refused name is said and asked again with what was typed, until a
    // good one or Cancel.
    for (;;) {
        const std::optional<QString> name = m_app.dialogs().inputText(request);
        if (!name)
            return std::nullopt;
        const QString problem = name->isEmpty() ? m_app.Translate("Type a name for the project.")
                                                : checkNewName(*name);
        if (problem.isEmpty())
            return name;
        warn(problem);
        request.initial = *name;
    }
}

void ProjectManager::New()
{
    const std::optional<QString> name = askNewName("Input name of the new project to create.");
    if (!name)
        return;
    QString problem;
    if (!NewProject(*name, &problem))
        warn(problem);
}

bool ProjectManager::NewProject(const QString &name, QString *problem)
{
    *problem = name.isEmpty() ? m_app.Translate("Type a name for the project.") : checkNewName(name);
    if (!problem->isEmpty())
        return false;
    const QString folder = projectFolder(name);
    QString error;
    if (!fs::createFolder(folder, &error)) {
        *problem = createFolderFailure(folder, error);
        return false;
    }
    // Refilling before selecting puts the new folder into m_projects, which SelectProjectByName
    // searches.
    FillProjectList();
    SelectProjectByName(name);
    return true;
}

QStringList ProjectManager::projectNames() const
{
    return folderNames(m_app.settings().ProjectsDir);
}

void ProjectManager::SaveAs()
{
    if (!m_app.ProjectOpen())
        return;
    const std::optional<QString> name = askNewName("Input name of the new project to save to.");
    if (!name)
        return;
    const QString folder = projectFolder(*name);
    QString error;
    if (!fs::createFolder(folder, &error)) {
        warn(createFolderFailure(folder, error));
        return;
    }
    // Only what is on disk is copied. Unsaved changes stay with the current project, which
    // OpenProject offers to save under its old name when the copy is opened.
    if (!copyContents(projectFolder(m_app.CurProject()), folder, &error)) {
        warn(copyFailure(projectFolder(m_app.CurProject()), folder, error));
        return;
    }
    // Recorded only after the copy succeeded, for the open that follows.
    m_origin = Origin{m_app.CurProject(), false};
    FillProjectList();
    SelectProjectByName(*name);
}

void ProjectManager::Rename()
{
    if (!m_app.ProjectOpen())
        return;
    const std::optional<QString> name
            = askNewName("Input name of the new project to rename to.", m_app.CurProject());
    if (!name)
        return;
    QString error;
    // The folder is renamed first. If that fails, nothing else changes.
    if (!fs::renamePath(projectFolder(m_app.CurProject()).chopped(1), projectFolder(*name).chopped(1),
                        &error)) {
        warn(error);
        return;
    }
    // Unsaved changes offered for saving on the reopen go into the renamed folder,
    // not into a new folder of the old name.
    m_origin = Origin{m_app.CurProject(), true};
    m_app.setCurProject(*name);
    m_selected = *name;
    // m_selected already holds the new name, so FillProjectList keeps it selected.
    FillProjectList();
    SelectProjectByName(*name);
}

void ProjectManager::Delete()
{
    // When the shown project failed its password check, ProjectOpen is false and nothing can be
    // deleted.
    if (!m_app.ProjectOpen() || m_selected.isEmpty())
        return;
    const QString question
            = m_app.Translate("Are you sure to delete the project \"%1\"? This will delete all files under its "
                              "folder, the index included.")
                      .arg(m_selected);
    if (m_app.dialogs().question(question) != Answer::Yes)
        return;
    const QString folder = projectFolder(m_selected);
    QString error;
    if (!fs::removeFolder(folder, &error)) {
        warn(QStringLiteral("Remove directory '%1' failure! \n%2").arg(folder, error));
        return;
    }
    // The deleted project is gone: nothing of it is offered for saving.
    m_app.setProjectOpen(false);
    m_app.setProjectModified(false);
    // FillProjectList makes website1 if this was the last project, and then the first listed
    // project is opened.
    FillProjectList();
    SelectProjectByIndex(0);
}

void ProjectManager::Password()
{
    if (!m_app.ProjectOpen())
        return;
    SetPasswordRequest request;
    request.title = m_app.Translate("Set password", kTitleBuffer);
    request.label = m_app.Translate("Password") + QLatin1Char(':');
    request.retypeLabel = m_app.Translate("Retype:");
    request.prompt = m_app.Translate("Set password to protect current project");
    for (;;) {
        const std::optional<PasswordPair> pair = m_app.dialogs().setPassword(request);
        if (!pair)
            return;
        // The two entries must match exactly. On a mismatch the dialog is shown again until they
        // match or the user cancels.
        if (pair->password == pair->retyped) {
            // The password is kept as typed and the project is only marked modified. Save hashes
            // it before writing, so the file's password changes only on a save.
            m_app.options().ProjectID = pair->password.toUtf8();
            m_app.setProjectModified(true);
            return;
        }
        warn(m_app.Translate("The two passwords aren't same! Please input again."));
    }
}

void ProjectManager::Backup()
{
    for (;;) {
        // The dialog is filled from the projects folder as it is now and from the last backup
        // target used.
        const std::optional<BackupChoice> choice =
                m_app.dialogs().chooseBackup(folderNames(m_app.settings().ProjectsDir),
                                             m_app.settings().BackupToPath);
        if (!choice)
            return;
        // An empty target shows the dialog again instead of backing up.
        if (choice->targetFolder.isEmpty()) {
            warn(m_app.Translate("Please select a path for backuping projects files to") + QLatin1Char('!'));
            continue;
        }
        // The count reported is that of the chosen projects. On a failure, only BackupProjects'
        // own warning is shown.
        if (BackupProjects(*choice))
            m_app.dialogs().message(m_app.Translate("%1 project(s) backed up to %2.")
                                            .arg(choice->projects.size())
                                            .arg(m_app.settings().BackupToPath),
                                    MessageIcon::Information);
        return;
    }
}

bool ProjectManager::BackupProjects(const BackupChoice &choice)
{
    const QString target = fs::withTrailingSeparator(choice.targetFolder);
    // The target is remembered even when the backup then fails.
    m_app.settings().BackupToPath = target;
    for (const QString &project : choice.projects) {
        // Example: target "E:/Backup/" and project "shop" give "E:/Backup/shop". The first project
        // that cannot be made or copied stops the rest, and earlier copies stay in place.
        const QString to = target + project;
        QString error;
        if (!fs::createFolder(to, &error)) {
            warn(createFolderFailure(to, error));
            return false;
        }
        if (!copyContents(projectFolder(project), to, &error)) {
            warn(copyFailure(projectFolder(project), to, error));
            return false;
        }
    }
    return true;
}

// Static, so the import dialog can call it for any folder it browses without a manager. A
// sub-folder counts only if it holds the options file.
QStringList ProjectManager::importableProjects(const QString &folder)
{
    QStringList out;
    for (const QString &name : folderNames(folder))
        if (fs::exists(fs::withTrailingSeparator(folder) + name + QLatin1Char('/')
                       + QLatin1String(kOptionsFileName)))
            out.append(name);
    return out;
}

void ProjectManager::Import()
{
    for (;;) {
        const std::optional<ImportChoice> choice = m_app.dialogs().chooseImport(
                m_app.settings().ImportProjectsPath, m_app.settings().ProjectsOverwrite,
                &ProjectManager::importableProjects);
        if (!choice)
            return;
        if (choice->sourceFolder.isEmpty()) {
            warn(m_app.Translate("Please select a path to import projects files from") + QLatin1Char('!'));
            continue;
        }
        int imported = 0;
        QStringList notes;
        const bool done = ImportProjects(*choice, &imported, &notes);
        // The list is refilled whenever something was copied, even when a later project failed.
        if (imported > 0)
            FillProjectList();
        // Before the first run the user sees where each imported project
        // writes, and what of it was refused.
        if (done) {
            const QString summary = m_app.Translate("%1 of %2 project(s) imported from %3.")
                                        .arg(imported)
                                        .arg(choice->projects.size())
                                        .arg(m_app.settings().ImportProjectsPath);
            m_app.dialogs().message(
                (QStringList(summary) + notes).join(QLatin1Char('\n')), MessageIcon::Information);
        }
        return;
    }
}

bool ProjectManager::ImportProjects(const ImportChoice &choice, int *imported, QStringList *notes)
{
    int copied = 0;
    // The guard hands the count back on every return, failures included, so the caller knows how
    // many folders were copied before a stop.
    const auto done = qScopeGuard([&] {
        if (imported)
            *imported = copied;
    });
    const QString source = fs::withTrailingSeparator(choice.sourceFolder);
    // The choices are remembered as the dialog's next defaults even if the import fails.
    m_app.settings().ImportProjectsPath = source;
    m_app.settings().ProjectsOverwrite = choice.overwriteMode;
    for (const QString &project : choice.projects) {
        const QString from = source + project + QLatin1Char('/');
        QString to = projectFolder(project);
        QString error;
        if (fs::exists(to.chopped(1))) {
            // Importing from the projects folder itself: replacing would delete the
            // very files it is to copy.
            if (choice.overwriteMode != 3 && isSameOrInside(from, to))
                continue;
            bool replace = false;
            // For an existing target, mode 0 asks, 1 skips, 2 empties it and copies over, and any
            // other value copies into a new numbered folder.
            switch (choice.overwriteMode) {
            case 0:
                replace = m_app.dialogs().question(
                                  QStringLiteral("'%1' %2").arg(
                                          to, m_app.Translate("already exist! Do you want to overwrite it?")))
                        == Answer::Yes;
                if (!replace)
                    continue;
                break;
            case 1:
                continue;
            case 2:
                replace = true;
                break;
            default: {
                // Example: with "shop" and "shop1" both taken, the copy goes to "shop2/".
                const QString base = to.chopped(1);
                int n = 1;
                while (fs::exists(base + QString::number(n)))
                    ++n;
                to = base + QString::number(n) + QLatin1Char('/');
                break;
            }
            }
            // Replacing removes the old contents first, so no file of the old project survives
            // beside the imported ones. The folder itself stays for createFolder below.
            if (replace && !fs::removeFolderContents(to, &error)) {
                warn(QStringLiteral("Remove directory '%1' failure! \n%2").arg(to, error));
                return false;
            }
        }
        if (!fs::createFolder(to, &error)) {
            warn(createFolderFailure(to, error));
            return false;
        }
        QStringList skipped;
        if (!copyContents(from, to, &error, &skipped)) {
            warn(copyFailure(from, to, error));
            return false;
        }
        ++copied;
        // The imported options are another's: checked before they are used.
        const QString name = QDir(to).dirName();
        QStringList places;
        const QStringList refused
            = checkImportedProject(m_app, to + QLatin1String(kOptionsFileName), name, &places);
        // Each project's notes start with an empty line, so the summary dialog shows them as
        // separate paragraphs.
        if (notes) {
            notes->append(QString());
            notes->append(m_app.Translate("Project %1:").arg(name));
            notes->append(places);
            notes->append(refused);
            for (const QString &path : std::as_const(skipped))
                notes->append(
                    m_app
                        .Translate(
                            "%1 was not copied: a project folder holds only folders and files.")
                        .arg(path));
        }
    }
    return true;
}

void ProjectManager::ClearWebAddressLog()
{
    if (m_app.dialogs().question(m_app.Translate("Are you sure to clear all history log of URLs and "
                                                 "folders which were input for indexing?"))
        != Answer::Yes)
        return;
    const QString logs = fs::withTrailingSeparator(m_app.settings().LogsDir);
    // A file that is not there is not an error. The history signal is sent even if a removal
    // failed.
    for (const char *name : {"urls.log", "folderurls.log"}) {
        const QString file = logs + QLatin1String(name);
        QString error;
        if (fs::exists(file) && !fs::removeFile(file, &error))
            warn(QStringLiteral("Delete file '%1' failure! \n%2").arg(file, error));
    }
    Q_EMIT addressHistoryCleared();
}

void ProjectManager::ClearTemporalFiles()
{
    const QString temp = m_app.settings().TempDir;
    const QString question = QStringLiteral("%1 \"%2\" ?")
                                     .arg(m_app.Translate("Are you sure to delete all temporal files under path"),
                                          temp);
    if (m_app.dialogs().question(question) != Answer::Yes)
        return;
    QString error;
    // Only the contents go; the temp folder itself stays.
    if (!fs::removeFolderContents(temp, &error))
        warn(QStringLiteral("Remove directory '%1' failure! \n%2").arg(temp, error));
}

} // namespace vexora
