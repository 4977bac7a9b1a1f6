#pragma once

#include <QString>

namespace vexora {

// An exclusive lock on a file, held by this process until release() or its
// end (flock; the system drops it when the process dies, however it ends).
// Two holders conflict even inside one process. Programs that the process
// starts do not inherit it.
class RunLock
{
public:
    RunLock() = default;
    ~RunLock() { release(); }
    RunLock(const RunLock &) = delete;
    RunLock &operator=(const RunLock &) = delete;

    enum class Result { Acquired, Busy, Failed };
    // Creates the file when missing and takes the lock without waiting. Busy
    // when someone else holds it; Failed, with the reason in *error, when the
    // file cannot be opened or locked.
    Result acquire(const QString &path, QString *error);
    void release();
    bool held() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
};

} // namespace vexora
