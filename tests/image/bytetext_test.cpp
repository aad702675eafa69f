#include "image/bytetext.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sorvane;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct FormCase {
    Bytes bytes;
    CopyForm form;
    std::string text;
};

struct ParseCase {
    std::string text;
    Bytes bytes;        // when accepted
    std::string error;  // the start of the message when refused
};

}  // namespace

TEST(ByteText, CopyForms)
{
    const FormCase cases[] = {
        {{0x55, 0xAA, 0x00}, CopyForm::SpacedHex, "55 AA 00"},
        {{0x0F}, CopyForm::SpacedHex, "0F"},
        {{0x55, 0xAA, 0x00}, CopyForm::CArray, "0x55, 0xAA, 0x00"},
        {{0x7E}, CopyForm::CArray, "0x7E"},
        // What the character column shows: a byte without a glyph is '.', a high byte its Latin-1 letter.
        {{'H', 'i', 0x00, 0x0D, 0x0A, 0x7F, 0x9B, 0xE9, 0xA0}, CopyForm::PlainText, "Hi.....\u00E9\u00A0"},
        {{}, CopyForm::SpacedHex, ""},
        {{}, CopyForm::CArray, ""},
    };
    for (const FormCase& c : cases)
        EXPECT_EQ(formatBytes(c.bytes, c.form), c.text) << c.text;
}

TEST(ByteText, PastedHex)
{
    const std::string rule = " Paste hex digits, two per byte; spaces may stand between them (55 AA 00).";
    const ParseCase cases[] = {
        {"55AA", {0x55, 0xAA}, ""},
        {"55 aa 00", {0x55, 0xAA, 0x00}, ""},
        {" 5 5\tA\r\nA ", {0x55, 0xAA}, ""},  // blanks anywhere, line breaks too
        {"55 AA 00 ", {0x55, 0xAA, 0x00}, ""},
        {"55,AA", {}, "Cannot paste into the hex column: \",\" (U+002C, character 3) is not a hex digit." + rule},
        {"0x55", {}, "Cannot paste into the hex column: \"x\" (U+0078, character 2) is not a hex digit." + rule},
        {"\u00E955", {}, "Cannot paste into the hex column: \"\u00E9\" (U+00E9, character 1) is not a hex digit." + rule},
        {"55\x01", {}, "Cannot paste into the hex column: U+0001 (character 3) is not a hex digit." + rule},
        {"55A", {}, "Cannot paste into the hex column: 3 hex digits, an odd count, but each byte takes two." + rule},
        {" \n ", {}, "Cannot paste into the hex column: the text holds no hex digits." + rule},
        {"5\xC3", {}, "Cannot paste into the hex column: the text is not valid UTF-8."},
    };
    for (const ParseCase& c : cases) {
        const PastedBytes got = parsePastedHex(c.text);
        EXPECT_EQ(got.error, c.error) << c.text;
        EXPECT_EQ(got.bytes, c.bytes) << c.text;
    }
}

TEST(ByteText, PastedCharacters)
{
    const ParseCase cases[] = {
        {"Hi", {'H', 'i'}, ""},
        {"a\r\nb\x01", {'a', 0x0D, 0x0A, 'b', 0x01}, ""},  // control codes have a byte: taken as they are
        {"Caf\u00E9\u00FF", {'C', 'a', 'f', 0xE9, 0xFF}, ""},
        {"5 \u20AC", {},
         "Cannot paste into the character column: \"\u20AC\" (U+20AC) has no one-byte code. The character column "
         "takes characters with codes 0 to 255 (Latin-1)."},
        {"ok\U0001F600", {},
         "Cannot paste into the character column: \"\U0001F600\" (U+1F600) has no one-byte code. The character "
         "column takes characters with codes 0 to 255 (Latin-1)."},
        {"", {}, "Cannot paste into the character column: the text is empty."},
    };
    for (const ParseCase& c : cases) {
        const PastedBytes got = parsePastedText(c.text);
        EXPECT_EQ(got.error, c.error) << c.text;
        EXPECT_EQ(got.bytes, c.bytes) << c.text;
    }
}

TEST(ByteText, PastePlace)
{
    struct Case {
        Pos byteCount, caret;
        std::optional<ByteRange> selection;
        bool insertMode;
        std::size_t count;
        PastePlace place;
    };
    constexpr Pos most = std::numeric_limits<Pos>::max();
    const Case cases[] = {
        {16, 4, {}, false, 3, {4, 0, 0, false}},                 // overwrite inside
        {16, 14, {}, false, 3, {14, 0, 1, false}},               // overwrite one past the end
        {16, 15, ByteRange{2, 5}, false, 3, {2, 0, 0, false}},   // overwrite from the selection's start
        {0, 0, {}, false, 2, {0, 0, 2, false}},                  // an empty image grows by all of them
        {16, 16, {}, true, 3, {16, 0, 0, false}},                // insert at the append position
        {16, 5, ByteRange{2, 5}, true, 1, {2, 5, 0, false}},     // insert over the selection
        {most - 1, 0, {}, true, 2, {0, 0, 0, true}},             // past the largest length
        {most - 1, most - 2, {}, false, 3, {most - 2, 0, 2, true}},
        {most - 1, 0, ByteRange{0, 4}, true, 4, {0, 4, 0, false}},  // replacing keeps the length
    };
    for (const Case& c : cases) {
        const PastePlace got = placePaste(c.byteCount, c.caret, c.selection ? &*c.selection : nullptr, c.insertMode, c.count);
        EXPECT_EQ(got.pos, c.place.pos) << c.caret;
        EXPECT_EQ(got.removed, c.place.removed) << c.caret;
        EXPECT_EQ(got.pastEnd, c.place.pastEnd) << c.caret;
        EXPECT_EQ(got.tooLong, c.place.tooLong) << c.caret;
    }
}

TEST(ByteText, PasteWritesOneStep)
{
    const Bytes start{0, 1, 2, 3, 4, 5};
    struct Case {
        bool insertMode;
        Pos caret;
        std::optional<ByteRange> selection;
        Bytes pasted;
        Bytes after;
    };
    const Case cases[] = {
        {false, 1, {}, {0xAA, 0xBB}, {0, 0xAA, 0xBB, 3, 4, 5}},
        {false, 4, {}, {0xAA, 0xBB, 0xCC}, {0, 1, 2, 3, 0xAA, 0xBB, 0xCC}},  // grown by one
        {true, 1, {}, {0xAA}, {0, 0xAA, 1, 2, 3, 4, 5}},
        {true, 6, {}, {0xAA}, {0, 1, 2, 3, 4, 5, 0xAA}},
        {true, 2, ByteRange{1, 3}, {0xAA}, {0, 0xAA, 4, 5}},
    };
    for (const Case& c : cases) {
        ByteStore image;
        image.load(start);
        image.setInsertMode(c.insertMode);
        const PastePlace place = placePaste(image.byteCount(), c.caret, c.selection ? &*c.selection : nullptr,
                                            c.insertMode, c.pasted.size());
        pasteBytes(image, place, c.pasted);
        image.commitStep();
        const auto bytes = image.bytes();
        EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), c.after) << c.caret;
        if (!c.insertMode) {
            for (std::size_t i = 0; i < c.pasted.size(); ++i)
                EXPECT_TRUE(image.isByteChanged(place.pos + static_cast<Pos>(i)));
        }
        // One step takes the whole paste back.
        ASSERT_TRUE(image.undo());
        EXPECT_FALSE(image.canUndo());
        const auto undone = image.bytes();
        EXPECT_EQ(Bytes(undone.begin(), undone.end()), start) << c.caret;
    }
}
