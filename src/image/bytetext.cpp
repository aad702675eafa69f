#include "image/bytetext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

#include "image/imageops.h"
#include "image/imagetext.h"

namespace sorvane {

namespace {

constexpr std::string_view hexRule = " Paste hex digits, two per byte; spaces may stand between them (55 AA 00).";

// ---- copying ------------------------------------------------------------------

// The characters one byte stands for in a copied text, the separator from the byte
// before it first: the first byte of a text goes without it.
struct Cell {
    std::array<char, 8> text{};  // 8 so that a cell is stored with one move; `length` count
    std::uint8_t length = 0;
};
using CellTable = std::array<Cell, 256>;

struct TextForm {
    CellTable cells;
    std::size_t separator = 0;  // the characters of each cell that stand between two bytes
    bool fixedLength = true;    // every cell has the same length
};

constexpr char hexDigits[] = "0123456789ABCDEF";

constexpr Cell hexCell(std::string_view before, std::uint8_t b)
{
    Cell cell;
    for (const char c : before)
        cell.text[cell.length++] = c;
    cell.text[cell.length++] = hexDigits[b >> 4];
    cell.text[cell.length++] = hexDigits[b & 0xF];
    return cell;
}

// The byte as UTF-8 of its Latin-1 character.
constexpr Cell characterCell(std::uint8_t b)
{
    Cell cell;
    if (b < 0x80) {
        cell.text[cell.length++] = static_cast<char>(b);
    } else {
        cell.text[cell.length++] = static_cast<char>(0xC0 | (b >> 6));
        cell.text[cell.length++] = static_cast<char>(0x80 | (b & 0x3F));
    }
    return cell;
}

constexpr TextForm makeForm(CopyForm form)
{
    TextForm made;
    made.separator = form == CopyForm::SpacedHex ? 1 : form == CopyForm::CArray ? 2 : 0;
    made.fixedLength = form != CopyForm::Characters && form != CopyForm::PlainText;
    for (int i = 0; i < 256; ++i) {
        const auto b = static_cast<std::uint8_t>(i);
        switch (form) {
        case CopyForm::Hex: made.cells[i] = hexCell("", b); break;
        case CopyForm::SpacedHex: made.cells[i] = hexCell(" ", b); break;
        case CopyForm::CArray: made.cells[i] = hexCell(", 0x", b); break;
        case CopyForm::Characters: made.cells[i] = characterCell(b); break;
        case CopyForm::PlainText: made.cells[i] = characterCell(hasGlyph(b) ? b : '.'); break;
        }
    }
    return made;
}

constexpr std::array<TextForm, 5> textForms = {makeForm(CopyForm::Hex), makeForm(CopyForm::Characters),
                                               makeForm(CopyForm::SpacedHex), makeForm(CopyForm::CArray),
                                               makeForm(CopyForm::PlainText)};

const TextForm& textForm(CopyForm form) { return textForms[static_cast<std::size_t>(form)]; }

// Bytes copied between two questions to the progress callback.
constexpr std::size_t copyBlock = std::size_t{1} << 20;

// The bytes the text stands for: "Copy as ASCII" ends at the first zero byte, as
// plain text on the clipboard does.
BytePieces textBytes(BytePieces bytes, CopyForm form)
{
    if (form != CopyForm::Characters)
        return bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto zero = std::find(bytes[i].begin(), bytes[i].end(), 0);
        if (zero == bytes[i].end())
            continue;
        bytes[i] = bytes[i].first(static_cast<std::size_t>(zero - bytes[i].begin()));
        for (std::size_t j = i + 1; j < bytes.size(); ++j)
            bytes[j] = {};
        break;
    }
    return bytes;
}

// Writes the cells of `bytes` from `out` on; the caller keeps room for them.
// While eight or more bytes are left, so is room for a whole Cell::text (each byte
// takes a character at least): each cell is one move of eight characters.
char* writeCells(std::span<const std::uint8_t> bytes, const CellTable& cells, char* out)
{
    const std::uint8_t* in = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    for (; i + sizeof(Cell::text) <= n; ++i) {
        const Cell& cell = cells[in[i]];
        std::memcpy(out, cell.text.data(), sizeof(Cell::text));
        out += cell.length;
    }
    for (; i < n; ++i) {
        const Cell& cell = cells[in[i]];
        std::memcpy(out, cell.text.data(), cell.length);
        out += cell.length;
    }
    return out;
}

// ---- pasting ------------------------------------------------------------------

// What a character of pasted hex text is: a digit's value (0 to 15), a blank, or
// anything else.
constexpr std::uint8_t blankChar = 0x10;
constexpr std::uint8_t otherChar = 0x20;
constexpr std::array<std::uint8_t, 256> hexClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    classes.fill(otherChar);
    for (int d = 0; d < 10; ++d)
        classes['0' + d] = static_cast<std::uint8_t>(d);
    for (int d = 0; d < 6; ++d) {
        classes['A' + d] = static_cast<std::uint8_t>(10 + d);
        classes['a' + d] = static_cast<std::uint8_t>(10 + d);
    }
    for (const char c : {' ', '\t', '\r', '\n'})
        classes[static_cast<unsigned char>(c)] = blankChar;
    return classes;
}();

