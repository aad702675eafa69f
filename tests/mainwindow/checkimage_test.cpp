// Tools > Check Image: the rows of `sorvane-cli validate` with their icons, in a
// window that leaves the others usable, shows a row's bytes in the hex window and
// follows every edit, undo and redo.

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include "fields/validation.h"
#include "hexview/hexeditor.h"
#include "hexview/hexwindow.h"
#include "image/layout.h"
#include "mainwindow/checkimagewindow.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/useractions.h"
#include "support/biosbuilder.h"
#include "support/optionrom.h"
#include "support/editorwindows.h"
#include "support/testfolder.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Which of the window's three icons a row shows.
QString iconKind(const QTreeWidgetItem* item, const CheckImageWindow& window)
{
    const std::pair<Severity, const char*> kinds[] = {
        {Severity::Ok, "ok"}, {Severity::Warning, "warning"}, {Severity::Error, "error"}};
    for (const auto& [severity, kind] : kinds)
        if (item->icon(0).cacheKey() == window.iconFor(severity).cacheKey())
            return QString::fromLatin1(kind);
    return QStringLiteral("?");
}

// Each row as the user reads it: its icon, its check and what it found.
QStringList rowsShown(const CheckImageWindow& window)
{
    QStringList rows;
    for (int i = 0; i < window.checkList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = window.checkList->topLevelItem(i);
        rows << iconKind(item, window) + " " + item->text(0) + ": " + item->text(1);
    }
    return rows;
}

QString rowNamed(const CheckImageWindow& window, const QString& name)
{
    for (const QString& row : rowsShown(window))
        if (row.section(' ', 1).startsWith(name + ":"))
            return row;
    return {};
}

QStringList rowsOf(const ByteStore& image)
{
    QStringList rows;
    for (const Check& c : validateImage(image)) {
        const char* kind = c.severity == Severity::Ok ? "ok" : c.severity == Severity::Warning ? "warning" : "error";
        rows << QString::fromLatin1(kind) + " " + QString::fromStdString(c.name + ": " + c.explanation);
    }
    return rows;
}

void selectRow(CheckImageWindow& window, const QString& name)
{
    const QList<QTreeWidgetItem*> found = window.checkList->findItems(name, Qt::MatchExactly, 0);
    QVERIFY(!found.isEmpty());
    window.checkList->setCurrentItem(found.front());
}

}  // namespace

class CheckImageTest : public QObject {
    Q_OBJECT

    TestFolder dir_;

    // The image loaded, the Check Image window opened with its key from the main window.
    CheckImageWindow* openChecks(EditorWindows& app, const Bytes& bytes)
    {
        app.main.show();
        app.main.file().loadFile(dir_.writeFile("card.rom", bytes));
        app.main.activateWindow();
        if (!QTest::qWaitForWindowActive(&app.main))
            return nullptr;
        QTest::keyClick(&app.main, Qt::Key_K, Qt::ControlModifier);
        return app.main.checkImageWindow();
    }

private slots:
    void ctrlKShowsTheRowsOfValidateWithTheirIcons()
    {
        EditorWindows app;
        CheckImageWindow* window = openChecks(app, BiosBuilder().romHeader().bytes());
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        QCOMPARE(rowsShown(*window), rowsOf(app.image));
        QCOMPARE(rowsShown(*window).filter(QRegularExpression("^ok ")).size(), rowsShown(*window).size());
        QCOMPARE(window->summaryLabel->text(), QStringLiteral("Every check passed."));
        // The other windows stay usable: the hex window opens and takes typing.
        app.main.hexViewAction->trigger();
        QVERIFY(app.hex.isVisible());
    }

    // The three icons are the style's own, and differ.
    // A dump padded past its image shows red: the first row says why, and
    // the rows of the image itself pass.
    void aFileLongerThanItsImageSaysWhyTheLightIsRed()
    {
        EditorWindows app;
        Bytes dump = x86Image(49152, lastImage);
        dump.resize(65536, 0xFF);
        CheckImageWindow* window = openChecks(app, dump);
        QVERIFY(window);
        QCOMPARE(rowsShown(*window).front(),
                 QStringLiteral("warning integrity light: red: it measures the whole file, which holds more than its "
                                "first image; a card checks each image's own checksum, below"));
        QCOMPARE(rowsShown(*window).mid(1), rowsOf(app.image));
        QCOMPARE(rowNamed(*window, QStringLiteral("file length")),
                 QStringLiteral("warning file length: 16384 bytes after the image, all FF"));
        QCOMPARE(window->summaryLabel->text(), QStringLiteral("0 errors, 2 warnings."));
    }

