// The hex window and the main window's four operations on it: status bar texts,
// highlight colours, copying, the row width, and the field highlighting rules.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QLabel>
#include <QTest>

#include <limits>
#include <memory>

#include <QFile>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QComboBox>
#include <QDockWidget>
#include <QSettings>

#include <algorithm>

#include "hexview/valueinspectorview.h"
#include "mainwindow/clocktab.h"

#include "fakes.h"
#include "hexview/hexlink.h"
#include "hexview/windowframe.h"
#include "hexview/rowwidth.h"
#include "hexview/hexwindow.h"
#include "image/layout.h"
#include "mainwindow/clocktab.h"
#include "support/biosbuilder.h"
#include "support/editorwindows.h"
#include "support/fakeservices.h"

using namespace sorvane;
using sorvane::test::fillImage;
using sorvane::test::RecordingClipboard;
using sorvane::test::RecordingMessages;

namespace {

// The window the user works in: it has the keyboard.
void activate(QWidget& window)
{
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// The program's two windows with an image loaded from a file, the hex window
// shown and in use.
struct Program : sorvane::test::EditorWindows {
    QTemporaryDir dir;
    QString write(const QString& name, const sorvane::test::Bytes& bytes)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return file.fileName();
    }
    Program()
    {
        main.file().loadFile(write("first.rom", sorvane::test::BiosBuilder().balanced()));
        main.show();
        main.hexViewAction->trigger();
        activate(hex);
        hex.hexEditor->setFocus();
    }
};

}  // namespace

class TestHexWindow : public QObject {
    Q_OBJECT

    ByteStore image_;
    RecordingMessages messages_;
    RecordingClipboard clipboard_;
    std::unique_ptr<QWidget> main_;
    std::unique_ptr<HexWindow> form_;
    std::unique_ptr<HexLink> link_;

    // The hex window over an image of n counting bytes; shown and enabled unless hidden.
    HexWindow& makeWindow(Pos n, bool shown = true)
    {
        fillImage(image_, n);
        main_ = std::make_unique<QWidget>();
        form_ = std::make_unique<HexWindow>(image_, clipboard_, messages_);
        link_ = std::make_unique<HexLink>(*form_, *main_, image_, messages_);
        if (shown) {
            main_->show();
            form_->hexEditor->setEnabled(true);
            form_->show();
            if (!QTest::qWaitForWindowExposed(form_.get()))
                qWarning("hex window not exposed");
        }
        return *form_;
    }

    QString bar() const { return form_->statusBar->currentMessage(); }

    // The image's bytes that the window draws as marked by `marked`.
    std::vector<Pos> markedBytes(const HexWindow& form, bool (HexWindow::*marked)(Pos) const) const
    {
        std::vector<Pos> bytes;
        for (Pos p = 0; p < image_.byteCount(); ++p)
            if ((form.*marked)(p))
                bytes.push_back(p);
        return bytes;
    }

    // What the inspector shows in the row of a reading ("16-bit LE"), unsigned or signed.
    QString reading(std::string_view name, bool isSigned = false) const
    {
        for (std::size_t i = 0; i < numberReadings.size(); ++i)
            if (numberReadings[i].name == name)
                return (isSigned ? form_->inspector->signedLabels[i] : form_->inspector->unsignedLabels[i])->text();
        return QStringLiteral("no such reading");
    }

private slots:
    void init()
    {
        // Each case starts from the settings of a first session.
        QSettings().remove(QStringLiteral("hexWindow"));
    }

    void cleanup()
    {
        link_.reset();
        form_.reset();
        main_.reset();
        messages_.shown.clear();
        clipboard_.texts.clear();
        image_.setInsertMode(false);
    }

    void design()
    {
        HexWindow& form = makeWindow(16, false);
        QCOMPARE(form.windowTitle(), QString("HexView"));
        QCOMPARE(form.size(), QSize(408, 504));
        QVERIFY(!form.hexEditor->isEnabled());
        QVERIFY(!form.statusBar->isSizeGripEnabled());
        // Editing items, Select All, then the window's commands.
        QStringList items;
        for (const QAction* action : form.contextMenu->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items, QStringList({"Cut", "Copy as HEX", "Copy as ASCII", "Copy As", "Paste", "-", "Select All", "-",
                                     "Search...", "Go to offset...", "Find Next", "Find Previous", "Next Difference",
                                     "Previous Difference"}));
        QStringList forms;
        for (const QAction* action : form.copyAsMenu->actions())
            forms << action->text();
        QCOMPARE(forms, QStringList({"Hex with Spaces", "C Array", "Plain Text"}));
        QCOMPARE(form.copyAsHexAction->shortcut(), QKeySequence(QKeySequence::Copy));
        QCOMPARE(form.pasteAction->shortcut(), QKeySequence(QKeySequence::Paste));
        QCOMPARE(form.cutAction->shortcut(), QKeySequence(QKeySequence::Cut));
        QVERIFY(!form.cutAction->isEnabled());  // overwrite mode: the length may not change
        QCOMPARE(form.searchAction->text(), QString("Search..."));
        QVERIFY(!form.searchAction->isEnabled());
        QCOMPARE(form.goToOffsetAction->text(), QString("Go to offset..."));

        QSignalSpy search(&form, &HexWindow::searchRequested);
        form.setSearchEnabled(true);
        form.searchAction->trigger();
        QCOMPARE(search.count(), 1);
    }

    void updateStatusBar_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QByteArray>("bytes");  // written at the caret
        QTest::addColumn<QString>("text");

