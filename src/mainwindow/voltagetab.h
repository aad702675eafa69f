#pragma once
// The Voltages page: recognises which of the two known memory voltage patterns
// the image holds and switches between them. An image holding neither cannot be
// changed here.

#include <QWidget>

#include "mainwindow/dropdowncombo.h"
#include "mainwindow/editorhost.h"

class QLabel;

namespace sorvane {

class VoltageTab : public QWidget {
    Q_OBJECT
public:
    explicit VoltageTab(EditorHost& host, QWidget* parent = nullptr);

    // Enables the list and selects the pattern the image holds. On any other
    // bytes the list is disabled and keeps whatever it showed; on an image too
    // short for the pattern it is disabled and shows nothing. Writes nothing.
    void readMemoryVoltage();

    // Highlights the four pattern bytes in the hex window.
    void previewMemoryVoltage();
    // Writes the pattern of list item `index`.
    void pickMemoryVoltage(int index);

    QLabel* memoryVoltageCaption;  // "Memory Voltage:"
    DropDownCombo* memoryVoltageList;

private:
    EditorHost& host_;
};

}  // namespace sorvane
