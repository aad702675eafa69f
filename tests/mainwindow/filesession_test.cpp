// The image's file driven as the user drives it: opening from the menu, the
// command line and a drop, saving with its dialogs, long reads and writes with
// their progress, with services that answer in place of the user.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include <unistd.h>

#include "hexview/hexeditor.h"
#include "hexview/hexwindow.h"
#include "image/bytestore.h"
#include "image/filecalls.h"
#include "mainwindow/advancedinfotab.h"
#include "mainwindow/appicon.h"
#include "mainwindow/boottab.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/indicatorlight.h"
#include "mainwindow/longwork.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/signonedit.h"
#include "support/biosbuilder.h"
#include "support/editorwindows.h"
#include "support/testfolder.h"
#include "typicalimage.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Reads a whole file as bytes; a file that cannot be opened gives an empty vector, so a missing
// save target fails the later size or content check rather than here.
std::vector<std::uint8_t> readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    // The iterator-range constructor turns each char into a uint8_t, so bytes above 0x7F keep
    // their value, as in the image.
    return {data.begin(), data.end()};
}

// The program as started: one working image, the main window, then the hex window.
using App = EditorWindows;

// A slow disk: a kilobyte at a time, and nothing at all until the progress dialog
// has been seen (or half a minute has passed), so the work outlasts the dialog's
// delay however fast or busy the machine is.
constexpr std::size_t slowPiece = 1024;
// Set by a ProgressWatch once it has seen a dialog, polled by the slow file calls, and reset by
// each SlowDisk; atomic because it is shared between those two sides.
std::atomic<bool> dialogSeen{false};
// Polls every millisecond until the flag is set; once it is, every later call returns at once.
void untilTheDialogIsSeen()
{
    // The deadline is taken on each call, so each call made before the dialog is seen can wait the
    // full 30 seconds.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!dialogSeen && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
// Same shape as ::read, but it returns at most 1024 bytes. A 65536-byte image therefore takes at
// least 64 calls, and the reader must loop on short reads.
ssize_t slowRead(int fd, void* data, std::size_t count)
{
    untilTheDialogIsSeen();
    return ::read(fd, data, std::min(count, slowPiece));
}
// Same shape as ::pwrite, with the offset passed through unchanged, so the writer must advance it
// by each short count it gets back.
ssize_t slowWrite(int fd, const void* data, std::size_t count, off_t offset)
{
    untilTheDialogIsSeen();
    return ::pwrite(fd, data, std::min(count, slowPiece), offset);
}

// The system's calls again when the test is over, also when it failed.
struct SlowDisk {
    // Clears the flag first, so a dialog seen in an earlier block does not let this block's calls
    // run at full speed.
    SlowDisk()
    {
        dialogSeen = false;
        fileCalls().read = slowRead;
        fileCalls().pwrite = slowWrite;
    }
    // Puts back all three system calls, fsync included, whichever entries were replaced.
    ~SlowDisk() { fileCalls() = FileCalls{::read, ::pwrite, ::fsync}; }
};

// Work of any length ends before its progress dialog would show.
struct NoProgressDelay {
    // std::exchange stores the hour and keeps the previous delay in old, which the destructor puts
    // back.
    NoProgressDelay() : old(std::exchange(progressShownAfter(), std::chrono::hours(1))) {}
    ~NoProgressDelay() { progressShownAfter() = old; }
    std::chrono::milliseconds old;
};

// Watches for the progress dialog while the GUI thread waits in it: notes its
// text and, when asked, presses its Cancel button.
struct ProgressWatch {
    // cancel decides whether the first dialog seen also gets its Cancel button pressed.
    explicit ProgressWatch(bool cancel)
    {
        // The lambda captures this. The timer is a member, so it is destroyed with the watch and
        // can never fire on a dead object.
        QObject::connect(&timer, &QTimer::timeout, [this, cancel] {
            // The dialog is created by the code under test, so each tick searches the top-level
            // widgets for it.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QProgressDialog*>(w);
                // Once a label has been recorded, every later dialog is skipped, so only the first
                // visible dialog is noted and clicked.
                if (!dialog || !dialog->isVisible() || !label.isEmpty())
                    continue;
                label = dialog->labelText();
                modal = dialog->isModal();
                if (cancel)
                    dialog->findChild<QPushButton*>()->click();
                // The flag is set only after the click, so the slow calls resume only once
                // cancellation has been requested.
                dialogSeen = true;
            }
        });
        // Ticks every 10 ms; they run inside the event loop that the waiting code keeps spinning.
        timer.start(10);
    }
    QTimer timer;
    QString label;
    bool modal = false;
};

}  // namespace

