#pragma once

#include <QObject>

namespace vexora::cli {

// Ctrl+C, and the ends a terminal or a service manager sends (SIGINT, SIGTERM,
// SIGHUP), as a Qt signal on the main thread. A handler may safely do no more
// than write to a pipe, which the event loop then reads. One object at a time.
class StopSignals : public QObject
{
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

Q_SIGNALS:
    // The signal that asked, and 1 for the first stop asked, 2 for the next, ...
    void stopRequested(int signal, int count);

private:
    int m_count = 0;
};

} // namespace vexora::cli
