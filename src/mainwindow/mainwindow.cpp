#include "mainwindow/mainwindow.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "hexview/hexeditor.h"
#include "hexview/hexwindow.h"
#include "image/bytetext.h"
#include "image/identify.h"
#include "image/imageops.h"
#include "image/version.h"
#include "mainwindow/advancedinfotab.h"
#include "mainwindow/appicon.h"
#include "mainwindow/boottab.h"
#include "mainwindow/checkimagewindow.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/comparewindow.h"
#include "mainwindow/indicatorlight.h"
#include "mainwindow/namedlabel.h"
#include "mainwindow/recentfiles.h"
#include "mainwindow/signonedit.h"
#include "mainwindow/timingtab.h"
#include "mainwindow/voltagetab.h"

namespace sorvane {

namespace {

constexpr const char* designCaption = "Sorvane";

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

QString shownText(const std::optional<std::string>& text)
{
    return text ? fromImageText(*text) : QString::fromLatin1(noValueText);
}

// What the device field shows for ID bytes no known device has: the bytes, so the
// user sees what the image holds ("unknown (CA 18 00 00)").
QString unknownDeviceText(const ByteStore& image)
{
    if (!image.holds(vendorIdPos, deviceIdLen))
        return QString::fromLatin1(noValueText);
    std::vector<std::uint8_t> id;
    for (Pos p = vendorIdPos; p < vendorIdPos + deviceIdLen; ++p)
        id.push_back(image.readByte(p));
    return QStringLiteral("unknown (%1)").arg(QString::fromStdString(formatBytes(id, CopyForm::SpacedHex)));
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
    resize(495, 619);

    // Page switches run the reader of the page that becomes active (made first
    // if it has not been).
    connect(editorTabs, &QTabWidget::currentChanged, this, [this] { handle([this] { readActiveTab(); }); });
}

MainWindow::~MainWindow() = default;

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
    readNewImagePages();
    // The texts, the device, the light and the figures (once: each reads the whole image).
    showEditState();
}

void MainWindow::readNewImagePages()
{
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
    // ID bytes that name no known chip show no device, but the bytes: the previous
    // image's device would name the wrong chip.
    deviceList->setCurrentIndex(info.device ? *info.device : -1);
    deviceList->setPlaceholderText(info.device ? QString() : unknownDeviceText(image_));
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

}  // namespace sorvane
