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
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>
#include <QtMath>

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
        updateGeometry();
    }

    QSize sizeHint() const override { return widestTexts_.isEmpty() ? QComboBox::sizeHint() : reservedSize(); }
    QSize minimumSizeHint() const override
    {
        return widestTexts_.isEmpty() ? QComboBox::minimumSizeHint() : reservedSize();
    }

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
    // The size QComboBox gives with the policy AdjustToMinimumContentsLengthWithIcon
    // and no minimum length (no item measured: the placeholder, and the height of a
    // line or an icon), widened to the reserved texts. Computed here: setting that
    // policy makes the list's popup at once.
    QSize reservedSize() const
    {
        const QFontMetrics metrics = fontMetrics();
        const int lineHeight = std::max(qCeil(QFontMetricsF(metrics).height()), 14) + 2;
        const int placeholderWidth = placeholderText().isEmpty() ? 0 : metrics.boundingRect(placeholderText()).width();
        const QSize size = styledSize({placeholderWidth, std::max(lineHeight, iconSize().height() + 2)});
        if (reservedWidth_ < 0) {
            int textWidth = 0;
            for (const QString& text : widestTexts_)
                textWidth = std::max(textWidth, metrics.horizontalAdvance(text));
            if (iconRoom_)
                textWidth += iconSize().width() + iconGap;
            reservedWidth_ = styledSize({textWidth, size.height()}).width();
        }
        return {std::max(size.width(), reservedWidth_), size.height()};
    }

    // A content size with the style's frame, arrow and margins around it.
    QSize styledSize(QSize content) const
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, this);
    }

    static constexpr int iconGap = 4;  // between an item's icon and its text, as QComboBox draws it

    QStringList widestTexts_;
    bool iconRoom_ = false;
    mutable int reservedWidth_ = -1;
};

}  // namespace sorvane
