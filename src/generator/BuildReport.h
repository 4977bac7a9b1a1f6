#pragma once

#include <QString>

#include <functional>

namespace vexora::build {

// Where the parts of a build report to. The build runs on a worker thread;
// the receiver forwards each call to the main thread and waits until it has
// been shown there. Unset members drop what they would report.
struct BuildReport
{
    // A line for the output log.
    std::function<void(const QString &)> log;
    // An error line; the receiver writes it as "Error: text".
    std::function<void(const QString &)> error;
    // A message box (the application title as caption, the exclamation icon).
    std::function<void(const QString &)> message;
    // The build's progress, 0 to 100.
    std::function<void(int)> progress;
    // A symbolic link stood where the build wrote the file or folder at this
    // path, and was replaced by a real one; what it led to was not touched.
    std::function<void(const QString &)> replacedLink;

    void Log(const QString &text) const { if (log) log(text); }
    void Error(const QString &text) const { if (error) error(text); }
    void Message(const QString &text) const { if (message) message(text); }
    void Progress(int percent) const { if (progress) progress(percent); }
    void ReplacedLink(const QString &path) const
    {
        if (replacedLink)
            replacedLink(path);
    }
};

} // namespace vexora::build
