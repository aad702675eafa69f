// Fuzz target: a profile for `sorvane-cli apply`, any text at all, read and
// checked key by key as apply reads and checks it; what passes is written into
// an image in memory, whose `info --json` is then made. Only the program's own
// errors may be thrown.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>
#include <vector>

#include "cli/errors.h"
#include "cli/info.h"
#include "cli/output.h"
#include "cli/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace sorvane::cli;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sorvane::ByteStore image;
    image.load(std::vector<std::uint8_t>(64 * 1024, 0));
    try {
        applyEdits(image, profileEdits(parseProfile(text)));
    } catch (const CliError&) {
        // Not JSON, a key info --json does not print, a value of another type, or
        // a value the editor does not offer.
    }
    std::ostringstream out;
    printJson(out, infoJson("profile.rom", image));
    return 0;
}
