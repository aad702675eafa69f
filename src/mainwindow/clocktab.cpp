#include "mainwindow/clocktab.h"

#include <QGridLayout>
#include <QLabel>
#include <QStringList>
#include <QStringListModel>

#include "fields/clocks.h"
#include "image/layout.h"
#include "mainwindow/namedlabel.h"

namespace sorvane {

namespace {

constexpr int largestStoredClock = 0xFFFF;  // two bytes

// The items of both lists, made once from the table. Each list shows them through
// a model of its own that shares the one list of texts: nothing is made per item.
const QStringList& clockItemTexts()
{
    static const QStringList texts = [] {
        QStringList made;
        made.reserve(clockItemCount);
        for (int i = 0; i < clockItemCount; ++i)
            made.append(QString::fromStdString(clockItemText(i)));
        return made;
    }();
    return texts;
}

DropDownCombo* makeClockList(const char* name, QWidget* parent)
{
    auto* list = new DropDownCombo(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setModel(new QStringListModel(clockItemTexts(), list));
    list->setCurrentIndex(-1);
    list->setMaxVisibleItems(20);
    list->reserveWidthFor({DropDownCombo::notInList(QString::fromStdString(clockText(largestStoredClock)))});
    return list;
}

}  // namespace

ClockTab::ClockTab(EditorHost& host, QWidget* parent)
    : QWidget(parent)
    , coreCaption(namedLabel("coreCaption", "Core", this))
    , memoryCaption(namedLabel("memoryCaption", "Memory", this))
    , threeDCaption(namedLabel("threeDCaption", "3D", this))
    , coreClockList(makeClockList("coreClockList", this))
    , memoryClockList(makeClockList("memoryClockList", this))
    , memoryRateLabel(namedLabel("memoryRateLabel", noValueText, this))
    , host_(host)
{
    setObjectName(QStringLiteral("clockTab"));

    // Headings above the lists, the row caption to their left, the DDR rate to the right.
    auto* grid = new QGridLayout(this);
    grid->addWidget(coreCaption, 0, 1);
    grid->addWidget(memoryCaption, 0, 2);
    grid->addWidget(threeDCaption, 1, 0);
    grid->addWidget(coreClockList, 1, 1);
    grid->addWidget(memoryClockList, 1, 2);
    grid->addWidget(memoryRateLabel, 1, 3);
    threeDCaption->setBuddy(coreClockList);
    grid->setColumnMinimumWidth(1, 110);
    grid->setColumnMinimumWidth(2, 110);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(2, 1);

    connect(coreClockList, &DropDownCombo::droppedDown, this, &ClockTab::previewCoreClock);
    connect(memoryClockList, &DropDownCombo::droppedDown, this, &ClockTab::previewMemoryClock);
    connect(coreClockList, &QComboBox::activated, this, &ClockTab::pickCoreClock);
    connect(memoryClockList, &QComboBox::activated, this, &ClockTab::pickMemoryClock);
}

std::optional<int> ClockTab::showClock(DropDownCombo* list, Pos clockPos)
{
    const ByteStore& image = host_.image();
    const bool inside = clockFieldInside(image, clockPos);
    const std::optional<int> mhz = inside ? readClock(image, clockPos) : std::nullopt;
    list->setEnabled(inside);
    // A stored clock no item stands for gives an index outside the list: no item.
    list->selectValue(mhz ? indexFromClock(*mhz) : -1, mhz ? QString::fromStdString(clockText(*mhz)) : QString());
    return mhz;
}

void ClockTab::readClockRates()
{
    guarded(host_.messages(), [this] {
        showClock(coreClockList, coreClockPos);
        const std::optional<int> memory = showClock(memoryClockList, memClockPos);
        // The raw stored value, not the clock of the item shown.
        memoryRateLabel->setText(memory ? QString::fromStdString(ddrText(*memory)) : QString::fromLatin1(noValueText));
    });
}

void ClockTab::previewCoreClock()
{
    guarded(host_.messages(), [this] { host_.previewField(coreClockPos, clockLen); });
}

void ClockTab::previewMemoryClock()
{
    guarded(host_.messages(), [this] { host_.previewField(memClockPos, clockLen); });
}

void ClockTab::pickCoreClock(int index)
{
    guarded(host_.messages(), [this, index] {
        writeClock(host_.image(), coreClockPos, index);
        host_.fieldWritten();
    });
}

void ClockTab::pickMemoryClock(int index)
{
    guarded(host_.messages(), [this, index] {
        writeClock(host_.image(), memClockPos, index);
        memoryRateLabel->setText(QString::fromStdString(ddrText(clockFromIndex(index))));
        host_.fieldWritten();
    });
}

}  // namespace sorvane
