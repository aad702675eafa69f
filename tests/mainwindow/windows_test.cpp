// The program's windows on one 1280 x 1024 screen: the compare window and Check
// Image beside the main window and not over it, their columns and the texts they
// cut, the hex window grown to a whole row, a window shown again coming to the
// front with the keyboard, and the keyboard back where it was after a message.

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "hexview/hexeditor.h"
#include "hexview/hexwindow.h"
#include "hexview/rowwidth.h"
#include "hexview/windowframe.h"
#include "image/layout.h"
#include "mainwindow/checkimagewindow.h"
#include "mainwindow/comparewindow.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/useractions.h"
#include "support/biosbuilder.h"
#include "support/editorwindows.h"
#include "support/testfolder.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

QRect usable() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// What a list's cell shows when the pointer rests on it.
QString cellTip(QAbstractItemView& view, const QModelIndex& index)
{
    QToolTip::hideText();  // a tip goes only after a moment
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000))
        return QStringLiteral("the last tip stayed");
    const QPoint at = view.visualRect(index).center();
    QHelpEvent hover(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The cell of a column with the longest text, and the one with the shortest.
std::pair<QModelIndex, QModelIndex> longestAndShortest(const QAbstractItemView& view, int column)
{
    const QAbstractItemModel* model = view.model();
    QModelIndex longest = model->index(0, column);
    QModelIndex shortest = longest;
    const auto width = [&](const QModelIndex& i) { return view.fontMetrics().horizontalAdvance(i.data().toString()); };
    for (int row = 1; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, column);
        if (width(index) > width(longest))
            longest = index;
        if (width(index) < width(shortest))
            shortest = index;
    }
    return {longest, shortest};
}

// A column narrower than its content shows its longest text whole in a tooltip;
// a text that fills less than half its column has none. `anyCut`: a column was cut.
void checkTips(QAbstractItemView& view, QHeaderView& header, bool& anyCut)
{
    anyCut = false;
    for (int column = 0; column < header.count(); ++column) {
        const auto [longest, shortest] = longestAndShortest(view, column);
        const bool cut = header.sectionSize(column) < view.sizeHintForColumn(column);
        anyCut = anyCut || cut;
        QCOMPARE(cellTip(view, longest), cut ? longest.data().toString() : QString());
        if (view.fontMetrics().horizontalAdvance(shortest.data().toString()) < header.sectionSize(column) / 2)
            QCOMPARE(cellTip(view, shortest), QString());
    }
}

}  // namespace

class WindowsTest : public QObject {
    Q_OBJECT

    TestFolder dir_;

    // The program as started: the main window in the middle of the screen, an image loaded.
    void start(EditorWindows& app)
    {
        app.main.file().loadFile(dir_.writeFile("mine.rom", BiosBuilder().romHeader().balanced()));
        placeMainWindowOnScreen(app.main);
        app.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.main));
    }

    CompareWindow* compare(EditorWindows& app)
    {
        Bytes theirs = BiosBuilder().romHeader().text(versionPos, "2.00 a longer version text").balanced();
        theirs[0x1234] = 0x11;
        app.fake.dialogs.openAnswers.push_back({dir_.writeFile("theirs.rom", theirs), 1});
        app.main.compareAction->trigger();
        return app.main.compareWindow();
    }