// All slots share one TestFolder, so later slots overwrite names such as good.bin and src.bin.
class FileSessionTest : public QObject {
    Q_OBJECT

    TestFolder dir;

private slots:
    void failedLoadChangesNothing()
    {
        App app;
        const QString good = dir.writeFile("good.bin", typical());
        app.main.file().loadFile(good);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand, as a
        // user's choice would be.
        app.main.clockTab->coreClockList->setCurrentIndex(115);
        emit app.main.clockTab->coreClockList->activated(115);  // 200 Mhz
        // The snapshot includes the edit, so comparing it later proves the failed loads neither
        // reloaded nor cleared the image.
        const auto edited = app.bytes();

        app.main.file().loadFile(dir.filePath("missing.bin"));
        app.main.file().loadFile(dir.path());  // a folder is not an image

        // The first line as ever, then the name and the system's reason.
        const std::string missing = dir.filePath("missing.bin").toStdString();
        const std::string folder = dir.path().toStdString();
        // One message per failed load, in call order: the fixed first line, then path, colon and
        // the system's error text.
        QCOMPARE(app.fake.messages.shown,
                 (std::vector<std::string>{"Cant open File!\n" + missing + ": No such file or directory",
                                           "Cant open File!\n" + folder + ": Is a directory"}));
        QCOMPARE(app.main.fileNameLabel->text(), good);
        QCOMPARE(app.bytes(), edited);
        // The changed mark from the earlier edit survives the failed loads as well.
        QVERIFY(app.image.isByteChanged(coreClockPos));
        QCOMPARE(app.main.versionLabel->text(), QStringLiteral("1.02.07"));
    }

