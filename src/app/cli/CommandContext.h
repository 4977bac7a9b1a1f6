#pragma once

#include "app/HeadlessRun.h"
#include "app/VexoraApp.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>

namespace vexora::cli {

// Exit status of a command: done, failed while at work, or a wrong command
// line (an unknown command, option, project or key, or a value refused).
enum Status { kDone = 0, kFailed = 1, kWrongUsage = 2 };

// The dialogs of a command: nothing is shown, and the password prompt of a
// protected project is answered with the password the command was given.
class CommandDialogs : public HeadlessDialogs
{
public:
    std::optional<QString> password;

    std::optional<QString> inputText(const TextInputRequest &request) override
    {
        if (request.masked && password)
            return password;
        return std::nullopt;
    }
};

// The parsed arguments of one command and the program it works in.
class CommandContext
{
public:
    CommandContext(QString command, const ProgramFolders &folders, const SystemLocale &locale);
    ~CommandContext();

    const QString &command() const { return m_command; }
    QCommandLineParser &parser() { return m_parser; }

    // Parses the arguments (the command's own, without its name). Returns a
    // status when the command is over already: --help shown (0) or a wrong
    // command line told (2). `positional` is the count of arguments the
    // command takes: from `least` to `most` (-1: any number).
    std::optional<int> parse(const QStringList &arguments, const char *help, int least, int most);
    QStringList positional() const { return m_parser.positionalArguments(); }

    // "vexora COMMAND: text" on standard error; returns status.
    int fail(int status, const QString &text) const;
    // The same with "Try 'vexora COMMAND --help'." after it.
    int usage(const QString &text) const;

    // The program's folders, settings and language, as the window starts them.
    VexoraApp &app();
    CommandDialogs &dialogs() { return m_dialogs; }
    // The messages the program gave while a command worked, for its error line.
    QStringList takeMessages();

    // The project of this exact name (or of another letter case, as the
    // window's list finds it); nullopt after telling that there is none.
    std::optional<QString> existingProject(const QString &name);
    // Opens a project as the window does, with the password of
    // --password-file for a protected one. False after telling why.
    bool openProject(const QString &name);
    // Adds --password-file to the command's options.
    void addPasswordOption();
    // The password that --password-file names (first line), or empty.
    std::optional<QString> password();

private:
    QString m_command;
    const ProgramFolders &m_folders;
    const SystemLocale &m_locale;
    QCommandLineParser m_parser;
    CommandDialogs m_dialogs;
    std::unique_ptr<VexoraApp> m_app;
    QStringList m_messages;
    std::optional<QString> m_password;
};

// Writes text to a stream as the locale encodes it.
void printText(FILE *stream, const QString &text);

} // namespace vexora::cli
