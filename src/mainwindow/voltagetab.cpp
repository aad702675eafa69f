/*
 * Builds the Voltages page around one drop-down and ties it to the editor host: readMemoryVoltage
 * sets the list from the image, opening the list highlights the pattern bytes, and choosing an
 * item writes that pattern and tells the host. Every handler runs inside guarded with the host's
 * messages.
 */
#include "mainwindow/voltagetab.h"

#include <QGridLayout>
#include <QLabel>

#include "fields/voltage.h"
#include "image/layout.h"
#include "services/services.h"

namespace sorvane {

VoltageTab::VoltageTab(EditorHost& host, QWidget* parent)
    : QWidget(parent)
    , memoryVoltageCaption(new QLabel(QStringLiteral("Memory Voltage:"), this))
    , memoryVoltageList(new DropDownCombo(this))
    , host_(host)
{
    setObjectName(QStringLiteral("voltageTab"));
    memoryVoltageCaption->setObjectName(QStringLiteral("memoryVoltageCaption"));
    memoryVoltageList->setObjectName(QStringLiteral("memoryVoltageList"));
    // Items follow voltagePatterns in order, so a list index is both what readVoltage's result
    // selects and what writeVoltage is handed.
    for (const VoltagePattern& pattern : voltagePatterns)
        memoryVoltageList->addItem(fromImageText(pattern.name));
    // No selection and disabled until readMemoryVoltage finds a known pattern.
    memoryVoltageList->setCurrentIndex(-1);
    memoryVoltageList->setEnabled(false);
    memoryVoltageCaption->setBuddy(memoryVoltageList);

    auto* grid = new QGridLayout(this);
    grid->addWidget(memoryVoltageCaption, 0, 0);
    grid->addWidget(memoryVoltageList, 0, 1);
    grid->setColumnMinimumWidth(1, 110);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);

    connect(memoryVoltageList, &DropDownCombo::droppedDown, this, &VoltageTab::previewMemoryVoltage);
    // activated fires only on the user's choice, so the setCurrentIndex calls in readMemoryVoltage
    // never write back into the image.
    connect(memoryVoltageList, &QComboBox::activated, this, &VoltageTab::pickMemoryVoltage);
}

void VoltageTab::readMemoryVoltage()
{
    guarded(host_.messages(), [this] {
        // Disabled first, so every early way out below leaves it disabled.
        memoryVoltageList->setEnabled(false);
        const ByteStore& image = host_.image();
        if (!image.holds(memVoltPos, memVoltLen)) {
            memoryVoltageList->setCurrentIndex(-1);
            return;
        }
        if (const std::optional<int> pattern = readVoltage(image)) {
            memoryVoltageList->setEnabled(true);
            memoryVoltageList->setCurrentIndex(*pattern);
        }
        // Neither pattern: the list stays disabled and keeps its selection.
    });
}

void VoltageTab::previewMemoryVoltage()
{
    guarded(host_.messages(), [this] { host_.previewField(memVoltPos, memVoltLen); });
}

void VoltageTab::pickMemoryVoltage(int index)
{
    guarded(host_.messages(), [this, index] {
        writeVoltage(host_.image(), index);
        host_.fieldWritten();
    });
}

}  // namespace sorvane
