// The hex view's plain parts, without a widget: the geometry, the caret and the
// selection, the key table and typing into the image.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "hexview/hexcaret.h"
#include "hexview/hexgeometry.h"
#include "hexview/hexkeys.h"
#include "hexview/hextyping.h"
#include "support/imagecontents.h"

using namespace sorvane;

namespace {

// Digits 8 pixels wide, rows 16 high, 16 bytes a row, a view of 20 rows.
HexGeometry geometry(Pos byteCount = 0x1000, int width = 800)
{
    HexGeometry g;
    g.setFont(8, 11, 14);
    g.setBytesPerRow(16);
    // Twenty-one rows of 16 pixels; the grid test below expects visibleRows() to be 20, so one row
    // goes to the header.
    g.setViewSize(width, 16 * 21);
    g.fitGutter(byteCount);
    return g;
}

QPoint centre(const QRect& r) { return {r.left() + r.width() / 2, r.top() + r.height() / 2}; }

}  // namespace

// ---- geometry ----

TEST(HexGeometry, TheGutterFitsTheLastRowsOffset)
{
    struct Case {
        Pos byteCount;
        int digits;
        int gutter;
    };
    // At 16 bytes a row, no bytes still shows one digit. 0x10000 bytes end on a row at 0xFFF0,
    // which needs four digits. 0x1000001 bytes put one byte on a row at 0x1000000, which needs
    // seven. The gutter stays 70 wide up to four digits and grows to 88 at seven.
    for (const Case c : {Case{0, 1, 70}, Case{0x10000, 4, 70}, Case{0x1000001, 7, 88}}) {
        const HexGeometry g = geometry(c.byteCount);
        EXPECT_EQ(g.labelDigits(), c.digits) << c.byteCount;
        EXPECT_EQ(g.gutterWidth(), c.gutter) << c.byteCount;
    }
}

TEST(HexGeometry, TheHexCellsShareTheSpareWidthWithinLimits)
{
    EXPECT_EQ(geometry(0x1000, 300).hexPitch(), 20);   // narrow: two and a half digits
    EXPECT_EQ(geometry(0x1000, 2000).hexPitch(), 32);  // wide: four digits at most
    const HexGeometry g = geometry(0x1000, 560);
    // Worked: 560 less the 70 gutter, a further 12 pixels and sixteen 8-pixel characters leaves
    // 350. Split over 16 cells that is 21 each, which lies between the 20 and 32 limits above.
    EXPECT_EQ(g.hexPitch(), (560 - (70 + 12 + 16 * 8)) / 16);
    // hexX(16) is the edge just past the last hex cell, and the characters start 4 pixels after
    // it.
    EXPECT_EQ(g.charX(0), g.hexX(16) + 4);
    EXPECT_LE(g.contentWidth(), 560);
}

TEST(HexGeometry, EveryCellShownIsHitAtItsCentre)
{
    const HexGeometry g = geometry(0x1000);
    for (const std::int64_t top : {0, 3}) {
        for (Pos pos = Pos(top * 16); pos < Pos((top + g.visibleRows()) * 16); ++pos) {
            for (const bool charColumn : {false, true}) {
                const QRect cell = g.cellRect(pos, charColumn, top, 0);
                const HexHit hit = g.hitTest(centre(cell), top, 0, 0x1000);
                ASSERT_EQ(hit.pos, pos) << charColumn;
                ASSERT_EQ(hit.charColumn, charColumn) << pos;
            }
        }
    }
}

