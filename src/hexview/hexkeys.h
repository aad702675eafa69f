#pragma once
// The keys of the hex view and what each one does, as a table: the view looks a
// key up here and performs the named action. Keys not in the table type text.

#include <Qt>

#include <array>
#include <optional>

#include "hexview/hexcaret.h"

namespace sorvane {

enum class HexAction {
    Move,             // a caret step (Shift extends the selection)
    SwitchColumn,     // between the hex and the character column
    ClearSelection,   // when there is one
    SelectAll,        // when there is a byte
    ToggleInsert,     // between overwriting and inserting
    Delete,           // the selection or the byte at the caret (insert mode, or Ctrl in either)
    Backspace,        // the selection or the byte before the caret (insert mode), else a step left
};

// Which modifiers a binding asks for.
enum class KeyModifiers {
    Any,       // any, Shift included
    Control,   // Ctrl held, with or without others
    None,      // none at all
};

struct KeyBinding {
    Qt::Key key;
    KeyModifiers modifiers;
    HexAction action;
    CaretStep step = CaretStep::Left;  // for Move
};

// The first binding that fits a key wins: Ctrl+Home before Home.
inline constexpr std::array hexKeyBindings{
    KeyBinding{Qt::Key_Left, KeyModifiers::Any, HexAction::Move, CaretStep::Left},
    KeyBinding{Qt::Key_Right, KeyModifiers::Any, HexAction::Move, CaretStep::Right},
    KeyBinding{Qt::Key_Up, KeyModifiers::Any, HexAction::Move, CaretStep::Up},
    KeyBinding{Qt::Key_Down, KeyModifiers::Any, HexAction::Move, CaretStep::Down},
    KeyBinding{Qt::Key_PageUp, KeyModifiers::Any, HexAction::Move, CaretStep::PageUp},
    KeyBinding{Qt::Key_PageDown, KeyModifiers::Any, HexAction::Move, CaretStep::PageDown},
    KeyBinding{Qt::Key_Home, KeyModifiers::Control, HexAction::Move, CaretStep::ImageStart},
    KeyBinding{Qt::Key_Home, KeyModifiers::Any, HexAction::Move, CaretStep::RowStart},
    KeyBinding{Qt::Key_End, KeyModifiers::Control, HexAction::Move, CaretStep::ImageEnd},
    KeyBinding{Qt::Key_End, KeyModifiers::Any, HexAction::Move, CaretStep::RowEnd},
    KeyBinding{Qt::Key_Tab, KeyModifiers::Any, HexAction::SwitchColumn},
    KeyBinding{Qt::Key_Backtab, KeyModifiers::Any, HexAction::SwitchColumn},
    KeyBinding{Qt::Key_Escape, KeyModifiers::Any, HexAction::ClearSelection},
    KeyBinding{Qt::Key_A, KeyModifiers::Control, HexAction::SelectAll},
    KeyBinding{Qt::Key_Insert, KeyModifiers::None, HexAction::ToggleInsert},
    KeyBinding{Qt::Key_Delete, KeyModifiers::Any, HexAction::Delete},
    KeyBinding{Qt::Key_Backspace, KeyModifiers::Any, HexAction::Backspace},
};

constexpr bool modifiersFit(KeyModifiers wanted, Qt::KeyboardModifiers held)
{
    switch (wanted) {
    case KeyModifiers::Any: return true;
    case KeyModifiers::Control: return held.testFlag(Qt::ControlModifier);
    case KeyModifiers::None: return held.toInt() == 0;
    }
    return false;
}

// The binding of a key with these modifiers held; nullopt for a key that types.
constexpr std::optional<KeyBinding> hexKeyBinding(int key, Qt::KeyboardModifiers held)
{
    for (const KeyBinding& b : hexKeyBindings)
        if (b.key == key && modifiersFit(b.modifiers, held))
            return b;
    return std::nullopt;
}

}  // namespace sorvane
