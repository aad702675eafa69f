#pragma once
// The device the image's ID bytes name. The device is what the bytes say, so
// this is a display, not a choice: it holds the known devices as a list does
// (the index of the one shown, -1 for none) but no click, key or wheel picks
// another, and it is drawn as a read-only field, in the normal text colour,
// without the list's arrow.

#include <QComboBox>

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QWheelEvent;

namespace sorvane {

class DeviceDisplay : public QComboBox {
public:
    explicit DeviceDisplay(QWidget* parent = nullptr);

    void showPopup() override {}
    // What it shows: the device, or else the placeholder text, which names ID bytes
    // no known device has ("unknown (CA 18 00 00)"), in the same colour.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace sorvane
