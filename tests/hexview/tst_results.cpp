// The results window driven as the user drives it: clicks on the entries, the
// commands of the list's menu, its caption, Find Next and Find Previous, and a
// list of half a million hits.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include <random>

#include "image/imageops.h"
#include "searchfixture.h"

using namespace sorvane;
using namespace sorvane::test;

class TestResults : public QObject, private SearchFixture {
    Q_OBJECT

private slots:
    void cleanup() { w_.reset(); }

    void removeEntryClearsAllBytesOfItsHit()
    {
        Windows& w = open(64, {10, 20, 30}, {0xDE, 0xAD, 0xBE, 0xEF});
        type(SearchMode::Hex, "DEADBEEF");
        QCOMPARE(entries(), QStringList({"0000000A", "00000014", "0000001E"}));
        clickEntry(1);
        w.results.removeSelectedAction->trigger();
        QCOMPARE(entries(), QStringList({"0000000A", "0000001E"}));
        QCOMPARE(marked(), (std::vector<Pos>{10, 11, 12, 13, 30, 31, 32, 33}));

        // Several at once: the first and the last.
        clickEntry(0);
        clickEntry(1, Qt::ControlModifier);
        w.results.removeSelectedAction->trigger();
        QVERIFY(entries().isEmpty());
        QVERIFY(marked().empty());
    }

    void removeClones()
    {
        Windows& w = open(400, {6, 300});
        type(SearchMode::Hex, "ABCD");
        w.results.removeDuplicatesAction->trigger();  // one search never lists a hit twice
        QCOMPARE(entries(), QStringList({"00000006", "0000012C"}));

        w.results.hitPositions = {2, 6, 300, 6, 8, 300};
        w.results.addHits();
        w.results.removeDuplicatesAction->trigger();
        QCOMPARE(entries(), QStringList({"00000006", "0000012C", "00000008"}));
        QCOMPARE(marked(), (std::vector<Pos>{6, 7, 8, 9, 300, 301}));  // marks are not touched
    }

    void copyCommands()
    {
        Windows& w = open(400, {6, 300});
        type(SearchMode::Hex, "ABCD");
        w.results.copySelectedAction->trigger();  // nothing selected
        clickEntry(1);
        w.results.copySelectedAction->trigger();
        clickEntry(0, Qt::ControlModifier);  // selected second, still copied in list order
        w.results.copySelectedAction->trigger();
        w.results.hitList->clearSelection();
        w.results.copyAllAction->trigger();
        QCOMPARE(w.clipboard.texts,
                 (std::vector<QString>{"", "000012C\r\n", "0000006\r\n000012C\r\n", "0000006\r\n000012C\r\n"}));

        w.results.clearListAction->trigger();
        w.results.copyAllAction->trigger();
        QCOMPARE(w.clipboard.texts.back(), QString());
    }

    void clearList()
    {
        Windows& w = open(400, {6, 300});
        type(SearchMode::Hex, "ABCD");
        w.results.clearListAction->trigger();
        QVERIFY(entries().isEmpty());
        QCOMPARE(w.hex.hitMarks().size(), 400);
        QVERIFY(marked().empty());
        QCOMPARE(w.results.hitPositions, (std::vector<Pos>{2, 6, 300}));
    }

    // The caption counts the entries: after each search, and as entries go.
    void captionCountsTheHits()
    {
        Windows& w = open(400, {6, 40, 300});
        type(SearchMode::Hex, "ABCD");
        QCOMPARE(w.results.windowTitle(), QString("Search results: 3 hits"));
        clickEntry(1);
        w.results.removeSelectedAction->trigger();
        QCOMPARE(w.results.windowTitle(), QString("Search results: 2 hits"));
        type(SearchMode::Hex, "ABCD0202");
        QCOMPARE(w.results.windowTitle(), QString("Search results: 0 hits"));
        writeChars(w.image, "XGI", 100);
        type(SearchMode::Ascii, "XGI");
        QCOMPARE(w.results.windowTitle(), QString("Search results: 1 hit"));
        w.results.clearListAction->trigger();
        QCOMPARE(w.results.windowTitle(), QString("Search results: 0 hits"));
        // A new image has had no search.
        w.hex.showNewImage();
        QCOMPARE(w.results.windowTitle(), QString("Search results"));
    }

