/*
 * Checks path options from an imported project or the command line against the program's own
 * folders, the home folder and hidden folders. resolved turns a path into a cleaned path with
 * existing links followed, and isSameOrInside compares two such paths component by component.
 * folderProblem chains these checks into one refusal message. checkImportedProject applies them to
 * an options file on disk, mends what is refused, saves only when something changed, and reports
 * it.
 */
#include "app/PathOptions.h"

#include "app/IndexingController.h"
#include "app/VexoraApp.h"
#include "generator/BuildSearch.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>

namespace vexora {

namespace {

std::filesystem::path resolved(const QString &path)
{
    std::error_code ec;
    // cleanPath drops trailing and doubled separators, so "/a/b/" gives the same components as
    // "/a/b". weakly_canonical follows links only as far as the path exists; on an error, the
    // lexically normalised path is used.
    const std::filesystem::path p(QFile::encodeName(QDir::cleanPath(path)).toStdString());
    std::filesystem::path out = std::filesystem::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : out;
}

QString shown(const std::filesystem::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

// The folders of the program's own: its data (projects with their passwords,
// logs, the Output folder), its settings and its shipped files.
QStringList ownFolders(const VexoraApp &app)
{
    const ProgramFolders &f = app.folders();
    QStringList folders = { f.userFolder, QFileInfo(f.profileFile).absolutePath(), f.resources,
        app.settings().ProjectsDir, app.settings().LogsDir, app.settings().TempDir };
    // Settings can leave a folder unset; an empty entry is removed so that it is never compared as
    // a folder.
    folders.removeAll(QString());
    return folders;
}

// The common refusals of a folder that the program writes to or publishes;
// `allowed` is a folder inside the program's own where anything goes.
QString folderProblem(const VexoraApp &app, const QString &typed, const QString &allowed)
{
    const Translator &t = app.translator();
    const QString folder = expandHome(typed.trimmed());
    // The check runs on the expanded text. "~/out" passes, but "out" and "~user/out" (which
    // expandHome leaves as it stands) are refused, and the message names the text as typed.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return t.Translate("%1 is not an absolute folder (one that starts with / or ~/).")
            .arg(typed);
    // This test comes before the own-folder test because the allowed Output folder lies inside the
    // program's data folder; without the early return, the default output folder would be refused.
    if (!allowed.isEmpty() && isSameOrInside(folder, allowed))
        return {};
    for (const QString &own : ownFolders(app)) {
        if (isSameOrInside(folder, own))
            return t.Translate("%1 lies in the program's own folder %2.").arg(folder, own);
        if (isSameOrInside(own, folder))
            return t.Translate("%1 holds the program's own folder %2.").arg(folder, own);
    }
    if (isSameOrInside(QDir::homePath(), folder))
        return t.Translate("%1 holds the home folder %2.").arg(folder, QDir::homePath());
    // Walks the resolved components, so a hidden folder reached through a link is caught too;
    // "~/.config/site" is refused for .config.
    for (const auto &part : resolved(folder)) {
        const QString name = shown(part);
        if (name.startsWith(QLatin1Char('.')) && name != QLatin1String(".")
            && name != QLatin1String(".."))
            return t
                .Translate("%1 lies in the hidden folder %2, where programs keep their settings.")
                .arg(folder, name);
    }
    return {};
}

QByteArray numbered(const char *prefix, int n)
{
    return prefix + QByteArray::number(n);
}

} // namespace

QString expandHome(const QString &path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

bool isSameOrInside(const QString &inner, const QString &outer)
{
    const std::filesystem::path in = resolved(inner);
    const std::filesystem::path out = resolved(outer);
    // mismatch stops at the first component where the two paths differ, and reaching the end of
    // outer means inner starts with all of it. Components compare whole, so /data/ab is not inside
    // /data/a.
    return std::mismatch(out.begin(), out.end(), in.begin(), in.end()).first == out.end();
}

QString outputFolderProblem(const VexoraApp &app, const QString &folder)
{
    return folderProblem(app, folder, app.folders().defaultOutputFolder);
}

QString indexedFolderProblem(const VexoraApp &app, const QString &folder)
{
    return folderProblem(app, folder, QString());
}

QStringList checkImportedProject(
    const VexoraApp &app, const QString &optionsFile, const QString &project, QStringList *places)
{
    const Translator &t = app.translator();
    QStringList refused;
    IniFile ini = IniFile::load(optionsFile);
    bool changed = false;

    const QString set = QFile::decodeName(ini.readString("Template", "SelTemplateName"));
    // The name is checked only when the key is present, so a file without the key keeps taking the
    // default.
    if (ini.hasKey("Template", "SelTemplateName") && !fs::isPlainName(set)) {
        refused << build::TemplateNameRefused(t, set);
        ini.writeString("Template", "SelTemplateName", build::kDefaultTemplateSet);
        changed = true;
    }

    const QString own = app.defaultOutputFolder(project);
    const QString stored = QFile::decodeName(ini.readString("Output", "OutputPath")).trimmed();
    // An empty stored path means the project's own folder and is left unwritten. Otherwise "~" is
    // expanded and a separator is appended before the check.
    QString output = stored.isEmpty() ? own : fs::withTrailingSeparator(expandHome(stored));
    if (const QString problem = outputFolderProblem(app, output); !problem.isEmpty()) {
        refused << t.Translate(
                        "The output folder was refused: %1 The project builds into %2 instead.")
                       .arg(problem, own);
        output = own;
    }
    // Writes back whenever the result differs from the stored text, so an accepted "~/out" is
    // still saved as the expanded path with its separator.
    if (!stored.isEmpty() && output != stored) {
        ini.writeString("Output", "OutputPath", QFile::encodeName(output));
        changed = true;
    }

    // What is indexed is published: the folders refused are taken off.
    const auto refuseFolder = [&](const QByteArray &folder) {
        const QString problem = indexedFolderProblem(app, QFile::decodeName(folder));
        if (!problem.isEmpty())
            refused << t.Translate("The folder %1 was taken off the folders to index: %2")
                           .arg(QFile::decodeName(folder), problem);
        return !problem.isEmpty();
    };
    // The count is bounded to 0..10000, so a damaged file cannot drive the loop to a huge or
    // negative count.
    const int count = std::clamp(ini.readInt("Files", "IndexFoldersNodeNum", 0), 0, 10000);
    QList<std::pair<QByteArray, QByteArray>> folders;
    for (int n = 1; n <= count; ++n) {
        const QByteArray folder = ini.readString("Files", numbered("IndexFoldersFolder", n));
        if (!folder.isEmpty() && refuseFolder(folder))
            continue;
        folders.append({ folder, ini.readString("Files", numbered("IndexFoldersUrl", n)) });
    }
    // Kept entries are renumbered from 1 and the keys past the new count are removed. With three
    // folders and the second refused, the third becomes entry 2 and both keys numbered 3 go.
    if (folders.size() != count) {
        ini.writeInt("Files", "IndexFoldersNodeNum", int(folders.size()));
        for (int n = 1; n <= count; ++n) {
            if (n <= folders.size()) {
                ini.writeString("Files", numbered("IndexFoldersFolder", n), folders[n - 1].first);
                ini.writeString("Files", numbered("IndexFoldersUrl", n), folders[n - 1].second);
            } else {
                ini.removeKey("Files", numbered("IndexFoldersFolder", n));
                ini.removeKey("Files", numbered("IndexFoldersUrl", n));
            }
        }
        changed = true;
    }
    QByteArray one = ini.readString("Files", "OneFolderUrl");
    // The address is checked only when it is a local path. A refused one is cleared in the file
    // and in one, so the places below leave it out.
    if (isLocalPath(one) && refuseFolder(one)) {
        ini.writeString("Files", "OneFolderUrl", QByteArray());
        one.clear();
        changed = true;
    }

    QString error;
    if (changed && !ini.save(&error, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        refused << QStringLiteral("Write file '%1' failure! \n%2").arg(optionsFile, error);

    if (places) {
        places->clear();
        *places << t.Translate("It writes its search engine to %1").arg(output);
        // The places come from the mended values, so a refused output folder or indexed folder
        // never appears in them.
        const bool multiple = ini.readInt("Files", "IndexSiteNumMode", 0) != 0;
        if (!multiple && isLocalPath(one))
            *places << t.Translate("It indexes and publishes the folder %1")
                           .arg(expandHome(QFile::decodeName(one)));
        if (multiple && ini.readInt("Files", "MultipleSitesMode", 0) == 1) {
            for (const auto &folder : std::as_const(folders))
                *places << t.Translate("It indexes and publishes the folder %1")
                               .arg(expandHome(QFile::decodeName(folder.first)));
        }
        const QByteArray host = ini.readString("Output Advanced", "UploadFTPHost").trimmed();
        if (!host.isEmpty())
            *places << t.Translate("It uploads its search engine to %1, folder %2")
                           .arg(QString::fromUtf8(host),
                               QString::fromUtf8(
                                   ini.readString("Output Advanced", "UploadServerFolder")));
    }
    return refused;
}

} // namespace vexora
