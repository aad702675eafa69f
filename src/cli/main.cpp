// sorvane-cli: the editor's core on the command line, for scripts and batch work.

#include <iostream>

#include "cli/arguments.h"
#include "cli/errors.h"
#include "cli/output.h"
#include "image/fileio.h"
#include "image/outofmemory.h"

int main(int argc, char** argv)
{
    using namespace sorvane::cli;
    // A file-size limit fails a save with a message instead of killing the program.
    sorvane::ignoreFileSizeSignal();
    // The one place the program ends: whatever goes wrong ends in a message on
    // stderr and an exit code, never in an exception that aborts the program.
    try {
        CLI::App app{"sorvane-cli: read and edit XGI video BIOS images", "sorvane-cli"};
        Arguments arguments;
        defineCommands(app, arguments);
        if (const std::optional<int> code = parseCommandLine(app, argc, argv, std::cout, std::cerr))
            return *code;
        return runCommand(arguments);
    } catch (const CliError& e) {
        printMessage(std::cerr, e.what());
        return e.code();
    } catch (const std::exception& e) {
        printMessage(std::cerr, sorvane::errorText(e));
        return exitFailed;
    } catch (...) {
        printMessage(std::cerr, "sorvane-cli: the command ended on an unexpected error.");
        return exitFailed;
    }
}
