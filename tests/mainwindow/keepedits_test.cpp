// Nothing typed is lost and no file is replaced without asking: a sign-on text
// typed but not applied is asked about by every gesture that saves or lets the
// image go, Save BIOS... asks before it writes over a file, and the Undo keys in
// the sign-on box run the window's one history.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <string>

#include "fields/signon.h"
#include "image/bytestore.h"
#include "image/layout.h"
#include "mainwindow/boottab.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/recentfiles.h"
#include "mainwindow/signonedit.h"
#include "mainwindow/useractions.h"
#include "support/biosbuilder.h"
#include "support/testfolder.h"
#include "support/editorwindows.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

using App = EditorWindows;

const QString signOnQuestion = QStringLiteral("The sign-on text is not applied yet. Apply it?");
enum SignOnAnswer { applyIt, discardIt, cancelIt };

// The gestures that save the image or let it go.
enum class Gesture { Save, SaveAs, Close, Exit, Open, Recent, Drop };

std::string signOnIn(const Bytes& bytes)
{
    std::string text(bytes.begin() + signonPos, bytes.begin() + signonPos + signonLen);
    return text.substr(0, text.find('\0'));
}

}  // namespace

class KeepEditsTest : public QObject {
    Q_OBJECT

    TestFolder dir_;
    Bytes fileBytes(const QString& path) const { return slurp(QFile::encodeName(path).toStdString()); }

    // card.rom loaded (other.rom before it, so it is the second recent file), the
    // Boot Settings page shown and "New" typed over the sign-on text "Old".
    BootTab* typeSignOn(App& app, const QString& card, const QString& other)
    {
        app.main.file().loadFile(other);
        app.main.file().loadFile(card);
        app.main.show();
        app.main.editorTabs->setCurrentWidget(app.main.bootTab());
        BootTab* boot = app.main.bootTab();
        boot->signOnEdit->selectAll();
        QTest::keyClicks(boot->signOnEdit, "New");
        return boot;
    }

private slots:
    void init()
    {
        for (const QString& file : RecentFiles().files())
            RecentFiles().remove(file);
    }

    // ---- the sign-on text typed but not applied --------------------------------

    void pendingSignOnIsAnUnsavedEdit()
    {
        App app;
        const QString card = dir_.writeFile("card.rom", BiosBuilder().text(signonPos, "Old").balanced());
        BootTab* boot = typeSignOn(app, card, dir_.writeFile("other.rom", BiosBuilder(1024).balanced()));
        QVERIFY(!app.image.hasUnsavedChanges());
        QVERIFY(app.main.isWindowModified());
        QVERIFY(app.main.undoAction->isEnabled());

        // Typed back to the text the image holds: nothing pending.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(boot->signOnEdit, Qt::Key_Backspace);
        QTest::keyClicks(boot->signOnEdit, "Old");
        QVERIFY(!app.main.isWindowModified());
        QVERIFY(!app.main.undoAction->isEnabled());

        // Another page and back: the typed text stays, still pending.
        QTest::keyClicks(boot->signOnEdit, "!");
        app.main.editorTabs->setCurrentWidget(app.main.clockTab);
        app.main.editorTabs->setCurrentWidget(boot);
        QCOMPARE(boot->signOnEdit->toPlainText(), QStringLiteral("Old!"));
        QVERIFY(app.main.isWindowModified());
        QVERIFY(app.fake.prompts.questions.empty());
    }

    // Save, Save BIOS..., close, Exit, Open, Open Recent and a drop ask first. Apply
    // writes the text (a gesture that lets the image go then asks about saving it),
    // Discard shows the image's text again, Cancel does nothing at all.
    void everyGestureAsksAboutThePendingSignOn_data()
    {
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<int>("answer");
        const std::pair<const char*, Gesture> gestures[] = {
            {"Save", Gesture::Save}, {"Save BIOS", Gesture::SaveAs}, {"close", Gesture::Close},
            {"Exit", Gesture::Exit}, {"Open", Gesture::Open},        {"recent", Gesture::Recent},
            {"drop", Gesture::Drop}};
        const std::pair<const char*, int> answers[] = {{"Apply", applyIt}, {"Discard", discardIt}, {"Cancel", cancelIt}};
        for (const auto& [gestureName, gesture] : gestures)
            for (const auto& [answerName, answer] : answers)
                QTest::addRow("%s, %s", gestureName, answerName) << gesture << answer;
    }

