#pragma once
// The main window: the information group, the tab pages with their editors, the
// menu, and opening and saving files. The working image (with the file as loaded
// beside it) is shared with the hex window.

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "image/bytestore.h"
#include "image/fileio.h"
#include "image/identify.h"
#include "image/savename.h"
#include "mainwindow/editorhost.h"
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

    // Start-up: the hex window is created after the main window and joins here.
    void attachHexWindow(HexWindow& hexWindow);
    // Start-up: so are the information dialogs (or what makes them on first use).
    void attachInfoDialogs(InfoDialogs dialogs) { infoDialogs_ = std::move(dialogs); }
    // The file named on the command line, opened when the window is first shown.
    // Its name is kept as the bytes the system gave, so any name opens.
    void setStartupFile(const QByteArray& path) { startupFile_ = path; }
    // The file to compare with, named after --compare: opened after the startup file.
    void setStartupCompareFile(const QByteArray& path) { startupCompareFile_ = path; }

    // Opening and saving. A name that came through text (a dialog, a drop, the
    // recent files) and lost bytes on the way is refused with a message.
    void loadFile(const QString& fileName);
    // The same for a name as the file system's bytes, shown as `shown`.
    void loadPath(const QByteArray& path, const QString& shown);
    void openImage();
    // File > Open from Card...: the ROM of a graphics card picked from the list of
    // display controllers that have one, as a new image in no file yet (Save asks
    // for a name).
    void openFromCard();
    // Tests only: a made-up folder in place of the system's /sys/bus/pci/devices.
    void setPciDevicesFolder(std::string folder) { pciDevicesFolder_ = std::move(folder); }
    void openRecent(const QString& fileName);
    // File > Compare With...: another image, read with the checks and messages of
    // Open and never written, beside this one in the compare window. The image
    // being edited stays the one that is saved.
    void compareWith();
    void compareWithPath(const QByteArray& path, const QString& shown);
    // The open compare window; nullptr when nothing is compared.
    CompareWindow* compareWindow() const { return compareWindow_; }
    // Open Recent > Clear List: the kept list is emptied.
    void clearRecentFiles();
    // Save: to the file open now, without a dialog (the dialog when there is none).
    // Both answer true when the image was saved. A sign-on text typed but not
    // applied is asked about first; Save BIOS... asks before it replaces a file.
    bool saveImage();
    bool saveImageAs();
    void showHexWindow();
    // Tools > Check Image: the checks of the image as it stands, in a window that
    // follows every change; made the first time it is asked for.
    void showCheckImageWindow();
    // The window when it has been made, else nullptr.
    CheckImageWindow* checkImageWindow() const { return checkImageWindow_; }
    // The hex window shows the bytes a row of the Check Image window is about.
    void showCheckedBytes(ByteRange bytes);
    // The hex window beside the main window, both inside the screen's usable area.
    void placeWindowPair();
    // One user action back or forward; the page and the hex view follow. A
    // sign-on text typed but not applied is the newest edit: Undo first puts the
    // memo back to the text the image holds.
    void undo();
    void redo();
    // The file loaded last or saved last; empty before the first load.
    const QString& currentFile() const { return currentFile_; }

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

    // The open and save dialogs' filters (entries as in image/savename.h), and the
    // entry selected when they open: the open dialog shows every usual name of a
    // dump; the save dialog keeps the .rom entry, so a bare name still gets ".rom".
    static QStringList biosFilters();
    static constexpr int openFilterEntry = biosImagesFilterEntry;
    static constexpr int saveFilterEntry = romFilterEntry;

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
    // Reads a whole file with the progress of a long read; none when it was
    // cancelled or failed (the message shown).
    std::optional<ReadResult> readWholeFile(const QByteArray& path, const QString& shown);
    // The compare window's row: its bytes marked in the hex window, the caret there.
    void showComparedBytes(ByteRange range);
    void endComparison();
    void buildInfoGroup();
    void buildTabs();
    QWidget* newPage(int page);
    QWidget* page(int index);
    void buildWarnings(QWidget* central);
    void buildMenu();
    // The page on the tab when it has been made, else nullptr (nothing is made).
    template <class Page>
    Page* madePage(int index) const;
    // The read bytes become the image: the file as loaded, nothing to undo.
    void takeImage(ImageBytes bytes);
    void afterLoadRefresh(const QByteArray& path, const QString& shown);
    // The texts, the light and the pages of a new image.
    void readNewImage();
    // Unsaved changes, or an image in no file yet (read from a card).
    bool imageUnsaved() const;
    void showFileName(const QString& fileName);
    // The file becomes the current one: caption, recent files, the dialogs' folder.
    void setCurrentFile(const QByteArray& path, const QString& shown);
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
    // Before a save or before the image goes: "The sign-on text is not applied
    // yet. Apply it?" Apply, Discard or Cancel; true when the caller may go on
    // (applied, or given up).
    bool settleSignOn();
    // Before Save BIOS... writes over a file that exists: "NAME already exists. Do
    // you want to replace it?" True when it may.
    bool mayReplace(const QString& target);
    void fillRecentMenu();
    // Before the image is closed or replaced: with unsaved changes, asks
    // "Save changes to NAME?". True when the image may go (saved or discarded).
    bool mayLeaveImage();
    // Writes the image to a file; true when it was saved.
    bool saveTo(const QByteArray& path, const QString& shown);
    // Before the current file is written over: when another program changed or
    // removed it since it was loaded or saved here, asks whether to replace it.
    bool mayReplaceOnDisk(const QByteArray& path);
    // Before a save: when the image fails a ROM check the file as loaded passed,
    // asks "... Save anyway?" (Cancel the default). True when it may be saved.
    bool mayBreakChecks();
    // Whether the save to `target` first keeps the file there as NAME.bak.
    Backup backupFor(const std::string& target) const;
    // Before a file is read: when a save in place was cut off and left the file's
    // old content beside it, offers to restore it. False when nothing is to be opened.
    bool settleInterruptedSave(const QByteArray& path, const QString& shown);
    // Where the open and save dialogs start: the current file's folder.
    QString dialogFolder() const;
    // Runs one event handler; an error it raises is shown and the program goes on.
    template <class F>
    void handle(F&& handler)
    {
        guarded(services_.messages, std::forward<F>(handler));
    }

    ByteStore& image_;
    Services& services_;
    HexWindow* hexWindow_ = nullptr;
    std::unique_ptr<HexLink> hexLink_;
    InfoDialogs infoDialogs_;
    CheckImageWindow* checkImageWindow_ = nullptr;
    QString decimalPoint_;
    QByteArray startupFile_;
    QByteArray startupCompareFile_;
    CompareWindow* compareWindow_ = nullptr;
    QString currentFile_;       // the current file's name as shown
    QByteArray currentPath_;    // and as the file system's bytes
    FileStamp currentStamp_;    // and as it was on disk when loaded or saved here
    SavedOver savedOver_;       // the files saved over since the image was loaded
    bool shown_ = false;
    bool followingBytes_ = false;  // followBytes() is reading the page
    bool loaded_ = false;  // a file has been loaded, maybe an empty one
    std::string pciDevicesFolder_;
};

}  // namespace sorvane
