// set, apply and fix-checksum: change an image the way the editor does and save it.

#include <string>
#include <string_view>

#include <unistd.h>

#include "cli/commands.h"
#include "cli/errors.h"
#include "fields/validation.h"
#include "image/fileio.h"

namespace sorvane::cli {

namespace {

constexpr std::string_view standardInput = "-";

Json readProfile(const std::string& profileFile)
{
    try {
        // "-" is standard input, read as it comes in: its first key refused ends
        // the command, whatever follows. A file is read as images are read: a pipe
        // nobody writes to, or a terminal, is refused at once instead of waited on.
        if (profileFile == standardInput)
            return parseProfileFrom(STDIN_FILENO);
        const ReadResult read = readImageFile(profileFile);
        if (!read.ok())
            failed("cannot read the profile: " + read.error);
        return parseProfile(std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()));
    } catch (const CliError& e) {
        throw CliError(e.code(), profileFile + ": " + e.what());
    }
}

}  // namespace

namespace {

// Reads the file, changes it and saves it as output says. The checks the file
// passes are read before any edit: a save must not break them.
int editAndSave(const std::string& file, const std::vector<Edit>& edits, const OutputChoice& output)
{
    ByteStore image = loadImage(file, LoadFor::Editing);
    const std::vector<Check> loaded = validateImage(image);
    applyEdits(image, edits);
    return finishEdit(image, loaded, file, output);
}

}  // namespace

int runSet(const std::string& file, const std::vector<Edit>& edits, const OutputChoice& output)
{
    if (edits.empty())
        badUsage("set: no setting given (see sorvane-cli set --help)");
    return editAndSave(file, edits, output);
}

int runApply(const std::string& profileFile, const std::string& file, const OutputChoice& output)
{
    // Every value is checked before the image is even read.
    return editAndSave(file, profileEdits(readProfile(profileFile)), output);
}

int runFixChecksum(const std::string& file, const OutputChoice& output) { return editAndSave(file, {}, output); }

}  // namespace sorvane::cli