        QTest::newRow("word at the caret")
            << 65536 << 187 << QByteArray::fromHex("2C01") << "Position: 0x00BB  Byte : 44  Word : 300";
        QTest::newRow("last byte: no word") << 65536 << 65535 << QByteArray::fromHex("7F")
                                            << "Position: 0xFFFF  Byte : 127";
        QTest::newRow("one-byte image") << 1 << 0 << QByteArray::fromHex("FE") << "Position: 0x0  Byte : 254";
        QTest::newRow("largest word") << 16 << 14 << QByteArray::fromHex("FFFF")
                                      << "Position: 0xE  Byte : 255  Word : 65535";
    }

    void updateStatusBar()
    {
        QFETCH(int, count);
        QFETCH(int, caret);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);

        HexWindow& form = makeWindow(count);
        for (int i = 0; i < bytes.size(); ++i)
            image_.writeByte(caret + i, static_cast<std::uint8_t>(bytes[i]));
        form.hexEditor->moveCaret(caret, CaretOrigin::Start);
        form.updateStatusBar();
        QCOMPARE(bar(), text);
    }

    void statusBarOnEmptyImageKeepsText()
    {
        HexWindow& form = makeWindow(4);
        form.updateStatusBar();
        const QString before = bar();
        image_.setByteCount(0);
        form.updateStatusBar();
        QCOMPARE(bar(), before);
    }

    void keysAndClicksUpdateTheBar()
    {
        HexWindow& form = makeWindow(64);
        HexEditor* editor = form.hexEditor;
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Right);
        QCOMPARE(bar(), QString("Position: 0x01  Byte : 1  Word : 513"));

        // Typing: the bar is written before the byte changes and again when the key is released.
        QTest::keyClicks(editor, "F");
        QCOMPARE(bar(), QString("Position: 0x01  Byte : 241  Word : 753"));

        const QRect cell = editor->cellRect(9, false);
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(bar(), QString("Position: 0x09  Byte : 9  Word : 2569"));
    }

    void keysOfTheWindow()
    {
        HexWindow& form = makeWindow(64);
        sorvane::test::FakePrompts prompts;
        form.setPrompts(prompts);
        form.setSearchEnabled(true);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        HexEditor* editor = form.hexEditor;
        editor->setFocus();

        // Ctrl+G asks for an offset.
        prompts.textAnswers = {QStringLiteral("0x1F")};
        QTest::keyClick(editor, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(editor->caretPosition(), 31);
        QCOMPARE(bar(), QString("Position: 0x1F  Byte : 31  Word : 8223"));

        // Ctrl+A selects everything, Ctrl+C copies it as hex.
        editor->setSelection(2, 4);
        QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard_.texts.back(), QString("020304"));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(form.selectionLabel->text(), QString("Selected: 64"));

        QSignalSpy search(&form, &HexWindow::searchRequested);
        QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(search.count(), 1);
    }

    void goToOffset_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("message");  // over the hex window; empty: none

        const QString howTo = " Type hex digits after 0x (0x1F0) or a decimal number (496).";
        QTest::newRow("hex") << "0x1F" << 31 << "";
        QTest::newRow("decimal") << "40" << 40 << "";
        QTest::newRow("spaces around, lower case") << " 0x3f " << 63 << "";
        QTest::newRow("past the end") << "64" << 5 << "Offset out of range: 64. The image holds offsets 0 to 0x3F.";
        QTest::newRow("far past the end") << "0xFFFFFFFF" << 5
                                          << "Offset out of range: 0xFFFFFFFF. The image holds offsets 0 to 0x3F.";
        QTest::newRow("not a number") << "zz" << 5 << "Not an offset: zz." + howTo;
        QTest::newRow("nothing typed") << "" << 5 << "Not an offset: nothing was typed." + howTo;
        QTest::newRow("only spaces") << "   " << 5 << "Not an offset: nothing was typed." + howTo;
        QTest::newRow("forwards from the caret") << "+0x10" << 21 << "";
        QTest::newRow("backwards from the caret") << "-5" << 0 << "";
        QTest::newRow("before the start") << "-6" << 5 << "Offset out of range: -6. The image holds offsets 0 to 0x3F.";
        QTest::newRow("past the end from the caret") << "+59" << 5
                                                     << "Offset out of range: +59. The image holds offsets 0 to 0x3F.";
        QTest::newRow("a sign alone") << "+" << 5 << "Not an offset: +." + howTo;
        QTest::newRow("two signs") << "--1" << 5 << "Not an offset: --1." + howTo;
        QTest::newRow("0x alone") << "0x" << 5 << "Not an offset: 0x." + howTo;
        QTest::newRow("a long text is cut") << QString(60, 'z') << 5
                                            << "Not an offset: " + QString(40, 'z') + QChar(0x2026) + "." + howTo;
    }

    void goToOffset()
    {
        QFETCH(QString, typed);
        QFETCH(int, caret);
        QFETCH(QString, message);

        // Answers as the fake does, and keeps the window each box stood over.
        struct Prompts : sorvane::test::FakePrompts {
            std::vector<QWidget*> parents;
            int choose(QWidget* parent, const QString& question, const QStringList& answers) override
            {
                parents.push_back(parent);
                return FakePrompts::choose(parent, question, answers);
            }
        } prompts;
        HexWindow& form = makeWindow(64);
        form.setPrompts(prompts);
        form.hexEditor->moveCaret(5, CaretOrigin::Start);
        prompts.textAnswers = {typed};

        form.goToOffsetAction->trigger();

        QCOMPARE(form.hexEditor->caretPosition(), caret);
        QVERIFY(messages_.shown.empty());
        if (message.isEmpty()) {
            QCOMPARE(prompts.questions, std::vector<QString>{"Go to offset"});
            return;
        }
        QCOMPARE(prompts.questions.size(), std::size_t{2});
        QCOMPARE(prompts.questions[1], message);
        QCOMPARE(prompts.parents, std::vector<QWidget*>{&form});
    }

    // The inspector reads the bytes at the caret and follows every move and edit.
    void inspectorFollowsTheCaretAndEdits()
    {
        HexWindow& form = makeWindow(64);
        QVERIFY(form.inspectorDock->isVisible());
        QVERIFY(form.inspectorAction->isChecked());
        HexEditor* editor = form.hexEditor;
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Right);  // 01 02 03 04
        QCOMPARE(reading("8-bit"), QString("1"));
        QCOMPARE(reading("16-bit LE"), QString("513"));
        QCOMPARE(reading("16-bit BE"), QString("258"));
        QCOMPARE(reading("32-bit LE"), QString("67305985"));
        QCOMPARE(reading("32-bit BE"), QString("16909060"));
        QCOMPARE(form.inspector->bitsLabel->text(), QString("00000001"));
        QCOMPARE(form.inspector->clockLabel->text(), QString());

        QTest::keyClicks(editor, "F");  // F1
        QCOMPARE(reading("8-bit"), QString("241"));
        QCOMPARE(reading("8-bit", true), QString("-15"));
        QCOMPARE(form.inspector->bitsLabel->text(), QString("11110001"));
        image_.undo();
        link_->refreshHexWindow();
        QCOMPARE(reading("8-bit"), QString("1"));
        image_.redo();
        link_->refreshHexWindow();
        QCOMPARE(reading("8-bit"), QString("241"));

        // Near the end the wider readings have too few bytes.
        const QRect cell = editor->cellRect(62, false);
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(reading("16-bit BE"), QString("15935"));
        QCOMPARE(reading("32-bit LE"), QString("-"));
        QCOMPARE(reading("32-bit BE", true), QString("-"));
    }

    // On a clock field the inspector shows the clock as the page does, also after a pick there.
    void inspectorShowsTheClockAndFollowsAPick()
    {
        Program app;
        app.hex.hexEditor->moveCaret(coreClockPos + 1, CaretOrigin::Start);
        app.hex.updateStatusBar();
        QCOMPARE(app.hex.inspector->clockLabel->text(), QString("200 Mhz"));
        QComboBox* list = app.main.clockTab->coreClockList;
        const int item = list->findText(QStringLiteral("300 Mhz"));
        list->setCurrentIndex(item);
        emit list->activated(item);
        QCOMPARE(app.hex.inspector->clockLabel->text(), QString("300 Mhz"));
        QCOMPARE(app.hex.inspector->unsignedLabels[0]->text(), QString::number(app.image.readByte(coreClockPos + 1)));
        app.hex.hexEditor->moveCaret(coreClockPos + 2, CaretOrigin::Start);
        app.hex.updateStatusBar();
        QCOMPARE(app.hex.inspector->clockLabel->text(), QString());
    }

    // Hidden, the inspector reads nothing; its state is kept for the next window.
    void inspectorHiddenAndKept()
    {
        HexWindow& form = makeWindow(64);
        form.hexEditor->moveCaret(2, CaretOrigin::Start);
        form.updateStatusBar();
        QCOMPARE(reading("8-bit"), QString("2"));

        form.inspectorAction->trigger();
        QVERIFY(!form.inspectorDock->isVisible());
        QCOMPARE(QSettings().value("hexWindow/valueInspectorShown").toBool(), false);
        form.hexEditor->moveCaret(9, CaretOrigin::Start);
        form.updateStatusBar();
        QCOMPARE(reading("8-bit"), QString("2"));  // not read while hidden

        // The dock's own close button hides it as the menu does.
        form.inspectorAction->trigger();
        QVERIFY(form.inspectorDock->isVisible());
        QCOMPARE(reading("8-bit"), QString("9"));  // read again once shown
        QCOMPARE(QSettings().value("hexWindow/valueInspectorShown").toBool(), true);
        form.inspectorDock->close();
        QVERIFY(!form.inspectorAction->isChecked());
        QCOMPARE(QSettings().value("hexWindow/valueInspectorShown").toBool(), false);

        // The next session's window starts without it.
        cleanup();
        HexWindow& next = makeWindow(64);
        QVERIFY(next.inspectorDock->isHidden());
        QVERIFY(!next.inspectorAction->isChecked());
    }

    void bytesPerRowChoices()
    {
        HexWindow& form = makeWindow(1024);
        QTRY_COMPARE(form.hexEditor->bytesPerRow(), 8);
        QVERIFY(form.bytesPerRowActions[0]->isChecked());
        QCOMPARE(form.bytesPerRowActions[0]->text(), QString("&Auto"));

        form.bytesPerRowActions[2]->trigger();  // 16
        QCOMPARE(form.hexEditor->bytesPerRow(), 16);
        QVERIFY(form.bytesPerRowActions[2]->isChecked());
        QVERIFY(!form.bytesPerRowActions[0]->isChecked());
        QCOMPARE(QSettings().value("hexWindow/bytesPerRow").toInt(), 16);
        form.resize(600, 504);  // a fixed count ignores the width
        QTRY_COMPARE(form.hexEditor->width(), 600);
        QCOMPARE(form.hexEditor->bytesPerRow(), 16);

        cleanup();
        HexWindow& next = makeWindow(1024);
        QTRY_COMPARE(next.hexEditor->bytesPerRow(), 16);
        QVERIFY(next.bytesPerRowActions[2]->isChecked());
        next.bytesPerRowActions[3]->trigger();
        QCOMPARE(next.hexEditor->bytesPerRow(), 32);
        next.bytesPerRowActions[0]->trigger();  // Auto: the width rule again
        QCOMPARE(next.hexEditor->bytesPerRow(), bytesPerRowForWidth(next.hexEditor->width()));
        QCOMPARE(QSettings().value("hexWindow/bytesPerRow").toInt(), 0);
        QVERIFY(messages_.shown.empty());
    }

    // Go to offset brings the target's row to the middle of the view.
    void goToOffsetCentresTheRow()
    {
        sorvane::test::FakePrompts prompts;
        HexWindow& form = makeWindow(8 * 1000);
        form.setPrompts(prompts);
        QTRY_COMPARE(form.hexEditor->bytesPerRow(), 8);
        HexEditor& editor = *form.hexEditor;
        const int half = editor.visibleRows() / 2;
        struct Case {
            const char* typed;
            Pos caret;
            qint64 top;
        };
        for (const Case c : {Case{"0x1000", 0x1000, 0x1000 / 8 - half}, Case{"+0x80", 0x1080, 0x1080 / 8 - half},
                             Case{"-800", 0x1080 - 800, (0x1080 - 800) / 8 - half},
                             Case{"8", 8, 0},  // near the start: as near as it goes
                             Case{"+7980", 7988, 1000 - editor.visibleRows()}}) {
            prompts.textAnswers = {QString::fromLatin1(c.typed)};
            form.goToOffsetAction->trigger();
            QCOMPARE(editor.caretPosition(), c.caret);
            QCOMPARE(editor.topRow(), c.top);
            QVERIFY(bar().startsWith("Position: " + editor.positionText(c.caret)));
        }
    }

    void statusBarShowsModeAndSelection()
    {
        HexWindow& form = makeWindow(64);
        HexEditor* editor = form.hexEditor;
        editor->setFocus();
        QCOMPARE(form.modeLabel->text(), QString("OVR"));
        QCOMPARE(form.selectionLabel->text(), QString());
        QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(form.selectionLabel->text(), QString("Selected: 3"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QTest::keyClick(editor, Qt::Key_Insert);
        QCOMPARE(form.modeLabel->text(), QString("INS"));
        QCOMPARE(form.selectionLabel->text(), QString());
        // At the append position there is no byte to show, only where the caret stands.
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(bar(), QString("Position: 0x40"));
    }

    void drawCell_data()
    {
        QTest::addColumn<bool>("hit");
        QTest::addColumn<bool>("field");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");

        const QColor untouchedText(1, 2, 3);
        const QColor untouchedBack(4, 5, 6);
        QTest::newRow("hit") << true << false << false << QColor(255, 255, 255) << QColor(62, 169, 225);
        QTest::newRow("hit, selected") << true << false << true << QColor(0, 0, 0) << QColor(193, 86, 30);
        QTest::newRow("hit wins over field") << true << true << false << QColor(255, 255, 255) << QColor(62, 169, 225);
        QTest::newRow("hit and field, selected") << true << true << true << QColor(0, 0, 0) << QColor(193, 86, 30);
        QTest::newRow("field") << false << true << false << QColor(0, 128, 0) << QColor(255, 255, 255);
        QTest::newRow("field, selected") << false << true << true << QColor(255, 127, 255) << QColor(0, 0, 0);
        QTest::newRow("unmarked") << false << false << false << untouchedText << untouchedBack;
        QTest::newRow("unmarked, selected") << false << false << true << untouchedText << untouchedBack;
    }

    void drawCell()
    {
        QFETCH(bool, hit);
        QFETCH(bool, field);
        QFETCH(bool, selected);
        QFETCH(QColor, text);
        QFETCH(QColor, background);

        HexWindow& form = makeWindow(64, false);
        form.hexEditor->setBytesPerRow(8);
        form.hitMarks().reset(64);
        const Pos p = 9;  // second row, second column
        if (hit)
            form.hitMarks().mark(std::vector<Pos>{p}, 1);
        if (field)
            form.markField({p, 1});
        if (selected)
            form.hexEditor->setSelection(8, 10);

        for (const int col : {2, 10}) {  // its hex cell and its character cell
            CellColors colors{QColor(1, 2, 3), QColor(4, 5, 6)};
            form.colorMarkedCell(col, 2, colors);
            QCOMPARE(colors.text, text);
            QCOMPARE(colors.background, background);
        }
        // The widget asks the window through its hook.
        if (hit || field)
            QCOMPARE(form.hexEditor->cellColors(2, 2, p).background, background);
    }

    void drawCellLeavesOtherCellsAlone()
    {
        HexWindow& form = makeWindow(20, false);
        form.hexEditor->setBytesPerRow(8);
        form.hitMarks().reset(40);
        form.hitMarks().mark(std::vector<Pos>{0}, 40);  // past the image's end
        form.markField({0, 3});
        struct Case {
            int col, row;
        };
        for (const Case c : {Case{0, 1}, Case{1, 0}, Case{-1, -1}, Case{5, 3}}) {  // gutter, header, none, p = 20
            CellColors colors{QColor(1, 2, 3), QColor(4, 5, 6)};
            form.colorMarkedCell(c.col, c.row, colors);
            QCOMPARE(colors.text, QColor(1, 2, 3));
            QCOMPARE(colors.background, QColor(4, 5, 6));
        }
        form.hitMarks().clear();
        CellColors past{QColor(1, 2, 3), QColor(4, 5, 6)};
        form.colorMarkedCell(5, 1, past);  // p = 4, past the field's end
        QCOMPARE(past.text, QColor(1, 2, 3));
        CellColors inside{QColor(1, 2, 3), QColor(4, 5, 6)};
        form.colorMarkedCell(3, 1, inside);  // p = 2
        QCOMPARE(inside.text, QColor(0, 128, 0));
    }

    void copy_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("item");  // the menu item's text
        QTest::addColumn<QString>("clipboard");

        QTest::newRow("hex") << QByteArray::fromHex("55AA") << true << "Copy as HEX" << "55AA";
        QTest::newRow("ascii ends at a zero byte") << QByteArray::fromHex("410042") << true << "Copy as ASCII" << "A";
        QTest::newRow("ascii, Latin-1") << QByteArray::fromHex("E97A") << true << "Copy as ASCII" << QString::fromUtf8("éz");
        QTest::newRow("hex of a zero byte") << QByteArray::fromHex("4100") << true << "Copy as HEX" << "4100";
        QTest::newRow("no selection, hex") << QByteArray::fromHex("55AA") << false << "Copy as HEX" << "";
        QTest::newRow("no selection, ascii") << QByteArray::fromHex("55AA") << false << "Copy as ASCII" << "";
        QTest::newRow("hex with spaces") << QByteArray::fromHex("55AA00") << true << "Hex with Spaces" << "55 AA 00";
        QTest::newRow("C array") << QByteArray::fromHex("55AA00") << true << "C Array" << "0x55, 0xAA, 0x00";
        QTest::newRow("plain text as shown") << QByteArray::fromHex("41000D0AE9") << true << "Plain Text"
                                             << QString::fromUtf8("A...é");
        QTest::newRow("no selection, C array") << QByteArray::fromHex("55AA") << false << "C Array" << "";
    }

    void copy()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, select);
        QFETCH(QString, item);
        QFETCH(QString, clipboard);

        HexWindow& form = makeWindow(16);
        for (int i = 0; i < bytes.size(); ++i)
            image_.writeByte(4 + i, static_cast<std::uint8_t>(bytes[i]));
        if (select)
            form.hexEditor->setSelection(4 + static_cast<Pos>(bytes.size()) - 1, 4);
        QList<QAction*> actions = form.contextMenu->actions() + form.copyAsMenu->actions();
        const auto action = std::find_if(actions.begin(), actions.end(), [&](QAction* a) { return a->text() == item; });
        QVERIFY(action != actions.end());
        (*action)->trigger();
        QCOMPARE(clipboard_.texts, std::vector<QString>{clipboard});
    }

    // Ctrl+V: hex digits into the hex column, characters into the character
    // column; over the bytes in overwrite mode, between them in insert mode.
    // Text that does not fit the column changes nothing and says why.
    void paste_data()
    {
        QTest::addColumn<QString>("keys");       // before Ctrl+V: "I" Insert, "T" Tab, "S" Shift+Right
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QList<int>>("answers");  // to the question about growing the image
        QTest::addColumn<QByteArray>("after");   // the image from byte 12 on
        QTest::addColumn<Pos>("caret");
        QTest::addColumn<QString>("told");       // the start of the message or question

        const QList<int> none;
        QTest::newRow("overwrite hex") << "" << "aa bb" << none << QByteArray::fromHex("AABB0E0F") << 14 << "";
        QTest::newRow("overwrite the selection's start") << "SS" << "AA" << none << QByteArray::fromHex("AA0D0E0F")
                                                          << 13 << "";
        QTest::newRow("insert hex") << "I" << "AABB" << none << QByteArray::fromHex("AABB0C0D0E0F") << 14 << "";
        QTest::newRow("insert over the selection") << "IS" << "AA" << none << QByteArray::fromHex("AA0E0F") << 13
                                                    << "";
        QTest::newRow("characters") << "T" << QString::fromUtf8("Hé") << none << QByteArray::fromHex("48E90E0F") << 14
                                    << "";
        QTest::newRow("hex digits into the character column") << "T" << "AB" << none << QByteArray::fromHex("41420E0F")
                                                               << 14 << "";
        QTest::newRow("past the end, grown") << "" << "01 02 03 04 05" << QList<int>{0}
                                             << QByteArray::fromHex("0102030405") << 16
                                             << "The pasted 5 bytes from 0xC on run 1 byte past the end of the image. Grow the image by 1 byte to hold them?";
        QTest::newRow("past the end, cancelled") << "" << "01 02 03 04 05" << QList<int>{1}
                                                 << QByteArray::fromHex("0C0D0E0F") << 12
                                                 << "The pasted 5 bytes from 0xC on run 1 byte past the end of the image. Grow the image by 1 byte to hold them?";
        QTest::newRow("insert never asks") << "I" << "01 02 03 04 05" << none
                                           << QByteArray::fromHex("01020304050C0D0E0F") << 17 << "";
        QTest::newRow("not hex") << "" << "55 XY" << none << QByteArray::fromHex("0C0D0E0F") << 12
                                 << "Cannot paste into the hex column: \"X\" (U+0058, character 4) is not a hex digit.";
        QTest::newRow("odd") << "I" << "5" << none << QByteArray::fromHex("0C0D0E0F") << 12
                             << "Cannot paste into the hex column: 1 hex digits, an odd count";
        QTest::newRow("no one-byte code") << "T" << QString::fromUtf8("a€") << none << QByteArray::fromHex("0C0D0E0F")
                                          << 12 << QString::fromUtf8("Cannot paste into the character column: \"€\" (U+20AC)");
        QTest::newRow("empty clipboard") << "" << "" << none << QByteArray::fromHex("0C0D0E0F") << 12
                                         << "Nothing to paste: the clipboard holds no text.";
    }

    void paste()
    {
        QFETCH(QString, keys);
        QFETCH(QString, clipboard);
        QFETCH(QList<int>, answers);
        QFETCH(QByteArray, after);
        QFETCH(Pos, caret);
        QFETCH(QString, told);

        HexWindow& form = makeWindow(16);
        sorvane::test::FakePrompts prompts;
        prompts.choices.assign(answers.begin(), answers.end());
        form.setPrompts(prompts);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        HexEditor* editor = form.hexEditor;
        editor->setFocus();
        editor->moveCaret(12, CaretOrigin::Start);
        for (const QChar key : keys) {
            if (key == 'I')
                QTest::keyClick(editor, Qt::Key_Insert);
            else if (key == 'T')
                QTest::keyClick(editor, Qt::Key_Tab);
            else
                QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
        }
        clipboard_.texts = {clipboard};
        QSignalSpy changed(editor, &HexEditor::changed);

        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);

        const auto bytes = image_.bytes();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.data()) + 12, static_cast<qsizetype>(bytes.size()) - 12),
                 after);
        for (Pos p = 0; p < 12; ++p)
            QCOMPARE(image_.readByte(p), p);
        QCOMPARE(editor->caretPosition(), caret);
        QCOMPARE(changed.count(), told.isEmpty() || (!answers.isEmpty() && answers.front() == 0) ? 1 : 0);
        QCOMPARE(prompts.questions.size(), told.isEmpty() ? 0 : 1);
        if (!told.isEmpty())
            QVERIFY2(prompts.questions.front().startsWith(told), qPrintable(prompts.questions.front()));
        if (changed.count() == 1 && !image_.insertMode())
            QVERIFY(image_.isByteChanged(12));  // drawn as a typed byte is
        QVERIFY(bar().startsWith(QStringLiteral("Position: %1").arg(editor->positionText(caret))));
    }

    // Cut copies the selection as hex and takes it out, only in insert mode: in
    // overwrite mode the image keeps its length.
    void cut()
    {
        HexWindow& form = makeWindow(16);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        HexEditor* editor = form.hexEditor;
        editor->setFocus();
        editor->setSelection(4, 6);
        QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(image_.byteCount(), 16);
        QVERIFY(clipboard_.texts.empty());

        QTest::keyClick(editor, Qt::Key_Insert);
        editor->setSelection(4, 6);
        form.updateStatusBar();
        QVERIFY(form.cutAction->isEnabled());
        QSignalSpy changed(editor, &HexEditor::changed);
        QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(clipboard_.texts, std::vector<QString>{"040506"});
        QCOMPARE(image_.byteCount(), 13);
        QCOMPARE(image_.readByte(4), 7);
        QCOMPARE(editor->caretPosition(), 4);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!form.cutAction->isEnabled());  // nothing selected now
    }

    // A paste in the program is one step of the history, and the page shows the
    // pasted bytes as it shows typed ones.
    void pasteIsOneStepAndThePageFollows()
    {
        Program app;
        app.hex.setPrompts(app.fake.prompts);
        HexEditor* editor = app.hex.hexEditor;
        const sorvane::test::Bytes file = app.bytes();
        editor->moveCaret(coreClockPos, CaretOrigin::Start);
        app.fake.clipboard.held = QStringLiteral("2C 01");  // 300 Mhz
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(app.image.readByte(coreClockPos), 0x2C);
        QCOMPARE(app.image.readByte(coreClockPos + 1), 0x01);
        QCOMPARE(app.main.clockTab->coreClockList->currentText(), QString("300 Mhz"));
        QVERIFY(app.main.isWindowModified());

        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(app.bytes(), file);
        QCOMPARE(app.main.clockTab->coreClockList->currentText(), QString("200 Mhz"));
        QVERIFY(!app.image.canUndo());
    }

    void rowWidthRule_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("bytesPerRow");

        QTest::newRow("design width") << 400 << 8;
        QTest::newRow("410: 8.5 goes to 8") << 410 << 8;
        QTest::newRow("450") << 450 << 10;
        QTest::newRow("1.5 goes to 2") << 130 << 2;
        QTest::newRow("2.5 goes to 2") << 170 << 2;
        QTest::newRow("3.5 goes to 4") << 210 << 4;
        QTest::newRow("0.5 goes to 0") << 90 << 0;
        QTest::newRow("-0.5 goes to 0") << 50 << 0;
        QTest::newRow("-1.5 goes to -2") << 10 << -2;
        QTest::newRow("just under a half") << 89 << 0;
        QTest::newRow("just over a half") << 91 << 1;
        QTest::newRow("256.5 goes to 256") << 10330 << 256;
        QTest::newRow("257.5 goes to 258") << 10370 << 258;
    }

    void rowWidthRule()
    {
        QFETCH(int, width);
        QFETCH(int, bytesPerRow);
        QCOMPARE(bytesPerRowForWidth(width), bytesPerRow);
    }

    void updateBytesPerRow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("bytesPerRow");
        QTest::newRow("410") << 410 << 8;
        QTest::newRow("450") << 450 << 10;
        QTest::newRow("design width") << 400 << 8;
    }

    void updateBytesPerRow()
    {
        QFETCH(int, width);
        QFETCH(int, bytesPerRow);
        HexWindow& form = makeWindow(1024);
        form.hexEditor->setBytesPerRow(3);
        form.resize(width, 504);
        QTRY_COMPARE(form.hexEditor->width(), width);
        QCOMPARE(form.hexEditor->bytesPerRow(), bytesPerRow);
        QVERIFY(messages_.shown.empty());
    }

    void updateBytesPerRowRefusesTooNarrow()
    {
        HexWindow& form = makeWindow(1024);
        QTRY_COMPARE(form.hexEditor->bytesPerRow(), 8);
        form.setMinimumWidth(0);
        form.resize(80, 504);
        QTRY_COMPARE(form.hexEditor->width(), 80);
        QCOMPARE(form.hexEditor->bytesPerRow(), 8);
        QCOMPARE(messages_.shown.size(), std::size_t{1});
        QVERIFY(QString::fromStdString(messages_.shown[0]).contains("between 1 and 256"));
    }

    // Marks past the end of a shorter image are dropped on showing, and stay
    // dropped when a longer image comes.
    void showCutsTheMarksAtTheImagesEnd()
    {
        HexWindow& form = makeWindow(4, false);
        form.markField({2, 4});
        form.hitMarks().reset(6);
        form.hitMarks().mark(std::vector<Pos>{1}, 5);
        form.show();
        fillImage(image_, 8);
        QCOMPARE(markedBytes(form, &HexWindow::isFieldMarked), (std::vector<Pos>{2, 3}));
        QCOMPARE(markedBytes(form, &HexWindow::isHitMarked), (std::vector<Pos>{1, 2, 3}));
        QCOMPARE(form.hitMarks().size(), 4);
    }

    void highlightField_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("len");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("accepted");

        const int big = std::numeric_limits<int>::max();
        QTest::newRow("position 0") << 64 << 0 << 1 << "seek" << false;
        QTest::newRow("ends on the last byte") << 64 << 62 << 2 << "noseek" << false;
        QTest::newRow("ends before the last byte") << 64 << 61 << 2 << "noseek" << true;
        QTest::newRow("seek") << 64 << 30 << 4 << "seek" << true;
        QTest::newRow("negative position") << 64 << -1 << 3 << "seek" << false;
        QTest::newRow("zero length") << 64 << 5 << 0 << "seek" << false;
        QTest::newRow("negative length") << 64 << 5 << -2 << "seek" << false;
        QTest::newRow("end overflows") << 64 << 10 << big << "seek" << false;
        QTest::newRow("position past the end") << 64 << 64 << 1 << "seek" << false;
        QTest::newRow("empty image") << 0 << 1 << 1 << "seek" << false;
    }

    void highlightField()
    {
        QFETCH(int, count);
        QFETCH(int, pos);
        QFETCH(int, len);
        QFETCH(QString, mode);
        QFETCH(bool, accepted);

        HexWindow& form = makeWindow(count);
        const ByteRange earlier{0, 1};
        form.markField(earlier);
        form.hexEditor->moveCaret(2, CaretOrigin::Start);

        link_->highlightField(pos, len, mode == "seek" ? CaretMove::ToField : CaretMove::Keep);

        if (!accepted) {
            QCOMPARE(messages_.shown, std::vector<std::string>{"Cant select with negative values."});
            QCOMPARE(form.fieldRange(), earlier);
            QCOMPARE(form.hexEditor->caretPosition(), count > 0 ? 2 : 0);
            return;
        }
        QVERIFY(messages_.shown.empty());
        for (int p = 0; p < count; ++p)
            QCOMPARE(form.isFieldMarked(p), p >= pos && p < pos + len);
        QCOMPARE(form.hexEditor->caretPosition(), mode == "seek" ? pos : 2);
    }

    void highlightFieldWhileHidden()
    {
        HexWindow& form = makeWindow(64, false);
        link_->highlightField(10, 2, CaretMove::ToField);
        QCOMPARE(form.fieldRange(), ByteRange{});
        QVERIFY(messages_.shown.empty());
        QCOMPARE(form.hexEditor->caretPosition(), 0);
        link_->highlightField(0, 2, CaretMove::ToField);  // still checked while hidden
        QCOMPARE(messages_.shown, std::vector<std::string>{"Cant select with negative values."});
        QCOMPARE(form.fieldRange(), ByteRange{});
    }

    void moveHexCaret_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("inside") << 40 << true;
        QTest::newRow("last byte") << 63 << true;
        QTest::newRow("0") << 0 << false;
        QTest::newRow("negative") << -5 << false;
        QTest::newRow("past the end") << 64 << false;
    }

    void moveHexCaret()
    {
        QFETCH(int, pos);
        QFETCH(bool, accepted);
        HexWindow& form = makeWindow(64);
        form.hexEditor->moveCaret(3, CaretOrigin::Start);
        form.updateStatusBar();
        activate(*main_);  // a page asks

        link_->moveHexCaret(pos);

        if (accepted) {
            QVERIFY(messages_.shown.empty());
            QCOMPARE(form.hexEditor->caretPosition(), pos);
            QVERIFY(bar().startsWith(QString("Position: ") + form.hexEditor->positionText(pos) + "  Byte : "));
            QTRY_COMPARE(QApplication::activeWindow(), main_.get());
        } else {
            QCOMPARE(messages_.shown, std::vector<std::string>{"Cant seek"});
            QCOMPARE(form.hexEditor->caretPosition(), 3);
            QVERIFY(bar().startsWith("Position: 0x03"));
        }
    }

    void hiddenWindowIgnoresSeekAndSwap()
    {
        HexWindow& form = makeWindow(64, false);
        link_->moveHexCaret(0);
        link_->moveHexCaret(10);
        link_->refreshHexWindow();
        QVERIFY(messages_.shown.empty());
        QCOMPARE(form.hexEditor->caretPosition(), 0);
        QCOMPARE(bar(), QString());
    }

    void refreshHexWindowRefreshesTheBarAndKeepsTheKeyboard_data()
    {
        QTest::addColumn<bool>("fromHexWindow");
        QTest::newRow("a page's edit in the main window") << false;
        QTest::newRow("an undo typed in the hex window") << true;
    }

    void refreshHexWindowRefreshesTheBarAndKeepsTheKeyboard()
    {
        QFETCH(bool, fromHexWindow);
        HexWindow& form = makeWindow(64);
        form.hexEditor->moveCaret(6, CaretOrigin::Start);
        QWidget& working = fromHexWindow ? static_cast<QWidget&>(form) : *main_;
        activate(working);
        image_.writeByte(6, 0xAB);
        link_->refreshHexWindow();
        QCOMPARE(bar(), QString("Position: 0x06  Byte : 171  Word : 1963"));
        QTest::qWait(50);  // time for a wrong window to become active
        QCOMPARE(QApplication::activeWindow(), &working);
        if (fromHexWindow)
            QCOMPARE(QApplication::focusWidget(), form.hexEditor);
    }

    void previewField_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<bool>("lastScreenful");
        QTest::newRow("field row goes to the top") << 8 * 100 + 3 << false;
        QTest::newRow("field in the last screenful") << 8 * 1000 - 10 << true;
    }

    void previewField()
    {
        QFETCH(int, pos);
        QFETCH(bool, lastScreenful);
        HexWindow& form = makeWindow(8 * 1000);
        QTRY_COMPARE(form.hexEditor->bytesPerRow(), 8);

        link_->previewField(pos, 2);

        HexEditor& editor = *form.hexEditor;
        QCOMPARE(editor.caretPosition(), pos);
        QCOMPARE(editor.topRow(), lastScreenful ? 1000 - editor.visibleRows() : pos / 8);
        QCOMPARE(markedBytes(form, &HexWindow::isFieldMarked), (std::vector<Pos>{pos, pos + 1}));
        QVERIFY(bar().startsWith("Position: " + editor.positionText(pos)));
    }

    // Ctrl+Z and Ctrl+Shift+Z typed in the hex window: the keyboard stays there, so
    // digits typed next go into the bytes, not into a list of the main window.
    void undoAndRedoInTheHexWindowKeepTheKeyboard()
    {
        Program app;
        HexEditor* editor = app.hex.hexEditor;
        editor->moveCaret(0x100, CaretOrigin::Start);
        const sorvane::test::Bytes file = app.bytes();
        QTest::keyClicks(editor, "12");
        QTest::keyClick(editor, Qt::Key_Left);
        QTest::keyClicks(editor, "15");

        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);  // the 15 only
        QCOMPARE(app.image.readByte(0x100), 0x12);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(app.bytes(), file);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(app.image.readByte(0x100), 0x12);
        QTest::qWait(50);  // time for a wrong window to become active
        QCOMPARE(QApplication::activeWindow(), &app.hex);
        QCOMPARE(QApplication::focusWidget(), editor);

        QTest::keyClicks(QApplication::focusWidget(), "300");
        QCOMPARE(app.image.readByte(0x101), 0x30);
        QCOMPARE(app.image.readByte(0x102) >> 4, 0);
    }

    // A new image keeps nothing of the last one: no selection, field, hit or digit.
    void loadingForgetsTheLastImage()
    {
        Program app;
        HexEditor* editor = app.hex.hexEditor;
        editor->moveCaret(0x300, CaretOrigin::Start);
        QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
        editor->setSelection(0x10, 0x1F);
        app.hex.updateStatusBar();
        QCOMPARE(app.hex.selectionLabel->text(), QString("Selected: 16"));
        app.hex.markField({0x20, 2});
        app.hex.hitMarks().mark(std::vector<Pos>{0x40}, 2);

        app.main.file().loadFile(app.write("second.rom", sorvane::test::BiosBuilder(4096).balanced()));

        QCOMPARE(app.image.byteCount(), 4096);
        QVERIFY(!editor->hasSelection());
        QCOMPARE(app.hex.selectionLabel->text(), QString());
        QCOMPARE(editor->caretPosition(), 0);
        QVERIFY(app.hex.statusBar->currentMessage().startsWith("Position: 0x000  Byte : "));
        QCOMPARE(app.hex.fieldRange(), ByteRange{});
        QCOMPARE(markedBytes(app.hex, &HexWindow::isHitMarked), std::vector<Pos>{});
        // The cells show it.
        const QColor window = editor->palette().color(QPalette::Active, QPalette::Base);
        for (const Pos p : {0x10, 0x20, 0x40})
            QCOMPARE(editor->cellColors(1 + p % editor->bytesPerRow(), 1 + p / editor->bytesPerRow(), p).background,
                     window);
    }

    // At start-up the main window fits the screen's usable area: in the area of a
    // 1280 x 1024 screen at scale factor 2 it is too tall, so it is made lower and
    // its content scrolls; on a large screen it keeps its size and look.
    void mainWindowFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("scale factor 2") << QRect(0, 0, 640, 512) << true;
        QTest::newRow("large screen") << QRect(0, 0, 1280, 1024) << false;
    }

    void mainWindowFitsTheScreen()
    {
        QFETCH(QRect, area);
        QFETCH(bool, scrolls);
        sorvane::test::EditorWindows app;
        QTemporaryDir dir;
        QFile file(dir.filePath("card.rom"));
        const sorvane::test::Bytes bytes = sorvane::test::BiosBuilder().balanced();
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        app.main.file().loadFile(file.fileName());
        app.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.main));
        const QSize wanted = app.main.size();
        placeMainWindowIn(app.main, toRect(area));
        const QRect frame = app.main.frameGeometry();
        QVERIFY(area.contains(frame));
        QCOMPARE(frame.center().x(), area.center().x());
        auto* scroll = qobject_cast<QScrollArea*>(app.main.centralWidget());
        QCOMPARE(scroll != nullptr, scrolls);
        if (scrolls)
            QVERIFY(scroll->widget()->findChild<QTabWidget*>());
        else
            QCOMPARE(app.main.size(), wanted);
    }

    void previewFieldWhileHidden()
    {
        HexWindow& form = makeWindow(8 * 1000, false);
        link_->previewField(400, 2);
        QCOMPARE(form.fieldRange(), ByteRange{});
        QCOMPARE(form.hexEditor->caretPosition(), 400);
        QCOMPARE(bar(), QString("Position: 0x0190  Byte : 144  Word : 37264"));

        link_->previewField(0, 2);  // refused, but the caret still moves
        QCOMPARE(messages_.shown, std::vector<std::string>{"Cant select with negative values."});
        QCOMPARE(form.hexEditor->caretPosition(), 0);
    }
};

QTEST_MAIN(TestHexWindow)
#include "tst_hexwindow.moc"
