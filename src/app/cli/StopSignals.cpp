/*
 * Turns SIGINT, SIGTERM and SIGHUP into stopRequested on the event loop's thread: the handler
 * writes the signal number as one byte into a pipe, and a QSocketNotifier on the read end reads it
 * and emits it with a running count.
 */
#include "app/cli/StopSignals.h"

#include <QSocketNotifier>

#include <csignal>

#include <unistd.h>

namespace vexora::cli {

namespace {

// -1 marks no open pipe; the destructor closes the ends only when the read end is set.
int g_pipe[2] = { -1, -1 };
constexpr int kSignals[] = { SIGINT, SIGTERM, SIGHUP };

extern "C" void onStopSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

} // namespace

StopSignals::StopSignals(QObject *parent)
    : QObject(parent)
{
    // Without a pipe no handler is installed, so stopRequested is never emitted.
    if (::pipe(g_pipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        if (::read(g_pipe[0], &byte, 1) == 1)
            Q_EMIT stopRequested(int(byte), ++m_count);
    });
    for (const int signal : kSignals)
        std::signal(signal, onStopSignal);
}

StopSignals::~StopSignals()
{
    for (const int signal : kSignals)
        std::signal(signal, SIG_DFL);
    if (g_pipe[0] >= 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

} // namespace vexora::cli
