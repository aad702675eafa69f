#include "hexview/hexwindow.h"

#include <QAction>
#include <QByteArray>
#include <QActionGroup>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSettings>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "fields/comparison.h"
#include "fields/valueinspector.h"
#include "hexview/rowwidth.h"
#include "hexview/valueinspectorview.h"
#include "image/imageops.h"
#include "mainwindow/placement.h"
#include "mainwindow/longwork.h"
#include "services/services.h"

namespace sorvane {

namespace {

// A typed text as a message quotes it: at most 40 characters.
QString shortened(const QString& text)
{
    constexpr qsizetype longest = 40;
    return text.size() <= longest ? text : text.left(longest) + QStringLiteral("\u2026");
}

QString byteCountText(qint64 n) { return n == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(n); }

// The user's choices of the window, kept for the next session as the recent files are.
constexpr const char* inspectorShownKey = "hexWindow/valueInspectorShown";
constexpr const char* bytesPerRowKey = "hexWindow/bytesPerRow";

template <class T>
T storedSetting(const char* key, T byDefault)
{
    return QSettings().value(QString::fromLatin1(key), QVariant::fromValue(byDefault)).template value<T>();
}

// Written only when it changes: writing the settings file waits for the disk.
template <class T>
void keepSetting(const char* key, T value, T byDefault)
{
    if (storedSetting(key, byDefault) != value)
        QSettings().setValue(QString::fromLatin1(key), QVariant::fromValue(value));
}

QString bytesPerRowText(int choice)
{
    switch (choice) {
    case autoBytesPerRow: return QStringLiteral("&Auto");
    case 16: return QStringLiteral("1&6");
    default: return QStringLiteral("&%1").arg(choice);
    }
}

}  // namespace

HexWindow::HexWindow(ByteStore& image, Clipboard& clipboard, Messages& messages, QWidget* parent)
    : QWidget(parent, Qt::Window), image_(image), clipboard_(clipboard), messages_(messages), longWork_(runWithProgress)
{
    setWindowTitle(QStringLiteral("HexView"));

    hexEditor = new HexEditor(image_, this);
    hexEditor->setEnabled(false);
    // The status bar's line is the caret's alone: its position, byte and word.
    statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    statusBar->setFixedHeight(26);
    buildNoteBar();

    // A main window of its own inside this one, so the inspector docks to the view.
    viewArea_ = new QMainWindow(this);
    viewArea_->setWindowFlags(Qt::Widget);  // the constructor makes it a window of its own
    viewArea_->setCentralWidget(hexEditor);
    buildInspector();
    buildViewMenu();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(viewArea_, 1);
    layout->addWidget(noteBar);
    layout->addWidget(statusBar);

    buildContextMenu();
    // A click, a typed character and a released key all bring the status bar up to date.
    const auto update = [this] { guarded(messages_, [this] { updateStatusBar(); }); };
    connect(hexEditor, &HexEditor::clicked, this, update);
    connect(hexEditor, &HexEditor::keyPressed, this, update);
    connect(hexEditor, &HexEditor::keyReleased, this, update);
    hexEditor->setDrawCellHook(
        [this](int col, int row, Pos, CellColors& colors) { colorMarkedCell(col, row, colors); });

    // The row width follows the view's own width, which the inspector shares when docked beside it.
    hexEditor->installEventFilter(this);

    // Narrow enough for one byte per row, never so narrow that the row rule refuses.
    setMinimumWidth(rowRuleGutter + 2 * rowRuleByteWidth);
    resize(408, 504);
}

void HexWindow::buildNoteBar()
{
    // A line of its own above the status bar: a note on a search or a jump at the
    // left, the selection's length and the typing mode at the right. Each label
    // keeps its place: a note neither covers the caret's text nor moves it.
    noteBar = new QWidget(this);
    auto* line = new QHBoxLayout(noteBar);
    line->setContentsMargins(6, 2, 6, 2);
    line->setSpacing(12);
    searchNoteLabel = new QLabel(noteBar);
    // A note longer than the line is cut rather than widening the window.
    searchNoteLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    selectionLabel = new QLabel(noteBar);
    modeLabel = new QLabel(QStringLiteral("OVR"), noteBar);
    line->addWidget(searchNoteLabel, 1);
    line->addWidget(selectionLabel);
    line->addWidget(modeLabel);
}

void HexWindow::buildContextMenu()
{
    contextMenu = new QMenu(this);
    // An item of the menu that runs `command`; with `keys`, they work wherever the
    // focus is inside the window, menu open or not.
    const auto addItem = [this](QMenu* menu, const QString& text, const QKeySequence& keys, auto command) {
        QAction* action = menu->addAction(text);
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
        }
        connect(action, &QAction::triggered, this, [this, command] { guarded(messages_, [this, command] { command(this); }); });
        return action;
    };

