/*
 * Tests for finding graphics cards' ROMs in a fake PCI sysfs tree and reading them. Each test
 * builds devices under a temporary folder and calls listCardRoms or readCardRom with that folder
 * as the root. It then checks the returned list or CardRead, and what the device's rom file holds
 * afterwards. File reads go through the replaceable fileCalls() table, so one test makes every
 * read fail with EIO. A parameterized suite puts a symbolic link or a FIFO where the rom file
 * should be and expects a refusal that leaves the link's target untouched.
 */
#include "image/cardrom.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

#include "image/filecalls.h"
#include "support/biosbuilder.h"
#include "support/fakesysfs.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

const Bytes xgiRom = BiosBuilder(4096).romHeader().bytes();

// A graphics card, a second one without a ROM, a network card with a ROM, an
// on-board display controller of another class-03 subclass.
void addDevices(const TempDir& sys)
{
    addPciDevice(sys.path(), {"0000:01:00.0", "0x030000", "0x18ca", "0x0040", xgiRom});
    addPciDevice(sys.path(), {"0000:02:00.0", "0x030000", "0x10de", "0x1234", std::nullopt});
    addPciDevice(sys.path(), {"0000:03:00.0", "0x020000", "0x8086", "0x100e", Bytes(2048, 0x55)});
    addPciDevice(sys.path(), {"0000:00:02.0", "0x038000", "0xabcd", "0x0001", Bytes(1024, 0xAA)});
}

std::vector<std::string> texts(const std::vector<CardRom>& cards)
{
    std::vector<std::string> lines;
    for (const CardRom& card : cards)
        lines.push_back(cardText(card));
    return lines;
}

// Stands in for read(2): setting errno to EIO before returning -1 is what produces the
// "Input/output error" text in the expected message.
ssize_t failingRead(int, void*, std::size_t)
{
    errno = EIO;
    return -1;
}

}  // namespace

// Only class-03 devices that have a rom file are listed. 00:02.0 comes before 01:00.0 although it
// was added last. Vendor 0x18CA is shown with a name, while 0xABCD is shown only as its number.
TEST(CardRom, ListsTheDisplayControllersWithARom)
{
    TempDir sys;
    addDevices(sys);
    EXPECT_THAT(texts(listCardRoms(sys.path().string())),
                ::testing::ElementsAre("0000:00:02.0  0xABCD, device 0x0001", "0000:01:00.0  XGI (0x18CA), device 0x0040"));
}

TEST(CardRom, NoFolderListsNoCard)
{
    TempDir sys;
    EXPECT_TRUE(listCardRoms((sys / "missing").string()).empty());
}

TEST(CardRom, ReadsTheRomWholeBetweenSwitchingItOnAndOff)
{
    TempDir sys;
    addDevices(sys);
    const CardRead read = readCardRom("0000:01:00.0", sys.path().string());
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(Bytes(read.bytes.begin(), read.bytes.end()), readWhileOn(xgiRom));
    EXPECT_EQ(slurp(sys / "0000:01:00.0/rom"), leftOff(xgiRom));
}

TEST(CardRom, AFailedReadSwitchesTheRomOffAndHandsBackNothing)
{
    TempDir sys;
    addDevices(sys);
    fileCalls().read = failingRead;
    const CardRead read = readCardRom("0000:01:00.0", sys.path().string());
    // The real read is put back right after the call and before the checks, so no later test runs
    // with the failing one.
    fileCalls().read = ::read;
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_EQ(read.error, "The ROM of the card at 0000:01:00.0 could not be read: Input/output error.");
    EXPECT_EQ(slurp(sys / "0000:01:00.0/rom"), leftOff(xgiRom));
}

TEST(CardRom, OnlyAListedCardIsRead)
{
    TempDir sys;
    addDevices(sys);
    // A network card, a card without a ROM, a path that climbs out of the folder and an absent
    // address all get the same refusal, which names the two readable cards.
    for (const char* address : {"0000:03:00.0", "0000:02:00.0", "../0000:01:00.0", "0000:09:00.0"}) {
        const CardRead read = readCardRom(address, sys.path().string());
        EXPECT_EQ(read.error, "No graphics card with a ROM at " + std::string(address) +
                                  ". The ones there are: 0000:00:02.0 0000:01:00.0.");
    }
    // The network card's rom file still holds its 2048 bytes of 0x55, just as they were added.
    EXPECT_EQ(slurp(sys / "0000:03:00.0/rom"), Bytes(2048, 0x55));
    TempDir empty;
    EXPECT_THAT(readCardRom("0000:01:00.0", empty.path().string()).error, HasSubstr("This computer has none"));
}

namespace {

// What stands at ROOT/ADDR/rom in place of the kernel's plain file.
enum class RomStandIn { LinkToAFile, LinkToNothing, Fifo };

struct StandInCase {
    const char* name;
    RomStandIn kind;
};

class RomThatIsNoPlainFile : public ::testing::TestWithParam<StandInCase> {};

}  // namespace

TEST_P(RomThatIsNoPlainFile, IsRefusedWithoutFollowingOrWaiting)
{
    TempDir sys;
    TempDir elsewhere;
    const fs::path device = addPciDevice(sys.path(), {"0000:01:00.0", "0x030000", "0x18ca", "0x0040", std::nullopt});
    const fs::path victim = elsewhere / "settings.conf";
    spit(victim, Bytes(64, 'x'));
    switch (GetParam().kind) {
    case RomStandIn::LinkToAFile: fs::create_symlink(victim, device / "rom"); break;
    case RomStandIn::LinkToNothing: fs::create_symlink(elsewhere / "none", device / "rom"); break;
    // Nothing writes to this FIFO, so a plain open for reading would block; the test expects a
    // refusal instead of a wait.
    case RomStandIn::Fifo: ASSERT_EQ(::mkfifo((device / "rom").c_str(), 0600), 0); break;
    }
    const CardRead read = readCardRom("0000:01:00.0", sys.path().string());
    EXPECT_EQ(read.error,
              "The ROM of the card at 0000:01:00.0 cannot be switched on: its rom file is not a plain file.");
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_EQ(slurp(victim), Bytes(64, 'x')) << "nothing written where the link leads";
    EXPECT_THAT(elsewhere.entries(), ::testing::ElementsAre("settings.conf"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RomThatIsNoPlainFile,
                         ::testing::Values(StandInCase{"SymbolicLinkToAFile", RomStandIn::LinkToAFile},
                                           StandInCase{"SymbolicLinkToNothing", RomStandIn::LinkToNothing},
                                           StandInCase{"Fifo", RomStandIn::Fifo}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CardRom, TheNameOfferedForTheImage)
{
    // Each colon of the address becomes a dash: "0000:01:00.0" gives "card-0000-01-00.0.rom".
    EXPECT_EQ(cardFileName("0000:01:00.0"), "card-0000-01-00.0.rom");
}
