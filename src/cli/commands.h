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

}  // namespace sorvane::cli
