// Fuzz target: sorvane-cli's command line. The input is split at zero bytes into
// the words of a command line, parsed as the program parses it, and the settings
// of `set` are checked and written into an image in memory. A command line is
// either run, answered with help, or refused with a usage error: nothing may
// throw anything but the program's own errors, and nothing may end the process.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/errors.h"
#include "cli/settings.h"

namespace {

constexpr std::size_t maxWords = 24;

std::vector<std::string> wordsOf(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> words{"sorvane-cli"};
    std::string word;
    for (std::size_t i = 0; i < size && words.size() < maxWords; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (!word.empty() && words.size() < maxWords)
        words.push_back(word);
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace sorvane::cli;
    const std::vector<std::string> words = wordsOf(data, size);
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());

    CLI::App app{"sorvane-cli", "sorvane-cli"};
    Arguments arguments;
    defineCommands(app, arguments);
    std::ostringstream out, err;
    if (parseCommandLine(app, static_cast<int>(argv.size()), argv.data(), out, err))
        return 0;
    if (arguments.command != Command::Set)
        return 0;
    try {
        sorvane::ByteStore image;
        image.load(std::vector<std::uint8_t>(64 * 1024, 0));
        applyEdits(image, commandLineEdits(arguments));
    } catch (const CliError&) {
        // A value the editor does not offer, or a field the image does not hold.
    }
    return 0;
}
