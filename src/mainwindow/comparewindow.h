#pragma once
// The compare window: the working image against another one, read only, field
// by field (fields/comparison.h). Selecting a row shows its bytes in the hex
// window; Take from Other writes the other image's values into the working image,
// one undo step for all the rows selected. The rows follow every change of the
// working image. Closing the window ends the comparison and lets the other image go.

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "fields/comparison.h"
#include "image/bytestore.h"
#include "image/messages.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

namespace sorvane {

class ComparisonModel;

class CompareWindow : public QWidget {
    Q_OBJECT
public:
    // What the main window does for the compare window.
    struct Hooks {
        std::function<void()> taken;                 // values were written: one step; pages, marks, caption follow
        std::function<void(ByteRange)> showBytes;    // a row was selected
        std::function<void()> closed;                // the comparison ends
    };

    // The other image's bytes are taken over, not copied, with the ranges where the
    // images differ, found while the other image was read (ComparisonWhileReading).
    CompareWindow(ByteStore& image, ImageBytes otherBytes, std::vector<ChangedRange> ranges, const QString& otherName,
                  Messages& messages, Hooks hooks, QWidget* parent = nullptr);
    ~CompareWindow() override;

    QLabel* summaryLabel;
    QCheckBox* differencesOnlyCheckBox;  // ticked at first
    QTableView* rowTable;                // Field, Position, This image, Other image
    QPushButton* takeButton;             // "Take from Other"; Enter and the context menu too
    QMenu* contextMenu;
    QAction* takeAction;

    const ImageComparison& comparison() const { return comparison_; }
    // The rows the table lists now, in its order.
    const std::vector<ComparisonRow>& shownRows() const { return shown_; }
    // After any change of the working image: the comparison follows the bytes
    // written, and the table and summary show it.
    void followImage();
    // The other image's values of the selected rows into the working image.
    void takeSelectedRows();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRows();
    // The rows the user selected, in the table's order.
    std::vector<ComparisonRow> selectedRows() const;
    // The selected row's bytes marked in the hex window.
    void rowSelected();

    ByteStore& image_;
    ByteStore other_;  // the one copy of the other image
    Messages& messages_;
    Hooks hooks_;
    ImageComparison comparison_;
    std::vector<ComparisonRow> shown_;
    ComparisonModel* model_;
    bool showingRows_ = false;  // the table is being filled: no row is selected by the user
};

}  // namespace sorvane
