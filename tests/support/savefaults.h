#pragma once
// What the save fault tests of the window and of the command line share: a small
// disk that fills up, and the group member who saves a group-shared file.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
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

// A file owned by root and shared with the group (0664), in a folder only root may
// add files to (0755): a rename cannot replace it without changing its owner, so
// the member's save must write it in place.
inline void shareWithTheGroup(const std::filesystem::path& folder, const std::filesystem::path& file)
{
    ::chmod(folder.c_str(), 0755);
    ::chown(file.c_str(), 0, sharingGroup);
    ::chmod(file.c_str(), 0664);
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
