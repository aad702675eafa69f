// File > Open from Card...: the graphics cards of a made-up sysfs tree listed to
// pick from, the ROM read as a new image in no file yet, and clear messages when
// there is no card or the ROM cannot be read.

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <cerrno>
#include <filesystem>

#include <unistd.h>

#include "image/cardrom.h"
#include "image/filecalls.h"
#include "mainwindow/mainwindow.h"
#include "support/biosbuilder.h"
#include "support/editorwindows.h"
#include "support/fakesysfs.h"
#include "support/testfolder.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

const Bytes xgiRom = BiosBuilder().romHeader().bytes();

// The editor with a made-up list of PCI devices: an XGI card, a network card.
struct CardMachine {
    TempDir sys;
    EditorWindows app;
    CardMachine()
    {
        addPciDevice(sys.path(), {"0000:01:00.0", "0x030000", "0x18ca", "0x0040", xgiRom});
        addPciDevice(sys.path(), {"0000:03:00.0", "0x020000", "0x8086", "0x100e", Bytes(2048, 0x55)});
        app.main.file().setPciDevicesFolder(sys.path().string());
        app.main.show();
    }
    Bytes romFile() const { return slurp(sys / "0000:01:00.0/rom"); }
};

ssize_t failingRead(int, void*, std::size_t)
{
    errno = EIO;
    return -1;
}

}  // namespace

class OpenFromCardTest : public QObject {
    Q_OBJECT

    TestFolder dir_;

private slots:
    void theCardsRomOpensAsAnImageInNoFileYet()
    {
        CardMachine machine;
        EditorWindows& app = machine.app;
        app.fake.prompts.itemChoices.push_back(0);
        app.main.openFromCardAction->trigger();
        QCOMPARE(app.fake.prompts.itemLists,
                 std::vector<QStringList>{{QStringLiteral("0000:01:00.0  XGI (0x18CA), device 0x0040")}});
        QCOMPARE(app.bytes(), readWhileOn(xgiRom));
        QCOMPARE(machine.romFile(), leftOff(xgiRom));
        QCOMPARE(app.main.deviceList->currentText(), QStringLiteral("XG40 (A1 and later)"));
        QCOMPARE(app.main.fileNameLabel->text(),
                 QStringLiteral("card-0000-01-00.0.rom (read from the card, not saved yet)"));
        QVERIFY(app.main.isWindowModified());
        QVERIFY(app.fake.messages.shown.empty());

        // Save asks for a name, starting with the one offered; cancelled, nothing is written.
        QDir::setCurrent(dir_.path());
        app.main.saveCurrentAction->trigger();
        QCOMPARE(app.fake.dialogs.saveCalls.size(), std::size_t{1});
        QCOMPARE(app.fake.dialogs.saveCalls[0].dir, dir_.filePath("card-0000-01-00.0.rom"));
        QVERIFY(!QFile::exists(dir_.filePath("card-0000-01-00.0.rom")));
        QVERIFY(app.main.isWindowModified());
        // Given a name, it is saved there and becomes the current file.
        app.fake.dialogs.saveAnswers.push_back({dir_.filePath("first.rom"), FileSession::saveFilterEntry});
        app.main.saveCurrentAction->trigger();
        QVERIFY(QFile::exists(dir_.filePath("first.rom")));
        QCOMPARE(app.main.file().currentFile(), dir_.filePath("first.rom"));
        QVERIFY(!app.main.isWindowModified());
    }

    void closingAskedAboutTheUnsavedImage()
    {
        CardMachine machine;
        EditorWindows& app = machine.app;
        app.fake.prompts.itemChoices.push_back(0);
        app.main.openFromCardAction->trigger();
        // Opening a file asks first; Cancel keeps the card's image.
        app.fake.prompts.saveAnswers.push_back(SaveAnswer::Cancel);
        app.main.openAction->trigger();
        QCOMPARE(app.fake.prompts.questions.back(), QStringLiteral("Save changes to card-0000-01-00.0.rom?"));
        QVERIFY(app.fake.dialogs.openCalls.empty());
        QCOMPARE(app.bytes(), readWhileOn(xgiRom));
    }

    void withoutACardTheMessageSaysSo()
    {
        EditorWindows app;
        TempDir sys;
        addPciDevice(sys.path(), {"0000:03:00.0", "0x020000", "0x8086", "0x100e", Bytes(2048, 0x55)});
        app.main.file().setPciDevicesFolder(sys.path().string());
        app.main.show();
        app.main.file().loadFile(dir_.writeFile("kept.rom", xgiRom));
        app.main.openFromCardAction->trigger();
        QCOMPARE(app.fake.messages.shown, std::vector<std::string>{noCardText});
        QVERIFY(app.fake.prompts.itemLists.empty());
        QCOMPARE(app.main.file().currentFile(), dir_.filePath("kept.rom"));
    }

    void aFailedReadChangesNothing()
    {
        CardMachine machine;
        EditorWindows& app = machine.app;
        app.main.file().loadFile(dir_.writeFile("kept.rom", BiosBuilder().bytes()));
        app.fake.prompts.itemChoices.push_back(0);
        fileCalls().read = failingRead;
        app.main.openFromCardAction->trigger();
        fileCalls().read = ::read;
        QCOMPARE(app.fake.messages.shown,
                 std::vector<std::string>{
                     "The ROM of the card at 0000:01:00.0 could not be read: Input/output error."});
        QCOMPARE(app.bytes(), BiosBuilder().bytes());
        QCOMPARE(app.main.file().currentFile(), dir_.filePath("kept.rom"));
        QVERIFY(!app.main.isWindowModified());
        QCOMPARE(machine.romFile(), leftOff(xgiRom));
    }

    void cancellingThePickReadsNothing()
    {
        CardMachine machine;
        machine.app.main.openFromCardAction->trigger();  // no answer queued: cancelled
        QCOMPARE(machine.romFile(), xgiRom);
        QVERIFY(machine.app.image.empty());
    }
};

QTEST_MAIN(OpenFromCardTest)
#include "openfromcard_test.moc"
