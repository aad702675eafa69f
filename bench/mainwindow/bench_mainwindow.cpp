// What the user waits for in the main window, from the input to the end of the
// work with the windows drawn, on a 128 KiB and a 256 MiB image: showing the hex
// window, a clock picked through the real list, a list dropped down (its field
// previewed in the hex view), a hex digit typed, and the undo of a pick and of
// an insert. Each must stay under a frame (16 ms) at 256 MiB and within 1.5x of
// its cost at 128 KiB.

#include <QApplication>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

#include "hexview/hexeditor.h"
#include "hexview/hexwindow.h"
#include "image/bytestore.h"
#include "image/layout.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/useractions.h"
#include "support/biosbuilder.h"
#include "support/fakeservices.h"
#include "widgetbench.h"

namespace {

using sorvane::CaretOrigin;
using sorvane::HexWindow;
using sorvane::MainWindow;
using sorvane::Pos;

// The main window with an image of n bytes loaded from a file, and the hex window
// beside it, shown.
struct Fixture {
    sorvane::test::FakeServices services;
    sorvane::ByteStore image;
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<HexWindow> hex;
    Pos typedAt;  // where digits are typed: the middle of the image

    explicit Fixture(Pos n) : typedAt(n / 2)
    {
        const QString path = folder.filePath(QStringLiteral("image.rom"));
        sorvane::test::spit(path.toStdString(), sorvane::test::BiosBuilder(static_cast<std::size_t>(n)).bytes());
        main = std::make_unique<MainWindow>(image, services.services);
        newHexWindow();
        main->show();
        main->file().loadFile(path);
        main->showHexWindow();
        QApplication::processEvents();
    }

    // A hex window that has never been shown, as at start-up.
    void newHexWindow()
    {
        hex.reset();  // first: the old editor lets go of the image
        hex = std::make_unique<HexWindow>(image, services.clipboard, services.messages);
        main->attachHexWindow(*hex);
    }

    sorvane::HexEditor& editor() { return *hex->hexEditor; }

    void press(Qt::Key key, const QString& text = QString())
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&editor(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(&editor(), &up);
    }
};

std::map<Pos, std::unique_ptr<Fixture>>& fixtures()
{
    static std::map<Pos, std::unique_ptr<Fixture>> all;
    return all;
}

Fixture& fixture(const benchmark::State& state)
{
    const auto n = static_cast<Pos>(state.range(0));
    auto& f = fixtures()[n];
    if (!f)
        f = std::make_unique<Fixture>(n);
    return *f;
}

// Tools > HexView the first time after a load: a hex window never shown before is
// placed, shown, laid out and drawn.
void BM_ShowHexWindow(benchmark::State& state)
{
    Fixture& f = fixture(state);
    for (auto _ : state) {
        state.PauseTiming();
        f.newHexWindow();
        QApplication::processEvents();
        state.ResumeTiming();
        f.main->showHexWindow();
        QApplication::processEvents();
    }
}

// A clock picked from the Clockrates page's list: the bytes written, the marks
// refreshed, one history step, the hex window drawn. Two items in turn.
void BM_PickClock(benchmark::State& state)
{
    Fixture& f = fixture(state);
    QComboBox* list = f.main->clockTab->coreClockList;
    int turn = 0;
    for (auto _ : state) {
        sorvane::test::pick(list, (turn ^= 1) ? 20 : 30);
        QApplication::processEvents();
    }
}

// A clock list dropped down and closed again: the field highlighted and brought
// to the top of the hex view, which is drawn. The two lists in turn.
void BM_PreviewClock(benchmark::State& state)
{
    Fixture& f = fixture(state);
    QComboBox* lists[] = {f.main->clockTab->coreClockList, f.main->clockTab->memoryClockList};
    int turn = 0;
    for (auto _ : state) {
        QComboBox* list = lists[turn ^= 1];
        list->showPopup();
        QApplication::processEvents();
        list->hidePopup();
        QApplication::processEvents();
    }
}

// One hex digit typed over a byte in the middle of the image: the nibble written,
// its mark, the history step, the status bar, the view drawn.
void BM_TypeDigit(benchmark::State& state)
{
    Fixture& f = fixture(state);
    f.editor().moveCaret(f.typedAt, CaretOrigin::Start);
    int turn = 0;
    for (auto _ : state) {
        f.press(Qt::Key_A, (turn ^= 1) ? QStringLiteral("a") : QStringLiteral("5"));
        QApplication::processEvents();
        if (f.editor().caretPosition() != f.typedAt) {  // two digits make a byte: back to it
            state.PauseTiming();
            f.editor().moveCaret(f.typedAt, CaretOrigin::Start);
            state.ResumeTiming();
        }
    }
}

// Edit > Undo of a clock pick: the bytes back, the marks, the page read again,
// the hex window drawn.
void BM_UndoPick(benchmark::State& state)
{
    Fixture& f = fixture(state);
    QComboBox* list = f.main->clockTab->coreClockList;
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sorvane::test::pick(list, (turn ^= 1) ? 20 : 30);
        QApplication::processEvents();
        state.ResumeTiming();
        f.main->undo();
        QApplication::processEvents();
    }
}

// A hex digit typed in insert mode near the start: a new byte, every byte after it
// moves. Then its undo, which moves them back. The insert is timed by
// BM_InsertDigit; here only the undo.
void insertAndUndo(benchmark::State& state, bool timeInsert)
{
    Fixture& f = fixture(state);
    const Pos at = 0x400;
    f.press(Qt::Key_Insert);
    // The first change of length in an image makes the full copy of the file as
    // loaded (and the buffer grows): a one-time cost, left out of the figures.
    f.editor().moveCaret(at, CaretOrigin::Start);
    f.press(Qt::Key_7, QStringLiteral("7"));
    f.main->undo();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        f.editor().moveCaret(at, CaretOrigin::Start);
        QApplication::processEvents();
        if (timeInsert)
            state.ResumeTiming();
        f.press(Qt::Key_7, QStringLiteral("7"));
        QApplication::processEvents();
        if (timeInsert)
            state.PauseTiming();
        else
            state.ResumeTiming();
        f.main->undo();
        QApplication::processEvents();
        if (timeInsert)
            state.ResumeTiming();
    }
    f.press(Qt::Key_Insert);
    state.counters["bytes"] = static_cast<double>(f.image.byteCount());
}

void BM_InsertDigit(benchmark::State& state) { insertAndUndo(state, true); }
void BM_UndoInsert(benchmark::State& state) { insertAndUndo(state, false); }

constexpr Pos kib128 = 128 * 1024;
constexpr Pos mib256 = 256 * 1024 * 1024;

BENCHMARK(BM_ShowHexWindow)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickClock)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewClock)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeDigit)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoPick)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertDigit)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoInsert)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return sorvane::bench::runWidgetBenchmarks(argc, argv, [] { fixtures().clear(); });
}
