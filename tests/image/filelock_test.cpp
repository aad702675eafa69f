// Two saves of one file at once: the lock a save holds from its look at the file
// until the new file is in place, the lock an edit holds from its read, the wait
// for a lock another holds, and a file changed behind a held lock.

#include "image/fileio.h"

#include "image/filecalls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "savehelpers.h"
#include "support/biosbuilder.h"
#include "support/waitforopen.h"

using namespace sorvane;
using namespace sorvane::test;
namespace fs = std::filesystem;

namespace {

// The bytes of `read` with one byte changed: an edit of the file as it was read.
Bytes editedAt(const ReadResult& read, std::size_t pos, std::uint8_t value)
{
    Bytes bytes(read.bytes.begin(), read.bytes.end());
    bytes.at(pos) = value;
    return bytes;
}

// Another process that, once told to, reads the file for an edit, changes one
// byte and saves over the file it read. Its exit code is 0 when it saved.
class OtherEdit {
public:
    OtherEdit(const fs::path& file, std::size_t pos, std::uint8_t value)
    {
        if (::pipe(go_) != 0)
            throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            char c = 0;
            ::close(go_[1]);
            if (::read(go_[0], &c, 1) != 1)
                ::_exit(3);
            const ReadResult read = readImageFile(file.string(), {}, ReadLock::WaitAndKeep);
            if (!read.ok())
                ::_exit(2);
            const WriteOutcome out = writeFileAtomically(file.string(), editedAt(read, pos, value), {}, Backup::No,
                                                         {&read.lock, read.lock.stamp()});
            ::_exit(out.ok() ? 0 : 1);
        }
        ::close(go_[0]);
    }
    // It starts to read (the lock of a process made before it is taken is its own).
    void start()
    {
        [[maybe_unused]] const ssize_t sent = ::write(go_[1], "g", 1);
        ::close(go_[1]);
    }
    pid_t pid() const { return pid_; }
    int exitCode()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    int go_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// The shorter wait of a test, and the usual one again once it is over.
struct WaitLimit {
    explicit WaitLimit(std::chrono::milliseconds limit) : before_(lockWaitLimit()) { lockWaitLimit() = limit; }
    ~WaitLimit() { lockWaitLimit() = before_; }
    std::chrono::milliseconds before_;
};

}  // namespace

TEST(FileLock, ASecondEditWaitsForTheFirstsSaveAndEditsWhatItSaved)
{
    TempDir dir;
    const fs::path file = dir / "card.rom";
    spit(file, Bytes(4096, 0));
    OtherEdit other(file, 200, 0x22);
    ReadResult mine = readImageFile(file.string(), {}, ReadLock::WaitAndKeep);
    ASSERT_TRUE(mine.ok()) << mine.error;
    ASSERT_TRUE(mine.lock.held());
    other.start();
    ASSERT_TRUE(waitUntilItOpens(other.pid(), file)) << "the other edit ended before it read";
    // This save renames a new file over the name the other one waits on.
    const WriteOutcome saved =
        writeFileAtomically(file.string(), editedAt(mine, 100, 0x11), {}, Backup::No, {&mine.lock, mine.lock.stamp()});
    ASSERT_TRUE(saved.ok()) << saved.error;
    mine = ReadResult{};  // the lock let go, as when the command ends
    EXPECT_EQ(other.exitCode(), 0);
    const Bytes now = slurp(file);
    EXPECT_EQ(now.at(100), 0x11) << "the first edit was lost";
    EXPECT_EQ(now.at(200), 0x22);
}

enum class DiskChange { Rewritten, Replaced, Removed };

struct ChangeCase {
    const char* name;
    DiskChange change;
};

class ChangedBehindTheLock : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedBehindTheLock, IsNotWrittenOver)
{
    TempDir dir;
    const fs::path file = dir / "card.rom";
    spit(file, Bytes(4096, 0));
    const ReadResult read = readImageFile(file.string(), {}, ReadLock::WaitAndKeep);
    ASSERT_TRUE(read.ok());
    // A program that takes no lock: a longer file, so that the change shows
    // however coarse the file system's clock.
    const Bytes theirs(5000, 0x77);
    switch (GetParam().change) {
    case DiskChange::Rewritten: spit(file, theirs); break;
    case DiskChange::Replaced:
        spit(dir / "new.rom", theirs);
        fs::rename(dir / "new.rom", file);
        break;
    case DiskChange::Removed: fs::remove(file); break;
    }
    const WriteOutcome out = writeFileAtomically(file.string(), editedAt(read, 100, 0x11), {}, Backup::KeepOriginal,
                                                 {&read.lock, read.lock.stamp()});
    EXPECT_EQ(out.error, "Another program changed, replaced or removed the file meanwhile. It was left as it was.");
    EXPECT_TRUE(out.beforeWriting);
    if (GetParam().change == DiskChange::Removed) {
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(dir.entries().empty());
    } else {
        EXPECT_EQ(slurp(file), theirs);
        EXPECT_EQ(sortedEntries(dir), std::vector<std::string>{"card.rom"}) << "no backup, no temporary file";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangedBehindTheLock,
                         ::testing::Values(ChangeCase{"Rewritten", DiskChange::Rewritten},
                                           ChangeCase{"Replaced", DiskChange::Replaced},
                                           ChangeCase{"Removed", DiskChange::Removed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileLock, ASaveToAnotherNameOfTheFileItReadUsesItsOwnLock)
{
    TempDir dir;
    const fs::path file = dir / "card.rom";
    spit(file, Bytes(4096, 0));
    fs::create_symlink("card.rom", dir / "link.rom");
    const ReadResult read = readImageFile(file.string(), {}, ReadLock::WaitAndKeep);
    ASSERT_TRUE(read.ok());
    const WaitLimit noWait(std::chrono::milliseconds(1));  // a lock of its own would be a wait for itself
    const WriteOutcome out =
        writeFileAtomically((dir / "link.rom").string(), editedAt(read, 100, 0x11), {}, Backup::No, {&read.lock, {}});
    ASSERT_TRUE(out.ok()) << out.error;
    EXPECT_EQ(slurp(file).at(100), 0x11);
}

TEST(FileLock, ASaveWaitsForALockAnotherHoldsAndGivesUpAfterTheLimit)
{
    TempDir dir;
    const fs::path file = dir / "card.rom";
    spit(file, Bytes(4096, 0));
    OtherEdit other(file, 200, 0x22);
    const int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    {
        const WaitLimit shortWait(std::chrono::milliseconds(1));
        const WriteOutcome out = writeFileAtomically(file.string(), Bytes(4096, 0x55));
        EXPECT_EQ(out.error, "Another program holds a lock on it and did not let go of it within 1 second. The file "
                             "was left as it was.");
        EXPECT_EQ(readImageFile(file.string(), {}, ReadLock::Wait).error,
                  "Cant open File!\n" + file.string() +
                      ": another program holds a lock on it and did not let go of it within 1 second");
        EXPECT_EQ(readImageFile(file.string()).error,
                  "Cant open File!\n" + file.string() + ": another program holds a lock on it");
        EXPECT_EQ(slurp(file), Bytes(4096, 0));
    }
    // With the usual limit the other edit waits, and saves once the lock is let go.
    other.start();
    ASSERT_TRUE(waitUntilItOpens(other.pid(), file));
    ::close(held);
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_EQ(slurp(file).at(200), 0x22);
}
