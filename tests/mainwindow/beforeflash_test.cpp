// Before an image goes to a card: the window keeps the file it first saves over
// as NAME.bak (File > Keep a Backup of the Original, kept in the settings), and
// asks before it saves an image that breaks a ROM check the file passed.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "hexview/hexeditor.h"
#include "hexview/hexwindow.h"
#include "support/biosbuilder.h"
#include "support/optionrom.h"
#include "support/editorwindows.h"
#include "support/testfolder.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

using App = EditorWindows;

// The exact question expected when byte 0 no longer holds 55 AA. The tests compare the recorded
// questions with this text word for word.
const char* const signatureQuestion =
    "The image no longer starts with 55 AA: a card may not start with it. Save anyway?";

// Reads the file as it stands on disk, with the name passed through Qt's file-name encoding.
Bytes bytesOf(const QString& file) { return slurp(QFile::encodeName(file).toStdString()); }

bool exists(const QString& file) { return std::filesystem::exists(QFile::encodeName(file).toStdString()); }

// The file loaded and `digits` typed at `pos` in the hex window.
void typeAt(App& app, const QString& file, Pos pos, const QString& digits)
{
    // The file is reloaded only when another one is current. Repeated calls on the same file
    // therefore keep its edits and its saved-in-this-session state, which the backup tests depend
    // on.
    if (app.main.file().currentFile() != file)
        app.main.file().loadFile(file);
    app.main.show();
    app.main.hexViewAction->trigger();
    app.hex.hexEditor->setFocus();
    // The digits go in at the caret, counted from the start of the image: "00" at 0 sets byte 0 to
    // 00.
    app.hex.hexEditor->moveCaret(pos, CaretOrigin::Start);
    QTest::keyClicks(app.hex.hexEditor, digits);
}

}  // namespace

