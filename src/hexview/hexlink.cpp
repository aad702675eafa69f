#include "hexview/hexlink.h"

#include <cstdint>

#include <QApplication>

#include "hexview/hexwindow.h"

namespace sorvane {

HexLink::HexLink(HexWindow& hexWindow, QWidget& mainWindow, ByteStore& image, Messages& messages)
    : hex_(hexWindow), main_(mainWindow), image_(image), messages_(messages)
{
}

void HexLink::highlightField(Pos pos, Pos len, CaretMove move)
{
    const Pos n = image_.byteCount();
    // The field must start after the first byte and end before the last one.
    const std::int64_t end = std::int64_t{pos} + len;
    if (!(pos > 0 && len > 0 && n > 0 && end < n && pos < n)) {
        messages_.show("Cant select with negative values.");
        return;
    }
    if (!hex_.isVisible())
        return;
    hex_.markField({pos, len});
    if (move == CaretMove::ToField)
        moveHexCaret(pos);
}

void HexLink::refocus()
{
    // The keyboard stays where the user works: in the hex window after an undo typed
    // there, in the main window after a page's edit.
    if (hex_.isActiveWindow()) {
        hex_.hexEditor->setFocus(Qt::OtherFocusReason);
        hex_.hexEditor->redraw();
        return;
    }
    // Focus to the control and back: the control is redrawn with the new bytes and
    // marks, and the keyboard stays with the window that has it (the main window,
    // the compare window after a take). The redraw is asked for directly as well,
    // since a focus change need not reach a window that is not active.
    QWidget* active = QApplication::activeWindow();
    hex_.hexEditor->setFocus(Qt::OtherFocusReason);
    (active ? active : &main_)->activateWindow();
    hex_.hexEditor->redraw();
}

void HexLink::moveHexCaret(Pos pos)
{
    if (!hex_.isVisible())
        return;
    if (pos > 0 && pos < image_.byteCount()) {
        hex_.hexEditor->moveCaret(pos, CaretOrigin::Start);
        refocus();
        hex_.updateStatusBar();
    } else {
        messages_.show("Cant seek");
    }
}

void HexLink::refreshHexWindow()
{
    if (!hex_.isVisible())
        return;
    refocus();
    hex_.updateStatusBar();
}

void HexLink::previewField(Pos pos, Pos len)
{
    highlightField(pos, len, CaretMove::Keep);
    // To the end and back: the field's row comes to the top of the view unless it
    // lies in the last screenful.
    hex_.hexEditor->moveCaret(image_.byteCount() - 1, CaretOrigin::Start);
    hex_.hexEditor->moveCaret(pos, CaretOrigin::Start);
    hex_.updateStatusBar();
}

void HexLink::showBytes(ByteRange bytes)
{
    if (!hex_.isVisible() || bytes.count <= 0 || bytes.pos >= image_.byteCount())
        return;
    hex_.markField(bytes);
    hex_.fitMarksToImage();
    hex_.hexEditor->moveCaret(bytes.pos, CaretOrigin::Start);
    hex_.hexEditor->centerCaretRow();
    hex_.hexEditor->redraw();
    hex_.updateStatusBar();
}

}  // namespace sorvane
