// sorvane-cli --in-place beside other runs and other files: two runs that edit one
// file at once, and the user's files named like the temporary files of a save.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <future>
#include <thread>

#include <csignal>

#include <unistd.h>

#include "cli/clirun.h"
#include "support/waitforopen.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using Json = nlohmann::ordered_json;

namespace {

// A run started in the background; its process id is known once it runs.
struct BackgroundRun {
    TempDir place;  // beside it go its output files and its process id
    std::future<CliRun> result;

    explicit BackgroundRun(const std::vector<std::string>& args)
    {
        const std::string pidFile = (place / "pid").string();
        result = std::async(std::launch::async, [this, args, pidFile] {
            return cliIn(place, args, "echo $$ > " + shellQuoted(pidFile) + "; exec ");
        });
    }
    // 0 when it ended before it said.
    pid_t pid() const
    {
        for (;;) {
            const std::string text = readText(place / "pid");
            if (!text.empty() && text.back() == '\n')
                return static_cast<pid_t>(std::stol(text));
            if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

// A process stopped for a while, and going on again at the latest when the test ends.
struct Stopped {
    pid_t pid;
    bool stopped;
    explicit Stopped(pid_t p) : pid(p), stopped(p > 0 && ::kill(p, SIGSTOP) == 0) {}
    void resume()
    {
        if (std::exchange(stopped, false))
            ::kill(pid, SIGCONT);
    }
    ~Stopped() { resume(); }
};

bool isStopped(pid_t pid)
{
    const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t afterName = stat.rfind(')');
    return afterName != std::string::npos && stat.compare(afterName, 3, ") T") == 0;
}

}  // namespace

TEST(CliTwoRuns, OnOneFileAtOnceBothChangesLand)
{
    TempDir dir;
    const Bytes original = BiosBuilder().bytes();
    const std::string file = write(dir, "card.rom", original);
    // The first run warns on stderr once it has read and checked the file, just
    // before it saves; it is stopped there, holding the file.
    BackgroundRun first({"set", file, "--in-place", "--sub-vendor-id", "1234", "--force"});
    const pid_t firstPid = first.pid();
    ASSERT_GT(firstPid, 0) << first.result.get().err;
    while (firstPid != 0 && readText(first.place.path().string() + ".stderr").empty() &&
           first.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Stopped paused(firstPid);
    BackgroundRun second({"set", file, "--in-place", "--mem-clock", "250"});
    ASSERT_TRUE(waitUntilItOpens(second.pid(), file));
    // Stopped before its new file took the name, the first run still holds the
    // file the name leads to: the second waits for it, nothing read yet. (Stopped
    // after that, the second reads what it saved.)
    while (paused.stopped && !isStopped(firstPid) && !hasEnded(firstPid))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (paused.stopped && hasOpen(firstPid, file)) {
        EXPECT_EQ(openAt(second.pid(), file), 0) << "the second run read the file the first one was editing";
    }
    paused.resume();
    const CliRun one = first.result.get();
    const CliRun two = second.result.get();
    EXPECT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(two.code, 0) << two.err;
    EXPECT_THAT(one.out, HasSubstr("Saved " + file + ".\n"));
    EXPECT_THAT(two.out, HasSubstr("Saved " + file + ".\n"));
    EXPECT_THAT(one.out, HasSubstr("Kept " + file + " as it was in " + file + ".bak.\n"));

    const CliRun info = cli(dir, {"info", "--json", file});
    ASSERT_EQ(info.code, 0) << info.err;
    const Json j = Json::parse(info.out);
    EXPECT_EQ(j["sub_vendor_id"], "1234") << "the first run's change was lost";
    EXPECT_EQ(j["mem_clock_mhz"], 250);
    EXPECT_EQ(slurp(file + ".bak"), original);
    EXPECT_THAT(dir.entries(), UnorderedElementsAre("card.rom", "card.rom.bak"));
}

TEST(CliInPlace, LeavesTheUsersFilesNamedLikeTemporaryFilesAndSavesOverThem)
{
    TempDir dir;
    const std::string file = write(dir, "card.rom", BiosBuilder().bytes());
    write(dir, ".sorvane-backup", Bytes(100, 7));
    const CliRun r = cli(dir, {"set", file, "--in-place", "--core-clock", "300"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(slurp(dir / ".sorvane-backup"), Bytes(100, 7));

    const Bytes named = BiosBuilder().bytes();
    const std::string card01 = write(dir, ".sorvane-card01", named);
    const CliRun own = cli(dir, {"set", card01, "--in-place", "--core-clock", "300"});
    ASSERT_EQ(own.code, 0) << own.err;
    EXPECT_EQ(own.err, "");
    EXPECT_THAT(own.out, HasSubstr("Saved " + card01 + ".\n"));
    EXPECT_NE(slurp(card01), named);
    EXPECT_EQ(slurp(card01 + ".bak"), named);
    EXPECT_THAT(dir.entries(), UnorderedElementsAre("card.rom", "card.rom.bak", ".sorvane-backup", ".sorvane-card01",
                                                    ".sorvane-card01.bak"));
}
