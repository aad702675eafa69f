// The main window's controls: the information group, the warnings and the menus.

#include <functional>
#include <type_traits>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "image/identify.h"
#include "mainwindow/appicon.h"
#include "mainwindow/devicedisplay.h"
#include "mainwindow/indicatorlight.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/namedlabel.h"

namespace sorvane {

namespace {

// Every label made here shows its text as plain text, so a name or string read from an image is
// never taken as rich-text markup.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Warnings are bold at a fixed pixel size: 11 for the three numbered reminders and 19 for the
// closing line about risk.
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
    // Installed on the application, so it sees every event of every widget. For Ctrl+K's
    // ShortcutOverride it returns true, so the focused widget never gets the chance to claim the
    // key. It also calls ignore(), so the event stays unaccepted and Qt goes on to the Check Image
    // shortcut. Every other event passes through unchanged.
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

}  // namespace

// Builds a five-row grid: captions in column 0 and values spanning columns 1 to 4, except row 1,
// which also holds the help button and the integrity caption and light.
void MainWindow::buildInfoGroup()
{
    infoGroup = new QGroupBox(QStringLiteral("Info"), this);
    auto* grid = new QGridLayout(infoGroup);

    fileCaption = plainLabel(QStringLiteral("File :"), infoGroup);
    fileNameLabel = plainLabel(QString::fromLatin1(noValueText), infoGroup);
    // A long path must not widen the window.
    fileNameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The path can be selected with the mouse and copied, but not edited.
    fileNameLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    deviceCaption = plainLabel(QStringLiteral("Device :"), infoGroup);
    // The list holds every name in deviceIds, in that order. With index -1 nothing is shown until
    // an image is identified, and being disabled it cannot be picked from.
    deviceList = new DeviceDisplay(infoGroup);
    for (const DeviceId& device : deviceIds)
        deviceList->addItem(fromImageText(device.name));
    deviceList->setCurrentIndex(-1);
    deviceList->setEnabled(false);

    helpButton = new QToolButton(infoGroup);
    helpButton->setText(QStringLiteral(" "));
    helpButton->setIcon(helpIcon());
    helpButton->setToolTip(QStringLiteral("What the integrity light means"));
    // Clicks go through handle(), so an error raised while showing the help dialog is reported and
    // the program carries on.
    connect(helpButton, &QToolButton::clicked, this, [this] { handle([this] { showHelpDialog(); }); });

    versionCaption = plainLabel(QStringLiteral("BIOS Version :"), infoGroup);
    versionLabel = plainLabel(QString::fromLatin1(noValueText), infoGroup);
    dateCaption = plainLabel(QStringLiteral("Date: "), infoGroup);
    dateLabel = plainLabel(QString::fromLatin1(noValueText), infoGroup);
    productCaption = plainLabel(QStringLiteral("Product:"), infoGroup);
    productLabel = plainLabel(QString::fromLatin1(noValueText), infoGroup);
    integrityCaption = plainLabel(QStringLiteral("Integrity :"), infoGroup);
    integrityLight = new IndicatorLight(infoGroup);

    grid->addWidget(fileCaption, 0, 0);
    grid->addWidget(fileNameLabel, 0, 1, 1, 4);
    grid->addWidget(deviceCaption, 1, 0);
    grid->addWidget(deviceList, 1, 1);
    grid->addWidget(helpButton, 1, 2, Qt::AlignLeft);
    // Aligned right, the caption sits next to the light in column 4 rather than next to the help
    // button.
    grid->addWidget(integrityCaption, 1, 3, Qt::AlignRight);
    grid->addWidget(integrityLight, 1, 4, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(versionCaption, 2, 0);
    grid->addWidget(versionLabel, 2, 1, 1, 4);
    grid->addWidget(dateCaption, 3, 0);
    grid->addWidget(dateLabel, 3, 1, 1, 4);
    grid->addWidget(productCaption, 4, 0);
    grid->addWidget(productLabel, 4, 1, 1, 4);
    // Only column 1 stretches, so the spare width goes to the values. Since fileNameLabel ignores
    // its size hint, a long path is cut off instead of widening the window.
    grid->setColumnStretch(1, 1);
}

// Precondition: central already has a QVBoxLayout. The cast is not checked, so any other layout,
// or none, breaks here. The four warnings are appended below whatever the layout already holds.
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

// The branch is chosen at compile time. For example, &FileSession::openImage cannot be called with
// a MainWindow*, so it runs on &file_, while &MainWindow::undo runs on this. The member pointer is
// copied into the slot, and every trigger goes through handle().
template <class Handler>
QAction* MainWindow::addMenuItem(QMenu* menu, const QString& caption, Handler handler)
{
    QAction* action = menu->addAction(caption);
    connect(action, &QAction::triggered, this, [this, handler] {
        handle([&] {
            // A member function of the window or of the file session.
            if constexpr (std::is_invocable_v<Handler, MainWindow*>)
                std::invoke(handler, this);
            else
                std::invoke(handler, &file_);
        });
    });
    return action;
}

void MainWindow::buildFileMenu()
{
    // Each title and item has a mnemonic: Alt+F opens File, then O is Open BIOS...
    fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    openAction = addMenuItem(fileMenu, QStringLiteral("&Open BIOS..."), &FileSession::openImage);
    openAction->setShortcut(QKeySequence::Open);
    // recentMenu has to exist before fillRecentMenu() runs, because that call fills this submenu.
    recentMenu = fileMenu->addMenu(QStringLiteral("Open &Recent"));
    fillRecentMenu();
    openFromCardAction = addMenuItem(fileMenu, QStringLiteral("Open from &Card..."), &FileSession::openFromCard);
    compareAction = addMenuItem(fileMenu, QStringLiteral("Compare &With..."), &MainWindow::compareWith);
    compareAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    saveCurrentAction = addMenuItem(fileMenu, QStringLiteral("&Save"), &FileSession::saveImage);
    saveCurrentAction->setShortcut(QKeySequence::Save);
    saveAction = addMenuItem(fileMenu, QStringLiteral("Save &BIOS..."), &FileSession::saveImageAs);
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    keepBackupAction = fileMenu->addAction(QStringLiteral("&Keep a Backup of the Original"));
    keepBackupAction->setCheckable(true);
    // The box is checked before the toggled connection exists, so setting the starting state does
    // not write the setting back. After that, each toggle goes straight to the file session.
    keepBackupAction->setChecked(file_.keepsBackup());
    connect(keepBackupAction, &QAction::toggled, &file_, &FileSession::setKeepsBackup);
    fileMenu->addSeparator();
    exitAction = fileMenu->addAction(QStringLiteral("E&xit"));
    exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Exit closes the window the same way the title bar does, so closeEvent() runs and its checks
    // apply.
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::buildMenu()
{
    buildFileMenu();
    editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    undoAction = addMenuItem(editMenu, QStringLiteral("&Undo"), &MainWindow::undo);
    undoAction->setShortcut(QKeySequence::Undo);
    redoAction = addMenuItem(editMenu, QStringLiteral("&Redo"), &MainWindow::redo);
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Undo and Redo start disabled because a new window has no history yet. They are enabled only
    // once an edit state is shown.
    undoAction->setEnabled(false);
    redoAction->setEnabled(false);
    toolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
    hexViewAction = addMenuItem(toolsMenu, QStringLiteral("&HexView"), &MainWindow::showHexWindow);
    hexViewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    checkImageAction = addMenuItem(toolsMenu, QStringLiteral("&Check Image"), &MainWindow::showCheckImageWindow);
    checkImageAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    infoMenu = menuBar()->addMenu(QStringLiteral("&Info"));
    helpAction = addMenuItem(infoMenu, QStringLiteral("&Help"), &MainWindow::showHelpDialog);
    helpAction->setShortcut(QKeySequence(Qt::Key_F1));
    legalAction = addMenuItem(infoMenu, QStringLiteral("&Legal Stuff"), &MainWindow::showLegalDialog);
    thanksAction = addMenuItem(infoMenu, QStringLiteral("&Thanks"), &MainWindow::showThanksDialog);
    aboutAction = addMenuItem(infoMenu, QStringLiteral("&About"), &MainWindow::showAboutDialog);
    // The menus' keys answer in every window of the program (the hex window, the
    // search and results windows, the information dialogs), not only here. A
    // modal box or dialog still holds them while it is up.
    for (const QMenu* menu : {fileMenu, editMenu, toolsMenu, infoMenu})
        for (QAction* action : menu->actions())
            action->setShortcutContext(Qt::ApplicationShortcut);
    // The filter is parented to the main window, which owns it. It is installed on the application
    // so that Ctrl+K also gets past text fields in the other windows.
    QCoreApplication::instance()->installEventFilter(new CheckImageKeyFilter(this));
}

}  // namespace sorvane
