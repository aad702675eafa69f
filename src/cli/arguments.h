#pragma once
// The command line: the commands, their options and their help texts.

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/imagefile.h"

namespace sorvane::cli {

enum class Command { Info, Set, Apply, FixChecksum, Search, Diff, Validate };

struct Arguments {
    Command command = Command::Info;
    std::string file;         // the image (A for diff)
    std::string secondFile;   // B for diff
    std::string profileFile;  // apply
    bool json = false;        // info
    OutputChoice output;      // set, apply, fix-checksum

    // set: one value and one option per setting, in the order of allSettings().
    std::vector<std::string> settingValues;
    std::vector<CLI::Option*> settingOptions;
    std::vector<std::string> timings;

    // search: exactly one of the three is given.
    std::string hex;
    std::string text;
    std::string integer;
    CLI::Option* hexOption = nullptr;
    CLI::Option* textOption = nullptr;
};

// Arguments must outlive the parse: the options write into it.
void defineCommands(CLI::App& app, Arguments& arguments);

// Runs the parsed command; its exit code, or a CliError.
int runCommand(const Arguments& arguments);

}  // namespace sorvane::cli
