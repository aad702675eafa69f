#pragma once
// Runs the built sorvane-cli as a user would, standard input closed, and keeps
// what it printed on each stream and its exit code.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "support/biosbuilder.h"

namespace sorvane::test {

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

inline std::string shellQuoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string readText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// `shellPrefix` runs in the same shell before the program (limits, traps); the
// program's output files live beside the folder, so they never show in it.
// Standard input is `input` (closed: /dev/null).
inline CliRun cliIn(const TempDir& dir, const std::vector<std::string>& args, const std::string& shellPrefix = "",
                    const std::string& input = "/dev/null")
{
    std::string command = shellQuoted(SORVANE_CLI);
    for (const std::string& a : args)
        command += " " + shellQuoted(a);
    const std::filesystem::path out = dir.path().string() + ".stdout";
    const std::filesystem::path err = dir.path().string() + ".stderr";
    command = shellPrefix + command + " <" + shellQuoted(input) + " >" + shellQuoted(out.string()) + " 2>" + shellQuoted(err.string());
    const int status = std::system(command.c_str());
    CliRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readText(out);
    r.err = readText(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

inline CliRun cli(const TempDir& dir, const std::vector<std::string>& args) { return cliIn(dir, args); }

inline std::string write(const TempDir& dir, const std::string& name, const Bytes& bytes)
{
    spit(dir / name, bytes);
    return (dir / name).string();
}

inline std::string writeText(const TempDir& dir, const std::string& name, const std::string& text)
{
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
}

// Every line of a text.
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace sorvane::test
