// What a user of a desktop editor expects of the main window: saving to the file
// open now, dialogs that start where the file is, recent files, a caption that
// names the file, shortcuts.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>
#include <QSettings>
#include <QTest>
#include <QThreadPool>

#include "dialogs/helpdialog.h"
#include "hexview/hexeditor.h"
#include "hexview/hexwindow.h"
#include "hexview/resultswindow.h"
#include "hexview/searchwindow.h"
#include "image/bytestore.h"
#include "image/layout.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/recentfiles.h"
#include "mainwindow/useractions.h"
#include "support/biosbuilder.h"
#include "support/testfolder.h"
#include "support/editorwindows.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

using App = EditorWindows;

// How the user answers "Save changes to NAME?"; Unchanged: there was nothing to ask.
enum class Answer { Unchanged, Save, SaveFails, Discard, Cancel };

// The gestures that close or replace the image.
enum class Leave { Close, Exit, Open, Recent, Drop };

// The files Open Recent offers (the entries above its separator and "Clear List").
QStringList recentMenuTexts(const MainWindow& main)
{
    // Collects entries up to the first separator, which keeps Clear List out. An empty list gives
    // an empty result.
    QStringList texts;
    // Actions come in menu order, newest file first, as the recent files test expects.
    for (const QAction* action : main.recentMenu->actions()) {
        if (action->isSeparator())
            break;
        texts << action->text();
    }
    return texts;
}

// The windows of the program besides the main window, where a menu key may be pressed.
enum class KeyWindow { Hex, Search, Results, Help };

// The commands of the menus that have keys.
enum class Command { Open, Save, SaveAs, Exit, Undo, Redo, HexView, Help };

// The program with every window, an image loaded and one pick made: each command
// has something to do, and shows that it did it.
struct EveryWindow : EditorWindows {
    // These members are built after the EditorWindows base, so image, hex and fake already exist
    // when they are passed in.
    SearchWindow search{image, hex, fake.messages};
    ResultsWindow results{hex, fake.clipboard, fake.messages};
    HelpDialog help{&main};
    // The balanced image written to disk by the constructor. done compares the undone clock byte
    // with it.
    Bytes file = BiosBuilder().balanced();

    EveryWindow(const QString& path, Command command)
    {
        search.attachResultsWindow(results);
        // Only the fourth slot is filled, with the help dialog that the Help command shows.
        main.attachInfoDialogs({{}, {}, {}, &help});
        // The file is written before it is loaded, so Save has a real path to write to.
        spit(QFile::encodeName(path).toStdString(), file);
        main.file().loadFile(path);
        // The pick gives Save, Undo and Redo an edit to act on. Without it their done checks would
        // already hold or never change.
        pick(main.clockTab->coreClockList, 215);  // 300 Mhz: an edit to save, undo and redo
        // For Redo the edit is undone first, so the clock byte is the file's own and Redo has a
        // step to redo.
        if (command == Command::Redo)
            main.undoAction->trigger();
        // Open and Exit go on once the edit is given up.
        fake.prompts.saveAnswers.push_back(SaveAnswer::Discard);
        main.show();
    }