    void everyGestureAsksAboutThePendingSignOn()
    {
        QFETCH(Gesture, gesture);
        QFETCH(int, answer);
        App app;
        const Bytes file = BiosBuilder().text(signonPos, "Old").balanced();
        const QString card = dir_.writeFile("card.rom", file);
        QFile::remove(card + ".bak");  // each gesture's save is the first over it
        const QString other = dir_.writeFile("other.rom", BiosBuilder(1024).balanced());
        const QString copy = dir_.filePath("copy.rom");
        QFile::remove(copy);
        BootTab* boot = typeSignOn(app, card, other);

        app.fake.prompts.choices.push_back(answer);
        app.fake.prompts.saveAnswers.push_back(SaveAnswer::Save);  // "Save changes to card.rom?" after an Apply
        app.fake.dialogs.openAnswers.push_back(FileChoice{other, 1});
        app.fake.dialogs.saveAnswers.push_back(FileChoice{copy, romFilterEntry});
        switch (gesture) {
        case Gesture::Save: app.main.saveCurrentAction->trigger(); break;
        case Gesture::SaveAs: app.main.saveAction->trigger(); break;
        case Gesture::Close: app.main.close(); break;
        case Gesture::Exit: app.main.exitAction->trigger(); break;
        case Gesture::Open: app.main.openAction->trigger(); break;
        case Gesture::Recent: app.main.recentMenu->actions().at(1)->trigger(); break;
        case Gesture::Drop: QVERIFY(dropFiles(app.main, {other})); break;
        }

        const bool saves = gesture == Gesture::Save || gesture == Gesture::SaveAs;
        std::vector<QString> asked{signOnQuestion};
        if (answer == applyIt && !saves)
            asked.push_back(QStringLiteral("Save changes to card.rom?"));
        QCOMPARE(app.fake.prompts.questions, asked);

        if (answer == cancelIt) {  // nothing happened: the text is still pending
            QCOMPARE(boot->signOnEdit->toPlainText(), QStringLiteral("New"));
            QVERIFY(app.main.isWindowModified());
            QVERIFY(app.main.isVisible());
            QCOMPARE(app.main.file().currentFile(), card);
            QCOMPARE(fileBytes(card), file);
            QVERIFY(!QFile::exists(copy));
            QVERIFY(app.fake.dialogs.openCalls.empty() && app.fake.dialogs.saveCalls.empty());
            QVERIFY(app.fake.messages.shown.empty());
            return;
        }
        // Applied, the text reached the file the gesture saved; given up, no file has it.
        const QString saved = gesture == Gesture::SaveAs ? copy : card;
        QCOMPARE(signOnIn(fileBytes(saved)), answer == applyIt ? std::string("New") : std::string("Old"));
        if (gesture != Gesture::SaveAs)
            QVERIFY(!QFile::exists(copy));
        if (saves) {
            QCOMPARE(app.fake.messages.shown,
                     std::vector<std::string>{gesture == Gesture::Save ? "File saved. The original is kept as card.rom.bak."
                                                                       : "File saved."});
            QCOMPARE(boot->signOnEdit->toPlainText(), answer == applyIt ? QStringLiteral("New") : QStringLiteral("Old"));
            QVERIFY(!app.main.isWindowModified());
        } else if (gesture == Gesture::Close || gesture == Gesture::Exit) {
            QVERIFY(!app.main.isVisible());
        } else {
            QCOMPARE(app.main.file().currentFile(), other);
            QVERIFY(!app.main.isWindowModified());
        }
    }

