#pragma once
// The main window's hold on the hex window: highlighting the field being edited,
// moving the caret to it and showing freshly written bytes.

#include <string>

#include "image/bytestore.h"
#include "image/messages.h"

class QWidget;

namespace sorvane {

class TForm5;

class HexLink {
public:
    HexLink(TForm5& hexWindow, QWidget& mainWindow, ByteStore& image, Messages& messages);

    // Marks pos .. pos + len - 1 in fieldMarks (when the hex window is shown);
    // mode "seek" also moves the caret there.
    void SelectHexes(Pos pos, Pos len, const std::string& mode);
    // Moves the caret to pos and refreshes the hex window.
    void seekPos(Pos pos);
    // Redraws the hex window with the current bytes and marks.
    void swapfocus();
    // Marks a field and brings its row to the top of the view.
    void previewField(Pos pos, Pos len);

private:
    void refocus();

    TForm5& hex_;
    QWidget& main_;
    ByteStore& image_;
    Messages& messages_;
};

}  // namespace sorvane
