#include "mainwindow/undokeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QObject>
#include <QWidget>

namespace sorvane {

namespace {

// Told before a key goes to the widget: a ShortcutOverride it leaves unaccepted
// lets the window's shortcuts take the key; a key press that comes anyway (the
// action is disabled) is swallowed, so the widget's own undo never runs.
class UndoKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool keyEvent = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
        if (!keyEvent || !isUndoOrRedoKey(*static_cast<QKeyEvent*>(event)))
            return QObject::eventFilter(watched, event);
        event->ignore();
        return true;
    }
};

}  // namespace

bool isUndoOrRedoKey(const QKeyEvent& key)
{
    if (key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo))
        return true;
    const QKeyCombination combination = key.keyCombination();
    return combination == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z) ||
           combination == QKeyCombination(Qt::CTRL, Qt::Key_Y);
}

void sendUndoKeysToWindow(QWidget* widget) { widget->installEventFilter(new UndoKeyFilter(widget)); }

}  // namespace sorvane
