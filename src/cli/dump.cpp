// dump: the video BIOS read from a graphics card into a file.

#include <iostream>

#include "cli/commands.h"
#include "cli/errors.h"
#include "cli/output.h"
#include "image/cardrom.h"
#include "image/fileio.h"

namespace sorvane::cli {

int runDump(const std::string& address, const std::string& outFile, const std::string& devicesFolder)
{
    const CardRead read = readCardRom(address, devicesFolder);
    if (!read.ok())
        failed(read.error);
    // The bytes as the card gave them: no checksum is stored.
    const WriteOutcome written = writeFileAtomically(outFile, read.bytes);
    if (!written.ok())
        failed(cantSavePrefix + outFile + ": " + written.error);
    printLine(std::cout, "Saved " + outFile + ": " + std::to_string(read.bytes.size()) + " bytes from the card at " +
                             address + ".");
    return exitSuccess;
}

}  // namespace sorvane::cli