    // The widget that has the keyboard in the window; made active.
    QWidget* activate(KeyWindow window, Command command)
    {
        // Stays null only if the switch is given a value outside the enum.
        QWidget* target = nullptr;
        switch (window) {
        case KeyWindow::Hex:
            // Triggering the action shows the hex window; keys go to the editor inside it.
            main.hexViewAction->trigger();
            target = hex.hexEditor;
            break;
        case KeyWindow::Search:
            // Shows the search window together with its results window.
            search.showWithResults();
            // Undo and Redo typed into the pattern box are the box's own.
            target = command == Command::Undo || command == Command::Redo ? static_cast<QWidget*>(search.searchModeList)
                                                                           : search.patternEdit;
            break;
        case KeyWindow::Results:
            results.showBelowHexWindow();
            target = results.hitList;
            break;
        case KeyWindow::Help:
            main.helpAction->trigger();
            target = help.textView;
            break;
        }
        // activateWindow asks the window system to activate the window. If it never becomes
        // active, nullptr is returned and the test's QVERIFY fails.
        target->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(target->window()))
            return nullptr;
        target->setFocus();
        return target;
    }

    // Whether the command has done its work.
    bool done(Command command) const
    {
        switch (command) {
        // Open ends in the file dialog, so one dialog call shows it ran.
        case Command::Open: return fake.dialogs.openCalls.size() == 1;
        case Command::Save:
            // Save writes the loaded file with no dialog. It leaves one message starting "File
            // saved." and clears the modified mark.
            return fake.messages.shown.size() == 1 && fake.messages.shown[0].starts_with("File saved.") &&
                   !main.isWindowModified();
        case Command::SaveAs: return fake.dialogs.saveCalls.size() == 1;
        // Exit closes, and so hides, the main window.
        case Command::Exit: return !main.isVisible();
        // Undo restores the loaded file's clock byte. Redo puts back 0x2C, the byte the 300 Mhz
        // pick writes there.
        case Command::Undo: return image.readByte(coreClockPos) == file[coreClockPos];
        case Command::Redo: return image.readByte(coreClockPos) == 0x2C;
        case Command::HexView: return hex.isVisible();
        case Command::Help: return help.isVisible();
        }
        // Reached only for a value outside the enum.
        return false;
    }
};

}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT

    TestFolder dir_;