    // Editing: the selection and the clipboard.
    cutAction = addItem(contextMenu, QStringLiteral("Cut"), QKeySequence::Cut, std::mem_fn(&HexWindow::cutSelection));
    const auto copyAs = [](CopyForm form) { return [form](HexWindow* w) { w->copySelection(form); }; };
    copyAsHexAction = addItem(contextMenu, QStringLiteral("Copy as HEX"), QKeySequence::Copy, copyAs(CopyForm::Hex));
    copyAsAsciiAction = addItem(contextMenu, QStringLiteral("Copy as ASCII"), {}, copyAs(CopyForm::Characters));
    copyAsMenu = contextMenu->addMenu(QStringLiteral("Copy As"));
    copyAsSpacedHexAction = addItem(copyAsMenu, QStringLiteral("Hex with Spaces"), {}, copyAs(CopyForm::SpacedHex));
    copyAsCArrayAction = addItem(copyAsMenu, QStringLiteral("C Array"), {}, copyAs(CopyForm::CArray));
    copyAsPlainTextAction = addItem(copyAsMenu, QStringLiteral("Plain Text"), {}, copyAs(CopyForm::PlainText));
    pasteAction = addItem(contextMenu, QStringLiteral("Paste"), QKeySequence::Paste, std::mem_fn(&HexWindow::paste));
    contextMenu->addSeparator();
    selectAllAction = addItem(contextMenu, QStringLiteral("Select All"), QKeySequence::SelectAll,
                              [](HexWindow* w) { w->hexEditor->selectAll(); w->updateStatusBar(); });
    contextMenu->addSeparator();

    // The window's commands. Further window actions (finding the next hit) are
    // appended below these, with addItem, so their keys work in the whole window.
    searchAction = addItem(contextMenu, QStringLiteral("Search..."), QKeySequence::Find, std::mem_fn(&HexWindow::showSearch));
    searchAction->setEnabled(false);
    goToOffsetAction = addItem(contextMenu, QStringLiteral("Go to offset..."), QKeySequence(Qt::CTRL | Qt::Key_G),
                               std::mem_fn(&HexWindow::goToOffset));
    // The results window does their work; it adds them to the search windows too.
    findNextAction = contextMenu->addAction(QStringLiteral("Find Next"));
    findNextAction->setShortcut(QKeySequence(Qt::Key_F3));
    findPreviousAction = contextMenu->addAction(QStringLiteral("Find Previous"));
    findPreviousAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    for (QAction* action : {findNextAction, findPreviousAction}) {
        action->setEnabled(false);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    nextDifferenceAction = addItem(contextMenu, QStringLiteral("Next Difference"), QKeySequence(Qt::ALT | Qt::Key_Down),
                                   [](HexWindow* w) { w->jumpToDifference(true); });
    previousDifferenceAction = addItem(contextMenu, QStringLiteral("Previous Difference"),
                                       QKeySequence(Qt::ALT | Qt::Key_Up), [](HexWindow* w) { w->jumpToDifference(false); });
    nextDifferenceAction->setEnabled(false);
    previousDifferenceAction->setEnabled(false);

    updateEditActions();
    hexEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(hexEditor, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        updateEditActions();
        contextMenu->popup(hexEditor->viewport()->mapToGlobal(at));
    });
}

void HexWindow::updateEditActions()
{
    cutAction->setEnabled(image_.insertMode() && hexEditor->hasSelection());
}

void HexWindow::buildInspector()
{
    inspectorDock = new QDockWidget(QStringLiteral("Value Inspector"), viewArea_);
    inspectorDock->setObjectName(QStringLiteral("valueInspector"));
    inspector = new ValueInspectorView;
    // In a window narrower than the readings they scroll rather than widen it.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(inspector);
    inspectorDock->setWidget(scroll);
    viewArea_->addDockWidget(Qt::BottomDockWidgetArea, inspectorDock);
    if (!storedSetting(inspectorShownKey, true))
        inspectorDock->hide();
    connect(inspectorDock, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown)
            guarded(messages_, [this] { updateInspector(); });
    });
}

