#include "mainwindow/timingtab.h"

#include <QGridLayout>
#include <QLabel>
#include <QVariant>

#include "image/layout.h"
#include "services/services.h"

namespace sorvane {

namespace {

constexpr int rowsPerColumn = 5;
constexpr char tagProperty[] = "Tag";

}  // namespace

TimingTab::TimingTab(EditorHost& host, QWidget* parent)
    : QWidget(parent)
    , host_(host)
{
    setObjectName(QStringLiteral("Timingtab"));

    // Two columns of five, each list with its caption to its left. The lists are
    // created in reading order, which is also their keyboard focus order.
    auto* grid = new QGridLayout(this);
    for (std::size_t i = 0; i < timings.size(); ++i) {
        const Timing& timing = timings[i];
        auto* list = new DropDownCombo(this);
        list->setObjectName(fromImageText(timing.list));
        for (int value = 0; value < timingItemCount(timing.part); ++value)
            list->addItem(QString::number(value));
        list->setCurrentIndex(-1);
        list->setProperty(tagProperty, timing.pos);

        auto* caption = new QLabel(fromImageText(timing.caption), this);
        caption->setBuddy(list);

        const int row = static_cast<int>(i) % rowsPerColumn;
        const int column = static_cast<int>(i) / rowsPerColumn * 3;  // label, list, gap
        grid->addWidget(caption, row, column);
        grid->addWidget(list, row, column + 1);
        lists[i] = list;
        captions[i] = caption;

        connect(list, &DropDownCombo::droppedDown, this, [this, list] { DropDown(list); });
        connect(list, &QComboBox::activated, this, [this, list, part = timing.part](int index) {
            switch (part) {
            case TimingPart::HighNibble: Nib1Click(list, index); break;
            case TimingPart::LowNibble: Nib2Click(list, index); break;
            case TimingPart::WholeByte: TimClick(list, index); break;
            }
        });
    }
    grid->setColumnMinimumWidth(1, 70);
    grid->setColumnMinimumWidth(2, 24);
    grid->setColumnMinimumWidth(4, 70);
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(rowsPerColumn, 1);

    ComboBox1 = lists[0];
    ComboBox2 = lists[1];
    ComboBox3 = lists[2];
    ComboBox4 = lists[3];
    ComboBox6 = lists[4];
    ComboBox7 = lists[5];
    ComboBox8 = lists[6];
    ComboBox9 = lists[7];
    ComboBox10 = lists[8];
    ComboBox11 = lists[9];
}

Pos TimingTab::tagOf(const DropDownCombo* list) { return list->property(tagProperty).toInt(); }

void TimingTab::gettimings()
{
    guarded(host_.messages(), [this] {
        const ByteStore& image = host_.image();
        for (std::size_t i = 0; i < timings.size(); ++i) {
            DropDownCombo* list = lists[i];
            // A byte beyond the end of the image shows no value and takes no input;
            // a whole byte above 64 has no item and shows none either.
            const std::optional<int> value = readTiming(image, tagOf(list), timings[i].part);
            list->setEnabled(value.has_value());
            list->selectValue(value.value_or(-1));
        }
    });
}

void TimingTab::DropDown(DropDownCombo* sender)
{
    guarded(host_.messages(), [this, sender] { host_.previewField(tagOf(sender), 1); });
}

void TimingTab::pick(DropDownCombo* sender, TimingPart part, int index)
{
    guarded(host_.messages(), [&] {
        writeTiming(host_.image(), host_.messages(), tagOf(sender), part, index);
        host_.fieldWritten();
    });
}

void TimingTab::Nib1Click(DropDownCombo* sender, int index) { pick(sender, TimingPart::HighNibble, index); }
void TimingTab::Nib2Click(DropDownCombo* sender, int index) { pick(sender, TimingPart::LowNibble, index); }
void TimingTab::TimClick(DropDownCombo* sender, int index) { pick(sender, TimingPart::WholeByte, index); }

}  // namespace sorvane
