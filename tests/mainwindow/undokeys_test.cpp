// The Undo and Redo keys inside edit fields are the window's: the field's own
// undo of typed characters never runs, so the image has one history. Then the ID
// fields of the Adv. Info page in the real windows: the digits typed into one
// field until the focus leaves it are one step.

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "image/layout.h"
#include "mainwindow/advancedinfotab.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/undokeys.h"
#include "support/biosbuilder.h"
#include "support/editorwindows.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

// A window with an Undo and a Redo action, the keys the main window gives them,
// and one field of each kind.
struct Window {
    Window()
    {
        auto* column = new QVBoxLayout(&root);
        column->addWidget(line);
        column->addWidget(text);
        undo->setShortcut(QKeySequence::Undo);
        redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
        root.addActions({undo, redo});
        QObject::connect(undo, &QAction::triggered, [this] { ++undos; });
        QObject::connect(redo, &QAction::triggered, [this] { ++redos; });
        sendUndoKeysToWindow(line);
        sendUndoKeysToWindow(text);
    }

    QString textOf(QWidget* field) const
    {
        return field == line ? line->text() : text->toPlainText();
    }

    QWidget root;
    QLineEdit* line = new QLineEdit(&root);
    QPlainTextEdit* text = new QPlainTextEdit(&root);
    QAction* undo = new QAction(&root);
    QAction* redo = new QAction(&root);
    int undos = 0;
    int redos = 0;
};

QString vendorBytes(const ByteStore& image) { return QString::fromStdString(readHex(image, vendorIdPos, 2)); }

// The two windows with an image loaded and the Adv. Info page shown and active.
struct AdvancedInfo {
    AdvancedInfo()
    {
        const QString path = dir.filePath(QStringLiteral("card.rom"));
        spit(QFile::encodeName(path).toStdString(), BiosBuilder().balanced());  // CA 18 at 74
        app.main.show();
        app.main.file().loadFile(path);
        app.main.editorTabs->setCurrentWidget(app.main.advancedInfoTab());
        page = app.main.advancedInfoTab();
    }

    bool activate()
    {
        app.main.activateWindow();
        return QTest::qWaitForWindowActive(&app.main);
    }

    // Selects the field's text and types over it.
    void typeOver(QLineEdit* field, const char* keys)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, keys);
    }

    QTemporaryDir dir;
    EditorWindows app;
    AdvancedInfoTab* page = nullptr;
};

}  // namespace

