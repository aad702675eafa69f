#include "mainwindow/mainwindow.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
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
#include <QSettings>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "hexview/hexeditor.h"
#include "hexview/hexlink.h"
#include "hexview/hexwindow.h"
#include "hexview/windowframe.h"
#include "fields/savecheck.h"
#include "image/cardrom.h"
#include "image/fileio.h"
#include "image/identify.h"
#include "image/imageops.h"
#include "image/savename.h"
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
#include "mainwindow/longwork.h"
#include "mainwindow/placement.h"
#include "mainwindow/recentfiles.h"
#include "mainwindow/signonedit.h"
#include "mainwindow/timingtab.h"
#include "mainwindow/voltagetab.h"

namespace sorvane {

namespace {

constexpr const char* designCaption = "Sorvane";
// Whether the first save over a file keeps it as NAME.bak; on unless turned off.
constexpr const char* keepBackupKey = "saving/keepBackup";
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
    : QMainWindow(parent), image_(image), services_(services), pciDevicesFolder_(pciDevicesFolder)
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
    auto addItem = [this](QMenu* menu, const QString& caption, auto handler) {
        QAction* action = menu->addAction(caption);
        connect(action, &QAction::triggered, this, [this, handler] { handle([&] { (this->*handler)(); }); });
        return action;
    };
    // Each title and item has a mnemonic: Alt+F opens File, then O is Open BIOS...
    fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    openAction = addItem(fileMenu, QStringLiteral("&Open BIOS..."), &MainWindow::openImage);
    openAction->setShortcut(QKeySequence::Open);
    recentMenu = fileMenu->addMenu(QStringLiteral("Open &Recent"));
    fillRecentMenu();
    openFromCardAction = addItem(fileMenu, QStringLiteral("Open from &Card..."), &MainWindow::openFromCard);
    compareAction = addItem(fileMenu, QStringLiteral("Compare &With..."), &MainWindow::compareWith);
    compareAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    saveCurrentAction = addItem(fileMenu, QStringLiteral("&Save"), &MainWindow::saveImage);
    saveCurrentAction->setShortcut(QKeySequence::Save);
    saveAction = addItem(fileMenu, QStringLiteral("Save &BIOS..."), &MainWindow::saveImageAs);
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    keepBackupAction = fileMenu->addAction(QStringLiteral("&Keep a Backup of the Original"));
    keepBackupAction->setCheckable(true);
    keepBackupAction->setChecked(QSettings().value(QString::fromLatin1(keepBackupKey), true).toBool());
    connect(keepBackupAction, &QAction::toggled, this,
            [](bool on) { QSettings().setValue(QString::fromLatin1(keepBackupKey), on); });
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

void MainWindow::attachHexWindow(HexWindow& hexWindow)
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
}

QStringList MainWindow::biosFilters()
{
    return {QStringLiteral("BIOS images (*.bin *.rom *.BIN *.ROM *.img)"), QStringLiteral("XGI BIOS Files (*.bin)"),
            QStringLiteral("XGI BIOS Files (*.rom)"), QStringLiteral("All files (*)")};
}

// ---- opening -----------------------------------------------------------------

namespace {

// Text that stood for a file name with bytes no character stands for: those
// bytes became U+FFFD on the way and the name no longer leads to the file.
bool nameLostBytes(const QString& fileName) { return fileName.contains(QChar::ReplacementCharacter); }

std::string nameLostBytesText(const QString& fileName)
{
    return std::string(cantOpenText) + "\nThe name " + fileName.toStdString() +
           " holds bytes that are not text in this system's encoding; rename the file or open it from the command line.";
}

}  // namespace

void MainWindow::loadFile(const QString& fileName)
{
    if (nameLostBytes(fileName)) {
        services_.messages.show(nameLostBytesText(fileName));
        return;
    }
    loadPath(QFile::encodeName(fileName), fileName);
}

void MainWindow::loadPath(const QByteArray& path, const QString& shown)
{
    if (!settleInterruptedSave(path, shown))
        return;
    // The whole file is read before anything is replaced: a failed or cancelled
    // read changes nothing. The image is replaced here, on the GUI thread.
    std::optional<ReadResult> read = readWholeFile(path, shown);
    if (!read)
        return;
    takeImage(std::move(read->bytes));
    currentStamp_ = read->stamp;
    afterLoadRefresh(path, shown);
    showEditState();
}

void MainWindow::takeImage(ImageBytes bytes)
{
    image_.load(std::move(bytes));
    savedOver_.clear();
    loaded_ = true;
    if (hexWindow_) {
        // The status bar belongs to the new image, also when the window is hidden.
        hexWindow_->showNewImage();
        if (hexWindow_->isVisible())
            refreshHexWindow();
    }
}

void MainWindow::openFromCard()
{
    if (!mayLeaveImage())
        return;
    const std::vector<CardRom> cards = listCardRoms(pciDevicesFolder_);
    if (cards.empty()) {
        services_.messages.show(noCardText);
        return;
    }
    QStringList items;
    for (const CardRom& card : cards)
        items << QString::fromStdString(cardText(card));
    const std::optional<int> chosen = services_.prompts.chooseItem(
        this, QStringLiteral("Open from Card"), QStringLiteral("Read the video BIOS of which graphics card?"), items);
    if (!chosen)
        return;
    const std::string address = cards[static_cast<std::size_t>(*chosen)].address;
    CardRead read = readCardRom(address, pciDevicesFolder_);
    if (!read.ok()) {
        services_.messages.show(read.error);
        return;
    }
    takeImage(std::move(read.bytes));
    // In no file yet: the name is only offered when it is first saved.
    currentPath_.clear();
    currentStamp_ = {};
    currentFile_ = QString::fromStdString(cardFileName(address));
    showFileName(QStringLiteral("%1 (read from the card, not saved yet)").arg(currentFile_));
    updateCaption();
    readNewImage();
    showEditState();
}

std::optional<ReadResult> MainWindow::readWholeFile(const QByteArray& path, const QString& shown)
{
    ReadResult read;
    runWithProgress(this, QStringLiteral("Reading %1...").arg(QFileInfo(shown).fileName()),
                    [&](const Progress& progress) { read = readImageFile(path.toStdString(), progress); });
    if (read.cancelled)
        return std::nullopt;  // the user's own choice: nothing to tell
    if (!read.ok()) {
        services_.messages.show(read.error);
        return std::nullopt;
    }
    return read;
}

bool MainWindow::settleInterruptedSave(const QByteArray& path, const QString& shown)
{
    const std::optional<std::string> copy = interruptedSaveCopy(path.toStdString());
    if (!copy)
        return true;
    const QString question =
        QStringLiteral("A save of %1 was interrupted. The content it had before is kept in %2.\n\n"
                       "Restore that content, or keep the file as it is now (the copy is then removed)?")
            .arg(QFileInfo(shown).fileName(),
                 QFileInfo(QFile::decodeName(QByteArray::fromStdString(*copy))).absoluteFilePath());
    const QStringList answers{QStringLiteral("Restore"), QStringLiteral("Keep the File As It Is"),
                              QStringLiteral("Cancel")};
    switch (services_.prompts.choose(this, question, answers)) {
    case 0:
        if (const std::optional<std::string> error = restoreOldContent(path.toStdString())) {
            services_.messages.show(*error);
            return false;
        }
        return true;
    case 1: discardOldContent(path.toStdString()); return true;
    default: return false;
    }
}

void MainWindow::afterLoadRefresh(const QByteArray& path, const QString& shown)
{
    setCurrentFile(path, shown);
    readNewImage();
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

void MainWindow::showFileName(const QString& fileName)
{
    fileNameLabel->setText(fileName);
    fileNameLabel->setToolTip(fileName);  // the label may be too narrow for a long path
}

void MainWindow::setCurrentFile(const QByteArray& path, const QString& shown)
{
    currentPath_ = path;
    currentFile_ = shown;
    showFileName(shown);
    // The recent files are text: a name that is not cannot be offered again.
    if (!nameLostBytes(shown))
        RecentFiles().add(QFileInfo(shown).absoluteFilePath());
    fillRecentMenu();
    updateCaption();
}

void MainWindow::updateCaption()
{
    const QString program = QString::fromLatin1(designCaption) + ' ' + QString::fromLatin1(programVersion);
    // "[*]" shows as "*" while the image has unsaved changes.
    setWindowTitle(currentFile_.isEmpty() ? program
                                          : QFileInfo(currentFile_).fileName() + QStringLiteral("[*] — ") + program);
}

void MainWindow::fillRecentMenu()
{
    recentMenu->clear();
    const QStringList files = RecentFiles().files();
    for (const QString& file : files) {
        // A "&" in a path is shown as it is, not taken for a mnemonic.
        QAction* action = recentMenu->addAction(QString(file).replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(action, &QAction::triggered, this, [this, file] { handle([&] { openRecent(file); }); });
    }
    recentMenu->addSeparator();
    clearRecentAction = recentMenu->addAction(QStringLiteral("&Clear List"));
    connect(clearRecentAction, &QAction::triggered, this, [this] { handle([this] { clearRecentFiles(); }); });
    recentMenu->setEnabled(!files.isEmpty());
}

void MainWindow::clearRecentFiles()
{
    RecentFiles().clear();
    fillRecentMenu();
}

void MainWindow::openRecent(const QString& fileName)
{
    if (!QFileInfo::exists(fileName)) {
        RecentFiles().remove(fileName);
        fillRecentMenu();
        services_.messages.show("The file " + fileName.toStdString() + " no longer exists.");
        return;
    }
    if (mayLeaveImage())
        loadFile(fileName);
}

QString MainWindow::dialogFolder() const
{
    return currentFile_.isEmpty() ? QDir::currentPath() : QFileInfo(currentFile_).absolutePath();
}

void MainWindow::openStartupFile()
{
    if (!startupFile_.isEmpty())
        loadPath(startupFile_, QFile::decodeName(startupFile_));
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
    handle([&] { mayGo = mayLeaveImage(); });  // asked once for the whole drop
    if (!mayGo)
        return;
    // Each dropped file is opened in turn; the last one that opens stays loaded.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            const QString path = url.toLocalFile();
            handle([&] { loadFile(path); });
        }
    }
}

void MainWindow::openImage()
{
    if (!mayLeaveImage())
        return;
    const auto choice = services_.dialogs.openFile(this, dialogFolder(), biosFilters(), openFilterEntry);
    if (!choice)
        return;
    // The next dialog opens in the folder of the chosen file.
    QDir::setCurrent(QFileInfo(choice->path).absolutePath());
    loadFile(choice->path);
}

// ---- comparing ---------------------------------------------------------------

void MainWindow::compareWith()
{
    if (!loaded_) {
        services_.messages.show("Open a BIOS image first: Compare With... compares it with another one.");
        return;
    }
    const auto choice = services_.dialogs.openFile(this, dialogFolder(), biosFilters(), openFilterEntry);
    if (!choice)
        return;
    if (nameLostBytes(choice->path)) {
        services_.messages.show(nameLostBytesText(choice->path));
        return;
    }
    compareWithPath(QFile::encodeName(choice->path), choice->path);
}

void MainWindow::compareWithPath(const QByteArray& path, const QString& shown)
{
    if (!loaded_)
        return;
    std::optional<ReadResult> read = readWholeFile(path, shown);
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
    if (!hexWindow_ || range.pos >= image_.byteCount())
        return;
    if (!hexWindow_->isVisible())
        showHexWindow();
    range.count = std::min<Pos>(range.count, image_.byteCount() - range.pos);
    hexWindow_->markField(range);
    hexWindow_->hexEditor->moveCaret(range.pos, CaretOrigin::Start);
    hexWindow_->hexEditor->redraw();
    hexWindow_->updateStatusBar();
    // The keyboard stays in the list, for the next row or Enter.
    if (compareWindow_)
        compareWindow_->activateWindow();
}

// ---- saving ------------------------------------------------------------------

bool MainWindow::saveImage()
{
    if (!settleSignOn())
        return false;
    if (currentPath_.isEmpty() || image_.empty())
        return saveImageAs();
    return saveTo(currentPath_, currentFile_);
}

bool MainWindow::saveImageAs()
{
    if (image_.empty()) {
        services_.messages.show(loaded_ ? emptyImageText : nothingToSaveText);
        return false;
    }
    if (!settleSignOn())
        return false;
    // The dialog starts in the current file's folder with its name filled in.
    QString start = currentFile_.isEmpty() ? dialogFolder() : QFileInfo(currentFile_).absoluteFilePath();
    int filterIndex = saveFilterEntry;
    for (;;) {
        const auto choice = services_.dialogs.saveFile(this, start, biosFilters(), filterIndex);
        if (!choice)
            return false;
        const QString target =
            QString::fromStdString(saveFileName(choice->path.toStdString(), choice->filterIndex));
        QDir::setCurrent(QFileInfo(choice->path).absolutePath());
        if (nameLostBytes(target)) {
            services_.messages.show(cantSavePrefix + target.toStdString() +
                                    "\nThe name holds characters this system cannot store in a file name.");
            return false;
        }
        // The question is about the name that is written, which the extension
        // rule may have made after the dialog closed.
        if (mayReplace(target))
            return saveTo(QFile::encodeName(target), target);
        // Not replaced: the dialog again, with the name as typed.
        start = choice->path;
        filterIndex = choice->filterIndex;
    }
}

bool MainWindow::mayReplace(const QString& target)
{
    if (!QFileInfo::exists(target))
        return true;
    const QString question =
        QStringLiteral("%1 already exists. Do you want to replace it?").arg(QFileInfo(target).fileName());
    return services_.prompts.choose(this, question, {QStringLiteral("Replace"), QStringLiteral("Cancel")}) == 0;
}

bool MainWindow::signOnPending() const
{
    const BootTab* boot = madePage<BootTab>(bootPage);
    return boot && boot->signOnPending();
}

bool MainWindow::settleSignOn()
{
    if (!signOnPending())
        return true;
    enum Answer { apply, discard, cancel };
    const int answer = services_.prompts.choose(this, QStringLiteral("The sign-on text is not applied yet. Apply it?"),
                                                {QStringLiteral("Apply"), QStringLiteral("Discard"), QStringLiteral("Cancel")});
    BootTab* boot = madePage<BootTab>(bootPage);
    switch (answer) {
    case apply: return boot->applySignOn();  // refused: the caller stops
    case discard:
        boot->readSignOnText();
        return true;
    default: return false;
    }
}

namespace {

// Two names of the same place, however they were written.
bool sameName(const QByteArray& a, const QByteArray& b)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    return a == b || fs::absolute(a.toStdString(), ec).lexically_normal() ==
                         fs::absolute(b.toStdString(), ec).lexically_normal();
}

}  // namespace

