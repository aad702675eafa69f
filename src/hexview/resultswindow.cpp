/*
 * Lists the hits of a search in a tool window below the hex window and keeps the hex window's hit
 * marks in step with the list. A result arrives through showSearchHits, or through addHits for
 * positions already in hitPositions. In both, the first element is the pattern length and the rest
 * are hit positions, and the list model and HitMarks change together. Clicks, arrow keys, Find
 * Next/Previous and the context menu move the caret or change list and marks. Every model change
 * reaches followEntryCount, which updates the title and enables the find actions.
 */
#include "hexview/resultswindow.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QVBoxLayout>

#include <functional>

#include "hexview/hexwindow.h"
#include "hexview/hitlistmodel.h"
#include "hexview/searchplacement.h"
#include "hexview/windowframe.h"
#include "search/hittext.h"
#include "services/services.h"

namespace sorvane {

namespace {

// The list of hits: no type-ahead search (half a million entries would each be
// compared); an arrow key that moves to another entry counts as a click on it.
class HitListView : public QListView {
public:
    // Called after a key moves the current entry to another valid one; while empty, keys only move
    // the current entry.
    std::function<void()> entryPicked;

protected:
    // Typing letters does nothing in the list.
    void keyboardSearch(const QString&) override {}
    void keyPressEvent(QKeyEvent* event) override
    {
        const QModelIndex before = currentIndex();
        QListView::keyPressEvent(event);
        // Only a key that really changed the current entry moves the caret, so a key press on the
        // first or last row does not jump again.
        if (currentIndex() != before && currentIndex().isValid() && entryPicked)
            entryPicked();
    }
};

}  // namespace

ResultsWindow::ResultsWindow(HexWindow& hexWindow, Clipboard& clipboard, Messages& messages, QWidget* parent)
    : QWidget(parent, Qt::Tool), hex_(hexWindow), clipboard_(clipboard), messages_(messages)
{
    setWindowTitle(QStringLiteral("Search results"));

    // Kept as the derived type so entryPicked can be set below.
    auto* view = new HitListView;
    hitList = view;
    hitModel = new HitListModel(this);
    hitList->setModel(hitModel);
    hitList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    hitList->setUniformItemSizes(true);
    hitList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hitList->viewport()->setCursor(Qt::PointingHandCursor);

    noteLabel = new QLabel(this);
    noteLabel->setTextFormat(Qt::PlainText);
    noteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    noteLabel->setMargin(6);
    // Hidden until showNote gives it text.
    noteLabel->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(noteLabel);
    layout->addWidget(hitList, 1);

    contextMenu = new QMenu(this);
    copySelectedAction = contextMenu->addAction(QStringLiteral("Copy entry to clipboard"));
    copyAllAction = contextMenu->addAction(QStringLiteral("Copy list to clipboard"));
    contextMenu->addSeparator();
    removeSelectedAction = contextMenu->addAction(QStringLiteral("Remove entry"));
    removeDuplicatesAction = contextMenu->addAction(QStringLiteral("Remove clones"));
    clearListAction = contextMenu->addAction(QStringLiteral("Clear list"));
    hitList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(hitList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { contextMenu->popup(hitList->viewport()->mapToGlobal(at)); });

    // Turns a member function into a slot that runs it through guarded with this window's
    // messages.
    const auto handle = [this](void (ResultsWindow::*handler)()) {
        return [this, handler] { guarded(messages_, [this, handler] { (this->*handler)(); }); };
    };
    connect(copySelectedAction, &QAction::triggered, this, handle(&ResultsWindow::copySelectedHits));
    connect(copyAllAction, &QAction::triggered, this, handle(&ResultsWindow::copyAllHits));
    connect(removeSelectedAction, &QAction::triggered, this, handle(&ResultsWindow::removeSelectedHits));
    connect(removeDuplicatesAction, &QAction::triggered, this, handle(&ResultsWindow::removeDuplicateHits));
    connect(clearListAction, &QAction::triggered, this, handle(&ResultsWindow::clearHitList));
    connect(hitList, &QAbstractItemView::clicked, this, handle(&ResultsWindow::goToHit));
    view->entryPicked = handle(&ResultsWindow::goToHit);
    // A newly loaded image drops the list, the marks and the last search's state.
    connect(&hex_, &HexWindow::newImageShown, this, handle(&ResultsWindow::forgetHits));
    // Whatever changed the bytes brought the hex window's status bar up to date:
    // the rows on screen are asked again whether their hits still hold.
    connect(&hex_, &HexWindow::writtenBytesShown, hitList->viewport(), qOverload<>(&QWidget::update));
    connect(hex_.findNextAction, &QAction::triggered, this,
            [this] { guarded(messages_, [this] { findHit(HitDirection::Next); }); });
    connect(hex_.findPreviousAction, &QAction::triggered, this,
            [this] { guarded(messages_, [this] { findHit(HitDirection::Previous); }); });
    // Their keys work in this window too.
    addAction(hex_.findNextAction);
    addAction(hex_.findPreviousAction);
    // Whatever changed the entries, the title and the find actions follow the new count.
    connect(hitModel, &HitListModel::modelReset, this, handle(&ResultsWindow::followEntryCount));
    connect(hitModel, &HitListModel::rowsInserted, this, handle(&ResultsWindow::followEntryCount));
    connect(hitModel, &HitListModel::rowsRemoved, this, handle(&ResultsWindow::followEntryCount));
    onFrameKnown(*this, handle(&ResultsWindow::placeBelowHexWindow));

    resize(267, 132);
}

void ResultsWindow::showBelowHexWindow()
{
    // Placed before it is shown: the window manager then frames it where it was placed.
    if (!isVisible())
        placeBelowHexWindow();
    show();
    raise();
}

void ResultsWindow::placeBelowHexWindow()
{
    // Until the window manager has framed this window, its frame is taken to be the hex window's.
    const Rect area = usableArea(hex_);
    placeWindow(*this, placeResultsWindow(outerRect(hex_, hex_), area), frameMargins(*this, hex_), area);
}

// The first element of hitPositions carries the pattern length; with no search this is 0.
Pos ResultsWindow::patternLength() const { return hitPositions.empty() ? 0 : hitPositions.front(); }

void ResultsWindow::resetHits()
{
    hitModel->clear();
    // The marks are sized to the editor's current byte count.
    hex_.hitMarks().reset(hex_.hexEditor->byteCount());
}

void ResultsWindow::addHits()
{
    // From now on the title shows a hit count.
    searched_ = true;
    if (hitPositions.size() > 1) {
        const std::span<const Pos> hits(hitPositions.begin() + 1, hitPositions.end());
        // Entries from elsewhere than the last search are not checked against its pattern.
        hitModel->setHitCheck({});
        hitModel->append(hits);
        // Each new hit is marked over patternLength bytes from its position.
        hex_.hitMarks().mark(hits, patternLength());
    }
    showFirstHit();
}

void ResultsWindow::showSearchHits(SearchHits found, std::function<bool(Pos)> stillHolds)
{
    const std::span<const Pos> hits(found.hitPositions.begin() + 1, found.hitPositions.end());
    // The new marks and entries are built in locals before any member changes. A failure while
    // building them leaves the old list, marks and positions as they were.
    HitMarks marks;
    marks.reset(hex_.hexEditor->byteCount());
    marks.mark(hits, found.hitPositions.front());
    std::vector<Pos> entries(hits.begin(), hits.end());
    // Nothing from here on can fail.
    searched_ = true;
    // searched_ and cut_ are set before replace, because its reset runs followEntryCount, which
    // reads them for the title.
    cut_ = found.cut;
    hitModel->replace(std::move(entries));
    hitModel->setHitCheck(std::move(stillHolds));
    hex_.hitMarks() = std::move(marks);
    // Kept so patternLength still gives the length when hits are added or removed later.
    hitPositions = std::move(found.hitPositions);
    // With no hits, the note replaces the list. A cut list shows the note above the list.
    // Otherwise the note is hidden.
    if (hits.empty())
        showNote(QStringLiteral("No hits."), false);
    else if (found.cut)
        showNote(QStringLiteral("Only the first %1 hits are listed.").arg(maxListedHits), true);
    else
        showNote({}, true);
    showFirstHit();
}

void ResultsWindow::showNote(const QString& text, bool listShown)
{
    noteLabel->setText(text);
    noteLabel->setVisible(!text.isEmpty());
    hitList->setVisible(listShown);  // without the list the note takes its place
}

void ResultsWindow::showFirstHit()
{
    HexEditor* editor = hex_.hexEditor;
    editor->redraw();  // the marks of the last search go, those of this one show
    if (hitModel->rowCount() == 0)
        return;
    const Pos first = hitModel->position(0);
    // A first hit at position 0, or at or past the editor's byte count, leaves the caret where it
    // is.
    if (first > 0 && first < editor->byteCount())
        editor->moveCaret(first, CaretOrigin::Start);
    // The hex window is brought forward with focus in the editor, so the keys that follow go to
    // the image.
    hex_.show();
    hex_.raise();
    hex_.activateWindow();
    editor->setFocus(Qt::OtherFocusReason);
    hex_.updateStatusBar();
}

void ResultsWindow::goToHit()
{
    // Only this window is raised here; showHit moves the caret without activating the hex window.
    raise();
    const QModelIndex current = hitList->currentIndex();
    if (current.isValid())
        showHit(current.row());
}

void ResultsWindow::showHit(int row)
{
    hex_.hexEditor->moveCaret(hitModel->position(row), CaretOrigin::Start);
    hex_.updateStatusBar();
}

void ResultsWindow::findHit(HitDirection direction)
{
    const std::optional<HitStep> step = stepToHit(hitModel->positions(), hex_.hexEditor->caretPosition(), direction);
    // When stepToHit gives no step, the list, caret and note stay unchanged.
    if (!step)
        return;
    const int row = static_cast<int>(step->index);
    const QModelIndex entry = hitModel->index(row);
    // The entry becomes the only selection and is scrolled into view, so the list follows F3 and
    // Shift+F3.
    hitList->selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    hitList->scrollTo(entry);
    showHit(row);
    // An empty note removes a wrap note left by an earlier step.
    if (!step->wrapped)
        hex_.showSearchNote({});
    else if (direction == HitDirection::Next)
        hex_.showSearchNote(QStringLiteral("Search wrapped to the start."));
    else
        hex_.showSearchNote(QStringLiteral("Search wrapped to the end."));
}

void ResultsWindow::followEntryCount()
{
    const std::size_t count = hitModel->positions().size();
    QString caption = QStringLiteral("Search results");
    // Before any search, or after forgetHits, the title is the plain caption without a count.
    if (searched_)
        caption += QStringLiteral(": ") + QString::fromStdString(hitCountText(count)) +
                   (cut_ ? QStringLiteral(", more not listed") : QString());
    setWindowTitle(caption);
    // Find Next and Find Previous are enabled only while the list has entries.
    hex_.findNextAction->setEnabled(count > 0);
    hex_.findPreviousAction->setEnabled(count > 0);
}

std::vector<bool> ResultsWindow::selectedRows() const
{
    // One flag per row, the form HitListModel::remove takes. Selection ranges are inclusive from
    // top to bottom.
    std::vector<bool> rows(static_cast<std::size_t>(hitModel->rowCount()), false);
    for (const QItemSelectionRange& range : hitList->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows[static_cast<std::size_t>(row)] = true;
    return rows;
}

std::vector<Pos> ResultsWindow::positionsOf(const std::vector<bool>& rows) const
{
    std::vector<Pos> positions;
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (rows[row])
            positions.push_back(hitModel->position(static_cast<int>(row)));
    return positions;
}

void ResultsWindow::copyHits(const std::vector<Pos>& positions)
{
    clipboard_.setText(fromImageText(hitListText(positions)));
}

void ResultsWindow::copySelectedHits() { copyHits(positionsOf(selectedRows())); }

void ResultsWindow::copyAllHits() { copyHits(hitModel->positions()); }

void ResultsWindow::removeSelectedHits()
{
    const std::vector<bool> rows = selectedRows();
    // Unmarking comes first, because positionsOf reads the positions of rows that are still in the
    // model.
    hex_.hitMarks().unmark(positionsOf(rows), patternLength());
    hitModel->remove(rows);
    hex_.hexEditor->redraw();
}

// Only the list changes here; the hex window's marks are left as they are.
void ResultsWindow::removeDuplicateHits() { hitModel->remove(repeatedHits(hitModel->positions())); }

void ResultsWindow::clearHitList()
{
    hitModel->clear();
    hex_.hitMarks().clear();
    // An empty note with the list shown, so a "No hits." note does not stay behind.
    showNote({}, true);
    hex_.hexEditor->redraw();
}

void ResultsWindow::forgetHits()
{
    searched_ = false;
    cut_ = false;
    // patternLength becomes 0 until the next search.
    hitPositions.clear();
    clearHitList();
}

}  // namespace sorvane
