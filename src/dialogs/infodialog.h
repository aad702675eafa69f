#pragma once
// What the About, Legal Stuff, Thanks and Help dialogs share: a read-only text,
// an OK button that hides the dialog, a small fixed layout, and a place chosen
// only the first time the dialog is shown. They are not modal; after the first
// showing each reappears where the user left it.

#include <QDialog>
#include <QPoint>
#include <QStringList>

class QLabel;
class QPixmap;
class QPushButton;
class QTextEdit;

namespace sorvane {

class InfoDialog : public QDialog {
    Q_OBJECT
public:
    // Where the dialog goes the first time it is shown.
    enum class FirstPlace { OverMainWindow, OnDesktop };

    QTextEdit* textView;
    QPushButton* okButton;

    // The text, one memo line per entry.
    QStringList lines() const;

    void setVisible(bool visible) override;

    // The picture of the About and Thanks dialogs, 300 x 300 pixels.
    static QPixmap picturePixmap();

protected:
    InfoDialog(const QString& caption, FirstPlace firstPlace, QWidget* parent);

    // Call once the text view has its size.
    void setLines(const QStringList& lines);
    // The picture, unscaled, with its top-left corner at `topLeft`, behind every
    // other control.
    QLabel* addPicture(QPoint topLeft);

private:
    void hangWrappedLines();
    void placeFirstTime();

    FirstPlace firstPlace_;
    bool placed_ = false;
};

}  // namespace sorvane