    void theIconsAreTheStylesOwn()
    {
        CheckImageWindow window{ByteStore()};
        const QImage ok = window.iconFor(Severity::Ok).pixmap(16).toImage();
        const QImage warning = window.iconFor(Severity::Warning).pixmap(16).toImage();
        const QImage error = window.iconFor(Severity::Error).pixmap(16).toImage();
        QCOMPARE(ok, window.style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16).toImage());
        QCOMPARE(warning, window.style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16).toImage());
        QCOMPARE(error, window.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16).toImage());
        QVERIFY(ok != warning && warning != error && ok != error);
    }

    void ctrlKAnswersInTheHexWindowToo()
    {
        EditorWindows app;
        app.main.show();
        app.main.file().loadFile(dir_.writeFile("card.rom", BiosBuilder().romHeader().bytes()));
        app.main.hexViewAction->trigger();
        app.hex.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.hex));
        QTest::keyClick(app.hex.hexEditor, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(app.main.checkImageWindow() && app.main.checkImageWindow()->isVisible());
    }

    // A text field does not keep the key for itself, as Qt's line edits do on X11
    // ("delete to the end of the line"); the field here claims it the same way.
    void ctrlKAnswersInATextField()
    {
        struct ClaimingField : QLineEdit {
            explicit ClaimingField(QWidget* parent) : QLineEdit(QStringLiteral("18CA"), parent) {}
            bool event(QEvent* e) override
            {
                if (e->type() == QEvent::ShortcutOverride &&
                    static_cast<QKeyEvent*>(e)->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_K)) {
                    e->accept();
                    return true;
                }
                return QLineEdit::event(e);
            }
        };
        EditorWindows app;
        auto* field = new ClaimingField(app.main.infoGroup);
        app.main.show();
        app.main.file().loadFile(dir_.writeFile("card.rom", BiosBuilder().romHeader().bytes()));
        app.main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.main));
        field->show();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(app.main.checkImageWindow() && app.main.checkImageWindow()->isVisible());
        QCOMPARE(field->text(), QStringLiteral("18CA"));
    }

    void withoutAnImageThereIsNothingToCheck()
    {
        EditorWindows app;
        app.main.show();
        app.main.checkImageAction->trigger();
        QVERIFY(!app.main.checkImageWindow());
        QCOMPARE(app.fake.messages.shown, std::vector<std::string>{"Nothing to check: no image is loaded."});
    }

    // Rows of any place, the first bytes too, mark their bytes in the hex window
    // (opened when hidden) with the caret on the first one.
    void aSelectedRowMarksItsBytesInTheHexWindow_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<Pos>("pos");
        QTest::addColumn<Pos>("count");
        QTest::newRow("signature") << "signature" << 0 << 2;
        QTest::newRow("vendor") << "PCI vendor and device" << 0x104 << 4;
        QTest::newRow("checksum") << "checksum" << 65535 << 1;
        QTest::newRow("core clock") << "core clock" << coreClockPos - pllOffset << pllOffset + 2;
    }
    void aSelectedRowMarksItsBytesInTheHexWindow()
    {
        QFETCH(QString, row);
        QFETCH(Pos, pos);
        QFETCH(Pos, count);
        EditorWindows app;
        CheckImageWindow* window = openChecks(app, BiosBuilder().romHeader().bytes());
        QVERIFY(window);
        QVERIFY(!app.hex.isVisible());
        selectRow(*window, row);
        QVERIFY(app.hex.isVisible());
        QCOMPARE(app.hex.fieldRange(), (ByteRange{pos, count}));
        QCOMPARE(app.hex.hexEditor->caretPosition(), pos);
        QVERIFY(app.fake.messages.shown.empty());
    }

    void theRowsFollowEditsUndoAndRedo()
    {
        EditorWindows app;
        CheckImageWindow* window = openChecks(app, BiosBuilder().romHeader().bytes());
        QVERIFY(window);
        selectRow(*window, "core clock");
        // Typed in the hex window: the signature row turns red at once, and the
        // selected row's refresh does not take the caret away from the typing.
        app.hex.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.hex));
        app.hex.hexEditor->setFocus();
        app.hex.hexEditor->moveCaret(1, CaretOrigin::Start);
        QTest::keyClicks(app.hex.hexEditor, "00");
        QCOMPARE(rowNamed(*window, "signature"),
                 QStringLiteral("error signature: bytes 0-1 are 55 00; a ROM the PC runs begins with 55 AA"));
        QCOMPARE(app.hex.hexEditor->caretPosition(), 2);
        QCOMPARE(window->checkList->currentItem()->text(0), QStringLiteral("core clock"));
        QCOMPARE(window->summaryLabel->text(), QStringLiteral("2 errors, 0 warnings."));
        app.main.undoAction->trigger();
        QCOMPARE(rowNamed(*window, "signature"), QStringLiteral("ok signature: 55 AA at 0-1"));
        QCOMPARE(rowsShown(*window), rowsOf(app.image));
        app.main.redoAction->trigger();
        QVERIFY(rowNamed(*window, "signature").startsWith("error "));
        // A pick on a page.
        app.main.undoAction->trigger();
        pick(app.main.clockTab->coreClockList, app.main.clockTab->coreClockList->findText("300 Mhz"));
        QVERIFY(rowNamed(*window, "core clock").contains("for the stored 300 MHz"));
        QCOMPARE(rowsShown(*window), rowsOf(app.image));
    }
};

QTEST_MAIN(CheckImageTest)
#include "checkimage_test.moc"
