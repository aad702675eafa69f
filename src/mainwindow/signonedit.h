#pragma once
// The memo the OEM sign-on text is edited in: white (or the message colour) on
// black in a fixed-pitch font, like the boot screen. It holds at most as many
// characters as the field has bytes, a line break counting two (CR LF): typing
// past the limit is refused and a paste is cut at it. A character without a
// one-byte code cannot enter it, typed or pasted.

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
    // Whether every character has a one-byte code and the whole text fits.
    bool fits(const std::u16string& text) const;
    // Replaces the selection by `text` ('\n' for a line break) at the cursor.
    void insertMemoText(const std::u16string& text);

    int maxLength_;
};

}  // namespace sorvane
