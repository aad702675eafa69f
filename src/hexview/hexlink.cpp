#include "hexview/hexlink.h"

#include <algorithm>
#include <cstdint>

#include "hexview/tform5.h"

namespace sorvane {

HexLink::HexLink(TForm5& hexWindow, QWidget& mainWindow, ByteStore& image, Messages& messages)
    : hex_(hexWindow), main_(mainWindow), image_(image), messages_(messages)
{
}

void HexLink::SelectHexes(Pos pos, Pos len, const std::string& mode)
{
    const Pos n = image_.ByteCount();
    // The field must start after the first byte and end before the last one.
    const std::int64_t end = std::int64_t{pos} + len;
    if (!(pos > 0 && len > 0 && n > 0 && end < n && pos < n)) {
        messages_.show("Cant select with negative values.");
        return;
    }
    if (!hex_.isVisible())
        return;
    hex_.fieldMarks.assign(static_cast<std::size_t>(n), false);
    std::fill(hex_.fieldMarks.begin() + pos, hex_.fieldMarks.begin() + static_cast<std::ptrdiff_t>(end), true);
    if (mode == "seek")
        seekPos(pos);
}

void HexLink::refocus()
{
    // Focus to the control and back: the control is redrawn with the new bytes and
    // marks, and the keyboard stays with the main window. The redraw is asked for
    // directly as well, since a focus change need not reach a window that is not active.
    hex_.MPHexEditor1->setFocus(Qt::OtherFocusReason);
    main_.activateWindow();
    hex_.MPHexEditor1->Repaint();
}

void HexLink::seekPos(Pos pos)
{
    if (!hex_.isVisible())
        return;
    if (pos > 0 && pos < image_.ByteCount()) {
        hex_.MPHexEditor1->MoveCaret(pos, 0);
        refocus();
        hex_.UpdateBar();
    } else {
        messages_.show("Cant seek");
    }
}

void HexLink::swapfocus()
{
    if (!hex_.isVisible())
        return;
    refocus();
    hex_.UpdateBar();
}

void HexLink::previewField(Pos pos, Pos len)
{
    SelectHexes(pos, len, "noseek");
    // To the end and back: the field's row comes to the top of the view unless it
    // lies in the last screenful.
    hex_.MPHexEditor1->MoveCaret(image_.ByteCount() - 1, 0);
    hex_.MPHexEditor1->MoveCaret(pos, 0);
    hex_.UpdateBar();
}

}  // namespace sorvane
