#pragma once
// Ends the program as soon as a window has been painted for the first time: the
// start-up measurement times a process from its start to its first shown frame.
// The moment the frame is done goes to stderr as "first frame at NS" (the real-
// time clock in nanoseconds), so the measurement can leave the program's exit out.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace sorvane {

class QuitAfterFirstPaint : public QObject {
public:
    explicit QuitAfterFirstPaint(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the frame is finished and flushed to the screen first.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    timespec now{};
                    clock_gettime(CLOCK_REALTIME, &now);
                    std::fprintf(stderr, "first frame at %lld%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace sorvane
