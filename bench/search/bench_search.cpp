// Speed of the search over a 256 MiB image of random bytes, side by side with
// glibc's memmem on the same buffer: a loop of memmem calls, each starting
// right after the previous hit, gives the same non-overlapping hits.
//
// Three patterns: 4 and 16 bytes that never occur, and one byte that occurs
// exactly every 256 bytes (1,048,576 hits).
//
// The search that lets letters match either case runs over the same image and
// patterns; its hits are checked against memmem over a copy with every letter in
// lower case. The one-byte pattern is the letter Z, so it finds z too.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "search/patternsearch.h"

namespace {

using namespace sorvane;

constexpr std::size_t imageSize = std::size_t{256} << 20;
constexpr std::uint8_t everyByte = 0x5A;  // the byte that occurs every 256 bytes

struct Fixture {
    std::vector<std::uint8_t> image;
    std::vector<std::uint8_t> absent4;
    std::vector<std::uint8_t> absent16;
    std::vector<std::uint8_t> oneByte{everyByte};
    std::vector<std::uint8_t> folded;  // the image with A-Z as a-z
    std::array<std::size_t, 3> foldedHits{};  // hits of the three patterns in `folded`
};

std::uint8_t lowerLetter(std::uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<std::uint8_t>(b | 0x20) : b; }

std::vector<std::uint8_t> lowerLetters(std::vector<std::uint8_t> bytes)
{
    for (auto& b : bytes)
        b = lowerLetter(b);
    return bytes;
}

std::vector<Pos> memmemAll(std::span<const std::uint8_t> image, std::span<const std::uint8_t> pattern)
{
    std::vector<Pos> hits{static_cast<Pos>(pattern.size())};
    const std::uint8_t* at = image.data();
    const std::uint8_t* const end = image.data() + image.size();
    while (static_cast<std::size_t>(end - at) >= pattern.size()) {
        const void* hit = ::memmem(at, static_cast<std::size_t>(end - at), pattern.data(), pattern.size());
        if (!hit)
            break;
        const auto* p = static_cast<const std::uint8_t*>(hit);
        hits.push_back(static_cast<Pos>(p - image.data()));
        at = p + pattern.size();
    }
    return hits;
}

// The first pattern from a fixed random sequence that the image does not hold.
std::vector<std::uint8_t> absentPattern(const std::vector<std::uint8_t>& image, std::size_t m, std::uint64_t& state)
{
    for (;;) {
        std::vector<std::uint8_t> pattern(m);
        for (auto& b : pattern) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            b = static_cast<std::uint8_t>(state >> 56);
        }
        if (memmemAll(image, pattern).size() == 1)
            return pattern;
    }
}

const Fixture& fixture()
{
    static const Fixture f = [] {
        Fixture made;
        made.image.resize(imageSize);
        // splitmix64, eight bytes a step.
        std::uint64_t x = 0x9E3779B97F4A7C15ULL;
        for (std::size_t p = 0; p < imageSize; p += 8) {
            std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            z ^= z >> 31;
            std::memcpy(made.image.data() + p, &z, 8);
        }
        // The one-byte pattern: exactly every 256th byte, nowhere else.
        for (std::size_t p = 0; p < imageSize; ++p)
            if (made.image[p] == everyByte)
                made.image[p] = everyByte ^ 1;
        for (std::size_t p = 255; p < imageSize; p += 256)
            made.image[p] = everyByte;
        std::uint64_t state = 42;
        made.absent4 = absentPattern(made.image, 4, state);
        made.absent16 = absentPattern(made.image, 16, state);
        made.folded = lowerLetters(made.image);
        std::size_t slot = 0;
        for (const auto* p : {&made.absent4, &made.absent16, &made.oneByte})
            made.foldedHits[slot++] = memmemAll(made.folded, lowerLetters(*p)).size() - 1;
        return made;
    }();
    return f;
}

const std::vector<std::uint8_t>& pattern(const Fixture& f, int which)
{
    switch (which) {
    case 4:
        return f.absent4;
    case 16:
        return f.absent16;
    default:
        return f.oneByte;
    }
}

std::size_t foldedHits(const Fixture& f, int which)
{
    return f.foldedHits[which == 4 ? 0 : which == 16 ? 1 : 2];
}

template <auto Search, bool IgnoringCase = false>
void run(benchmark::State& state)
{
    const Fixture& f = fixture();
    const int which = static_cast<int>(state.range(0));
    const auto& p = pattern(f, which);
    std::size_t hits = 0;
    for (auto _ : state) {
        const std::vector<Pos> found = Search(f.image, p);
        hits = found.size() - 1;
        benchmark::DoNotOptimize(found.data());
    }
    const std::size_t expected = IgnoringCase ? foldedHits(f, which) : (p.size() == 1 ? imageSize / 256 : 0);
    if (hits != expected)
        state.SkipWithError("wrong number of hits");
    state.counters["hits"] = static_cast<double>(hits);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(imageSize));
}

// The search as the window runs it by default: letters matched as typed.
std::vector<Pos> findAllMatchingCase(std::span<const std::uint8_t> image, std::span<const std::uint8_t> pattern)
{
    return findAll(image, pattern);
}

// The search with "Match case" unticked: a letter matches either case.
std::vector<Pos> findAllIgnoringCase(std::span<const std::uint8_t> image, std::span<const std::uint8_t> pattern)
{
    return findAll(image, pattern, LetterCase::Ignore);
}

void BM_findAll(benchmark::State& state) { run<findAllMatchingCase>(state); }
void BM_findAllIgnoringCase(benchmark::State& state) { run<findAllIgnoringCase, true>(state); }
void BM_memmem(benchmark::State& state) { run<memmemAll>(state); }

// Argument: the pattern length (1: the byte that occurs every 256 bytes).
BENCHMARK(BM_findAll)->Arg(4)->Arg(16)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_findAllIgnoringCase)->Arg(4)->Arg(16)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memmem)->Arg(4)->Arg(16)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
