/*
 * Lays out a grid with Unsigned and Signed columns and one row per entry of numberReadings, then a
 * Binary row and a Clock row whose values span both columns. showInspection fills the labels from
 * an Inspection, whose numbers are read in the same order as numberReadings.
 */
#include "hexview/valueinspectorview.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>

namespace sorvane {

namespace {

// A value the user can select and copy with the mouse; the keyboard stays in the hex view.
QLabel* valueLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

// Converts from UTF-8, since QString::fromStdString reads the bytes that way.
QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

ValueInspectorView::ValueInspectorView(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(1);
    grid->addWidget(new QLabel(QStringLiteral("Unsigned"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Signed"), this), 0, 2);
    int row = 1;
    // row runs alongside i from 1, because row 0 holds the column headings.
    for (std::size_t i = 0; i < numberReadings.size(); ++i, ++row) {
        grid->addWidget(new QLabel(QString::fromLatin1(numberReadings[i].name.data(),
                                                       static_cast<qsizetype>(numberReadings[i].name.size())),
                                   this),
                        row, 0);
        unsignedLabels[i] = valueLabel(this);
        signedLabels[i] = valueLabel(this);
        grid->addWidget(unsignedLabels[i], row, 1);
        grid->addWidget(signedLabels[i], row, 2);
    }
    bitsLabel = valueLabel(this);
    clockLabel = valueLabel(this);
    grid->addWidget(new QLabel(QStringLiteral("Binary"), this), row, 0);
    grid->addWidget(bitsLabel, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Clock"), this), row, 0);
    grid->addWidget(clockLabel, row++, 1, 1, 2);
    // The empty column 3 and the row after the last take all the spare space, so the grid stays
    // packed at the top left.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row, 1);
}

void ValueInspectorView::showInspection(const Inspection& inspection)
{
    // Each label index i is the reading numberReadings[i], so inspection.numbers must hold at
    // least as many entries.
    for (std::size_t i = 0; i < numberReadings.size(); ++i) {
        unsignedLabels[i]->setText(text(inspection.numbers[i].unsignedText));
        signedLabels[i]->setText(text(inspection.numbers[i].signedText));
    }
    bitsLabel->setText(text(inspection.bits));
    clockLabel->setText(text(inspection.clock));
}

}  // namespace sorvane
