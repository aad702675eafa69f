#pragma once
// The Adv. Info page: the sub vendor ID and the sub system ID, each written into
// the image at every change of its text, the four integrity figures, and the
// "Rescan BIOS" button.
//
// The digits typed into one ID field until the focus leaves it are one step of the
// editor's history; the Undo and Redo keys in a field are the window's. A field
// left with a text that stands for no ID (bad, empty, a bare "0x") shows its
// bytes again, so that it never disagrees with them.

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "image/identify.h"
#include "mainwindow/editorhost.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace sorvane {

class AdvancedInfoTab : public QWidget {
    Q_OBJECT
public:
    // `rescan` runs when the user presses "Rescan BIOS": the identification and
    // the active page again.
    AdvancedInfoTab(EditorHost& host, std::function<void()> rescan, QWidget* parent = nullptr);
    ~AdvancedInfoTab() override;

    // Enables the page and shows both IDs and the four figures. An ID field whose
    // text changes writes its ID back (the same bytes); nothing else is written.
    void readAdvancedInfo();
    // The four figures; the main window shows them beside its light after every change.
    void showFigures(const IntegrityFigures& figures);

    // Write the ID typed into the field; a text that is not hex is reported.
    void writeVendorId();
    void writeSubsystemId();
    // Highlight the ID's two bytes and move the hex caret to them.
    void seekVendorId();
    void seekSubsystemId();

    QLabel* vendorIdCaption;  // "Sub Vendor ID:"
    QLineEdit* vendorIdEdit;
    QLabel* subsystemIdCaption;  // "Sub System ID:"
    QLineEdit* subsystemIdEdit;
    QLabel* projectedSizeCaption;
    QLabel* projectedSizeLabel;
    QLabel* actualSizeCaption;
    QLabel* actualSizeLabel;
    QLabel* calculatedChecksumCaption;
    QLabel* calculatedChecksumLabel;
    QLabel* actualChecksumCaption;
    QLabel* actualChecksumLabel;
    QPushButton* rescanButton;

protected:
    void showEvent(QShowEvent* event) override;
    // A click into an ID field seeks its bytes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the ID at `pos`; a field not wholly inside the image shows nothing
    // and takes no input.
    void showId(QLineEdit* edit, Pos pos);
    void writeId(QLineEdit* edit, Pos pos);
    Pos idPosOf(const QLineEdit* edit) const;
    // The focus went to `now` (in any window of the program): a field it left is
    // left for good unless a message box or a menu took the focus for a while.
    void focusMoved(QWidget* now);
    // The focus left the field: its digits are one step, and a text that stands
    // for no ID gives way to the bytes' value.
    void leaveId(QLineEdit* edit);

    EditorHost& host_;
    std::function<void()> rescan_;
    // The field being typed into and its ID before the first digit: while the
    // bytes differ from that, a step of the typed digits is the history's last.
    QLineEdit* typingIn_ = nullptr;
    std::optional<std::string> typedOver_;
    QMetaObject::Connection focusWatch_;
};

}  // namespace sorvane
