// set, apply and fix-checksum: change an image the way the editor does and save it.

#include <fstream>
#include <sstream>

#include "cli/commands.h"
#include "cli/errors.h"

namespace sorvane::cli {

namespace {

Json readProfile(const std::string& profileFile)
{
    std::ifstream in(profileFile, std::ios::binary);
    std::stringstream text;
    if (!in || !(text << in.rdbuf()))
        failed(profileFile + ": cannot read the profile");
    try {
        return Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        badUsage(profileFile + ": not JSON: " + e.what());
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
