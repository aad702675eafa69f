#pragma once
// The Boot Settings page: whether the boot messages are displayed, the soft
// setting for TV, the message colour, the display time and the TV mode, each
// written into the image at once; and the OEM sign-on text, edited in a memo and
// written only by its Apply button.

#include <QString>
#include <QWidget>

#include <string>

#include "fields/boot.h"
#include "mainwindow/dropdowncombo.h"
#include "mainwindow/editorhost.h"

class QCheckBox;
class QLabel;
class QLayout;
class QPushButton;
class QTabWidget;

namespace sorvane {

class SignOnEdit;

class BootTab : public QWidget {
    Q_OBJECT
public:
    // The display times are written with `decimalSeparator` (the locale's, read
    // once at start-up).
    BootTab(EditorHost& host, const QString& decimalSeparator, QWidget* parent = nullptr);

    // Enables the page, reads the sign-on text (unless one typed is not applied
    // yet: that stays), then the boot flags, the colour, the display time and the
    // TV mode. A check box whose state changes writes its bit back (the same byte);
    // nothing else is written. A list keeps what it showed for a value it has no
    // item for.
    void readBootSettings();
    // Fills the memo and the counter from the image; an edit not applied is lost.
    void readSignOnText();
    // Whether the memo holds text typed but not applied: edited since it was last
    // filled from the image, and other than the text the image holds (typing and
    // deleting back to the same text leaves nothing pending).
    bool signOnPending() const;

    // Write the box's bit of the boot flags byte, the other bits as they are now.
    void writeBootMessagesFlag();
    void writeSoftTvFlag();

    // Highlight the field's byte in the hex window.
    void previewDisplayTime();
    void previewMessageColor();
    void previewTvMode();
    // Write the picked item.
    void pickDisplayTime(int index);
    void pickMessageColor(int index);
    void pickTvMode(int index);

    // Highlights the sign-on field and moves the hex caret to it.
    void seekSignOn();
    // Shows the memo's length in the counter.
    void updateCharCount();
    // Clears the field and writes the memo's text into it; a text with a
    // character that has no one-byte code is reported and writes nothing. True
    // when the text was written.
    bool applySignOn();

    QCheckBox* bootMessagesCheckBox;  // "Display Boot Messages"
    QCheckBox* softTvCheckBox;        // "Soft setting for TV"
    QLabel* displayTimeCaption;
    DropDownCombo* displayTimeList;
    QLabel* messageColorCaption;
    DropDownCombo* messageColorList;
    QLabel* tvModeCaption;
    DropDownCombo* tvModeList;
    QTabWidget* signOnTabs;
    QWidget* oemSignOnTab;
    SignOnEdit* signOnEdit;
    QLabel* charCountCaption;  // "Chars:"
    QLabel* charCountLabel;
    QLabel* signOnNoteLabel;  // why the last input was not taken, until the text changes
    QPushButton* applySignOnButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLayout* buildSettings();
    QWidget* buildSignOnEditor();
    // Sets the box from the image; a byte outside the image clears the box and
    // disables it without writing.
    void showBootFlag(QCheckBox* box, BootFlag flag);
    void writeFlagOf(QCheckBox* box, BootFlag flag);
    void showMessageColor();
    void showDisplayTime();
    void showTvMode();
    void setSignOnColor(const Rgb& color);

    EditorHost& host_;
    bool swatchesDrawn_ = false;
    bool signOnEdited_ = false;  // the memo changed since it was filled from the image
    std::string separator_;  // the locale's decimal separator, for the display times
};

}  // namespace sorvane
