#pragma once
// The keys of the window's Undo and Redo (Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y) inside an
// edit field: a QLineEdit or a QPlainTextEdit answers them with its own undo of
// typed characters, which the image's history does not know (and which then
// writes as a new edit). A widget handed to sendUndoKeysToWindow never takes
// these keys: the window's actions do, so there is one undo history.

class QKeyEvent;
class QWidget;

namespace sorvane {

// Whether the key is one of Undo's or Redo's.
bool isUndoOrRedoKey(const QKeyEvent& key);

// From now on the widget leaves the Undo and Redo keys to the actions of its
// window; when those are disabled (nothing to take back) the key does nothing.
void sendUndoKeysToWindow(QWidget* widget);

}  // namespace sorvane
