/*
 * Dispatches 'vexora COMMAND ...' to the function that carries it out. A fixed table pairs each
 * command word with a handler. runCommand looks up the first argument in that table, makes a fresh
 * CommandContext and passes on the remaining arguments. The four run commands share one handler,
 * runProjects, and differ only in the RunSteps value they pass. 'help' is handled before the
 * lookup and is rewritten into the named command's --help.
 */
#include "app/cli/Commands.h"

#include "app/cli/CommandContext.h"
#include "app/cli/PreviewCommand.h"
#include "app/cli/ProjectCommands.h"
#include "app/cli/RunCommands.h"

#include <functional>

namespace vexora::cli {

namespace {

// Printed by 'vexora help' and returned by commandsOverview. The table below is not read to build
// this text, so a command added there needs its line here too.
constexpr char kOverview[]
    = "Commands (vexora COMMAND --help tells more):\n"
      "  new NAME --site=URL|--folder=DIR|--site-list=FILE|--folder-list=FILE\n"
      "                [--output=DIR] [--engine=js|php|php-mysql|asp]\n"
      "                make a project\n"
      "  list          list the projects\n"
      "  get NAME [SECTION [KEY]]\n"
      "                print options of a project\n"
      "  set NAME SECTION KEY VALUE\n"
      "                change an option of a project\n"
      "  import FOLDER [NAME...]\n"
      "                copy projects in, and list where they write\n"
      "  index NAME... index projects\n"
      "  build NAME... build their search engines\n"
      "  upload NAME...\n"
      "                upload their search engines\n"
      "  run NAME...   index, build and upload as each project says (as -i:)\n"
      "  preview NAME  serve a built search engine on 127.0.0.1\n"
      "  help [COMMAND]\n"
      "                show the help of a command\n";

using Command = std::function<int(CommandContext &, const QStringList &)>;

// One table row: the command word as typed, and the function that receives the context and the
// arguments after that word.
struct Entry
{
    const char *name;
    Command run;
};

const std::vector<Entry> &commands()
{
    // The table is built once on the first call, as a function-local static, and returned by
    // reference, so the pointers that find hands out stay valid.
    static const std::vector<Entry> table = {
        { "new", newProject },
        { "list", listProjects },
        { "get", getOption },
        { "set", setOption },
        { "import", importProjects },
        { "index",
            [](CommandContext &c, const QStringList &a) {
                return runProjects(c, a, RunSteps::Index);
            } },
        { "build",
            [](CommandContext &c, const QStringList &a) {
                return runProjects(c, a, RunSteps::Build);
            } },
        { "upload",
            [](CommandContext &c, const QStringList &a) {
                return runProjects(c, a, RunSteps::Upload);
            } },
        { "run",
            [](CommandContext &c, const QStringList &a) {
                // 'run' uses RunSteps::Run, which per the overview text does index, build and
                // upload as each project's settings say.
                return runProjects(c, a, RunSteps::Run);
            } },
        { "preview", preview },
    };
    return table;
}

const Entry *find(const QString &word)
{
    // A linear search with exact, case-sensitive comparison, so 'Build' is not a command.
    for (const Entry &entry : commands())
        if (word == QLatin1String(entry.name))
            return &entry;
    return nullptr;
}

} // namespace

bool isCommand(const QString &word)
{
    // 'help' has no table row, so it is checked on its own.
    return word == QLatin1String("help") || find(word) != nullptr;
}

const char *commandsOverview()
{
    return kOverview;
}

int runCommand(
    const QStringList &arguments, const ProgramFolders &folders, const SystemLocale &locale)
{
    // With no arguments, value(0) gives an empty name, and find then rejects it as an unknown
    // command.
    QString name = arguments.value(0);
    QStringList rest = arguments.mid(1);
    if (name == QLatin1String("help")) {
        // "vexora help COMMAND" is "vexora COMMAND --help".
        if (rest.isEmpty()) {
            printText(stdout,
                QStringLiteral("Usage: vexora COMMAND [OPTION]... [ARGUMENT]...\n\n")
                    + QString::fromLatin1(kOverview));
            return kDone;
        }
        // Example: 'help build' becomes the name 'build' with arguments ['--help']. Any words
        // after the command name are dropped.
        name = rest.at(0);
        rest = { QStringLiteral("--help") };
    }
    const Entry *entry = find(name);
    if (!entry) {
        printText(stderr,
            QStringLiteral("vexora: unknown command '%1'\nTry 'vexora --help'.\n").arg(name));
        return kWrongUsage;
    }
    // Each command gets its own context, so its parser starts with only -h/--help, and the command
    // adds its own options.
    CommandContext context(name, folders, locale);
    return entry->run(context, rest);
}

} // namespace vexora::cli
