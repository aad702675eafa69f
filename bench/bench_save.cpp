// The whole save of a large image, as the window and the command line do it,
// beside the floor: the same bytes written with write() and fsync(). Also the
// checks Check Image reads again after each edit.
//
// Shapes of 256 MiB: "whole" is one image that fills the file (the whole file's
// checksum), "padded" a 64 KiB image followed by FF padding (its own checksum).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "fields/imagediff.h"
#include "fields/savecheck.h"
#include "fields/validation.h"
#include "image/checksums.h"
#include "image/fileio.h"
#include "image/layout.h"

namespace {

using namespace sorvane;

constexpr std::size_t mib256 = std::size_t{256} << 20;
constexpr std::size_t romImage = 64 << 10;

enum Shape { whole, padded };

ImageBytes makeFile(Shape shape)
{
    ImageBytes bytes(mib256);
    for (std::size_t p = 0; p < bytes.size(); ++p)
        bytes[p] = static_cast<std::uint8_t>(p * 7 + 3);
    bytes[0] = 0x55;
    bytes[1] = 0xAA;
    if (shape == padded) {
        // 64 KiB: size byte 0x80, "PCIR" at 0x100 with image length 128 units, last image.
        bytes[sizeBytePos] = 0x80;
        bytes[0x18] = 0x00;
        bytes[0x19] = 0x01;
        const std::uint8_t pcir[] = {'P', 'C', 'I', 'R', 0xCA, 0x18, 0x40, 0x00, 0, 0, 0x18, 0, 0, 0, 0, 0x03,
                                     0x80, 0x00, 0, 0, 0x00, 0x80, 0, 0};
        std::copy(std::begin(pcir), std::end(pcir), bytes.begin() + 0x100);
        std::fill(bytes.begin() + romImage, bytes.end(), 0xFF);
    }
    return bytes;
}

std::string tempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// The floor: the same bytes to a new file with write() and fsync(), then renamed
// over the target as any safe save must.
void BM_floor_writeAndFsync(benchmark::State& state)
{
    const ImageBytes bytes = makeFile(whole);
    const std::string target = tempPath("sorvane-bench-floor.rom");
    const std::string temp = target + ".tmp";
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
        ::rename(temp.c_str(), target.c_str());
    }
    std::filesystem::remove(target);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_floor_writeAndFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

// One edit, then the save as `path` does it, each round; the file written over.
enum Path { window, commandLine };

void saveEachRound(benchmark::State& state, Path path)
{
    ByteStore image;
    image.load(makeFile(static_cast<Shape>(state.range(0))));
    const std::vector<Check> loaded = validateImage(image);
    const std::string target = tempPath(path == window ? "sorvane-bench-window.rom" : "sorvane-bench-cli.rom");
    std::uint8_t clock = 0x2C;
    for (auto _ : state) {
        image.writeByte(coreClockPos, clock++);
        if (path == commandLine) {
            // The command line shows the checksums it stores among the changed ranges.
            storeChecksums(image);
            std::vector<ChangedRange> ranges;
            image.forEachReferenceStretch(
                [&](Pos pos, std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
                    appendChangedRanges(ranges, a, b, pos, image.byteCount());
                });
            benchmark::DoNotOptimize(ranges);
        }
        image.commitStep();
        if (!checksBrokenBySave(image, loaded).empty())
            state.SkipWithError("a check broke");
        const SaveResult r = saveImageFile(image, target);
        if (!r.ok())
            state.SkipWithError(r.message.c_str());
    }
    std::filesystem::remove(target);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mib256));
}

// The window's save: the check of the bytes it will write against the checks
// of the file as loaded, then the checksums stored and the file written.
void BM_save_windowPath(benchmark::State& state) { saveEachRound(state, window); }
BENCHMARK(BM_save_windowPath)->Arg(whole)->Arg(padded)->Unit(benchmark::kMillisecond)->UseRealTime();

// The command line's save: the checksums stored, the changed ranges listed
// against the file as loaded, the check, the file written.
void BM_save_cliPath(benchmark::State& state) { saveEachRound(state, commandLine); }
BENCHMARK(BM_save_cliPath)->Arg(whole)->Arg(padded)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first save over a file: the file is first kept as NAME.bak.
void BM_save_firstWithBackup(benchmark::State& state)
{
    ByteStore image;
    image.load(makeFile(whole));
    const std::vector<Check> loaded = validateImage(image);
    const std::string target = tempPath("sorvane-bench-backup.rom");
    {
        const SaveResult first = saveImageFile(image, target);
        if (!first.ok())
            state.SkipWithError(first.message.c_str());
    }
    std::uint8_t clock = 0x2C;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(target + ".bak");
        ::sync();
        state.ResumeTiming();
        image.writeByte(coreClockPos, clock++);
        image.commitStep();
        if (!checksBrokenBySave(image, loaded).empty())
            state.SkipWithError("a check broke");
        const SaveResult r = saveImageFile(image, target, {}, Backup::KeepOriginal);
        if (!r.ok())
            state.SkipWithError(r.message.c_str());
    }
    std::filesystem::remove(target);
    std::filesystem::remove(target + ".bak");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mib256));
}
BENCHMARK(BM_save_firstWithBackup)->Unit(benchmark::kMillisecond)->UseRealTime();

// What Check Image reads again after a typed byte.
void BM_checksAfterAnEdit(benchmark::State& state)
{
    ByteStore image;
    image.load(makeFile(static_cast<Shape>(state.range(0))));
    benchmark::DoNotOptimize(validateImage(image));
    std::uint8_t b = 0;
    for (auto _ : state) {
        image.writeByte(1000, b++);
        image.commitStep();
        benchmark::DoNotOptimize(validateImage(image));
    }
}
BENCHMARK(BM_checksAfterAnEdit)->Arg(whole)->Arg(padded)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
