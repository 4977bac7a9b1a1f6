/*
 * Tests applyGlobalSettingsChange against a started application in a scratch home. Each case
 * builds a fresh AppFixture with project alpha open, may mark it modified, and applies an
 * after-build action and three folders. It then checks the stored settings, alpha's Options.ini,
 * which project is current, and whether ProjectManager emitted projectOpened. The second test
 * passes folders that cannot be used and expects the returned problem text with the settings
 * unchanged. The return value is empty on success.
 */
#include "app/GlobalSettingsChange.h"
#include "platform/IniFile.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::test;

namespace {

// Folders as a case names them, below the scratch home; "" stays empty.
QString at(const AppFixture &f, const char *relative)
{
    // A non-empty relative path is joined to the home with one slash, and an empty one gives a
    // null QString, so a case can type nothing and expect the default folder back.
    return *relative ? f.home() + QLatin1Char('/') + QLatin1String(relative) : QString();
}

} // namespace

// The scratch home holds the default folders below "user/" and a second
// projects folder "other/" with the projects "zeta" and "beta". The open
// project "alpha" has an unsaved template name whenever `modified` is set.
TEST(GlobalSettingsChange, FoldersAreRepairedAndAMovedProjectsFolderReopens)
{
    const struct
    {
        const char *name;
        bool modified;
        const char *projects, *logs, *temp; // typed, relative to the home
        const char *wantProjects, *wantLogs, *wantTemp;
        bool saved; // alpha's changes reached its Options.ini
        const char *current; // the current project afterwards
    } cases[] = {
        { "missing folders are made, empty ones are the defaults", false, "", "gone/logs", "",
            "user/Projects/", "gone/logs/", "user/Temp/", false, "alpha" },
        { "a trailing separator is added", false, "user/Projects", "mylogs", "mytemp/",
            "user/Projects/", "mylogs/", "mytemp/", false, "alpha" },
        { "changing only the logs folder neither saves nor reopens", true, "user/Projects/",
            "mylogs", "user/Temp/", "user/Projects/", "mylogs/", "user/Temp/", false, "alpha" },
        { "a new projects folder saves first and opens its first project", true, "other",
            "user/Logs/", "user/Temp/", "other/", "user/Logs/", "user/Temp/", true, "beta" },
        { "a new projects folder without changes saves nothing", false, "other/", "user/Logs/",
            "user/Temp/", "other/", "user/Logs/", "user/Temp/", false, "beta" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppFixture f;
        // Alpha is stored with the template name Plain, so reading Plain back later shows nothing
        // was saved, while Fancy shows the unsaved edit was.
        f.makeProject("alpha", "[Template]\nSelTemplateName=Plain\n");
        for (const char *folder : { "mylogs", "mytemp", "other/zeta", "other/beta" })
            ASSERT_TRUE(QDir().mkpath(at(f, folder)));
        f.app->startUp(CCommandLineInfoEx::parse({}));
        ASSERT_EQ(f.app->CurProject(), "alpha");
        if (c.modified) {
            f.app->options().SelTemplateName = "Fancy";
            f.app->setProjectModified(true);
        }
        // The spy is attached after startUp, so opening alpha at start-up is not counted and only
        // a reopen caused by the change is.
        QSignalSpy opened(&f.app->projects(), &ProjectManager::projectOpened);

        // The leading 2 is the after-build action, which comes back below as ActAfterBuild.
        EXPECT_EQ(applyGlobalSettingsChange(*f.app, { 2, at(f, c.projects), at(f, c.logs), at(f, c.temp) }),
            QString());

        const GlobalSettings &s = f.app->settings();
        EXPECT_EQ(s.ActAfterBuild, 2);
        EXPECT_EQ(s.ProjectsDir, at(f, c.wantProjects));
        EXPECT_EQ(s.LogsDir, at(f, c.wantLogs));
        EXPECT_EQ(s.TempDir, at(f, c.wantTemp));
        const QByteArray stored = IniFile::load(f.projectsDir() + "alpha/Options.ini")
                                      .readString("Template", "SelTemplateName");
        EXPECT_EQ(stored, c.saved ? "Fancy" : "Plain");
        EXPECT_EQ(f.app->CurProject(), c.current);
        const bool reopened = QString(c.current) != "alpha";
        EXPECT_EQ(opened.isEmpty(), !reopened);
        // Unsaved changes survive unless the project was saved and another one opened.
        EXPECT_EQ(f.app->ProjectModified(), c.modified && !reopened);
        // No case may put a question to the user, not even about saving the modified project.
        EXPECT_TRUE(f.dialogs.questions.isEmpty()) << f.dialogs.questions.join('|').toStdString();
        if (reopened) {
            // The new folder's projects come back sorted, and beta, the first of them, is the one
            // that was opened.
            EXPECT_EQ(f.app->projects().projects(), (QStringList { "beta", "zeta" }));
        }
    }
}

TEST(GlobalSettingsChange, AFolderThatCannotBeUsedChangesNothing)
{
    AppFixture f;
    f.makeProject("alpha");
    f.app->startUp(CCommandLineInfoEx::parse({}));
    ASSERT_TRUE(QFile(at(f, "plain-file")).open(QIODevice::WriteOnly));
    const GlobalSettings before = f.app->settings();
    const struct
    {
        QString logs;
        QString problem;
    } cases[] = {
        { "relative/logs", "Type the full path of the folder \"relative/logs\"." },
        { at(f, "plain-file/logs"),
            "The folder \"" + at(f, "plain-file/logs") + "/\" cannot be created: Not a directory" },
    };
    for (const auto &c : cases) {
        // The projects folder "other" would be an acceptable change on its own, so the bad logs
        // folder is the only reason nothing moves, the current project included.
        EXPECT_EQ(applyGlobalSettingsChange(*f.app, { 0, at(f, "other"), c.logs, QString() }), c.problem);
        EXPECT_EQ(f.app->settings().ActAfterBuild, before.ActAfterBuild);
        EXPECT_EQ(f.app->settings().ProjectsDir, before.ProjectsDir);
        EXPECT_EQ(f.app->settings().LogsDir, before.LogsDir);
        EXPECT_EQ(f.app->CurProject(), "alpha");
    }
}