class UndoKeysTest : public QObject {
    Q_OBJECT

private slots:
    void theKeysGoToTheWindow_data()
    {
        QTest::addColumn<bool>("plainText");
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<bool>("redo");
        for (const bool plainText : {false, true}) {
            const char* field = plainText ? "text box" : "line";
            QTest::addRow("%s Ctrl+Z", field) << plainText << QKeyCombination(Qt::CTRL, Qt::Key_Z) << false;
            QTest::addRow("%s Ctrl+Shift+Z", field)
                << plainText << QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z) << true;
            QTest::addRow("%s Ctrl+Y", field) << plainText << QKeyCombination(Qt::CTRL, Qt::Key_Y) << true;
        }
    }

    // Enabled, the window's action runs; disabled (nothing to take back), the key
    // does nothing. Either way the field keeps its text.
    void theKeysGoToTheWindow()
    {
        QFETCH(bool, plainText);
        QFETCH(QKeyCombination, key);
        QFETCH(bool, redo);
        Window w;
        w.root.show();
        QVERIFY(QTest::qWaitForWindowActive(&w.root));
        QWidget* field = plainText ? static_cast<QWidget*>(w.text) : w.line;
        field->setFocus();
        QTest::keyClicks(field, "ab");
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);  // the field's own redo now has a step
        QCOMPARE(w.undos, 1);

        QTest::keyClick(field, key.key(), key.keyboardModifiers());
        QCOMPARE(w.undos, redo ? 1 : 2);
        QCOMPARE(w.redos, redo ? 1 : 0);
        QCOMPARE(w.textOf(field), QStringLiteral("a"));

        w.undo->setEnabled(false);
        w.redo->setEnabled(false);
        QTest::keyClick(field, key.key(), key.keyboardModifiers());
        QCOMPARE(w.textOf(field), QStringLiteral("a"));
        QCOMPARE(w.undos + w.redos, redo ? 2 : 2);
    }

    void typedDigitsAreOneStepTakenBackByTheKeysInTheField()
    {
        AdvancedInfo a;
        QVERIFY(a.activate());
        QLineEdit* vendor = a.page->vendorIdEdit;
        a.typeOver(vendor, "0x12ab");
        QCOMPARE(vendorBytes(a.app.image), QStringLiteral("AB12"));

        QTest::keyClick(vendor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(vendorBytes(a.app.image), QStringLiteral("CA18"));
        QCOMPARE(vendor->text(), QStringLiteral("18CA"));
        QVERIFY(!a.app.main.undoAction->isEnabled());
        QVERIFY(!a.app.main.isWindowModified());
        QVERIFY(vendor->hasFocus());

        QTest::keyClick(vendor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(vendorBytes(a.app.image), QStringLiteral("AB12"));
        QCOMPARE(vendor->text(), QStringLiteral("12AB"));
        QTest::keyClick(vendor, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(vendor, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(vendorBytes(a.app.image), QStringLiteral("AB12"));
        QVERIFY(!a.app.main.redoAction->isEnabled());
        QVERIFY(a.app.fake.messages.shown.empty());
    }

    // A focus change ends the step, and so does an undo: what is typed after it is
    // a step of its own, even in the same field.
    void aFocusChangeOrAnUndoEndsTheStep()
    {
        AdvancedInfo a;
        QVERIFY(a.activate());
        QLineEdit* vendor = a.page->vendorIdEdit;
        QLineEdit* subsystem = a.page->subsystemIdEdit;
        a.typeOver(vendor, "12");
        QTest::keyClick(vendor, Qt::Key_Tab);
        QVERIFY(subsystem->hasFocus());
        QTest::keyClick(subsystem, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(vendor->hasFocus());
        QTest::keyClick(vendor, Qt::Key_End);
        QTest::keyClicks(vendor, "34");
        QCOMPARE(vendorBytes(a.app.image), QStringLiteral("3412"));

        a.app.main.undoAction->trigger();
        QCOMPARE(vendorBytes(a.app.image), QStringLiteral("1200"));
        QCOMPARE(vendor->text(), QStringLiteral("0012"));

        a.typeOver(vendor, "5");  // after the undo: its own step
        QCOMPARE(vendorBytes(a.app.image), QStringLiteral("0500"));
        a.app.main.undoAction->trigger();
        QCOMPARE(vendorBytes(a.app.image), QStringLiteral("1200"));
        a.app.main.undoAction->trigger();
        QCOMPARE(vendorBytes(a.app.image), QStringLiteral("CA18"));
        QVERIFY(!a.app.main.undoAction->isEnabled());
    }

    // Digits that give the bytes back what they held leave no step, and digits
    // typed after that do not join the older step of the same field before it.
    void digitsThatGiveTheOldIdBackLeaveNoStep()
    {
        AdvancedInfo a;
        QVERIFY(a.activate());
        QLineEdit* vendor = a.page->vendorIdEdit;
        a.typeOver(vendor, "1");
        QTest::keyClick(vendor, Qt::Key_Tab);  // one step: CA 18 -> 01 00
        a.typeOver(vendor, "12");
        QTest::keyClick(vendor, Qt::Key_Backspace);
        QCOMPARE(vendorBytes(a.app.image), QStringLiteral("0100"));
        QTest::keyClicks(vendor, "5");
        QCOMPARE(vendorBytes(a.app.image), QStringLiteral("1500"));
        a.app.main.undoAction->trigger();
        QCOMPARE(vendorBytes(a.app.image), QStringLiteral("0100"));
        a.app.main.undoAction->trigger();
        QCOMPARE(vendorBytes(a.app.image), QStringLiteral("CA18"));
    }
};

QTEST_MAIN(UndoKeysTest)
#include "undokeys_test.moc"