private slots:
    // Opened with or without the hex window, the compare window and Check Image
    // stand beside the main window, inside the screen, and cover no part of it.
    void compareAndCheckImageStandBesideTheMainWindow_data()
    {
        QTest::addColumn<bool>("hexShown");
        QTest::addColumn<bool>("hexShownAfter");  // pushing the main window left
        QTest::newRow("main window alone") << false << false;
        QTest::newRow("hex window beside it") << true << false;
        QTest::newRow("hex window shown after them") << false << true;
    }
    void compareAndCheckImageStandBesideTheMainWindow()
    {
        QFETCH(bool, hexShown);
        QFETCH(bool, hexShownAfter);
        EditorWindows app;
        start(app);
        if (hexShown)
            app.main.hexViewAction->trigger();
        CompareWindow* compared = compare(app);
        QVERIFY(compared);
        app.main.checkImageAction->trigger();
        CheckImageWindow* checks = app.main.checkImageWindow();
        QVERIFY(checks && checks->isVisible());
        if (hexShownAfter) {
            const QRect before = app.main.frameGeometry();
            app.main.hexViewAction->trigger();
            QVERIFY(app.main.frameGeometry().left() < before.left());
        }

        const QRect main = app.main.frameGeometry();
        for (QWidget* window : {static_cast<QWidget*>(compared), static_cast<QWidget*>(checks)}) {
            const QRect placed = window->frameGeometry();
            QVERIFY2(!placed.intersects(main), qPrintable(window->windowTitle()));
            QVERIFY(usable().contains(placed));
            QCOMPARE(placed.top(), main.top());
            QCOMPARE(placed.height(), main.height());
            QCOMPARE(placed.right() + 1, main.left());  // on its left, where the room is
            if (hexShown || hexShownAfter)
                QVERIFY(!placed.intersects(app.hex.frameGeometry()));
        }
        // Shown again after it was closed, Check Image comes back to its place.
        const QRect first = checks->frameGeometry();
        checks->close();
        checks->move(0, 0);
        app.main.checkImageAction->trigger();
        QCOMPARE(checks->frameGeometry(), first);
    }

    // Columns as wide as their content where the window allows; where it does not,
    // a cut text is whole in its tooltip, and a whole one has none.
    void theListsCutTextsOnlyWhereTheyMustAndShowThemWhole()
    {
        EditorWindows app;
        start(app);
        CompareWindow* compared = compare(app);
        QVERIFY(compared);
        QTableView* table = compared->rowTable;
        QHeaderView* header = table->horizontalHeader();
        compared->differencesOnlyCheckBox->setChecked(false);  // every field: the widest values
        compared->resize(1200, 600);
        QTRY_COMPARE(header->length(), table->viewport()->width());
        bool cut = true;
        checkTips(*table, *header, cut);
        QVERIFY(!cut);

        // At the least width the screen may leave beside the main window, some are cut.
        compared->resize(compareWindowWidth.least, 600);
        QTRY_COMPARE(header->length(), table->viewport()->width());
        checkTips(*table, *header, cut);
        QVERIFY(cut);

        app.main.checkImageAction->trigger();
        CheckImageWindow* checks = app.main.checkImageWindow();
        checks->resize(checkImageWindowWidth.least, 400);
        QTreeWidget* list = checks->checkList;
        QTRY_COMPARE(list->header()->length(), list->viewport()->width());
        checkTips(*list, *list->header(), cut);
        QVERIFY(cut);
    }

    // Bytes per row 16 and 32: the hex window grows to a whole row, over the main
    // window's right part where the screen ends; the main window stays where it is.
    // Back to Auto, the hex window is as it was.
    void theHexWindowGrowsToAWholeRow_data()
    {
        QTest::addColumn<int>("bytesPerRow");
        QTest::newRow("16") << 16;
        QTest::newRow("32") << 32;
    }
    void theHexWindowGrowsToAWholeRow()
    {
        QFETCH(int, bytesPerRow);
        EditorWindows app;
        start(app);
        app.main.hexViewAction->trigger();
        QCOMPARE(app.hex.width(), hexWindowWidth);
        const QRect main = app.main.frameGeometry();
        const QRect usual = app.hex.frameGeometry();
        app.hex.chooseBytesPerRow(bytesPerRow);
        QCOMPARE(app.hex.hexEditor->bytesPerRow(), bytesPerRow);
        QTRY_COMPARE(app.hex.hexEditor->horizontalScrollBar()->maximum(), 0);
        QVERIFY(app.hex.width() > hexWindowWidth);
        QVERIFY(usable().contains(app.hex.frameGeometry()));
        QCOMPARE(app.main.frameGeometry(), main);
        QCOMPARE(app.hex.frameGeometry().left(),
                 std::min(main.right() + 1, usable().right() + 1 - app.hex.frameGeometry().width()));
        app.hex.chooseBytesPerRow(autoBytesPerRow);
        QCOMPARE(app.hex.frameGeometry(), usual);
    }

    // Ctrl+H or Tools > HexView on a hex window already open: it comes to the
    // front and takes the keyboard, so the digits typed next go into it.
    void showingTheOpenHexWindowGivesItTheKeyboard()
    {
        EditorWindows app;
        start(app);
        app.main.hexViewAction->trigger();
        app.main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.main));
        app.main.hexViewAction->trigger();
        QVERIFY(QTest::qWaitForWindowActive(&app.hex));
        QCOMPARE(QApplication::focusWidget(), app.hex.hexEditor);
        app.hex.hexEditor->moveCaret(0x100, CaretOrigin::Start);
        QTest::keyClicks(QApplication::focusWidget(), "12");
        QCOMPARE(app.image.readByte(0x100), 0x12);
    }

    // Without a window manager nothing gives a window back the keyboard when a
    // box closes: after Go to offset refused "zz", Ctrl+G must work again.
    void theKeyboardComesBackAfterAMessage()
    {
        QtPrompts prompts;
        EditorWindows app;
        start(app);
        app.hex.setPrompts(prompts);
        app.main.hexViewAction->trigger();
        QVERIFY(QTest::qWaitForWindowActive(&app.hex));
        // Each box: the answer typed, then Enter; while it is up, no window but
        // the box has the keyboard, as the box left it without a window manager.
        int boxes = 0;
        const auto answerBoxes = [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            ++boxes;
            if (auto* input = box->findChild<QLineEdit*>())
                QTest::keyClicks(input, "zz");
            QWidget* focused = box->focusWidget();
            QTest::keyClick(focused ? focused : box, Qt::Key_Return);
        };
        QTimer boxWatch;
        connect(&boxWatch, &QTimer::timeout, this, answerBoxes);
        boxWatch.start(20);
        QTest::keyClick(app.hex.hexEditor, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(boxes, 2);  // the offset asked for, then the message about "zz"
        QTRY_COMPARE(QApplication::activeWindow(), &app.hex);
        QCOMPARE(QApplication::focusWidget(), app.hex.hexEditor);
        QTest::keyClick(app.hex.hexEditor, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(boxes, 4);
    }
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
