#include "hexview/hexwindow.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "hexview/rowwidth.h"
#include "image/imageops.h"
#include "services/services.h"

namespace sorvane {

namespace {

// A typed text as a message quotes it: at most 40 characters.
QString shortened(const QString& text)
{
    constexpr qsizetype longest = 40;
    return text.size() <= longest ? text : text.left(longest) + QStringLiteral("\u2026");
}

}  // namespace

HexWindow::HexWindow(ByteStore& image, Clipboard& clipboard, Messages& messages, QWidget* parent)
    : QWidget(parent, Qt::Window), image_(image), clipboard_(clipboard), messages_(messages)
{
    setWindowTitle(QStringLiteral("HexView"));

    hexEditor = new HexEditor(image_, this);
    hexEditor->setEnabled(false);
    statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    statusBar->setFixedHeight(26);
    // Beside the caret's text: the length of the selection and the typing mode.
    selectionLabel = new QLabel(statusBar);
    modeLabel = new QLabel(QStringLiteral("OVR"), statusBar);
    searchNoteLabel = new QLabel(statusBar);
    statusBar->addPermanentWidget(searchNoteLabel);
    statusBar->addPermanentWidget(selectionLabel);
    statusBar->addPermanentWidget(modeLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(hexEditor, 1);
    layout->addWidget(statusBar);

    contextMenu = new QMenu(this);
    copyAsHexAction = contextMenu->addAction(QStringLiteral("Copy as HEX"));
    copyAsAsciiAction = contextMenu->addAction(QStringLiteral("Copy as ASCII"));
    contextMenu->addSeparator();
    searchAction = contextMenu->addAction(QStringLiteral("Search..."));
    searchAction->setEnabled(false);
    goToOffsetAction = contextMenu->addAction(QStringLiteral("Go to offset..."));
    // The keys work wherever the focus is inside the window, menu open or not.
    copyAsHexAction->setShortcut(QKeySequence::Copy);
    searchAction->setShortcut(QKeySequence::Find);
    goToOffsetAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    // The results window does their work; it adds them to the search windows too.
    findNextAction = new QAction(QStringLiteral("Find Next"), this);
    findNextAction->setShortcut(QKeySequence(Qt::Key_F3));
    findNextAction->setEnabled(false);
    findPreviousAction = new QAction(QStringLiteral("Find Previous"), this);
    findPreviousAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    findPreviousAction->setEnabled(false);
    for (QAction* action : {copyAsHexAction, searchAction, goToOffsetAction, findNextAction, findPreviousAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    hexEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(hexEditor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { contextMenu->popup(hexEditor->viewport()->mapToGlobal(at)); });

    connect(copyAsHexAction, &QAction::triggered, this, [this] { guarded(messages_, [this] { copySelectionAsHex(); }); });
    connect(copyAsAsciiAction, &QAction::triggered, this, [this] { guarded(messages_, [this] { copySelectionAsAscii(); }); });
    connect(searchAction, &QAction::triggered, this, [this] { guarded(messages_, [this] { showSearch(); }); });
    connect(goToOffsetAction, &QAction::triggered, this, [this] { guarded(messages_, [this] { goToOffset(); }); });
    // A click, a typed character and a released key all bring the status bar up to date.
    const auto update = [this] { guarded(messages_, [this] { updateStatusBar(); }); };
    connect(hexEditor, &HexEditor::clicked, this, update);
    connect(hexEditor, &HexEditor::keyPressed, this, update);
    connect(hexEditor, &HexEditor::keyReleased, this, update);
    hexEditor->setDrawCellHook(
        [this](int col, int row, Pos, CellColors& colors) { colorMarkedCell(col, row, colors); });

    // Narrow enough for one byte per row, never so narrow that the row rule refuses.
    setMinimumWidth(rowRuleGutter + 2 * rowRuleByteWidth);
    resize(408, 504);
}

void HexWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    guarded(messages_, [this] { fitMarksToImage(); });
}

void HexWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    guarded(messages_, [this] { updateBytesPerRow(); });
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
    // The layout has already given the control its new size.
    const int n = bytesPerRowForWidth(hexEditor->width());
    hexEditor->setBytesPerRow(n);
}

void HexWindow::updateStatusBar()
{
    const Pos n = hexEditor->byteCount();
    updateModeAndSelection();
    const Pos a = hexEditor->caretPosition();
    if (a != searchNotePos_)
        searchNoteLabel->clear();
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
    }
}

void HexWindow::copyText(const std::string& text)
{
    // The clipboard takes plain text, which ends at the first zero byte.
    clipboard_.setText(fromImageText(text.substr(0, text.find('\0'))));
}

void HexWindow::copySelectionAsHex() { copyText(hexEditor->selectedBytesAsHex()); }

void HexWindow::copySelectionAsAscii() { copyText(hexEditor->selectedBytesAsText()); }

void HexWindow::showSearch() { emit searchRequested(); }

void HexWindow::setSearchEnabled(bool on) { searchAction->setEnabled(on); }

void HexWindow::goToOffset()
{
    if (!prompts_ || image_.empty())
        return;
    const std::optional<QString> typed =
        prompts_->askText(this, QStringLiteral("Go to offset"), QStringLiteral("Offset (0x1F0 or 496):"));
    if (!typed)
        return;
    const QString text = typed->trimmed();
    const std::optional<std::int64_t> offset = parseOffset(text.toStdString());
    if (!offset) {
        tell(QStringLiteral("Not an offset: %1. Type hex digits after 0x (0x1F0) or a decimal number (496).")
                 .arg(text.isEmpty() ? QStringLiteral("nothing was typed") : shortened(text)));
        return;
    }
    if (*offset >= image_.byteCount()) {
        tell(QStringLiteral("Offset out of range: %1. The image holds offsets 0 to %2.")
                 .arg(shortened(text), hexEditor->positionText(image_.byteCount() - 1)));
        return;
    }
    hexEditor->moveCaret(static_cast<Pos>(*offset), CaretOrigin::Start);
    updateStatusBar();
}

void HexWindow::tell(const QString& text)
{
    // Over this window, where the question was asked.
    if (prompts_)
        prompts_->choose(this, text, {QStringLiteral("OK")});
}

}  // namespace sorvane
