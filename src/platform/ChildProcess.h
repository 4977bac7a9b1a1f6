#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

namespace vexora {

// One run of a helper program (a document converter): started without a
// shell from an argument list, its standard input empty, its output read as
// it comes on the calling thread. The run ends when the program ends, when
// the time limit passes or the stop flag turns true (the program and whatever
// it started are then killed), or when enough output has come.
struct ChildRequest
{
    QString program; // a path, or a name looked up on PATH
    QStringList arguments;
    QStringList environment; // "NAME=value" entries added to the program's own
    int timeLimitMs = 0;     // 0: none
    const std::atomic<bool> *stop = nullptr;
    qint64 outputLimit = -1; // bytes of standard output kept; -1: all
};

struct ChildResult
{
    enum class Outcome {
        Exited,     // ended by itself (or cut off once outputLimit was reached): see exitCode
        NotStarted, // could not be started: error says why
        TimedOut,
        Stopped,
        Crashed,    // ended by a signal: error names it
    };
    Outcome outcome = Outcome::NotStarted;
    int exitCode = -1;
    QByteArray output;    // standard output, at most outputLimit bytes
    QByteArray errors;    // standard error, at most 64 KB
    bool outputCut = false;
    QString error;

    bool succeeded() const { return outcome == Outcome::Exited && exitCode == 0; }
};

ChildResult runChild(const ChildRequest &request);

// The program's full path: itself when it holds a "/", else the first match
// in the folders of PATH; empty when there is none.
QString findProgram(const QString &name);

} // namespace vexora