TEST(HexGeometry, HitsFindTheByteColumnAndHalf)
{
    const HexGeometry g = geometry(40);
    const int row = g.rowY(1) + 2;  // the second data row
    // This is the left edge of byte 3's high digit, so in the second row the hit is byte 19; eight
    // pixels further on (one digit) is its low digit.
    const int digit = g.hexX(3) + g.digitOffset();
    struct Case {
        const char* name;
        QPoint point;
        HexHit hit;
    };
    // The gutter gives the row's first byte. Past the row's end gives the row's last byte in the
    // character column. The header row hits the first data row's byte. A point below the data
    // falls back to the last byte, 39, and to its high digit even though x lies on the low one.
    const Case cases[] = {
        {"the high digit", {digit + 2, row}, {19, false, false}},
        {"the low digit", {digit + 8 + 2, row}, {19, false, true}},
        {"the gutter", {5, row}, {16, false, false}},
        {"a character", {g.charX(5) + 1, row}, {21, true, false}},
        {"past the row's end", {2000, row}, {31, true, false}},
        {"the header", {digit + 9, 3}, {3, false, true}},
        {"below the last byte", {digit + 9, g.rowY(5)}, {39, false, false}},
    };
    for (const Case& c : cases) {
        const HexHit hit = g.hitTest(c.point, 0, 0, 40);
        EXPECT_EQ(hit.pos, c.hit.pos) << c.name;
        EXPECT_EQ(hit.charColumn, c.hit.charColumn) << c.name;
        EXPECT_EQ(hit.lowNibble, c.hit.lowNibble) << c.name;
    }
    // Scrolled sideways by a cell, the same point lies one byte further on.
    EXPECT_EQ(g.hitTest({digit + 2, row}, 0, g.hexPitch(), 40).pos, 20);
}

TEST(HexGeometry, GridCellsRowsAndScrollingToTheCaret)
{
    const HexGeometry g = geometry(0x1000);
    EXPECT_EQ(g.cellToPosition(0, 0), 0);     // gutter and header
    // Columns count from 1: 1 to 16 are the hex cells and 17 to 32 the character cells. Data rows
    // also count from 1. So cell (3, 2) is byte 16 + 2 = 18, and so is column 19.
    EXPECT_EQ(g.cellToPosition(3, 2), 18);    // a hex cell
    EXPECT_EQ(g.cellToPosition(19, 2), 18);   // the same byte's character cell
    EXPECT_EQ(g.cellToPosition(99, 1), 15);   // past the row: its last byte
    // 32 bytes fill two rows exactly; a caret allowed to stand at the append position, byte 32,
    // needs a third.
    EXPECT_EQ(g.rowCount(32, false), 2);
    EXPECT_EQ(g.rowCount(32, true), 3);  // the append position needs a row
    const int vis = g.visibleRows();
    EXPECT_EQ(vis, 20);
    // With the top row at 10 and 20 rows shown, row 40 lies below the view, so the top becomes 40
    // - 20 + 1 = 21 and row 40 is the last one shown.
    EXPECT_EQ(g.topRowShowing(5 * 16, 10), 5);            // above: its row on top
    EXPECT_EQ(g.topRowShowing(40 * 16, 10), 40 - vis + 1);  // below: its row at the bottom
    EXPECT_EQ(g.topRowShowing(12 * 16, 10), 10);          // in view: no scroll
    const HexGeometry narrow = geometry(0x1000, 200);
    // The arguments are the byte, the character column flag and the current shift. Byte 15's
    // character cell ends at charX(15) + 8, and the shift brings that edge to the right side of
    // the 200-pixel view.
    EXPECT_EQ(narrow.xShiftShowing(15, true, 0), narrow.charX(15) + 8 - 200);
    EXPECT_EQ(narrow.xShiftShowing(0, false, 300), narrow.hexX(0) - narrow.gutterWidth());  // clear of the gutter
    EXPECT_EQ(narrow.xShiftShowing(1, false, 10), 10);  // in view: no scroll
}

TEST(HexGeometry, ARowWidthOutside1To256IsRefused)
{
    HexGeometry g = geometry();
    EXPECT_THROW(g.setBytesPerRow(0), std::out_of_range);
    EXPECT_THROW(g.setBytesPerRow(257), std::out_of_range);
    EXPECT_EQ(g.bytesPerRow(), 16);
}

// ---- caret and selection ----

