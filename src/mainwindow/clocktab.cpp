#include "mainwindow/clocktab.h"

#include <QGridLayout>
#include <QLabel>

#include "fields/clocks.h"
#include "image/layout.h"

namespace sorvane {

namespace {

DropDownCombo* makeClockList(const char* name, QWidget* parent)
{
    auto* list = new DropDownCombo(parent);
    list->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < clockItemCount; ++i)
        list->addItem(QString::fromStdString(clockItemText(i)));
    list->setCurrentIndex(-1);
    list->setMaxVisibleItems(20);
    return list;
}

QLabel* makeLabel(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

ClockTab::ClockTab(EditorHost& host, QWidget* parent)
    : QWidget(parent)
    , Label15(makeLabel("Label15", "Core", this))
    , Label16(makeLabel("Label16", "Memory", this))
    , Label17(makeLabel("Label17", "3D", this))
    , core3dcombo(makeClockList("core3dcombo", this))
    , mem3dcombo(makeClockList("mem3dcombo", this))
    , Label20(makeLabel("Label20", "--", this))
    , host_(host)
{
    setObjectName(QStringLiteral("clocktab"));

    // Headings above the lists, the row caption to their left, the DDR rate to the right.
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label15, 0, 1);
    grid->addWidget(Label16, 0, 2);
    grid->addWidget(Label17, 1, 0);
    grid->addWidget(core3dcombo, 1, 1);
    grid->addWidget(mem3dcombo, 1, 2);
    grid->addWidget(Label20, 1, 3);
    Label17->setBuddy(core3dcombo);
    grid->setColumnMinimumWidth(1, 110);
    grid->setColumnMinimumWidth(2, 110);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(2, 1);

    connect(core3dcombo, &DropDownCombo::droppedDown, this, &ClockTab::core3dcomboDropDown);
    connect(mem3dcombo, &DropDownCombo::droppedDown, this, &ClockTab::mem3dcomboDropDown);
    connect(core3dcombo, &QComboBox::activated, this, &ClockTab::core3dcomboClick);
    connect(mem3dcombo, &QComboBox::activated, this, &ClockTab::mem3dcomboClick);
}

std::optional<int> ClockTab::showClock(DropDownCombo* list, Pos clockPos)
{
    const ByteStore& image = host_.image();
    const bool inside = clockFieldInside(image, clockPos);
    const std::optional<int> mhz = inside ? readClock(image, clockPos) : std::nullopt;
    list->setEnabled(inside);
    // A stored clock no item stands for gives an index outside the list: no item.
    list->selectValue(mhz ? indexFromClock(*mhz) : -1);
    return mhz;
}

void ClockTab::getclockrates()
{
    guarded(host_.messages(), [this] {
        showClock(core3dcombo, coreClockPos);
        const std::optional<int> memory = showClock(mem3dcombo, memClockPos);
        // The raw stored value, not the clock of the item shown.
        Label20->setText(memory ? QString::fromStdString(ddrText(*memory)) : QStringLiteral("--"));
    });
}

void ClockTab::core3dcomboDropDown()
{
    guarded(host_.messages(), [this] { host_.previewField(coreClockPos, clockLen); });
}

void ClockTab::mem3dcomboDropDown()
{
    guarded(host_.messages(), [this] { host_.previewField(memClockPos, clockLen); });
}

void ClockTab::core3dcomboClick(int index)
{
    guarded(host_.messages(), [this, index] {
        writeClock(host_.image(), coreClockPos, index);
        host_.fieldWritten();
    });
}

void ClockTab::mem3dcomboClick(int index)
{
    guarded(host_.messages(), [this, index] {
        writeClock(host_.image(), memClockPos, index);
        Label20->setText(QString::fromStdString(ddrText(clockFromIndex(index))));
        host_.fieldWritten();
    });
}

}  // namespace sorvane
