#include "image/bytetext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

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
        {{0x55, 0xAA, 0x00}, CopyForm::Hex, "55AA00"},
        {{0x55, 0xAA, 0x00}, CopyForm::SpacedHex, "55 AA 00"},
        {{0x0F}, CopyForm::SpacedHex, "0F"},
        {{0x55, 0xAA, 0x00}, CopyForm::CArray, "0x55, 0xAA, 0x00"},
        {{0x7E}, CopyForm::CArray, "0x7E"},
        // What the character column shows: a byte without a glyph is '.', a high byte its Latin-1 letter.
        {{'H', 'i', 0x00, 0x0D, 0x0A, 0x7F, 0x9B, 0xE9, 0xA0}, CopyForm::PlainText, "Hi.....\u00E9\u00A0"},
        // Copy as ASCII: every byte its character, up to the first zero byte.
        {{'H', 0x0D, 0x9B, 0xE9, 0x00, 'i'}, CopyForm::Characters, "H\r\u009B\u00E9"},
        {{0x00, 'i'}, CopyForm::Characters, ""},
        {{}, CopyForm::SpacedHex, ""},
        {{}, CopyForm::CArray, ""},
    };
    for (const FormCase& c : cases)
        EXPECT_EQ(formatBytes(c.bytes, c.form), c.text) << c.text;
}

// The image's bytes lie on both sides of its gap after an insert: a copy of a range
// reads them in place, and gives the text of the same bytes in one buffer.
TEST(ByteText, CopyReadsTheRangeAroundTheGap)
{
    ByteStore image;
    image.load(Bytes{0x10, 0x11, 0x12, 0x13, 0x14, 0x15});
    image.setInsertMode(true);
    image.insertBytes(3, Bytes{0xA0, 0xA1});  // 10 11 12 A0 A1 | gap | 13 14 15
    const auto contiguous = [&](ByteRange range) {
        const auto pieces = piecesOf(image, range);
        Bytes bytes(pieces[0].begin(), pieces[0].end());
        bytes.insert(bytes.end(), pieces[1].begin(), pieces[1].end());
        return bytes;
    };
    EXPECT_EQ(contiguous({2, 5}), Bytes({0x12, 0xA0, 0xA1, 0x13, 0x14}));
    EXPECT_EQ(contiguous({0, 2}), Bytes({0x10, 0x11}));
    EXPECT_EQ(contiguous({6, 2}), Bytes({0x14, 0x15}));
    EXPECT_EQ(contiguous({8, 0}), Bytes());
    for (const CopyForm form : {CopyForm::Hex, CopyForm::SpacedHex, CopyForm::CArray, CopyForm::PlainText}) {
        const auto pieces = piecesOf(image, {1, 6});
        std::string text(textLength(pieces, form), '?');
        ASSERT_TRUE(formatInto(pieces, form, text));
        EXPECT_EQ(text, formatBytes(contiguous({1, 6}), form));
    }
}

// Every byte value through each form and, where the form can be pasted, back.
TEST(ByteText, EveryByteRoundTrips)
{
    Bytes all(256);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(255 - i);  // the zero byte last, for Copy as ASCII
    const auto asBytes = [](const PastedBytes& pasted) { return Bytes(pasted.bytes.begin(), pasted.bytes.end()); };
    EXPECT_EQ(formatBytes(all, CopyForm::Hex).size(), 512u);
    EXPECT_EQ(asBytes(parsePastedHex(formatBytes(all, CopyForm::Hex))), all);
    EXPECT_EQ(asBytes(parsePastedHex(formatBytes(all, CopyForm::SpacedHex))), all);
    EXPECT_EQ(formatBytes(all, CopyForm::CArray).size(), 256u * 6 - 2);
    EXPECT_EQ(asBytes(parsePastedText(formatBytes(all, CopyForm::Characters))), Bytes(all.begin(), all.end() - 1));
    const std::string plain = formatBytes(all, CopyForm::PlainText);
    EXPECT_EQ(plain.size(), 256u + 96);  // the letters from 0xA0 on take two bytes of UTF-8
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '.'), 32 + 33 + 1);  // C0 controls, DEL and C1 controls, '.' itself
}

// A large text in blocks: progress goes up to the whole, and a stop leaves nothing.
TEST(ByteText, LargeTextsInBlocksWithProgress)
{
    Bytes bytes(3 << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 11));
    const BytePieces pieces{std::span(bytes).first(1000), std::span(bytes).subspan(1000)};
    std::string text(textLength(pieces, CopyForm::SpacedHex), '?');
    std::vector<std::int64_t> seen;
    const Progress record = [&](std::int64_t done, std::int64_t total) {
        EXPECT_EQ(total, static_cast<std::int64_t>(bytes.size()));
        seen.push_back(done);
        return true;
    };
    ASSERT_TRUE(formatInto(pieces, CopyForm::SpacedHex, text, record));
    EXPECT_EQ(text, formatBytes(bytes, CopyForm::SpacedHex));
    ASSERT_GE(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), static_cast<std::int64_t>(bytes.size()));

    const PastedBytes back = parsePastedHex(text, [&](std::int64_t done, std::int64_t total) {
        return done > 0 && done <= total;
    });
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_TRUE(std::equal(back.bytes.begin(), back.bytes.end(), bytes.begin(), bytes.end()));

    const Progress stop = [](std::int64_t, std::int64_t) { return false; };
    EXPECT_FALSE(formatInto(pieces, CopyForm::Hex, text, stop));
    for (const PastedBytes& stopped : {parsePastedHex(text, stop), parsePastedText(text, stop)}) {
        EXPECT_TRUE(stopped.cancelled);
        EXPECT_FALSE(stopped.ok());
        EXPECT_TRUE(stopped.error.empty());
        EXPECT_TRUE(stopped.bytes.empty());
    }
}

