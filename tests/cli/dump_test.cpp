// sorvane-cli dump --card: the ROM of a card of a made-up sysfs tree into a file;
// validate on ROMs of several images.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "cli/clirun.h"
#include "support/biosbuilder.h"
#include "support/fakesysfs.h"
#include "support/optionrom.h"

using namespace sorvane::test;
using ::testing::HasSubstr;

namespace {

// A 4096-byte image with a ROM header, used as the ROM of the only card in the fake tree.
const Bytes xgiRom = BiosBuilder(4096).romHeader().bytes();

// One fake sysfs tree in sys holding a single PCI device at 0000:01:00.0 with class 0x030000, a
// display controller, and a second folder, dir, for the output files.
struct Machine {
    TempDir sys;
    TempDir dir;
    Machine() { addPciDevice(sys.path(), {"0000:01:00.0", "0x030000", "0x18ca", "0x0040", xgiRom}); }
    // Prepends dump --pci-devices with the fake tree, so the program looks there and not at the
    // real machine's devices.
    CliRun dump(const std::vector<std::string>& args, const std::string& shellPrefix = "")
    {
        std::vector<std::string> all{"dump", "--pci-devices", sys.path().string()};
        all.insert(all.end(), args.begin(), args.end());
        return cliIn(dir, all, shellPrefix);
    }
};

}  // namespace

TEST(CliDump, WritesTheCardsRomAsItWasRead)
{
    Machine machine;
    const std::string out = (machine.dir / "card.rom").string();
    const CliRun r = machine.dump({"--card", "0000:01:00.0", "-o", out});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Saved " + out + ": 4096 bytes from the card at 0000:01:00.0.\n");
    // The saved file must equal readWhileOn(xgiRom), and the rom file must end as leftOff(xgiRom);
    // both helpers come from the fake-sysfs support.
    EXPECT_EQ(slurp(out), readWhileOn(xgiRom));
    EXPECT_EQ(slurp(machine.sys / "0000:01:00.0/rom"), leftOff(xgiRom));
}

TEST(CliDump, WithoutRootSaysSoAndWritesNothing)
{
    Machine machine;
    // As root, the command runs as nobody; as anyone else, the rom file takes no writes.
    std::string prefix;
    // setpriv runs the program under user and group 65534 with no supplementary groups.
    if (::geteuid() == 0)
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    else
        std::filesystem::permissions(machine.sys / "0000:01:00.0/rom", std::filesystem::perms::owner_read);
    const std::string out = (machine.dir / "card.rom").string();
    const CliRun r = machine.dump({"--card", "0000:01:00.0", "-o", out}, prefix);
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("Reading the ROM of the card at 0000:01:00.0 needs root: start the program as root "
                                 "(for example with sudo) to read it."));
    EXPECT_FALSE(std::filesystem::exists(out));
    // The rom file still holds xgiRom, not leftOff(xgiRom), so the refused run wrote nothing to it
    // either.
    EXPECT_EQ(slurp(machine.sys / "0000:01:00.0/rom"), xgiRom);
}

TEST(CliDump, AnAddressWithoutACardIsRefused)
{
    Machine machine;
    const std::string out = (machine.dir / "card.rom").string();
    const CliRun r = machine.dump({"--card", "0000:05:00.0", "-o", out});
    EXPECT_EQ(r.code, 1);
    // The message lists each address that does have a ROM, here only the one the Machine adds.
    EXPECT_THAT(r.err, HasSubstr("No graphics card with a ROM at 0000:05:00.0. The ones there are: 0000:01:00.0."));
    EXPECT_FALSE(std::filesystem::exists(out));
    // Leaving out --card is a usage error, so the exit code is 2.
    EXPECT_EQ(machine.dump({"-o", out}).code, 2);  // no --card
}

TEST(CliValidate, ARomOfAnX86AndAnEfiImagePasses)
{
    TempDir dir;
    // An x86 image of 2048 bytes marked as followed by more, then a 1024-byte EFI image marked
    // last, fill the file exactly: 3072 bytes.
    const CliRun r = cli(dir, {"validate", write(dir, "two.rom", joined({x86Image(2048, moreImages), efiImage(1024, lastImage)}))});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr("ok       size byte: the size byte says 2048 bytes, the image length in its PCI data "
                                 "structure\n"));
    EXPECT_THAT(r.out, HasSubstr("ok       PCI last-image flag: not set: image 2 follows at 2048\n"));
    EXPECT_THAT(r.out, HasSubstr("ok       file length: the 2 images take 3072 bytes, the length of the file\n"));
}
