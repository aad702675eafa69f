#pragma once
// The Timings page: ten memory timings, six of them 4-bit halves of three bytes
// and four whole bytes. Each list carries the position of its byte as its "fieldPos"
// property; the shared handlers find their field through the list that raised
// the event.

#include <array>

#include <QWidget>

#include "fields/timings.h"
#include "mainwindow/dropdowncombo.h"
#include "mainwindow/editorhost.h"

class QLabel;

namespace sorvane {

class TimingTab : public QWidget {
    Q_OBJECT
public:
    explicit TimingTab(EditorHost& host, QWidget* parent = nullptr);

    // Sets all ten lists from the working image, in reading order. Writes nothing.
    void readTimings();

    // Highlights the byte at the sender's field position (the whole byte for a nibble list).
    void previewTiming(DropDownCombo* sender);
    // Write the picked value as the high nibble, the low nibble or the whole byte
    // at the sender's field position.
    void pickHighNibble(DropDownCombo* sender, int index);
    void pickLowNibble(DropDownCombo* sender, int index);
    void pickWholeByte(DropDownCombo* sender, int index);

    // The byte position a list edits.
    static Pos fieldPosOf(const DropDownCombo* list);

    DropDownCombo* trpList;   // tRP
    DropDownCombo* trrdList;   // tRRD
    DropDownCombo* trcdrdList;   // tRCDRD
    DropDownCombo* trcdwrList;   // tRCDWR
    DropDownCombo* trasList;   // tRAS
    DropDownCombo* tdplList;   // tDPL (tWR)
    DropDownCombo* tcdlrList;   // tCDLR (tWTR)
    DropDownCombo* trcList;   // tRC
    DropDownCombo* tfrcList;  // tFRC
    DropDownCombo* tmrdList;  // tMRD

    // The same lists and their caption labels in the order of the `timings` table.
    std::array<DropDownCombo*, timings.size()> lists{};
    std::array<QLabel*, timings.size()> captions{};

private:
    void pick(DropDownCombo* sender, TimingPart part, int index);

    EditorHost& host_;
};

}  // namespace sorvane
