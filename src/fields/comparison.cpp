/*
 * Builds the comparison of two images as rows (one per known field, one per differing byte range
 * outside the fields, and a tail row when the lengths differ), and summarises or applies those
 * rows. takeFromOther copies the other image's value for each row, through the field's own writer
 * where the value is offered, otherwise byte for byte. ImageComparison holds a position-ordered
 * list of differing ranges over the shared length. follow() re-compares only the area around a
 * write and falls back to compareAll() when the length changed; next/previous navigation reads
 * that list plus the tail. ComparisonWhileReading fills the same kind of list from pieces as they
 * arrive, and finish() compares whatever is left. Both walk the working image's pieces through
 * compareWithImage.
 */
#include "fields/comparison.h"

#include <algorithm>
#include <cstdio>

#include "fields/boot.h"
#include "fields/clocks.h"
#include "fields/ids.h"
#include "fields/signon.h"
#include "fields/timings.h"
#include "fields/voltage.h"
#include "image/imageops.h"

namespace sorvane {

namespace {

// At most this many bytes are written out in a value text; beyond that only the total is given, so
// 40 bytes show 16 and then " ... (40 bytes)".
constexpr std::size_t bytesShown = 16;

std::string hexPosition(Pos pos)
{
    char text[16];
    // At least four hex digits, zero-padded: 0x1234. A position above 0xFFFF simply gets more
    // digits, which the 16-character buffer has room for.
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(pos));
    return text;
}

// The bytes [pos, pos + len) of an image, at most bytesShown of them and a count
// of the rest; none when the image does not hold them all.
std::optional<std::string> storedBytesText(const ByteStore& image, Pos pos, Pos len)
{
    // A zero or negative length and a range the image does not hold both give none, so that side
    // of the row shows no value.
    if (len <= 0 || !image.holds(pos, len))
        return std::nullopt;
    std::vector<std::uint8_t> shown;
    // Stops once one byte past the shown limit has been read, and first() below trims back to 16.
    // The count suffix uses len, the full range length, not the number of bytes read.
    for (Pos p = pos; p < pos + len && shown.size() <= bytesShown; ++p)
        shown.push_back(image.readByte(p));
    std::string text = bytesText(std::span<const std::uint8_t>(shown).first(std::min(shown.size(), bytesShown)));
    if (static_cast<std::size_t>(len) > bytesShown)
        text += " ... (" + std::to_string(len) + " bytes)";
    return text;
}

// Whether the bytes [pos, pos + len) differ: in value where both images hold
// them, or because only one of them does.
bool bytesDiffer(const ByteStore& a, const ByteStore& b, Pos pos, Pos len)
{
    const bool inA = a.holds(pos, len);
    const bool inB = b.holds(pos, len);
    // One image holding the range and the other not counts as a difference; neither holding it
    // counts as equal.
    if (inA != inB)
        return true;
    if (!inA)
        return false;
    for (Pos p = pos; p < pos + len; ++p)
        if (a.readByte(p) != b.readByte(p))
            return true;
    return false;
}

ComparisonRow fieldRow(const ByteStore& a, const ByteStore& b, const KnownField& field)
{
    // The values are describeField texts, but differs compares the raw bytes, so two byte patterns
    // that read as the same text still show as differing.
    return {RowKind::Field,         fieldName(field),       field.pos, field.len, describeField(a, field),
            describeField(b, field), bytesDiffer(a, b, field.pos, field.len), field};
}

ComparisonRow bytesRow(const ByteStore& a, const ByteStore& b, const ChangedRange& range)
{
    // first and last both lie inside the range, so 0x1234..0x1240 gives len 13. Byte rows come
    // only from changed ranges, so differs is always true.
    const Pos len = range.last - range.first + 1;
    return {RowKind::Bytes, bytesRangeName(range.first, range.last), range.first, len,
            storedBytesText(a, range.first, len), storedBytesText(b, range.first, len), true, std::nullopt};
}

ComparisonRow tailRow(const ByteStore& a, const ByteStore& b)
{
    // The tail runs from the shorter length to the longer: lengths 1000 and 1024 give from 1000
    // and len 24. Only the longer image gets a value text; the shorter one does not hold those
    // bytes.
    const Pos from = std::min(a.byteCount(), b.byteCount());
    const Pos to = std::max(a.byteCount(), b.byteCount());
    const bool thisLonger = a.byteCount() > b.byteCount();
    return {RowKind::Tail,
            bytesRangeName(from, to - 1) + (thisLonger ? ", only in this image" : ", only in the other image"),
            from,
            to - from,
            storedBytesText(a, from, to - from),
            storedBytesText(b, from, to - from),
            true,
            std::nullopt};
}

// Only exactly 1 takes the singular: counted(1, "field", "fields") is "1 field", and 4 gives "4
// fields".
std::string counted(int n, const char* one, const char* many)
{
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

void copyBytes(ByteStore& image, const ByteStore& other, Pos pos, Pos len)
{
    // Gathers the other image's bytes and writes them with one writeBytes call; the callers make
    // sure both images hold [pos, pos + len).
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(len));
    for (Pos p = pos; p < pos + len; ++p)
        bytes.push_back(other.readByte(p));
    image.writeBytes(pos, bytes);
}

// The other image's value written as the field's page writes it; false when no
// page offers that value (or writes the field): it is then taken byte for byte.
bool takeByFieldRule(ByteStore& image, const ByteStore& other, const KnownField& field, Messages& messages)
{
    // The optional reads below are dereferenced unchecked; takeRow calls this only after checking
    // that both images hold the field's bytes.
    switch (field.kind) {
    case FieldKind::Clock:
        // The other image's MHz is turned back into a list index. A clock that no list item
        // matches exactly, or a field that does not fit this image, falls back to a byte copy.
        if (const std::optional<int> index = clockItemIndex(*readClock(other, field.pos));
            index && clockFieldInside(image, field.pos)) {
            writeClock(image, field.pos, *index);
            return true;
        }
        return false;
    case FieldKind::BootFlags:
        // Both flags are written with the other image's values, one at a time, rather than copying
        // the whole byte.
        for (const BootFlag flag : {BootFlag::BootMessages, BootFlag::SoftTv})
            writeBootFlag(image, flag, *readBootFlag(other, flag));
        return true;
    // writeSubId's result decides the outcome: false sends the row to a byte copy.
    case FieldKind::SubId: return writeSubId(image, messages, field.pos, *readSubId(other, field.pos));
    case FieldKind::TimingByte: {
        // One byte can hold several timings. All of them are read from the other image first, so
        // that nothing is written unless every value is a list item.
        std::vector<std::pair<const Timing*, int>> values;
        for (const Timing& timing : timings)
            if (timing.pos == field.pos)
                values.emplace_back(&timing, *readTiming(other, timing.pos, timing.part));
        // A value at or past its list's item count is not offered by the page, so the whole byte
        // is copied instead.
        if (std::any_of(values.begin(), values.end(),
                        [](const auto& v) { return v.second >= timingItemCount(v.first->part); }))
            return false;
        for (const auto& [timing, value] : values)
            writeTiming(image, messages, timing->pos, timing->part, value);
        return true;
    }
    case FieldKind::MessageColor:
        // The stored value is one more than the list index, so a stored 3 is written as item 2. A
        // stored value that messageColorItem does not know is copied as bytes.
        if (const int stored = *readMessageColor(other); messageColorItem(stored)) {
            writeMessageColor(image, stored - 1);
            return true;
        }
        return false;
    case FieldKind::DisplayTime:
        // The tenths are themselves the list index, valid only below displayTimeItemCount.
        if (const int tenths = *readDisplayTime(other); tenths < displayTimeItemCount) {
            writeDisplayTime(image, tenths);
            return true;
        }
        return false;
    case FieldKind::TvMode:
        // Only codes that tvModeIndex knows map to a list index; any other code is copied as
        // bytes.
        if (const std::optional<int> index = tvModeIndex(*readTvMode(other))) {
            writeTvMode(image, *index);
            return true;
        }
        return false;
    case FieldKind::Voltage:
        // readVoltage gives an index only for a recognised pattern; any other pattern is copied as
        // bytes.
        if (const std::optional<int> index = readVoltage(other)) {
            writeVoltage(image, *index);
            return true;
        }
        return false;
    // The sign-on text is always taken through its writer, never as a byte copy.
    case FieldKind::SignOn: writeSignOnText(image, *readSignOnText(other)); return true;
    case FieldKind::SizeByte:
    case FieldKind::Text:
    case FieldKind::PllSetting:
    // These kinds have no writer here, so they fall through to a byte copy.
    case FieldKind::Checksum: break;
    }
    return false;
}

void takeRow(ByteStore& image, const ByteStore& other, const ComparisonRow& row, Messages& messages)
{
    // The tail row sets the image to the other's length. Growing copies the new bytes from the
    // other image; shrinking drops this image's extra bytes.
    if (row.kind == RowKind::Tail) {
        const Pos kept = image.byteCount();
        image.setByteCount(other.byteCount());
        if (other.byteCount() > kept)
            copyBytes(image, other, kept, other.byteCount() - kept);
        return;
    }
    // Rows whose bytes either image lacks are passed over, which also guards the unchecked reads
    // in takeByFieldRule.
    if (!image.holds(row.pos, row.len) || !other.holds(row.pos, row.len))
        return;
    if (row.field && takeByFieldRule(image, other, *row.field, messages))
        return;
    copyBytes(image, other, row.pos, row.len);
}

}  // namespace

