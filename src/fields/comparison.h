#pragma once
// This image against another one, field by field: the rows the compare window
// lists and `sorvane-cli diff --json` prints, the jump from one difference to
// the next, and taking a value of the other image into this one.
//
// The rows are, in this order: every known field with its value in both images
// as the editor shows it (describeField), the checksum byte when both images are
// as long; then each range of differing bytes outside the known fields; then,
// where the lengths differ, the bytes only the longer image has.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fields/fieldmap.h"
#include "fields/imagediff.h"
#include "image/bytestore.h"
#include "image/messages.h"

namespace sorvane {

enum class RowKind { Field, Bytes, Tail };

struct ComparisonRow {
    RowKind kind = RowKind::Field;
    std::string name;  // "core clock", "bytes 0x1234-0x1240, 13 bytes"
    Pos pos = 0;
    Pos len = 0;
    // One byte per character, as describeField gives it; none where the image
    // does not hold the bytes.
    std::optional<std::string> thisValue;
    std::optional<std::string> otherValue;
    bool differs = false;
    std::optional<KnownField> field;  // Field rows
    bool operator==(const ComparisonRow&) const = default;
};

// "bytes 0x1234-0x1240, 13 bytes", or "byte 0x1234" for one.
std::string bytesRangeName(Pos first, Pos last);
// "187-188", or "572" for one byte.
std::string rangeText(Pos first, Pos last);
// Two-digit hex bytes separated by spaces; after 16 bytes the rest is counted.
std::string bytesText(std::span<const std::uint8_t> bytes);

// The rows for the differing ranges given (changedRanges of the two images over
// the length they share). Differing rows and equal ones, in the order above.
std::vector<ComparisonRow> comparisonRows(const ByteStore& image, const ByteStore& other,
                                          std::span<const ChangedRange> ranges);
// The same, comparing every byte.
std::vector<ComparisonRow> compareImages(const ByteStore& image, const ByteStore& other);

// "4 fields and 2 other ranges differ", or "The images are identical".
std::string comparisonSummary(std::span<const ComparisonRow> rows);

// Writes the other image's value of each row into the image through the rules the
// editor's pages write with: a clock writes its PLL setting and its MHz, a boot
// flag only its bit, a sub ID both bytes, the sign-on text and the zero after it.
// A value no page offers (a clock or a colour not in the lists, a voltage
// pattern of neither kind) and a field no page writes are taken byte for byte, as
// is a range outside the fields; the tail makes the image as long as the other.
// Rows whose bytes are not in both images (other than the tail) are passed over.
// The caller closes the history step: one step for all rows.
void takeFromOther(ByteStore& image, const ByteStore& other, std::span<const ComparisonRow> rows,
                   Messages& messages);

// The comparison of the working image with another, kept up to date as the
// working image changes (follow()), so that a typed byte costs what it touched.
// Both images must outlive it; the other one does not change.
class ImageComparison {
public:
    ImageComparison(const ByteStore& image, const ByteStore& other);

    // Every byte compared again.
    void compareAll();
    // After the bytes in `written` changed: only they and the ranges next to them
    // are compared again; a change of length compares everything.
    void follow(ByteRange written);

    // The ranges a comparison made while the other image was read (see
    // ComparisonWhileReading), in place of compareAll().
    void adopt(std::vector<ChangedRange> ranges);

    const std::vector<ChangedRange>& ranges() const { return ranges_; }
    std::vector<ComparisonRow> rows() const { return comparisonRows(image_, other_, ranges_); }

    // Whether the byte at pos differs from the other image's (a byte the other
    // image does not have differs); answered from the bytes, at once.
    bool differsAt(Pos pos) const;
    // The other image's byte at pos; none past its end.
    std::optional<std::uint8_t> otherByte(Pos pos) const;
    // The first byte of the next differing range after `pos` / of the last one
    // before it; none when there is none.
    std::optional<Pos> nextDifference(Pos pos) const;
    std::optional<Pos> previousDifference(Pos pos) const;

private:
    void compareBetween(Pos from, Pos to, std::vector<ChangedRange>& into) const;
    // Where the bytes only this image has begin; none when it is not the longer one.
    std::optional<Pos> tailStart() const;

    const ByteStore& image_;
    const ByteStore& other_;
    std::vector<ChangedRange> ranges_;
    Pos comparedLength_ = 0;
};

// The comparison of the image with another one made while the other one is read:
// each piece is compared with the image's bytes as it comes in, while it is still
// in the cache, on the reading thread (the image must not change meanwhile).
class ComparisonWhileReading {
public:
    explicit ComparisonWhileReading(const ByteStore& image) : image_(image) {}

    // A piece of the other image: its bytes from position `at` on, of an image
    // `total` bytes long (-1 while that is not known, and then it waits for finish()).
    void add(std::size_t at, std::span<const std::uint8_t> piece, std::int64_t total);
    // The differing ranges over the length both images share, once the whole
    // other image is in; what was not compared on the way is compared now.
    std::vector<ChangedRange> finish(std::span<const std::uint8_t> other);

private:
    const ByteStore& image_;
    std::vector<ChangedRange> ranges_;
    Pos compared_ = 0;  // the bytes before it are compared
    Pos length_ = 0;    // the length the checksum byte was taken from (0: none)
};

}  // namespace sorvane
