/*
 * Runs an external program to its end with standard input from /dev/null, standard output captured
 * up to the request's limit and standard error up to 64 KiB. runChild spawns it as leader of a new
 * process group through posix_spawn, using the Pipe class for both streams, then loops: it kills
 * the group when asked to stop, past the time limit or once output was cut, and otherwise polls
 * the pipes and, where the kernel has one, a pidfd, draining what is readable until waitpid reaps
 * the child. The outcome, exit code, captured bytes and any error text come back in a ChildResult.
 */
#include "platform/ChildProcess.h"

#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace vexora {

namespace {

constexpr qint64 kMostErrorBytes = 64 * 1024;
// Poll timeout; it bounds how long a stop request or the deadline can go unnoticed while nothing
// arrives.
constexpr int kPollMs = 50;

class Pipe
{
public:
    // O_CLOEXEC keeps both ends out of any program started, except the copies dup2 places on
    // descriptors 1 and 2.
    Pipe() { m_ok = ::pipe2(m_fds, O_CLOEXEC) == 0; }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    bool ok() const { return m_ok; }
    int readEnd() const { return m_fds[0]; }
    int writeEnd() const { return m_fds[1]; }
    void closeRead() { close(0); }
    void closeWrite() { close(1); }

private:
    // Sets the slot to -1 after closing, so closing twice, or the destructor after an explicit
    // close, is harmless.
    void close(int which)
    {
        if (m_fds[which] >= 0)
            ::close(m_fds[which]);
        m_fds[which] = -1;
    }
    int m_fds[2] = { -1, -1 };
    bool m_ok = false;
};

// Data: bytes were read; Empty: nothing waiting now (EAGAIN or EINTR); End: end of file or a read
// error.
enum class Read { Data, Empty, End };

// Reads what is waiting on a non-blocking fd.
Read drain(int fd, QByteArray &into, qint64 limit, bool *cut)
{
    // One read of at most 64 KiB per call; callers repeat it.
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN ? Read::Empty : Read::End;
    if (n == 0)
        return Read::End;
    // A negative limit keeps everything; with limit 100, 90 bytes held and 30 read, room is 10, so
    // 10 bytes are kept and cut is set.
    const qint64 room = limit < 0 ? n : std::max<qint64>(0, limit - into.size());
    into.append(buffer, qsizetype(std::min<qint64>(room, n)));
    // Set only when bytes were dropped: a read that exactly fills the room leaves it false.
    if (room < n && cut)
        *cut = true;
    return Read::Data;
}

QString signalName(int signal)
{
    // sigabbrev_np gives the name without "SIG", or null for an unknown number, which then shows
    // as digits: 9 gives "SIGKILL".
    const char *name = ::sigabbrev_np(signal);
    return name ? QStringLiteral("SIG") + QLatin1String(name) : QString::number(signal);
}

} // namespace

QString findProgram(const QString &name)
{
    // A name containing "/" is used as given when executable; a bare name is searched for on PATH.
    // Empty means not found.
    if (name.contains(u'/'))
        return QFileInfo(name).isExecutable() ? name : QString();
    return QStandardPaths::findExecutable(name);
}