void HexWindow::buildViewMenu()
{
    menuBar = new QMenuBar(this);
    viewMenu = menuBar->addMenu(QStringLiteral("&View"));
    // The dock's own action: it also follows the dock's close button.
    inspectorAction = inspectorDock->toggleViewAction();
    inspectorAction->setText(QStringLiteral("&Value Inspector"));
    viewMenu->addAction(inspectorAction);
    // What the user chose: the menu item, or the dock's own close button (below).
    // The dock also hides when the window closes or goes, which is no choice.
    connect(inspectorAction, &QAction::triggered, this,
            [](bool shown) { keepSetting(inspectorShownKey, shown, true); });
    inspectorDock->installEventFilter(this);

    QMenu* rowMenu = viewMenu->addMenu(QStringLiteral("&Bytes per Row"));
    auto* group = new QActionGroup(this);
    for (std::size_t i = 0; i < bytesPerRowChoices.size(); ++i) {
        const int choice = bytesPerRowChoices[i];
        QAction* action = rowMenu->addAction(bytesPerRowText(choice));
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, choice] { guarded(messages_, [this, choice] { chooseBytesPerRow(choice); }); });
        bytesPerRowActions[i] = action;
    }
    bytesPerRowChoice_ = sorvane::bytesPerRowChoice(storedSetting(bytesPerRowKey, autoBytesPerRow));
    const auto* chosen = std::find(bytesPerRowChoices.begin(), bytesPerRowChoices.end(), bytesPerRowChoice_);
    bytesPerRowActions[static_cast<std::size_t>(chosen - bytesPerRowChoices.begin())]->setChecked(true);
}

void HexWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    guarded(messages_, [this] { fitMarksToImage(); });
}

bool HexWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The layout has already given the view its new size.
    if (watched == hexEditor && event->type() == QEvent::Resize)
        guarded(messages_, [this] { updateBytesPerRow(); });
    // The dock's close button: the user hides the inspector.
    if (watched == inspectorDock && event->type() == QEvent::Close)
        keepSetting(inspectorShownKey, false, true);
    return QWidget::eventFilter(watched, event);
}

void HexWindow::fitMarksToImage()
{
    const Pos n = hexEditor->byteCount();
    const std::int64_t left = std::int64_t{n} - fieldRange_.pos;
    fieldRange_.count = static_cast<Pos>(std::clamp<std::int64_t>(left, 0, fieldRange_.count));
    hitMarks_.resize(n);
}

void HexWindow::updateBytesPerRow()
{
    hexEditor->setBytesPerRow(bytesPerRowFor(bytesPerRowChoice_, hexEditor->width()));
}

void HexWindow::chooseBytesPerRow(int choice)
{
    bytesPerRowChoice_ = sorvane::bytesPerRowChoice(choice);
    for (std::size_t i = 0; i < bytesPerRowChoices.size(); ++i)
        bytesPerRowActions[i]->setChecked(bytesPerRowChoices[i] == bytesPerRowChoice_);
    keepSetting(bytesPerRowKey, bytesPerRowChoice_, autoBytesPerRow);
    updateBytesPerRow();
    emit wantedWidthChanged();
}

int HexWindow::wantedWidth() const
{
    if (bytesPerRowChoice_ == autoBytesPerRow)
        return hexWindowWidth;
    // The view spans the window but for an inspector docked beside it.
    const int around = hexEditor->isVisible() ? width() - hexEditor->width() : 0;
    return std::max(hexWindowWidth, hexEditor->widthForWholeRow(bytesPerRowChoice_) + around);
}

void HexWindow::updateInspector()
{
    if (inspectorDock->isVisible())
        inspector->showInspection(inspect(image_, hexEditor->caretPosition()));
}

