#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

namespace vexora {

// Waits for the end of a thread that sends its notices to receiver over
// Qt::BlockingQueuedConnection, from receiver's own thread. A notice posted
// just before the connections were cut waits for an event that this thread no
// longer handles while it waits here: such events are dropped, which lets the
// sender go on, until the thread has ended.
inline void WaitReleasingNotices(QThread &thread, QObject *receiver)
{
    while (!thread.wait(QDeadlineTimer(20)))
        QCoreApplication::removePostedEvents(receiver, QEvent::MetaCall);
}

} // namespace vexora
