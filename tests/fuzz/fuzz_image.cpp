// Fuzz target: arbitrary bytes loaded as an image, every reader of the pages and
// the identification run on them, then edits driven by the input's last bytes.
// Nothing outside the image may be read or written, and the changed marks must
// always say exactly which bytes differ from the file as loaded.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "fields/clocks.h"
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
        switch (what % 8) {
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
        }
    } catch (const std::out_of_range&) {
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
