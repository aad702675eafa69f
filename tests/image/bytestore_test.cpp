#include "image/bytestore.h"

#include <gtest/gtest.h>

using namespace sorvane;

TEST(ByteStore, ResizeCutsOrAppendsZerosAndDropsMarksPastTheEnd)
{
    ByteStore s;
    s.assign({1, 2, 3, 4});
    s.MarkByteChanged(1, true);
    s.MarkByteChanged(3, true);
    s.Resize(2);
    EXPECT_EQ(s.ByteCount(), 2);
    EXPECT_TRUE(s.IsByteChanged(1));
    s.Resize(100);
    EXPECT_EQ(s.ReadByte(3), 0);
    EXPECT_FALSE(s.IsByteChanged(3));
    EXPECT_TRUE(s.IsByteChanged(1));
}
