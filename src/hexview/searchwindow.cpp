/*
 * Builds a fixed-size tool window with a mode list, a pattern field, a "Match case" box and a
 * Search button; the button and the Return key both run search(). search() turns the typed text
 * into bytes with makeSearchPattern, looks for them in the image, and hands the hits to the
 * results window. The results window joins through attachResultsWindow, which also links the hex
 * window's Search request to showWithResults. Until then, search() does nothing.
 */
#include "hexview/searchwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <new>
#include <string>

#include "hexview/hexwindow.h"
#include "hexview/resultswindow.h"
#include "hexview/searchplacement.h"
#include "hexview/windowframe.h"
#include "image/outofmemory.h"

namespace sorvane {

namespace {

// The list's items, in the order of SearchMode.
constexpr std::array modeNames{"HEX", "ASCII", "INTEGER"};
// Must stay index-aligned with modeNames: the combo box index picks the entry here.
constexpr std::array modes{SearchMode::Hex, SearchMode::Ascii, SearchMode::Integer};

constexpr int clientWidth = 435;
constexpr int clientHeight = 70;

}  // namespace

SearchWindow::SearchWindow(ByteStore& image, HexWindow& hexWindow, Messages& messages, QWidget* parent)
    : QWidget(parent, Qt::Tool), image_(image), hex_(hexWindow), messages_(messages)
{
    setWindowTitle(QStringLiteral("Search"));

    searchModeList = new QComboBox(this);
    for (const char* name : modeNames)
        searchModeList->addItem(QString::fromLatin1(name));
    // HEX is selected first, so the enableMatchCase() call below leaves the box disabled at start.
    searchModeList->setCurrentIndex(0);
    patternEdit = new QLineEdit(this);
    matchCaseCheckBox = new QCheckBox(QStringLiteral("Match case"), this);
    matchCaseCheckBox->setChecked(true);
    searchButton = new QPushButton(QStringLiteral("Search"), this);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(searchModeList);
    layout->addWidget(patternEdit, 1);
    layout->addWidget(matchCaseCheckBox);
    layout->addWidget(searchButton);
    setFixedSize(clientWidth, clientHeight);

    // One handler serves both the button and Return, so both paths report errors the same way.
    const auto run = [this] { guarded(messages_, [this] { search(); }); };
    connect(searchButton, &QPushButton::clicked, this, run);
    connect(patternEdit, &QLineEdit::returnPressed, this, run);
    connect(searchModeList, &QComboBox::currentIndexChanged, this, [this] { enableMatchCase(); });
    enableMatchCase();
    // Find Next and Find Previous work from here as well.
    addAction(hex_.findNextAction);
    addAction(hex_.findPreviousAction);
    onFrameKnown(*this, [this] { guarded(messages_, [this] { placeBelowHexWindow(); }); });
}

void SearchWindow::attachResultsWindow(ResultsWindow& results)
{
    results_ = &results;
    // The connection is made only here, so a Search request from the hex window before attaching
    // reaches no slot.
    connect(&hex_, &HexWindow::searchRequested, this, [this] { guarded(messages_, [this] { showWithResults(); }); });
    hex_.setSearchEnabled(true);
}

SearchMode SearchWindow::searchMode() const
{
    const int index = searchModeList->currentIndex();
    // currentIndex() is -1 when nothing is selected; that and any index past the three modes fall
    // back to Hex.
    return index >= 0 && index < static_cast<int>(modes.size()) ? modes[static_cast<std::size_t>(index)]
                                                                 : SearchMode::Hex;
}

void SearchWindow::enableMatchCase() { matchCaseCheckBox->setEnabled(searchMode() == SearchMode::Ascii); }

void SearchWindow::showBelowHexWindow()
{
    // Placed before it is shown: the window manager then frames it where it was placed.
    if (!isVisible())
        placeBelowHexWindow();
    show();
    raise();
}

void SearchWindow::placeBelowHexWindow()
{
    // Until the window manager has framed this window, its frame is taken to be the hex window's.
    const Margins frame = frameMargins(*this, hex_);
    const Rect outer = withFrame(toRect(geometry()), frame);
    const Rect area = usableArea(hex_);
    // The search window's outer left edge is the hex window's left minus its own outer width, and
    // its top is the hex window's bottom. For a hex window at left 500, bottom 600 and a width of
    // 450, that is (50, 600) before fitInside keeps it on screen.
    placeWindow(*this, placeSearchWindow(outerRect(hex_, hex_), outer.width, outer.height, area), frame, area);
}

void SearchWindow::showWithResults()
{
    if (results_)
        results_->showBelowHexWindow();
    // The results window is shown first so that this one ends up above it and takes the keyboard.
    showBelowHexWindow();
    activateWindow();
    patternEdit->setFocus(Qt::OtherFocusReason);
}

void SearchWindow::search()
{
    const QString typed = patternEdit->text();
    const LetterCase letterCase = matchCaseCheckBox->isChecked() ? LetterCase::Match : LetterCase::Ignore;
    const SearchPattern pattern = makeSearchPattern(searchMode(), typed.toStdString(), letterCase);
    if (!pattern.error.empty()) {
        messages_.show(pattern.error);
        return;
    }
    // A pattern with no bytes, or no results window yet, ends the search silently and leaves the
    // list as it was.
    if (pattern.bytes.empty() || !results_)
        return;
    // Hex digits are shown as they are searched for: upper case, whole bytes.
    const QString shown = QString::fromStdString(pattern.shownText);
    if (shown != typed)
        patternEdit->setText(shown);

    // The hits are found before the list changes: an error leaves the last list.
    try {
        SearchHits found = findHits(image_.bytes(), pattern.bytes, maxListedHits, pattern.letterCase);
        results_->showBelowHexWindow();
        // The lambda keeps its own copy of the pattern and refers to the image, so it tests the
        // image as it stands when called. It reads at most the pattern's length from the hit,
        // stopping at the image's end, so a hit cut short by the end yields a shorter window for
        // matchesPattern.
        results_->showSearchHits(std::move(found), [&image = image_, pattern](Pos at) {
            std::vector<std::uint8_t> window;
            for (Pos p = at; p < at + static_cast<Pos>(pattern.bytes.size()) && p < image.byteCount(); ++p)
                window.push_back(static_cast<std::uint8_t>(image.readByte(p)));
            return matchesPattern(window, pattern.bytes, pattern.letterCase);
        });
    } catch (const std::bad_alloc&) {
        // Counted again without keeping them, to say what the list would have needed.
        const std::size_t hits = countHits(image_.bytes(), pattern.bytes, maxListedHits, pattern.letterCase);
        // The estimate is the hit count times listedHitBytes, as memoryAmount words it.
        messages_.show("Not enough memory to list the hits of this search: its " + std::to_string(hits) +
                       " hits need about " + memoryAmount(hits * listedHitBytes) +
                       ". The last list stays. Search for a longer pattern, or close other programs.");
    }
}

}  // namespace sorvane
