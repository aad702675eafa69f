#pragma once
// The search window: a pattern typed as hex digits, text or a decimal integer,
// searched for in the working image; the hits go to the results window.

#include <QWidget>

#include "image/bytestore.h"
#include "image/messages.h"
#include "search/patternsearch.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace sorvane {

class HexWindow;
class ResultsWindow;

class SearchWindow : public QWidget {
    Q_OBJECT
public:
    SearchWindow(ByteStore& image, HexWindow& hexWindow, Messages& messages, QWidget* parent = nullptr);

    // Start-up: the results window is created after this one and joins here;
    // from then on the hex window's "Search..." opens both.
    void attachResultsWindow(ResultsWindow& results);

    QComboBox* searchModeList;
    QLineEdit* patternEdit;
    // "Match case", ticked at first; unticked, the letters of an ASCII pattern
    // match either case. Enabled in the ASCII mode only.
    QCheckBox* matchCaseCheckBox;
    QPushButton* searchButton;

    SearchMode searchMode() const;
    // Checks the typed pattern, searches, and hands the hits to the results window.
    // A pattern that is not valid is reported and changes nothing.
    void search();
    // "Search...": the results window, then this one, ready for typing.
    void showWithResults();
    // Just below the hex window, left of the results window.
    void placeBelowHexWindow();
    // Shown and raised; placed below the hex window when it was hidden.
    void showBelowHexWindow();

private:
    // The box means something for text only.
    void enableMatchCase();

    ByteStore& image_;
    HexWindow& hex_;
    Messages& messages_;
    ResultsWindow* results_ = nullptr;
};

}  // namespace sorvane