private slots:
    void init()
    {
        // Runs before each test. The recent files live in the settings, which outlast each test
        // and run, so every test starts with none.
        for (const QString& file : RecentFiles().files())
            RecentFiles().remove(file);
    }

    void saveWritesTheCurrentFileWithoutADialog()
    {
        App app;
        const QString path = dir_.writeFile("card.rom", BiosBuilder().balanced());
        app.main.file().loadFile(path);
        pick(app.main.clockTab->coreClockList, 215);  // 300 Mhz
        // Save goes straight to the loaded path: no save dialog is opened.
        app.main.saveCurrentAction->trigger();
        QVERIFY(app.fake.dialogs.saveCalls.empty());
        // The success message names the backup kept beside the file.
        QCOMPARE(app.fake.messages.shown, std::vector<std::string>{"File saved. The original is kept as card.rom.bak."});
        const Bytes saved = slurp(QFile::encodeName(path).toStdString());
        QCOMPARE(saved[coreClockPos], std::uint8_t{0x2C});
        // The saved bytes sum to 0 modulo 256 even after the edit. An unsigned sum cannot overflow
        // here: even 0x10000 bytes of 255 total under 2^24.
        unsigned sum = 0;
        for (std::uint8_t b : saved)
            sum += b;
        QCOMPARE(sum % 256, 0u);

        // A save that fails says so and keeps the file and the image as they were.
        QFile::remove(path);
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("card.rom")));  // now a folder stands there
        app.fake.prompts.choices.push_back(0);  // "... was changed on disk ...": Replace
        app.main.saveCurrentAction->trigger();
        // The folder counts as a change on disk, so the Replace question is asked once before the
        // write fails.
        QCOMPARE(app.fake.prompts.questions.size(), 1u);
        QCOMPARE(app.fake.messages.shown.size(), 2u);
        // rfind starting at 0 can match only at the start, so this checks that the message begins
        // with the path.
        QVERIFY(app.fake.messages.shown[1].rfind("Error cant save file: " + path.toStdString(), 0) == 0);
        QVERIFY(QFileInfo(path).isDir());
        // A failed save leaves the image with its edit.
        QCOMPARE(app.image.readByte(coreClockPos), std::uint8_t{0x2C});
        // The folder is removed so later tests can write card.rom again.
        QVERIFY(QDir(dir_.path()).rmdir(QStringLiteral("card.rom")));
    }

    void dialogsStartWhereTheFileIs()
    {
        App app;
        app.main.openAction->trigger();  // nothing open: the process's folder
        QCOMPARE(app.fake.dialogs.openCalls.at(0).dir, QDir::currentPath());
        app.main.saveCurrentAction->trigger();  // nothing loaded: says so, no dialog
        QVERIFY(app.fake.dialogs.saveCalls.empty());

        // The file sits in a subfolder, so its folder differs from dir_ and from the process's
        // folder.
        QDir(dir_.path()).mkpath(QStringLiteral("roms"));
        const QString path = dir_.writeFile("roms/card.rom", BiosBuilder().balanced());
        app.main.file().loadFile(path);
        app.main.openAction->trigger();
        // Open starts in the loaded file's folder.
        QCOMPARE(app.fake.dialogs.openCalls.at(1).dir, QFileInfo(path).absolutePath());
        app.main.saveAction->trigger();
        // Save As starts at the loaded file itself: its full path, not its folder.
        QCOMPARE(app.fake.dialogs.saveCalls.at(0).dir, QFileInfo(path).absoluteFilePath());
    }

    void recentFilesOfferTheLastEightAndDropAVanishedOne()
    {
        App app;
        QStringList paths;
        // Nine files, one more than the menu keeps.
        for (int i = 0; i < 9; ++i)
            paths << QFileInfo(dir_.writeFile(QStringLiteral("r%1.rom").arg(i), BiosBuilder(1024).balanced()))
                         .absoluteFilePath();
        // Loading them in order leaves r8 newest and pushes out r0, the oldest.
        for (const QString& path : paths)
            app.main.file().loadFile(path);
        app.main.file().loadFile(paths[4]);  // opened again: to the front, once
        // r4 appears once, at the front. The others keep newest-first order: r4, r8, r7, r6, r5,
        // r3, r2, r1.
        QStringList expected{paths[4], paths[8], paths[7], paths[6], paths[5], paths[3], paths[2], paths[1]};
        QCOMPARE(recentMenuTexts(app.main), expected);
        // The list reaches the settings file; it is written on a worker thread.
        QThreadPool::globalInstance()->waitForDone();
        // The value is read back from the application's default settings under the recentFiles
        // key.
        QCOMPARE(QSettings().value(QStringLiteral("recentFiles")).toStringList(), expected);

        // A second window (the next session) offers the same files.
        App next;
        // A fresh App reads the same settings, so its menu starts with the same list.
        QCOMPARE(recentMenuTexts(next.main), expected);
        // Entry 1 is r8.
        next.main.recentMenu->actions().at(1)->trigger();
        QCOMPARE(next.main.file().currentFile(), paths[8]);

        QFile::remove(paths[7]);
        // Entry 2 is r7 whether or not opening r8 moved r8 to the front, since r4 and r8 are the
        // first two either way.
        next.main.recentMenu->actions().at(2)->trigger();
        QCOMPARE(next.fake.messages.shown,
                 std::vector<std::string>{"The file " + paths[7].toStdString() + " no longer exists."});
        QVERIFY(!recentMenuTexts(next.main).contains(paths[7]));
        // The failed open drops the vanished file from the list and keeps r8 open.
        QCOMPARE(next.main.file().currentFile(), paths[8]);
    }

    void unsavedChangesAreAskedAbout_data()
    {
        QTest::addColumn<Leave>("leave");
        QTest::addColumn<Answer>("answer");
        const std::pair<const char*, Leave> leaves[] = {{"close", Leave::Close}, {"Exit", Leave::Exit},
                                                        {"Open", Leave::Open},   {"recent", Leave::Recent},
                                                        {"drop", Leave::Drop}};
        const std::pair<const char*, Answer> answers[] = {{"unchanged", Answer::Unchanged}, {"Save", Answer::Save},
                                                          {"failed Save", Answer::SaveFails},
                                                          {"Discard", Answer::Discard}, {"Cancel", Answer::Cancel}};
        // Five gestures times five answers gives 25 rows.
        for (const auto& [leaveName, leave] : leaves)
            for (const auto& [answerName, answer] : answers)
                QTest::addRow("%s, %s", leaveName, answerName) << leave << answer;
    }

    void unsavedChangesAreAskedAbout()
    {
        QFETCH(Leave, leave);
        QFETCH(Answer, answer);
        App app;
        const Bytes file = BiosBuilder().balanced();
        const QString other = QFileInfo(dir_.writeFile("other.rom", BiosBuilder(1024).balanced())).absoluteFilePath();
        const QString card = QFileInfo(dir_.writeFile("card.rom", file)).absoluteFilePath();
        app.main.file().loadFile(other);  // the second entry of the recent files
        app.main.file().loadFile(card);
        // Unchanged makes no edit, so nothing is asked.
        if (answer != Answer::Unchanged)
            pick(app.main.clockTab->coreClockList, 215);  // 300 Mhz
        if (answer == Answer::SaveFails) {
            // With the file gone and a folder at its path, the save that the answer asks for
            // cannot write.
            QFile::remove(card);
            QVERIFY(QDir().mkdir(card));  // a folder now stands where the file was
        }
        switch (answer) {
        case Answer::Save:
        case Answer::SaveFails:
            // Save and a failed Save give the same answer; they differ only in whether the write
            // succeeds.
            app.fake.prompts.saveAnswers.push_back(SaveAnswer::Save);
            app.fake.prompts.choices.push_back(0);  // the folder there is a change on disk: Replace
            break;
        case Answer::Discard: app.fake.prompts.saveAnswers.push_back(SaveAnswer::Discard); break;
        default: break;  // with no answer queued the fake cancels
        }
        app.main.show();
        // Queued for every row, but only Open shows the file dialog; it picks other.
        app.fake.dialogs.openAnswers.push_back(FileChoice{other, 1});

        switch (leave) {
        case Leave::Close: app.main.close(); break;
        case Leave::Exit: app.main.exitAction->trigger(); break;
        case Leave::Open: app.main.openAction->trigger(); break;
        case Leave::Recent: app.main.recentMenu->actions().at(1)->trigger(); break;
        case Leave::Drop: QVERIFY(dropFiles(app.main, {other})); break;
        }

        // The save question comes only after an edit. A failed save adds the changed-on-disk
        // question.
        const bool asked = answer != Answer::Unchanged;
        std::vector<QString> questions;
        if (asked)
            questions.push_back(QStringLiteral("Save changes to card.rom?"));
        if (answer == Answer::SaveFails)
            questions.push_back(QStringLiteral("card.rom was changed on disk by another program since it was loaded or "
                                               "last saved. Replace it with this image?"));
        QCOMPARE(app.fake.prompts.questions, questions);
        // The image is given up, by closing or by loading other, except on Cancel or a failed
        // save.
        const bool left = answer != Answer::Cancel && answer != Answer::SaveFails;
        // Close and Exit hide the main window when the image is left. Open, Recent and Drop load
        // other instead.
        if (leave == Leave::Close || leave == Leave::Exit)
            QCOMPARE(app.main.isVisible(), !left);
        else
            QCOMPARE(app.main.file().currentFile(), left ? other : card);
        if (leave == Leave::Open)  // the dialog comes after the question, not instead of the answer
            QCOMPARE(app.fake.dialogs.openCalls.size(), left ? 1u : 0u);
        if (!left) {  // the window keeps the image with its edit
            QCOMPARE(app.image.readByte(coreClockPos), std::uint8_t{0x2C});
            QVERIFY(app.main.isWindowModified());
        }
        if (answer == Answer::SaveFails) {
            // The error begins with the path. Removing the folder lets later rows write card.rom.
            QVERIFY(app.fake.messages.shown.back().rfind("Error cant save file: " + card.toStdString(), 0) == 0);
            QVERIFY(QDir().rmdir(card));
        } else {
            // Only a successful Save writes the edited byte. Discard, Cancel and Unchanged leave
            // the file's own byte on disk.
            const Bytes onDisk = slurp(QFile::encodeName(card).toStdString());
            QCOMPARE(onDisk[coreClockPos], answer == Answer::Save ? std::uint8_t{0x2C} : file[coreClockPos]);
        }
    }

    void droppingSeveralFilesAsksOnce()
    {
        App app;
        const QString a = dir_.writeFile("a.rom", BiosBuilder().balanced());
        const QString b = dir_.writeFile("b.rom", BiosBuilder(1024).balanced());
        app.main.file().loadFile(a);
        pick(app.main.clockTab->coreClockList, 215);
        app.fake.prompts.saveAnswers.push_back(SaveAnswer::Discard);
        // Two files dropped at once bring one question for the edit, and the last file, b, ends as
        // the current one.
        QVERIFY(dropFiles(app.main, {a, b}));
        QCOMPARE(app.fake.prompts.questions.size(), 1u);
        QCOMPARE(app.main.file().currentFile(), b);
        // The discarded edit went with a's image, so b is shown unmodified.
        QVERIFY(!app.main.isWindowModified());
    }

    void captionNamesTheFile()
    {
        App app;
        // With no file loaded, the caption is the program's name alone.
        QCOMPARE(app.main.windowTitle(), QStringLiteral("Sorvane 1.0"));
        app.main.file().loadFile(dir_.writeFile("card.rom", BiosBuilder().balanced()));
        // [*] is where Qt shows the modified mark, and it is shown only while the window is
        // modified.
        QCOMPARE(app.main.windowTitle(), QStringLiteral("card.rom[*] — Sorvane 1.0"));
        QVERIFY(!app.main.isWindowModified());
    }

    void undoAndRedoAcrossPicksAndHexTyping()
    {
        App app;
        const Bytes file = BiosBuilder().balanced();
        app.main.file().loadFile(dir_.writeFile("u.rom", file));
        // Nothing to undo right after loading.
        QVERIFY(!app.main.undoAction->isEnabled());
        pick(app.main.clockTab->coreClockList, 215);  // 300 Mhz: the PLL setting and the clock, one step
        QVERIFY(app.main.isWindowModified());
        app.main.show();
        app.main.hexViewAction->trigger();
        // The caret at 0x100 and focus on the editor make the typed digits land there.
        app.hex.hexEditor->moveCaret(0x100, CaretOrigin::Start);
        app.hex.hexEditor->setFocus();
        // Two hex digits write one byte.
        QTest::keyClicks(app.hex.hexEditor, "AB");
        QCOMPARE(app.image.readByte(0x100), std::uint8_t{0xAB});

        app.hex.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.hex));
        QTest::keyClick(app.hex.hexEditor, Qt::Key_Z, Qt::ControlModifier);  // the typed byte, from where it was typed
        QCOMPARE(app.image.readByte(0x100), file[0x100]);
        // Ctrl+Y in the hex window redoes the typed byte.
        QTest::keyClick(app.hex.hexEditor, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(app.image.readByte(0x100), std::uint8_t{0xAB});
        // The main window's Undo shares one history with the hex window's keys: it undoes the byte
        // that Ctrl+Y redid.
        app.main.undoAction->trigger();
        QCOMPARE(app.image.readByte(0x100), file[0x100]);
        QCOMPARE(app.image.readByte(coreClockPos), std::uint8_t{0x2C});
        // Only the typed byte was undone. The clock edit stays and is still marked as changed.
        QVERIFY(app.image.isByteChanged(coreClockPos));
        app.main.undoAction->trigger();  // the pick, PLL bytes and clock together
        QCOMPARE(allBytes(app.image), file);
        QCOMPARE(app.main.clockTab->coreClockList->currentText(), QStringLiteral("200 Mhz"));
        // Back at the loaded state: no byte marked as changed, no modified mark, nothing left to
        // undo.
        QVERIFY(!app.image.isByteChanged(coreClockPos));
        QVERIFY(!app.main.isWindowModified());
        QVERIFY(!app.main.undoAction->isEnabled());

        // Redo brings back the whole pick: the clock list and a byte before the clock both follow.
        app.main.redoAction->trigger();
        QCOMPARE(app.main.clockTab->coreClockList->currentText(), QStringLiteral("300 Mhz"));
        QCOMPARE(app.image.readByte(coreClockPos - 3), std::uint8_t{0x29});
        QVERIFY(app.main.isWindowModified());
        // Undo uses the platform key. Redo answers to both Ctrl+Shift+Z and Ctrl+Y, in the order
        // shortcuts() returns them.
        QCOMPARE(app.main.undoAction->shortcut(), QKeySequence(QKeySequence::Undo));
        QCOMPARE(app.main.redoAction->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))}));
    }

    // Open Recent ends with "Clear List" below a separator; it empties the kept list.
    void clearListEmptiesTheRecentFiles()
    {
        App app;
        const QString path = QFileInfo(dir_.writeFile("c.rom", BiosBuilder(1024).balanced())).absoluteFilePath();
        app.main.file().loadFile(path);
        QList<QAction*> items = app.main.recentMenu->actions();
        // One file gives three items: the file, the separator and Clear List.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0]->text(), path);
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[2], app.main.clearRecentAction);
        // The & is removed before comparing, so any letter may be the mnemonic.
        QCOMPARE(app.main.clearRecentAction->text().remove(QLatin1Char('&')), QStringLiteral("Clear List"));
        QVERIFY(app.main.recentMenu->isEnabled());

        app.main.clearRecentAction->trigger();
        QVERIFY(recentMenuTexts(app.main).isEmpty());
        // An empty list also disables the Open Recent menu.
        QVERIFY(!app.main.recentMenu->isEnabled());
        QCOMPARE(app.main.file().currentFile(), path);  // the file open now stays open
        // Waits for the worker thread's write before reading the settings. A new window then shows
        // an empty list too.
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(QSettings().value(QStringLiteral("recentFiles")).toStringList().isEmpty());
        App next;
        QVERIFY(recentMenuTexts(next.main).isEmpty());
    }

    // A "&" in a file's path is shown, not taken for a mnemonic.
    void recentFileWithAnAmpersandIsShownAsItIs()
    {
        App app;
        const QString path = QFileInfo(dir_.writeFile("R&D.rom", BiosBuilder(1024).balanced())).absoluteFilePath();
        app.main.file().loadFile(path);
        // The comparison is made against the path exactly as written, "&" included.
        QCOMPARE(app.main.recentMenu->actions().at(0)->iconText(), path);
        app.main.file().loadFile(dir_.writeFile("other.rom", BiosBuilder(1024).balanced()));
        // Loading another file moves R&D.rom to entry 1. Opening it from there finds the real
        // path.
        app.main.recentMenu->actions().at(1)->trigger();
        QCOMPARE(app.main.file().currentFile(), path);
    }

    // The menus' keys work in every window of the program, not only the main
    // window; a modal box (the save question) still holds them while it is up.
    void menuKeysWorkInEveryWindow_data()
    {
        QTest::addColumn<KeyWindow>("window");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<Command>("command");
        const std::pair<const char*, KeyWindow> windows[] = {{"hex window", KeyWindow::Hex},
                                                             {"search window", KeyWindow::Search},
                                                             {"results window", KeyWindow::Results},
                                                             {"Help dialog", KeyWindow::Help}};
        const std::pair<const char*, Command> keys[] = {
            {"Ctrl+O", Command::Open},       {"Ctrl+S", Command::Save},  {"Ctrl+Shift+S", Command::SaveAs},
            {"Ctrl+Q", Command::Exit},       {"Ctrl+Z", Command::Undo},  {"Ctrl+Y", Command::Redo},
            {"Ctrl+Shift+Z", Command::Redo}, {"Ctrl+H", Command::HexView}, {"F1", Command::Help}};
        // Four windows times nine keys gives 36 rows; Redo has two keys.
        for (const auto& [windowName, window] : windows)
            for (const auto& [key, command] : keys)
                QTest::addRow("%s in the %s", key, windowName) << window << QKeySequence(QString::fromLatin1(key)) << command;
    }
    void menuKeysWorkInEveryWindow()
    {
        QFETCH(KeyWindow, window);
        QFETCH(QKeySequence, key);
        QFETCH(Command, command);
        // Each row gets a fresh program, with the edit made and a Discard answer queued.
        EveryWindow app(dir_.filePath(QStringLiteral("keys.rom")), command);
        QWidget* target = app.activate(window, command);
        QVERIFY(target);
        // The command must not be done before the key. HexView and Help are exempt, because
        // activate itself shows the hex window and the help dialog.
        QVERIFY(!app.done(command) || command == Command::HexView || command == Command::Help);
        // The key goes to a widget in another window, so it reaches the main window's action only
        // through the shortcut.
        QTest::keySequence(target, key);
        QVERIFY(app.done(command));
    }

    // Alt and the underlined letter open a menu, a letter then picks its item.
    void menusOpenFromTheKeyboard_data()
    {
        QTest::addColumn<Qt::Key>("title");
        QTest::addColumn<Qt::Key>("item");
        QTest::addColumn<Command>("command");
        QTest::newRow("File, Open BIOS...") << Qt::Key_F << Qt::Key_O << Command::Open;
        QTest::newRow("File, Save") << Qt::Key_F << Qt::Key_S << Command::Save;
        QTest::newRow("File, Save BIOS...") << Qt::Key_F << Qt::Key_B << Command::SaveAs;
        QTest::newRow("File, Exit") << Qt::Key_F << Qt::Key_X << Command::Exit;
        QTest::newRow("Edit, Undo") << Qt::Key_E << Qt::Key_U << Command::Undo;
        QTest::newRow("Edit, Redo") << Qt::Key_E << Qt::Key_R << Command::Redo;
        QTest::newRow("Tools, HexView") << Qt::Key_T << Qt::Key_H << Command::HexView;
        QTest::newRow("Info, Help") << Qt::Key_I << Qt::Key_H << Command::Help;
    }
    void menusOpenFromTheKeyboard()
    {
        // Qt::Key values for letters are the upper-case character codes, so QChar(title) is the
        // letter itself.
        QFETCH(Qt::Key, title);
        QFETCH(Qt::Key, item);
        QFETCH(Command, command);
        EveryWindow app(dir_.filePath(QStringLiteral("menu.rom")), command);
        app.main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.main));
        // Alt with the title's letter opens that menu as the active popup.
        QTest::keyClick(&app.main, title, Qt::AltModifier);
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // Every title here begins with its mnemonic, so the first letter with & removed must equal
        // the key.
        QCOMPARE(menu->title().remove(QLatin1Char('&')).at(0), QChar(title));
        // The item key picks within the open menu, so H means HexView in Tools and Help in Info.
        QTest::keyClick(menu, item);
        QVERIFY(app.done(command));
    }

    // The items keep their texts; the underlined letter is the only addition.
    void menuTextsWithTheirMnemonics()
    {
        App app;
        QStringList titles;
        // The menu bar's actions are the four menus' titles, in bar order.
        for (const QAction* action : app.main.menuBar()->actions())
            titles << action->text();
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Tools", "&Info"}));
        QStringList items;
        // Separators are skipped. Open Recent counts as an item because its submenu has an action.
        for (const QMenu* menu : {app.main.fileMenu, app.main.editMenu, app.main.toolsMenu, app.main.infoMenu})
            for (const QAction* action : menu->actions())
                if (!action->isSeparator())
                    items << action->text();
        QCOMPARE(items, (QStringList{"&Open BIOS...", "Open &Recent", "Open from &Card...", "Compare &With...", "&Save",
                                     "Save &BIOS...", "&Keep a Backup of the Original", "E&xit", "&Undo", "&Redo",
                                     "&HexView", "&Check Image", "&Help", "&Legal Stuff", "&Thanks", "&About"}));
    }

    void shortcuts()
    {
        App app;
        // Open and Save follow the platform's standard keys; the rest are fixed sequences.
        QCOMPARE(app.main.openAction->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(app.main.saveCurrentAction->shortcut(), QKeySequence(QKeySequence::Save));
        QCOMPARE(app.main.saveAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        QCOMPARE(app.main.exitAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QCOMPARE(app.main.hexViewAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
        QCOMPARE(app.main.checkImageAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
        QCOMPARE(app.main.compareAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
        QCOMPARE(app.main.helpAction->shortcut(), QKeySequence(QStringLiteral("F1")));
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot of DesktopTest.
QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