void HexWindow::updateStatusBar()
{
    const Pos n = hexEditor->byteCount();
    updateModeAndSelection();
    const Pos a = hexEditor->caretPosition();
    if (a != searchNotePos_)
        searchNoteLabel->clear();
    updateInspector();
    // A move of the caret alone changes no byte.
    if (image_.writeCount() != writesShown_) {
        writesShown_ = image_.writeCount();
        emit writtenBytesShown();
    }
    if (n == 0)
        return;
    if (a >= n) {
        // The append position of insert mode holds no byte yet.
        statusBar->showMessage(QStringLiteral("Position: ") + hexEditor->positionText(a));
        return;
    }
    const int b = hexEditor->readByte(a);
    QString text = QStringLiteral("Position: ") + hexEditor->positionText(a) + QStringLiteral("  Byte : ") +
                   QString::number(b);
    if (a + 1 < n)
        text += QStringLiteral("  Word : ") + QString::number(b + 256 * hexEditor->readByte(a + 1));
    if (comparison_) {
        const std::optional<std::uint8_t> other = comparison_->otherByte(a);
        text += QStringLiteral("  Other : ") + (other ? QString::number(*other) : QStringLiteral("-"));
    }
    statusBar->showMessage(text);
}

void HexWindow::showSearchNote(const QString& text)
{
    constexpr int shownFor = 3000;  // ms
    searchNoteLabel->setText(text);
    searchNotePos_ = hexEditor->caretPosition();
    const int shown = ++searchNotesShown_;
    if (!text.isEmpty())
        QTimer::singleShot(shownFor, searchNoteLabel, [this, shown] {
            if (shown == searchNotesShown_)
                searchNoteLabel->clear();
        });
}

void HexWindow::updateModeAndSelection()
{
    updateEditActions();
    modeLabel->setText(image_.insertMode() ? QStringLiteral("INS") : QStringLiteral("OVR"));
    if (hexEditor->hasSelection()) {
        const qint64 length = qint64{hexEditor->selectionEnd()} - hexEditor->selectionStart() + 1;
        selectionLabel->setText(QStringLiteral("Selected: %1").arg(length));
    } else {
        selectionLabel->clear();
    }
}

void HexWindow::showNewImage()
{
    // Nothing of the last image stays: its selection, field, hits and a digit typed into it.
    hexEditor->showNewImage();
    fieldRange_ = {};
    hitMarks_.reset(hexEditor->byteCount());
    emit newImageShown();
    statusBar->clearMessage();
    searchNoteLabel->clear();
    updateStatusBar();
}

void HexWindow::colorMarkedCell(int col, int row, CellColors& colors)
{
    if (col <= 0 || row <= 0)
        return;
    const Pos p = hexEditor->cellToPosition(col, row);
    if (p >= hexEditor->byteCount())
        return;
    const bool selected = hexEditor->isSelected(p);
    if (isHitMarked(p)) {
        colors.text = selected ? hitSelectedText() : hitText();
        colors.background = selected ? hitSelectedBackground() : hitBackground();
    } else if (isFieldMarked(p)) {
        colors.text = selected ? fieldSelectedText() : fieldText();
        colors.background = selected ? fieldSelectedBackground() : fieldBackground();
    } else if (comparison_ && comparison_->differsAt(p)) {
        // The changed-byte red stays readable on the difference colour.
        if (selected || !hexEditor->isByteChanged(p))
            colors.text = selected ? differenceSelectedText() : differenceText();
        colors.background = selected ? differenceSelectedBackground() : differenceBackground();
    }
}

void HexWindow::setComparison(const ImageComparison* comparison)
{
    comparison_ = comparison;
    nextDifferenceAction->setEnabled(comparison != nullptr);
    previousDifferenceAction->setEnabled(comparison != nullptr);
    hexEditor->redraw();
    updateStatusBar();
}

void HexWindow::jumpToDifference(bool forward)
{
    if (!comparison_ || image_.empty())
        return;
    const Pos caret = hexEditor->caretPosition();
    const std::optional<Pos> target =
        forward ? comparison_->nextDifference(caret) : comparison_->previousDifference(caret);
    if (!target) {
        showSearchNote(forward ? QStringLiteral("No difference after the caret.")
                               : QStringLiteral("No difference before the caret."));
        return;
    }
    hexEditor->moveCaret(*target, CaretOrigin::Start);
    updateStatusBar();
}

