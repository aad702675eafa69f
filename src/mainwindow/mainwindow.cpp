#include "mainwindow/mainwindow.h"

#include <algorithm>
#include <array>
#include <functional>
#include <type_traits>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "hexview/hexeditor.h"
#include "hexview/hexlink.h"
#include "hexview/hexwindow.h"
#include "hexview/windowframe.h"
#include "image/identify.h"
#include "image/imageops.h"
#include "image/version.h"
#include "mainwindow/advancedinfotab.h"
#include "mainwindow/appicon.h"
#include "mainwindow/boottab.h"
#include "mainwindow/checkimagewindow.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/compareplacement.h"
#include "mainwindow/comparewindow.h"
#include "mainwindow/devicedisplay.h"
#include "mainwindow/indicatorlight.h"
#include "mainwindow/placement.h"
#include "mainwindow/recentfiles.h"
#include "mainwindow/signonedit.h"
#include "mainwindow/timingtab.h"
#include "mainwindow/voltagetab.h"

namespace sorvane {

namespace {

constexpr const char* designCaption = "Sorvane";
constexpr const char* noValue = "--";
constexpr const char* nothingToCheckText = "Nothing to check: no image is loaded.";

// A window that is not modal: shown, or only brought to the front when it is open.
void bringToFront(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

QColor integrityColor(IntegrityState state, const QPalette& palette)
{
    switch (state) {
    case IntegrityState::Good: return QColor(0, 255, 0);
    case IntegrityState::ChecksumError: return QColor(255, 255, 0);
    case IntegrityState::SizeError: return QColor(255, 0, 0);
    case IntegrityState::Unchecked: break;
    }
    return palette.color(QPalette::Button);
}

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* warningLabel(const QString& text, int pixelSize, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

// Ctrl+K opens Check Image from every window: a text field would otherwise keep
// it as its "delete to the end of the line" and swallow it. Left unaccepted, the
// key goes on to the shortcut.
class CheckImageKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(event)->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_K)) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

QString shownText(const std::optional<std::string>& text)
{
    return text ? fromImageText(*text) : QString::fromLatin1(noValue);
}

}  // namespace

MainWindow::MainWindow(ByteStore& image, Services& services, QWidget* parent)
    : QMainWindow(parent), image_(image), services_(services), file_(image, services, *this)
{
    updateCaption();
    // Windows show the application's icon; one made without it shows its own.
    if (QGuiApplication::windowIcon().isNull())
        setWindowIcon(appIcon());
    setAcceptDrops(true);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    buildInfoGroup();
    layout->addWidget(infoGroup);
    buildTabs();
    layout->addWidget(editorTabs, 1);
    buildWarnings(central);
    setCentralWidget(central);
    buildMenu();
    file_.setPendingText(signOnText());
    connect(&file_, &FileSession::imageReplaced, this, [this] { showNewImage(); });
    connect(&file_, &FileSession::fileChanged, this, [this] {
        showFileName();
        showEditState();
    });
    connect(&file_, &FileSession::recentFilesChanged, this, [this] { fillRecentMenu(); });
    QCoreApplication::instance()->installEventFilter(new CheckImageKeyFilter(this));
    resize(495, 619);

    // Page switches run the reader of the page that becomes active (made first
    // if it has not been).
    connect(editorTabs, &QTabWidget::currentChanged, this, [this] { handle([this] { readActiveTab(); }); });
}

MainWindow::~MainWindow() = default;

void MainWindow::buildInfoGroup()
{
    infoGroup = new QGroupBox(QStringLiteral("Info"), this);
    auto* grid = new QGridLayout(infoGroup);

    fileCaption = plainLabel(QStringLiteral("File :"), infoGroup);
    fileNameLabel = plainLabel(QString::fromLatin1(noValue), infoGroup);
    // A long path must not widen the window.
    fileNameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fileNameLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    deviceCaption = plainLabel(QStringLiteral("Device :"), infoGroup);
    deviceList = new DeviceDisplay(infoGroup);
    for (const DeviceId& device : deviceIds)
        deviceList->addItem(fromImageText(device.name));
    deviceList->setCurrentIndex(-1);
    deviceList->setEnabled(false);

    helpButton = new QToolButton(infoGroup);
    helpButton->setText(QStringLiteral(" "));
    helpButton->setIcon(helpIcon());
    helpButton->setToolTip(QStringLiteral("What the integrity light means"));
    connect(helpButton, &QToolButton::clicked, this, [this] { handle([this] { showHelpDialog(); }); });

    versionCaption = plainLabel(QStringLiteral("BIOS Version :"), infoGroup);
    versionLabel = plainLabel(QString::fromLatin1(noValue), infoGroup);
    dateCaption = plainLabel(QStringLiteral("Date: "), infoGroup);
    dateLabel = plainLabel(QString::fromLatin1(noValue), infoGroup);
    productCaption = plainLabel(QStringLiteral("Product:"), infoGroup);
    productLabel = plainLabel(QString::fromLatin1(noValue), infoGroup);
    integrityCaption = plainLabel(QStringLiteral("Integrity :"), infoGroup);
    integrityLight = new IndicatorLight(infoGroup);

    grid->addWidget(fileCaption, 0, 0);
    grid->addWidget(fileNameLabel, 0, 1, 1, 4);
    grid->addWidget(deviceCaption, 1, 0);
    grid->addWidget(deviceList, 1, 1);
    grid->addWidget(helpButton, 1, 2, Qt::AlignLeft);
    grid->addWidget(integrityCaption, 1, 3, Qt::AlignRight);
    grid->addWidget(integrityLight, 1, 4, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(versionCaption, 2, 0);
    grid->addWidget(versionLabel, 2, 1, 1, 4);
    grid->addWidget(dateCaption, 3, 0);
    grid->addWidget(dateLabel, 3, 1, 1, 4);
    grid->addWidget(productCaption, 4, 0);
    grid->addWidget(productLabel, 4, 1, 1, 4);
    grid->setColumnStretch(1, 1);
}

// The editor pages in their order on the tabs.
enum EditorPage : int { clockPage, advancedInfoPage, voltagePage, timingPage, bootPage, editorPageCount };
constexpr std::array<const char*, editorPageCount> editorPageTitles{"Clockrates", "Adv. Info", "Voltages", "Timings",
                                                                    "Boot Settings"};

QString pageTitle(int page) { return QString::fromLatin1(editorPageTitles[static_cast<std::size_t>(page)]); }

void MainWindow::buildTabs()
{
    editorTabs = new QTabWidget(this);
    // Only the page shown first is made with the window; each of the others stands
    // as an empty page until it is first shown or asked for (page()).
    clockTab = new ClockTab(*this, editorTabs);
    editorTabs->addTab(clockTab, pageTitle(clockPage));
    for (int page = clockPage + 1; page < editorPageCount; ++page)
        editorTabs->addTab(new QWidget, pageTitle(page));
    // The locale's decimal separator is read once, here at start-up.
    decimalPoint_ = QLocale::system().decimalPoint();
    editorTabs->setCurrentWidget(clockTab);
    editorTabs->setEnabled(false);
}

AdvancedInfoTab* MainWindow::advancedInfoTab() { return static_cast<AdvancedInfoTab*>(page(advancedInfoPage)); }
VoltageTab* MainWindow::voltageTab() { return static_cast<VoltageTab*>(page(voltagePage)); }
TimingTab* MainWindow::timingTab() { return static_cast<TimingTab*>(page(timingPage)); }
BootTab* MainWindow::bootTab() { return static_cast<BootTab*>(page(bootPage)); }

QWidget* MainWindow::newPage(int page)
{
    switch (page) {
    case advancedInfoPage:
        return new AdvancedInfoTab(*this, [this] { handle([this] { rescan(); }); }, editorTabs);
    case voltagePage:
        return new VoltageTab(*this, editorTabs);
    case timingPage:
        return new TimingTab(*this, editorTabs);
    case bootPage: {
        auto* boot = new BootTab(*this, decimalPoint_, editorTabs);
        // Text typed into the sign-on box is an unsaved edit until applied.
        connect(boot->signOnEdit, &QPlainTextEdit::textChanged, this, [this] { showEditState(); });
        return boot;
    }
    default:
        return nullptr;
    }
}

template <class Page>
Page* MainWindow::madePage(int index) const
{
    return qobject_cast<Page*>(editorTabs->widget(index));
}

// The page on the tab, made now in the place of the empty one that stood for it.
// The current tab stays current and no switch is signalled.
QWidget* MainWindow::page(int index)
{
    QWidget* shown = editorTabs->widget(index);
    // A stand-in is a plain QWidget; every page is a class of its own.
    if (shown->metaObject() != &QWidget::staticMetaObject)
        return shown;
    QWidget* made = newPage(index);
    const QSignalBlocker quiet(editorTabs);
    const int current = editorTabs->currentIndex();
    editorTabs->removeTab(index);
    editorTabs->insertTab(index, made, pageTitle(index));
    editorTabs->setCurrentIndex(current);
    delete shown;
    return made;
}

void MainWindow::buildWarnings(QWidget* central)
{
    auto* layout = static_cast<QVBoxLayout*>(central->layout());
    backupWarning = warningLabel(QStringLiteral("Remember:  1. Always keep a clean backup of your old BIOS."), 11, central);
    pciCardWarning = warningLabel(QStringLiteral("2. Have a PCI card at hand to flash if things go wrong."), 11, central);
    readingWarning = warningLabel(QStringLiteral("3. Probably not every BIOS will be read correctly."), 11, central);
    riskWarning = warningLabel(QStringLiteral("You do all modifications at your own risk!"), 19, central);
    for (QLabel* label : {backupWarning, pciCardWarning, readingWarning, riskWarning})
        layout->addWidget(label);
}

void MainWindow::buildMenu()
{
    // An item runs its handler, a member function of the window or of the file session.
    auto addItem = [this](QMenu* menu, const QString& caption, auto handler) {
        QAction* action = menu->addAction(caption);
        connect(action, &QAction::triggered, this, [this, handler] {
            handle([&] {
                if constexpr (std::is_invocable_v<decltype(handler), MainWindow*>)
                    std::invoke(handler, this);
                else
                    std::invoke(handler, &file_);
            });
        });
        return action;
    };
    // Each title and item has a mnemonic: Alt+F opens File, then O is Open BIOS...
    fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    openAction = addItem(fileMenu, QStringLiteral("&Open BIOS..."), &FileSession::openImage);
    openAction->setShortcut(QKeySequence::Open);
    recentMenu = fileMenu->addMenu(QStringLiteral("Open &Recent"));
    fillRecentMenu();
    openFromCardAction = addItem(fileMenu, QStringLiteral("Open from &Card..."), &FileSession::openFromCard);
    compareAction = addItem(fileMenu, QStringLiteral("Compare &With..."), &MainWindow::compareWith);
    compareAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    saveCurrentAction = addItem(fileMenu, QStringLiteral("&Save"), &FileSession::saveImage);
    saveCurrentAction->setShortcut(QKeySequence::Save);
    saveAction = addItem(fileMenu, QStringLiteral("Save &BIOS..."), &FileSession::saveImageAs);
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    keepBackupAction = fileMenu->addAction(QStringLiteral("&Keep a Backup of the Original"));
    keepBackupAction->setCheckable(true);
    keepBackupAction->setChecked(file_.keepsBackup());
    connect(keepBackupAction, &QAction::toggled, &file_, &FileSession::setKeepsBackup);
    fileMenu->addSeparator();
    exitAction = fileMenu->addAction(QStringLiteral("E&xit"));
    exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    undoAction = addItem(editMenu, QStringLiteral("&Undo"), &MainWindow::undo);
    undoAction->setShortcut(QKeySequence::Undo);
    redoAction = addItem(editMenu, QStringLiteral("&Redo"), &MainWindow::redo);
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    undoAction->setEnabled(false);
    redoAction->setEnabled(false);
    toolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
    hexViewAction = addItem(toolsMenu, QStringLiteral("&HexView"), &MainWindow::showHexWindow);
    hexViewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    checkImageAction = addItem(toolsMenu, QStringLiteral("&Check Image"), &MainWindow::showCheckImageWindow);
    checkImageAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    infoMenu = menuBar()->addMenu(QStringLiteral("&Info"));
    helpAction = addItem(infoMenu, QStringLiteral("&Help"), &MainWindow::showHelpDialog);
    helpAction->setShortcut(QKeySequence(Qt::Key_F1));
    legalAction = addItem(infoMenu, QStringLiteral("&Legal Stuff"), &MainWindow::showLegalDialog);
    thanksAction = addItem(infoMenu, QStringLiteral("&Thanks"), &MainWindow::showThanksDialog);
    aboutAction = addItem(infoMenu, QStringLiteral("&About"), &MainWindow::showAboutDialog);
    // The menus' keys answer in every window of the program (the hex window, the
    // search and results windows, the information dialogs), not only here. A
    // modal box or dialog still holds them while it is up.
    for (const QMenu* menu : {fileMenu, editMenu, toolsMenu, infoMenu})
        for (QAction* action : menu->actions())
            action->setShortcutContext(Qt::ApplicationShortcut);
}

// ---- the hex window ----------------------------------------------------------

void MainWindow::attachHexWindow(HexWindow& hexWindow) { joinHexWindow(hexWindow); }

void MainWindow::attachHexWindow(std::function<HexWindow&()> make) { makeHexWindow_ = std::move(make); }

HexWindow* MainWindow::hexWindow()
{
    if (!hexWindow_ && makeHexWindow_)
        joinHexWindow(std::exchange(makeHexWindow_, nullptr)());
    return hexWindow_;
}

HexLink* MainWindow::hexLink() { return hexWindow() ? hexLink_.get() : nullptr; }

void MainWindow::joinHexWindow(HexWindow& hexWindow)
{
    hexWindow_ = &hexWindow;
    hexLink_ = std::make_unique<HexLink>(hexWindow, *this, image_, services_.messages);
    // Placed before the window manager framed it, the hex window is placed again then.
    onFrameKnown(hexWindow, [this] { handle([this] { placeWindowPair(); }); });
    // Each typed byte, character, insert or delete in the hex view is one step:
    // the second hex digit of a byte joins the first.
    connect(hexWindow.hexEditor, &HexEditor::changed, this, [this] {
        image_.commitStep(hexWindow_->hexEditor->lastEditJoin());
        // The page shows the typed bytes as it shows an undo.
        handle([this] { followBytes(); });
        showEditState();
    });
    // Made after an image was loaded or a comparison began, it starts with them.
    if (file_.loaded())
        hexWindow.showNewImage();
    if (compareWindow_)
        hexWindow.setComparison(&compareWindow_->comparison());
}

// ---- the file ----------------------------------------------------------------

PendingText MainWindow::signOnText()
{
    return {[this] { return signOnPending(); }, [this] { return bootTab()->applySignOn(); },
            [this] { bootTab()->readSignOnText(); }};
}

void MainWindow::showNewImage()
{
    if (hexWindow_) {
        // The status bar belongs to the new image, also when the window is hidden.
        hexWindow_->showNewImage();
        if (hexWindow_->isVisible())
            refreshHexWindow();
    }
    showFileName();
    readNewImage();
    showEditState();
}

void MainWindow::readNewImage()
{
    readIdentification();
    checkIntegrity();
    // The sign-on box holds the new image's text, whichever page is shown.
    if (BootTab* boot = madePage<BootTab>(bootPage))
        boot->readSignOnText();
    readActiveTab();
}

void MainWindow::showFileName()
{
    const QString name = file_.shownName();
    fileNameLabel->setText(name);
    fileNameLabel->setToolTip(name);  // the label may be too narrow for a long path
    updateCaption();
}

void MainWindow::updateCaption()
{
    const QString program = QString::fromLatin1(designCaption) + ' ' + QString::fromLatin1(programVersion);
    const QString& file = file_.currentFile();
    // "[*]" shows as "*" while the image has unsaved changes.
    setWindowTitle(file.isEmpty() ? program : QFileInfo(file).fileName() + QStringLiteral("[*] — ") + program);
}

void MainWindow::fillRecentMenu()
{
    recentMenu->clear();
    const QStringList files = RecentFiles().files();
    for (const QString& file : files) {
        // A "&" in a path is shown as it is, not taken for a mnemonic.
        QAction* action = recentMenu->addAction(QString(file).replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(action, &QAction::triggered, this, [this, file] { handle([&] { file_.openRecent(file); }); });
    }
    recentMenu->addSeparator();
    clearRecentAction = recentMenu->addAction(QStringLiteral("&Clear List"));
    connect(clearRecentAction, &QAction::triggered, this, [this] { handle([this] { file_.clearRecentFiles(); }); });
    recentMenu->setEnabled(!files.isEmpty());
}

void MainWindow::openStartupFile()
{
    if (!startupFile_.isEmpty())
        file_.loadPath(startupFile_, QFile::decodeName(startupFile_));
    if (!startupCompareFile_.isEmpty())
        compareWithPath(startupCompareFile_, QFile::decodeName(startupCompareFile_));
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The command-line file is read before the window is first drawn.
    if (!shown_) {
        shown_ = true;
        handle([this] { openStartupFile(); });
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    bool mayGo = false;
    handle([&] { mayGo = file_.mayLeaveImage(); });  // asked once for the whole drop
    if (!mayGo)
        return;
    // Each dropped file is opened in turn; the last one that opens stays loaded.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            const QString path = url.toLocalFile();
            handle([&] { file_.loadFile(path); });
        }
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Unsaved changes are saved or given up first; a cancel or a failed save
    // keeps the window and the image.
    bool mayGo = false;
    handle([&] { mayGo = file_.mayLeaveImage(); });
    if (!mayGo) {
        event->ignore();
        return;
    }
    // Closing the main window ends the program, whatever other windows are open.
    QMainWindow::closeEvent(event);
    QCoreApplication::quit();
}

// ---- comparing ---------------------------------------------------------------

void MainWindow::compareWith()
{
    if (!file_.loaded()) {
        services_.messages.show("Open a BIOS image first: Compare With... compares it with another one.");
        return;
    }
    if (const std::optional<FileName> chosen = file_.chooseFileToOpen())
        compareWithPath(chosen->path, chosen->shown);
}

void MainWindow::compareWithPath(const QByteArray& path, const QString& shown)
{
    if (!file_.loaded())
        return;
    std::optional<ReadResult> read = file_.readWholeFile(path, shown);
    if (!read)
        return;
    endComparison();  // one comparison at a time: the last one's image goes first
    // Each take is one step of the history, whatever rows it wrote.
    const auto taken = [this] {
        image_.refreshChangedMarks();
        image_.commitStep();
        showStepBack(ByteRange{});
    };
    CompareWindow::Hooks hooks{taken,
                               [this](ByteRange range) { showComparedBytes(range); },
                               [this] { endComparison(); }};
    compareWindow_ = new CompareWindow(image_, std::move(read->bytes), shown, services_.messages, std::move(hooks), this);
    if (hexWindow_)
        hexWindow_->setComparison(&compareWindow_->comparison());
    const auto place = [this] {
        if (!compareWindow_)
            return;
        const Margins frame = frameMargins(*compareWindow_, *this);
        const Rect area = usableArea(*this);
        placeWindow(*compareWindow_, placeCompareWindow(outerRect(*this, *this), compareWindowWidth, area), frame, area);
    };
    place();
    onFrameKnown(*compareWindow_, [this, place] { handle(place); });
    bringToFront(compareWindow_);
}

void MainWindow::endComparison()
{
    if (!compareWindow_)
        return;
    if (hexWindow_)
        hexWindow_->setComparison(nullptr);
    // The window and the other image go once the event that closed it is done.
    std::exchange(compareWindow_, nullptr)->deleteLater();
}

void MainWindow::showComparedBytes(ByteRange range)
{
    HexWindow* hex = hexWindow();
    if (!hex || range.pos >= image_.byteCount())
        return;
    if (!hex->isVisible())
        showHexWindow();
    range.count = std::min<Pos>(range.count, image_.byteCount() - range.pos);
    hex->markField(range);
    hex->hexEditor->moveCaret(range.pos, CaretOrigin::Start);
    hex->hexEditor->redraw();
    hex->updateStatusBar();
    // The keyboard stays in the list, for the next row or Enter.
    if (compareWindow_)
        compareWindow_->activateWindow();
}


bool MainWindow::signOnPending() const
{
    const BootTab* boot = madePage<BootTab>(bootPage);
    return boot && boot->signOnPending();
}


// ---- identification and integrity --------------------------------------------

void MainWindow::readIdentification()
{
    const BasicInfo info = identify(image_);
    versionLabel->setText(shownText(info.version));
    dateLabel->setText(shownText(info.date));
    productLabel->setText(shownText(info.product));
    // ID bytes that name no known chip show no device: the previous image's device
    // would name the wrong chip.
    deviceList->setCurrentIndex(info.device ? *info.device : -1);
    deviceList->setEnabled(true);
    if (image_.referenceSize() > 0)
        editorTabs->setEnabled(true);
}

void MainWindow::checkIntegrity()
{
    const IntegrityFigures figures = integrityFigures(image_);
    setIntegrityLight(integrityState(figures));
    if (AdvancedInfoTab* page = madePage<AdvancedInfoTab>(advancedInfoPage))
        page->showFigures(figures);
}

void MainWindow::setIntegrityLight(IntegrityState state)
{
    integrityLight->setColor(integrityColor(state, palette()));
}

// ---- tabs --------------------------------------------------------------------

void MainWindow::readActiveTab()
{
    switch (editorTabs->currentIndex()) {
    case clockPage:
        clockTab->readClockRates();
        break;
    case advancedInfoPage:
        advancedInfoTab()->readAdvancedInfo();
        break;
    case voltagePage:
        voltageTab()->readMemoryVoltage();
        break;
    case timingPage:
        timingTab()->readTimings();
        break;
    case bootPage:
        bootTab()->readBootSettings();
        break;
    default:
        break;
    }
    emit pageRead(editorTabs->currentWidget());
}

void MainWindow::rescan()
{
    readIdentification();
    checkIntegrity();
    readActiveTab();
}

// ---- the hex window ----------------------------------------------------------

void MainWindow::showHexWindow()
{
    if (image_.referenceSize() == 0 || !hexWindow())
        return;
    placeWindowPair();
    hexWindow_->hexEditor->setEnabled(true);
    hexWindow_->show();
    hexWindow_->raise();
    hexWindow_->updateStatusBar();
}

void MainWindow::showCheckImageWindow()
{
    if (!file_.loaded()) {
        services_.messages.show(nothingToCheckText);
        return;
    }
    if (!checkImageWindow_) {
        checkImageWindow_ = new CheckImageWindow(image_, this);
        connect(checkImageWindow_, &CheckImageWindow::bytesSelected, this,
                [this](ByteRange bytes) { handle([&] { showCheckedBytes(bytes); }); });
    }
    bringToFront(checkImageWindow_);
}

void MainWindow::showCheckedBytes(ByteRange bytes)
{
    if (!hexLink())
        return;
    if (!hexWindow_->isVisible()) {
        showHexWindow();
        // The keyboard stays in the list, for the next row.
        checkImageWindow_->activateWindow();
    }
    hexLink_->showBytes(bytes);
}

void MainWindow::placeWindowPair()
{
    // Until the window manager has framed the hex window, its frame is taken to be
    // the main window's.
    const Margins hexFrame = frameMargins(*hexWindow_, *this);
    const Rect area = usableArea(*this);
    const HexPlacement placed = placeHexWindow(outerRect(*this, *this), hexFrame, area);
    placeWindow(*this, placed.mainWindow, frameMargins(*this, *this), area);
    placeWindow(*hexWindow_, placed.hexWindow, hexFrame, area);
}

void MainWindow::refreshChangedMarks(StepJoin join)
{
    // Every editor calls this once after the bytes of one user action are written:
    // the action becomes one step of the history.
    image_.refreshChangedMarks();
    image_.commitStep(join);
    showEditState();
}

void MainWindow::showEditState()
{
    const bool signOnTyped = signOnPending();
    setWindowModified(file_.imageUnsaved() || signOnTyped);
    // The compared rows follow whatever changed the bytes.
    if (compareWindow_)
        compareWindow_->followImage();
    undoAction->setEnabled(image_.canUndo() || signOnTyped);
    redoAction->setEnabled(image_.canRedo());
    // The texts, the device, the light and the figures show the bytes as they
    // stand, whatever changed them.
    if (file_.loaded()) {
        readIdentification();
        checkIntegrity();
    }
    if (checkImageWindow_ && checkImageWindow_->isVisible())
        checkImageWindow_->readChecks();
}

void MainWindow::undo()
{
    if (signOnPending()) {
        bootTab()->readSignOnText();
        showEditState();
        return;
    }
    showStepBack(image_.undo());
}

void MainWindow::redo() { showStepBack(image_.redo()); }

void MainWindow::showStepBack(const std::optional<ByteRange>& changed)
{
    if (changed) {
        // The page, the marks and the hex view show the image as it now is.
        followBytes();
        refreshHexWindow();
        if (hexWindow_)
            hexWindow_->hexEditor->redraw();
    }
    showEditState();
}

void MainWindow::followBytes()
{
    // What the page writes back while it reads is the bytes it read: the hex
    // window needs no refresh, and no field is highlighted.
    const QScopedValueRollback following(followingBytes_, true);
    readActiveTab();
}

void MainWindow::refreshHexWindow()
{
    if (followingBytes_)
        return;
    if (hexLink_)
        hexLink_->refreshHexWindow();
}

void MainWindow::previewField(Pos pos, Pos len)
{
    if (followingBytes_)
        return;
    if (HexLink* link = hexLink())
        link->previewField(pos, len);
}

void MainWindow::highlightField(Pos pos, Pos len, CaretMove move)
{
    if (followingBytes_)
        return;
    if (HexLink* link = hexLink())
        link->highlightField(pos, len, move);
}

// ---- the information dialogs ------------------------------------------------

void MainWindow::showAboutDialog() { bringToFront(infoDialogs_.about.get()); }

void MainWindow::showLegalDialog() { bringToFront(infoDialogs_.legal.get()); }

void MainWindow::showThanksDialog() { bringToFront(infoDialogs_.thanks.get()); }

void MainWindow::showHelpDialog() { bringToFront(infoDialogs_.help.get()); }

}  // namespace sorvane