bool MainWindow::mayReplaceOnDisk(const QByteArray& path)
{
    if (currentPath_.isEmpty() || !sameName(path, currentPath_))
        return true;
    const FileStamp now = fileStamp(path.toStdString());
    if (now == currentStamp_)
        return true;
    const QString name = QFileInfo(currentFile_).fileName();
    const QString question =
        now.exists ? QStringLiteral("%1 was changed on disk by another program since it was loaded or last saved. "
                                    "Replace it with this image?")
                         .arg(name)
                   : QStringLiteral("%1 is no longer on disk: another program moved or removed it since it was "
                                    "loaded or last saved. Save this image under its name again?")
                         .arg(name);
    const QStringList answers{now.exists ? QStringLiteral("Replace") : QStringLiteral("Save"),
                              QStringLiteral("Cancel")};
    return services_.prompts.choose(this, question, answers) == 0;
}

bool MainWindow::mayBreakChecks()
{
    const std::vector<std::string> broken = checksBrokenSinceLoad(image_);
    if (broken.empty())
        return true;
    return services_.prompts.chooseCautiously(this, QString::fromStdString(saveAnywayQuestion(broken)),
                                              {QStringLiteral("Save Anyway"), QStringLiteral("Cancel")}) == 0;
}

Backup MainWindow::backupFor(const std::string& target) const
{
    return keepBackupAction->isChecked() ? savedOver_.backupFor(target) : Backup::No;
}