TEST(HexCaret, PlacingKeepsTheCaretInTheImageAndGrowsTheSelection)
{
    HexCaret caret;
    HexSelection selection;
    const CaretLimits limits{10, false};
    caret.setPosition(4);
    caret.aimAtLowNibble(true);
    // Extending with no selection yet anchors at the caret's old place, 4, and aims the caret back
    // at the high digit.
    ASSERT_TRUE(placeCaret(caret, selection, limits, 7, true));
    EXPECT_TRUE(selection.active());
    EXPECT_EQ(selection.first(caret.position()), 4);  // from where the caret stood
    EXPECT_FALSE(caret.lowNibble());
    // Moving to the other side of the anchor makes the selection run from 2 to 4. Its ends come
    // from the stored anchor and the caret position passed in.
    placeCaret(caret, selection, limits, 2, true);
    EXPECT_EQ(selection.first(caret.position()), 2);
    EXPECT_EQ(selection.last(caret.position()), 4);
    EXPECT_TRUE(selection.contains(3, caret.position()));
    EXPECT_FALSE(selection.contains(5, caret.position()));

    // 99 clamps to the last byte, 9; without the extend flag the selection is dropped.
    placeCaret(caret, selection, limits, 99, false);
    EXPECT_FALSE(selection.active());
    EXPECT_EQ(caret.position(), 9);
    placeCaret(caret, selection, {10, true}, 99, false);
    EXPECT_EQ(caret.position(), 10);  // the append position
    placeCaret(caret, selection, {10, true}, 99, true);
    EXPECT_EQ(caret.position(), 9);  // a selection holds bytes only
    EXPECT_FALSE(placeCaret(caret, selection, {0, false}, 0, false));
}

TEST(HexCaret, FittingToAShorterImage)
{
    HexCaret caret;
    HexSelection selection;
    caret.setPosition(8);
    selection.select(9);
    caret.digitTyped(20);
    // Five bytes with an append position would let the caret sit at 5. An active selection instead
    // pulls both ends onto the last byte, 4, and drops the half-typed digit and the low-nibble
    // aim.
    fitCaret(caret, selection, {5, true});
    EXPECT_EQ(caret.position(), 4);  // a selection's end stays on a byte
    EXPECT_EQ(selection.anchor(), 4);
    EXPECT_FALSE(caret.lowNibble());
    EXPECT_FALSE(caret.digitPending());
    fitCaret(caret, selection, {0, true});
    EXPECT_FALSE(selection.active());
    EXPECT_EQ(caret.position(), 0);
}

TEST(HexCaret, StepsOfTheKeyboard)
{
    struct Case {
        CaretStep step;
        Pos from;
        std::optional<std::int64_t> to;
    };
    const CaretLimits limits{40, false};  // 16 a row: the last row holds 8 bytes
    const Case cases[] = {
        {CaretStep::Left, 0, -1},          {CaretStep::Right, 39, 40},        {CaretStep::Up, 15, std::nullopt},
        {CaretStep::Up, 17, 1},            {CaretStep::Down, 17, 33},         {CaretStep::Down, 30, 39},
        {CaretStep::Down, 35, std::nullopt}, {CaretStep::PageUp, 20, 20 - 16 * 3}, {CaretStep::PageDown, 5, 39},
        {CaretStep::RowStart, 20, 16},     {CaretStep::RowEnd, 20, 31},       {CaretStep::ImageStart, 20, 0},
        {CaretStep::ImageEnd, 20, 39},
    };
    // Arguments are caretTarget(step, from, limits, 16 a row, 3 rows a page). Left from 0 and
    // PageUp from 20 (20 - 48) come back below 0 unchanged. Down from 30 (46) and PageDown from 5
    // (53) stop at 39. Up from row 0 and Down from the last row give no target.
    for (const Case& c : cases)
        EXPECT_EQ(caretTarget(c.step, c.from, limits, 16, 3), c.to) << int(c.step) << " from " << c.from;
    EXPECT_EQ(caretTarget(CaretStep::ImageEnd, 0, {40, true}, 16, 3), 40);
}

// ---- keys ----

