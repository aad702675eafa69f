#pragma once
// The Timings page: ten memory timings, six of them 4-bit halves of three bytes
// and four whole bytes. Each list carries the position of its byte as its "Tag"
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
    void gettimings();

    // Highlights the byte at the sender's Tag (the whole byte for a nibble list).
    void DropDown(DropDownCombo* sender);
    // Write the picked value as the high nibble, the low nibble or the whole byte
    // at the sender's Tag.
    void Nib1Click(DropDownCombo* sender, int index);
    void Nib2Click(DropDownCombo* sender, int index);
    void TimClick(DropDownCombo* sender, int index);

    // The byte position a list edits.
    static Pos tagOf(const DropDownCombo* list);

    DropDownCombo* ComboBox1;   // tRP
    DropDownCombo* ComboBox2;   // tRRD
    DropDownCombo* ComboBox3;   // tRCDRD
    DropDownCombo* ComboBox4;   // tRCDWR
    DropDownCombo* ComboBox6;   // tRAS
    DropDownCombo* ComboBox7;   // tDPL (tWR)
    DropDownCombo* ComboBox8;   // tCDLR (tWTR)
    DropDownCombo* ComboBox9;   // tRC
    DropDownCombo* ComboBox10;  // tFRC
    DropDownCombo* ComboBox11;  // tMRD

    // The same lists and their caption labels in the order of the `timings` table.
    std::array<DropDownCombo*, timings.size()> lists{};
    std::array<QLabel*, timings.size()> captions{};

private:
    void pick(DropDownCombo* sender, TimingPart part, int index);

    EditorHost& host_;
};

}  // namespace sorvane
