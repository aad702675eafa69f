// The sign-on memo never holds what Apply would refuse: every character is
// checked where it comes in (typed, pasted, dropped, composed by an input method),
// the invisible ones too, and the page says why input was not taken.

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "mainwindow/boottab.h"
#include "mainwindow/fakehost.h"
#include "mainwindow/signonedit.h"
#include "support/biosbuilder.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The Boot Settings page over an image whose sign-on text is "Hello".
struct Page {
    Page()
    {
        host.load(BiosBuilder().text(signonPos, "Hello").balanced());
        page.readBootSettings();
        memo()->setFocus();
        memo()->moveCursor(QTextCursor::End);
    }
    SignOnEdit* memo() const { return page.signOnEdit; }
    QString note() const { return page.signOnNoteLabel->text(); }

    FakeHost host;
    BootTab page{host, QStringLiteral(".")};
};

// The ways text comes into the memo.
enum class Way { Typed, Pasted, Dropped, Composed };

void enter(SignOnEdit* memo, Way way, const QString& text)
{
    switch (way) {
    case Way::Typed:
        QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, text, Qt::NoModifier);
        break;
    case Way::Pasted:
        QApplication::clipboard()->setText(text);
        memo->paste();
        break;
    case Way::Dropped: {
        QMimeData mime;
        mime.setText(text);
        const QPoint end = memo->cursorRect().center();
        QDragEnterEvent enterEvent(end, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(memo->viewport(), &enterEvent);
        QDropEvent drop(end, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(memo->viewport(), &drop);
        break;
    }
    case Way::Composed: {
        QInputMethodEvent compose;
        compose.setCommitString(text);
        QCoreApplication::sendEvent(memo, &compose);
        break;
    }
    }
}

}  // namespace

Q_DECLARE_METATYPE(Way)

class SignOnEditTest : public QObject {
    Q_OBJECT

private slots:
    void everyCharacterIsCheckedWhereverItComesIn_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("memo");  // after it came in
        QTest::addColumn<QString>("note");  // what the page says

        const QString noCode = QStringLiteral("Not taken: %1 has no one-byte code.");
        struct Kind {
            const char* name;
            QString text;
            QString named;  // empty: taken
        };
        const Kind kinds[] = {
            {"euro sign", QStringLiteral("\u20AC"), QStringLiteral("\"\u20AC\" (U+20AC)")},
            {"zero-width space", QStringLiteral("\u200B"), QStringLiteral("U+200B")},
            {"zero-width joiner", QStringLiteral("\u200D"), QStringLiteral("U+200D")},
            {"private use", QStringLiteral("\uE000"), QStringLiteral("U+E000")},
            {"emoji", QString::fromUcs4(U"\U0001F600"), QStringLiteral("\"%1\" (U+1F600)").arg(QString::fromUcs4(U"\U0001F600"))},
            // Invisible, but a byte of its own (AD): taken and counted.
            {"soft hyphen", QStringLiteral("\u00AD"), QString()},
            {"letter with a byte", QStringLiteral("\u00E9"), QString()},
        };
        const std::pair<Way, const char*> ways[] = {
            {Way::Typed, "typed"}, {Way::Pasted, "pasted"}, {Way::Dropped, "dropped"}, {Way::Composed, "composed"}};
        for (const Kind& kind : kinds)
            for (const auto& [way, wayName] : ways) {
                const bool taken = kind.named.isEmpty();
                QTest::addRow("%s %s", kind.name, wayName)
                    << way << kind.text << (taken ? QStringLiteral("Hello") + kind.text : QStringLiteral("Hello"))
                    << (taken ? QString() : noCode.arg(kind.named));
            }
        // A paste or a drop with one such character among others is refused whole.
        QTest::newRow("paste with a euro sign") << Way::Pasted << QStringLiteral(" costs 5\u20AC")
                                                << QStringLiteral("Hello") << noCode.arg("\"\u20AC\" (U+20AC)");
    }

    void everyCharacterIsCheckedWhereverItComesIn()
    {
        QFETCH(Way, way);
        QFETCH(QString, text);
        QFETCH(QString, memo);
        QFETCH(QString, note);
        Page p;
        enter(p.memo(), way, text);
        QCOMPARE(p.memo()->toPlainText(), memo);
        QCOMPARE(p.note(), note);
        QCOMPARE(p.page.signOnNoteLabel->isVisibleTo(&p.page), !note.isEmpty());
        // What the memo holds, Apply writes.
        QTest::mouseClick(p.page.applySignOnButton, Qt::LeftButton);
        QVERIFY(p.host.recorder.shown.empty());
        QCOMPARE(p.memo()->length(), static_cast<int>(memo.size()));
    }

    // Invisible characters count as any other: typed past the limit they are
    // refused, and the counter never reads more than 59.
    void theLimitHoldsForInvisibleCharactersToo_data()
    {
        QTest::addColumn<Way>("way");
        QTest::newRow("typed") << Way::Typed;
        QTest::newRow("composed") << Way::Composed;
    }

    void theLimitHoldsForInvisibleCharactersToo()
    {
        QFETCH(Way, way);
        Page p;
        for (int i = 0; i < 60; ++i)
            enter(p.memo(), way, QStringLiteral("\u00AD"));
        QTest::keyClick(p.memo(), Qt::Key_Shift);  // the counter follows on key release
        QCOMPARE(p.memo()->length(), 59);
        QCOMPARE(p.page.charCountLabel->text(), QStringLiteral("59/59"));
        QCOMPARE(p.note(), QStringLiteral("The sign-on text holds at most 59 characters (a line break takes 2)."));
    }

    // A paste past the limit is cut and says so; the next change clears the note.
    void aCutPasteIsTold()
    {
        Page p;
        enter(p.memo(), Way::Pasted, QString(60, QLatin1Char('x')));
        QCOMPARE(p.memo()->length(), 59);
        QCOMPARE(p.note(), QStringLiteral("The sign-on text holds at most 59 characters (a line break takes 2)."));
        QTest::keyClick(p.memo(), Qt::Key_Backspace);
        QCOMPARE(p.note(), QString());
        QVERIFY(!p.page.signOnNoteLabel->isVisibleTo(&p.page));
    }
};

QTEST_MAIN(SignOnEditTest)
#include "signonedit_test.moc"
