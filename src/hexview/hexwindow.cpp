#include "hexview/hexwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSettings>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

#include "fields/valueinspector.h"
#include "hexview/rowwidth.h"
#include "hexview/valueinspectorview.h"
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
    statusBar->addPermanentWidget(selectionLabel);
    statusBar->addPermanentWidget(modeLabel);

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
    for (QAction* action : {copyAsHexAction, searchAction, goToOffsetAction}) {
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

    // The row width follows the view's own width, which the inspector shares when docked beside it.
    hexEditor->installEventFilter(this);

    // Narrow enough for one byte per row, never so narrow that the row rule refuses.
    setMinimumWidth(rowRuleGutter + 2 * rowRuleByteWidth);
    resize(408, 504);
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
    connect(inspectorAction, &QAction::toggled, this,
            [](bool shown) { keepSetting(inspectorShownKey, shown, true); });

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
    updateInspector();
    if (n == 0)
        return;
    const Pos a = hexEditor->caretPosition();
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