    // Apply refuses a character without a one-byte code: the save does not go on.
    void aRefusedApplyStopsTheSave()
    {
        App app;
        const Bytes file = BiosBuilder().text(signonPos, "Old").balanced();
        const QString card = dir_.writeFile("card.rom", file);
        BootTab* boot = typeSignOn(app, card, dir_.writeFile("other.rom", BiosBuilder(1024).balanced()));
        boot->signOnEdit->setMemoText(u"5\u20AC");  // text no key could type into the box
        app.fake.prompts.choices.push_back(applyIt);
        app.main.saveCurrentAction->trigger();
        QCOMPARE(app.fake.messages.shown.size(), 1u);
        QVERIFY(app.fake.messages.shown[0].find("no one-byte code") != std::string::npos);
        QCOMPARE(fileBytes(card), file);
        QVERIFY(app.main.isWindowModified());
    }

    // ---- one undo history -----------------------------------------------------

    // Undo in the sign-on box first takes back the text typed but not applied, then
    // the window's steps; Redo keys do the steps again. The box's own undo never runs.
    void undoKeysInTheSignOnBoxRunTheWindowsUndo_data()
    {
        QTest::addColumn<QKeyCombination>("redoKey");
        QTest::newRow("Ctrl+Shift+Z") << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
        QTest::newRow("Ctrl+Y") << QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
    }