// Each test builds an EditorWindows. Its fake records the questions asked, the answers offered,
// the messages shown and the queued file-dialog and prompt answers.
class BeforeFlashTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test. Clearing the saving group resets Keep a Backup to its default of on,
    // so a test that turns it off cannot affect the next one.
    void init() { QSettings().remove(QStringLiteral("saving")); }

    void brokenSignatureAsksAndCancelLeavesTheFile()
    {
        TestFolder dir;
        const Bytes original = BiosBuilder().romHeader().bytes();
        const QString card = dir.writeFile("card.rom", original);
        App app;
        typeAt(app, card, 0, "00");

        // With no choice queued, the prompt gives Cancel. The file, the missing backup and the
        // modified flag all show that nothing was written.
        app.main.saveCurrentAction->trigger();  // no answer given: the box is closed, as Escape or Enter would
        QCOMPARE(app.fake.prompts.questions, std::vector<QString>{signatureQuestion});
        const std::vector<QStringList> offered{{QStringLiteral("Save &Anyway"), QStringLiteral("&Cancel")}};
        QCOMPARE(app.fake.prompts.cautiousAnswers, offered);
        QCOMPARE(bytesOf(card), original);
        QVERIFY(!exists(card + ".bak"));
        QVERIFY(app.main.isWindowModified());
        QVERIFY(app.fake.messages.shown.empty());

        // Index 0 picks the first answer offered, Save Anyway.
        app.fake.prompts.choices.push_back(0);  // Save Anyway
        app.main.saveCurrentAction->trigger();
        QCOMPARE(app.fake.prompts.questions.size(), std::size_t{2});
        QCOMPARE(app.fake.messages.shown, std::vector<std::string>{"File saved. The original is kept as card.rom.bak."});
        QCOMPARE(bytesOf(card), app.bytes());
        QCOMPARE(app.bytes()[0], std::uint8_t{0x00});
        QCOMPARE(bytesOf(card + ".bak"), original);
        QVERIFY(!app.main.isWindowModified());
    }

    void aCheckTheFileFailedAlreadyAsksNothing()
    {
        TestFolder dir;
        // The file already starts with 12 34, so it fails the signature check before any edit.
        // Breaking it further raises no question.
        const QString card = dir.writeFile("card.rom", BiosBuilder().romHeader().at(0, {0x12, 0x34}).balanced());
        App app;
        typeAt(app, card, 0, "00");
        app.main.saveCurrentAction->trigger();
        QVERIFY(app.fake.prompts.questions.empty());
        QCOMPARE(bytesOf(card), app.bytes());
    }

    // A chain of two x86 images: each image's own checksum goes into its own
    // last byte, and an edit that breaks the second image's "PCIR" asks first.
    void aChainKeepsEachImagesChecksumAndAsksBeforeBreakingTheSecond()
    {
        TestFolder dir;
        const Bytes original = joined({x86Image(65536, moreImages), x86Image(512, lastImage)});
        const QString card = dir.writeFile("chain.rom", original);
        App app;
        // The edit lands in the first image. Saving puts each image's own checksum into its own
        // last byte, and nothing is asked because every check still passes.
        typeAt(app, card, coreClockPos, "2C");
        app.main.saveCurrentAction->trigger();
        QVERIFY(app.fake.prompts.questions.empty());
        QCOMPARE(app.fake.messages.shown,
                 std::vector<std::string>{"File saved. The original is kept as chain.rom.bak."});
        const Bytes saved = bytesOf(card);
        QCOMPARE(saved, app.bytes());
        // Sum of the saved bytes in [from, to) modulo 256. Each image must come to 0: bytes 0 to
        // 65535 for the first image and 65536 to 66047 for the 512-byte second one.
        const auto sumOf = [&](std::size_t from, std::size_t to) {
            int sum = 0;
            for (std::size_t p = from; p < to; ++p)
                sum += saved[p];
            return sum % 256;
        };
        QCOMPARE(sumOf(0, 65536), 0);
        QCOMPARE(sumOf(65536, 66048), 0);
        QCOMPARE(saved[66047], original[66047]);  // the second image was not edited

        // This edit is 0x100 bytes into the second image. The question names that image's PCI data
        // structure, and Cancel leaves the file as saved before.
        typeAt(app, card, 65536 + 0x100, "00");
        app.main.saveCurrentAction->trigger();  // no answer: Cancel
        QCOMPARE(app.fake.prompts.questions.size(), std::size_t{1});
        QVERIFY2(app.fake.prompts.questions.front().contains(QStringLiteral("image 2: PCI data structure")),
                 qPrintable(app.fake.prompts.questions.front()));
        QCOMPARE(bytesOf(card), saved);
        QVERIFY(app.main.isWindowModified());
    }

    // The real box: Enter and Escape both give Cancel.
    void cautiousQuestionGivesCancelToEnterAndEscape_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void cautiousQuestionGivesCancelToEnterAndEscape()
    {
        QFETCH(int, key);
        QtPrompts prompts;
        // A zero-delay timer fires once the message box's own event loop is running. It presses
        // the key on the box's focused widget, or on the box if nothing has focus.
        QTimer::singleShot(0, [key] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(qobject_cast<QMessageBox*>(box));
            QWidget* focused = box->focusWidget();
            QTest::keyClick(focused ? focused : box, Qt::Key(key));
        });
        // Index 1 is Cancel, the second of the two answers passed.
        QCOMPARE(prompts.chooseCautiously(nullptr, QString::fromLatin1(signatureQuestion),
                                          {QStringLiteral("Save Anyway"), QStringLiteral("Cancel")}),
                 1);
    }

    void firstSaveOverAFileSinceItWasOpenedKeepsABackup()
    {
        TestFolder dir;
        const Bytes original = BiosBuilder().bytes();
        const QString card = dir.writeFile("card.rom", original);
        App app;
        QCOMPARE(app.main.keepBackupAction->text(), QStringLiteral("&Keep a Backup of the Original"));
        QVERIFY(app.main.keepBackupAction->isCheckable());
        QVERIFY(app.main.keepBackupAction->isChecked());
        QVERIFY(app.main.fileMenu->actions().contains(app.main.keepBackupAction));

        // The first save over a file opened in this session copies the file as it was into
        // NAME.bak.
        typeAt(app, card, 0x3000, "11");
        app.main.saveCurrentAction->trigger();
        QCOMPARE(bytesOf(card + ".bak"), original);

        // Saved over once, the file holds this session's save: no backup of it.
        QFile::remove(card + ".bak");
        typeAt(app, card, 0x3000, "22");
        app.main.saveCurrentAction->trigger();
        QVERIFY(!exists(card + ".bak"));

        // Opened again, its first save keeps it as it was then.
        const Bytes reopened = bytesOf(card);
        // Loading the file again starts a new session for it, so its next save backs up the bytes
        // it had at that moment.
        app.main.file().loadFile(card);
        typeAt(app, card, 0x3000, "33");
        app.main.saveCurrentAction->trigger();
        QCOMPARE(bytesOf(card + ".bak"), reopened);

        // Save BIOS... over another file keeps that one too.
        const Bytes otherOriginal = BiosBuilder(4096).bytes();
        const QString other = dir.writeFile("other.rom", otherOriginal);
        // Save BIOS... takes the queued file-dialog answer, and choice 0 confirms replacing the
        // existing other.rom.
        app.fake.dialogs.saveAnswers.push_back(FileChoice{other, romFilterEntry});
        app.fake.prompts.choices.push_back(0);  // Replace
        app.main.saveAction->trigger();
        QCOMPARE(bytesOf(other), app.bytes());
        QCOMPARE(bytesOf(other + ".bak"), otherOriginal);
        // The message names the backup where a save made one.
        QCOMPARE(app.fake.messages.shown, (std::vector<std::string>{"File saved. The original is kept as card.rom.bak.",
                                                                    "File saved.",
                                                                    "File saved. The original is kept as card.rom.bak.",
                                                                    "File saved. The original is kept as other.rom.bak."}));
    }

    void keepABackupOffIsKeptForTheNextSession()
    {
        TestFolder dir;
        const QString card = dir.writeFile("card.rom", BiosBuilder().bytes());
        {
            App app;
            app.main.keepBackupAction->trigger();
            QVERIFY(!app.main.keepBackupAction->isChecked());
        }
        QCOMPARE(QSettings().value("saving/keepBackup").toBool(), false);
        App next;
        QVERIFY(!next.main.keepBackupAction->isChecked());
        typeAt(next, card, 0x3000, "11");
        next.main.saveCurrentAction->trigger();
        QCOMPARE(bytesOf(card), next.bytes());
        QVERIFY(!exists(card + ".bak"));
    }

    void backupThatCannotBeMadeStopsTheSave_data()
    {
        QTest::addColumn<bool>("folderNamedBak");
        QTest::addColumn<QString>("why");
        // The name fits the folder, the name with ".bak" does not.
        QTest::newRow("name too long") << false << QStringLiteral("File name too long");
        QTest::newRow("a folder has the backup's name") << true << QStringLiteral("that name is taken by a folder");
    }
    void backupThatCannotBeMadeStopsTheSave()
    {
        QFETCH(bool, folderNamedBak);
        QFETCH(QString, why);
        TestFolder dir;
        const Bytes original = BiosBuilder().bytes();
        const QString fileName =
            folderNamedBak ? QStringLiteral("card.rom") : QString(251, QLatin1Char('c')) + QStringLiteral(".rom");
        const QString card = dir.writeFile(fileName, original);
        // A folder at NAME.bak means the backup cannot be written there.
        if (folderNamedBak)
            QVERIFY(std::filesystem::create_directory(QFile::encodeName(card + ".bak").toStdString()));
        App app;
        typeAt(app, card, 0x3000, "11");
        const Bytes edited = app.bytes();
        app.main.saveCurrentAction->trigger();
        const std::string name = QFile::encodeName(card).toStdString();
        QCOMPARE(app.fake.messages.shown,
                 std::vector<std::string>{"Error cant save file: " + name + "\nNo backup of the original could be kept as " +
                                          name + ".bak (" + why.toStdString() + "). The file was left as it was."});
        // When no backup can be kept, the file on disk stays untouched, the edits stay in the
        // window, and the window still counts as modified.
        QCOMPARE(bytesOf(card), original);
        QCOMPARE(app.bytes(), edited);
        QVERIFY(app.main.isWindowModified());
    }
};

// Builds a main that creates the QApplication and runs each private slot as a test, with init
// called before each one.
QTEST_MAIN(BeforeFlashTest)
#include "beforeflash_test.moc"
