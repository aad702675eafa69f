/*
 * Runs the built sorvane-cli through the shell for the info command and for argument handling,
 * then checks its exit code, standard output and standard error. Each test makes a TempDir, writes
 * a BiosBuilder image into it with write, and passes the returned path to cli. cli quotes every
 * word, closes standard input and captures both streams in files that it deletes again, so the
 * folder holds only what the test wrote. Exit code 0 marks success, 1 a file that cannot be read
 * and 2 a usage error, and JSON output is parsed with nlohmann::json and checked key by key.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "support/biosbuilder.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Wraps a word in single quotes for the shell; each quote inside becomes '\'' (close, escaped
// quote, reopen), so it's turns into 'it'\''s' and reaches the program as one unchanged argument.
std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Reads the whole file byte for byte, with no newline translation.
std::string readText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs sorvane-cli with the arguments, standard input closed.
CliRun cli(const TempDir& dir, std::initializer_list<std::string> args)
{
    std::string command = quoted(SORVANE_CLI);
    for (const std::string& a : args)
        command += " " + quoted(a);
    const fs::path out = dir / "stdout.txt";
    const fs::path err = dir / "stderr.txt";
    // The capture files lie inside the test folder, so they are removed below before any test
    // lists the folder's entries.
    command += " </dev/null >" + quoted(out.string()) + " 2>" + quoted(err.string());
    const int status = std::system(command.c_str());
    CliRun r;
    // A run ended by a signal rather than by exit is recorded as -1, so no check for a real exit
    // code can pass.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readText(out);
    r.err = readText(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

std::string write(const TempDir& dir, const std::string& name, const Bytes& bytes)
{
    spit(dir / name, bytes);
    return (dir / name).string();
}

}  // namespace

TEST(CliInfo, PrintsWhatTheImageIs)
{
    TempDir dir;
    const Bytes bytes = BiosBuilder().bytes();
    const std::string file = write(dir, "card.rom", bytes);
    const CliRun r = cli(dir, {"info", file});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The builder's image is already consistent, so its last byte is both the stored and the
    // calculated checksum.
    const std::string checksum = toHex(bytes.back(), 2);
    EXPECT_EQ(r.out, "File:                " + file + "\n"
                     "Device:              XG40 (A1 and later)\n"
                     "BIOS Version:        1.00\n"
                     "Date:                2006/05/17\n"
                     "Product:             XGI Volari\n"
                     "Size:                65536\n"
                     "Projected size:      65536\n"
                     "Stored checksum:     " + checksum + "\n"
                     "Calculated checksum: " + checksum + "\n"
                     "Integrity:           green\n");
}

TEST(CliInfo, JsonGivesOneObjectWithEveryFigure)
{
    TempDir dir;
    Bytes bytes = BiosBuilder().at(vendorIdPos, {0xCA, 0x18, 0x20, 0x00}).fixChecksum().bytes();
    // Raising the stored byte by one after fixChecksum leaves the calculated value one less than
    // the stored one, which the calculated_checksum check reads back; a wrong checksum alone gives
    // yellow.
    bytes.back() = static_cast<std::uint8_t>(bytes.back() + 1);  // wrong checksum
    const std::string file = write(dir, "card.rom", bytes);
    const CliRun r = cli(dir, {"info", "--json", file});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["file"], file);
    EXPECT_EQ(j["device"], "XG20");
    EXPECT_EQ(j["version"], "1.00");
    EXPECT_EQ(j["date"], "2006/05/17");
    EXPECT_EQ(j["product"], "XGI Volari");
    EXPECT_EQ(j["size"], 65536);
    EXPECT_EQ(j["projected_size"], 65536);
    EXPECT_EQ(j["stored_checksum"], toHex(bytes.back(), 2));
    EXPECT_EQ(j["calculated_checksum"], toHex(static_cast<std::uint8_t>(bytes.back() - 1), 2));
    EXPECT_EQ(j["integrity"], "yellow");
}

TEST(CliInfo, IntegrityWordFollowsSizeAndChecksum)
{
    TempDir dir;
    Bytes longer = BiosBuilder().bytes();
    longer.push_back(0);
    struct Case {
        Bytes bytes;
        const char* integrity;
    };
    // A changed size byte with the checksum put right again, and a file one byte longer than the
    // builder's, both give red, while a consistent image gives green.
    for (const Case& c : {Case{BiosBuilder().bytes(), "green"},
                          Case{BiosBuilder().sizeByte(0x7F).fixChecksum().bytes(), "red"},
                          Case{longer, "red"}}) {
        const CliRun r = cli(dir, {"info", "--json", write(dir, "x.bin", c.bytes)});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["integrity"], c.integrity);
    }
}

TEST(CliInfo, ImageTextsOfOneBytePerCharacterComeOutAsUtf8)
{
    TempDir dir;
    // Length 7 keeps the zero byte that ends the text; the bytes 0xE9 and 0xFF must come out as
    // the two-byte UTF-8 forms of é and ÿ in both the JSON and the plain output.
    const Bytes bytes = BiosBuilder().text(productPos, std::string("Caf\xE9 \xFF\0", 7)).fixChecksum().bytes();
    const std::string file = write(dir, "latin.bin", bytes);
    const CliRun json = cli(dir, {"info", "--json", file});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out)["product"], std::string("Caf\u00E9 \u00FF"));
    EXPECT_THAT(cli(dir, {"info", file}).out, HasSubstr("Product:             Caf\u00E9 \u00FF\n"));
}

TEST(CliInfo, ShortAndEmptyImagesShowWhatTheyDoNotHold)
{
    TempDir dir;
    // An empty file still gives a JSON object: each figure it cannot hold is null, size is 0 and
    // integrity is red.
    const CliRun empty = cli(dir, {"info", "--json", write(dir, "empty.bin", {})});
    ASSERT_EQ(empty.code, 0) << empty.err;
    const auto j = nlohmann::json::parse(empty.out);
    for (const char* key : {"device", "version", "date", "product", "projected_size", "stored_checksum",
                            "calculated_checksum"})
        EXPECT_TRUE(j[key].is_null()) << key;
    EXPECT_EQ(j["size"], 0);
    EXPECT_EQ(j["integrity"], "red");

    // 100 bytes hold version, date and device but not the product text.
    const CliRun shortText = cli(dir, {"info", write(dir, "short.bin", BiosBuilder(100).bytes())});
    ASSERT_EQ(shortText.code, 0) << shortText.err;
    EXPECT_THAT(shortText.out, HasSubstr("BIOS Version:        1.00\n"));
    EXPECT_THAT(shortText.out, HasSubstr("Product:             --\n"));
    EXPECT_THAT(shortText.out, HasSubstr("Device:              XG40 (A1 and later)\n"));
}

TEST(CliInfo, LeavesTheFileUntouched)
{
    TempDir dir;
    Bytes bytes = BiosBuilder().bytes();
    // A wrong checksum would give fix-checksum something to write; info must still leave the bytes
    // and the modification time alone.
    bytes.back() ^= 0x55;
    const std::string file = write(dir, "card.rom", bytes);
    const auto before = fs::last_write_time(file);
    ASSERT_EQ(cli(dir, {"info", file}).code, 0);
    EXPECT_EQ(slurp(file), bytes);
    EXPECT_EQ(fs::last_write_time(file), before);
    EXPECT_THAT(dir.entries(), ::testing::ElementsAre("card.rom"));
}

TEST(CliInfo, FileThatCannotBeReadExitsWithOne)
{
    TempDir dir;
    // A missing path and the folder itself both fail to open, and each must exit with 1 and print
    // the same one-line message.
    for (const std::string& file : {(dir / "missing.rom").string(), dir.path().string()}) {
        const CliRun r = cli(dir, {"info", file});
        EXPECT_EQ(r.code, 1) << file;
        EXPECT_EQ(r.out, "") << file;
        EXPECT_EQ(r.err, file + ": Cant open File!\n");
    }
}

TEST(CliArguments, BadArgumentsExitWithTwoAndShowUsage)
{
    TempDir dir;
    const std::string file = write(dir, "card.rom", BiosBuilder().bytes());
    // Each call lacks a command or a file, has an unknown option or command, or names one file too
    // many.
    for (std::initializer_list<std::string> args :
         {std::initializer_list<std::string>{}, {"info"}, {"info", "--bogus", file}, {"frobnicate", file},
          {"info", file, file}}) {
        const CliRun r = cli(dir, args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, HasSubstr("Usage:"));
    }
}

TEST(CliArguments, HelpExitsWithZero)
{
    TempDir dir;
    for (std::initializer_list<std::string> args :
         {std::initializer_list<std::string>{"--help"}, {"info", "--help"}}) {
        const CliRun r = cli(dir, args);
        EXPECT_EQ(r.code, 0);
        EXPECT_THAT(r.out, HasSubstr("info"));
    }
}
