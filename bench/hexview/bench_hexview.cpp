// Working in the hex window must not cost more on a large image than on a small
// one: painting, caret moves, showing the window, highlighting a field and marking
// the hits of a search touch only the rows on the screen and the marks in use,
// never every byte of the image. A search with half a million hits fills the
// results list without holding the window up.

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "hexview/hexlink.h"
#include "hexview/hexwindow.h"
#include "hexview/hitlistmodel.h"
#include "hexview/resultswindow.h"
#include "hexview/searchwindow.h"
#include "services/services.h"
#include "widgetbench.h"

namespace {

using sorvane::ByteStore;
using sorvane::CaretMove;
using sorvane::CaretOrigin;
using sorvane::HexWindow;
using sorvane::Pos;

struct NoMessages : sorvane::Messages {
    void show(const std::string&) override {}
};
struct NoClipboard : sorvane::Clipboard {
    void setText(const QString&) override {}
    QString text() const override { return {}; }
};

// The hex window at its design size over an image of n bytes, beside a stand-in
// for the main window, with changed bytes, a highlighted field and a search hit
// on the rows in view, and a selection.
struct Fixture {
    ByteStore image;
    NoMessages messages;
    NoClipboard clipboard;
    std::unique_ptr<QWidget> main;
    std::unique_ptr<HexWindow> form;
    std::unique_ptr<sorvane::ResultsWindow> results;
    std::unique_ptr<sorvane::HexLink> link;
    Pos mid;

    explicit Fixture(Pos n) : mid(n / 2)
    {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7);
        image.load(std::move(bytes));
        main = std::make_unique<QWidget>();
        form = std::make_unique<HexWindow>(image, clipboard, messages);
        results = std::make_unique<sorvane::ResultsWindow>(*form, clipboard, messages);
        link = std::make_unique<sorvane::HexLink>(*form, *main, image, messages);
        main->show();
        form->hexEditor->setEnabled(true);
        form->show();
        QApplication::processEvents();
        link->highlightField(mid, 4, CaretMove::Keep);
        results->resetHits();
        results->hitPositions = {4, mid + 16};
        results->addHits();
        for (Pos p = mid; p < mid + 64; p += 3)
            image.setByteChanged(p, true);
        form->hexEditor->moveCaret(mid, CaretOrigin::Start);
        form->hexEditor->setSelection(mid + 8, mid + 12);
        QApplication::processEvents();
    }
};

// One fixture per image size, made on first use. main() destroys them before the
// application: widgets must not outlive it.
std::map<Pos, std::unique_ptr<Fixture>>& fixtures()
{
    static std::map<Pos, std::unique_ptr<Fixture>> all;
    return all;
}

Fixture& fixture(Pos n)
{
    auto& f = fixtures()[n];
    if (!f)
        f = std::make_unique<Fixture>(n);
    return *f;
}

// One full repaint of the view into an image, with the window at its design size
// or as large as a full-HD screen.
void BM_Repaint(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<Pos>(state.range(0)));
    const bool large = state.range(1) != 0;
    f.form->resize(large ? QSize(1900, 1000) : QSize(408, 504));
    QApplication::processEvents();
    QWidget* view = f.form->hexEditor->viewport();
    QImage target(view->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["rows"] = f.form->hexEditor->visibleRows();
    state.counters["bytesPerRow"] = f.form->hexEditor->bytesPerRow();
    f.form->resize(408, 504);
    QApplication::processEvents();
}

// The caret to the last byte and back to the start: both scroll the whole image.
void BM_MoveCaretToEnd(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<Pos>(state.range(0)));
    sorvane::HexEditor& editor = *f.form->hexEditor;
    for (auto _ : state) {
        benchmark::DoNotOptimize(editor.moveCaret(0, CaretOrigin::LastByte));
        benchmark::DoNotOptimize(editor.moveCaret(0, CaretOrigin::Start));
    }
}

