// The questions the program asks with buttons: each button has its mnemonic,
// and where the first answer replaces a file or grows the image, Enter gives
// Cancel, as it does before a save that breaks a check.

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "hexview/hexeditor.h"
#include "hexview/hexwindow.h"
#include "image/layout.h"
#include "mainwindow/boottab.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/signonedit.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/useractions.h"
#include "support/biosbuilder.h"
#include "support/editorwindows.h"
#include "support/testfolder.h"

using namespace sorvane;
using namespace sorvane::test;

// One value per question the program asks; ask() brings each one up, and the data rows pair each
// with the buttons it must offer.
enum class Asked { SaveAsOverAFile, ChangedOnDisk, RemovedFromDisk, PastePastTheEnd, BrokenCheck, SignOnNotApplied,
                   InterruptedSave };
Q_DECLARE_METATYPE(Asked)

namespace {

// The letter after the "&" of a button's text; none without one.
QChar mnemonic(const QString& text)
{
    // Only the first '&' counts, and a '&' at the very end gives a null QChar; the letter is
    // lowered, so "Save &Anyway" gives 'a'.
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text[at + 1].toLower() : QChar();
}

// Changes the core clock through its list, so the cases below that save or replace have an edit to
// write.
void editSomething(EditorWindows& app) { pick(app.main.clockTab->coreClockList, 215); }

// Brings the program to the question and asks it; every answer is Cancel.
void ask(EditorWindows& app, const TestFolder& dir, Asked asked)
{
    const Bytes image = BiosBuilder().romHeader().balanced();
    const QString card = dir.writeFile("card.rom", image);
    // The copy named like the file, with the ".sorvane-old-" prefix, beside it makes loadFile
    // itself ask, so this case returns before the window is shown.
    if (asked == Asked::InterruptedSave) {
        dir.writeFile(".sorvane-old-card.rom", image);
        app.main.file().loadFile(card);
        return;
    }
    app.main.file().loadFile(card);
    app.main.show();
    switch (asked) {
    case Asked::SaveAsOverAFile:
        editSomething(app);
        // writeFile creates other.rom first, so the name picked in the save dialog already exists
        // and Save BIOS... must ask whether to replace it.
        app.fake.dialogs.saveAnswers.push_back({dir.writeFile("other.rom", image), romFilterEntry});
        app.main.saveAction->trigger();
        break;
    case Asked::ChangedOnDisk:
    case Asked::RemovedFromDisk:
        editSomething(app);
        // One case removes card.rom; the other writes a 4096-byte image over it, so the file on
        // disk no longer matches the one loaded.
        if (asked == Asked::RemovedFromDisk)
            QFile::remove(card);
        else
            dir.writeFile("card.rom", BiosBuilder(4096).balanced());
        app.main.saveCurrentAction->trigger();
        break;
    case Asked::PastePastTheEnd:
        app.hex.setPrompts(app.fake.prompts);
        app.main.hexViewAction->trigger();
        // The caret goes on the last byte; three pasted bytes then run two bytes past the end,
        // which brings the question to grow the image.
        app.hex.hexEditor->moveCaret(app.image.byteCount() - 1, CaretOrigin::Start);
        app.fake.clipboard.held = QStringLiteral("01 02 03");
        app.hex.pasteAction->trigger();
        break;
    case Asked::BrokenCheck:
        app.main.hexViewAction->trigger();
        app.hex.hexEditor->setFocus();
        app.hex.hexEditor->moveCaret(0, CaretOrigin::Start);
        // Typing "00" over byte 0 changes the image without touching its check, so the save that
        // follows finds the check broken.
        QTest::keyClicks(app.hex.hexEditor, "00");
        app.main.saveCurrentAction->trigger();
        break;
    case Asked::SignOnNotApplied:
        app.main.editorTabs->setCurrentWidget(app.main.bootTab());
        // Text typed into the sign-on field but never applied, so Save first asks what to do with
        // it.
        app.main.bootTab()->signOnEdit->setPlainText(QStringLiteral("typed, not applied"));
        app.main.saveCurrentAction->trigger();
        break;
    case Asked::InterruptedSave:
        break;
    }
}

}  // namespace

class QuestionsTest : public QObject {
    Q_OBJECT

