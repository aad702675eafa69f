// set, apply and fix-checksum: change an image the way the editor does and save it.

#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/errors.h"
#include "image/fileio.h"

namespace sorvane::cli {

namespace {

constexpr std::string_view standardInput = "-";

// The profile's text. "-" is standard input, read to its end as the user asked.
// A file is read as images are read: a pipe nobody writes to, or a terminal, is
// refused at once instead of waited on.
std::string profileText(const std::string& profileFile)
{
    if (profileFile == standardInput) {
        std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        if (std::cin.bad())
            failed("-: cannot read the profile from standard input");
        return text;
    }
    const ReadResult read = readImageFile(profileFile);
    if (!read.ok())
        failed(profileFile + ": cannot read the profile: " + read.error);
    return std::string(read.bytes.begin(), read.bytes.end());
}

Json readProfile(const std::string& profileFile)
{
    const std::string text = profileText(profileFile);
    try {
        return parseProfile(text);
    } catch (const CliError& e) {
        throw CliError(e.code(), profileFile + ": " + e.what());
    }
}

}  // namespace

int runSet(const std::string& file, const std::vector<Edit>& edits, const OutputChoice& output)
{
    if (edits.empty())
        badUsage("set: no setting given (see sorvane-cli set --help)");
    ByteStore image = loadImage(file, LoadFor::Editing);
    applyEdits(image, edits);
    return finishEdit(image, file, output);
}

int runApply(const std::string& profileFile, const std::string& file, const OutputChoice& output)
{
    // Every value is checked before the image is even read.
    const std::vector<Edit> edits = profileEdits(readProfile(profileFile));
    ByteStore image = loadImage(file, LoadFor::Editing);
    applyEdits(image, edits);
    return finishEdit(image, file, output);
}

int runFixChecksum(const std::string& file, const OutputChoice& output)
{
    ByteStore image = loadImage(file, LoadFor::Editing);
    return finishEdit(image, file, output);
}

}  // namespace sorvane::cli
