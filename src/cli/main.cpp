// sorvane-cli: the editor's core on the command line, for scripts and batch work.

#include <iostream>
#include <sstream>

#include "cli/arguments.h"
#include "cli/errors.h"
#include "cli/output.h"
#include "image/fileio.h"

namespace {

// Each line of a message on stderr, made safe for the terminal.
void printError(const std::string& message)
{
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);)
        sorvane::cli::printLine(std::cerr, line);
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace sorvane::cli;
    // A file-size limit fails a save with a message instead of killing the program.
    sorvane::ignoreFileSizeSignal();
    CLI::App app{"sorvane-cli: read and edit XGI video BIOS images", "sorvane-cli"};
    Arguments arguments;
    defineCommands(app, arguments);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Bad arguments: what is wrong and the usage of the command, on stderr.
        printError(e.what());
        std::cerr << '\n' << app.help();
        return exitBadUsage;
    }

    try {
        return runCommand(arguments);
    } catch (const CliError& e) {
        printError(e.what());
        return e.code();
    } catch (const std::exception& e) {
        printError(e.what());
        return exitFailed;
    }
}
