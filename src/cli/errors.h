#pragma once
// How a command ends: the exit code scripts read, and the errors that carry one.

#include <stdexcept>
#include <string>

namespace sorvane::cli {

enum ExitCode : int {
    exitSuccess = 0,
    exitFailed = 1,    // a failed check, read or write (and diff: the images differ)
    exitBadUsage = 2,  // bad arguments or a value out of range
};

// The message goes to stderr and the program ends with the code; nothing is written.
class CliError : public std::runtime_error {
public:
    CliError(ExitCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
    ExitCode code() const { return code_; }

private:
    ExitCode code_;
};

[[noreturn]] inline void badUsage(const std::string& message) { throw CliError(exitBadUsage, message); }
[[noreturn]] inline void failed(const std::string& message) { throw CliError(exitFailed, message); }

}  // namespace sorvane::cli
