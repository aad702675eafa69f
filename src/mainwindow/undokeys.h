#pragma once
// One undo history in the whole window: the Undo and Redo keys (Ctrl+Z,
// Ctrl+Shift+Z, Ctrl+Y) typed in a text field run the window's Undo and Redo
// actions, never the field's own undo, which would count as a new edit.

class QWidget;

namespace sorvane {

// From now on the field leaves those keys to the window's actions; when no action
// takes them (nothing to undo) they do nothing in the field either.
void sendUndoKeysToWindow(QWidget* field);

}  // namespace sorvane
