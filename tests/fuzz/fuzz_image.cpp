// Fuzz target: arbitrary bytes loaded as an image, every reader of the pages
// (clocks, timings, voltage, boot settings, sub IDs, sign-on text) and the
// identification run on them, then edits through the writers the pages call,
// driven by the input's last bytes. Nothing outside the image may be read or
// written, a write the image cannot take must change nothing, the sign-on text
// must come back unchanged through the memo, and the changed marks must always
// say exactly which bytes differ from the file as loaded.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "fields/boot.h"
#include "fields/clocks.h"
#include "fields/fieldmap.h"
#include "fields/ids.h"
#include "fields/signon.h"
#include "fields/timings.h"
#include "fields/voltage.h"
#include "image/bytestore.h"
#include "image/identify.h"
#include "image/imageops.h"
#include "image/layout.h"

namespace {

class NoMessages : public sorvane::Messages {
public:
    void show(const std::string&) override {}
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void readEverything(const sorvane::ByteStore& image)
{
    using namespace sorvane;
    (void)identify(image);
    (void)integrityState(integrityFigures(image));
    (void)readClock(image, coreClockPos);
    (void)readClock(image, memClockPos);
    for (const Timing& t : timings)
        (void)readTiming(image, t.pos, t.part);
    (void)readVoltage(image);
    for (const BootFlag flag : {BootFlag::BootMessages, BootFlag::SoftTv})
        (void)readBootFlag(image, flag);
    if (const std::optional<int> color = readMessageColor(image)) {
        (void)messageColorShown(*color);
        (void)messageColorItem(*color);
    }
    if (const std::optional<int> tenths = readDisplayTime(image); tenths && *tenths < displayTimeItemCount)
        (void)displayTimeText(*tenths, ".");
    if (const std::optional<int> code = readTvMode(image))
        (void)tvModeIndex(*code);
    for (const Pos pos : {vendorIdPos, subsysIdPos})
        if (const std::optional<std::string> id = readSubId(image, pos))
            check(id->size() == static_cast<std::size_t>(subIdDigits) && !subIdTextProblem(*id));
    if (const std::optional<std::string> text = readSignOnText(image)) {
        // What the memo shows is written back as the very same bytes.
        check(text->size() <= static_cast<std::size_t>(signonLen));
        const std::u16string memo = memoTextFromSignOn(*text);
        check(signOnFromMemoText(memo) == *text);
        check(memoTextLength(memo) == static_cast<int>(text->size()));
    }
    // What the command line's diff and the hex window's field line show.
    for (const KnownField& field : knownFields)
        (void)describeField(image, field);
    if (!image.empty())
        (void)describeField(image, checksumField(image.byteCount()));
}

// A few bytes of the image from `at` on, as text typed into a field: any bytes at all.
std::string typedText(const sorvane::ByteStore& image, std::uint8_t at, std::size_t length)
{
    std::string text;
    for (sorvane::Pos p = at; p < image.byteCount() && text.size() < length; ++p)
        text += static_cast<char>(image.readByte(p));
    return text;
}

void checkMarks(const sorvane::ByteStore& image)
{
    for (sorvane::Pos p = 0; p < image.byteCount(); ++p) {
        const bool differs = p < image.referenceSize() && image.readByte(p) != image.referenceByte(p);
        check(image.isByteChanged(p) == differs);
    }
}

// One edit chosen by two input bytes, or an undo or redo; an edit whose field is
// outside the image must throw and leave every byte as it was.
void edit(sorvane::ByteStore& image, std::uint8_t what, std::uint8_t value)
{
    using namespace sorvane;
    NoMessages messages;
    const std::vector<std::uint8_t> before(image.bytes().begin(), image.bytes().end());
    try {
        switch (what % 16) {
        case 0: writeClock(image, coreClockPos, value % clockItemCount); break;
        case 1: writeClock(image, memClockPos, value % clockItemCount); break;
        case 2: {
            const Timing& t = timings[value % timings.size()];
            writeTiming(image, messages, t.pos, t.part, value % timingItemCount(t.part));
            break;
        }
        case 3: writeVoltage(image, value % static_cast<int>(voltagePatterns.size())); break;
        case 4: {
            const std::uint8_t byte = value;
            image.insertBytes(std::min<Pos>(value, image.byteCount()), std::span<const std::uint8_t>(&byte, 1));
            break;
        }
        case 5:
            if (image.byteCount() > 0)
                image.removeBytes(value % image.byteCount(), 1);
            break;
        case 6: image.undo(); break;
        case 7: image.redo(); break;
        case 8: writeBootFlag(image, BootFlag::BootMessages, value & 1); break;
        case 9: writeBootFlag(image, BootFlag::SoftTv, value & 1); break;
        case 10: writeMessageColor(image, value % static_cast<int>(messageColorNames.size())); break;
        case 11: writeDisplayTime(image, value % displayTimeItemCount); break;
        case 12: writeTvMode(image, value % static_cast<int>(tvModes.size())); break;
        case 13: {
            // Typed text of up to five characters, hex or not: a refused text writes nothing.
            const std::string text = typedText(image, value, value % 6);
            if (!writeSubId(image, messages, value & 1 ? vendorIdPos : subsysIdPos, text))
                check(std::vector<std::uint8_t>(image.bytes().begin(), image.bytes().end()) == before);
            break;
        }
        case 14: {
            // Text as the memo hands it over, up to a little more than the field holds.
            const std::optional<std::string> text =
                signOnFromMemoText(normalizeLineBreaks(memoTextFromSignOn(typedText(image, value, value % 64))));
            if (text)
                writeSignOnText(image, *text);
            break;
        }
        case 15: {
            // A paste cut to the room left in the memo fits the field.
            std::u16string pasted;
            for (const char c : typedText(image, value, 80))
                pasted += static_cast<char16_t>(static_cast<std::uint8_t>(c));
            const std::u16string cut = cutMemoText(normalizeLineBreaks(pasted), value % (signonLen + 1));
            check(memoTextLength(cut) <= value % (signonLen + 1));
            break;
        }
        }
    } catch (const std::exception&) {
        check(std::vector<std::uint8_t>(image.bytes().begin(), image.bytes().end()) == before);
    }
    image.commitStep();
    image.refreshChangedMarks();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The last eight bytes, when there are enough, drive four edits; the rest is the image.
    const std::size_t edits = size >= 8 ? 4 : 0;
    const std::size_t imageSize = size - 2 * edits;
    sorvane::ByteStore image;
    image.load(std::vector<std::uint8_t>(data, data + imageSize));
    readEverything(image);
    for (std::size_t i = 0; i < edits; ++i) {
        edit(image, data[imageSize + 2 * i], data[imageSize + 2 * i + 1]);
        checkMarks(image);
        readEverything(image);
    }
    return 0;
}
