#pragma once
// The results window: one entry per hit of the last search, each hit's bytes
// marked in the hex window; a click on an entry moves the hex caret to its hit.
// Its menu copies positions to the clipboard and removes entries.

#include <QWidget>

#include <vector>

#include "image/layout.h"
#include "image/messages.h"

class QAction;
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
    // Before a search: no entries, no hit marks (drawn with the next repaint).
    void resetHits();
    // After a search: an entry and marks for each hit of hitPositions; with hits,
    // the caret goes to the first (unless it is at 0) and the hex view gets the focus.
    void addHits();
    // Moves the hex caret to the hit of the entry that has the focus.
    void goToHit();
    void copySelectedHits();
    void copyAllHits();
    // Removes the selected entries and the marks of their hits.
    void removeSelectedHits();
    // Removes every entry that repeats an earlier one; the marks stay.
    void removeDuplicateHits();
    // Removes every entry and every hit mark.
    void clearHitList();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<bool> selectedRows() const;
    std::vector<Pos> positionsOf(const std::vector<bool>& rows) const;
    // The pattern length of the last search: how many bytes each hit marks.
    Pos patternLength() const;
    void copyHits(const std::vector<Pos>& positions);

    HexWindow& hex_;
    Clipboard& clipboard_;
    Messages& messages_;
};

}  // namespace sorvane