    void captionAndFiltersReadOnce()
    {
        App app;
        // No display name: the platform would append it to every caption.
        setUpApplicationIdentity();
        QCoreApplication::setApplicationName(QStringLiteral("Renamed"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Renamed"));
        // The name is restored before the captions are checked.
        QCoreApplication::setApplicationName(QStringLiteral("Sorvane"));
        QCOMPARE(app.main.windowTitle(), QStringLiteral("Sorvane 1.0"));
        QCOMPARE(app.hex.windowTitle(), QStringLiteral("HexView"));
        // Order matters, because the save dialog answers pick an entry by index.
        QCOMPARE(FileSession::biosFilters(),
                 (QStringList{QStringLiteral("BIOS images (*.bin *.rom *.BIN *.ROM *.img)"),
                              QStringLiteral("XGI BIOS Files (*.bin)"), QStringLiteral("XGI BIOS Files (*.rom)"),
                              QStringLiteral("All files (*)")}));
    }

    void emptyFileClearsTheStatusBarAndSaysWhySaveDoesNothing()
    {
        App app;
        app.main.file().loadFile(dir.writeFile("full.bin", typical()));
        app.main.show();
        app.main.hexViewAction->trigger();
        // Puts the caret at 0xBD so the status bar holds a position message that the empty load
        // must clear.
        app.hex.hexEditor->moveCaret(0xBD, CaretOrigin::Start);
        app.hex.updateStatusBar();
        QVERIFY(app.hex.statusBar->currentMessage().startsWith(QStringLiteral("Position: 0x")));

        app.main.file().loadFile(dir.writeFile("empty.bin", {}));
        QCOMPARE(app.image.byteCount(), 0);
        // An empty image has no position to show, so the message is cleared.
        QCOMPARE(app.hex.statusBar->currentMessage(), QString());
        app.main.saveAction->trigger();
        // The save stops before the dialog is asked and says why instead.
        QCOMPARE(app.fake.dialogs.saveCalls.size(), 0u);
        QCOMPARE(app.fake.messages.shown, std::vector<std::string>{"Nothing to save: the image is empty."});
    }

    void commandLineFileIsLoadedBeforeTheWindowIsDrawn()
    {
        App app;
        const QString path = dir.writeFile("with blanks in name.rom", typical());
        // The name is handed over as raw bytes; the load must have happened by the time show
        // returns.
        app.main.setStartupFile(QFile::encodeName(path));
        app.main.show();
        QCOMPARE(app.main.fileNameLabel->text(), path);
        // 65536 is the size of the typical image.
        QCOMPARE(app.image.byteCount(), 65536);
    }

    void nameThatIsNotTextOpensFromTheCommandLineAndSavesBackToItself()
    {
        App app;
        // "bios_" then the single byte E4 (a Latin-1 ä), which is not UTF-8.
        const QByteArray raw = QFile::encodeName(dir.path()) + QByteArray("/bios_\xE4.bin");
        // spit writes the file through the std::string path.
        spit(raw.toStdString(), typical());
        app.main.setStartupFile(raw);
        app.main.show();
        QCOMPARE(app.image.byteCount(), 65536);
        QVERIFY(app.fake.messages.shown.empty());
        app.main.clockTab->coreClockList->setCurrentIndex(0);
        emit app.main.clockTab->coreClockList->activated(0);  // 85 Mhz
        app.main.saveCurrentAction->trigger();
        // The message names the backup with the same raw byte, so the bytes must survive all the
        // way to the message.
        QCOMPARE(app.fake.messages.shown, std::vector<std::string>{"File saved. The original is kept as bios_\xE4.bin.bak."});
        // Index 0 of the clock list stands for 85 MHz, and 85 is what lands at coreClockPos.
        QCOMPARE(slurp(raw.toStdString()).at(coreClockPos), std::uint8_t{85});

        // The same name through text has lost its byte: said so, nothing opened.
        App other;
        other.main.file().loadFile(QFile::decodeName(raw));
        QCOMPARE(other.fake.messages.shown.size(), 1u);
        // rfind with position 0 is a prefix check; the rest of the message is not pinned.
        QVERIFY(other.fake.messages.shown[0].rfind("Cant open File!\nThe name ", 0) == 0);
        QCOMPARE(other.image.byteCount(), 0);
    }

    void droppedFilesLoadInTurn()
    {
        App app;
        // Each image carries its own version text, so the version label shows which drop was
        // loaded last.
        const QString a = dir.writeFile("first.bin", BiosBuilder().text(versionPos, "first").balanced());
        const QString c = dir.writeFile("third.bin", BiosBuilder().text(versionPos, "third").balanced());
        // The missing middle file only adds a message; the loop goes on, and the third file is the
        // one left loaded.
        QVERIFY(dropFiles(app.main, {a, dir.filePath("gone.bin"), c}));
        QCOMPARE(app.fake.messages.shown, std::vector<std::string>{"Cant open File!\n" +
                                                                   dir.filePath("gone.bin").toStdString() +
                                                                   ": No such file or directory"});
        QCOMPARE(app.main.fileNameLabel->text(), c);
        QCOMPARE(app.main.versionLabel->text(), QStringLiteral("third"));
    }

    // Columns: the name typed in the dialog, the filter entry chosen, and the file expected on
    // disk.
    void saveAppliesTheExtensionRuleAndChecksum_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("written");
        QTest::newRow("rom entry appends .rom") << "new" << romFilterEntry << "new.rom";
        QTest::newRow("bin entry appends .bin") << "new" << binFilterEntry << "new.bin";
        // The extension is matched without regard to case, so NEW.ROM is kept although the bin
        // entry was chosen.
        QTest::newRow("upper-case extension kept") << "NEW.ROM" << binFilterEntry << "NEW.ROM";
        // .img is not one of the entry's extensions, so .bin is appended: new.img becomes
        // new.img.bin.
        QTest::newRow("other extension gets .bin") << "new.img" << binFilterEntry << "new.img.bin";
        QTest::newRow("BIOS images entry adds nothing") << "vbios.img" << biosImagesFilterEntry << "vbios.img";
        QTest::newRow("all files entry adds nothing") << "new" << allFilesFilterEntry << "new";
        QTest::newRow("folder name with .bin") << "roms.bin/new" << romFilterEntry << "roms.bin/new";
    }
    void saveAppliesTheExtensionRuleAndChecksum()
    {
        QFETCH(QString, typed);
        QFETCH(int, entry);
        QFETCH(QString, written);
        // The subfolder is needed by the last row; mkpath also succeeds when it already exists, so
        // every row can call it.
        QDir(dir.path()).mkpath(QStringLiteral("roms.bin"));
        App app;
        app.main.file().loadFile(dir.writeFile("src.bin", typical()));
        app.main.clockTab->coreClockList->setCurrentIndex(115);
        emit app.main.clockTab->coreClockList->activated(115);
        // The fake dialog answers with this path and filter entry, in place of the user.
        app.fake.dialogs.saveAnswers.push_back(FileChoice{dir.filePath(typed), entry});
        app.main.saveAction->trigger();

        const QString target = dir.filePath(written);
        QCOMPARE(app.fake.messages.shown, std::vector<std::string>{"File saved."});
        QCOMPARE(app.main.fileNameLabel->text(), target);
        const auto saved = readAll(target);
        QCOMPARE(saved.size(), 65536u);
        // The saved bytes must add up to a multiple of 256. The clock edit changes one byte, so
        // the save has to balance it elsewhere.
        unsigned sum = 0;
        for (auto b : saved)
            sum += b;
        QCOMPARE(sum % 256, 0u);
        // 0xC8 is 200, the 200 MHz that index 115 stands for.
        QCOMPARE(saved[coreClockPos], std::uint8_t{0xC8});
        // The light keeps the state of the load.
        QCOMPARE(app.main.integrityLight->color(), QColor(0, 255, 0));
    }

    void failedOrEmptySaveKeepsEverything()
    {
        App app;
        // With nothing loaded there is no dialog, only the one message.
        app.main.saveAction->trigger();  // nothing loaded
        QCOMPARE(app.fake.dialogs.saveCalls.size(), 0u);
        QCOMPARE(app.fake.messages.shown.size(), 1u);

        const QString src = dir.writeFile("src.bin", typical());
        app.main.file().loadFile(src);
        const QString bad = dir.filePath("no/such/folder/out.rom");
        // The folder does not exist, so the write fails with ENOENT, shown below.
        app.fake.dialogs.saveAnswers.push_back(FileChoice{bad, romFilterEntry});
        app.main.saveAction->trigger();
        QCOMPARE(app.fake.messages.shown.back(), "Error cant save file: " + bad.toStdString() + "\nNo such file or directory");
        // A failed save leaves the label on the loaded file.
        QCOMPARE(app.main.fileNameLabel->text(), src);

        // No answer is queued now, so the dialog comes back cancelled, and a cancel adds no
        // message: the count stays at 2.
        app.main.saveAction->trigger();  // cancelled
        QCOMPARE(app.fake.messages.shown.size(), 2u);
    }

    // A load or save that takes longer than half a second shows a modal progress
    // dialog; the window keeps answering (the watch's timer runs meanwhile). Cancel leaves image and file as they were.
    void longLoadShowsProgressAndCancelChangesNothing()
    {
        App app;
        const QString good = dir.writeFile("good.bin", typical());
        app.main.file().loadFile(good);
        const auto before = app.bytes();
        const QString other = dir.writeFile("other.bin", BiosBuilder().text(versionPos, "other").balanced());
        {
            // The block scope restores the system calls and stops the watch before the checks that
            // follow.
            SlowDisk slow;
            ProgressWatch watch(true);
            // loadFile returns only when the load has finished or been cancelled; the watch's
            // timer ran meanwhile.
            app.main.file().loadFile(other);
            QCOMPARE(watch.label, QStringLiteral("Reading other.bin..."));
            QVERIFY(watch.modal);
        }
        // A cancelled load shows no message at all.
        QCOMPARE(app.fake.messages.shown, std::vector<std::string>{});
        QCOMPARE(app.main.fileNameLabel->text(), good);
        QCOMPARE(app.main.versionLabel->text(), QStringLiteral("1.02.07"));
        QCOMPARE(app.bytes(), before);

        // Not cancelled, the slow load ends as any other.
        {
            // A new SlowDisk clears the flag, so these reads wait again until this load's own
            // dialog has been seen.
            SlowDisk slow;
            ProgressWatch watch(false);
            app.main.file().loadFile(other);
            QCOMPARE(watch.label, QStringLiteral("Reading other.bin..."));
        }
        QCOMPARE(app.main.fileNameLabel->text(), other);
        QCOMPARE(app.main.versionLabel->text(), QStringLiteral("other"));
    }

    void longSaveShowsProgressAndCancelKeepsTheFile()
    {
        App app;
        const QString file = dir.writeFile("card.bin", typical());
        app.main.file().loadFile(file);
        app.main.clockTab->coreClockList->setCurrentIndex(115);
        emit app.main.clockTab->coreClockList->activated(115);  // 200 Mhz
        {
            SlowDisk slow;
            ProgressWatch watch(true);
            // saveImage returns false when the save was cancelled.
            QVERIFY(!app.main.file().saveImage());
            QCOMPARE(watch.label, QStringLiteral("Saving card.bin..."));
        }
        QCOMPARE(app.fake.messages.shown,
                 std::vector<std::string>{"The save was cancelled.\nThe file " + file.toStdString() +
                                          " was left as it was."});
        QCOMPARE(readAll(file), typical());
        // The edit is still unsaved, so the window stays marked as modified.
        QVERIFY(app.main.isWindowModified());
        // No hidden .sorvane-* file may be left in the folder after the cancel.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".sorvane-*")}, QDir::Files | QDir::Hidden), QStringList{});

        // A save that ends before the dialog's delay shows none and stores the bytes.
        const NoProgressDelay quick;
        // With a one-hour delay no dialog may appear, so an empty label means none was shown; the
        // system calls are back in place here.
        ProgressWatch watch(false);
        QVERIFY(app.main.file().saveImage());
        QVERIFY(watch.label.isEmpty());
        QCOMPARE(readAll(file), app.bytes());
    }

    void signOnAndIdsReachTheSavedFile()
    {
        App app;
        app.main.file().loadFile(dir.writeFile("s.bin", BiosBuilder().text(signonPos, "Old").balanced()));
        app.main.editorTabs->setCurrentWidget(app.main.bootTab());
        BootTab* boot = app.main.bootTab();
        QCOMPARE(boot->signOnEdit->toPlainText(), QStringLiteral("Old"));
        boot->signOnEdit->selectAll();
        QTest::keyClicks(boot->signOnEdit, "New");
        // Return inside the edit breaks the line, which reaches the file as CR LF: New, \r\n, text
        // and a zero byte are the 10 bytes checked below.
        QTest::keyClick(boot->signOnEdit, Qt::Key_Return);
        QTest::keyClicks(boot->signOnEdit, "text");
        QTest::mouseClick(boot->applySignOnButton, Qt::LeftButton);

        app.main.editorTabs->setCurrentWidget(app.main.advancedInfoTab());
        QLineEdit* subsystem = app.main.advancedInfoTab()->subsystemIdEdit;
        subsystem->selectAll();
        // The typed abc ends up as 0x0ABC, stored low byte first as BC then 0A.
        QTest::keyClicks(subsystem, "abc");

        app.fake.dialogs.saveAnswers.push_back(FileChoice{dir.filePath("s2.rom"), romFilterEntry});
        // The sub IDs are the device identification: a new one is asked about.
        app.fake.prompts.choices.push_back(0);  // Save Anyway
        // The queued answer 0 is taken by the single question this save asks.
        app.main.saveAction->trigger();
        QCOMPARE(app.fake.prompts.questions.size(), std::size_t{1});
        QVERIFY(app.fake.prompts.questions[0].startsWith(QStringLiteral("Bytes 74-77")));
        const auto saved = readAll(dir.filePath("s2.rom"));
        QCOMPARE(std::string(saved.begin() + signonPos, saved.begin() + signonPos + 10),
                 std::string("New\r\ntext\0", 10));
        QCOMPARE(saved[subsysIdPos], std::uint8_t{0xBC});
        QCOMPARE(saved[subsysIdPos + 1], std::uint8_t{0x0A});
        QCOMPARE(app.fake.messages.shown, std::vector<std::string>{"File saved."});
    }
};

// QTEST_MAIN creates the application and runs each slot in order; the moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(FileSessionTest)
#include "filesession_test.moc"
