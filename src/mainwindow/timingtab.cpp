/*
 * Builds the Timings page from the `timings` table: each entry gets a drop-down list of items 0 up
 * to its item count, a caption label as the list's buddy, and its byte position stored on the list
 * as a property. The widgets go into a grid of five rows per column. readTimings fills every list
 * from the host's image; dropping a list down previews its byte, and picking an item writes it
 * through pick, chosen by the entry's part, then calls fieldWritten. Every host call runs inside
 * guarded with the host's messages.
 */
#include "mainwindow/timingtab.h"

#include <QGridLayout>
#include <QLabel>
#include <QVariant>

#include "image/layout.h"
#include "services/services.h"

namespace sorvane {

namespace {

constexpr int rowsPerColumn = 5;
constexpr int largestStoredByte = 0xFF;
// Property name under which each list keeps its byte position; fieldPosOf reads it back.
constexpr char fieldPosProperty[] = "fieldPos";

}  // namespace

TimingTab::TimingTab(EditorHost& host, QWidget* parent)
    : QWidget(parent)
    , host_(host)
{
    setObjectName(QStringLiteral("timingTab"));

    // Two columns of five, each list with its caption to its left. The lists are
    // created in reading order, which is also their keyboard focus order.
    auto* grid = new QGridLayout(this);
    for (std::size_t i = 0; i < timings.size(); ++i) {
        const Timing& timing = timings[i];
        auto* list = new DropDownCombo(this);
        list->setObjectName(fromImageText(timing.list));
        for (int value = 0; value < timingItemCount(timing.part); ++value)
            list->addItem(QString::number(value));
        // No item is selected until readTimings sets one.
        list->setCurrentIndex(-1);
        // Width is kept for the widest byte value shown as not in the list, so a stored value
        // without an item still fits.
        list->reserveWidthFor({DropDownCombo::notInList(QString::number(largestStoredByte))});
        list->setProperty(fieldPosProperty, timing.pos);

        auto* caption = new QLabel(fromImageText(timing.caption), this);
        caption->setBuddy(list);
        // What the timing is, on the list and on its caption alike.
        const QString meaning = fromImageText(timing.meaning);
        list->setToolTip(meaning);
        caption->setToolTip(meaning);

        const int row = static_cast<int>(i) % rowsPerColumn;
        // Each column group is caption, list, gap: entry 7 goes to row 2, caption in column 3,
        // list in column 4.
        const int column = static_cast<int>(i) / rowsPerColumn * 3;  // label, list, gap
        grid->addWidget(caption, row, column);
        grid->addWidget(list, row, column + 1);
        lists[i] = list;
        captions[i] = caption;

        // Each handler captures its own list, so the shared slots find the field through
        // fieldPosOf.
        connect(list, &DropDownCombo::droppedDown, this, [this, list] { previewTiming(list); });
        connect(list, &QComboBox::activated, this, [this, list, part = timing.part](int index) {
            switch (part) {
            case TimingPart::HighNibble: pickHighNibble(list, index); break;
            case TimingPart::LowNibble: pickLowNibble(list, index); break;
            case TimingPart::WholeByte: pickWholeByte(list, index); break;
            }
        });
    }
    grid->setColumnMinimumWidth(1, 70);
    grid->setColumnMinimumWidth(2, 24);
    grid->setColumnMinimumWidth(4, 70);
    // The stretch after the last column and row keeps the grid at the top left.
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(rowsPerColumn, 1);

    // These fixed indices take the table's first ten entries in order.
    trpList = lists[0];
    trrdList = lists[1];
    trcdrdList = lists[2];
    trcdwrList = lists[3];
    trasList = lists[4];
    tdplList = lists[5];
    tcdlrList = lists[6];
    trcList = lists[7];
    tfrcList = lists[8];
    tmrdList = lists[9];
}

Pos TimingTab::fieldPosOf(const DropDownCombo* list) { return list->property(fieldPosProperty).toInt(); }

void TimingTab::readTimings()
{
    guarded(host_.messages(), [this] {
        const ByteStore& image = host_.image();
        for (std::size_t i = 0; i < timings.size(); ++i) {
            DropDownCombo* list = lists[i];
            // A byte beyond the end of the image shows no value and takes no input;
            // a whole byte above 64 has no item and shows none either.
            const std::optional<int> value = readTiming(image, fieldPosOf(list), timings[i].part);
            list->setEnabled(value.has_value());
            // A missing value selects no item (-1) with an empty text.
            list->selectValue(value.value_or(-1), value ? QString::number(*value) : QString());
        }
    });
}

void TimingTab::previewTiming(DropDownCombo* sender)
{
    guarded(host_.messages(), [this, sender] { host_.previewField(fieldPosOf(sender), 1); });
}

void TimingTab::pick(DropDownCombo* sender, TimingPart part, int index)
{
    guarded(host_.messages(), [&] {
        writeTiming(host_.image(), host_.messages(), fieldPosOf(sender), part, index);
        host_.fieldWritten();
    });
}

void TimingTab::pickHighNibble(DropDownCombo* sender, int index) { pick(sender, TimingPart::HighNibble, index); }
void TimingTab::pickLowNibble(DropDownCombo* sender, int index) { pick(sender, TimingPart::LowNibble, index); }
void TimingTab::pickWholeByte(DropDownCombo* sender, int index) { pick(sender, TimingPart::WholeByte, index); }

}  // namespace sorvane
