/*
 * Tests the table of memory timings and the calls that read and write them. Ten entries cover
 * bytes 368 to 416; some share a byte as its high and low nibble, and the others take a whole
 * byte. readTiming gives nothing for a byte beyond the image. writeTiming changes only its own
 * bits and reports a nibble above 15 through the messages sink without writing. It throws for a
 * byte beyond the image or a whole-byte value above 255, and findTiming looks an entry up by its
 * short name.
 */
#include "fields/timings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/biosbuilder.h"
#include "support/recordingmessages.h"

using namespace sorvane;
using namespace sorvane::test;

TEST(TimingTable, TenListsOverSevenBytesEightApart)
{
    // The pairs at 368, 376 and 392 share one byte each; nibble lists have 16 items (0-15),
    // whole-byte lists 65 (0-64).
    const std::array<Pos, 10> positions{368, 368, 376, 376, 384, 392, 392, 400, 408, 416};
    for (std::size_t i = 0; i < timings.size(); ++i) {
        EXPECT_EQ(timings[i].pos, positions[i]) << timings[i].caption;
        EXPECT_EQ(timingItemCount(timings[i].part), timings[i].part == TimingPart::WholeByte ? 65 : 16);
    }
    EXPECT_EQ(timings[0].caption, "tRP:");
    EXPECT_EQ(timings[6].caption, "tCDLR (tWTR):");
    EXPECT_EQ(timings[6].list, "tcdlrList");
}

TEST(Timings, NibblesOfOneByteReadAndWriteIndependently)
{
    ByteStore image = BiosBuilder().at(timingPos1, {0x5A}).store();
    RecordingMessages messages;
    // 0x5A gives high nibble 5 and low 10; setting the low nibble to 12 makes 0x5C, then the high
    // one to 3 makes 0x3C.
    EXPECT_EQ(readTiming(image, timingPos1, TimingPart::HighNibble), 5);
    EXPECT_EQ(readTiming(image, timingPos1, TimingPart::LowNibble), 10);
    writeTiming(image, messages, timingPos1, TimingPart::LowNibble, 12);
    EXPECT_EQ(image.readByte(timingPos1), 0x5C);
    writeTiming(image, messages, timingPos1, TimingPart::HighNibble, 3);
    EXPECT_EQ(image.readByte(timingPos1), 0x3C);
    EXPECT_TRUE(messages.shown.empty());
}

TEST(Timings, WholeByteAboveTheListIsReadAsItIs)
{
    ByteStore image = BiosBuilder().at(timingPos3, {0x40}).at(timingPos5, {0x41}).store();
    RecordingMessages messages;
    EXPECT_EQ(readTiming(image, timingPos3, TimingPart::WholeByte), 64);
    // 65 has no item (0..64): the list shows nothing.
    EXPECT_EQ(readTiming(image, timingPos5, TimingPart::WholeByte), 65);
    EXPECT_GE(*readTiming(image, timingPos5, TimingPart::WholeByte), timingItemCount(TimingPart::WholeByte));
    writeTiming(image, messages, timingPos5, TimingPart::WholeByte, 0);
    EXPECT_EQ(image.readByte(timingPos5), 0x00);
}

TEST(Timings, EveryPickChangesOnlyItsOwnBitsAndMarksFollow)
{
    const Bytes reference = BiosBuilder().bytes();
    for (const Timing& t : timings) {
        ByteStore image;
        image.assign(reference);
        RecordingMessages messages;
        const int loaded = *readTiming(image, t.pos, t.part);
        // 7 or 8, whichever differs from the loaded value, so the write always changes something
        // and fits both a nibble and the 0-64 list.
        const int other = loaded == 7 ? 8 : 7;
        writeTiming(image, messages, t.pos, t.part, other);
        // Marks come from comparing with the reference, so only the timing's byte is marked, and
        // writing the old value back clears every mark.
        refreshChangedMarks(image, reference);
        EXPECT_EQ(readTiming(image, t.pos, t.part), other) << t.caption;
        for (Pos p = 0; p < image.byteCount(); ++p)
            ASSERT_EQ(image.isByteChanged(p), p == t.pos) << t.caption << " at " << p;
        writeTiming(image, messages, t.pos, t.part, loaded);
        refreshChangedMarks(image, reference);
        EXPECT_FALSE(image.anyMarked()) << t.caption;
    }
}

TEST(Timings, NibbleOutsideItsRangeIsReportedAndWritesNothing)
{
    ByteStore image = BiosBuilder().at(timingPos2, {0x12}).store();
    RecordingMessages messages;
    // 16 does not fit a nibble: a message is shown and 0x12 stays; 256 for a whole byte throws
    // instead.
    writeTiming(image, messages, timingPos2, TimingPart::HighNibble, 16);
    EXPECT_EQ(image.readByte(timingPos2), 0x12);
    EXPECT_THAT(messages.shown, ::testing::ElementsAre("Error! setNibble can only work from 0-15."));
    EXPECT_THROW(writeTiming(image, messages, timingPos3, TimingPart::WholeByte, 256), std::out_of_range);
}

TEST(Timings, ByteOutsideAShortImageIsNeitherReadNorWritten)
{
    // 417 bytes end on the last timing byte; 416 bytes do not hold it.
    RecordingMessages messages;
    // Byte 416, the last timing, needs 417 bytes; in a 416-byte image the byte at 408 still reads,
    // and the write outside throws and leaves the bytes as they were.
    ByteStore holds = BiosBuilder(417).store();
    EXPECT_TRUE(readTiming(holds, timingPos7, TimingPart::WholeByte).has_value());
    ByteStore shortImage = BiosBuilder(416).store();
    const Bytes before(shortImage.bytes().begin(), shortImage.bytes().end());
    EXPECT_FALSE(readTiming(shortImage, timingPos7, TimingPart::WholeByte).has_value());
    EXPECT_TRUE(readTiming(shortImage, timingPos6, TimingPart::WholeByte).has_value());
    EXPECT_THROW(writeTiming(shortImage, messages, timingPos7, TimingPart::WholeByte, 1), std::out_of_range);
    ByteStore empty;
    // With no bytes at all each timing reads nothing and each write throws; the store stays empty.
    for (const Timing& t : timings) {
        EXPECT_FALSE(readTiming(empty, t.pos, t.part).has_value());
        EXPECT_THROW(writeTiming(empty, messages, t.pos, t.part, 1), std::out_of_range);
    }
    EXPECT_EQ(Bytes(shortImage.bytes().begin(), shortImage.bytes().end()), before);
    EXPECT_EQ(empty.byteCount(), 0);
}

TEST(TimingTable, ShortNamesFindTheirTiming)
{
    // Lookup is case-sensitive and uses the short name before the parenthesis, so trp and tWR find
    // nothing.
    EXPECT_EQ(findTiming("tRP")->pos, timingPos1);
    EXPECT_EQ(findTiming("tDPL")->caption, "tDPL (tWR):");
    EXPECT_EQ(findTiming("tMRD")->part, TimingPart::WholeByte);
    EXPECT_EQ(findTiming("trp"), nullptr);
    EXPECT_EQ(findTiming("tWR"), nullptr);
}