TEST(HexKeys, EachKeyNamesItsAction)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<HexAction> action;
        CaretStep step = CaretStep::Left;
    };
    // With Shift, Home, End and Left map to the same steps as without it; Ctrl turns Home into
    // ImageStart.
    const Case cases[] = {
        {Qt::Key_Home, Qt::NoModifier, HexAction::Move, CaretStep::RowStart},
        {Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, HexAction::Move, CaretStep::ImageStart},
        {Qt::Key_End, Qt::ShiftModifier, HexAction::Move, CaretStep::RowEnd},
        {Qt::Key_Left, Qt::ShiftModifier, HexAction::Move, CaretStep::Left},
        {Qt::Key_Backtab, Qt::ShiftModifier, HexAction::SwitchColumn},
        {Qt::Key_Insert, Qt::NoModifier, HexAction::ToggleInsert},
        {Qt::Key_Insert, Qt::ShiftModifier, std::nullopt},  // Shift+Insert is not a mode switch
        {Qt::Key_A, Qt::ControlModifier, HexAction::SelectAll},
        {Qt::Key_A, Qt::NoModifier, std::nullopt},  // a hex digit
        {Qt::Key_Delete, Qt::ControlModifier, HexAction::Delete},
        {Qt::Key_Escape, Qt::NoModifier, HexAction::ClearSelection},
    };
    for (const Case& c : cases) {
        const auto binding = hexKeyBinding(c.key, c.modifiers);
        ASSERT_EQ(binding.has_value(), c.action.has_value()) << c.key;
        if (binding) {
            EXPECT_EQ(binding->action, *c.action) << c.key;
            if (binding->action == HexAction::Move) {
                EXPECT_EQ(binding->step, c.step) << c.key;
            }
        }
    }
}

// ---- typing ----

TEST(HexTyping, TwoDigitsMakeAByteAndTheSecondJoinsTheFirst)
{
    ByteStore store;
    store.load({0x11, 0x22});
    HexCaret caret;
    // The first digit writes the high half and starts a separate step. The second digit writes the
    // low half, joins that byte's step and moves the caret on to byte 1.
    EXPECT_EQ(typeHexDigit(store, caret, 0xA), StepJoin::Separate);
    EXPECT_EQ(typeHexDigit(store, caret, 0xB), StepJoin::SameByte);
    EXPECT_EQ(store.readByte(0), 0xAB);
    EXPECT_EQ(caret.position(), 1);
    EXPECT_TRUE(store.isByteChanged(0));
    caret.aimAtLowNibble(true);  // a click on the low half: no first digit before it
    EXPECT_EQ(typeHexDigit(store, caret, 0xC), StepJoin::Separate);
    EXPECT_EQ(caret.position(), 1);  // stays on the last byte
    EXPECT_THAT(test::allBytes(store), ::testing::ElementsAre(0xAB, 0x2C));
}

TEST(HexTyping, InsertModeMakesNewBytes)
{
    ByteStore store;
    store.load({0x11});
    // Insert mode with the caret at the append position: the two digits make one new byte, 0x56,
    // and 'A' adds 0x41, leaving the caret past them at 3.
    store.setInsertMode(true);
    HexCaret caret;
    caret.setPosition(1);  // the append position
    typeHexDigit(store, caret, 0x5);
    typeHexDigit(store, caret, 0x6);
    EXPECT_EQ(typeLatin1(store, caret, u'A'), StepJoin::Separate);
    EXPECT_THAT(test::allBytes(store), ::testing::ElementsAre(0x11, 0x56, 0x41));
    EXPECT_EQ(caret.position(), 3);
}

TEST(HexTyping, CharactersWithoutAByteAndEmptyImagesChangeNothing)
{
    ByteStore store;
    store.load({0x11});
    HexCaret caret;
    for (const char16_t code : {u'\n', u'\u0100', u'\u20AC'})
        EXPECT_EQ(typeLatin1(store, caret, code), std::nullopt) << int(code);
    EXPECT_EQ(typeHexDigit(store, caret, -1), std::nullopt);
    ByteStore empty;
    EXPECT_EQ(typeHexDigit(empty, caret, 1), std::nullopt);
    EXPECT_EQ(typeLatin1(empty, caret, u'A'), std::nullopt);
    EXPECT_THAT(test::allBytes(store), ::testing::ElementsAre(0x11));
    EXPECT_FALSE(store.hasUnsavedChanges());
}