TEST(ByteText, PastedHex)
{
    const std::string rule = " Paste hex digits, two per byte; spaces may stand between them (55 AA 00).";
    const ParseCase cases[] = {
        {"55AA", {0x55, 0xAA}, ""},
        {"55 aa 00", {0x55, 0xAA, 0x00}, ""},
        {" 5 5\tA\r\nA ", {0x55, 0xAA}, ""},  // blanks anywhere, line breaks too
        {"55 AA 00 ", {0x55, 0xAA, 0x00}, ""},
        {"5 5 a", {}, "Cannot paste into the hex column: 3 hex digits, an odd count, but each byte takes two." + rule},
        {"5X", {}, "Cannot paste into the hex column: \"X\" (U+0058, character 2) is not a hex digit." + rule},
        {"55 A\u20AC", {}, "Cannot paste into the hex column: \"\u20AC\" (U+20AC, character 5) is not a hex digit." + rule},
        {"55,AA", {}, "Cannot paste into the hex column: \",\" (U+002C, character 3) is not a hex digit." + rule},
        {"0x55", {}, "Cannot paste into the hex column: \"x\" (U+0078, character 2) is not a hex digit." + rule},
        {"\u00E955", {}, "Cannot paste into the hex column: \"\u00E9\" (U+00E9, character 1) is not a hex digit." + rule},
        {"55\x01", {}, "Cannot paste into the hex column: U+0001 (character 3) is not a hex digit." + rule},
        {"55A", {}, "Cannot paste into the hex column: 3 hex digits, an odd count, but each byte takes two." + rule},
        {" \n ", {}, "Cannot paste into the hex column: the text holds no hex digits." + rule},
        {"5\xC3", {}, "Cannot paste into the hex column: the text is not valid UTF-8."},
        {"55 \xFF", {}, "Cannot paste into the hex column: the text is not valid UTF-8."},
    };
    for (const ParseCase& c : cases) {
        const PastedBytes got = parsePastedHex(c.text);
        EXPECT_EQ(got.error, c.error) << c.text;
        EXPECT_EQ(Bytes(got.bytes.begin(), got.bytes.end()), c.bytes) << c.text;
    }
}

TEST(ByteText, PastedCharacters)
{
    const ParseCase cases[] = {
        {"Hi", {'H', 'i'}, ""},
        {"a\r\nb\x01", {'a', 0x0D, 0x0A, 'b', 0x01}, ""},  // control codes have a byte: taken as they are
        {"Caf\u00E9\u00FF", {'C', 'a', 'f', 0xE9, 0xFF}, ""},
        {"\xC3\xA9t\xC3", {}, "Cannot paste into the character column: the text is not valid UTF-8."},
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
        EXPECT_EQ(Bytes(got.bytes.begin(), got.bytes.end()), c.bytes) << c.text;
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
        {true, 2, ByteRange{2, 1}, {0xAA}, {0, 1, 0xAA, 3, 4, 5}},  // one byte for one
    };
    for (const Case& c : cases) {
        ByteStore image;
        image.load(start);
        image.setInsertMode(c.insertMode);
        const PastePlace place = placePaste(image.byteCount(), c.caret, c.selection ? &*c.selection : nullptr,
                                            c.insertMode, c.pasted.size());
        pasteBytes(image, place, ImageBytes(c.pasted.begin(), c.pasted.end()));
        image.commitStep();
        const auto bytes = image.bytes();
        EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), c.after) << c.caret;
        if (!c.insertMode) {
            for (std::size_t i = 0; i < c.pasted.size(); ++i)
                EXPECT_TRUE(image.isByteChanged(place.pos + static_cast<Pos>(i)));
        }
        // One step takes the whole paste back, and does it again.
        const auto contents = [&] { return Bytes(image.bytes().begin(), image.bytes().end()); };
        ASSERT_TRUE(image.undo());
        EXPECT_FALSE(image.canUndo());
        EXPECT_EQ(contents(), start) << c.caret;
        ASSERT_TRUE(image.redo());
        EXPECT_EQ(contents(), c.after) << c.caret;
        ASSERT_TRUE(image.undo());
        EXPECT_EQ(contents(), start) << c.caret;
    }
}

// The history keeps a paste's old bytes only; its new ones stay the image's until
// the step is undone, also when a byte written in the same step changed them.
TEST(ByteText, PastedBytesAreTakenFromTheImageWhenUndone)
{
    const Bytes start{0, 1, 2, 3, 4, 5};
    ByteStore image;
    image.load(start);
    pasteBytes(image, placePaste(6, 1, nullptr, false, 3), ImageBytes{0xAA, 0xBB, 0xCC});
    image.writeByte(2, 0x77);  // joins the paste's change
    image.writeByte(4, 0x88);  // next to it
    image.commitStep();
    const Bytes after{0, 0xAA, 0x77, 0xCC, 0x88, 5};
    const auto contents = [&] { return Bytes(image.bytes().begin(), image.bytes().end()); };
    EXPECT_EQ(contents(), after);
    EXPECT_TRUE(image.hasUnsavedChanges());
    ASSERT_TRUE(image.undo());
    EXPECT_EQ(contents(), start);
    EXPECT_FALSE(image.hasUnsavedChanges());
    ASSERT_TRUE(image.redo());
    EXPECT_EQ(contents(), after);
    ASSERT_TRUE(image.undo());
    EXPECT_EQ(contents(), start);
}