// What the user waits for after a jump: the move and the repaint at the end.
void BM_MoveCaretToEndAndRepaint(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<Pos>(state.range(0)));
    sorvane::HexEditor& editor = *f.form->hexEditor;
    QWidget* view = editor.viewport();
    QImage target(view->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        editor.moveCaret(0, CaretOrigin::LastByte);
        view->render(&target);
        editor.moveCaret(0, CaretOrigin::Start);
        benchmark::DoNotOptimize(target.constBits());
    }
}

// Tools > HexView for the first time after a load: a hex window that has never
// been shown is shown, laid out and drawn.
void BM_ShowHexWindow(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<Pos>(state.range(0)));
    std::unique_ptr<HexWindow> form;
    for (auto _ : state) {
        state.PauseTiming();
        form.reset();
        form = std::make_unique<HexWindow>(f.image, f.clipboard, f.messages);
        state.ResumeTiming();
        form->hexEditor->setEnabled(true);
        form->show();
        QApplication::processEvents();
    }
}

// A list dropped down in the main window: its field highlighted and brought to the
// top of the view, the view drawn. Two fields in turn, so every preview moves.
void BM_PreviewField(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<Pos>(state.range(0)));
    const Pos fields[] = {f.mid / 2, f.mid};
    int turn = 0;
    for (auto _ : state) {
        f.link->previewField(fields[turn ^= 1], 2);
        QApplication::processEvents();
    }
}

// A click on a field's editor: its bytes highlighted, the caret moved there, the
// view drawn.
void BM_HighlightField(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<Pos>(state.range(0)));
    const Pos fields[] = {f.mid / 2, f.mid};
    int turn = 0;
    for (auto _ : state) {
        f.link->highlightField(fields[turn ^= 1], 4, CaretMove::ToField);
        QApplication::processEvents();
    }
}

// The part of a search after the scan: the old hits cleared, the new ones listed
// and marked (spread over the whole image), the hex window focused and drawn.
void BM_AddHits(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<Pos>(state.range(0)));
    const auto count = static_cast<Pos>(state.range(1));
    const Pos step = f.image.byteCount() / count;
    std::vector<Pos> found{2};
    for (Pos i = 0; i < count; ++i)
        found.push_back(i * step);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Pos> hits = found;
        state.ResumeTiming();
        f.results->resetHits();
        f.results->hitPositions = std::move(hits);
        f.results->addHits();
        QApplication::processEvents();
    }
    state.counters["hits"] = static_cast<double>(count);
}

// "Clear list" after such a search: no entries, no hit marks, the view drawn.
void BM_ClearHitList(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<Pos>(state.range(0)));
    const Pos step = f.image.byteCount() / 1024;
    std::vector<Pos> found{2};
    for (Pos i = 0; i < 1024; ++i)
        found.push_back(i * step);
    for (auto _ : state) {
        state.PauseTiming();
        f.results->resetHits();
        f.results->hitPositions = found;
        f.results->addHits();
        QApplication::processEvents();
        state.ResumeTiming();
        f.results->clearHitList();
        QApplication::processEvents();
    }
}

// From Enter in the search window to the list and the hex view drawn: a one-byte
// pattern in 1 MiB of random 0 and 1 bytes, about 524,000 hits.
void BM_SearchHalfAMillionHits(benchmark::State& state)
{
    ByteStore image;
    NoMessages messages;
    NoClipboard clipboard;
    std::vector<std::uint8_t> bytes(std::size_t{1} << 20);
    std::mt19937 random(7);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random() & 1);
    image.assign(std::move(bytes));
    HexWindow hex(image, clipboard, messages);
    sorvane::SearchWindow search(image, hex, messages);
    sorvane::ResultsWindow results(hex, clipboard, messages);
    search.attachResultsWindow(results);
    hex.hexEditor->setEnabled(true);
    hex.show();
    hex.showSearch();
    search.patternEdit->setText(QStringLiteral("01"));
    QApplication::processEvents();
    QWidget* list = results.hitList->viewport();
    QWidget* view = hex.hexEditor->viewport();
    QImage listImage(list->size(), QImage::Format_ARGB32_Premultiplied);
    QImage viewImage(view->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        search.search();
        QApplication::processEvents();
        list->render(&listImage);
        view->render(&viewImage);
    }
    state.counters["hits"] = results.hitModel->rowCount();
}

