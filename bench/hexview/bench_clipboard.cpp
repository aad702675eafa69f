// Copy and paste of large selections in the hex window, each beside its floor in
// the same run, on a 256 MiB image loaded in the main window, with the system
// clipboard (the headless platform's):
// - Select All, Copy (hex text): at most 10 ns of CPU per byte, the worker
//   thread included; the floor is a plain loop that writes the same bytes as hex;
// - Paste of 256 MiB of hex text over the whole image: at most 10 ns per byte,
//   the peak memory at most the image and twice the text; the floor is a plain
//   loop that reads the same text back into bytes;
// - Copy and Paste of 16 MiB: at most 0.2 s each.
// The counters give CPU and wall time per byte (the whole process: the worker
// included), and for a paste the peak resident memory beside the bound: the
// program with its image loaded, and twice the text.

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "hexview/hexeditor.h"
#include "hexview/hexwindow.h"
#include "image/bytestore.h"
#include "image/bytetext.h"
#include "mainwindow/mainwindow.h"
#include "services/services.h"
#include "support/biosbuilder.h"
#include "support/fakeservices.h"
#include "widgetbench.h"

namespace {

using sorvane::Pos;

constexpr Pos mib16 = 16 * 1024 * 1024;
constexpr Pos mib256 = 256 * 1024 * 1024;
constexpr double mib = 1024.0 * 1024.0;

// ---- measuring ----------------------------------------------------------------

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return 0;
}

// The peak resident memory starts again from what is resident now.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// CPU (the whole process) and wall time of what runs between start() and stop(),
// summed over the iterations.
struct Stopwatch {
    double cpu = 0;
    double wall = 0;
    double cpuAt = 0;
    double wallAt = 0;
    void start()
    {
        cpuAt = processSeconds();
        wallAt = wallSeconds();
    }
    void stop()
    {
        cpu += processSeconds() - cpuAt;
        wall += wallSeconds() - wallAt;
    }
    void report(benchmark::State& state, double bytes) const
    {
        const double done = bytes * static_cast<double>(state.iterations());
        state.counters["cpu_ns_per_byte"] = cpu * 1e9 / done;
        state.counters["wall_ns_per_byte"] = wall * 1e9 / done;
        state.counters["wall_ms"] = wall * 1e3 / static_cast<double>(state.iterations());
    }
};

// ---- the window ---------------------------------------------------------------

// Bytes that vary from position to position, unlike the image's.
sorvane::ImageBytes otherBytes(Pos n)
{
    sorvane::ImageBytes bytes(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 11));
    return bytes;
}

QByteArray hexText(std::span<const std::uint8_t> bytes)
{
    const sorvane::BytePieces pieces{bytes, {}};
    QByteArray text(static_cast<qsizetype>(sorvane::textLength(pieces, sorvane::CopyForm::Hex)), Qt::Uninitialized);
    sorvane::formatInto(pieces, sorvane::CopyForm::Hex, std::span<char>(text.data(), static_cast<std::size_t>(text.size())));
    return text;
}

// The main window with a 256 MiB image loaded from a file and the hex window
// beside it, copying to and pasting from the system clipboard.
struct Fixture {
    sorvane::test::FakeServices services;
    sorvane::QtClipboard clipboard;
    sorvane::ByteStore image;
    QTemporaryDir folder;
    QString path;
    std::unique_ptr<sorvane::MainWindow> main;
    std::unique_ptr<sorvane::HexWindow> hex;

    Fixture() : path(folder.filePath(QStringLiteral("image.rom")))
    {
        sorvane::test::spit(path.toStdString(), sorvane::test::BiosBuilder(static_cast<std::size_t>(mib256)).bytes());
        main = std::make_unique<sorvane::MainWindow>(image, services.services);
        hex = std::make_unique<sorvane::HexWindow>(image, clipboard, services.messages);
        hex->setPrompts(services.prompts);
        main->attachHexWindow(*hex);
        main->show();
        reload();
        main->showHexWindow();
        QApplication::processEvents();
    }

    // The file as it was, with no history: edits made by the last run are dropped.
    void reload()
    {
        services.prompts.saveAnswers.assign(1, sorvane::SaveAnswer::Discard);
        main->file().loadFile(path);
        QApplication::processEvents();
    }

    void select(Pos count) { hex->hexEditor->setSelection(0, count - 1); }

    void putOnClipboard(const QByteArray& text)
    {
        clipboard.setUtf8(text);
        QApplication::processEvents();
    }
};

std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> fixture;
    return fixture;
}

Fixture& fixture()
{
    auto& f = fixtureSlot();
    if (!f)
        f = std::make_unique<Fixture>();
    return *f;
}

// ---- copy -----------------------------------------------------------------------

