#include "mainwindow/signonedit.h"

#include <algorithm>

#include <QColor>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "fields/signon.h"
#include "image/layout.h"

namespace sorvane {

namespace {

constexpr int fontPixelSize = 12;

// QTextCursor::selectedText() separates lines with U+2029.
std::u16string selectedMemoText(const QTextCursor& cursor)
{
    return normalizeLineBreaks(cursor.selectedText().toStdU16String());
}

bool allHaveBytes(const std::u16string& text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u'\n' || byteFromMemoChar(c); });
}

}  // namespace

SignOnEdit::SignOnEdit(QWidget* parent)
    : QPlainTextEdit(parent)
    , maxLength_(signonLen)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(fontPixelSize);
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    setTextColor(Qt::white);
}

int SignOnEdit::length() const { return memoTextLength(memoText()); }

std::u16string SignOnEdit::memoText() const
{
    std::u16string text;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin())
            text += u'\n';
        text += block.text().toStdU16String();
    }
    return text;
}

void SignOnEdit::setMemoText(const std::u16string& text) { setPlainText(QString::fromStdU16String(text)); }

void SignOnEdit::setTextColor(const QColor& color)
{
    // The same look whether the memo can take input or not.
    QPalette colors = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, QPalette::Base, Qt::black);
        colors.setColor(group, QPalette::Text, color);
    }
    setPalette(colors);
}

int SignOnEdit::room() const { return maxLength_ - length() + memoTextLength(selectedMemoText(textCursor())); }

bool SignOnEdit::fits(const std::u16string& text) const
{
    return allHaveBytes(text) && memoTextLength(text) <= room();
}

void SignOnEdit::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (lineBreak) {
        // Every kind of Enter makes a plain line break (CR LF in the field).
        if (fits(u"\n"))
            insertMemoText(u"\n");
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool typing = !text.isEmpty() && (text.front().isPrint() || text.front() == u'\t') &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (typing && !fits(text.toStdU16String())) {
        event->accept();  // refused: past the limit, or a character without a byte
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SignOnEdit::keyReleaseEvent(QKeyEvent* event)
{
    QPlainTextEdit::keyReleaseEvent(event);
    emit keyReleased();
}

void SignOnEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void SignOnEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString().isEmpty() || fits(event->commitString().toStdU16String())) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The composition goes on; the text it would commit is refused.
    QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&withoutCommit);
}

bool SignOnEdit::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void SignOnEdit::insertFromMimeData(const QMimeData* source)
{
    const std::u16string text = normalizeLineBreaks(source->text().toStdU16String());
    // A character without a one-byte code would be written as some other byte:
    // the whole paste is refused.
    if (!allHaveBytes(text))
        return;
    insertMemoText(cutMemoText(text, room()));
}

void SignOnEdit::insertMemoText(const std::u16string& text)
{
    QTextCursor cursor = textCursor();
    cursor.insertText(QString::fromStdU16String(text));
    setTextCursor(cursor);
    ensureCursorVisible();
}

}  // namespace sorvane
