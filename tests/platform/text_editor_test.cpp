/*
 * Checks that launchProgram and openInTextEditor report a program that cannot start, or that exits
 * at once with a non-zero status, through the callback as one message. That message carries the
 * command line, the exit status and the program's standard error. The functions must stay silent
 * when the program ends with status 0 or when the context object is gone. Each case starts the
 * program, runs the Qt event loop for a while, then reads what the callback collected.
 */
#include "platform/TextEditor.h"
#include "support/QtPrinters.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace vexora;

namespace {

// The problems reported for one start, after the program had time to end.
QStringList problemsOf(const QString &program, const QStringList &arguments, int waitMs = 3000)
{
    // The context lives only for this call, so it is destroyed after the wait. The list sits
    // behind a shared_ptr captured by copy, so the lambda never points at a dead stack variable,
    // however long it is kept.
    QObject context;
    auto problems = std::make_shared<QStringList>();
    launchProgram(program, arguments, &context,
                  [problems](const QString &problem) { problems->append(problem); });
    // qWait runs the event loop, and only then can the process's error or finished signals reach
    // the callback.
    QTest::qWait(waitMs);
    return *problems;
}

} // namespace

TEST(LaunchProgram, SaysWhenAProgramCannotStartOrFailsAtOnce)
{
    const struct
    {
        const char *what;
        QString program;
        QStringList arguments;
        // The expected list is built from this field below: an empty string means an empty list,
        // anything else a list of exactly that one message.
        QString problem; // empty: none
    } cases[] = {
        {"missing program", "vexora-no-such-browser", {"page.html"},
         "The command \"vexora-no-such-browser page.html\" cannot be started: execvp: No such file or "
         "directory"},
        {"failure with a reason", "sh", {"-c", "echo no method available >&2; exit 3"},
         "The command \"sh -c echo no method available >&2; exit 3\" failed (exit status 3): no method "
         "available"},
        {"failure without one", "sh", {"-c", "exit 4"}, "The command \"sh -c exit 4\" failed (exit status 4)"},
        {"a program that runs on", "sh", {"-c", "sleep 0.5; echo fine"}, {}},
    };
    for (const auto &c : cases) {
        // 1500 ms outlasts the 0.5 s sleep, so the last case really ends, with status 0, and must
        // still report nothing.
        const QStringList problems = problemsOf(c.program, c.arguments, 1500);
        EXPECT_EQ(problems, c.problem.isEmpty() ? QStringList() : QStringList{c.problem}) << c.what;
    }
}

TEST(LaunchProgram, NothingIsSaidOnceTheAskerIsGone)
{
    auto problems = std::make_shared<QStringList>();
    {
        // The context is destroyed at the closing brace, well before the program exits with status
        // 5 after 0.2 s. The callback tied to it must then never run.
        QObject context;
        launchProgram("sh", {"-c", "sleep 0.2; exit 5"}, &context,
                      [problems](const QString &problem) { problems->append(problem); });
    }
    QTest::qWait(1000);
    EXPECT_TRUE(problems->isEmpty());
}

TEST(TextEditor, TheUsersEditorGetsTheFileAndItsFailureIsSaid)
{
    // In sh -c the first argument after the script becomes $0, so the message names the file only
    // if the editor command gets the path appended as its next argument.
    qputenv("VISUAL", "sh -c \"echo cannot open $0 >&2; exit 2\"");
    QObject context;
    auto problems = std::make_shared<QStringList>();
    openInTextEditor("/tmp/English.ini", &context,
                     [problems](const QString &problem) { problems->append(problem); });
    QTest::qWait(1500);
    // Unset before the assertions, so that a failing one does not leave VISUAL set for the tests
    // that follow.
    qunsetenv("VISUAL");
    ASSERT_EQ(problems->size(), 1);
    EXPECT_TRUE(problems->first().endsWith("failed (exit status 2): cannot open /tmp/English.ini"))
            << problems->first().toStdString();
}