    TestFolder dir_;

private slots:
    void everyQuestionHasMnemonicsAndCautionWhereItReplacesOrGrows_data()
    {
        QTest::addColumn<Asked>("asked");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("cautious");  // Cancel the default
        QTest::newRow("Save BIOS... over a file") << Asked::SaveAsOverAFile << QStringList{"&Replace", "&Cancel"} << true;
        QTest::newRow("changed on disk") << Asked::ChangedOnDisk << QStringList{"&Replace", "&Cancel"} << true;
        QTest::newRow("removed from disk") << Asked::RemovedFromDisk << QStringList{"&Save", "&Cancel"} << false;
        QTest::newRow("paste past the end") << Asked::PastePastTheEnd << QStringList{"&Grow Image", "&Cancel"} << true;
        QTest::newRow("a check broken") << Asked::BrokenCheck << QStringList{"Save &Anyway", "&Cancel"} << true;
        QTest::newRow("sign-on not applied") << Asked::SignOnNotApplied
                                             << QStringList{"&Apply", "&Discard", "&Cancel"} << false;
        QTest::newRow("interrupted save") << Asked::InterruptedSave
                                          << QStringList{"&Restore", "&Keep the File As It Is", "&Cancel"} << false;
    }
    void everyQuestionHasMnemonicsAndCautionWhereItReplacesOrGrows()
    {
        QFETCH(Asked, asked);
        QFETCH(QStringList, answers);
        QFETCH(bool, cautious);
        EditorWindows app;
        ask(app, dir_, asked);
        QVERIFY(!app.fake.prompts.offered.empty());
        QCOMPARE(app.fake.prompts.offered.front(), answers);
        // A question counts as cautious when the fake prompts recorded it among the cautious
        // answers, i.e. it went through the Cancel-by-default path.
        QCOMPARE(!app.fake.prompts.cautiousAnswers.empty(), cautious);
        QSet<QChar> letters;
        for (const QString& answer : answers) {
            QVERIFY2(!mnemonic(answer).isNull(), qPrintable(answer));
            letters.insert(mnemonic(answer));
        }
        // The set is as large as the list only when no two buttons share a letter; e.g. Restore,
        // Keep, Cancel give r, k, c.
        QCOMPARE(letters.size(), answers.size());
    }

    // The real boxes: Alt and a button's letter answer, Enter gives the default.
    void theBoxesAnswerToTheLettersAndEnter_data()
    {
        QTest::addColumn<bool>("cautious");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        // The expected answer is the index of the button: 0 for "&Replace", 1 for "&Cancel". Enter
        // picks Cancel only on the cautious box.
        QTest::newRow("cautious, Alt+R") << true << int(Qt::Key_R) << 0;
        QTest::newRow("cautious, Enter") << true << int(Qt::Key_Return) << 1;
        QTest::newRow("plain, Alt+C") << false << int(Qt::Key_C) << 1;
        QTest::newRow("plain, Enter") << false << int(Qt::Key_Return) << 0;
    }
    void theBoxesAnswerToTheLettersAndEnter()
    {
        QFETCH(bool, cautious);
        QFETCH(int, key);
        QFETCH(int, answer);
        QtPrompts prompts;
        // The zero timer fires once the modal box's own event loop runs, because choose() and
        // chooseCautiously() do not return until the box is answered.
        QTimer::singleShot(0, [key] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // Without waiting until the box is active, Alt plus the button's letter could reach no
            // button.
            QVERIFY(QTest::qWaitForWindowActive(box));  // a button's letter is a shortcut of the active window
            QWidget* focused = box->focusWidget();
            // Return is sent bare and letters with Alt, to the focused button when there is one,
            // else to the box.
            QTest::keyClick(focused ? focused : box, Qt::Key(key), key == Qt::Key_Return ? Qt::NoModifier : Qt::AltModifier);
        });
        const QStringList answers{QStringLiteral("&Replace"), QStringLiteral("&Cancel")};
        const QString question = QStringLiteral("card.rom already exists. Do you want to replace it?");
        QCOMPARE(cautious ? prompts.chooseCautiously(nullptr, question, answers) : prompts.choose(nullptr, question, answers),
                 answer);
    }

    void theSaveChangesBoxHasMnemonicsToo()
    {
        QtPrompts prompts;
        QStringList texts;
        // texts is captured by reference. The lambda fills it while askSaveChanges is still
        // blocked, before the comparison below reads it.
        QTimer::singleShot(0, [&texts] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton* button : box->buttons())
                texts << button->text();
            QVERIFY(QTest::qWaitForWindowActive(box));
            QTest::keyClick(box, Qt::Key_D, Qt::AltModifier);
        });
        QCOMPARE(prompts.askSaveChanges(nullptr, QStringLiteral("Save changes to card.rom?")), SaveAnswer::Discard);
        // Sorting makes the comparison independent of the order in which the box lists its
        // buttons.
        texts.sort();
        QCOMPARE(texts, (QStringList{"&Cancel", "&Discard", "&Save"}));
    }
};

QTEST_MAIN(QuestionsTest)
#include "questions_test.moc"
