#pragma once
// The commands of sorvane-cli. Each returns its exit code or throws a CliError.

#include <optional>
#include <string>
#include <vector>

#include "cli/imagefile.h"
#include "cli/settings.h"
#include "search/patternsearch.h"

namespace sorvane::cli {

int runSet(const std::string& file, const std::vector<Edit>& edits, const OutputChoice& output);
int runApply(const std::string& profileFile, const std::string& file, const OutputChoice& output);
int runFixChecksum(const std::string& file, const OutputChoice& output);

int runSearch(const std::string& file, SearchMode mode, const std::string& text, LetterCase letterCase);
int runDiff(const std::string& fileA, const std::string& fileB, bool json = false);
int runValidate(const std::string& file);
// Reads the ROM of the card at the PCI address (image/cardrom.h) and writes it to outFile.
int runDump(const std::string& address, const std::string& outFile, const std::string& devicesFolder);

}  // namespace sorvane::cli