bool HexWindow::copySelection(CopyForm form)
{
    const std::optional<ByteRange> selected = hexEditor->selectedRange();
    if (!selected) {
        clipboard_.setText(QString());
        return true;
    }
    // The text is written straight into the clipboard's bytes, on the worker of a
    // long work, while the image stands still (the progress is modal).
    const BytePieces bytes = piecesOf(image_, *selected);
    QByteArray text;
    bool done = false;
    longWork_(this, QStringLiteral("Copying %1...").arg(byteCountText(selected->count)), [&](const Progress& progress) {
        text = QByteArray(static_cast<qsizetype>(textLength(bytes, form)), Qt::Uninitialized);
        done = formatInto(bytes, form, std::span<char>(text.data(), static_cast<std::size_t>(text.size())), progress);
    });
    if (done)
        clipboard_.setUtf8(std::move(text));
    return done;
}

void HexWindow::cutSelection()
{
    if (!image_.insertMode() || !hexEditor->hasSelection())
        return;
    if (!copySelection(CopyForm::Hex))
        return;  // cancelled: nothing is taken out
    hexEditor->removeSelection();
    updateStatusBar();
}

void HexWindow::paste()
{
    if (!hexEditor->isEnabled())
        return;
    const QByteArray text = clipboard_.utf8();
    if (text.isEmpty()) {
        tell(QStringLiteral("Nothing to paste: the clipboard holds no text."));
        return;
    }
    const std::string_view utf8(text.constData(), static_cast<std::size_t>(text.size()));
    const bool characters = hexEditor->charColumnActive();
    PastedBytes pasted;
    longWork_(this, QStringLiteral("Reading the pasted text..."), [&](const Progress& progress) {
        pasted = characters ? parsePastedText(utf8, progress) : parsePastedHex(utf8, progress);
    });
    if (pasted.cancelled)
        return;  // the user's own choice: nothing to tell, nothing written
    if (!pasted.ok()) {
        tell(QString::fromStdString(pasted.error));
        return;
    }
    const std::size_t count = pasted.bytes.size();
    const PastePlace place = hexEditor->placePaste(count);
    if (!acceptPastePlace(place, count))
        return;
    hexEditor->paste(place, std::move(pasted.bytes));
    updateStatusBar();
}

bool HexWindow::acceptPastePlace(const PastePlace& place, std::size_t count)
{
    if (place.tooLong) {
        tell(QStringLiteral("Cannot paste %1 bytes: the image would grow past 2 GiB, the most it can hold.").arg(count));
        return false;
    }
    if (place.pastEnd == 0)
        return true;
    if (!prompts_)
        return false;
    const QString question =
        QStringLiteral("The pasted %1 from %2 on run %3 past the end of the image. Grow the image by %3 to hold them?")
            .arg(byteCountText(static_cast<qint64>(count)), hexEditor->positionText(place.pos),
                 byteCountText(place.pastEnd));
    return prompts_->chooseCautiously(this, question, {QStringLiteral("&Grow Image"), QStringLiteral("&Cancel")}) == 0;
}

void HexWindow::showSearch() { emit searchRequested(); }

void HexWindow::setSearchEnabled(bool on) { searchAction->setEnabled(on); }

void HexWindow::goToOffset()
{
    if (!prompts_ || image_.empty())
        return;
    const std::optional<QString> typed =
        prompts_->askText(this, QStringLiteral("Go to offset"),
                          QStringLiteral("Offset (0x1F0 or 496), or +N / -N from the caret (+0x10, -16):"));
    if (!typed)
        return;
    const QString text = typed->trimmed();
    const std::optional<std::int64_t> offset = parseGoToTarget(text.toStdString(), hexEditor->caretPosition());
    if (!offset) {
        tell(QStringLiteral("Not an offset: %1. Type hex digits after 0x (0x1F0) or a decimal number (496).")
                 .arg(text.isEmpty() ? QStringLiteral("nothing was typed") : shortened(text)));
        return;
    }
    if (*offset < 0 || *offset >= image_.byteCount()) {
        tell(QStringLiteral("Offset out of range: %1. The image holds offsets 0 to %2.")
                 .arg(shortened(text), hexEditor->positionText(image_.byteCount() - 1)));
        return;
    }
    hexEditor->moveCaret(static_cast<Pos>(*offset), CaretOrigin::Start);
    hexEditor->centerCaretRow();
    updateStatusBar();
}

void HexWindow::tell(const QString& text)
{
    // Over this window, where the question was asked.
    if (prompts_)
        prompts_->choose(this, text, {QStringLiteral("OK")});
}

}  // namespace sorvane
