// The tab's own call for each pick of the shared table writes exactly the bytes
// listed there; the command line tests run the same table through the program.

#include <gtest/gtest.h>

#include "support/casename.h"
#include "support/settingcases.h"

using namespace sorvane;
using namespace sorvane::test;

class TabPick : public ::testing::TestWithParam<SettingCase> {};

TEST_P(TabPick, WritesTheListedBytesAndNoOthers)
{
    const SettingCase& c = GetParam();
    const Bytes before = imageBefore(c);
    ByteStore image;
    image.assign(before);
    c.pick(image);
    Bytes want = before;
    for (const Patch& patch : c.written)
        std::copy(patch.bytes.begin(), patch.bytes.end(), want.begin() + patch.pos);
    EXPECT_EQ(Bytes(image.bytes().begin(), image.bytes().end()), want);
}

INSTANTIATE_TEST_SUITE_P(Cases, TabPick, ::testing::ValuesIn(settingCases()),
                         [](const auto& info) { return caseName(info.param.name); });
