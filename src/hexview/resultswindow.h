#pragma once
// The results window: one entry per hit of the last search, each hit's bytes
// marked in the hex window; a click on an entry moves the hex caret to its hit,
// and so do the hex window's Find Next and Find Previous. Its caption counts the
// entries. Its menu copies positions to the clipboard and removes entries.

#include <QWidget>

#include <functional>
#include <vector>

#include "image/layout.h"
#include "image/messages.h"
#include "search/hitstep.h"
#include "search/patternsearch.h"

class QAction;
class QLabel;
class QListView;
class QMenu;

namespace sorvane {

class Clipboard;
class HexWindow;
class HitListModel;

class ResultsWindow : public QWidget {
    Q_OBJECT
public:
    ResultsWindow(HexWindow& hexWindow, Clipboard& clipboard, Messages& messages, QWidget* parent = nullptr);

    QListView* hitList;
    HitListModel* hitModel;
    // Where the list would be after a search without hits ("No hits."), or above a
    // list cut at maxListedHits; hidden otherwise.
    QLabel* noteLabel;
    QMenu* contextMenu;
    QAction* copySelectedAction;
    QAction* copyAllAction;
    QAction* removeSelectedAction;
    QAction* removeDuplicatesAction;
    QAction* clearListAction;

    // The pattern length of the last search, then its hits in increasing order.
    std::vector<Pos> hitPositions;

    // Below the hex window and as wide, down to near the screen's bottom.
    void placeBelowHexWindow();
    // Shown and raised; placed below the hex window when it was hidden.
    void showBelowHexWindow();
    // Before a search: no entries, no hit marks (drawn with the next repaint).
    void resetHits();
    // After a search: an entry and marks for each hit of hitPositions (in
    // increasing order, after the entries listed); with hits, the caret goes to
    // the first (unless it is at 0) and the hex view gets the focus.
    void addHits();
    // A search's hits replace the entries and marks, then as addHits. All is made
    // before anything is replaced: an error (no memory) leaves the last list whole.
    // `stillHolds` tells the entries whose bytes edits have changed since.
    void showSearchHits(SearchHits found, std::function<bool(Pos)> stillHolds = {});
    // Moves the hex caret to the hit of the entry that has the focus, and shows
    // it in the hex window's status bar.
    void goToHit();
    // Find Next / Find Previous: the caret to the entry after / before it (the
    // entries are in increasing order), round to the other end with a word in the
    // hex window's status bar; the entry becomes the list's selected one.
    void findHit(HitDirection direction);
    void copySelectedHits();
    void copyAllHits();
    // Removes the selected entries and the marks of their hits.
    void removeSelectedHits();
    // Removes every entry that repeats an earlier one; the marks stay.
    void removeDuplicateHits();
    // Removes every entry and every hit mark.
    void clearHitList();
    // A new image: the last one's hits are gone, entries and marks.
    void forgetHits();

private:
    std::vector<bool> selectedRows() const;
    std::vector<Pos> positionsOf(const std::vector<bool>& rows) const;
    // The pattern length of the last search: how many bytes each hit marks.
    Pos patternLength() const;
    void copyHits(const std::vector<Pos>& positions);
    // Hides the note, or shows it; with the list in its place when there is no list.
    void showNote(const QString& text, bool listShown);
    // With hits: the caret to the first and the keyboard to the hex view.
    void showFirstHit();
    // The hex caret to the hit of this entry, shown in the status bar.
    void showHit(int row);
    // The caption counts the entries; Find Next and Find Previous work while there are any.
    void followEntryCount();

    HexWindow& hex_;
    Clipboard& clipboard_;
    Messages& messages_;
    bool searched_ = false;  // the entries are a search's, for this image
    bool cut_ = false;       // that search found more hits than the list holds
};

}  // namespace sorvane
