// Painting the hex view and moving its caret must not cost more on a large image
// than on a small one: both touch only the rows on the screen. A search with half
// a million hits fills the results list without holding the window up.

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>

#include "hexview/hexwindow.h"
#include "hexview/hitlistmodel.h"
#include "hexview/resultswindow.h"
#include "hexview/searchwindow.h"
#include "services/services.h"

namespace {

using sorvane::ByteStore;
using sorvane::Pos;
using sorvane::HexWindow;

struct NoMessages : sorvane::Messages {
    void show(const std::string&) override {}
};
struct NoClipboard : sorvane::Clipboard {
    void setText(const QString&) override {}
};

// The hex window at its design size over an image of n bytes, with changed bytes,
// a highlighted field and a search hit on the rows in view, and a selection.
struct Fixture {
    ByteStore image;
    NoMessages messages;
    NoClipboard clipboard;
    std::unique_ptr<HexWindow> form;

    explicit Fixture(Pos n)
    {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7);
        image.assign(std::move(bytes));
        form = std::make_unique<HexWindow>(image, clipboard, messages);
        form->hexEditor->setEnabled(true);
        form->show();
        QApplication::processEvents();
        const Pos mid = n / 2;
        form->fieldMarks.assign(static_cast<std::size_t>(n), false);
        form->hitMarks.assign(static_cast<std::size_t>(n), false);
        for (Pos p = mid; p < mid + 4; ++p)
            form->fieldMarks[static_cast<std::size_t>(p)] = true;
        for (Pos p = mid + 16; p < mid + 20; ++p)
            form->hitMarks[static_cast<std::size_t>(p)] = true;
        for (Pos p = mid; p < mid + 64; p += 3)
            image.setByteChanged(p, true);
        form->hexEditor->moveCaret(mid, sorvane::CaretOrigin::Start);
        form->hexEditor->setSelection(mid + 8, mid + 12);
    }
};

Fixture& fixture(Pos n)
{
    static std::map<Pos, std::unique_ptr<Fixture>> fixtures;
    auto& f = fixtures[n];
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
        benchmark::DoNotOptimize(editor.moveCaret(0, sorvane::CaretOrigin::LastByte));
        benchmark::DoNotOptimize(editor.moveCaret(0, sorvane::CaretOrigin::Start));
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
        editor.moveCaret(0, sorvane::CaretOrigin::LastByte);
        view->render(&target);
        editor.moveCaret(0, sorvane::CaretOrigin::Start);
        benchmark::DoNotOptimize(target.constBits());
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
BENCHMARK(BM_SearchHalfAMillionHits)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
