#include "mainwindow/mainwindow.h"

#include <algorithm>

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
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "hexview/hexeditor.h"
#include "hexview/hexlink.h"
#include "hexview/tform5.h"
#include "image/fileio.h"
#include "image/identify.h"
#include "image/imageops.h"
#include "image/savename.h"
#include "mainwindow/appicon.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/indicatorlight.h"
#include "mainwindow/placement.h"
#include "mainwindow/timingtab.h"
#include "mainwindow/voltagetab.h"

namespace sorvane {

namespace {

constexpr const char* designCaption = "Sorvane";
constexpr const char* programVersion = "1.0";
constexpr const char* noValue = "--";

QColor ledColor(Led led, const QPalette& palette)
{
    switch (led) {
    case Led::Green: return QColor(0, 255, 0);
    case Led::Yellow: return QColor(255, 255, 0);
    case Led::Red: return QColor(255, 0, 0);
    case Led::Off: break;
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

QString shownText(const std::optional<std::string>& text)
{
    return text ? fromImageText(*text) : QString::fromLatin1(noValue);
}

}  // namespace

MainWindow::MainWindow(ByteStore& image, Services& services, QWidget* parent)
    : QMainWindow(parent), image_(image), services_(services)
{
    FormCreate();
}

MainWindow::~MainWindow() = default;

void MainWindow::FormCreate()
{
    setWindowTitle(QString::fromLatin1(designCaption) + ' ' + QString::fromLatin1(programVersion));
    setWindowIcon(appIcon());
    setAcceptDrops(true);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    buildInfoGroup();
    layout->addWidget(GroupBox3);
    buildTabs();
    layout->addWidget(PageControl2, 1);
    buildWarnings(central);
    setCentralWidget(central);
    buildMenu();
    resize(495, 619);

    // Page switches run the reader of the page that becomes active.
    connect(PageControl2, &QTabWidget::currentChanged, this,
            [this](int index) { handle([&] { PageControl2Change(index); }); });
}

void MainWindow::buildInfoGroup()
{
    GroupBox3 = new QGroupBox(QStringLiteral("Info"), this);
    auto* grid = new QGridLayout(GroupBox3);

    Label30 = plainLabel(QStringLiteral("File :"), GroupBox3);
    Pfad = plainLabel(QString::fromLatin1(noValue), GroupBox3);
    // A long path must not widen the window.
    Pfad->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Pfad->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Label31 = plainLabel(QStringLiteral("Device :"), GroupBox3);
    ComboBox5 = new QComboBox(GroupBox3);
    for (const DeviceId& device : deviceIds)
        ComboBox5->addItem(fromImageText(device.name));
    ComboBox5->setCurrentIndex(-1);
    ComboBox5->setEnabled(false);

    BitBtn3 = new QToolButton(GroupBox3);
    BitBtn3->setText(QStringLiteral(" "));
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    BitBtn3->setToolTip(QStringLiteral("What the integrity light means"));

    Label32 = plainLabel(QStringLiteral("BIOS Version :"), GroupBox3);
    Biosversion = plainLabel(QString::fromLatin1(noValue), GroupBox3);
    Label36 = plainLabel(QStringLiteral("Date: "), GroupBox3);
    datum = plainLabel(QString::fromLatin1(noValue), GroupBox3);
    Label37 = plainLabel(QStringLiteral("Product:"), GroupBox3);
    biosinfo1 = plainLabel(QString::fromLatin1(noValue), GroupBox3);
    Label44 = plainLabel(QStringLiteral("Integrity :"), GroupBox3);
    Shape1 = new IndicatorLight(GroupBox3);

    grid->addWidget(Label30, 0, 0);
    grid->addWidget(Pfad, 0, 1, 1, 4);
    grid->addWidget(Label31, 1, 0);
    grid->addWidget(ComboBox5, 1, 1);
    grid->addWidget(BitBtn3, 1, 2, Qt::AlignLeft);
    grid->addWidget(Label44, 1, 3, Qt::AlignRight);
    grid->addWidget(Shape1, 1, 4, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(Label32, 2, 0);
    grid->addWidget(Biosversion, 2, 1, 1, 4);
    grid->addWidget(Label36, 3, 0);
    grid->addWidget(datum, 3, 1, 1, 4);
    grid->addWidget(Label37, 4, 0);
    grid->addWidget(biosinfo1, 4, 1, 1, 4);
    grid->setColumnStretch(1, 1);
}

void MainWindow::buildTabs()
{
    PageControl2 = new QTabWidget(this);
    clocktab = new ClockTab(*this, PageControl2);
    advinfo = new QWidget(PageControl2);
    advinfo->setObjectName(QStringLiteral("advinfo"));
    advinfo->setEnabled(false);
    Voltagestab = new VoltageTab(*this, PageControl2);
    Timingtab = new TimingTab(*this, PageControl2);
    boottab = new QWidget(PageControl2);
    boottab->setObjectName(QStringLiteral("boottab"));
    boottab->setEnabled(false);

    PageControl2->addTab(clocktab, QStringLiteral("Clockrates"));
    PageControl2->addTab(advinfo, QStringLiteral("Adv. Info"));
    PageControl2->addTab(Voltagestab, QStringLiteral("Voltages"));
    PageControl2->addTab(Timingtab, QStringLiteral("Timings"));
    PageControl2->addTab(boottab, QStringLiteral("Boot Settings"));
    PageControl2->setCurrentWidget(clocktab);
    PageControl2->setEnabled(false);
}

void MainWindow::buildWarnings(QWidget* central)
{
    auto* layout = static_cast<QVBoxLayout*>(central->layout());
    Label5 = warningLabel(QStringLiteral("Remember:  1. Always keep a clean backup of your old BIOS."), 11, central);
    Label9 = warningLabel(QStringLiteral("2. Have a PCI card at hand to flash if things go wrong."), 11, central);
    Label29 = warningLabel(QStringLiteral("3. Probably not every BIOS will be read correctly."), 11, central);
    Label10 = warningLabel(QStringLiteral("You do all modifications at your own risk!"), 19, central);
    for (QLabel* label : {Label5, Label9, Label29, Label10})
        layout->addWidget(label);
}

void MainWindow::buildMenu()
{
    auto addItem = [this](QMenu* menu, const QString& caption, void (MainWindow::*handler)()) {
        QAction* action = menu->addAction(caption);
        connect(action, &QAction::triggered, this, [this, handler] { handle([&] { (this->*handler)(); }); });
        return action;
    };
    openfile = menuBar()->addMenu(QStringLiteral("File"));
    OpenBIOS1 = addItem(openfile, QStringLiteral("Open BIOS..."), &MainWindow::OpenBIOS1Click);
    SaveBIOS1 = addItem(openfile, QStringLiteral("Save BIOS..."), &MainWindow::SaveBIOS1Click);
    Exit1 = addItem(openfile, QStringLiteral("Exit"), &MainWindow::Exit1Click);
    ools1 = menuBar()->addMenu(QStringLiteral("Tools"));
    HexView1 = addItem(ools1, QStringLiteral("HexView"), &MainWindow::HexView1Click);
    Info1 = menuBar()->addMenu(QStringLiteral("Info"));
    L1 = Info1->addAction(QStringLiteral("Legal Stuff"));
    hanks1 = Info1->addAction(QStringLiteral("Thanks"));
    About1 = Info1->addAction(QStringLiteral("About"));
}

void MainWindow::attachHexWindow(TForm5& hexWindow)
{
    hexWindow_ = &hexWindow;
    hexLink_ = std::make_unique<HexLink>(hexWindow, *this, image_, services_.messages);
}

QStringList MainWindow::biosFilters()
{
    return {QStringLiteral("XGI BIOS Files (.bin) (*.bin)"), QStringLiteral("XGI BIOS Files (.rom) (*.rom)")};
}

// ---- opening -----------------------------------------------------------------

void MainWindow::loadfile(const QString& fileName)
{
    // The whole file is read before anything is replaced: a failed read changes nothing.
    ReadResult read = readImageFile(QFile::encodeName(fileName).toStdString());
    if (!read.ok()) {
        services_.messages.show(read.error);
        return;
    }
    reference_ = read.bytes;
    image_.setInsertMode(false);
    image_.assign(std::move(read.bytes));
    if (hexWindow_ && hexWindow_->isVisible())
        swapfocus();
    afterLoadRefresh(fileName);
}

void MainWindow::afterLoadRefresh(const QString& fileName)
{
    showFileName(fileName);
    getbasicinfos();
    calcintegrity();
    handletabs();
}

void MainWindow::showFileName(const QString& fileName)
{
    Pfad->setText(fileName);
    Pfad->setToolTip(fileName);  // the label may be too narrow for a long path
}

void MainWindow::FormShow()
{
    if (!startupFile_.isEmpty())
        loadfile(startupFile_);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The command-line file is read before the window is first drawn.
    if (!shown_) {
        shown_ = true;
        handle([this] { FormShow(); });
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
    // Each dropped file is opened in turn; the last one that opens stays loaded.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            const QString path = url.toLocalFile();
            handle([&] { loadfile(path); });
        }
    }
    event->acceptProposedAction();
}

void MainWindow::OpenBIOS1Click()
{
    const auto choice = services_.dialogs.openFile(this, QDir::currentPath(), biosFilters(), biosFilterIndex);
    if (!choice)
        return;
    // The next dialog opens in the folder of the chosen file.
    QDir::setCurrent(QFileInfo(choice->path).absolutePath());
    loadfile(choice->path);
}

// ---- saving ------------------------------------------------------------------

void MainWindow::SaveBIOS1Click()
{
    if (image_.empty()) {
        services_.messages.show(nothingToSaveText);
        return;
    }
    const auto choice = services_.dialogs.saveFile(this, QDir::currentPath(), biosFilters(), biosFilterIndex);
    if (!choice)
        return;
    const QString target =
        QString::fromStdString(saveFileName(choice->path.toStdString(), choice->filterIndex));
    QDir::setCurrent(QFileInfo(choice->path).absolutePath());
    if (savefile(image_, QFile::encodeName(target).toStdString(), services_.messages)) {
        showFileName(target);
    }
}

void MainWindow::Exit1Click() { close(); }

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program, whatever other windows are open.
    QMainWindow::closeEvent(event);
    QCoreApplication::quit();
}

// ---- identification and integrity --------------------------------------------

void MainWindow::getbasicinfos()
{
    const BasicInfo info = getBasicInfo(image_);
    Biosversion->setText(shownText(info.version));
    datum->setText(shownText(info.date));
    biosinfo1->setText(shownText(info.product));
    // An unknown device keeps the selection of the last recognised one.
    if (info.device)
        ComboBox5->setCurrentIndex(*info.device);
    ComboBox5->setEnabled(true);
    if (!reference_.empty())
        PageControl2->setEnabled(true);
}

void MainWindow::calcintegrity()
{
    setLED(std::string(ledName(integrityState(integrityFigures(image_, reference_)))));
}

void MainWindow::setLED(const std::string& state)
{
    if (const auto led = ledFromName(state))
        Shape1->setColor(ledColor(*led, palette()));
}

// ---- tabs --------------------------------------------------------------------

void MainWindow::handletabs()
{
    QWidget* page = PageControl2->currentWidget();
    if (page == clocktab)
        clocktab->getclockrates();
    else if (page == advinfo)
        getadvinfos();
    else if (page == boottab)
        getbootbootsettings();
    else if (page == Timingtab)
        Timingtab->gettimings();
    else if (page == Voltagestab)
        Voltagestab->getvoltages();
    emit pageRead(page);
}

void MainWindow::PageControl2Change(int) { handletabs(); }

void MainWindow::getadvinfos() { advinfo->setEnabled(true); }

void MainWindow::getbootbootsettings() { boottab->setEnabled(true); }

// ---- the hex window ----------------------------------------------------------

void MainWindow::HexView1Click()
{
    if (reference_.empty() || !hexWindow_)
        return;
    const QRect frame = frameGeometry();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : frame.right() + 1 + hexWindowWidth;
    const HexPlacement placed =
        placeHexWindow({frame.left(), frame.top(), frame.width(), frame.height()}, screenWidth);
    if (placed.mainWindow.left != frame.left())
        move(placed.mainWindow.left, frame.top());
    hexWindow_->resize(placed.hexWindow.width, height());
    hexWindow_->move(placed.hexWindow.left, placed.hexWindow.top);
    hexWindow_->MPHexEditor1->setEnabled(true);
    hexWindow_->show();
    hexWindow_->raise();
    hexWindow_->UpdateBar();
}

void MainWindow::checklocal() { sorvane::checklocal(image_, reference_); }

void MainWindow::swapfocus()
{
    if (hexLink_)
        hexLink_->swapfocus();
}

void MainWindow::previewField(Pos pos, Pos len)
{
    if (hexLink_)
        hexLink_->previewField(pos, len);
}

void MainWindow::SelectHexes(Pos pos, Pos len, const std::string& mode)
{
    if (hexLink_)
        hexLink_->SelectHexes(pos, len, mode);
}

}  // namespace sorvane
