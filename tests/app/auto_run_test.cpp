#include "support/AppFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::test;

namespace {

constexpr char kProtected[] = "[Customize]\nProjectID=cHcx\n" // Base64 of "pw1"
                              "[Info]\nVersionName=Professional Version\nVersionNumber=V2.82\n";

std::vector<int> states(const VexoraApp &app)
{
    std::vector<int> out;
    for (const TASKPROJECTSNODE &entry : app.autoRunList())
        out.push_back(entry.state);
    return out;
}

// Starts the application with a command line and lets queued calls run.
void startWith(AppFixture &f, const QStringList &arguments)
{
    f.app->startUp(CCommandLineInfoEx::parse(arguments));
}

} // namespace

TEST(AutoRun, RunsEveryProjectInTurnAndClosesAfterTheLast)
{
    AppFixture f;
    f.makeProject("site1");
    f.makeProject("site2");
    QSignalSpy close(f.app.get(), &VexoraApp::closeRequested);
    startWith(f, {"-i:site1,site2"});
    EXPECT_EQ(f.indexing->started, QStringList{"site1"});
    EXPECT_EQ(states(*f.app), (std::vector<int>{1, 0}));

    // Indexing of site1 finished well; site2 starts.
    f.app->AdvanceAutoRun(f.app->CurProject(), 1);
    EXPECT_EQ(f.indexing->started, (QStringList{"site1", "site2"}));
    EXPECT_EQ(states(*f.app), (std::vector<int>{2, 1}));
    EXPECT_TRUE(close.isEmpty());

    // site2 failed (an upload that could not start, say); the list is done.
    EXPECT_EQ(f.app->AdvanceAutoRun(f.app->CurProject(), 0), 1);
    EXPECT_EQ(states(*f.app), (std::vector<int>{2, 3}));
    EXPECT_TRUE(close.wait(1000));
    EXPECT_EQ(f.app->autoRunExitStatus(), 1);
}

TEST(AutoRun, SkipsMissingEmptyAndMiscasedProjects)
{
    AppFixture f;
    f.makeProject("site1");
    f.makeProject("site2");
    QSignalSpy close(f.app.get(), &VexoraApp::closeRequested);
    startWith(f, {"-i:Site1,,missing,site2"});
    // Only the exact name is indexed: "Site1" differs from the folder "site1".
    EXPECT_EQ(f.indexing->started, QStringList{"site2"});
    EXPECT_EQ(states(*f.app), (std::vector<int>{3, 3, 3, 1}));
    f.app->AdvanceAutoRun("site2", 1);
    EXPECT_EQ(states(*f.app), (std::vector<int>{3, 3, 3, 2}));
    EXPECT_TRUE(close.wait(1000));
}

TEST(AutoRun, AllProjectsMissingClosesWithEveryEntryFailed)
{
    AppFixture f;
    QSignalSpy close(f.app.get(), &VexoraApp::closeRequested);
    startWith(f, {"-i:ghost1,ghost2"});
    EXPECT_TRUE(f.indexing->started.isEmpty());
    EXPECT_EQ(states(*f.app), (std::vector<int>{3, 3}));
    EXPECT_TRUE(close.wait(1000));
    EXPECT_EQ(close.size(), 1);
    // The empty projects folder got its first project, which stays open.
    EXPECT_EQ(f.app->projects().projects(), QStringList{"website1"});
}

TEST(AutoRun, ProtectedProjectsUseTheGivenPassword)
{
    AppFixture f;
    f.makeProject("site1", kProtected);
    f.makeProject("site2", kProtected);
    startWith(f, {"-i:site1:pw1,site2:wrong,site1"});
    EXPECT_EQ(f.indexing->started, QStringList{"site1"});
    f.app->AdvanceAutoRun("site1", 1);
    // site2's password is wrong: logged, skipped, no dialog. The second site1
    // entry uses the first entry's password, as the open check looks it up.
    EXPECT_TRUE(f.dialogs.inputRequests.empty());
    EXPECT_TRUE(f.app->log().lines().contains("Project site2: The password is wrong"));
    EXPECT_EQ(states(*f.app), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(f.indexing->started, (QStringList{"site1", "site1"}));
}

TEST(AutoRun, AProjectWhoseRunCannotStartFailsInsteadOfHanging)
{
    AppFixture f;
    f.makeProject("site1");
    f.makeProject("site2");
    f.indexing->startSucceeds = false;
    QSignalSpy close(f.app.get(), &VexoraApp::closeRequested);
    startWith(f, {"-i:site1,site2"});
    EXPECT_EQ(f.indexing->started, (QStringList{"site1", "site2"}));
    EXPECT_EQ(states(*f.app), (std::vector<int>{3, 3}));
    EXPECT_TRUE(close.wait(1000));
}

TEST(AutoRun, AFinishOfAnotherProjectDoesNotEndTheRunningEntry)
{
    AppFixture f;
    f.makeProject("site1");
    startWith(f, {"-i:site1"});
    f.app->AdvanceAutoRun("other", 1);
    // "other" is not running: site1 stays running and nothing new starts.
    EXPECT_EQ(states(*f.app), (std::vector<int>{1}));
    EXPECT_EQ(f.indexing->started.size(), 1);
    EXPECT_EQ(f.app->AdvanceAutoRun("site1", 1), 1);
    EXPECT_EQ(f.app->autoRunExitStatus(), 0);
}

TEST(AutoRun, WithoutAListTheLastProjectReopens)
{
    AppFixture f;
    f.makeProject("alpha");
    f.makeProject("beta");
    f.app->settings().CurProject = "beta";
    startWith(f, {});
    EXPECT_EQ(f.app->CurProject(), "beta");
    EXPECT_TRUE(f.app->ProjectOpen());
    EXPECT_EQ(f.app->AdvanceAutoRun("beta", 1), 0);
    EXPECT_TRUE(f.indexing->started.isEmpty());

    // The last project's folder is gone: the first project opens instead.
    f.restart();
    f.app->settings().CurProject = "gone";
    startWith(f, {});
    EXPECT_EQ(f.app->CurProject(), "alpha");
    EXPECT_EQ(f.app->windowTitle(), "alpha - Vexora Professional V2.82");
}

TEST(AutoRun, ClosingAsksAboutRunningIndexingAndUnsavedOptions)
{
    AppFixture f;
    f.makeProject("site1");
    startWith(f, {});
    f.indexing->running = true;
    f.dialogs.answers = {Answer::No};
    EXPECT_FALSE(f.app->confirmClose());
    EXPECT_EQ(f.indexing->stops, 0);

    f.app->setProjectModified(true);
    f.dialogs.answers = {Answer::Yes, Answer::Cancel};
    EXPECT_FALSE(f.app->confirmClose());
    EXPECT_EQ(f.indexing->stops, 1);

    f.dialogs.answers = {Answer::Yes};
    EXPECT_TRUE(f.app->confirmClose());
    EXPECT_FALSE(f.app->ProjectModified());
    EXPECT_TRUE(QFile::exists(f.projectsDir() + "site1/Options.ini"));

    // A build that runs is asked about too; the window waits for it on Yes.
    f.indexing->building = true;
    f.dialogs.questions.clear();
    f.dialogs.answers = {Answer::No};
    EXPECT_FALSE(f.app->confirmClose());
    f.dialogs.answers = {Answer::Yes};
    EXPECT_TRUE(f.app->confirmClose());
    EXPECT_EQ(f.dialogs.questions.size(), 2);
    EXPECT_TRUE(f.dialogs.questions.first().startsWith("The search engine is still being built."));
}
