#pragma once
// What the page tests do as the user and look at afterwards.

#include <QComboBox>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "image/bytestore.h"
#include "support/imagecontents.h"

namespace sorvane::test {

// What the user does with the mouse: open the list, click an item.
inline void pick(QComboBox* list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// The pointer resting on a widget: the tooltip it shows, if any.
inline QString hoverTip(QWidget* widget)
{
    QToolTip::hideText();
    const QPoint middle = widget->rect().center();
    QHelpEvent hover(QEvent::ToolTip, middle, widget->mapToGlobal(middle));
    QCoreApplication::sendEvent(widget, &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

inline std::vector<std::uint8_t> slice(const ByteStore& image, Pos pos, Pos len)
{
    return std::vector<std::uint8_t>(image.bytes().begin() + pos, image.bytes().begin() + pos + len);
}

// The image as loaded.
inline std::vector<std::uint8_t> loadedBytes(const ByteStore& image)
{
    return image.referenceCopy();
}

}  // namespace sorvane::test
