/*
 * Tests runChild, which starts a program from a ChildRequest and reports a ChildResult. The result
 * holds separate stdout and stderr, an outcome (exited, timed out, stopped, crashed or not
 * started) and an error text. The tests cover how arguments and the environment are passed, the
 * time limit, the stop flag, the output limit and crashes. Most cases go through shell(), which
 * builds a request for an sh script.
 */
#include "platform/ChildProcess.h"
#include "support/QtPrinters.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace vexora;

namespace {

// The arguments after "-c" are the script and then "script", which sh takes as $0, so the script
// runs with no positional arguments.
ChildRequest shell(const char *script, int timeLimitMs = 0)
{
    ChildRequest request;
    request.program = QStringLiteral("sh");
    request.arguments = { QStringLiteral("-c"), QLatin1String(script), QStringLiteral("script") };
    request.timeLimitMs = timeLimitMs;
    return request;
}

} // namespace

// printf gets "-n" as a plain argument, and "a b*" and "$HOME" arrive unexpanded.
TEST(ChildProcess, RunsWithoutAShellAndKeepsTheStreamsApart)
{
    // The arguments reach the program as they are: no word splitting, no globbing.
    ChildRequest request;
    request.program = QStringLiteral("printf");
    request.arguments = { QStringLiteral("[%s]"), QStringLiteral("-n"), QStringLiteral("a b*"), QStringLiteral("$HOME") };
    ChildResult r = runChild(request);
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.output, "[-n][a b*][$HOME]");

    // $EXTRA is unset here, so its echo adds an empty line: the output is "out\n\n".
    r = runChild(shell("echo out; echo err >&2; echo \"$EXTRA\"; exit 3"));
    EXPECT_EQ(r.outcome, ChildResult::Outcome::Exited);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.succeeded());
    EXPECT_EQ(r.output, "out\n\n");
    EXPECT_EQ(r.errors, "err\n");

    // Streams closed long before the end: the program is still waited for,
    // with what it wrote and how it ended.
    r = runChild(shell("echo early; exec >&- 2>&-; sleep 0.3; exit 4"));
    EXPECT_EQ(r.outcome, ChildResult::Outcome::Exited);
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.output, "early\n");

    // The request's environment supplies EXTRA. read finds no input, so "no input" is printed.
    request = shell("echo \"$EXTRA\"; read line || echo no input");
    request.environment = { QStringLiteral("EXTRA=given") };
    r = runChild(request);
    EXPECT_EQ(r.output, "given\nno input\n");

    // A program that cannot be started gives NotStarted, with an error text prefixed by the
    // program name.
    request.program = QStringLiteral("no-such-program-here");
    r = runChild(request);
    EXPECT_EQ(r.outcome, ChildResult::Outcome::NotStarted);
    EXPECT_TRUE(r.error.startsWith("no-such-program-here: ")) << r.error.toStdString();
}

// Both sleeps last 30 s, so an elapsed time under 20 s shows that the 300 ms limit ended the
// script and the background sleep it started, and that runChild did not wait on them.
TEST(ChildProcess, ATimeLimitOrAStopEndsTheProgramAndWhatItStarted)
{
    QElapsedTimer clock;
    clock.start();
    // The program, and the sleep it started, are ended.
    ChildResult r = runChild(shell("sleep 30 & sleep 30; echo never", 300));
    EXPECT_EQ(r.outcome, ChildResult::Outcome::TimedOut);
    EXPECT_TRUE(r.output.isEmpty());
    EXPECT_LT(clock.elapsed(), 20000);

    // Another thread sets the atomic flag after 300 ms, and runChild then reports Stopped well
    // before the sleep would end.
    std::atomic<bool> stop { false };
    ChildRequest request = shell("echo started; sleep 30");
    request.stop = &stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.store(true);
    });
    clock.restart();
    r = runChild(request);
    stopper.join();
    EXPECT_EQ(r.outcome, ChildResult::Outcome::Stopped);
    EXPECT_LT(clock.elapsed(), 20000);

    // A program that leaves something behind holding its output is not waited for.
    clock.restart();
    r = runChild(shell("sleep 30 >/dev/null 2>&1 </dev/null & echo done", 0));
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.output, "done\n");
    EXPECT_LT(clock.elapsed(), 20000);
}

// yes writes without end. The output is cut at exactly 1000 bytes and flagged, and the result
// still counts as succeeded.
TEST(ChildProcess, OutputBeyondTheLimitIsNotCollected)
{
    ChildRequest request = shell("yes quillberry");
    request.outputLimit = 1000;
    const ChildResult r = runChild(request);
    EXPECT_TRUE(r.succeeded());
    EXPECT_TRUE(r.outputCut);
    EXPECT_EQ(r.output.size(), 1000);
    EXPECT_TRUE(r.output.startsWith("quillberry\nquillberry\n"));
}

TEST(ChildProcess, ACrashIsNamed)
{
    // $$ is the shell's own pid, so the shell kills itself with SIGSEGV, and the error text names
    // that signal.
    const ChildResult r = runChild(shell("kill -SEGV $$"));
    EXPECT_EQ(r.outcome, ChildResult::Outcome::Crashed);
    EXPECT_TRUE(r.error.endsWith("ended by SIGSEGV")) << r.error.toStdString();
}