ChildResult runChild(const ChildRequest &request)
{
    ChildResult result;
    const QString program = findProgram(request.program);
    if (program.isEmpty()) {
        // A program not found is reported with the text of ENOENT and the name as requested.
        result.error = QStringLiteral("%1: %2").arg(request.program, fs::errorText(ENOENT));
        return result;
    }
    Pipe out, err;
    if (!out.ok() || !err.ok()) {
        result.error = fs::errorText(errno);
        return result;
    }

    // argv[0] is the resolved path; the byte arrays in argumentBytes keep alive the memory the
    // argv pointers refer to until the spawn.
    std::vector<QByteArray> argumentBytes { QFile::encodeName(program) };
    for (const QString &argument : request.arguments)
        argumentBytes.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environmentBytes;
    // The child gets this process's environment followed by the request's entries.
    for (char **entry = environ; *entry; ++entry)
        environmentBytes.emplace_back(*entry);
    for (const QString &entry : request.environment)
        environmentBytes.push_back(entry.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &entry : environmentBytes)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input from /dev/null, so the program cannot wait for input from a terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.writeEnd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.writeEnd(), STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that a kill also ends what the program started,
    // and the default signal dispositions the program expects.
    sigset_t defaults;
    sigemptyset(&defaults);
    // SIGPIPE, SIGTERM and SIGHUP go back to their defaults in the child even if this process
    // ignores them; the empty mask unblocks every signal.
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Group 0 with POSIX_SPAWN_SETPGROUP makes the child lead a group whose id is its pid, which
    // kill(-pid) targets.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    // posix_spawn returns an error number itself rather than setting errno.
    const int spawned = ::posix_spawn(&pid, argumentBytes.front().constData(), &actions, &attributes,
                                      argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's write ends close right after the spawn, success or not, so end of file on a
    // read end means every writer on the child's side closed it.
    out.closeWrite();
    err.closeWrite();
    if (spawned != 0) {
        result.error = QStringLiteral("%1: %2").arg(program, fs::errorText(spawned));
        return result;
    }

    ::fcntl(out.readEnd(), F_SETFL, O_NONBLOCK);
    ::fcntl(err.readEnd(), F_SETFL, O_NONBLOCK);
    // Readable once the child has ended: the wait wakes at its end instead of
    // at the next poll interval (a converter closes its output as it ends, a
    // moment before it can be reaped). Kernels before 5.3 have none.
    struct ExitFd
    {
        // -1 when pidfd_open failed; the loop then only wakes on pipe activity or the poll
        // interval.
        int fd;
        ~ExitFd()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } exited { int(::syscall(SYS_pidfd_open, pid, 0)) };
    using Clock = std::chrono::steady_clock;
    // Computed always, but checked only when timeLimitMs is positive; zero or less means no limit.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(request.timeLimitMs);
    bool outOpen = true, errOpen = true;
    int status = 0;
    std::optional<ChildResult::Outcome> killedFor;
    // Stop is checked before the deadline and the deadline before cut output, so a stop request
    // reports Stopped even past the deadline.
    for (;;) {
        if (request.stop && request.stop->load())
            killedFor = ChildResult::Outcome::Stopped;
        else if (request.timeLimitMs > 0 && Clock::now() >= deadline)
            killedFor = ChildResult::Outcome::TimedOut;
        else if (result.outputCut)
            killedFor = ChildResult::Outcome::Exited; // enough is read
        // SIGKILL goes to the group and to the child itself, and the blocking waitpid then reaps
        // the child.
        if (killedFor) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        pollfd fds[3];
        nfds_t count = 0;
        if (outOpen)
            fds[count++] = { out.readEnd(), POLLIN, 0 };
        if (errOpen)
            fds[count++] = { err.readEnd(), POLLIN, 0 };
        if (exited.fd >= 0)
            fds[count++] = { exited.fd, POLLIN, 0 };
        // Both pipes are closed and there is no pidfd: a short sleep instead of a busy loop until
        // the reap below succeeds.
        if (count == 0)
            ::usleep(1000); // both streams closed: the end is near
        else if (::poll(fds, count, kPollMs) > 0) {
            for (nfds_t i = 0; i < count; ++i) {
                // POLLHUP and POLLERR count too, so a closed pipe is read until drain reports End.
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                if (fds[i].fd == out.readEnd())
                    outOpen = drain(out.readEnd(), result.output, request.outputLimit, &result.outputCut) != Read::End;
                else if (fds[i].fd == err.readEnd())
                    errOpen = drain(err.readEnd(), result.errors, kMostErrorBytes, nullptr) != Read::End;
            }
        }
        // Checked on every pass, including after a poll timeout.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            break;
    }
    // What the program wrote just before it ended (a program it left behind
    // may keep the pipes open: only what is there now is read).
    while (outOpen && drain(out.readEnd(), result.output, request.outputLimit, &result.outputCut) == Read::Data) { }
    // Empty stops these loops as well, so a descendant still holding a pipe open cannot block the
    // return.
    while (errOpen && drain(err.readEnd(), result.errors, kMostErrorBytes, nullptr) == Read::Data) { }

    if (killedFor) {
        result.outcome = *killedFor;
        // Cut off on purpose: what was read is the output.
        if (*killedFor == ChildResult::Outcome::Exited)
            result.exitCode = 0;
        return result;
    }
    // A signal not sent by this loop is a crash, reported with its name.
    if (WIFSIGNALED(status)) {
        result.outcome = ChildResult::Outcome::Crashed;
        result.error = QStringLiteral("%1 ended by %2").arg(program, signalName(WTERMSIG(status)));
        return result;
    }
    result.outcome = ChildResult::Outcome::Exited;
    result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace vexora