// Text read between two questions to the progress callback.
constexpr std::size_t pasteBlock = std::size_t{4} << 20;

// A character as a message names it: itself in quotes when it can be seen, its
// code, and where it stands when `where` says.
std::string nameCharacter(char32_t c, std::string_view utf8, const std::string& where = {})
{
    const std::string code = "U+" + toHex(static_cast<std::uint32_t>(c), 4);
    const bool visible = c > 32 && c != 127 && !(c >= 0x80 && c < 0xA0);
    if (!visible)
        return where.empty() ? code : code + " (" + where + ")";
    return "\"" + std::string(utf8) + "\" (" + code + (where.empty() ? "" : ", " + where) + ")";
}

PastedBytes refuse(std::string text) { return {{}, std::move(text)}; }

PastedBytes cancelled()
{
    PastedBytes result;
    result.cancelled = true;
    return result;
}

// Why hex text is refused: the character at `at` is no hex digit (everything
// before it was digits and blanks, one byte a character), or, when the text ended
// there, `digits` is no count of whole bytes.
PastedBytes refuseHex(std::string_view text, std::size_t at, std::size_t digits)
{
    if (at < text.size()) {
        const std::size_t start = at;
        const std::optional<char32_t> c = nextCodePoint(text, at);
        if (!c)
            return refuse("Cannot paste into the hex column: the text is not valid UTF-8.");
        return refuse("Cannot paste into the hex column: " +
                      nameCharacter(*c, text.substr(start, at - start), "character " + std::to_string(start + 1)) +
                      " is not a hex digit." + std::string(hexRule));
    }
    if (digits == 0)
        return refuse("Cannot paste into the hex column: the text holds no hex digits." + std::string(hexRule));
    return refuse("Cannot paste into the hex column: " + std::to_string(digits) +
                  " hex digits, an odd count, but each byte takes two." + std::string(hexRule));
}

}  // namespace

BytePieces piecesOf(const ByteStore& image, ByteRange range)
{
    BytePieces pieces = image.pieces();
    std::size_t skip = static_cast<std::size_t>(std::max<Pos>(range.pos, 0));
    std::size_t left = static_cast<std::size_t>(std::max<Pos>(range.count, 0));
    for (std::span<const std::uint8_t>& piece : pieces) {
        const std::size_t from = std::min(skip, piece.size());
        piece = piece.subspan(from, std::min(left, piece.size() - from));
        skip -= from;
        left -= piece.size();
    }
    return pieces;
}

std::size_t textLength(const BytePieces& pieces, CopyForm form)
{
    const TextForm& text = textForm(form);
    const BytePieces bytes = textBytes(pieces, form);
    const std::size_t count = bytes[0].size() + bytes[1].size();
    if (count == 0)
        return 0;
    std::size_t length = count * text.cells[0].length;
    if (!text.fixedLength) {
        length = 0;
        for (const std::span<const std::uint8_t> piece : bytes)
            for (const std::uint8_t b : piece)
                length += text.cells[b].length;
    }
    return length - text.separator;
}

bool formatInto(const BytePieces& pieces, CopyForm form, std::span<char> out, const Progress& progress)
{
    const TextForm& text = textForm(form);
    const BytePieces bytes = textBytes(pieces, form);
    const auto total = static_cast<std::int64_t>(bytes[0].size() + bytes[1].size());
    char* at = out.data();
    std::int64_t done = 0;
    for (std::span<const std::uint8_t> piece : bytes) {
        if (done == 0 && !piece.empty()) {
            // The first byte of the text, without the separator before it.
            const Cell& first = text.cells[piece[0]];
            at = std::copy(first.text.begin() + static_cast<std::ptrdiff_t>(text.separator),
                           first.text.begin() + first.length, at);
            piece = piece.subspan(1);
            done = 1;
        }
        while (!piece.empty()) {
            const std::span<const std::uint8_t> block = piece.first(std::min(copyBlock, piece.size()));
            at = writeCells(block, text.cells, at);
            piece = piece.subspan(block.size());
            done += static_cast<std::int64_t>(block.size());
            if (progress && !progress(done, total))
                return false;
        }
    }
    return true;
}

