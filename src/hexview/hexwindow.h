#pragma once
// The hex window: the working image in the hex view, a status bar with the
// caret's position, byte and word, and the highlighting of the field being
// edited and of the last search's hits.

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

#include "hexview/hexeditor.h"
#include "image/bytestore.h"
#include "image/fileio.h"
#include "image/messages.h"
#include "search/hitmarks.h"

class QAction;
class QDockWidget;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStatusBar;

namespace sorvane {

class Clipboard;
class ImageComparison;
class Prompts;
class ValueInspectorView;

class HexWindow : public QWidget {
    Q_OBJECT
public:
    HexWindow(ByteStore& image, Clipboard& clipboard, Messages& messages, QWidget* parent = nullptr);

    HexEditor* hexEditor;
    QStatusBar* statusBar;  // the caret's position, byte and word (its message)
    QWidget* noteBar;        // the line above it, with the three labels below
    QLabel* searchNoteLabel;  // a word on the last Find Next / Find Previous, e.g. that it wrapped
    QLabel* selectionLabel;  // "Selected: n" while bytes are selected
    QLabel* modeLabel;       // "OVR" or "INS"
    QMenu* contextMenu;
    QAction* cutAction;          // insert mode only, with a selection
    QAction* copyAsHexAction;    // Ctrl+C
    QAction* copyAsAsciiAction;
    QMenu* copyAsMenu;           // "Copy As": the selection in other forms
    QAction* copyAsSpacedHexAction;
    QAction* copyAsCArrayAction;
    QAction* copyAsPlainTextAction;
    QAction* pasteAction;
    QAction* selectAllAction;
    QAction* searchAction;
    QAction* goToOffsetAction;  // "Go to offset...", Ctrl+G
    // The caret to the next / previous entry of the results list (F3 / Shift+F3),
    // also while the search or results window is active; enabled while the list has entries.
    QAction* findNextAction;
    QAction* findPreviousAction;
    // While comparing with another image: the caret to the next / previous
    // differing range (Alt+Down / Alt+Up).
    QAction* nextDifferenceAction;
    QAction* previousDifferenceAction;
    QMenuBar* menuBar;
    QMenu* viewMenu;
    // Shows or hides the value inspector; the choice is kept in the settings.
    QAction* inspectorAction;
    // Auto, 8, 16, 32 bytes per row (bytesPerRowChoices); the choice is kept in the settings.
    std::array<QAction*, 4> bytesPerRowActions{};
    // The readings of the bytes at the caret, below the view.
    QDockWidget* inspectorDock;
    ValueInspectorView* inspector;

    // The field being edited, drawn in the field colours; none at first.
    ByteRange fieldRange() const { return fieldRange_; }
    void markField(ByteRange field) { fieldRange_ = field; }
    bool isFieldMarked(Pos pos) const { return fieldRange_.contains(pos); }
    // The bytes of the listed search hits, drawn in the hit colours. The results
    // window marks and unmarks them.
    HitMarks& hitMarks() { return hitMarks_; }
    bool isHitMarked(Pos pos) const { return hitMarks_.marked(pos); }

    // The comparison with another image: its differing bytes drawn in the
    // difference colours (asked for each byte as it is drawn), the other image's
    // byte at the caret in the status bar, and the jumps. nullptr ends it.
    void setComparison(const ImageComparison* comparison);
    const ImageComparison* comparison() const { return comparison_; }
    // The caret to the first byte of the next / previous differing range.
    void jumpToDifference(bool forward);

    // Highlight colours of marked bytes, plain and while selected.
    static QColor hitText() { return QColor(255, 255, 255); }
    static QColor hitBackground() { return QColor(62, 169, 225); }
    static QColor hitSelectedText() { return QColor(0, 0, 0); }
    static QColor hitSelectedBackground() { return QColor(193, 86, 30); }
    static QColor fieldText() { return QColor(0, 128, 0); }
    static QColor fieldBackground() { return QColor(255, 255, 255); }
    static QColor fieldSelectedText() { return QColor(255, 127, 255); }
    static QColor fieldSelectedBackground() { return QColor(0, 0, 0); }
    static QColor differenceText() { return QColor(0, 0, 0); }
    static QColor differenceBackground() { return QColor(255, 214, 102); }
    static QColor differenceSelectedText() { return QColor(255, 255, 255); }
    static QColor differenceSelectedBackground() { return QColor(128, 64, 160); }

