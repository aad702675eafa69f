#pragma once
// The hex window: the working image in the hex view, a status bar with the
// caret's position, byte and word, and the highlighting of the field being
// edited and of the last search's hits.

#include <QWidget>

#include <array>
#include <cstdint>

#include "hexview/hexeditor.h"
#include "image/bytestore.h"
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
class Prompts;
class ValueInspectorView;

class HexWindow : public QWidget {
    Q_OBJECT
public:
    HexWindow(ByteStore& image, Clipboard& clipboard, Messages& messages, QWidget* parent = nullptr);

    HexEditor* hexEditor;
    QStatusBar* statusBar;
    QLabel* selectionLabel;  // "Selected: n" while bytes are selected
    QLabel* modeLabel;       // "OVR" or "INS"
    QMenu* contextMenu;
    QAction* copyAsHexAction;
    QAction* copyAsAsciiAction;
    QAction* searchAction;
    QAction* goToOffsetAction;  // "Go to offset...", Ctrl+G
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

    // Highlight colours of marked bytes, plain and while selected.
    static QColor hitText() { return QColor(255, 255, 255); }
    static QColor hitBackground() { return QColor(62, 169, 225); }
    static QColor hitSelectedText() { return QColor(0, 0, 0); }
    static QColor hitSelectedBackground() { return QColor(193, 86, 30); }
    static QColor fieldText() { return QColor(0, 128, 0); }
    static QColor fieldBackground() { return QColor(255, 255, 255); }
    static QColor fieldSelectedText() { return QColor(255, 127, 255); }
    static QColor fieldSelectedBackground() { return QColor(0, 0, 0); }

    // Marks at or past the image's end are dropped, and stay dropped should the
    // image grow again: the field is cut, the hit marks' length becomes the image's.
    void fitMarksToImage();
    // The row width of the chosen count, or for Auto the one the view's width gives.
    void updateBytesPerRow();
    int bytesPerRowChoice() const { return bytesPerRowChoice_; }
    void chooseBytesPerRow(int choice);
    // Shows the bytes at the caret in the value inspector; nothing while it is hidden.
    void updateInspector();
    // Writes the caret's position, byte and word; an empty image leaves the text alone.
    void updateStatusBar();
    // After a load: no selection, field or hit of the last image, the caret at the
    // start, and the status bar shows the new image (nothing for an empty one).
    void showNewImage();
    // The typing mode and the selection's length, beside the caret's text.
    void updateModeAndSelection();
    // Colours a marked byte's cells; other cells keep the control's colours.
    void colorMarkedCell(int col, int row, CellColors& colors);
    void copySelectionAsHex();
    void copySelectionAsAscii();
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

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildInspector();
    void buildViewMenu();
    void copyText(const std::string& text);
    // A message in a box over this window.
    void tell(const QString& text);

    ByteStore& image_;
    Clipboard& clipboard_;
    Messages& messages_;
    Prompts* prompts_ = nullptr;
    ByteRange fieldRange_;
    HitMarks hitMarks_;
    QMainWindow* viewArea_;  // the view with the inspector docked to it
    int bytesPerRowChoice_ = 0;
};

}  // namespace sorvane
