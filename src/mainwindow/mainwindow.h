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
#include "image/identify.h"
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
class ClockTab;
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

    // Opening and saving. A name that came through text (a dialog, a drop, the
    // recent files) and lost bytes on the way is refused with a message.
    void loadFile(const QString& fileName);
    // The same for a name as the file system's bytes, shown as `shown`.
    void loadPath(const QByteArray& path, const QString& shown);
    void openImage();
    void openRecent(const QString& fileName);
    // Save: to the file open now, without a dialog (the dialog when there is none).
    // Both answer true when the image was saved.
    bool saveImage();
    bool saveImageAs();
    void showHexWindow();
    // One user action back or forward; the page and the hex view follow.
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
    void checkIntegrity();
    void setIntegrityLight(IntegrityState state);
    void readActiveTab();
    // "Rescan BIOS": the identification again, then the active page again. The
    // integrity light keeps the state of the load.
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

    // The open and save dialogs' filters, and the entry selected when they open.
    static QStringList biosFilters();
    static constexpr int biosFilterIndex = 2;

    // Controls, named as on the window's design.
    QGroupBox* infoGroup;
    QLabel* fileCaption;
    QLabel* fileNameLabel;
    QLabel* deviceCaption;
    QComboBox* deviceList;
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
    QMenu* recentMenu;
    QAction* saveCurrentAction;  // "Save", Ctrl+S
    QAction* saveAction;         // "Save BIOS...", Ctrl+Shift+S
    QAction* exitAction;
    QMenu* editMenu;
    QAction* undoAction;  // Ctrl+Z
    QAction* redoAction;  // Ctrl+Shift+Z, Ctrl+Y
    QMenu* toolsMenu;
    QAction* hexViewAction;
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
    void buildInfoGroup();
    void buildTabs();
    QWidget* newPage(int page);
    QWidget* page(int index);
    void buildWarnings(QWidget* central);
    void buildMenu();
    void afterLoadRefresh(const QByteArray& path, const QString& shown);
    void showFileName(const QString& fileName);
    // The file becomes the current one: caption, recent files, the dialogs' folder.
    void setCurrentFile(const QByteArray& path, const QString& shown);
    void updateCaption();
    // The caption's unsaved mark and what Undo and Redo can do.
    void showEditState();
    void showStepBack(const std::optional<ByteRange>& changed);
    void fillRecentMenu();
    // Before the image is closed or replaced: with unsaved changes, asks
    // "Save changes to NAME?". True when the image may go (saved or discarded).
    bool mayLeaveImage();
    // Writes the image to a file; true when it was saved.
    bool saveTo(const QByteArray& path, const QString& shown);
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
    QString decimalPoint_;
    QByteArray startupFile_;
    QString currentFile_;       // the current file's name as shown
    QByteArray currentPath_;    // and as the file system's bytes
    bool shown_ = false;
    bool loaded_ = false;  // a file has been loaded, maybe an empty one
};

}  // namespace sorvane