    // Marks at or past the image's end are dropped, and stay dropped should the
    // image grow again: the field is cut, the hit marks' length becomes the image's.
    void fitMarksToImage();
    // The row width of the chosen count, or for Auto the one the view's width gives.
    void updateBytesPerRow();
    int bytesPerRowChoice() const { return bytesPerRowChoice_; }
    void chooseBytesPerRow(int choice);
    // The width the window asks for: its usual one, or more for a whole row of the
    // bytes per row chosen. Whoever places it decides what the screen allows.
    int wantedWidth() const;
    // Shows the bytes at the caret in the value inspector; nothing while it is hidden.
    void updateInspector();
    // Writes the caret's position, byte and word; an empty image leaves the text alone.
    // A search note goes once the caret has left the place it was shown for.
    void updateStatusBar();
    // A word on the line above the status bar about the step to the hit the caret
    // is on now, for a few seconds; an empty text removes the last one.
    void showSearchNote(const QString& text);
    // After a load: no selection, field or hit of the last image, the caret at the
    // start, and the status bar shows the new image (nothing for an empty one).
    void showNewImage();
    // The typing mode and the selection's length, beside the caret's text.
    void updateModeAndSelection();
    // Colours a marked byte's cells; other cells keep the control's colours.
    void colorMarkedCell(int col, int row, CellColors& colors);
    // The selection's text in the form into the clipboard; without a selection an
    // empty text. Work that takes long shows its progress, and Cancel leaves the
    // clipboard as it was (the answer is then false).
    bool copySelection(CopyForm form);
    // Copies the selection as hex and takes it out (insert mode); a cancelled copy
    // takes nothing out.
    void cutSelection();
    // The clipboard's text into the column with the caret: hex digits into the hex
    // column, characters into the character column. Overwrites in overwrite mode
    // (asking before the image grows), inserts in insert mode; text that does not
    // fit the column is refused with a message and changes nothing. Reading a long
    // text shows its progress, and Cancel leaves the image as it was.
    void paste();
    // Runs work that may take long (a large copy or paste) on a worker thread, on
    // runWithProgress's terms: the progress with Cancel once it takes a while.
    using LongWork = std::function<void(QWidget* parent, const QString& label,
                                        const std::function<void(const Progress&)>& work)>;
    void setLongWork(LongWork run) { longWork_ = std::move(run); }
    void showSearch();
    // Asks for an offset (hex with 0x, or decimal; after + or - counted from the
    // caret), moves the caret there and brings its row to the middle of the view.
    void goToOffset();
    // Where "Go to offset..." asks; without it the command does nothing.
    void setPrompts(Prompts& prompts) { prompts_ = &prompts; }

    // "Search..." is enabled once the search window has joined (start-up).
    void setSearchEnabled(bool on);

signals:
    void searchRequested();
    // A new image was loaded: the hits listed for the last one are gone.
    void newImageShown();
    // The status bar and the inspector were brought up to date after bytes were
    // written, from any window: typed here, a page's pick, an undo, a paste.
    void writtenBytesShown();
    // Another bytes per row was chosen: the window may want another width.
    void wantedWidthChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildNoteBar();
    void buildContextMenu();
    // Cut needs insert mode and a selection.
    void updateEditActions();
    // True when the pasted bytes may be written: they fit in the image, or the
    // user agreed to grow it.
    bool acceptPastePlace(const PastePlace& place, std::size_t count);
    void buildInspector();
    void buildViewMenu();
    // A message in a box over this window.
    void tell(const QString& text);

    ByteStore& image_;
    std::uint64_t writesShown_ = 0;  // the image's write count the last status update saw
    Clipboard& clipboard_;
    Messages& messages_;
    Prompts* prompts_ = nullptr;
    LongWork longWork_;
    ByteRange fieldRange_;
    HitMarks hitMarks_;
    const ImageComparison* comparison_ = nullptr;
    Pos searchNotePos_ = 0;  // where the caret stood when the search note was shown
    int searchNotesShown_ = 0;  // only the newest note's timer clears it
    QMainWindow* viewArea_;  // the view with the inspector docked to it
    int bytesPerRowChoice_ = 0;
};

}  // namespace sorvane
