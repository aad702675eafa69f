#include "mainwindow/undokeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QObject>
#include <QWidget>

namespace sorvane {

namespace {

bool isUndoOrRedoKey(const QKeyEvent& event)
{
    const QKeyCombination typed = event.keyCombination();
    return event.matches(QKeySequence::Undo) || event.matches(QKeySequence::Redo) ||
           typed == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z) ||
           typed == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
}

class UndoKeysToWindow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool key = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
        if (!key || !isUndoOrRedoKey(*static_cast<QKeyEvent*>(event)))
            return QObject::eventFilter(watched, event);
        // Not claimed as the field's own key: the window's shortcut runs. A key
        // press that still arrives found no enabled action and is dropped.
        event->ignore();
        return true;
    }
};

}  // namespace

void sendUndoKeysToWindow(QWidget* field) { field->installEventFilter(new UndoKeysToWindow(field)); }

}  // namespace sorvane
