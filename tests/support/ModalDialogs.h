#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <memory>

namespace vexora::test {

// Runs `act` on the next modal dialog of type T that becomes the active one,
// from the event loop of the call that opens it (polled every 10 ms, given up
// after 5 s). For window tests only: it needs Qt Widgets.
template <class T = QDialog, class Act> void onModalDialog(Act act)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, act] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->deleteLater();
            act(dialog);
        } else if (++*tries > 500) {
            timer->deleteLater();
        }
    });
    timer->start(10);
}

} // namespace vexora::test
