#pragma once
// The command line: the commands, their options and their help texts.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/imagefile.h"
#include "cli/settings.h"

namespace sorvane::cli {

enum class Command { Info, Set, Apply, FixChecksum, Search, Diff, Validate, Dump };

struct Arguments {
    Command command = Command::Info;
    std::string file;         // the image (A for diff)
    std::string secondFile;   // B for diff
    std::string profileFile;  // apply
    bool json = false;        // info, diff
    OutputChoice output;      // set, apply, fix-checksum

    // set: one value and one option per setting, in the order of allSettings().
    std::vector<std::string> settingValues;
    std::vector<CLI::Option*> settingOptions;
    std::vector<std::string> timings;

    // search: exactly one of the three is given.
    std::string hex;
    std::string text;
    std::string integer;
    bool ignoreCase = false;  // --text only
    CLI::Option* hexOption = nullptr;
    CLI::Option* textOption = nullptr;

    // dump: the card's PCI address, and where Linux lists the PCI devices (a
    // made-up folder only in tests).
    std::string card;
    std::string pciDevices;
};

// Arguments must outlive the parse: the options write into it.
void defineCommands(CLI::App& app, Arguments& arguments);

// Reads the command line into the arguments of defineCommands. Help goes to out; a
// usage error goes to err, followed by the usage. Returns the exit code to end with
// then, or nullopt when the command is to run. Never ends the program itself.
std::optional<int> parseCommandLine(CLI::App& app, int argc, const char* const* argv, std::ostream& out,
                                    std::ostream& err);

// The settings given to `set`, each checked against what its editor offers; a
// CliError names the first value that is not allowed.
std::vector<Edit> commandLineEdits(const Arguments& arguments);

// Runs the parsed command; its exit code, or a CliError.
int runCommand(const Arguments& arguments);

}  // namespace sorvane::cli
