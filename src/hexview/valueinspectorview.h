#pragma once
// The value inspector's content: the readings of the bytes at the hex caret, one
// row per reading, laid out as the core works them out (fields/valueinspector.h).

#include <QWidget>

#include <array>

#include "fields/valueinspector.h"

class QLabel;

namespace sorvane {

class ValueInspectorView : public QWidget {
    Q_OBJECT
public:
    explicit ValueInspectorView(QWidget* parent = nullptr);

    void showInspection(const Inspection& inspection);

    // What the rows show, in the order of numberReadings.
    std::array<QLabel*, numberReadings.size()> unsignedLabels{};
    std::array<QLabel*, numberReadings.size()> signedLabels{};
    QLabel* bitsLabel = nullptr;
    QLabel* clockLabel = nullptr;
};

}  // namespace sorvane
