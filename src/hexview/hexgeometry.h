#pragma once
// Where the hex view draws what: the offset gutter, the hex cells and the
// character cells of each row, in pixels, from the font's measures, the row width
// and the size of the view. No widget: the view asks it, and so do its tests.
//
// x counts from the left edge of the content (the gutter's left edge), before the
// horizontal scroll; y counts from the top of the view, whose first row is the
// header. Row r of the data (0-based) shows the bytes from r * bytesPerRow on.

#include <QPoint>
#include <QRect>

#include <cstdint>

#include "image/layout.h"

namespace sorvane {

// Where a point of the view lies: on which byte, in which column, on which half.
struct HexHit {
    Pos pos = 0;
    bool charColumn = false;
    bool lowNibble = false;
};

class HexGeometry {
public:
    // The font's measures: the width of a digit, the ascent and the line height.
    void setFont(int charWidth, int ascent, int height);
    // Throws std::out_of_range outside 1..256 and keeps the old value.
    void setBytesPerRow(int n);
    // The gutter is as wide as the offset of the last row needs.
    void fitGutter(Pos byteCount);
    void setViewSize(int width, int height);

    int bytesPerRow() const { return bytesPerRow_; }
    int charWidth() const { return charWidth_; }
    int rowHeight() const { return rowHeight_; }
    int ascent() const { return ascent_; }
    int gutterWidth() const { return gutterWidth_; }
    int hexPitch() const { return hexPitch_; }  // one hex cell, digits and gap
    int labelDigits() const { return labelDigits_; }
    int viewWidth() const { return viewWidth_; }
    int viewHeight() const { return viewHeight_; }

    // The left edge of the index-th hex cell and character cell of a row.
    int hexX(int index) const { return gutterWidth_ + charWidth_ / 2 + index * hexPitch_; }
    int charX(int index) const { return hexX(bytesPerRow_) + charWidth_ / 2 + index * charWidth_; }
    // From a hex cell's left edge to its first digit.
    int digitOffset() const { return (hexPitch_ - 2 * charWidth_) / 2; }
    // The width of everything a row shows.
    int contentWidth() const { return charX(bytesPerRow_) + charWidth_ / 2; }
    // The least view width that shows a whole row: the hex cells at their narrowest.
    int wholeRowWidth() const;

    // Rows fully visible below the header (at least one).
    int visibleRows() const;
    // Rows the image needs; in insert mode the append position after the last byte
    // may need a row of its own.
    std::int64_t rowCount(Pos byteCount, bool insertMode) const;
    // The row whose top is at view y (0 for the header's), for rows of the data.
    int rowY(int visibleRow) const { return rowHeight_ + visibleRow * rowHeight_; }

    // Where a byte's hex or character cell is drawn in the view (outside it, but
    // no further than a row, when its row is scrolled away).
    QRect cellRect(Pos pos, bool charColumn, std::int64_t topRow, int xShift) const;
    // The byte, column and half under a point of the view, within the image.
    HexHit hitTest(QPoint point, std::int64_t topRow, int xShift, Pos byteCount) const;
    // Grid cells (see HexEditor): column 0 the gutter, row 0 the header.
    Pos cellToPosition(int col, int row) const;

    // The scroll that shows the caret's row and cell with the fewest rows or pixels
    // moved. The gutter stays in place over the scrolled columns, so a cell counts
    // as shown only right of it.
    std::int64_t topRowShowing(Pos caret, std::int64_t topRow) const;
    int xShiftShowing(Pos caret, bool charColumn, int xShift) const;

private:
    int fixedWidth() const;
    void fitPitch();

    int bytesPerRow_ = 8;
    int charWidth_ = 8;
    int rowHeight_ = 16;
    int ascent_ = 12;
    int gutterWidth_ = 70;
    int hexPitch_ = 24;
    int labelDigits_ = 1;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
};

}  // namespace sorvane
