/*
 * Builds the Boot page: a sign-on memo with a character count and an Apply button on the left, and
 * on the right two boot-flag check boxes and three lists (display time, message colour, TV mode).
 * `readBootSettings` fills every widget from the host's image, and a field outside the image is
 * disabled and empty. Check boxes write when toggled, lists write when an item is activated and
 * preview their byte when dropped down, and the memo writes only on Apply. Each read and write
 * runs inside `guarded` with the host's messages, and each write then tells the host through
 * `fieldWritten` or `refreshChangedMarks`.
 */
#include "mainwindow/boottab.h"

#include <algorithm>

#include <QCheckBox>
#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <initializer_list>
#include <string_view>

#include "fields/signon.h"
#include "image/layout.h"
#include "mainwindow/namedlabel.h"
#include "mainwindow/signonedit.h"
#include "mainwindow/undokeys.h"
#include "services/services.h"

namespace sorvane {

namespace {

// Shown as the character count while no sign-on text can be read.
constexpr const char* noCount = "-";
// 255, the largest one-byte value; each list reserves width for the text it would show for this
// value.
constexpr int largestStoredByte = 0xFF;

DropDownCombo* makeList(const char* name, QWidget* parent)
{
    auto* list = new DropDownCombo(parent);
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

QCheckBox* makeCheckBox(const char* name, const char* text, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// What each setting does, shown when the pointer rests on it or on its caption.
constexpr const char* bootMessagesTip =
    "Whether the card shows its boot messages and the sign-on text when the computer starts";
constexpr const char* softTvTip = "The soft setting of the card's TV output (bit 1 of the boot flags byte)";
constexpr const char* displayTimeTip = "How long the boot messages stay on the screen when the computer starts";
constexpr const char* messageColorTip = "The colour the boot messages are written in";
constexpr const char* tvModeTip = "The TV standard of the card's TV output: NTSC, PAL, PAL-M or PAL-N";
constexpr const char* signOnTip =
    "The OEM sign-on text the card shows when the computer starts: at most %1 characters, written by Apply";

// The same tip goes on every widget given, so a caption and its list show one text.
void setTip(const char* tip, std::initializer_list<QWidget*> widgets)
{
    for (QWidget* widget : widgets)
        widget->setToolTip(QString::fromLatin1(tip));
}

// A square of the colour with a thin dark edge, so that white and grey show on
// a light list too.
QIcon colorSwatch(const Rgb& color, QSize size)
{
    // `drawRect` with the rectangle shrunk by one pixel keeps the one-pixel edge inside the
    // pixmap; drawn on the full rectangle, its right and bottom lines would fall outside.
    QPixmap swatch(size);
    swatch.fill(QColor(color.red, color.green, color.blue));
    QPainter painter(&swatch);
    painter.setPen(QColor(64, 64, 64));
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    return QIcon(swatch);
}

// A TV mode code no item stands for, as the list names it.
QString tvCodeText(int code) { return QStringLiteral("Code %1").arg(code); }

// The name with the most characters.
std::string_view longestName(const auto& names)
{
    // Of names of equal length, the first is returned.
    return *std::max_element(names.begin(), names.end(),
                             [](std::string_view a, std::string_view b) { return a.size() < b.size(); });
}

// A list field outside the image: no item, no input.
void showNothing(DropDownCombo* list)
{
    list->setEnabled(false);
    list->selectValue(-1);
}

}  // namespace

BootTab::BootTab(EditorHost& host, const QString& decimalSeparator, QWidget* parent)
    : QWidget(parent)
    , bootMessagesCheckBox(makeCheckBox("bootMessagesCheckBox", "Display Boot Messages", this))
    , softTvCheckBox(makeCheckBox("softTvCheckBox", "Soft setting for TV", this))
    , displayTimeCaption(namedLabel("displayTimeCaption", "Display time:", this))
    , displayTimeList(makeList("displayTimeList", this))
    , messageColorCaption(namedLabel("messageColorCaption", "Message color:", this))
    , messageColorList(makeList("messageColorList", this))
    , tvModeCaption(namedLabel("tvModeCaption", "TV Mode:", this))
    , tvModeList(makeList("tvModeList", this))
    , host_(host)
{
    setObjectName(QStringLiteral("bootTab"));

    // Kept because `showDisplayTime` formats the stored time again on every read.
    separator_ = decimalSeparator.toStdString();
    // Item i shows i tenths, so an item's index equals the tenths it stands for, and
    // `showDisplayTime` selects the stored tenths directly as the index.
    for (int tenths = 0; tenths < displayTimeItemCount; ++tenths)
        displayTimeList->addItem(QString::fromStdString(displayTimeText(tenths, separator_)));
    // No item is shown until an image is read.
    displayTimeList->setCurrentIndex(-1);
    displayTimeList->setMaxVisibleItems(20);
    for (std::string_view name : messageColorNames)
        messageColorList->addItem(fromImageText(name));
    messageColorList->setCurrentIndex(0);
    // Every colour is visible at once when the list drops down.
    messageColorList->setMaxVisibleItems(static_cast<int>(messageColorNames.size()));
    for (const TvMode& mode : tvModes)
        tvModeList->addItem(fromImageText(mode.name));
    tvModeList->setCurrentIndex(-1);
    // Wide enough for the longest item and for the largest byte named "(not in list)".
    const QString largest = QString::number(largestStoredByte);
    displayTimeList->reserveWidthFor(
        {DropDownCombo::notInList(QString::fromStdString(displayTimeText(largestStoredByte, separator_)))});
    // `ItemIcons::Shown` keeps room for the swatch icons that `showEvent` adds later.
    messageColorList->reserveWidthFor({fromImageText(longestName(messageColorNames)), DropDownCombo::notInList(largest)},
                                      DropDownCombo::ItemIcons::Shown);
    tvModeList->reserveWidthFor({DropDownCombo::notInList(tvCodeText(largestStoredByte))});
    displayTimeCaption->setBuddy(displayTimeList);
    messageColorCaption->setBuddy(messageColorList);
    tvModeCaption->setBuddy(tvModeList);

    // The sign-on editor on the left, the five settings on the right.
    auto* layout = new QHBoxLayout(this);
    // Stretch 1 gives the memo all spare width while the settings keep their size.
    layout->addWidget(buildSignOnEditor(), 1);
    layout->addLayout(buildSettings());
    // Left to right: the memo and its button, then the settings top to bottom.
    setTabOrder(signOnEdit, applySignOnButton);
    setTabOrder(applySignOnButton, bootMessagesCheckBox);
    setTabOrder(bootMessagesCheckBox, softTvCheckBox);
    setTabOrder(softTvCheckBox, displayTimeList);
    setTabOrder(displayTimeList, messageColorList);
    setTabOrder(messageColorList, tvModeList);
    setTip(bootMessagesTip, {bootMessagesCheckBox});
    setTip(softTvTip, {softTvCheckBox});
    setTip(displayTimeTip, {displayTimeCaption, displayTimeList});
    setTip(messageColorTip, {messageColorCaption, messageColorList});
    setTip(tvModeTip, {tvModeCaption, tvModeList});
    // `%1` is filled with `signonLen`, the same limit `readSignOnText` gives `setMaxLength`.
    signOnEdit->setToolTip(QString::fromLatin1(signOnTip).arg(signonLen));
    // Nothing to edit before the first image is read.
    setEnabled(false);

    connect(bootMessagesCheckBox, &QCheckBox::toggled, this, &BootTab::writeBootMessagesFlag);
    connect(softTvCheckBox, &QCheckBox::toggled, this, &BootTab::writeSoftTvFlag);
    // Dropping a list down previews its field's one byte before anything is picked.
    connect(displayTimeList, &DropDownCombo::droppedDown, this, &BootTab::previewDisplayTime);
    connect(messageColorList, &DropDownCombo::droppedDown, this, &BootTab::previewMessageColor);
    connect(tvModeList, &DropDownCombo::droppedDown, this, &BootTab::previewTvMode);
    // `activated` comes only from the user, so the `selectValue` calls of the show methods write
    // nothing back.
    connect(displayTimeList, &QComboBox::activated, this, &BootTab::pickDisplayTime);
    connect(messageColorList, &QComboBox::activated, this, &BootTab::pickMessageColor);
    connect(tvModeList, &QComboBox::activated, this, &BootTab::pickTvMode);
    connect(signOnEdit, &SignOnEdit::clicked, this, &BootTab::seekSignOn);
    // The count is refreshed on each key release and on each read; `textChanged` only marks the
    // memo as edited.
    connect(signOnEdit, &SignOnEdit::keyReleased, this, &BootTab::updateCharCount);
    // `signOnEdited_` lets `readBootSettings` keep a memo whose unapplied text differs from the
    // image.
    connect(signOnEdit, &QPlainTextEdit::textChanged, this, [this] { signOnEdited_ = true; });
    connect(applySignOnButton, &QPushButton::clicked, this, &BootTab::applySignOn);
    // The note label takes space only while there is a note.
    connect(signOnEdit, &SignOnEdit::noteChanged, signOnNoteLabel, [this](const QString& note) {
        signOnNoteLabel->setText(note);
        signOnNoteLabel->setVisible(!note.isEmpty());
    });
}

void BootTab::showEvent(QShowEvent* event)
{
    // The colour swatches are drawn once, when the list is first seen, not when
    // the page is made.
    if (!swatchesDrawn_) {
        // Set first, so later shows skip the drawing; `msgColors` is indexed in step with
        // `messageColorNames` and the list's items.
        swatchesDrawn_ = true;
        for (std::size_t i = 0; i < messageColorNames.size(); ++i)
            messageColorList->setItemIcon(static_cast<int>(i), colorSwatch(msgColors[i], messageColorList->iconSize()));
    }
    QWidget::showEvent(event);
}

QLayout* BootTab::buildSettings()
{
    auto* grid = new QGridLayout;
    // The check boxes span both columns, each list sits beside its caption, and row 5 takes the
    // spare height so the rows stay at the top.
    grid->addWidget(bootMessagesCheckBox, 0, 0, 1, 2);
    grid->addWidget(softTvCheckBox, 1, 0, 1, 2);
    grid->addWidget(displayTimeCaption, 2, 0);
    grid->addWidget(displayTimeList, 2, 1);
    grid->addWidget(messageColorCaption, 3, 0);
    grid->addWidget(messageColorList, 3, 1);
    grid->addWidget(tvModeCaption, 4, 0);
    grid->addWidget(tvModeList, 4, 1);
    grid->setRowStretch(5, 1);
    return grid;
}

QWidget* BootTab::buildSignOnEditor()
{
    // The memo sits in a one-page tab widget, and that widget is what `readSignOnText` enables or
    // disables with the presence of a sign-on text.
    signOnTabs = new QTabWidget(this);
    signOnTabs->setObjectName(QStringLiteral("signOnTabs"));
    oemSignOnTab = new QWidget(signOnTabs);
    oemSignOnTab->setObjectName(QStringLiteral("oemSignOnTab"));
    signOnEdit = new SignOnEdit(oemSignOnTab);
    signOnEdit->setObjectName(QStringLiteral("signOnEdit"));
    // Ctrl+Z and its like are the window's Undo and Redo, one history for every edit.
    signOnEdit->setUndoRedoEnabled(false);
    sendUndoKeysToWindow(signOnEdit);
    charCountCaption = namedLabel("charCountCaption", "Chars:", oemSignOnTab);
    charCountLabel = namedLabel("charCountLabel", noCount, oemSignOnTab);
    signOnNoteLabel = namedLabel("signOnNoteLabel", "", oemSignOnTab);
    signOnNoteLabel->setWordWrap(true);
    // Hidden until `SignOnEdit` sends a non-empty note.
    signOnNoteLabel->hide();
    applySignOnButton = new QPushButton(QStringLiteral("Apply"), oemSignOnTab);
    applySignOnButton->setObjectName(QStringLiteral("applySignOnButton"));

    auto* below = new QHBoxLayout;
    below->addWidget(charCountCaption);
    below->addWidget(charCountLabel);
    below->addStretch(1);
    below->addWidget(applySignOnButton);
    auto* column = new QVBoxLayout(oemSignOnTab);
    column->addWidget(signOnEdit, 1);
    column->addLayout(below);
    column->addWidget(signOnNoteLabel);

    signOnTabs->addTab(oemSignOnTab, QStringLiteral("OEM Signon"));
    signOnTabs->setEnabled(false);
    return signOnTabs;
}

// ---- reading -------------------------------------------------------------------

void BootTab::readBootSettings()
{
    guarded(host_.messages(), [this] {
        setEnabled(true);
        // A memo that was edited and now differs from the image's text is kept, so a re-read does
        // not throw away typing that has not been applied.
        if (!signOnPending())
            readSignOnText();
        // A check box whose state changes raises `toggled`, which writes the same bit back and
        // moves the highlight to the flags byte.
        showBootFlag(bootMessagesCheckBox, BootFlag::BootMessages);
        showBootFlag(softTvCheckBox, BootFlag::SoftTv);
        showMessageColor();
        showDisplayTime();
        showTvMode();
    });
}

void BootTab::readSignOnText()
{
    const std::optional<std::string> text = sorvane::readSignOnText(host_.image());
    signOnTabs->setEnabled(text.has_value());
    signOnEdit->setMaxLength(signonLen);
    // The caret stays where it was, within the new text: after an undo the user
    // types on where they were.
    const int caret = signOnEdit->textCursor().position();
    signOnEdit->setMemoText(text ? memoTextFromSignOn(*text) : std::u16string());
    QTextCursor cursor = signOnEdit->textCursor();
    // `characterCount` includes the document's closing paragraph separator, so minus one is the
    // last caret position: a caret past a shorter new text goes to its end.
    cursor.setPosition(std::min(caret, signOnEdit->document()->characterCount() - 1));
    signOnEdit->setTextCursor(cursor);
    // Cleared after the memo is refilled, so a `textChanged` from the refill does not count as an
    // edit.
    signOnEdited_ = false;
    // With no text, the count shows "-" rather than a count over the limit.
    if (text)
        updateCharCount();
    else
        charCountLabel->setText(QString::fromLatin1(noCount));
}

bool BootTab::signOnPending() const
{
    // An unedited memo is never pending, which also spares reading the image.
    if (!signOnEdited_)
        return false;
    const std::optional<std::string> text = sorvane::readSignOnText(host_.image());
    // When the image has no sign-on text there is nothing to keep, so the memo is read again.
    return text && signOnEdit->memoText() != memoTextFromSignOn(*text);
}

void BootTab::showBootFlag(QCheckBox* box, BootFlag flag)
{
    const std::optional<bool> on = readBootFlag(host_.image(), flag);
    box->setEnabled(on.has_value());
    if (on) {
        // A change of state raises toggled, which writes the bit back.
        box->setChecked(*on);
    } else {
        // Blocked so that clearing the box of a field outside the image writes nothing.
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
}

void BootTab::showMessageColor()
{
    const std::optional<int> stored = readMessageColor(host_.image());
    if (!stored) {
        showNothing(messageColorList);
        return;
    }
    messageColorList->setEnabled(true);
    // 16 shows white with no item; 0 and above 16 leave the text's colour alone and
    // name the stored number.
    if (const std::optional<MessageColorShown> shown = messageColorShown(*stored)) {
        messageColorList->selectValue(shown->listIndex);
        // Only a colour that has a list item recolours the memo's text.
        setSignOnColor(shown->color);
    } else {
        messageColorList->selectValue(-1, QString::number(*stored));
    }
}

void BootTab::showDisplayTime()
{
    const std::optional<int> tenths = readDisplayTime(host_.image());
    if (!tenths) {
        showNothing(displayTimeList);
        return;
    }
    displayTimeList->setEnabled(true);
    // The stored tenths serve as the item index; the text is what the list shows when no item has
    // that index.
    displayTimeList->selectValue(*tenths, QString::fromStdString(displayTimeText(*tenths, separator_)));
}

void BootTab::showTvMode()
{
    const std::optional<int> code = readTvMode(host_.image());
    if (!code) {
        showNothing(tvModeList);
        return;
    }
    tvModeList->setEnabled(true);
    // Items were added in `tvModes` order, so the index found for the code is the list row; an
    // unknown code selects -1 and shows "Code n".
    const std::optional<int> index = tvModeIndex(*code);
    tvModeList->selectValue(index.value_or(-1), tvCodeText(*code));
}

void BootTab::setSignOnColor(const Rgb& color) { signOnEdit->setTextColor(QColor(color.red, color.green, color.blue)); }

// ---- writing -------------------------------------------------------------------

void BootTab::writeFlagOf(QCheckBox* box, BootFlag flag)
{
    guarded(host_.messages(), [&] {
        // Both flags live in the one byte at `bootFlagsPos`, so either box highlights that single
        // byte.
        writeBootFlag(host_.image(), flag, box->isChecked());
        host_.refreshChangedMarks();
        host_.highlightField(bootFlagsPos, 1, CaretMove::ToField);
    });
}

void BootTab::writeBootMessagesFlag() { writeFlagOf(bootMessagesCheckBox, BootFlag::BootMessages); }
void BootTab::writeSoftTvFlag() { writeFlagOf(softTvCheckBox, BootFlag::SoftTv); }

void BootTab::previewDisplayTime()
{
    guarded(host_.messages(), [this] { host_.previewField(dispTimePos, 1); });
}

void BootTab::previewMessageColor()
{
    guarded(host_.messages(), [this] { host_.previewField(msgColorPos, 1); });
}

void BootTab::previewTvMode()
{
    guarded(host_.messages(), [this] { host_.previewField(tvModePos, 1); });
}

void BootTab::pickDisplayTime(int index)
{
    guarded(host_.messages(), [this, index] {
        writeDisplayTime(host_.image(), index);
        host_.fieldWritten();
    });
}

void BootTab::pickMessageColor(int index)
{
    guarded(host_.messages(), [this, index] {
        writeMessageColor(host_.image(), index);
        host_.fieldWritten();
        // `msgColors` is indexed like the list, so the memo takes the picked colour at once; an
        // index from `activated` is always a real item.
        setSignOnColor(msgColors[static_cast<std::size_t>(index)]);
    });
}

void BootTab::pickTvMode(int index)
{
    guarded(host_.messages(), [this, index] {
        writeTvMode(host_.image(), index);
        host_.fieldWritten();
    });
}

// ---- the sign-on text ----------------------------------------------------------

void BootTab::seekSignOn()
{
    // A click into the memo highlights all `signonLen` bytes of the sign-on field and moves the
    // caret there.
    guarded(host_.messages(), [this] { host_.highlightField(signonPos, signonLen, CaretMove::ToField); });
}

void BootTab::updateCharCount()
{
    charCountLabel->setText(QStringLiteral("%1/%2").arg(signOnEdit->length()).arg(signonLen));
}

bool BootTab::applySignOn()
{
    // Returns whether the text was written, so a caller can tell a refused Apply from a done one.
    bool applied = false;
    guarded(host_.messages(), [&] {
        const std::optional<std::string> text = signOnFromMemoText(signOnEdit->memoText());
        if (!text) {
            host_.messages().show("The sign-on text holds a character that has no one-byte code; nothing was written.");
            return;
        }
        writeSignOnText(host_.image(), *text);
        applied = true;
        signOnEdited_ = false;  // the memo shows the bytes again: an undo may refill it
        host_.fieldWritten();
    });
    return applied;
}

}  // namespace sorvane