    void undoKeysInTheSignOnBoxRunTheWindowsUndo()
    {
        QFETCH(QKeyCombination, redoKey);
        App app;
        const Bytes file = BiosBuilder().text(signonPos, "Old").balanced();
        app.main.file().loadFile(dir_.writeFile("card.rom", file));
        app.main.show();
        app.main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.main));
        app.main.editorTabs->setCurrentWidget(app.main.bootTab());
        BootTab* boot = app.main.bootTab();
        pick(boot->messageColorList, 3);  // one step of the window's history
        boot->signOnEdit->setFocus();
        boot->signOnEdit->moveCursor(QTextCursor::End);
        QTest::keyClicks(boot->signOnEdit, "er");
        QTest::mouseClick(boot->applySignOnButton, Qt::LeftButton);  // "Older": a second step
        QTest::keyClicks(boot->signOnEdit, " text");                 // pending
        const Bytes applied = app.bytes();
        auto press = [&](QKeyCombination key) {
            boot->signOnEdit->setFocus();
            QTest::keyClick(boot->signOnEdit, key.key(), key.keyboardModifiers());
        };

        press(QKeyCombination(Qt::ControlModifier, Qt::Key_Z));  // the pending text
        QCOMPARE(boot->signOnEdit->toPlainText(), QStringLiteral("Older"));
        QCOMPARE(boot->signOnEdit->textCursor().position(), 5);  // typing goes on at the end
        QCOMPARE(app.bytes(), applied);
        press(QKeyCombination(Qt::ControlModifier, Qt::Key_Z));  // the Apply
        QCOMPARE(signOnIn(app.bytes()), std::string("Old"));
        QCOMPARE(boot->signOnEdit->toPlainText(), QStringLiteral("Old"));
        press(QKeyCombination(Qt::ControlModifier, Qt::Key_Z));  // the colour
        QCOMPARE(app.bytes(), file);
        QVERIFY(!app.main.isWindowModified());
        press(QKeyCombination(Qt::ControlModifier, Qt::Key_Z));  // nothing left: the box keeps its text
        QCOMPARE(boot->signOnEdit->toPlainText(), QStringLiteral("Old"));

        press(redoKey);
        press(redoKey);
        QCOMPARE(app.bytes(), applied);
        QCOMPARE(boot->signOnEdit->toPlainText(), QStringLiteral("Older"));
        QVERIFY(app.fake.prompts.questions.empty());
    }

    // ---- Save BIOS... over a file that exists -----------------------------------

    // The dialog's name, the files that exist, the user's answers, what is asked,
    // how often the dialog opens and which file is written. The extension rule may
    // make the written name after the dialog: the question is about that name.
    void saveAsAsksBeforeReplacingAFile_data()
    {
        QTest::addColumn<QStringList>("typed");     // the names given to the dialog, in turn
        QTest::addColumn<QStringList>("existing");  // files there before the save
        QTest::addColumn<QList<int>>("answers");    // 0 Replace, 1 Cancel
        QTest::addColumn<QStringList>("asked");     // the file names in the questions
        QTest::addColumn<QString>("written");       // empty: nothing is saved

        QTest::newRow("new name") << QStringList{"new.rom"} << QStringList{} << QList<int>{} << QStringList{}
                                  << "new.rom";
        QTest::newRow("existing, Replace") << QStringList{"old.rom"} << QStringList{"old.rom"} << QList<int>{0}
                                           << QStringList{"old.rom"} << "old.rom";
        QTest::newRow("existing, Cancel, dialog cancelled")
            << QStringList{"old.rom"} << QStringList{"old.rom"} << QList<int>{1} << QStringList{"old.rom"} << "";
        QTest::newRow("existing, Cancel, another name")
            << QStringList{"old.rom", "new.rom"} << QStringList{"old.rom"} << QList<int>{1} << QStringList{"old.rom"}
            << "new.rom";
        QTest::newRow("extension added makes an existing name")
            << QStringList{"old"} << QStringList{"old.rom"} << QList<int>{0} << QStringList{"old.rom"} << "old.rom";
        QTest::newRow("extension added makes a new name")
            << QStringList{"old"} << QStringList{"old"} << QList<int>{} << QStringList{} << "old.rom";
        QTest::newRow("the file open now") << QStringList{"card.rom"} << QStringList{} << QList<int>{0}
                                           << QStringList{"card.rom"} << "card.rom";
    }

    void saveAsAsksBeforeReplacingAFile()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, existing);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, asked);
        QFETCH(QString, written);
        QTemporaryDir folder;
        const Bytes old = BiosBuilder(4096).balanced();
        for (const QString& name : existing)
            spit(QFile::encodeName(folder.filePath(name)).toStdString(), old);
        const QString card = folder.filePath("card.rom");
        spit(QFile::encodeName(card).toStdString(), BiosBuilder().balanced());
        App app;
        app.main.file().loadFile(card);
        pick(app.main.clockTab->coreClockList, 215);  // 300 Mhz
        for (const QString& name : typed)
            app.fake.dialogs.saveAnswers.push_back(FileChoice{folder.filePath(name), romFilterEntry});
        for (int answer : answers)
            app.fake.prompts.choices.push_back(answer);

        app.main.saveAction->trigger();

        std::vector<QString> questions;
        for (const QString& name : asked)
            questions.push_back(name + QStringLiteral(" already exists. Do you want to replace it?"));
        QCOMPARE(app.fake.prompts.questions, questions);
        // Cancel opens the dialog again with the name as typed.
        QCOMPARE(app.fake.dialogs.saveCalls.size(), static_cast<std::size_t>(answers.count(1) + 1));
        for (std::size_t again = 1; again < app.fake.dialogs.saveCalls.size(); ++again)
            QCOMPARE(app.fake.dialogs.saveCalls[again].dir, folder.filePath(typed[static_cast<int>(again) - 1]));
        for (const QString& name : existing)
            if (name != written)
                QCOMPARE(slurp(QFile::encodeName(folder.filePath(name)).toStdString()), old);
        if (written.isEmpty()) {
            QVERIFY(app.fake.messages.shown.empty());
            QVERIFY(app.main.isWindowModified());
            return;
        }
        // A file that was there is kept as it was, and the message says where.
        const bool replaced = existing.contains(written) || written == QStringLiteral("card.rom");
        QCOMPARE(app.fake.messages.shown,
                 std::vector<std::string>{replaced ? "File saved. The original is kept as " + written.toStdString() + ".bak."
                                                   : "File saved."});
        QCOMPARE(slurp(QFile::encodeName(folder.filePath(written)).toStdString()), app.bytes());
        QCOMPARE(app.main.file().currentFile(), folder.filePath(written));
    }
};

QTEST_MAIN(KeepEditsTest)
#include "keepedits_test.moc"