    // F3 and Shift+F3 from the hex view, the results list and the search window:
    // the caret to the hit after / before it, that entry selected, a word in the
    // status bar when it wraps round; the bytes stay as they are.
    void findNextAndPrevious()
    {
        Windows& w = open(400, {6, 40, 300});
        const std::vector<std::uint8_t> before = sorvane::test::contents(w.image);
        HexEditor* editor = w.hex.hexEditor;
        type(SearchMode::Hex, "ABCD");
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        QVERIFY(w.hex.findNextAction->isEnabled());
        QCOMPARE(editor->caretPosition(), 6);

        struct Step {
            Qt::KeyboardModifiers modifiers;
            Pos caret;
            int row;
            QString note;
        };
        const auto press = [&](QWidget* where, const Step& step) {
            QTest::keyClick(where, Qt::Key_F3, step.modifiers);
            QCOMPARE(editor->caretPosition(), step.caret);
            QCOMPARE(selectedEntry(), std::make_pair(QList<int>{step.row}, step.row));
            QVERIFY(w.hex.statusBar->currentMessage().startsWith("Position: " + editor->positionText(step.caret) + "  "));
            QCOMPARE(w.hex.searchNoteLabel->text(), step.note);
        };
        press(editor, {Qt::NoModifier, 40, 1, ""});
        press(editor, {Qt::NoModifier, 300, 2, ""});
        press(editor, {Qt::NoModifier, 6, 0, "Search wrapped to the start."});
        press(editor, {Qt::ShiftModifier, 300, 2, "Search wrapped to the end."});
        press(editor, {Qt::ShiftModifier, 40, 1, ""});
        QCOMPARE(QApplication::focusWidget(), editor);

        // From the results list, which keeps the keyboard.
        w.results.activateWindow();
        w.results.hitList->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w.results.hitList);
        press(w.results.hitList, {Qt::NoModifier, 300, 2, ""});
        QCOMPARE(QApplication::focusWidget(), w.results.hitList);
        // From the search window.
        w.search.activateWindow();
        w.search.patternEdit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w.search.patternEdit);
        press(w.search.patternEdit, {Qt::NoModifier, 6, 0, "Search wrapped to the start."});
        QCOMPARE(w.search.patternEdit->text(), QString("ABCD"));
        // The word goes after a few seconds, so the word's value shows again in a narrow window.
        QTRY_COMPARE_WITH_TIMEOUT(w.hex.searchNoteLabel->text(), QString(), 5000);
        press(w.search.patternEdit, {Qt::NoModifier, 40, 1, ""});
        press(w.search.patternEdit, {Qt::NoModifier, 300, 2, ""});
        press(w.search.patternEdit, {Qt::NoModifier, 6, 0, "Search wrapped to the start."});

        // The word goes once the caret moves on.
        w.hex.activateWindow();
        editor->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        QTest::keyClick(editor, Qt::Key_Right);
        QCOMPARE(w.hex.searchNoteLabel->text(), QString());
        // From a hit's middle, Find Previous goes to its start.
        press(editor, {Qt::ShiftModifier, 6, 0, ""});
        QCOMPARE(sorvane::test::contents(w.image), before);
    }

    // Without entries the keys do nothing; the caret stays.
    void findNextWithoutHits()
    {
        Windows& w = open(64, {10});
        HexEditor* editor = w.hex.hexEditor;
        QVERIFY(!w.hex.findNextAction->isEnabled());
        QVERIFY(!w.hex.findPreviousAction->isEnabled());
        type(SearchMode::Hex, "ABCD");
        QVERIFY(w.hex.findNextAction->isEnabled());
        w.results.clearListAction->trigger();
        QVERIFY(!w.hex.findNextAction->isEnabled());
        w.hex.activateWindow();
        editor->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        editor->moveCaret(20, CaretOrigin::Start);
        QTest::keyClick(editor, Qt::Key_F3);
        QTest::keyClick(editor, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(editor->caretPosition(), 20);
        QCOMPARE(w.hex.searchNoteLabel->text(), QString());
    }

    // A one-byte pattern in a megabyte of 0 and 1 bytes: about half a million entries.
    void halfAMillionHits()
    {
        Windows& w = open(16);
        std::vector<std::uint8_t> bytes(1 << 20);
        std::mt19937 random(7);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random() & 1);
        w.image.assign(bytes);
        type(SearchMode::Hex, "01");
        const auto ones = static_cast<int>(std::count(bytes.begin(), bytes.end(), 1));
        QCOMPARE(w.results.hitModel->rowCount(), ones);
        QCOMPARE(static_cast<int>(marked().size()), ones);
        const auto lastOne = static_cast<std::uint32_t>(bytes.rend() - std::find(bytes.rbegin(), bytes.rend(), 1) - 1);
        QCOMPARE(w.results.hitModel->data(w.results.hitModel->index(ones - 1)).toString(),
                 QString::fromStdString(toHex(lastOne, 8)));

        w.results.hitList->selectAll();
        w.results.copySelectedAction->trigger();
        QCOMPARE(w.clipboard.texts.back().size(), qsizetype{ones} * 9);
        w.results.removeSelectedAction->trigger();
        QCOMPARE(w.results.hitModel->rowCount(), 0);
        QVERIFY(marked().empty());
    }
};

QTEST_MAIN(TestResults)
#include "tst_results.moc"
