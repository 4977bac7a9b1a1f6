#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vexora {

// One project of the unattended run.
struct TASKPROJECTSNODE
{
    enum State { Pending = 0, Running = 1, Finished = 2, Failed = 3 };

    QString name;
    QString password;
    int state = Pending;

    bool operator==(const TASKPROJECTSNODE &) const = default;
};

using AutoRunList = std::vector<TASKPROJECTSNODE>;

// Options of the command line: a parameter that starts with "-" or "/" is an
// option ("name:value", or a bare name whose value may follow as the next
// parameter). Option names compare exactly, letter case included.
class CCommandLineInfoEx
{
public:
    // param is the text without its leading "-" or "/".
    void ParseParam(const QString &param, bool flag);
    bool GetOption(const QString &name, QString *value = nullptr) const;

    // Feeds every argument (the program name excluded) through ParseParam.
    static CCommandLineInfoEx parse(const QStringList &arguments);

private:
    QMap<QString, QString> m_options;
    QString m_pending;
};

// The value of option "i": projects separated by ",", each "name" or
// "name:password", optionally in double quotes.
AutoRunList parseAutoRunList(const QString &value);

// The option as a scheduled task writes it: -i:"name:password","name2".
QString formatAutoRunOption(const AutoRunList &projects);

// The value of option "i" may name a file that holds the option instead:
// "@/path/of/list" (the scheduled tasks do so, which keeps passwords out of
// command lines). Returns the value that stands in the file (without its
// "-i:"), or the value itself when it names no file; nullopt, with the reason
// in *error, when the file cannot be read.
std::optional<QString> resolveAutoRunValue(const QString &value, QString *error);

} // namespace vexora
