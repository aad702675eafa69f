#pragma once
// The main window: the information group, the tab pages with their editors and
// the menu, wired to the image's file (FileSession) and to the hex, compare and
// Check Image windows. The working image (with the file as loaded beside it) is
// shared with the hex window.

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "image/bytestore.h"
#include "image/identify.h"
#include "mainwindow/editorhost.h"
#include "mainwindow/filesession.h"
#include "mainwindow/sideplacement.h"
#include "services/services.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;

namespace sorvane {

class AdvancedInfoTab;
class BootTab;
class CheckImageWindow;
class ClockTab;
class CompareWindow;
class HexLink;
class IndicatorLight;
class HexWindow;
class TimingTab;
class VoltageTab;

// A window given ready-made, or made the first time it is wanted: none of the
// information dialogs is seen before the user asks for it, so start-up does not
// build them.
class WindowOnDemand {
public:
    WindowOnDemand() = default;
    WindowOnDemand(QWidget* window) : window_(window) {}
    template <class Make>
        requires std::is_invocable_r_v<QWidget*, Make>
    WindowOnDemand(Make make) : make_(std::move(make))
    {
    }

    // The window, made now if it has not been; nullptr when there is none.
    QWidget* get()
    {
        if (!window_ && make_)
            window_ = std::exchange(make_, nullptr)();
        return window_;
    }

private:
    QWidget* window_ = nullptr;
    std::function<QWidget*()> make_;
};

// The information dialogs. The main window only brings them up; any of them may
// be missing.
struct InfoDialogs {
    WindowOnDemand about;
    WindowOnDemand legal;
    WindowOnDemand thanks;
    WindowOnDemand help;
};

class MainWindow : public QMainWindow, public EditorHost {
    Q_OBJECT
public:
    MainWindow(ByteStore& image, Services& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The hex window, ready-made: it joins now.
    void attachHexWindow(HexWindow& hexWindow);
    // Start-up: the hex window is made the first time it is needed (shown, a
    // field previewed, a compared or checked row shown), not for the first frame.
    void attachHexWindow(std::function<HexWindow&()> make);
    // The hex window when it has been made (or given), else nullptr.
    HexWindow* madeHexWindow() const { return hexWindow_; }
    // Start-up: so are the information dialogs (or what makes them on first use).
    void attachInfoDialogs(InfoDialogs dialogs) { infoDialogs_ = std::move(dialogs); }
    // The file named on the command line, opened when the window is first shown.
    // Its name is kept as the bytes the system gave, so any name opens.
    void setStartupFile(const QByteArray& path) { startupFile_ = path; }
    // The file to compare with, named after --compare: opened after the startup file.
    void setStartupCompareFile(const QByteArray& path) { startupCompareFile_ = path; }

    // Opening and saving, the recent files and the questions before an image goes.
    FileSession& file() { return file_; }
    // File > Compare With...: another image, read with the checks and messages of
    // Open and never written, beside this one in the compare window. The image
    // being edited stays the one that is saved.
    void compareWith();
    void compareWithPath(const QByteArray& path, const QString& shown);
    // The open compare window; nullptr when nothing is compared.
    CompareWindow* compareWindow() const { return compareWindow_; }
    void showHexWindow();
    // Tools > Check Image: the checks of the image as it stands, in a window that
    // follows every change; made the first time it is asked for.
    void showCheckImageWindow();
    // The window when it has been made, else nullptr.
    CheckImageWindow* checkImageWindow() const { return checkImageWindow_; }
    // The hex window shows the bytes a row of the Check Image window is about.
    void showCheckedBytes(ByteRange bytes);
    // The hex window beside the main window, both inside the screen's usable area;
    // a compare window or Check Image the main window was pushed under makes room.
    void placeWindowPair();
    // The shown hex window at the width it asks for now, beside the main window
    // where that stands (placeHexWindowBeside).
    void fitHexWindowWidth();
    // Where the compare window or Check Image goes now (sideplacement.h): outer frame.
    Rect sideWindowPlace(const QWidget& window, SideWindowWidth width) const;
    // One user action back or forward; the page and the hex view follow. A
    // sign-on text typed but not applied is the newest edit: Undo first puts the
    // memo back to the text the image holds.
    void undo();
    void redo();

    // The information dialogs: shown, or brought to the front when already open.
    void showAboutDialog();
    void showLegalDialog();
    void showThanksDialog();
    void showHelpDialog();

    // The after-load refresh and its steps.
    void readIdentification();
    // The integrity light and the Adv. Info figures, both from the bytes as they
    // stand: after a load, a save, a rescan, an undo or redo and every edit.
    void checkIntegrity();
    void setIntegrityLight(IntegrityState state);
    void readActiveTab();
    // "Rescan BIOS": the identification, the light and the active page again.
    void rescan();

    // EditorHost
    ByteStore& image() override { return image_; }
    Messages& messages() override { return services_.messages; }
    void refreshChangedMarks(StepJoin join = StepJoin::Separate) override;
    void refreshHexWindow() override;
    void previewField(Pos pos, Pos len) override;
    void highlightField(Pos pos, Pos len, CaretMove move) override;

    // The other pages are made when first shown, or here when first asked for.
    AdvancedInfoTab* advancedInfoTab();
    VoltageTab* voltageTab();
    TimingTab* timingTab();
    BootTab* bootTab();

    // Controls, named as on the window's design.
    QGroupBox* infoGroup;
    QLabel* fileCaption;
    QLabel* fileNameLabel;
    QLabel* deviceCaption;
    QComboBox* deviceList;  // a display of the identified device: it takes no pick
    QToolButton* helpButton;
    QLabel* versionCaption;
    QLabel* versionLabel;
    QLabel* dateCaption;
    QLabel* dateLabel;
    QLabel* productCaption;
    QLabel* productLabel;
    QLabel* integrityCaption;
    IndicatorLight* integrityLight;
    QTabWidget* editorTabs;
    ClockTab* clockTab;  // the page shown first: made with the window
    QLabel* backupWarning;
    QLabel* pciCardWarning;
    QLabel* readingWarning;
    QLabel* riskWarning;
    QMenu* fileMenu;
    QAction* openAction;
    QAction* openFromCardAction;  // "Open from Card..."
    QMenu* recentMenu;  // the files, newest first, then "Clear List"
    QAction* clearRecentAction;
    QAction* compareAction;  // "Compare With...", Ctrl+D
    QAction* saveCurrentAction;  // "Save", Ctrl+S
    QAction* saveAction;         // "Save BIOS...", Ctrl+Shift+S
    QAction* keepBackupAction;   // "Keep a Backup of the Original", checkable, kept in the settings
    QAction* exitAction;
    QMenu* editMenu;
    QAction* undoAction;  // Ctrl+Z
    QAction* redoAction;  // Ctrl+Shift+Z, Ctrl+Y
    QMenu* toolsMenu;
    QAction* hexViewAction;
    QAction* checkImageAction;  // "Check Image", Ctrl+K
    QMenu* infoMenu;
    QAction* helpAction;
    QAction* legalAction;
    QAction* thanksAction;
    QAction* aboutAction;

signals:
    // Raised each time a page's reader has set its controls from the image.
    void pageRead(QWidget* page);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void openStartupFile();
    // The hex window, made now if it has not been; nullptr when none was attached.
    HexWindow* hexWindow();
    void joinHexWindow(HexWindow& hexWindow);
    // The link to the hex window, which is made for it.
    HexLink* hexLink();
    // The compare window's row: its bytes marked in the hex window, the caret there.
    void showComparedBytes(ByteRange range);
    // The compare window or Check Image beside the main window; a new one again
    // once the window manager has framed it.
    void placeBeside(QWidget& window, SideWindowWidth width);
    void placeNewWindowBeside(QWidget& window, SideWindowWidth width);
    void endComparison();
    void buildInfoGroup();
    void buildTabs();
    QWidget* newPage(int page);
    QWidget* page(int index);
    void buildWarnings(QWidget* central);
    void buildMenu();
    void buildFileMenu();
    // A menu item that runs `handler`, a member function of the window or of the file session.
    template <class Handler>
    QAction* addMenuItem(QMenu* menu, const QString& caption, Handler handler);
    // The page on the tab when it has been made, else nullptr (nothing is made).
    template <class Page>
    Page* madePage(int index) const;
    // New bytes from a file or a card: the hex window, the file's name, the texts,
    // the light and the pages.
    void showNewImage();
    // The pages of a new image: the sign-on box and the page shown.
    void readNewImagePages();
    // The file's name in the information group and the caption.
    void showFileName();
    void updateCaption();
    // The caption's unsaved mark, what Undo and Redo can do, the identification,
    // the light and the figures.
    void showEditState();
    void showStepBack(const std::optional<ByteRange>& changed);
    // The active page read again after bytes changed under it (typed in the hex
    // window, an undo): it shows them, and neither moves the hex caret nor takes
    // the keyboard from the hex window.
    void followBytes();
    // A sign-on text typed but not applied.
    bool signOnPending() const;
    // The sign-on text as the file session asks about it before a save or a new image.
    PendingText signOnText();
    void fillRecentMenu();
    // Runs one event handler; an error it raises is shown and the program goes on.
    template <class F>
    void handle(F&& handler)
    {
        guarded(services_.messages, std::forward<F>(handler));
    }

    ByteStore& image_;
    Services& services_;
    FileSession file_;
    std::function<HexWindow&()> makeHexWindow_;
    HexWindow* hexWindow_ = nullptr;
    std::unique_ptr<HexLink> hexLink_;
    InfoDialogs infoDialogs_;
    CheckImageWindow* checkImageWindow_ = nullptr;
    QString decimalPoint_;
    QByteArray startupFile_;
    QByteArray startupCompareFile_;
    CompareWindow* compareWindow_ = nullptr;
    bool shown_ = false;
    bool followingBytes_ = false;  // followBytes() is reading the page
};

}  // namespace sorvane
