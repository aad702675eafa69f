#pragma once
// The main window: the information group, the tab pages with their editors, the
// menu, and opening and saving files. It owns the reference image (the file as
// loaded); the working image is shared with the hex window.

#include <QMainWindow>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "image/bytestore.h"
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

class ClockTab;
class HexLink;
class IndicatorLight;
class TForm5;
class TimingTab;
class VoltageTab;

class MainWindow : public QMainWindow, public EditorHost {
    Q_OBJECT
public:
    MainWindow(ByteStore& image, Services& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up: the hex window is created after the main window and joins here.
    void attachHexWindow(TForm5& hexWindow);
    // The file named on the command line, opened when the window is first shown.
    void setStartupFile(const QString& fileName) { startupFile_ = fileName; }

    // Opening and saving.
    void loadfile(const QString& fileName);
    void OpenBIOS1Click();
    void SaveBIOS1Click();
    void Exit1Click();
    void HexView1Click();

    // The after-load refresh and its steps.
    void getbasicinfos();
    void calcintegrity();
    void setLED(const std::string& state);
    void handletabs();
    void PageControl2Change(int index);

    // Tab readers of the pages whose editors come later.
    void getadvinfos();
    void getbootbootsettings();

    // EditorHost
    ByteStore& image() override { return image_; }
    Messages& messages() override { return services_.messages; }
    void checklocal() override;
    void swapfocus() override;
    void previewField(Pos pos, Pos len) override;
    void SelectHexes(Pos pos, Pos len, const std::string& mode) override;

    // The open and save dialogs' filters, and the entry selected when they open.
    static QStringList biosFilters();
    static constexpr int biosFilterIndex = 2;

    // Controls, named as on the window's design.
    QGroupBox* GroupBox3;
    QLabel* Label30;
    QLabel* Pfad;
    QLabel* Label31;
    QComboBox* ComboBox5;
    QToolButton* BitBtn3;
    QLabel* Label32;
    QLabel* Biosversion;
    QLabel* Label36;
    QLabel* datum;
    QLabel* Label37;
    QLabel* biosinfo1;
    QLabel* Label44;
    IndicatorLight* Shape1;
    QTabWidget* PageControl2;
    ClockTab* clocktab;
    QWidget* advinfo;
    VoltageTab* Voltagestab;
    TimingTab* Timingtab;
    QWidget* boottab;
    QLabel* Label5;
    QLabel* Label9;
    QLabel* Label29;
    QLabel* Label10;
    QMenu* openfile;
    QAction* OpenBIOS1;
    QAction* SaveBIOS1;
    QAction* Exit1;
    QMenu* ools1;
    QAction* HexView1;
    QMenu* Info1;
    QAction* L1;
    QAction* hanks1;
    QAction* About1;

signals:
    // Raised each time a page's reader has set its controls from the image.
    void pageRead(QWidget* page);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void buildInfoGroup();
    void buildTabs();
    void buildWarnings(QWidget* central);
    void buildMenu();
    void afterLoadRefresh(const QString& fileName);
    void showFileName(const QString& fileName);
    // Runs one event handler; an error it raises is shown and the program goes on.
    template <class F>
    void handle(F&& handler)
    {
        guarded(services_.messages, std::forward<F>(handler));
    }

    ByteStore& image_;
    Services& services_;
    std::vector<std::uint8_t> reference_;
    TForm5* hexWindow_ = nullptr;
    std::unique_ptr<HexLink> hexLink_;
    QString startupFile_;
    bool shown_ = false;
};

}  // namespace sorvane