bool MainWindow::saveTo(const QByteArray& path, const QString& shown)
{
    if (!mayReplaceOnDisk(path) || !mayBreakChecks())
        return false;
    // Only the write runs on the worker thread; the image changes here. A cancelled
    // save is a failed one: the file stays as it was, and the message says so.
    const std::string target = path.toStdString();
    const Backup backup = backupFor(target);
    const SaveResult result = saveImageFileWith(image_, target, [&](std::span<const std::uint8_t> bytes) {
        WriteOutcome outcome;
        runWithProgress(this, QStringLiteral("Saving %1...").arg(QFileInfo(shown).fileName()), [&](const Progress& progress) {
            outcome = writeFileAtomically(target, bytes, progress, backup);
        });
        return outcome;
    });
    if (result.stamp.exists && (result.ok() || sameName(path, currentPath_)))
        currentStamp_ = result.stamp;  // written here: no other program's change
    if (result.ok()) {
        savedOver_.saved(target);
        setCurrentFile(path, shown);
    }
    // The checksum byte is stored even when the write fails: the caption, the
    // light and the figures show the bytes before the message box does.
    showEditState();
    services_.messages.show(result.message);
    return result.ok();
}

bool MainWindow::mayLeaveImage()
{
    // The sign-on text first: applying it is an unsaved change of its own.
    if (!settleSignOn())
        return false;
    if (!imageUnsaved())
        return true;
    const QString name = currentFile_.isEmpty() ? QStringLiteral("the image") : QFileInfo(currentFile_).fileName();
    switch (services_.prompts.askSaveChanges(this, QStringLiteral("Save changes to %1?").arg(name))) {
    case SaveAnswer::Save: return saveImage();
    case SaveAnswer::Discard: return true;
    case SaveAnswer::Cancel: break;
    }
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Unsaved changes are saved or given up first; a cancel or a failed save
    // keeps the window and the image.
    bool mayGo = false;
    handle([&] { mayGo = mayLeaveImage(); });
    if (!mayGo) {
        event->ignore();
        return;
    }
    // Closing the main window ends the program, whatever other windows are open.
    QMainWindow::closeEvent(event);
    QCoreApplication::quit();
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
    if (image_.referenceSize() == 0 || !hexWindow_)
        return;
    placeWindowPair();
    hexWindow_->hexEditor->setEnabled(true);
    hexWindow_->show();
    hexWindow_->raise();
    hexWindow_->updateStatusBar();
}

