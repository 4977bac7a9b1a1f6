/*
 * Carries one command from argument parsing to an open project. parse checks the options and the
 * number of positional arguments, fail and usage print the error lines and return the exit status,
 * and app builds the program object on first use. The CommandDialogs answer a protected project's
 * password prompt with what password() reads once from --password-file. Any message a dialog would
 * have shown is collected, and openProject puts those messages into its error line. A command adds
 * its own options to the parser before calling parse, and it calls openProject before reading the
 * project's options.
 */
#include "app/cli/CommandContext.h"

#include <QFile>

#include <cstdio>

namespace vexora::cli {

void printText(FILE *stream, const QString &text)
{
    // The text is encoded for the locale and flushed at once, so lines on standard output and
    // standard error appear in the order they were printed.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

CommandContext::CommandContext(
    QString command, const ProgramFolders &folders, const SystemLocale &locale)
    : m_command(std::move(command))
    , m_folders(folders)
    , m_locale(locale)
{
    // Short options may be compacted, as in -h. Options placed after a positional argument still
    // count as options, so 'preview NAME --no-browser' works.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // Every message a dialog would show is kept here instead of being shown.
    m_dialogs.setMessageSink([this](const QString &text) { m_messages.append(text); });
    m_parser.addOption(
        QCommandLineOption(QStringList { QStringLiteral("h"), QStringLiteral("help") }));
}

CommandContext::~CommandContext() = default;

std::optional<int> CommandContext::parse(
    const QStringList &arguments, const char *help, int least, int most)
{
    // QCommandLineParser treats the first item as the program name, so a fixed name is put before
    // the command's own arguments.
    if (!m_parser.parse(QStringList { QStringLiteral("vexora") } + arguments))
        return usage(m_parser.errorText());
    // Help is checked before the argument count, so 'vexora get --help' prints the help even
    // without NAME.
    if (m_parser.isSet(QStringLiteral("help"))) {
        printText(stdout, QString::fromUtf8(help));
        return kDone;
    }
    const qsizetype count = positional().size();
    if (count < least)
        return usage(QStringLiteral("too few arguments"));
    // A most of -1 allows any number. Example: preview takes 1 to 1, so 'preview a b' counts 2 > 1
    // and names the argument at index 1, 'b'.
    if (most >= 0 && count > most)
        return usage(QStringLiteral("unexpected argument '%1'").arg(positional().at(most)));
    return std::nullopt;
}

int CommandContext::fail(int status, const QString &text) const
{
    printText(stderr, QStringLiteral("vexora %1: %2\n").arg(m_command, text));
    return status;
}

int CommandContext::usage(const QString &text) const
{
    printText(
        stderr, QStringLiteral("vexora %1: %2\nTry 'vexora %1 --help'.\n").arg(m_command, text));
    return kWrongUsage;
}

VexoraApp &CommandContext::app()
{
    // Built and initialized only on first use, so a command that ends in parse creates no program
    // object.
    if (!m_app) {
        m_app = std::make_unique<VexoraApp>(m_folders, m_locale, m_dialogs);
        m_app->initialize();
    }
    return *m_app;
}

QStringList CommandContext::takeMessages()
{
    // Empties the list, so a later call returns only newer messages.
    return std::exchange(m_messages, {});
}

std::optional<QString> CommandContext::existingProject(const QString &name)
{
    // An exact match wins. Otherwise the first name that differs only in letter case is returned
    // in the list's own spelling, so 'Site' finds 'site'.
    const QStringList names = app().projects().projectNames();
    if (names.contains(name))
        return name;
    for (const QString &other : names)
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return other;
    fail(kWrongUsage, QStringLiteral("no project named '%1' (see 'vexora list')").arg(name));
    return std::nullopt;
}

void CommandContext::addPasswordOption()
{
    m_parser.addOption(
        QCommandLineOption(QStringLiteral("password-file"), QString(), QStringLiteral("FILE")));
}

std::optional<QString> CommandContext::password()
{
    // The file is read once per command, and later calls return the cached line.
    if (m_password)
        return m_password;
    // Without --password-file the password is empty, and openProject then gives none to the
    // dialogs.
    if (!m_parser.isSet(QStringLiteral("password-file")))
        return QString();
    const QString path = m_parser.value(QStringLiteral("password-file"));
    QFile file(path);
    // "-" reads the password from standard input.
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : file.open(QIODevice::ReadOnly);
    if (!opened) {
        fail(kFailed,
            QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // Only the first line counts, and its LF or CR LF ending is stripped.
    m_password = QString::fromLocal8Bit(file.readLine())
                     .remove(QLatin1Char('\n'))
                     .remove(QLatin1Char('\r'));
    return m_password;
}

bool CommandContext::openProject(const QString &name)
{
    // A password file that could not be read ends here, and its error has already been printed.
    const std::optional<QString> typed = password();
    if (!typed)
        return false;
    VexoraApp &program = app();
    ProjectManager &projects = program.projects();
    // Opened from the list as the window opens it; the list is filled here only
    // with the project in the folder, so no first project is made.
    if (!projects.projects().contains(name))
        projects.FillProjectList();
    // An empty password leaves the dialogs without one, so a protected project's prompt gets no
    // answer.
    if (!typed->isEmpty())
        m_dialogs.password = *typed;
    // Whether the open worked shows only in the app's state afterwards: a project must be open
    // under this very name.
    projects.SelectProjectByName(name);
    if (program.ProjectOpen() && program.CurProject() == name)
        return true;
    // Without any dialog message, the failure is reported as the password prompt that got no
    // answer.
    QStringList messages = takeMessages();
    if (messages.isEmpty())
        messages << QStringLiteral(
            "the project '%1' is protected: give its password with --password-file")
                        .arg(name);
    fail(kFailed, messages.join(QLatin1Char(' ')));
    return false;
}

} // namespace vexora::cli
