#pragma once
// The Clockrates page: the 3D core and memory clocks, each picked from the list
// of offered clocks and written together with the PLL setting that belongs to it.

#include <optional>

#include <QWidget>

#include "mainwindow/dropdowncombo.h"
#include "mainwindow/editorhost.h"

class QLabel;

namespace sorvane {

class ClockTab : public QWidget {
    Q_OBJECT
public:
    explicit ClockTab(EditorHost& host, QWidget* parent = nullptr);

    // Sets both lists and the DDR label from the working image. Writes nothing.
    void readClockRates();

    // Highlight the two MHz bytes of the clock in the hex window.
    void previewCoreClock();
    void previewMemoryClock();

    // Write the clock of list item `index` and its PLL setting into the image.
    void pickCoreClock(int index);
    void pickMemoryClock(int index);

    QLabel* coreCaption;  // "Core"
    QLabel* memoryCaption;  // "Memory"
    QLabel* threeDCaption;  // "3D"
    DropDownCombo* coreClockList;
    DropDownCombo* memoryClockList;
    QLabel* memoryRateLabel;  // the effective memory rate, "(500 Mhz DDR)"

private:
    // Shows the clock at `clockPos` in `list`; a field that does not lie wholly
    // inside the image shows no item and takes no input. Returns the clock read.
    std::optional<int> showClock(DropDownCombo* list, Pos clockPos);

    EditorHost& host_;
};

}  // namespace sorvane
