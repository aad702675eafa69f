#pragma once
// The memo the OEM sign-on text is edited in: white (or the message colour) on
// black in a fixed-pitch font, like the boot screen. It holds at most as many
// characters as the field has bytes, a line break counting two (CR LF): typing
// past the limit is refused and a paste or a drop is cut at it. A character
// without a one-byte code cannot enter it, typed, pasted, dropped or composed by
// an input method; invisible ones (a zero-width space, a private-use character)
// are checked as well. Whatever is refused or cut is told by noteChanged, until
// the text changes.

#include <optional>
#include <string>

#include <QPlainTextEdit>

class QColor;

namespace sorvane {

class SignOnEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SignOnEdit(QWidget* parent = nullptr);

    void setMaxLength(int length) { maxLength_ = length; }
    int maxLength() const { return maxLength_; }
    // The characters the text takes in the field: a line break counts two.
    int length() const;

    // The text exactly as held, lines separated by '\n' (QPlainTextEdit::toPlainText
    // would turn a no-break space into a plain one).
    std::u16string memoText() const;
    void setMemoText(const std::u16string& text);

    void setTextColor(const QColor& color);

signals:
    void clicked();
    void keyReleased();
    // Input was refused or cut: `note` says why, in a short sentence; empty once
    // the text has changed since.
    void noteChanged(const QString& note);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Characters left for new text, counting the selection it would replace.
    int room() const;
    // Why `text` would not be taken whole: its first character without a one-byte
    // code, or the limit when it takes more than `room` characters; empty when it fits.
    QString refusal(const std::u16string& text, int room) const;
    // Whether every character has a one-byte code and the whole text fits; when
    // not, the note says why.
    bool takes(const std::u16string& text);
    void tell(const QString& reason);
    void forgetNoteOnChange();
    // Replaces the selection by `text` ('\n' for a line break) at the cursor.
    void insertMemoText(const std::u16string& text);

    int maxLength_;
    std::optional<std::u16string> textWhenTold_;  // the text when the note was given
};

}  // namespace sorvane
