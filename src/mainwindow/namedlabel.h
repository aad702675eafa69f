#pragma once
// A label of a tab page, found by tests and styles through its object name.

#include <QLabel>
#include <QString>

namespace sorvane {

// What a label shows where there is no value (no image, or none in it).
inline constexpr const char* noValueText = "--";

// Texts are shown as they stand: a text from the image is never read as markup.
inline QLabel* namedLabel(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace sorvane
