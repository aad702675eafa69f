#include "mainwindow/signonedit.h"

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

// Whether the text edit would insert the key's text: printing characters, and
// also the invisible ones (format and private-use characters, a character outside
// the Basic Multilingual Plane as a surrogate pair) that QPlainTextEdit takes.
bool insertsText(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    if (c.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse || c.isHighSurrogate() || c == u'\t';
}

// A character named in a reason: shown when it can be seen, always with its code.
QString charName(char32_t code)
{
    const QString shown = QString::fromUcs4(&code, 1);
    const QString number = QStringLiteral("U+%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
    const bool visible = !shown.isEmpty() && QChar::isPrint(code) && QChar::category(code) != QChar::Separator_Space;
    return visible ? QStringLiteral("\"%1\" (%2)").arg(shown, number) : number;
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
    connect(this, &QPlainTextEdit::textChanged, this, &SignOnEdit::forgetNoteOnChange);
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

QString SignOnEdit::refusal(const std::u16string& text, int room) const
{
    if (const std::optional<char32_t> code = firstCharWithoutByte(text))
        return QStringLiteral("Not taken: %1 has no one-byte code.").arg(charName(*code));
    if (memoTextLength(text) > room)
        return QStringLiteral("The sign-on text holds at most %1 characters (a line break takes 2).").arg(maxLength_);
    return {};
}

bool SignOnEdit::takes(const std::u16string& text)
{
    const QString reason = refusal(text, room());
    if (!reason.isEmpty())
        tell(reason);
    return reason.isEmpty();
}

void SignOnEdit::tell(const QString& reason)
{
    textWhenTold_ = memoText();
    emit noteChanged(reason);
}

// A composition redraws the text (textChanged) without changing it: the note
// goes only with a real change.
void SignOnEdit::forgetNoteOnChange()
{
    if (textWhenTold_ && memoText() != *textWhenTold_) {
        textWhenTold_.reset();
        emit noteChanged(QString());
    }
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
        if (takes(u"\n"))
            insertMemoText(u"\n");
        event->accept();
        return;
    }
    if (insertsText(*event) && !takes(event->text().toStdU16String())) {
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
    if (event->commitString().isEmpty() || takes(event->commitString().toStdU16String())) {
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
    // the whole paste is refused. Text past the limit is cut off.
    const QString reason = refusal(text, room());
    if (!firstCharWithoutByte(text))
        insertMemoText(cutMemoText(text, room()));
    if (!reason.isEmpty())
        tell(reason);
}

void SignOnEdit::insertMemoText(const std::u16string& text)
{
    QTextCursor cursor = textCursor();
    cursor.insertText(QString::fromStdU16String(text));
    setTextCursor(cursor);
    ensureCursorVisible();
}

}  // namespace sorvane
