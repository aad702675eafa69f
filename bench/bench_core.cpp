// Speed of the core operations every edit, load and save goes through, on the
// largest image a consistent size byte allows (255 x 512 = 130,560 bytes).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "cli/errors.h"
#include "cli/settings.h"
#include "fields/clocks.h"
#include "image/fileio.h"
#include "image/identify.h"
#include "image/imageops.h"

namespace {

using namespace sorvane;

constexpr Pos largestImage = 255 * sizeUnit;

// Bytes that vary from position to position, so no loop sees a constant.
std::vector<std::uint8_t> plainBytes(std::int64_t size)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    for (std::size_t p = 0; p < bytes.size(); ++p)
        bytes[p] = static_cast<std::uint8_t>(p * 131 + (p >> 9));
    return bytes;
}

// A consistent image: size byte and checksum right.
std::vector<std::uint8_t> makeImage(Pos size)
{
    std::vector<std::uint8_t> bytes = plainBytes(size);
    bytes[sizeBytePos] = static_cast<std::uint8_t>(size / sizeUnit);
    bytes.back() = computeChecksum(bytes);
    return bytes;
}

std::string tempFile(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            ("sorvane-bench-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// The worst case for the comparison: every byte differs.
void BM_refreshChangedMarks_everyByteChanged(benchmark::State& state)
{
    const auto reference = makeImage(largestImage);
    ByteStore image;
    image.assign(reference);
    for (Pos p = 0; p < image.byteCount(); ++p)
        image.writeByte(p, static_cast<std::uint8_t>(~image.readByte(p)));
    for (auto _ : state) {
        refreshChangedMarks(image, reference);
        benchmark::DoNotOptimize(image.isByteChanged(0));
    }
    state.SetBytesProcessed(state.iterations() * largestImage);
}
BENCHMARK(BM_refreshChangedMarks_everyByteChanged);

// One pick in a clock list: write the PLL setting and the clock, then refresh marks.
void BM_clockPick(benchmark::State& state)
{
    ByteStore image;
    image.load(makeImage(largestImage));
    int index = 0;
    for (auto _ : state) {
        writeClock(image, coreClockPos, index);
        image.refreshChangedMarks();
        index = (index + 1) % clockItemCount;
    }
}
BENCHMARK(BM_clockPick);

// What the main window shows after a load: texts, device, integrity.
void BM_identifyAndIntegrity(benchmark::State& state)
{
    const auto reference = makeImage(largestImage);
    ByteStore image;
    image.assign(reference);
    for (auto _ : state) {
        benchmark::DoNotOptimize(identify(image));
        benchmark::DoNotOptimize(integrityState(integrityFigures(image, reference)));
    }
}
BENCHMARK(BM_identifyAndIntegrity);

// A save writes a temporary file, syncs it and renames it over the target.
void BM_saveImageFile(benchmark::State& state)
{
    const std::string file = tempFile("save.rom");
    ByteStore image;
    image.assign(makeImage(largestImage));
    for (auto _ : state) {
        const SaveResult r = saveImageFile(image, file);
        if (!r.ok())
            state.SkipWithError(r.message.c_str());
    }
    std::filesystem::remove(file);
    state.SetBytesProcessed(state.iterations() * largestImage);
}
BENCHMARK(BM_saveImageFile)->Unit(benchmark::kMillisecond);

// ---- Against the memory-bandwidth floor, on a small and a very large image ----
// Each operation is paired with the plainest loop over the same bytes: a byte sum
// for the checksum, memcmp for the changed-mark refresh, read() into a buffer for
// loading. Arguments: 128 KiB and 256 MiB.

constexpr std::int64_t kib128 = 128 << 10;
constexpr std::int64_t mib256 = std::int64_t{256} << 20;

void BM_floor_byteSum(benchmark::State& state)
{
    const auto bytes = plainBytes(state.range(0));
    for (auto _ : state) {
        std::uint8_t sum = 0;
        for (std::uint8_t b : bytes)
            sum = static_cast<std::uint8_t>(sum + b);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_floor_byteSum)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMicrosecond);

void BM_calcChecksum_vsFloor(benchmark::State& state)
{
    const auto bytes = plainBytes(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(computeChecksum(std::span<const std::uint8_t>(bytes)));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_calcChecksum_vsFloor)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMicrosecond);

void BM_floor_memcmp(benchmark::State& state)
{
    const auto reference = plainBytes(state.range(0));
    auto work = reference;
    work[work.size() / 2] ^= 0xFF;  // one edit in the middle, as after a pick
    for (auto _ : state) {
        // Compare up to the edit and past it, as a full comparison must.
        const std::size_t half = work.size() / 2;
        benchmark::DoNotOptimize(std::memcmp(work.data(), reference.data(), half));
        benchmark::DoNotOptimize(
            std::memcmp(work.data() + half + 1, reference.data() + half + 1, work.size() - half - 1));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_floor_memcmp)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMicrosecond);

void BM_refreshChangedMarks_vsFloor(benchmark::State& state)
{
    const auto reference = plainBytes(state.range(0));
    ByteStore image;
    image.assign(reference);
    image.writeByte(static_cast<Pos>(reference.size() / 2), reference[reference.size() / 2] ^ 0xFF);
    for (auto _ : state) {
        refreshChangedMarks(image, reference);
        benchmark::DoNotOptimize(image.isByteChanged(0));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_refreshChangedMarks_vsFloor)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMicrosecond);

std::string writeTemp(const char* name, std::int64_t size)
{
    const std::string file = tempFile(name);
    const auto bytes = plainBytes(size);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

// The physical minimum of a load: read() into memory that is already there. The
// buffer is made once, outside the timing, so neither its allocation nor its
// first touch counts.
void BM_floor_readIntoBuffer(benchmark::State& state)
{
    const std::string file = writeTemp("floor.rom", state.range(0));
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_RDONLY);
        std::size_t got = 0;
        while (got < buffer.size()) {
            const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    std::filesystem::remove(file);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_floor_readIntoBuffer)->Arg(kib128)->Arg(mib256)->MinTime(2)->Unit(benchmark::kMillisecond);

// A new image needs memory of its own, and first touching memory is what a large
// read costs most: the least a load can do is read() into freshly mapped memory
// with huge pages advised, given back after each round.
void BM_floor_readIntoFreshMemory(benchmark::State& state)
{
    const std::string file = writeTemp("fresh.rom", state.range(0));
    const auto size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ::madvise(memory, size, MADV_HUGEPAGE);
        auto* buffer = static_cast<std::uint8_t*>(memory);
        const int fd = ::open(file.c_str(), O_RDONLY);
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, buffer + got, size - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer);
        ::munmap(memory, size);
    }
    std::filesystem::remove(file);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_floor_readIntoFreshMemory)->Arg(kib128)->Arg(mib256)->MinTime(2)->Unit(benchmark::kMillisecond);

// What opening a file does: read it whole into fresh memory and make it the
// working image and the reference (the previous image is given back each time).
void BM_load_vsFloor(benchmark::State& state)
{
    const std::string file = writeTemp("load.rom", state.range(0));
    ByteStore image;
    for (auto _ : state) {
        ReadResult r = readImageFile(file);
        if (!r.ok())
            state.SkipWithError(r.error.c_str());
        image.load(std::move(r.bytes));
        benchmark::DoNotOptimize(image.bytes().data());
    }
    std::filesystem::remove(file);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_load_vsFloor)->Arg(kib128)->Arg(mib256)->MinTime(2)->Unit(benchmark::kMillisecond);

// ---- Edits and their undo, against the same work done on bare arrays ----

// The least one written byte costs: the store, and its mark set from one compare.
void BM_floor_writeAndMark(benchmark::State& state)
{
    const auto reference = plainBytes(state.range(0));
    auto work = reference;
    std::vector<std::uint64_t> marks(work.size() / 64 + 1);
    const std::size_t p = work.size() / 2;
    std::uint8_t value = 0;
    for (auto _ : state) {
        work[p] = ++value;
        benchmark::ClobberMemory();
        const std::uint64_t bit = std::uint64_t{1} << (p % 64);
        marks[p / 64] = work[p] != reference[p] ? marks[p / 64] | bit : marks[p / 64] & ~bit;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_floor_writeAndMark)->Arg(kib128)->Arg(mib256);

// A digit typed in the hex view: one byte written (into the open history step)
// and the marks brought up to date.
void BM_writeAndRefresh_vsFloor(benchmark::State& state)
{
    ByteStore image;
    image.load(plainBytes(state.range(0)));
    const auto p = static_cast<Pos>(state.range(0) / 2);
    std::uint8_t value = 0;
    for (auto _ : state) {
        image.writeByte(p, ++value);
        image.refreshChangedMarks();
    }
    benchmark::DoNotOptimize(image.isByteChanged(p));
}
BENCHMARK(BM_writeAndRefresh_vsFloor)->Arg(kib128)->Arg(mib256);

// The first write after a load also keeps the page around the byte: what an
// action costs at worst. One fresh load per iteration, outside the timing.
void BM_firstWriteAfterLoad(benchmark::State& state)
{
    const auto bytes = plainBytes(state.range(0));
    ByteStore image;
    const auto p = static_cast<Pos>(state.range(0) / 2);
    for (auto _ : state) {
        state.PauseTiming();
        image.load(bytes);
        state.ResumeTiming();
        image.writeByte(p, static_cast<std::uint8_t>(~bytes[static_cast<std::size_t>(p)]));
        image.refreshChangedMarks();
        image.commitStep();
    }
}
BENCHMARK(BM_firstWriteAfterLoad)->Arg(kib128)->Arg(mib256)->Iterations(20)->Unit(benchmark::kMicrosecond);

// A clock pick, closed as one step, taken back and done again. The least this
// can cost: the five bytes copied back and forth and their marks compared.
void BM_floor_restoreAndMark(benchmark::State& state)
{
    const auto reference = plainBytes(state.range(0));
    auto work = reference;
    std::vector<std::uint64_t> marks(work.size() / 64 + 1);
    const std::array<std::uint8_t, 5> picked{0x11, 0x22, 0x00, 0x33, 0x44};
    const std::size_t at = coreClockPos - pllOffset;  // PLL setting, a byte between, the clock
    auto put = [&](const std::uint8_t* from) {
        std::memcpy(work.data() + at, from, picked.size());
        benchmark::ClobberMemory();
        for (std::size_t p = at; p < at + picked.size(); ++p) {
            const std::uint64_t bit = std::uint64_t{1} << (p % 64);
            marks[p / 64] = work[p] != reference[p] ? marks[p / 64] | bit : marks[p / 64] & ~bit;
        }
        benchmark::ClobberMemory();
    };
    for (auto _ : state) {
        put(reference.data() + at);
        put(picked.data());
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_floor_restoreAndMark)->Arg(kib128)->Arg(mib256);

void BM_undoRedoClockPick_vsFloor(benchmark::State& state)
{
    ByteStore image;
    image.load(makeImage(static_cast<Pos>(state.range(0))));
    writeClock(image, coreClockPos, 215);  // 300 MHz
    image.refreshChangedMarks();
    image.commitStep();
    for (auto _ : state) {
        image.undo();
        image.redo();
    }
    benchmark::DoNotOptimize(image.isByteChanged(coreClockPos));
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_undoRedoClockPick_vsFloor)->Arg(kib128)->Arg(mib256);

// A byte inserted in the middle of the image, taken back and done again: every
// byte after it moves. The floor moves them with memmove.
void BM_floor_moveHalf(benchmark::State& state)
{
    auto work = plainBytes(state.range(0) + 1);
    const std::size_t half = static_cast<std::size_t>(state.range(0)) / 2;
    for (auto _ : state) {
        std::memmove(work.data() + half + 1, work.data() + half, work.size() - half - 1);
        benchmark::ClobberMemory();
        std::memmove(work.data() + half, work.data() + half + 1, work.size() - half - 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_floor_moveHalf)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMicrosecond);

void BM_undoRedoInsert_vsFloor(benchmark::State& state)
{
    ByteStore image;
    image.load(plainBytes(state.range(0)));
    const std::uint8_t typed = 0x5A;
    image.insertBytes(static_cast<Pos>(state.range(0) / 2), std::span<const std::uint8_t>(&typed, 1));
    image.commitStep();
    for (auto _ : state) {
        image.undo();
        image.redo();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_undoRedoInsert_vsFloor)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMicrosecond);

// ---- Hostile profiles for `sorvane-cli apply`: 20 MB each, answered at once ----

// A million unknown keys: refused at the first.
std::string millionUnknownKeys()
{
    std::string text = "{";
    for (int i = 0; i < 1000000; ++i)
        text += (i ? ",\"key" : "\"key") + std::to_string(1000000 + i) + "\":1";
    return text + "}";
}

// One key 20 MB long: read once, refused, quoted short.
std::string oneLongKey() { return "{\"" + std::string(20 << 20, 'k') + "\":1}"; }

// A million keys apply knows (the same one again and again): read to the end.
std::string millionKnownKeys()
{
    std::string text = "{";
    for (int i = 0; i < 1000000; ++i)
        text += i ? ",\"mem_clock_mhz\":300" : "\"mem_clock_mhz\":300";
    return text + "}";
}

void BM_hostileProfile(benchmark::State& state, std::string (*make)())
{
    const std::string text = make();
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(cli::profileEdits(cli::parseProfile(text)).size());
        } catch (const cli::CliError& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK_CAPTURE(BM_hostileProfile, millionUnknownKeys, millionUnknownKeys)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_hostileProfile, oneKeyOf20MB, oneLongKey)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_hostileProfile, millionKnownKeys, millionKnownKeys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
