/*
 * Turns the font's measures, the bytes per row, the image's length and the view's size into pixel
 * positions for the gutter, hex cells and character cells. setFont, fitGutter and setViewSize each
 * end by refitting the hex pitch, so the cell widths follow the latest measures. cellRect, hitTest
 * and the scroll targets all build on the same hexX and charX edges, so drawing, clicking and
 * scrolling agree.
 */
#include "hexview/hexgeometry.h"

#include <algorithm>
#include <limits>

#include "hexview/rowwidth.h"
#include "image/imageops.h"

namespace sorvane {

void HexGeometry::setFont(int charWidth, int ascent, int height)
{
    charWidth_ = std::max(1, charWidth);
    ascent_ = ascent;
    rowHeight_ = height + 2;
    fitPitch();
}

void HexGeometry::setBytesPerRow(int n)
{
    checkBytesPerRow(n);
    bytesPerRow_ = n;
}

void HexGeometry::fitGutter(Pos byteCount)
{
    // The start of the last row sets how many digits the labels need: 300 bytes at 16 per row
    // gives 288, 0x120, three digits; an empty image counts as row 0, one digit.
    const std::int64_t lastRowStart =
        byteCount > 0 ? (std::int64_t{byteCount} - 1) / bytesPerRow_ * bytesPerRow_ : 0;
    labelDigits_ = static_cast<int>(toHex(static_cast<std::uint32_t>(lastRowStart), 1).size());
    // "0x", the digits, and one character of space on either side.
    gutterWidth_ = std::max(rowRuleGutter, (labelDigits_ + 4) * charWidth_);
    fitPitch();
}

void HexGeometry::setViewSize(int width, int height)
{
    viewWidth_ = width;
    viewHeight_ = height;
    fitPitch();
}

namespace {

// Two digits and a gap per hex cell. The gap takes up spare width, from half a
// character to two, so the columns fill the view the row-width rule has sized.
int narrowestPitch(int charWidth) { return 2 * charWidth + charWidth / 2; }

}  // namespace

// The gutter, the margins round the columns and the character cells.
int HexGeometry::fixedWidth() const { return gutterWidth_ + 3 * (charWidth_ / 2) + bytesPerRow_ * charWidth_; }

void HexGeometry::fitPitch()
{
    // Example: view 600, gutter 70, charWidth 8, 16 per row gives fixedWidth 70 + 12 + 128 = 210
    // and a share of 24, inside 20..32. Before the view has a size the share is negative and the
    // pitch falls to its narrowest.
    const int share = (viewWidth_ - fixedWidth()) / bytesPerRow_;
    hexPitch_ = std::clamp(share, narrowestPitch(charWidth_), 4 * charWidth_);
}

int HexGeometry::wholeRowWidth() const { return fixedWidth() + bytesPerRow_ * narrowestPitch(charWidth_); }

// The header takes the first row: a view 100 high with rows of 16 holds (100 - 16) / 16 = 5 data
// rows.
int HexGeometry::visibleRows() const { return std::max(1, (viewHeight_ - rowHeight_) / rowHeight_); }

std::int64_t HexGeometry::rowCount(Pos byteCount, bool insertMode) const
{
    const std::int64_t cells = std::int64_t{byteCount} + (insertMode ? 1 : 0);
    // Rounds up: 16 bytes at 16 per row need one row, or two in insert mode, for the append cell.
    return (cells + bytesPerRow_ - 1) / bytesPerRow_;
}

QRect HexGeometry::cellRect(Pos pos, bool charColumn, std::int64_t topRow, int xShift) const
{
    const std::int64_t row = pos / bytesPerRow_ - topRow;
    const int index = pos % bytesPerRow_;
    const int x = (charColumn ? charX(index) : hexX(index)) - xShift;
    const std::int64_t y = rowHeight_ + row * rowHeight_;
    // Clamped first so that a row far off screen still fits an int.
    const int clampedY = static_cast<int>(std::clamp<std::int64_t>(y, -rowHeight_, viewHeight_ + rowHeight_));
    return {x, clampedY, charColumn ? charWidth_ : hexPitch_, rowHeight_};
}

HexHit HexGeometry::hitTest(QPoint point, std::int64_t topRow, int xShift, Pos byteCount) const
{
    // The gutter does not scroll: a point on it is on the row's offset.
    const int x = point.x() < gutterWidth_ ? point.x() : point.x() + xShift;
    const std::int64_t visibleRow =
        point.y() < rowHeight_ ? -1 : std::min<std::int64_t>((point.y() - rowHeight_) / rowHeight_, visibleRows());
    const std::int64_t row = std::max<std::int64_t>(0, topRow + visibleRow);

    HexHit hit;
    int index = 0;
    // The half-character margin before the first character cell belongs to the character column.
    if (x >= charX(0) - charWidth_ / 2) {
        hit.charColumn = true;
        index = (x - charX(0)) / charWidth_;
    } else if (x >= hexX(0)) {
        const int offset = x - hexX(0);
        index = offset / hexPitch_;
        // Example: pitch 24, charWidth 8 gives digitOffset 4, so offsets 12 and up in the cell
        // fall on the second digit.
        hit.lowNibble = offset % hexPitch_ >= digitOffset() + charWidth_;
    }
    index = std::clamp(index, 0, bytesPerRow_ - 1);
    const std::int64_t pos = row * bytesPerRow_ + index;
    hit.pos = static_cast<Pos>(std::clamp<std::int64_t>(pos, 0, std::max<Pos>(0, byteCount - 1)));
    // A point past the last byte lands on the last byte, on its first digit.
    if (pos > byteCount - 1)
        hit.lowNibble = false;
    return hit;
}

Pos HexGeometry::cellToPosition(int col, int row) const
{
    int index = 0;
    // Columns 1..bytesPerRow are hex cells and the next ones character cells: with 16 per row,
    // column 17 is index 0.
    if (col > bytesPerRow_)
        index = std::min(col - bytesPerRow_ - 1, bytesPerRow_ - 1);
    else if (col > 0)
        index = col - 1;
    const std::int64_t dataRow = std::max(row, 1) - 1;
    const std::int64_t pos = dataRow * bytesPerRow_ + index;
    return static_cast<Pos>(std::min<std::int64_t>(pos, std::numeric_limits<Pos>::max()));
}

std::int64_t HexGeometry::topRowShowing(Pos caret, std::int64_t topRow) const
{
    const std::int64_t row = caret / bytesPerRow_;
    const int vis = visibleRows();
    // Scrolls the fewest rows: up to the caret's row, or down until it is the last visible one.
    if (row < topRow)
        return row;
    if (row >= topRow + vis)
        return row - vis + 1;
    return topRow;
}

int HexGeometry::xShiftShowing(Pos caret, bool charColumn, int xShift) const
{
    const int index = caret % bytesPerRow_;
    const int left = charColumn ? charX(index) : hexX(index);
    const int right = left + (charColumn ? charWidth_ : hexPitch_);
    // The gutter covers the left edge of the view, so a cell left of it scrolls right to lie just
    // past the gutter.
    if (left < xShift + gutterWidth_)
        return std::max(0, left - gutterWidth_);
    if (right > xShift + viewWidth_)
        return right - viewWidth_;
    return xShift;
}

}  // namespace sorvane
