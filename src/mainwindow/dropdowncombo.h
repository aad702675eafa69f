#pragma once
// A pick-only list that tells when it is dropped down (mouse, F4, Alt+Down),
// before the popup opens. Every list that writes bytes is one of these.
//
// A wheel notch over a closed QComboBox picks the next item, even without focus:
// scrolling the window past a list would write a byte nobody picked. This list
// takes the wheel only while it has the keyboard focus (then a notch acts like an
// arrow key); otherwise the notch goes on to the page around it.

#include <QComboBox>
#include <QEvent>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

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
        setPlaceholderText(listed || storedValue.isEmpty() ? QString() : notInList(storedValue));
        setCurrentIndex(listed ? index : -1);
    }
    static QString notInList(const QString& storedValue) { return storedValue + QStringLiteral(" (not in list)"); }

    // Whether the items show an icon before their text (the room is kept from the
    // start, also while the icons are not drawn yet).
    enum class ItemIcons { None, Shown };

    // Makes the list as wide as the widest of `texts` needs: the longest item and
    // the placeholder of the longest value the field can hold. Only these are
    // measured, once per font: the items are not (many lists, many items, at
    // start-up).
    void reserveWidthFor(QStringList texts, ItemIcons icons = ItemIcons::None)
    {
        widestTexts_ = std::move(texts);
        iconRoom_ = icons == ItemIcons::Shown;
        reservedWidth_ = -1;
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);  // with no minimum: no item measured
        updateGeometry();
    }

    QSize sizeHint() const override { return widened(QComboBox::sizeHint()); }
    QSize minimumSizeHint() const override { return widened(QComboBox::minimumSizeHint()); }

signals:
    void droppedDown();

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            reservedWidth_ = -1;
        QComboBox::changeEvent(event);
    }

    void wheelEvent(QWheelEvent* event) override
    {
        if (hasFocus())
            QComboBox::wheelEvent(event);
        else
            event->ignore();
    }

private:
    QSize widened(QSize size) const
    {
        if (widestTexts_.isEmpty())
            return size;
        if (reservedWidth_ < 0) {
            int textWidth = 0;
            for (const QString& text : widestTexts_)
                textWidth = std::max(textWidth, fontMetrics().horizontalAdvance(text));
            if (iconRoom_)
                textWidth += iconSize().width() + iconGap;
            QStyleOptionComboBox option;
            initStyleOption(&option);
            reservedWidth_ =
                style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(textWidth, size.height()), this).width();
        }
        return {std::max(size.width(), reservedWidth_), size.height()};
    }

    static constexpr int iconGap = 4;  // between an item's icon and its text, as QComboBox draws it

    QStringList widestTexts_;
    bool iconRoom_ = false;
    mutable int reservedWidth_ = -1;
};

}  // namespace sorvane
