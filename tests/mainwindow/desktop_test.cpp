// What a user of a desktop editor expects of the main window: saving to the file
// open now, dialogs that start where the file is, recent files, a caption that
// names the file, shortcuts.

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "hexview/hexeditor.h"
#include "hexview/hexwindow.h"
#include "image/bytestore.h"
#include "image/layout.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/recentfiles.h"
#include "mainwindow/useractions.h"
#include "support/biosbuilder.h"
#include "support/fakeservices.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

struct App {
    FakeServices fake;
    ByteStore image;
    MainWindow main{image, fake.services};
    HexWindow hex{image, fake.clipboard, fake.messages};
    App() { main.attachHexWindow(hex); }
};

QStringList recentMenuTexts(const MainWindow& main)
{
    QStringList texts;
    for (const QAction* action : main.recentMenu->actions())
        texts << action->text();
    return texts;
}

}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString writeFile(const QString& name, const Bytes& bytes)
    {
        const QString path = dir_.filePath(name);
        spit(QFile::encodeName(path).toStdString(), bytes);
        return path;
    }

private slots:
    void init()
    {
        for (const QString& file : RecentFiles().files())
            RecentFiles().remove(file);
    }

    void saveWritesTheCurrentFileWithoutADialog()
    {
        App app;
        const QString path = writeFile("card.rom", BiosBuilder().balanced());
        app.main.loadFile(path);
        pick(app.main.clockTab->coreClockList, 215);  // 300 Mhz
        app.main.saveCurrentAction->trigger();
        QVERIFY(app.fake.dialogs.saveCalls.empty());
        QCOMPARE(app.fake.messages.shown, std::vector<std::string>{"File saved."});
        const Bytes saved = slurp(QFile::encodeName(path).toStdString());
        QCOMPARE(saved[coreClockPos], std::uint8_t{0x2C});
        unsigned sum = 0;
        for (std::uint8_t b : saved)
            sum += b;
        QCOMPARE(sum % 256, 0u);

        // A save that fails says so and keeps the file and the image as they were.
        QFile::remove(path);
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("card.rom")));  // now a folder stands there
        app.main.saveCurrentAction->trigger();
        QCOMPARE(app.fake.messages.shown.size(), 2u);
        QVERIFY(app.fake.messages.shown[1].rfind("Error cant save file: " + path.toStdString(), 0) == 0);
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(app.image.readByte(coreClockPos), std::uint8_t{0x2C});
        QVERIFY(QDir(dir_.path()).rmdir(QStringLiteral("card.rom")));
    }

    void dialogsStartWhereTheFileIs()
    {
        App app;
        app.main.openAction->trigger();  // nothing open: the process's folder
        QCOMPARE(app.fake.dialogs.openCalls.at(0).dir, QDir::currentPath());
        app.main.saveCurrentAction->trigger();  // nothing loaded: says so, no dialog
        QVERIFY(app.fake.dialogs.saveCalls.empty());

        QDir(dir_.path()).mkpath(QStringLiteral("roms"));
        const QString path = writeFile("roms/card.rom", BiosBuilder().balanced());
        app.main.loadFile(path);
        app.main.openAction->trigger();
        QCOMPARE(app.fake.dialogs.openCalls.at(1).dir, QFileInfo(path).absolutePath());
        app.main.saveAction->trigger();
        QCOMPARE(app.fake.dialogs.saveCalls.at(0).dir, QFileInfo(path).absoluteFilePath());
    }

    void recentFilesOfferTheLastEightAndDropAVanishedOne()
    {
        App app;
        QStringList paths;
        for (int i = 0; i < 9; ++i)
            paths << QFileInfo(writeFile(QStringLiteral("r%1.rom").arg(i), BiosBuilder(1024).balanced()))
                         .absoluteFilePath();
        for (const QString& path : paths)
            app.main.loadFile(path);
        app.main.loadFile(paths[4]);  // opened again: to the front, once
        QStringList expected{paths[4], paths[8], paths[7], paths[6], paths[5], paths[3], paths[2], paths[1]};
        QCOMPARE(recentMenuTexts(app.main), expected);

        // A second window (the next session) offers the same files.
        App next;
        QCOMPARE(recentMenuTexts(next.main), expected);
        next.main.recentMenu->actions().at(1)->trigger();
        QCOMPARE(next.main.currentFile(), paths[8]);

        QFile::remove(paths[7]);
        next.main.recentMenu->actions().at(2)->trigger();
        QCOMPARE(next.fake.messages.shown,
                 std::vector<std::string>{"The file " + paths[7].toStdString() + " no longer exists."});
        QVERIFY(!recentMenuTexts(next.main).contains(paths[7]));
        QCOMPARE(next.main.currentFile(), paths[8]);
    }

    void captionNamesTheFile()
    {
        App app;
        QCOMPARE(app.main.windowTitle(), QStringLiteral("Sorvane 1.0"));
        app.main.loadFile(writeFile("card.rom", BiosBuilder().balanced()));
        QCOMPARE(app.main.windowTitle(), QStringLiteral("card.rom[*] — Sorvane 1.0"));
        QVERIFY(!app.main.isWindowModified());
    }

    void undoAndRedoAcrossPicksAndHexTyping()
    {
        App app;
        const Bytes file = BiosBuilder().balanced();
        app.main.loadFile(writeFile("u.rom", file));
        QVERIFY(!app.main.undoAction->isEnabled());
        pick(app.main.clockTab->coreClockList, 215);  // 300 Mhz: the PLL setting and the clock, one step
        QVERIFY(app.main.isWindowModified());
        app.main.show();
        app.main.hexViewAction->trigger();
        app.hex.hexEditor->moveCaret(0x100, CaretOrigin::Start);
        app.hex.hexEditor->setFocus();
        QTest::keyClicks(app.hex.hexEditor, "AB");
        QCOMPARE(app.image.readByte(0x100), std::uint8_t{0xAB});

        app.main.undoAction->trigger();  // the typed byte
        QCOMPARE(app.image.readByte(0x100), file[0x100]);
        QCOMPARE(app.image.readByte(coreClockPos), std::uint8_t{0x2C});
        QVERIFY(app.image.isByteChanged(coreClockPos));
        app.main.undoAction->trigger();  // the pick, PLL bytes and clock together
        QCOMPARE(allBytes(app.image), file);
        QCOMPARE(app.main.clockTab->coreClockList->currentText(), QStringLiteral("200 Mhz"));
        QVERIFY(!app.image.isByteChanged(coreClockPos));
        QVERIFY(!app.main.isWindowModified());
        QVERIFY(!app.main.undoAction->isEnabled());

        app.main.redoAction->trigger();
        QCOMPARE(app.main.clockTab->coreClockList->currentText(), QStringLiteral("300 Mhz"));
        QCOMPARE(app.image.readByte(coreClockPos - 3), std::uint8_t{0x29});
        QVERIFY(app.main.isWindowModified());
        QCOMPARE(app.main.undoAction->shortcut(), QKeySequence(QKeySequence::Undo));
        QCOMPARE(app.main.redoAction->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))}));
    }

    void shortcuts()
    {
        App app;
        QCOMPARE(app.main.openAction->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(app.main.saveCurrentAction->shortcut(), QKeySequence(QKeySequence::Save));
        QCOMPARE(app.main.saveAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        QCOMPARE(app.main.exitAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QCOMPARE(app.main.hexViewAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
        QCOMPARE(app.main.helpAction->shortcut(), QKeySequence(QStringLiteral("F1")));
    }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