std::string bytesRangeName(Pos first, Pos last)
{
    if (first == last)
        return "byte " + hexPosition(first);
    // The count is computed as std::int64_t from last - first + 1.
    return "bytes " + hexPosition(first) + "-" + hexPosition(last) + ", " + std::to_string(std::int64_t{last} - first + 1) +
           " bytes";
}

std::string rangeText(Pos first, Pos last)
{
    return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

std::string bytesText(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (std::size_t i = 0; i < std::min(bytes.size(), bytesShown); ++i)
        text += (i == 0 ? "" : " ") + toHex(bytes[i], 2);
    if (bytes.size() > bytesShown)
        text += " ... (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}

std::vector<ComparisonRow> comparisonRows(const ByteStore& image, const ByteStore& other,
                                          std::span<const ChangedRange> ranges)
{
    std::vector<ComparisonRow> rows;
    // Every known field gets a row whether it differs or not, in knownFields order.
    for (const KnownField& field : knownFields)
        rows.push_back(fieldRow(image, other, field));
    // The checksum is the last byte, so it gets a field row only when both images are equally
    // long; an empty image has no last byte.
    if (image.byteCount() == other.byteCount() && !image.empty())
        rows.push_back(fieldRow(image, other, checksumField(image.byteCount())));
    // Ranges that carry a field are already covered by the field rows; only the others become byte
    // rows.
    for (const ChangedRange& range : ranges)
        if (!range.field)
            rows.push_back(bytesRow(image, other, range));
    if (image.byteCount() != other.byteCount())
        rows.push_back(tailRow(image, other));
    return rows;
}

std::vector<ComparisonRow> compareImages(const ByteStore& image, const ByteStore& other)
{
    // The constructor runs compareAll, so rows() works from the full range list.
    const ImageComparison comparison(image, other);
    return comparison.rows();
}

std::string comparisonSummary(std::span<const ComparisonRow> rows)
{
    int fields = 0;
    int others = 0;
    // Field rows, the checksum included, count as fields; byte and tail rows count as other
    // ranges.
    for (const ComparisonRow& row : rows)
        if (row.differs)
            ++(row.kind == RowKind::Field ? fields : others);
    if (fields == 0 && others == 0)
        return "The images are identical";
    // The singular verb is used only when exactly one row differs: "1 field differs", but "1 field
    // and 1 other range differ".
    const bool one = fields + others == 1;
    std::string text;
    if (fields > 0)
        text = counted(fields, "field", "fields");
    if (others > 0)
        text += (text.empty() ? "" : " and ") + counted(others, "other range", "other ranges");
    return text + (one ? " differs" : " differ");
}

void takeFromOther(ByteStore& image, const ByteStore& other, std::span<const ComparisonRow> rows, Messages& messages)
{
    // The tail last: the other rows' places stay where they were.
    for (const ComparisonRow& row : rows)
        if (row.kind != RowKind::Tail)
            takeRow(image, other, row, messages);
    for (const ComparisonRow& row : rows)
        if (row.kind == RowKind::Tail)
            takeRow(image, other, row, messages);
}

// ---- ImageComparison ------------------------------------------------------------

ImageComparison::ImageComparison(const ByteStore& image, const ByteStore& other) : image_(image), other_(other)
{
    // The ranges are ready as soon as the object exists.
    compareAll();
}

namespace {

// The image's bytes [from, to) against the other image's, of which `theirs` holds
// those from position `theirsAt` on (at least up to `to`). The image's bytes are
// read as they lie, on both sides of the gap: nothing is moved.
void compareWithImage(const ByteStore& image, Pos from, Pos to, std::span<const std::uint8_t> theirs, Pos theirsAt,
                      Pos length, std::vector<ChangedRange>& into)
{
    // start is the image position of the current piece. Each piece's overlap with [from, to) is
    // compared against theirs shifted by theirsAt; pieces of 100 and 50 bytes with [90, 120)
    // compare 90..99 from the first and 100..119 from the second.
    Pos start = 0;
    for (const std::span<const std::uint8_t> piece : image.pieces()) {
        const Pos end = start + static_cast<Pos>(piece.size());
        const Pos a = std::max(from, start);
        const Pos b = std::min(to, end);
        if (a < b)
            appendChangedRanges(into, piece.subspan(static_cast<std::size_t>(a - start), static_cast<std::size_t>(b - a)),
                                theirs.subspan(static_cast<std::size_t>(a - theirsAt), static_cast<std::size_t>(b - a)), a,
                                length);
        start = end;
    }
}

// The length whose last byte is the checksum byte: none unless both are as long.
Pos checksumLength(Pos a, std::int64_t b) { return a == b ? a : 0; }

}  // namespace

void ImageComparison::compareBetween(Pos from, Pos to, std::vector<ChangedRange>& into) const
{
    // The other image is read as one span starting at position 0, and a checksum length is passed
    // only when both lengths match.
    compareWithImage(image_, from, to, other_.bytes(), 0, checksumLength(image_.byteCount(), other_.byteCount()), into);
}

void ImageComparison::compareAll()
{
    ranges_.clear();
    // The length is recorded so follow() can tell when the image grew or shrank and everything
    // must be compared again.
    comparedLength_ = image_.byteCount();
    // Only the shared length goes into ranges_; bytes past it form the tail, found through
    // tailStart().
    compareBetween(0, std::min(image_.byteCount(), other_.byteCount()), ranges_);
}

void ImageComparison::adopt(std::vector<ChangedRange> ranges)
{
    ranges_ = std::move(ranges);
    // Recording the length lets follow() update adopted ranges incrementally, as long as the image
    // length has not changed since.
    comparedLength_ = image_.byteCount();
}

void ImageComparison::follow(ByteRange written)
{
    // A length change moves the checksum byte and the tail, so the whole comparison is redone
    // instead.
    if (image_.byteCount() != comparedLength_) {
        compareAll();
        return;
    }
    const Pos shared = std::min(image_.byteCount(), other_.byteCount());
    // The write is clipped to the shared length; a write wholly in the tail leaves from == to, so
    // there is nothing to update.
    Pos from = std::clamp<Pos>(written.pos, 0, shared);
    Pos to = static_cast<Pos>(std::clamp<std::int64_t>(std::int64_t{written.pos} + written.count, from, shared));
    if (from == to)
        return;
    // The ranges that touch the written bytes are compared again whole: a range
    // that reaches up to them may now go on through them.
    const auto first = std::partition_point(ranges_.begin(), ranges_.end(),
                                            [&](const ChangedRange& r) { return r.last < from - 1; });
    // These partition points rely on ranges_ being sorted and disjoint. first is the first range
    // ending at from - 1 or later (touching or just before the write); last is the first range
    // starting after to.
    const auto last =
        std::partition_point(first, ranges_.end(), [&](const ChangedRange& r) { return r.first <= to; });
    // Example: ranges 5..9 and 20..25, write at 10..14 (from 10, to 15). 5..9 ends at from - 1 and
    // is included, while 20..25 starts after 15 and is not, so bytes 5..14 are compared again.
    if (first != last) {
        from = std::min(from, first->first);
        to = std::max(to, std::prev(last)->last + 1);
    }
    std::vector<ChangedRange> fresh;
    compareBetween(from, to, fresh);
    // The fresh ranges go in where the old ones were erased, which keeps ranges_ in position
    // order.
    const auto at = ranges_.erase(first, last);
    ranges_.insert(at, fresh.begin(), fresh.end());
}

bool ImageComparison::differsAt(Pos pos) const
{
    // Positions outside this image never differ; positions past the other image's end always do.
    if (pos < 0 || pos >= image_.byteCount())
        return false;
    return pos >= other_.byteCount() || image_.readByte(pos) != other_.readByte(pos);
}

std::optional<std::uint8_t> ImageComparison::otherByte(Pos pos) const
{
    if (pos < 0 || pos >= other_.byteCount())
        return std::nullopt;
    return other_.readByte(pos);
}

std::optional<Pos> ImageComparison::tailStart() const
{
    // There is a tail to jump to only when the working image is the longer one; when the other is
    // longer, none is given.
    if (image_.byteCount() > other_.byteCount())
        return other_.byteCount();
    return std::nullopt;
}

std::optional<Pos> ImageComparison::nextDifference(Pos pos) const
{
    // Finds the first range starting after pos. Ranges cover only the shared length, so the tail
    // comes after all of them and is tried last.
    const auto next =
        std::partition_point(ranges_.begin(), ranges_.end(), [&](const ChangedRange& r) { return r.first <= pos; });
    if (next != ranges_.end())
        return next->first;
    if (const std::optional<Pos> tail = tailStart(); tail && *tail > pos)
        return tail;
    return std::nullopt;
}

std::optional<Pos> ImageComparison::previousDifference(Pos pos) const
{
    // The tail lies after every range, so whenever it starts before pos it is the nearest earlier
    // difference.
    if (const std::optional<Pos> tail = tailStart(); tail && *tail < pos)
        return tail;
    const auto next =
        std::partition_point(ranges_.begin(), ranges_.end(), [&](const ChangedRange& r) { return r.first < pos; });
    // next is the first range starting at or after pos, so the range before it is the last one
    // that starts before pos.
    if (next == ranges_.begin())
        return std::nullopt;
    return std::prev(next)->first;
}

void ComparisonWhileReading::add(std::size_t at, std::span<const std::uint8_t> piece, std::int64_t total)
{
    // Pieces are used only in order and only once the total length is known. Anything else is left
    // for finish(), which compares from compared_ onward.
    if (total < 0 || at != static_cast<std::size_t>(compared_))
        return;
    // Recorded so that finish() can tell whether the checksum byte was placed at the right length.
    length_ = checksumLength(image_.byteCount(), total);
    const auto shared = static_cast<Pos>(std::min<std::int64_t>(image_.byteCount(), total));
    // Example: an image of 1000 bytes and a total of 1200. A piece at 0 of 512 bytes compares
    // 0..511; the next at 512 stops at 1000; a piece at 1024 no longer matches compared_ and is
    // ignored.
    const auto to = static_cast<Pos>(std::min<std::int64_t>(shared, static_cast<std::int64_t>(at + piece.size())));
    if (to <= compared_)
        return;
    // The piece starts at compared_ (at equals compared_ here), so that is its theirsAt.
    compareWithImage(image_, compared_, to, piece, compared_, length_, ranges_);
    compared_ = to;
}

std::vector<ChangedRange> ComparisonWhileReading::finish(std::span<const std::uint8_t> other)
{
    const Pos length = checksumLength(image_.byteCount(), static_cast<std::int64_t>(other.size()));
    if (length != length_) {  // the length was not what the pieces said: all again
        ranges_.clear();
        compared_ = 0;
    }
    // The rest, up to the shared length, is compared against the whole other image, which starts
    // at position 0.
    const Pos shared = std::min(image_.byteCount(), static_cast<Pos>(other.size()));
    if (compared_ < shared)
        compareWithImage(image_, compared_, shared, other, 0, length, ranges_);
    compared_ = shared;
    // The ranges are moved out, so the result is handed over once.
    return std::move(ranges_);
}

}  // namespace sorvane
