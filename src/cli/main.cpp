// sorvane-cli: the editor's core on the command line, for scripts and batch work.

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <optional>
#include <string>

#include "image/fileio.h"
#include "image/identify.h"
#include "image/imageops.h"

namespace {

using namespace sorvane;

// Image texts are one byte per character; JSON wants UTF-8.
std::string latin1ToUtf8(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string_view integrityWord(IntegrityState state)
{
    switch (state) {
    case IntegrityState::Good: return "green";
    case IntegrityState::ChecksumError: return "yellow";
    default: return "red";
    }
}

nlohmann::json optText(const std::optional<std::string>& text)
{
    return text ? nlohmann::json(latin1ToUtf8(*text)) : nlohmann::json(nullptr);
}

nlohmann::json optHexByte(const std::optional<int>& value)
{
    return value ? nlohmann::json(toHex(static_cast<std::uint32_t>(*value), 2)) : nlohmann::json(nullptr);
}

std::string orDashes(const std::optional<std::string>& text) { return text ? *text : "--"; }

int runInfo(const std::string& file, bool asJson)
{
    ReadResult read = readImageFile(file);
    if (!read.ok()) {
        std::cerr << file << ": " << read.error << '\n';
        return 1;
    }
    ByteStore image;
    image.load(std::move(read.bytes));

    const BasicInfo info = identify(image);
    const IntegrityFigures figures = integrityFigures(image);
    const IntegrityState state = integrityState(figures);

    if (asJson) {
        nlohmann::json j;
        j["file"] = file;
        j["size"] = figures.actualSize;
        j["projected_size"] = figures.projectedSize ? nlohmann::json(*figures.projectedSize) : nlohmann::json(nullptr);
        j["stored_checksum"] = optHexByte(figures.actualChecksum);
        j["calculated_checksum"] = optHexByte(figures.calculatedChecksum);
        j["integrity"] = integrityWord(state);
        j["device"] = info.device ? nlohmann::json(deviceIds[static_cast<std::size_t>(*info.device)].name)
                                  : nlohmann::json(nullptr);
        j["version"] = optText(info.version);
        j["date"] = optText(info.date);
        j["product"] = optText(info.product);
        std::cout << j.dump(2) << '\n';
        return 0;
    }

    auto fig = [](const auto& v) { return v ? std::to_string(*v) : std::string("--"); };
    std::cout << "File:                " << file << '\n'
              << "Device:              "
              << (info.device ? std::string(deviceIds[static_cast<std::size_t>(*info.device)].name) : "--") << '\n'
              << "BIOS Version:        " << latin1ToUtf8(orDashes(info.version)) << '\n'
              << "Date:                " << latin1ToUtf8(orDashes(info.date)) << '\n'
              << "Product:             " << latin1ToUtf8(orDashes(info.product)) << '\n'
              << "Size:                " << figures.actualSize << '\n'
              << "Projected size:      " << fig(figures.projectedSize) << '\n'
              << "Stored checksum:     "
              << (figures.actualChecksum ? toHex(static_cast<std::uint32_t>(*figures.actualChecksum), 2) : "--") << '\n'
              << "Calculated checksum: "
              << (figures.calculatedChecksum ? toHex(static_cast<std::uint32_t>(*figures.calculatedChecksum), 2) : "--")
              << '\n'
              << "Integrity:           " << integrityWord(state) << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    sorvane::ignoreFileSizeSignal();
    CLI::App app{"sorvane-cli: inspect and edit XGI video BIOS images"};
    app.require_subcommand(1);

    std::string infoFile;
    bool infoJson = false;
    CLI::App* info = app.add_subcommand("info", "Show what the image is and whether it looks intact");
    info->add_flag("--json", infoJson, "Print one JSON object");
    info->add_option("FILE", infoFile, "BIOS image file")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Bad arguments: usage on stderr, exit code 2.
        std::cerr << e.what() << "\n\n" << app.help();
        return 2;
    }

    if (*info)
        return runInfo(infoFile, infoJson);
    return 2;
}