std::string formatBytes(std::span<const std::uint8_t> bytes, CopyForm form)
{
    const BytePieces pieces{bytes, {}};
    std::string text(textLength(pieces, form), '\0');
    formatInto(pieces, form, text);
    return text;
}

PastedBytes parsePastedHex(std::string_view text, const Progress& progress)
{
    PastedBytes result;
    // At most a byte for two characters; memory past the bytes pasted is never touched.
    result.bytes = ImageBytes(text.size() / 2);
    std::uint8_t* out = result.bytes.data();
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = begin + text.size();
    const auto* p = begin;
    const auto at = [&] { return static_cast<std::size_t>(p - begin); };
    const auto digits = [&] { return 2 * static_cast<std::size_t>(out - result.bytes.data()); };
    while (p < end) {
        const auto* const blockEnd = p + std::min<std::size_t>(pasteBlock, static_cast<std::size_t>(end - p));
        while (p < blockEnd) {
            const std::uint8_t high = hexClasses[*p];
            if (high == blankChar) {
                ++p;
                continue;
            }
            if (high == otherChar)
                return refuseHex(text, at(), digits());
            ++p;
            while (p < end && hexClasses[*p] == blankChar)
                ++p;
            if (p == end)
                return refuseHex(text, at(), digits() + 1);
            const std::uint8_t low = hexClasses[*p];
            if (low == otherChar)
                return refuseHex(text, at(), digits() + 1);
            ++p;
            *out++ = static_cast<std::uint8_t>(high << 4 | low);
        }
        if (progress && !progress(static_cast<std::int64_t>(at()), static_cast<std::int64_t>(text.size())))
            return cancelled();
    }
    if (out == result.bytes.data())
        return refuseHex(text, text.size(), 0);
    result.bytes.resize(static_cast<std::size_t>(out - result.bytes.data()));
    return result;
}

PastedBytes parsePastedText(std::string_view text, const Progress& progress)
{
    if (text.empty())
        return refuse("Cannot paste into the character column: the text is empty.");
    PastedBytes result;
    // At most a byte for each character; memory past the bytes pasted is never touched.
    result.bytes = ImageBytes(text.size());
    std::uint8_t* out = result.bytes.data();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t blockEnd = std::min(text.size(), at + pasteBlock);
        while (at < blockEnd) {
            const auto c = static_cast<unsigned char>(text[at]);
            if (c < 0x80) {
                *out++ = c;
                ++at;
                continue;
            }
            const std::size_t start = at;
            const std::optional<char32_t> code = nextCodePoint(text, at);
            if (!code)
                return refuse("Cannot paste into the character column: the text is not valid UTF-8.");
            if (*code > 0xFF) {
                return refuse("Cannot paste into the character column: " +
                              nameCharacter(*code, text.substr(start, at - start)) +
                              " has no one-byte code. The character column takes characters with codes 0 to 255 "
                              "(Latin-1).");
            }
            *out++ = static_cast<std::uint8_t>(*code);
        }
        if (progress && !progress(static_cast<std::int64_t>(at), static_cast<std::int64_t>(text.size())))
            return cancelled();
    }
    result.bytes.resize(static_cast<std::size_t>(out - result.bytes.data()));
    return result;
}

PastePlace placePaste(Pos byteCount, Pos caret, const ByteRange* selection, bool insertMode, std::size_t count)
{
    PastePlace place;
    place.pos = selection ? selection->pos : caret;
    std::int64_t length = byteCount;
    if (insertMode) {
        place.removed = selection ? selection->count : 0;
        length += static_cast<std::int64_t>(count) - place.removed;
    } else {
        const std::int64_t end = std::int64_t{place.pos} + static_cast<std::int64_t>(count);
        length = std::max<std::int64_t>(byteCount, end);
        place.pastEnd = static_cast<Pos>(std::clamp<std::int64_t>(end - byteCount, 0, std::numeric_limits<Pos>::max()));
    }
    place.tooLong = count > static_cast<std::size_t>(std::numeric_limits<Pos>::max()) ||
                    length > std::numeric_limits<Pos>::max();
    return place;
}

void pasteBytes(ByteStore& image, const PastePlace& place, ImageBytes bytes)
{
    if (place.tooLong)
        throw std::length_error("The pasted bytes would make the image longer than 2 GiB.");
    if (image.insertMode()) {
        image.replaceBytes(place.pos, place.removed, std::move(bytes));
        return;
    }
    if (place.pastEnd > 0)
        image.setByteCount(image.byteCount() + place.pastEnd);
    const ByteRange written{place.pos, static_cast<Pos>(bytes.size())};
    image.writeBytes(place.pos, std::move(bytes));
    image.setBytesChanged(written);
}

}  // namespace sorvane
