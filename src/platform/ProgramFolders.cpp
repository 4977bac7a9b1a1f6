/*
 * Finds the program's resource folder, user folder and profile file from environment variables,
 * the program's own location and build-time paths, then derives every other folder by appending
 * fixed names. locate does the searching; at only joins paths, so it can be called with any three
 * paths.
 */
#include "platform/ProgramFolders.h"

#include <QDir>
#include <QFileInfo>

namespace vexora {

namespace {

QString envPath(const char *name)
{
    return QDir::cleanPath(qEnvironmentVariable(name));
}

QString homeFolder()
{
    return QDir::homePath();
}

QString locateResources(const QString &programFile)
{
    // A VEXORA_RESOURCES set to an empty value counts as not set.
    if (qEnvironmentVariableIsSet("VEXORA_RESOURCES") && !qEnvironmentVariableIsEmpty("VEXORA_RESOURCES"))
        return envPath("VEXORA_RESOURCES");
    if (!programFile.isEmpty()) {
        const QDir binDir = QFileInfo(programFile).absoluteDir();
        // The installed resources are looked for one level above the program's folder, under the
        // data folder the build names; for /usr/bin/vexora and a data folder "share" that is
        // /usr/share/vexora.
        const QString installed =
                QDir::cleanPath(binDir.filePath(QStringLiteral("../" VEXORA_INSTALL_DATADIR "/vexora")));
        // The folder counts as installed only when it has a language subfolder; otherwise the
        // build-tree path is used, which is also the result for an empty programFile.
        if (QFileInfo(installed + QStringLiteral("/language")).isDir())
            return installed;
    }
    return QStringLiteral(VEXORA_BUILD_RESOURCES);
}

QString locateUserFolder()
{
    if (!qEnvironmentVariableIsEmpty("VEXORA_HOME"))
        return envPath("VEXORA_HOME");
    if (!qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        return envPath("XDG_DATA_HOME") + QStringLiteral("/vexora");
    return homeFolder() + QStringLiteral("/.local/share/vexora");
}

QString locateProfile()
{
    if (!qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        return envPath("XDG_CONFIG_HOME") + QStringLiteral("/vexora/profile.ini");
    return homeFolder() + QStringLiteral("/.config/vexora/profile.ini");
}

} // namespace

ProgramFolders ProgramFolders::locate(const QString &programFile)
{
    return at(locateResources(programFile), locateUserFolder(), locateProfile());
}

ProgramFolders ProgramFolders::at(const QString &resources, const QString &userFolder,
                                  const QString &profileFile)
{
    ProgramFolders f;
    // cleanPath drops any trailing separator, so each appended name below gets exactly one "/";
    // the profile path is taken as given.
    f.resources = QDir::cleanPath(resources);
    f.userFolder = QDir::cleanPath(userFolder);
    f.languageFolder = f.userFolder + QStringLiteral("/language");
    f.shippedLanguageFolder = f.resources + QStringLiteral("/language");
    f.scriptFolder = f.resources + QStringLiteral("/Script");
    f.templateFolder = f.resources + QStringLiteral("/Template");
    f.userTemplateFolder = f.userFolder + QStringLiteral("/Template");
    f.toolsFolder = f.resources + QStringLiteral("/Tools");
    f.helpFile = f.resources + QStringLiteral("/help/index.html");
    f.dataFolder = f.userFolder + QStringLiteral("/Data/");
    f.defaultProjectsFolder = f.userFolder + QStringLiteral("/Projects/");
    f.defaultLogsFolder = f.userFolder + QStringLiteral("/Logs/");
    f.defaultTempFolder = f.userFolder + QStringLiteral("/Temp/");
    f.defaultOutputFolder = f.userFolder + QStringLiteral("/Output/");
    f.profileFile = profileFile;
    return f;
}

} // namespace vexora
