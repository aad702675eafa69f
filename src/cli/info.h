#pragma once
// What `info` tells about an image: everything the editor's window shows.

#include <string>
#include <vector>

#include "cli/output.h"
#include "image/bytestore.h"

namespace sorvane::cli {

// One object with the keys in a fixed order; a key whose field does not lie
// wholly inside the image is null. The integrity figures compare with the
// image's reference (the file as loaded).
Json infoJson(const std::string& file, const ByteStore& image);

// The same as lines of "Label: value" (not yet made safe for the terminal).
std::vector<std::string> infoLines(const std::string& file, const ByteStore& image);

int runInfo(const std::string& file, bool json);

}  // namespace sorvane::cli
