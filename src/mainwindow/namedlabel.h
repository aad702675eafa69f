#pragma once
// A label of a tab page, found by tests and styles through its object name.

#include <QLabel>
#include <QString>

namespace sorvane {

// Texts are shown as they stand: a text from the image is never read as markup.
inline QLabel* namedLabel(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace sorvane
