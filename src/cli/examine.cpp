// search, diff and validate: look at images without changing them.

#include <algorithm>
#include <iostream>

#include "cli/commands.h"
#include "cli/errors.h"
#include "fields/comparison.h"
#include "fields/fieldmap.h"
#include "fields/imagediff.h"
#include "fields/validation.h"
#include "search/hittext.h"

namespace sorvane::cli {

namespace {

std::string hitLine(Pos hit, Pos patternLength, Pos imageLength)
{
    std::string line = hitEntryText(hit);
    std::string separator = "  ";
    for (const KnownField& field : fieldsIn(hit, patternLength, imageLength)) {
        line += separator + fieldName(field);
        separator = ", ";
    }
    return line;
}

// The bytes one image has beyond the other's end.
std::string tailLine(const ByteStore& longer, Pos from, std::string_view which)
{
    const std::span<const std::uint8_t> tail = longer.bytes().subspan(static_cast<std::size_t>(from));
    return rangeText(from, longer.byteCount() - 1) + ": only in " + std::string(which) + ": " + bytesText(tail);
}

}  // namespace

int runSearch(const std::string& file, SearchMode mode, const std::string& text, LetterCase letterCase)
{
    const SearchPattern pattern = makeSearchPattern(mode, text, letterCase);
    if (!pattern.error.empty())
        badUsage(pattern.error);
    if (pattern.bytes.empty())
        badUsage("Nothing to search for: the text is empty.");
    const ByteStore image = loadImage(file);
    const std::vector<Pos> hitPositions = findAll(image.bytes(), pattern.bytes, pattern.letterCase);
    const Pos length = hitPositions.front();
    for (auto hit = hitPositions.begin() + 1; hit != hitPositions.end(); ++hit)
        printLine(std::cout, hitLine(*hit, length, image.byteCount()));
    return exitSuccess;
}

int runDiff(const std::string& fileA, const std::string& fileB, bool json)
{
    const ByteStore a = loadImage(fileA);
    const ByteStore b = loadImage(fileB);
    if (json) {
        const std::vector<ComparisonRow> rows = compareImages(a, b);
        printJson(std::cout, comparisonJson(rows));
        const bool same = std::none_of(rows.begin(), rows.end(), [](const ComparisonRow& r) { return r.differs; });
        return same ? exitSuccess : exitFailed;
    }
    const std::vector<ChangedRange> ranges = changedRanges(a.bytes(), b.bytes());
    for (const ChangedRange& range : ranges)
        printLine(std::cout, changeLine(a, b, range, false));
    if (a.byteCount() != b.byteCount()) {
        printLine(std::cout, "length: " + std::to_string(a.byteCount()) + " -> " + std::to_string(b.byteCount()) +
                                 " bytes");
        const bool aLonger = a.byteCount() > b.byteCount();
        printLine(std::cout, tailLine(aLonger ? a : b, std::min(a.byteCount(), b.byteCount()), aLonger ? "A" : "B"));
    }
    return ranges.empty() && a.byteCount() == b.byteCount() ? exitSuccess : exitFailed;
}

int runValidate(const std::string& file)
{
    const ByteStore image = loadImage(file);
    const std::vector<Check> checks = validateImage(image);
    for (const Check& check : checks)
        printLine(std::cout, checkLine(check));
    const bool anyError =
        std::any_of(checks.begin(), checks.end(), [](const Check& c) { return c.severity == Severity::Error; });
    return anyError ? exitFailed : exitSuccess;
}

}  // namespace sorvane::cli
