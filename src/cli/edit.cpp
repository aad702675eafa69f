// set, apply and fix-checksum: change an image the way the editor does and save it.

#include <algorithm>
#include <array>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/errors.h"
#include "image/fileio.h"
#include "image/outofmemory.h"

namespace sorvane::cli {

namespace {

constexpr std::string_view standardInput = "-";

// A profile is a short JSON text; standard input that goes on past this (a
// stream without end) is no profile.
constexpr std::size_t longestProfileInput = std::size_t{64} << 20;

// Standard input to its end, in pieces, stopping past the longest profile or
// when memory runs out.
std::string standardInputText()
{
    std::string text;
    std::array<char, 64 * 1024> piece;
    while (std::cin.read(piece.data(), piece.size()) || std::cin.gcount() > 0) {
        const auto count = static_cast<std::size_t>(std::cin.gcount());
        if (text.size() + count > longestProfileInput)
            failed("-: the profile on standard input is longer than " + memoryAmount(longestProfileInput) +
                   "; a profile is a short JSON text. Nothing was changed.");
        try {
            text.append(piece.data(), count);
        } catch (const std::bad_alloc&) {
            failed("-: not enough memory to read the profile from standard input: it needed " +
                   memoryAmount(std::max(2 * text.capacity(), text.size() + count)) + ". Nothing was changed.");
        }
    }
    if (std::cin.bad())
        failed("-: cannot read the profile from standard input");
    return text;
}

// The profile's text. "-" is standard input, read to its end as the user asked.
// A file is read as images are read: a pipe nobody writes to, or a terminal, is
// refused at once instead of waited on.
std::string profileText(const std::string& profileFile)
{
    if (profileFile == standardInput)
        return standardInputText();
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
    ByteStore image = loadImage(file);
    applyEdits(image, edits);
    return finishEdit(image, file, output);
}

int runApply(const std::string& profileFile, const std::string& file, const OutputChoice& output)
{
    // Every value is checked before the image is even read.
    const std::vector<Edit> edits = profileEdits(readProfile(profileFile));
    ByteStore image = loadImage(file);
    applyEdits(image, edits);
    return finishEdit(image, file, output);
}

int runFixChecksum(const std::string& file, const OutputChoice& output)
{
    ByteStore image = loadImage(file);
    return finishEdit(image, file, output);
}

}  // namespace sorvane::cli
