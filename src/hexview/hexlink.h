#pragma once
// The main window's hold on the hex window: highlighting the field being edited,
// moving the caret to it and showing freshly written bytes.

#include "image/bytestore.h"
#include "image/messages.h"

class QWidget;

namespace sorvane {

class HexWindow;

// Whether highlighting a field also moves the hex caret to it.
enum class CaretMove { Keep, ToField };

class HexLink {
public:
    HexLink(HexWindow& hexWindow, QWidget& mainWindow, ByteStore& image, Messages& messages);

    // Marks pos .. pos + len - 1 as the field (when the hex window is shown);
    // CaretMove::ToField also moves the caret there.
    void highlightField(Pos pos, Pos len, CaretMove move);
    // Moves the caret to pos and refreshes the hex window.
    void moveHexCaret(Pos pos);
    // Redraws the hex window with the current bytes and marks.
    void refreshHexWindow();
    // Marks a field and brings its row to the top of the view.
    void previewField(Pos pos, Pos len);
    // Marks the bytes (anywhere in the image, the first and last byte too) as the
    // field, with the caret on the first one in the middle of the view; the
    // keyboard stays where it is. Nothing while the hex window is hidden.
    void showBytes(ByteRange bytes);

private:
    void refocus();

    HexWindow& hex_;
    QWidget& main_;
    ByteStore& image_;
    Messages& messages_;
};

}  // namespace sorvane