// Half a million hits listed (every other byte of 1 MiB), the caret on one in
// the middle: F3 against a click on an entry, each with the hex view and the
// list drawn. Both must fit in a frame (16 ms); F3 no slower than the click.
struct HalfAMillionHits {
    ByteStore image;
    NoMessages messages;
    NoClipboard clipboard;
    HexWindow hex{image, clipboard, messages};
    sorvane::ResultsWindow results{hex, clipboard, messages};

    HalfAMillionHits()
    {
        std::vector<std::uint8_t> bytes(std::size_t{1} << 20);
        for (std::size_t i = 0; i < bytes.size(); i += 2)
            bytes[i] = 1;
        image.assign(std::move(bytes));
        hex.hexEditor->setEnabled(true);
        hex.show();
        results.show();
        results.showSearchHits(sorvane::findHits(image.bytes(), std::vector<std::uint8_t>{1}, sorvane::maxListedHits));
        QApplication::processEvents();
    }

    void drawn()
    {
        QApplication::processEvents();
        QWidget* list = results.hitList->viewport();
        QWidget* view = hex.hexEditor->viewport();
        QImage listImage(list->size(), QImage::Format_ARGB32_Premultiplied);
        QImage viewImage(view->size(), QImage::Format_ARGB32_Premultiplied);
        list->render(&listImage);
        view->render(&viewImage);
    }
};

void BM_FindNextHalfAMillionHits(benchmark::State& state)
{
    HalfAMillionHits f;
    const Pos middle = f.image.byteCount() / 2;
    for (auto _ : state) {
        f.hex.hexEditor->moveCaret(middle, CaretOrigin::Start);
        f.hex.findNextAction->trigger();
        f.drawn();
    }
    state.counters["hits"] = f.results.hitModel->rowCount();
}

void BM_ClickEntryHalfAMillionHits(benchmark::State& state)
{
    HalfAMillionHits f;
    QListView* list = f.results.hitList;
    list->scrollTo(f.results.hitModel->index(f.results.hitModel->rowCount() / 2));
    QApplication::processEvents();
    const QPoint at = list->visualRect(list->indexAt(QPoint(4, 4))).center();
    for (auto _ : state) {
        f.hex.hexEditor->moveCaret(0, CaretOrigin::Start);
        QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QApplication::sendEvent(list->viewport(), &release);
        f.drawn();
    }
    if (f.hex.hexEditor->caretPosition() == 0)
        state.SkipWithError("the click went nowhere");
}

constexpr Pos kib128 = 128 * 1024;
constexpr Pos mib256 = 256 * 1024 * 1024;

BENCHMARK(BM_Repaint)
    ->Args({kib128, 0})
    ->Args({mib256, 0})
    ->Args({kib128, 1})
    ->Args({mib256, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveCaretToEnd)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveCaretToEndAndRepaint)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowHexWindow)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewField)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightField)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond);
// As many hits as a 128 KiB image has bytes, at both sizes; then half a million.
BENCHMARK(BM_AddHits)
    ->Args({kib128, kib128})
    ->Args({mib256, kib128})
    ->Args({mib256, 512 * 1024})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearHitList)->Arg(kib128)->Arg(mib256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchHalfAMillionHits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNextHalfAMillionHits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickEntryHalfAMillionHits)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return sorvane::bench::runWidgetBenchmarks(argc, argv, [] { fixtures().clear(); });
}
