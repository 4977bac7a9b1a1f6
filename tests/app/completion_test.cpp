// The bash completion, as the build installs it, completing in a real bash
// with Debian's bash-completion.

#include "support/ProgramRun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace vexora;

namespace {

// The driver sources this file before the installed script, and SetUp skips every test when it is
// absent, so a machine without the package reports the tests as skipped rather than failed.
constexpr char kBashCompletion[] = "/usr/share/bash-completion/bash_completion";

class Completion : public test::ProgramRun
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(QLatin1String(kBashCompletion)))
            GTEST_SKIP()
                << "bash-completion is not installed (scripts/setup.sh --tests installs it)";
        // The completion file as the install puts it.
        QProcess install;
        // Runs the real install step into a prefix below the scratch home, so the completion file
        // is tested where the install puts it; the build tree is taken to be the folder that holds
        // the test binary.
        install.start(QStringLiteral("cmake"),
            { QStringLiteral("--install"),
                QFileInfo(QStringLiteral(VEXORA_TEST_BINARY)).absolutePath(),
                QStringLiteral("--prefix"), home.file(QStringLiteral("prefix")) });
        // A hung install fails the setup here, after two minutes, rather than later at the check
        // for m_script.
        ASSERT_TRUE(install.waitForFinished(120000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
        m_script = home.file(QStringLiteral("prefix/share/bash-completion/completions/vexora"));
        ASSERT_TRUE(QFileInfo::exists(m_script));
    }

    // What bash offers for the words typed so far (the last one being completed).
    QStringList complete(const QStringList &typed) const
    {
        // Bash gets the library as $1 and the script as $2, shifts them away, and takes the rest
        // (the program path, then the typed words) as COMP_WORDS with the cursor after the last
        // word; typed {"help","up"} gives COMP_WORDS=(binary help up) and COMP_CWORD=2. Each
        // COMPREPLY entry is printed on a line of its own.
        static const char kDriver[] = R"(
source "$1"; source "$2"; shift 2
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
_vexora
printf '%s\n' "${COMPREPLY[@]}"
)";
        QProcess bash;
        bash.setProcessEnvironment(environment());
        // The "bash" argument after the script becomes $0, which puts the library path in $1.
        bash.start(QStringLiteral("bash"),
            QStringList { QStringLiteral("-c"), QLatin1String(kDriver), QStringLiteral("bash"),
                QLatin1String(kBashCompletion), m_script, QStringLiteral(VEXORA_TEST_BINARY) }
                + typed);
        EXPECT_TRUE(bash.waitForFinished(60000));
        EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
        // SkipEmptyParts turns an empty COMPREPLY into an empty list, and sorting makes each
        // comparison independent of the order bash produced.
        QStringList offers = QString::fromUtf8(bash.readAllStandardOutput())
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        offers.sort();
        return offers;
    }

    QString m_script;
};

TEST_F(Completion, CommandsOptionsProjectNamesSectionsAndKeys)
{
    ok({ QStringLiteral("new"), QStringLiteral("shop"), QStringLiteral("--folder=") + site() });
    ok({ QStringLiteral("new"), QStringLiteral("my shop"),
        QStringLiteral("--site=www.example.com") });
    const struct
    {
        QStringList typed;
        QStringList offered;
    } cases[] = {
        { { "pre" }, { "preview" } },
        { { "help", "up" }, { "upload" } },
        { { "new", "x", "--en" }, { "--engine=" } },
        { { "new", "x", "--engine=php" }, { "php", "php-mysql" } },
        { { "index", "--a" }, { "--all" } },
        { { "build", "" }, { "my\\ shop", "shop" } },
        { { "get", "my" }, { "my\\ shop" } },
        { { "set", "shop", "Index\\ A" }, { "Index\\ Advanced" } },
        { { "set", "shop", "Index\\ Advanced", "TimeO" }, { "TimeOut" } },
        { { "get", "shop", "Index", "UseThr" }, { "UseThreadNum" } },
        { { "get", "\"my shop\"", "Scr" }, { "Script" } },
        { { "preview", "shop", "" }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.join(' ').toStdString());
        EXPECT_EQ(complete(c.typed), c.offered);
    }
    // An empty first word is checked only for these entries, so other offers in the list do not
    // fail the test.
    const QStringList first = complete({ QString() });
    for (const char *word :
        { "new", "list", "get", "set", "index", "build", "upload", "run", "preview", "--help" })
        EXPECT_TRUE(first.contains(QLatin1String(word))) << word;
}

} // namespace
