#include "mainwindow/voltagetab.h"

#include <QGridLayout>
#include <QLabel>

#include "fields/voltage.h"
#include "image/layout.h"
#include "services/services.h"

namespace sorvane {

VoltageTab::VoltageTab(EditorHost& host, QWidget* parent)
    : QWidget(parent)
    , Label33(new QLabel(QStringLiteral("Memory Voltage:"), this))
    , ComboBox14(new DropDownCombo(this))
    , host_(host)
{
    setObjectName(QStringLiteral("Voltagestab"));
    Label33->setObjectName(QStringLiteral("Label33"));
    ComboBox14->setObjectName(QStringLiteral("ComboBox14"));
    for (const VoltagePattern& pattern : voltagePatterns)
        ComboBox14->addItem(fromImageText(pattern.name));
    ComboBox14->setCurrentIndex(-1);
    ComboBox14->setEnabled(false);
    Label33->setBuddy(ComboBox14);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label33, 0, 0);
    grid->addWidget(ComboBox14, 0, 1);
    grid->setColumnMinimumWidth(1, 110);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);

    connect(ComboBox14, &DropDownCombo::droppedDown, this, &VoltageTab::ComboBox14DropDown);
    connect(ComboBox14, &QComboBox::activated, this, &VoltageTab::ComboBox14Click);
}

void VoltageTab::getvoltages()
{
    guarded(host_.messages(), [this] {
        ComboBox14->setEnabled(false);
        const ByteStore& image = host_.image();
        if (!image.holds(memVoltPos, memVoltLen)) {
            ComboBox14->setCurrentIndex(-1);
            return;
        }
        if (const std::optional<int> pattern = readVoltage(image)) {
            ComboBox14->setEnabled(true);
            ComboBox14->setCurrentIndex(*pattern);
        }
        // Neither pattern: the list stays disabled and keeps its selection.
    });
}

void VoltageTab::ComboBox14DropDown()
{
    guarded(host_.messages(), [this] { host_.previewField(memVoltPos, memVoltLen); });
}

void VoltageTab::ComboBox14Click(int index)
{
    guarded(host_.messages(), [this, index] {
        writeVoltage(host_.image(), index);
        host_.fieldWritten();
    });
}

}  // namespace sorvane
