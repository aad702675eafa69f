#pragma once
// A pick-only list that tells when it is dropped down (mouse, F4, Alt+Down),
// before the popup opens.

#include <QComboBox>

namespace sorvane {

class DropDownCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        emit droppedDown();
        QComboBox::showPopup();
    }

    // Selects `index`, or shows no item when the list has no such index.
    void selectValue(int index) { setCurrentIndex(index >= 0 && index < count() ? index : -1); }

signals:
    void droppedDown();
};

}  // namespace sorvane
