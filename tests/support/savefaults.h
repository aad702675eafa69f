#pragma once
// What the save fault tests of the window and of the command line share: a small
// disk that fills up, and the group member who saves a group-shared file.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorvane::test {

// A tmpfs of `bytes` mounted at `at` (made if missing) for as long as it lives.
// Mounting needs root: otherwise skipReason says why and nothing is mounted.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& at, unsigned long bytes) : at_(at)
    {
        if (::geteuid() != 0) {
            skipReason = "mounting a small disk (tmpfs) needs root";
            return;
        }
        std::filesystem::create_directories(at_);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            skipReason = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    std::string skipReason;  // empty when the disk is there

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

// Another user, in the group that shares the file.
inline constexpr gid_t sharingGroup = 4242;
inline constexpr uid_t groupMember = 4343;

// Why the group member cannot take part in a test in `folder`: a folder above it
// that others may not enter (a TMPDIR made by mktemp -d is 0700). Empty when it can.
inline std::string memberCannotReach(const std::filesystem::path& folder)
{
    const std::filesystem::path above = folder.parent_path();
    const pid_t child = ::fork();
    if (child == 0) {
        const bool enters = ::setgroups(0, nullptr) == 0 && ::setgid(sharingGroup) == 0 &&
                            ::setuid(groupMember) == 0 && ::access(above.c_str(), X_OK) == 0;
        ::_exit(enters ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    return "the group member may not enter " + above.string() + ": run with a TMPDIR other users may enter";
}

// A file owned by root and shared with the group (0664): a rename cannot replace it
// without changing its owner, so the member's save must write it in place, with a
// copy of its old content beside it. The folder belongs to root and the group:
// 0775 lets the member add that copy, 0755 does not (then nothing is written).
inline void shareWithTheGroup(const std::filesystem::path& folder, const std::filesystem::path& file,
                              mode_t folderMode)
{
    if (::chown(folder.c_str(), 0, sharingGroup) != 0 || ::chown(file.c_str(), 0, sharingGroup) != 0)
        throw std::system_error(errno, std::generic_category(), "giving the test files to the group");
    ::chmod(folder.c_str(), folderMode);
    ::chmod(file.c_str(), 0664);
}

// What a save says when a file has to be written in place and its folder takes no copy.
inline std::string noRoomForTheOldContent(const std::string& file)
{
    return "Error cant save file: " + file +
           "\nIt has to be written in place, and no copy of its old content could be kept beside it (Permission "
           "denied). The file was left as it was.";
}

// Names in a folder that a save left behind: its temporary files.
inline std::vector<std::string> temporaryFilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".sorvane-"))
            names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace sorvane::test
