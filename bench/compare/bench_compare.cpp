// Comparing the image with another one in the window, two 256 MiB images that
// differ in 4096 scattered places (and a 128 KiB pair beside them):
// - Compare With... until the table is filled, beside its floor: reading the
//   second file and one memcmp of the two images (at most 1.5x the floor), both
//   in wall time, the reading thread included;
// - Alt+Down to the next difference, the view drawn (under a frame, 16 ms);
// - the table's update after one typed byte and after one clock pick (16 ms).

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "hexview/hexeditor.h"
#include "hexview/hexwindow.h"
#include "image/bytestore.h"
#include "image/fileio.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/comparewindow.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/useractions.h"
#include "support/biosbuilder.h"
#include "support/fakeservices.h"
#include "widgetbench.h"

namespace {

using sorvane::CaretOrigin;
using sorvane::Pos;

constexpr Pos differenceCount = 4096;

// The main window with an image of n bytes loaded, the hex window shown, and the
// other image on disk: the same bytes but one in every n / 4096.
struct Fixture {
    sorvane::test::FakeServices services;
    sorvane::ByteStore image;
    QTemporaryDir folder;
    std::unique_ptr<sorvane::MainWindow> main;
    std::unique_ptr<sorvane::HexWindow> hex;
    QString otherPath;
    Pos step;

    explicit Fixture(Pos n) : step(n / differenceCount)
    {
        const QString path = folder.filePath(QStringLiteral("image.rom"));
        otherPath = folder.filePath(QStringLiteral("other.rom"));
        sorvane::test::Bytes bytes = sorvane::test::BiosBuilder(static_cast<std::size_t>(n)).bytes();
        sorvane::test::spit(path.toStdString(), bytes);
        for (Pos p = step / 2; p < n; p += step)
            bytes[static_cast<std::size_t>(p)] ^= 0x5A;
        sorvane::test::spit(otherPath.toStdString(), bytes);
        main = std::make_unique<sorvane::MainWindow>(image, services.services);
        hex = std::make_unique<sorvane::HexWindow>(image, services.clipboard, services.messages);
        main->attachHexWindow(*hex);
        main->show();
        main->file().loadFile(path);
        main->showHexWindow();
        QApplication::processEvents();
    }

    void compare()
    {
        main->compareWithPath(QFile::encodeName(otherPath), otherPath);
        QApplication::processEvents();
    }
    void endCompare()
    {
        if (main->compareWindow())
            main->compareWindow()->close();
        QApplication::processEvents();
    }

    sorvane::HexEditor& editor() { return *hex->hexEditor; }
};

std::map<Pos, std::unique_ptr<Fixture>>& fixtures()
{
    static std::map<Pos, std::unique_ptr<Fixture>> all;
    return all;
}

Fixture& fixture(const benchmark::State& state, bool comparing)
{
    const auto n = static_cast<Pos>(state.range(0));
    auto& f = fixtures()[n];
    if (!f)
        f = std::make_unique<Fixture>(n);
    if (comparing && !f->main->compareWindow())
        f->compare();
    if (!comparing)
        f->endCompare();
    return *f;
}

// The floor: the second file read whole, and memcmp over every byte of the two
// images (a block at a time: one memcmp of the whole would stop at the first
// difference, a few KiB in).
void readAndMemcmp(Fixture& f)
{
    const std::span<const std::uint8_t> mine = f.image.bytes();
    constexpr std::size_t block = 64 * 1024;
    const sorvane::ReadResult read = sorvane::readImageFile(f.otherPath.toStdString());
    int differing = 0;
    for (std::size_t at = 0; at < mine.size(); at += block)
        differing += std::memcmp(mine.data() + at, read.bytes.data() + at, std::min(block, mine.size() - at)) != 0;
    benchmark::DoNotOptimize(differing);
}

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReadAndMemcmpFloor(benchmark::State& state)
{
    Fixture& f = fixture(state, false);
    for (auto _ : state)
        readAndMemcmp(f);
}

// Compare With... the other file: read, compared, the rows listed, the window shown.
// Each run is followed by one of the floor, so that x_floor compares the two
// under the same load of the machine.
void BM_CompareWith(benchmark::State& state)
{
    Fixture& f = fixture(state, false);
    double compared = 0;
    double floor = 0;
    for (auto _ : state) {
        compared += secondsOf([&] { f.compare(); });
        state.PauseTiming();
        f.endCompare();
        floor += secondsOf([&] { readAndMemcmp(f); });
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = floor * 1e3 / static_cast<double>(state.iterations());
    state.counters["x_floor"] = compared / floor;
}

// Alt+Down in the hex window: the caret to the next differing byte, the view drawn.
void BM_NextDifference(benchmark::State& state)
{
    Fixture& f = fixture(state, true);
    f.editor().moveCaret(0, CaretOrigin::Start);
    for (auto _ : state) {
        f.hex->nextDifferenceAction->trigger();  // what Alt+Down runs
        QApplication::processEvents();
        if (f.editor().caretPosition() + f.step >= f.image.byteCount()) {
            state.PauseTiming();
            f.editor().moveCaret(0, CaretOrigin::Start);
            state.ResumeTiming();
        }
    }
}

// One hex digit typed over a differing byte: the byte, the history step, the rows
// compared again where it was written, the table and summary, the view drawn.
void BM_TypeByteWhileComparing(benchmark::State& state)
{
    Fixture& f = fixture(state, true);
    const Pos at = f.step / 2 + f.step * (differenceCount / 2);
    f.editor().moveCaret(at, CaretOrigin::Start);
    int turn = 0;
    for (auto _ : state) {
        const QString digit = (turn ^= 1) ? QStringLiteral("a") : QStringLiteral("5");
        QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, digit);
        QApplication::sendEvent(&f.editor(), &down);
        QApplication::processEvents();
        if (f.editor().caretPosition() != at) {
            state.PauseTiming();
            f.editor().moveCaret(at, CaretOrigin::Start);
            state.ResumeTiming();
        }
    }
}

// A clock picked on the Clockrates page while comparing: the rows follow.
void BM_PickClockWhileComparing(benchmark::State& state)
{
    Fixture& f = fixture(state, true);
    QComboBox* list = f.main->clockTab->coreClockList;
    int turn = 0;
    for (auto _ : state) {
        sorvane::test::pick(list, (turn ^= 1) ? 20 : 30);
        QApplication::processEvents();
    }
}

constexpr Pos kib128 = 128 * 1024;
constexpr Pos mib256 = 256 * 1024 * 1024;

BENCHMARK(BM_ReadAndMemcmpFloor)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompareWith)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NextDifference)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeByteWhileComparing)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickClockWhileComparing)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return sorvane::bench::runWidgetBenchmarks(argc, argv, [] { fixtures().clear(); });
}
