#pragma once
// Ends the program as soon as a window has been painted for the first time: the
// start-up measurement times a process from its start to its first shown frame.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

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
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace sorvane