void MainWindow::showCheckImageWindow()
{
    if (!loaded_) {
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
    if (!hexWindow_ || !hexLink_)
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

bool MainWindow::imageUnsaved() const
{
    return image_.hasUnsavedChanges() || (loaded_ && currentPath_.isEmpty());
}

void MainWindow::showEditState()
{
    const bool signOnTyped = signOnPending();
    setWindowModified(imageUnsaved() || signOnTyped);
    // The compared rows follow whatever changed the bytes.
    if (compareWindow_)
        compareWindow_->followImage();
    undoAction->setEnabled(image_.canUndo() || signOnTyped);
    redoAction->setEnabled(image_.canRedo());
    // The texts, the device, the light and the figures show the bytes as they
    // stand, whatever changed them.
    if (loaded_) {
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
    if (hexLink_ && !followingBytes_)
        hexLink_->previewField(pos, len);
}

void MainWindow::highlightField(Pos pos, Pos len, CaretMove move)
{
    if (hexLink_ && !followingBytes_)
        hexLink_->highlightField(pos, len, move);
}

// ---- the information dialogs ------------------------------------------------

void MainWindow::showAboutDialog() { bringToFront(infoDialogs_.about.get()); }

void MainWindow::showLegalDialog() { bringToFront(infoDialogs_.legal.get()); }

void MainWindow::showThanksDialog() { bringToFront(infoDialogs_.thanks.get()); }

void MainWindow::showHelpDialog() { bringToFront(infoDialogs_.help.get()); }

}  // namespace sorvane
