#pragma once
// A pick-only list that tells when it is dropped down (mouse, F4, Alt+Down),
// before the popup opens. Every list that writes bytes is one of these.
//
// A wheel notch over a closed QComboBox picks the next item, even without focus:
// scrolling the window past a list would write a byte nobody picked. This list
// takes the wheel only while it has the keyboard focus (then a notch acts like an
// arrow key); otherwise the notch goes on to the page around it.

#include <QComboBox>
#include <QWheelEvent>

namespace sorvane {

class DropDownCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownCombo(QWidget* parent = nullptr) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

    void showPopup() override
    {
        emit droppedDown();
        QComboBox::showPopup();
    }

    // Selects `index`, or shows no item when the list has no such index. A stored
    // value that no item stands for is named in grey placeholder text, e.g.
    // "403 Mhz (not in list)"; nothing is added to the list and nothing is written.
    void selectValue(int index, const QString& storedValue = QString())
    {
        const bool listed = index >= 0 && index < count();
        setPlaceholderText(listed || storedValue.isEmpty() ? QString() : storedValue + QStringLiteral(" (not in list)"));
        setCurrentIndex(listed ? index : -1);
    }

signals:
    void droppedDown();

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        if (hasFocus())
            QComboBox::wheelEvent(event);
        else
            event->ignore();
    }
};

}  // namespace sorvane
