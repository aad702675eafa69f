/*
 * Checks that latin1ToUtf8 and utf8ToLatin1 round-trip all 256 byte values, and that a character
 * with no one-byte code is refused rather than replaced.
 */
#include "image/imagetext.h"

#include <gtest/gtest.h>

using namespace sorvane;

TEST(ImageText, EveryByteRoundTripsThroughUtf8)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = latin1ToUtf8(all);
    // The 128 ASCII bytes stay one byte each, and each high byte becomes two, so the result is 384
    // bytes.
    EXPECT_EQ(utf8.size(), 128u + 2 * 128u);
    EXPECT_EQ(latin1ToUtf8("Caf\xE9"), "Caf\u00E9");
    const ImageTextResult back = utf8ToLatin1(utf8);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.bytes, all);
}

TEST(ImageText, ACharacterWithoutAOneByteCodeIsRefusedNotReplaced)
{
    const ImageTextResult euro = utf8ToLatin1("5 \u20AC");
    EXPECT_FALSE(euro.ok());
    EXPECT_EQ(euro.refused, "\u20AC");
    EXPECT_EQ(euro.bytes, "");

    // A lone lead byte with no continuation byte is malformed.
    const ImageTextResult broken = utf8ToLatin1("a\xC3");
    EXPECT_FALSE(broken.ok());
    EXPECT_TRUE(broken.malformed);
}
