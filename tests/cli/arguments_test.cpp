// sorvane-cli's command line itself: usage errors and help.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/clirun.h"
#include "image/version.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::HasSubstr;

// Every listed argument list is malformed in one way: a missing command or file, an unknown option
// or command, a second file, an option without its value, both -o and --in-place, or --hex
// together with --int. Each must exit with 2, print nothing on standard output and put usage text
// on standard error.
TEST(CliArguments, BadArgumentsExitWithTwoAndShowUsage)
{
    TempDir dir;
    const std::string file = write(dir, "card.rom", BiosBuilder().bytes());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"info"}, {"info", "--bogus", file}, {"frobnicate", file}, {"info", file, file},
          {"set", file, "--core-clock"}, {"set", file, "-o", "x.rom", "--in-place", "--tv-mode", "PAL"},
          {"diff", file}, {"apply", file}, {"validate"}, {"search", file}, {"search", file, "--hex", "00", "--int", "0"},
          // An empty word and an unknown option once made the parser loop for ever.
          {"search", file, "", "-y"}}) {
        // The timeout prefix turns a parser that never returns into exit code 124, which fails the
        // check for 2 instead of stalling the whole suite.
        const CliRun r = cliIn(dir, args, "timeout 20 ");
        EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, HasSubstr("Usage:"));
    }
    // No bad call may leave a file behind; cliIn keeps its capture files beside the folder, so
    // only the image shows here.
    EXPECT_THAT(dir.entries(), ::testing::ElementsAre("card.rom"));
}

TEST(CliArguments, HelpForTheProgramAndEachCommandExitsWithZero)
{
    TempDir dir;
    // Each command's own help goes to standard output, names the command and lists the exit codes.
    for (const char* command : {"info", "set", "apply", "fix-checksum", "search", "diff", "validate"}) {
        const CliRun r = cli(dir, {command, "--help"});
        EXPECT_EQ(r.code, 0) << command;
        EXPECT_THAT(r.out, HasSubstr(std::string("sorvane-cli ") + command)) << command;
        EXPECT_THAT(r.out, HasSubstr("Exit codes: 0 success")) << command;
    }
    const CliRun program = cli(dir, {"--help"});
    EXPECT_EQ(program.code, 0);
    for (const char* command : {"info", "set", "apply", "fix-checksum", "search", "diff", "validate"})
        EXPECT_THAT(program.out, HasSubstr(command));
    // Every setting is listed with what it takes.
    const std::string set = cli(dir, {"set", "--help"}).out;
    for (const char* option : {"--sub-vendor-id HEX", "--sub-system-id HEX", "--core-clock MHZ", "--mem-clock MHZ",
                               "--timing NAME=VALUE", "--memory-voltage Hynix|Samsung", "--display-messages on|off",
                               "--soft-tv on|off", "--message-color NAME|1-15", "--display-time TENTHS",
                               "--tv-mode NTSC|PAL|PAL-M|PAL-N", "--signon TEXT", "--in-place"})
        EXPECT_THAT(set, HasSubstr(option));
}

TEST(CliArguments, VersionIsTheProjectsAndExitsWithZero)
{
    TempDir dir;
    const CliRun r = cli(dir, {"--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, std::string("sorvane-cli ") + programVersion + "\n");
    // The version must start with two dot-separated numbers, such as 1.2 or 1.2.3-rc.
    EXPECT_THAT(std::string(programVersion), ::testing::MatchesRegex("[0-9]+\\.[0-9]+.*"));
}