// The floor: the same bytes written as hex by a plain loop into a buffer.
void BM_CopyHexFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::span<const std::uint8_t> bytes = f.image.bytes().first(n);
    static constexpr char digits[] = "0123456789ABCDEF";
    Stopwatch watch;
    for (auto _ : state) {
        watch.start();
        QByteArray text(static_cast<qsizetype>(2 * n), Qt::Uninitialized);
        char* out = text.data();
        for (const std::uint8_t b : bytes) {
            *out++ = digits[b >> 4];
            *out++ = digits[b & 0xF];
        }
        benchmark::DoNotOptimize(text.data());
        watch.stop();
    }
    watch.report(state, static_cast<double>(n));
}

// Select All (or the first n bytes) and Copy as HEX (Ctrl+C), until the text is on the clipboard.
void BM_CopyHex(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto n = static_cast<Pos>(state.range(0));
    Stopwatch watch;
    for (auto _ : state) {
        watch.start();
        if (n == f.image.byteCount())
            f.hex->selectAllAction->trigger();
        else
            f.select(n);
        f.hex->copyAsHexAction->trigger();
        QApplication::processEvents();
        watch.stop();
    }
    const QByteArray copied = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain"));
    if (copied.size() != 2 * qsizetype{n})
        state.SkipWithError("the clipboard does not hold the copied text");
    watch.report(state, static_cast<double>(n));
}

// ---- paste ----------------------------------------------------------------------

// The floor: the same hex text read back into bytes by a plain loop.
void BM_PasteHexFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto n = static_cast<std::size_t>(state.range(0));
    const QByteArray text = hexText(otherBytes(static_cast<Pos>(n)));
    static constexpr std::array<std::uint8_t, 256> values = [] {
        std::array<std::uint8_t, 256> v{};
        for (int d = 0; d < 10; ++d)
            v['0' + d] = static_cast<std::uint8_t>(d);
        for (int d = 0; d < 6; ++d)
            v['A' + d] = v['a' + d] = static_cast<std::uint8_t>(10 + d);
        return v;
    }();
    (void)f;
    Stopwatch watch;
    for (auto _ : state) {
        watch.start();
        sorvane::ImageBytes bytes(n);
        const auto* in = reinterpret_cast<const unsigned char*>(text.constData());
        for (std::uint8_t& b : bytes) {
            b = static_cast<std::uint8_t>(values[in[0]] << 4 | values[in[1]]);
            in += 2;
        }
        benchmark::DoNotOptimize(bytes.data());
        watch.stop();
    }
    watch.report(state, static_cast<double>(n));
}

// Paste (Ctrl+V) of n bytes of hex text over the first n bytes of the image, in
// overwrite mode, until the window shows them: with other bytes than the image's,
// or with the image's own (Select All, Copy, Paste). Each run starts from the file
// as loaded. Peak memory is counted from just before the paste.
void BM_PasteHex(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto n = static_cast<Pos>(state.range(0));
    const bool sameBytes = state.range(1) != 0;
    f.putOnClipboard({});
    f.reload();
    const double withImage = statusMiB("VmRSS");  // the program and its image, before the text
    const QByteArray text = sameBytes ? hexText(f.image.bytes().first(static_cast<std::size_t>(n))) : hexText(otherBytes(n));
    f.putOnClipboard(text);
    Stopwatch watch;
    double peak = 0;
    double before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.reload();
        f.select(n);
        before = statusMiB("VmRSS");
        resetPeak();
        state.ResumeTiming();
        watch.start();
        f.hex->pasteAction->trigger();
        QApplication::processEvents();
        watch.stop();
        state.PauseTiming();
        peak = std::max(peak, statusMiB("VmHWM"));
        if (f.hex->hexEditor->caretPosition() != std::min(n, f.image.byteCount() - 1))
            state.SkipWithError("the paste did not go through");
        state.ResumeTiming();
    }
    watch.report(state, static_cast<double>(n));
    state.counters["with_image_MiB"] = withImage;
    state.counters["before_MiB"] = before;
    state.counters["peak_MiB"] = peak;
    state.counters["bound_MiB"] = withImage + 2.0 * static_cast<double>(text.size()) / mib;
    f.putOnClipboard({});
    f.reload();
}

BENCHMARK(BM_CopyHexFloor)->Arg(mib16)->Arg(mib256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyHex)->Arg(mib16)->Arg(mib256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasteHexFloor)->Arg(mib16)->Arg(mib256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasteHex)
    ->Args({mib16, 0})
    ->Args({mib256, 0})
    ->Args({mib256, 1})
    ->ArgNames({"bytes", "same"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return sorvane::bench::runWidgetBenchmarks(argc, argv, [] { fixtureSlot().reset(); });
}
