/*
 * Tests the command-line parser: how the -i and /i lists of projects with optional passwords are
 * split, how options pair with values, and how the quoted form from formatAutoRunOption parses
 * back.
 */
#include "app/CommandLine.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vexora;

namespace {

// Returns an empty list when the i option is absent, which is why the cases without -i expect {}.
AutoRunList autoRunFrom(const QStringList &arguments)
{
    QString value;
    if (!CCommandLineInfoEx::parse(arguments).GetOption(QStringLiteral("i"), &value))
        return {};
    return parseAutoRunList(value);
}

// Builds an expected node with the password empty by default and the last field 0.
TASKPROJECTSNODE node(const char *name, const char *password = "")
{
    return {QString::fromUtf8(name), QString::fromUtf8(password), 0};
}

} // namespace

// The cases give the rules. A colon splits name from password only at its first occurrence. Quotes
// are stripped. A trailing comma adds no entry, but a doubled comma adds an empty one. A bare -i
// takes the next argument, or else the value TRUE. An empty value gives no entries, and uppercase
// -I is a different option.
TEST(AutoRunList, ItemsFromTheCommandLine)
{
    const struct
    {
        QStringList arguments;
        AutoRunList expected;
    } cases[] = {
        {{"-i:site1:pw1,site2"}, {node("site1", "pw1"), node("site2")}},
        {{"/i:site1"}, {node("site1")}},
        {{"-i:\"site one:pw\""}, {node("site one", "pw")}},
        {{"-i:\"\"site\"\",\"b\""}, {node("site"), node("b")}},
        {{"-i:a:b:c"}, {node("a", "b:c")}},
        {{"-i:site1,,site2"}, {node("site1"), node(""), node("site2")}},
        {{"-i:site1,"}, {node("site1")}},
        {{"-i:,"}, {node("")}},
        {{"-i::pw"}, {node("", "pw")}},
        {{"-i"}, {node("TRUE")}},
        {{"-i", "site3"}, {node("site3")}},
        {{"-i:"}, {}},
        {{"-I:site1"}, {}},
        {{"site1"}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(autoRunFrom(c.arguments), c.expected) << c.arguments.join(' ').toStdString();
}

TEST(CommandLine, OptionsAreCaseSensitiveAndTakeAPendingValue)
{
    // -x takes the next loose argument, "value". -flag has nothing after it yet. /Name:a:b and -y:
    // carry their values inline, and the final "loose" goes to the still pending -flag.
    const CCommandLineInfoEx info = CCommandLineInfoEx::parse(
            {"-x", "value", "-flag", "/Name:a:b", "-y:", "loose"});
    QString value;
    ASSERT_TRUE(info.GetOption("x", &value));
    EXPECT_EQ(value, "value");
    ASSERT_TRUE(info.GetOption("flag", &value));
    // An option written with its value leaves the pending one pending.
    EXPECT_EQ(value, "loose");
    ASSERT_TRUE(info.GetOption("Name", &value));
    EXPECT_EQ(value, "a:b");
    EXPECT_FALSE(info.GetOption("name"));
    ASSERT_TRUE(info.GetOption("y", &value));
    EXPECT_EQ(value, "");
}

TEST(CommandLine, TheScheduledTaskFormParsesBack)
{
    const AutoRunList projects{node("site one", "p:w"), node("site2"), node("x,y")};
    const QString option = formatAutoRunOption(projects);
    EXPECT_EQ(option, "-i:\"site one:p:w\",\"site2\",\"x,y\"");
    // A name holding "," cannot travel in this form: the parser splits it.
    const AutoRunList parsed = autoRunFrom({option});
    // "x,y" is split at its comma into two nodes, so three projects come back as four.
    ASSERT_EQ(parsed.size(), 4u);
    EXPECT_EQ(parsed[0], node("site one", "p:w"));
    EXPECT_EQ(parsed[1], node("site2"));
}
