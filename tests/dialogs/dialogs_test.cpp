// The About, Legal Stuff, Thanks and Help dialogs, opened from the main window's
// Info menu and help button as the user opens them.

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QImage>
#include <QLabel>
#include <QTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <functional>
#include <map>

#include "dialogs/aboutdialog.h"
#include "dialogs/helpdialog.h"
#include "dialogs/legaldialog.h"
#include "dialogs/linklabel.h"
#include "dialogs/projectinfo.h"
#include "dialogs/thanksdialog.h"
#include "hexview/hexwindow.h"
#include "image/bytestore.h"
#include "mainwindow/mainwindow.h"
#include "support/editorwindows.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The program as started, with no file loaded.
struct App : EditorWindows {
    // The dialogs are built ready-made, before any request, with the main window as parent. fake
    // and main come from the EditorWindows base, which the language constructs before these
    // members, so both exist here.
    AboutDialog about{fake.services, &main};
    LegalDialog legal{&main};
    ThanksDialog thanks{&main};
    HelpDialog help{&main};

    // Handing over the already built dialogs means every open() below reaches one fixed object per
    // caption. The main window gets a known position and is shown so that there is a visible
    // parent to place dialogs over.
    App()
    {
        main.attachInfoDialogs({&about, &legal, &thanks, &help});
        main.move(100, 60);
        main.show();
    }

    // Finds one of the four by its window title. An unknown caption yields nullptr, so open() with
    // such a caption clicks nothing and returns nullptr.
    InfoDialog* dialog(const QString& caption)
    {
        for (InfoDialog* d : std::initializer_list<InfoDialog*>{&about, &legal, &thanks, &help})
            if (d->windowTitle() == caption)
                return d;
        return nullptr;
    }

    // The user's way to each dialog: an Info menu item, or the help button.
    InfoDialog* open(const QString& caption)
    {
        // Help is reached by a real mouse click on the help button, the other three by triggering
        // their menu actions. The dialog is looked up only after the request, and being returned
        // does not by itself show that it is visible.
        if (caption == QLatin1String("Help"))
            QTest::mouseClick(main.helpButton, Qt::LeftButton);
        else if (caption == QLatin1String("About"))
            main.aboutAction->trigger();
        else if (caption == QLatin1String("Legal Stuff"))
            main.legalAction->trigger();
        else if (caption == QLatin1String("Thanks"))
            main.thanksAction->trigger();
        return dialog(caption);
    }

    // Counts visible top-level windows with this title; each bool adds 0 or 1. A second copy made
    // on a repeated request would raise the count to 2.
    int visibleWindowsTitled(const QString& caption) const
    {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            count += w->isVisible() && w->windowTitle() == caption;
        return count;
    }
};

// Shared data for the row-driven tests: one row per dialog, named by its caption, with the caption
// in the "caption" column that QFETCH reads.
void addCaptionRows()
{
    QTest::addColumn<QString>("caption");
    for (const char* caption : {"About", "Legal Stuff", "Thanks", "Help"})
        QTest::newRow(caption) << QString::fromLatin1(caption);
}

}  // namespace

// Qt Test runs each private slot as a test function; a slot ending in _data supplies the rows for
// the slot of the same name without it.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Start-up hands the main window what makes each dialog: none is made before
    // the user asks for it, and asking again brings up the same one.
    void madeOnFirstUse()
    {
        // Builds its own main window rather than using App, because App attaches finished dialogs
        // while this test attaches makers.
        FakeServices fake;
        ByteStore image;
        MainWindow main{image, fake.services};
        // Counts maker calls per caption. operator[] on a caption that was never made inserts 0,
        // so the check below fails cleanly instead of throwing.
        std::map<QString, int> made;
        // Wraps a maker so each call bumps its caption's count before building. The wrapper copies
        // caption and maker but holds made by reference, so it is usable only while this test
        // runs.
        const auto counted = [&made](const char* caption, std::function<QWidget*()> make) {
            return [&made, caption, make] {
                ++made[QString::fromLatin1(caption)];
                return make();
            };
        };
        // Every maker parents its dialog to main, so the main window owns and deletes what is
        // made.
        main.attachInfoDialogs({counted("About", [&] { return new AboutDialog(fake.services, &main); }),
                                counted("Legal Stuff", [&] { return new LegalDialog(&main); }),
                                counted("Thanks", [&] { return new ThanksDialog(&main); }),
                                counted("Help", [&] { return new HelpDialog(&main); })});
        main.show();
        // Showing the main window has run no maker, so the dialogs are made only when asked for.
        QVERIFY(made.empty());

        // Each request is made twice, so a maker that ran on every request would leave a count of
        // 2.
        const auto askTwice = [&](const std::function<void()>& ask) {
            ask();
            ask();
        };
        askTwice([&] { main.aboutAction->trigger(); });
        askTwice([&] { main.legalAction->trigger(); });
        askTwice([&] { main.thanksAction->trigger(); });
        askTwice([&] { QTest::mouseClick(main.helpButton, Qt::LeftButton); });
        // For each caption exactly one dialog was made and exactly one visible window carries its
        // title, so the second request reused the first dialog.
        for (const char* caption : {"About", "Legal Stuff", "Thanks", "Help"}) {
            QCOMPARE(made[QString::fromLatin1(caption)], 1);
            int shown = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                shown += w->isVisible() && w->windowTitle() == QLatin1String(caption);
            QCOMPARE(shown, 1);
        }
    }

    // The help button works before any file is loaded, as do the menu items.
    void opensOnceAndLeavesTheMainWindowUsable_data() { addCaptionRows(); }
    void opensOnceAndLeavesTheMainWindowUsable()
    {
        QFETCH(QString, caption);
        App app;
        InfoDialog* dialog = app.open(caption);
        QVERIFY(dialog->isVisible());
        // No modal widget is active and the main window stays enabled, so the user can go on
        // working in the main window beside the dialog.
        QVERIFY(!dialog->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(app.main.isEnabled());
        QVERIFY(QTest::qWaitForWindowActive(dialog));

        // Asked again while open: the same dialog comes to the front, where it is.
        dialog->move(dialog->pos() + QPoint(15, 10));
        // The position is read back from the widget after the move rather than computed from it.
        const QPoint moved = dialog->pos();
        // The main window is activated first, so the next wait proves the second request raised
        // the dialog instead of finding it still active from before.
        app.main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.main));
        // The second request returns the same pointer, there is still only one window with the
        // title, and the recorded position is kept, so a repeat request does not re-centre the
        // dialog.
        QCOMPARE(app.open(caption), dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(app.visibleWindowsTitled(caption), 1);
        QCOMPARE(dialog->pos(), moved);
    }

    // Opens the dialogs one after another without closing any; all four and the main window must
    // then be visible together.
    void allFourOpenAtOnce()
    {
        App app;
        for (const char* caption : {"About", "Legal Stuff", "Thanks", "Help"})
            app.open(QString::fromLatin1(caption));
        for (InfoDialog* d : std::initializer_list<InfoDialog*>{&app.about, &app.legal, &app.thanks, &app.help})
            QVERIFY2(d->isVisible(), qPrintable(d->windowTitle()));
        QVERIFY(app.main.isVisible());
    }

    // OK and the title bar's close button hide the dialog; it comes back where
    // the user left it, with the same text.
    void hidesAndReappearsWhereItWasMoved_data() { addCaptionRows(); }
    void hidesAndReappearsWhereItWasMoved()
    {
        QFETCH(QString, caption);
        App app;
        InfoDialog* dialog = app.open(caption);
        // The text is captured at first opening so it can be compared after both hide-and-reopen
        // rounds.
        const QStringList text = dialog->lines();
        dialog->move(37, 23);

        // Clicking OK only hides the dialog; the main window stays visible and a later request
        // reuses the same object.
        QTest::mouseClick(dialog->okButton, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(app.main.isVisible());
        app.open(caption);
        QCOMPARE(dialog->pos(), QPoint(37, 23));

        dialog->move(61, 45);
        // close() returns true when the close is accepted, and the dialog is then hidden rather
        // than deleted, since it is reopened and read afterwards.
        QVERIFY(dialog->close());
        QVERIFY(!dialog->isVisible());
        QVERIFY(app.main.isVisible());
        app.open(caption);
        QCOMPARE(dialog->pos(), QPoint(61, 45));
        QCOMPARE(dialog->lines(), text);
    }

    // About and Legal Stuff first appear over the main window, Thanks and Help in
    // the middle of the desktop; none beyond the screen's left or top edge.
    void firstPlace_data()
    {
        QTest::addColumn<QString>("caption");
        // mainWindowAt is where the main window is moved before the request; overMainWindow
        // chooses whether the expected centre is the main window's frame or the screen's available
        // area.
        QTest::addColumn<QPoint>("mainWindowAt");
        QTest::addColumn<bool>("overMainWindow");
        QTest::newRow("About") << QStringLiteral("About") << QPoint(120, 40) << true;
        QTest::newRow("Legal Stuff") << QStringLiteral("Legal Stuff") << QPoint(150, 10) << true;
        QTest::newRow("Thanks") << QStringLiteral("Thanks") << QPoint(120, 40) << false;
        QTest::newRow("Help") << QStringLiteral("Help") << QPoint(120, 40) << false;
        // With the main window far off the top left, centring over it would push the dialog off
        // screen, so the expected left and top are clamped to the screen's edges.
        QTest::newRow("About, main window off the top left") << QStringLiteral("About") << QPoint(-400, -500) << true;
    }
    void firstPlace()
    {
        QFETCH(QString, caption);
        QFETCH(QPoint, mainWindowAt);
        QFETCH(bool, overMainWindow);
        App app;
        app.main.move(mainWindowAt);
        InfoDialog* dialog = app.open(caption);
        const QRect screen = app.main.screen()->availableGeometry();
        // Expected left is the centre's x minus half the frame width, but no less than the
        // screen's left, and the same for the top. For example, a centre at (500, 400) and a
        // 300×200 frame give left 350 and top 300. Only the left and top are held to the screen in
        // this expectation.
        const QPoint centre = overMainWindow ? app.main.frameGeometry().center() : screen.center();
        const QRect frame = dialog->frameGeometry();
        QCOMPARE(frame.left(), std::max(screen.left(), centre.x() - frame.width() / 2));
        QCOMPARE(frame.top(), std::max(screen.top(), centre.y() - frame.height() / 2));
    }

    // Enter right after opening presses OK (in the Thanks dialog OK has the
    // focus; elsewhere the read-only text passes Enter on to the default button).
    void enterRightAfterOpeningHides_data() { addCaptionRows(); }
    void enterRightAfterOpeningHides()
    {
        QFETCH(QString, caption);
        App app;
        InfoDialog* dialog = app.open(caption);
        // The key goes to whichever widget holds focus once the dialog is active, not to a chosen
        // widget, so the test covers the focus each dialog really has on opening.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        if (dialog == &app.thanks)
            QCOMPARE(QApplication::focusWidget(), dialog->okButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    }

    void thanksKeepsOkFirstWhenOpenedAgain()
    {
        App app;
        app.open(QStringLiteral("Thanks"));
        QVERIFY(QTest::qWaitForWindowActive(&app.thanks));
        // Focus is moved to the text before the dialog is closed; on reopening it must be back on
        // OK, so the dialog does not keep the last focus. Key_Enter here, after Key_Return above,
        // covers both Enter keys.
        app.thanks.textView->setFocus();
        app.thanks.close();
        app.open(QStringLiteral("Thanks"));
        QVERIFY(QTest::qWaitForWindowActive(&app.thanks));
        QCOMPARE(QApplication::focusWidget(), app.thanks.okButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QVERIFY(!app.thanks.isVisible());
    }

    void linksOpenTheWebPageAndANewMailMessage()
    {
        App app;
        app.open(QStringLiteral("About"));
        // Each link shows its address as its own text and shows the pointing-hand cursor.
        QCOMPARE(app.about.webLink->text(), QString::fromLatin1(projectWebPage));
        QCOMPARE(app.about.mailLink->text(), QString::fromLatin1(projectMailAddress));
        QCOMPARE(app.about.webLink->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(app.about.mailLink->cursor().shape(), Qt::PointingHandCursor);

        QTest::mouseClick(app.about.webLink, Qt::LeftButton);
        QTest::mouseClick(app.about.mailLink, Qt::LeftButton);

        // The fake shell records every URL it was asked to open, in order: the web page first,
        // then the mail link.
        QCOMPARE(app.fake.shell.opened.size(), 2u);
        QCOMPARE(app.fake.shell.opened[0], QUrl(QString::fromLatin1(projectWebPage)));
        const QUrl mail = app.fake.shell.opened[1];
        // toString() gives the decoded form, with a plain space in the subject.
        QCOMPARE(mail.toString(), QStringLiteral("mailto:") + QString::fromLatin1(projectMailAddress) +
                                      QStringLiteral("?subject=About Sorvane&body=Hi,"));
        // What the desktop hands on, and what the mail program reads out of it.
        QCOMPARE(mail.toString(QUrl::FullyEncoded),
                 QStringLiteral("mailto:") + QString::fromLatin1(projectMailAddress) +
                     QStringLiteral("?subject=About%20Sorvane&body=Hi,"));
        // In a mailto URL the path is the address, and QUrlQuery decodes the subject and body
        // items.
        QCOMPARE(mail.path(), QString::fromLatin1(projectMailAddress));
        const QUrlQuery query(mail);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject")), QStringLiteral("About Sorvane"));
        QCOMPARE(query.queryItemValue(QStringLiteral("body")), QStringLiteral("Hi,"));
        // The dialog stays open, and when the shell succeeds neither a message nor a question is
        // shown.
        QVERIFY(app.about.isVisible());
        QVERIFY(app.fake.messages.shown.empty());
        QVERIFY(app.fake.prompts.questions.empty());
    }

    // Where no program takes the address, the user is told so with the address,
    // and can copy it.
    void linkThatNoProgramOpensOffersTheAddress_data()
    {
        QTest::addColumn<bool>("mail");
        // answer is queued as the fake prompt's reply: 0 picks Copy Address and 1 picks Close.
        QTest::addColumn<int>("answer");  // 0 Copy Address, 1 Close
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("address");
        const QString page = QString::fromLatin1(projectWebPage);
        const QString mail = QString::fromLatin1(projectMailAddress);
        const QString noBrowser = QStringLiteral("No web browser could open the page. Copy its address to open it "
                                                 "yourself:\n") + page;
        const QString noMail = QStringLiteral("No mail program could open a new message. Copy the address to write "
                                              "to it yourself:\n") + mail;
        QTest::newRow("web page, copied") << false << 0 << noBrowser << page;
        QTest::newRow("web page, closed") << false << 1 << noBrowser << page;
        QTest::newRow("mail, copied") << true << 0 << noMail << mail;
    }
    void linkThatNoProgramOpensOffersTheAddress()
    {
        QFETCH(bool, mail);
        QFETCH(int, answer);
        QFETCH(QString, said);
        QFETCH(QString, address);
        App app;
        // With opens set to false the fake shell reports failure but still records the URL, so one
        // entry is expected. Exactly one question is asked, with the text and address of the row.
        // The clipboard holds the address only when Copy Address was chosen, and stays empty
        // otherwise.
        app.fake.shell.opens = false;
        app.fake.prompts.choices.push_back(answer);
        app.open(QStringLiteral("About"));
        QTest::mouseClick(mail ? app.about.mailLink : app.about.webLink, Qt::LeftButton);
        QCOMPARE(app.fake.shell.opened.size(), 1u);
        QCOMPARE(app.fake.prompts.questions, std::vector<QString>{said});
        QCOMPARE(app.fake.clipboard.held, answer == 0 ? address : QString());
        QVERIFY(app.about.isVisible());
    }

    void textsAreShownReadOnly()
    {
        App app;
        // About's lines are compared whole, but for Thanks only its first two lines and its line
        // count of 3 are fixed.
        QCOMPARE(app.about.lines(), (QStringList{"Supported BIOSes:", "", "XG20", "XG40 A0 & A1", "",
                                                 "Does not support V3 XP5."}));
        QCOMPARE(app.thanks.lines().mid(0, 2), (QStringList{"Thanks to:", ""}));
        QCOMPARE(app.thanks.lines().size(), 3);
        // Help keeps every word; its blanks line the columns up (helpLinesUp).
        const QString help = app.help.lines().join(QLatin1Char(' ')).simplified();
        for (const char* said :
             {"Displayed Data:", "File -- Path and Name of the current file", "Device -- Device",
              "BIOS Version -- The internal Version of the BIOS", "Date -- Date of the BIOS",
              "Product -- Product / Info String from the BIOS",
              "Integrity -- Indicator for the integrity of the BIOS", "What do the integrity colors mean?",
              "Green -- BIOS looks good",
              "Yellow -- Checksum error The Checksum stored in the BIOS does not match the one calculated from the "
              "actual data. This means that data was modified either by hand or due to defective storage device, "
              "wrong flash tool, corrupted download etc.",
              "Red -- Size error The actual filesize does not match the projected one. This is a strong indicator "
              "that the BIOS is not complete or corrupted, either from using wrong flash tool, download error etc."})
            QVERIFY2(help.contains(QLatin1String(said)), said);
        const QStringList legal = app.legal.lines();
        QVERIFY(legal.join(' ').contains(QString::fromLatin1(projectWebPage)));
        QVERIFY(legal.last().contains(QString::number(projectCopyrightYear)));
        QVERIFY(legal.last().contains(QString::fromLatin1(projectRightsHolder)));

        // For each dialog, after typing "xy" and pressing Delete the plain text is unchanged, so
        // the text view is read-only. Each dialog is shown before the keys are sent.
        for (InfoDialog* d : std::initializer_list<InfoDialog*>{&app.about, &app.legal, &app.thanks, &app.help}) {
            d->show();
            const QString before = d->textView->toPlainText();
            d->textView->setFocus();
            QTest::keyClicks(d->textView, QStringLiteral("xy"));
            QTest::keyClick(d->textView, Qt::Key_Delete);
            QCOMPARE(d->textView->toPlainText(), before);
        }
    }

    // About shows the picture from its top-left corner, cut off at the right and
    // bottom; Thanks shows its middle, from column and row 72.
    void picturePlacement()
    {
        App app;
        // The picture is 300×300, and the grabs, taken at each dialog's size, are smaller than it.
        const QImage picture = InfoDialog::picturePixmap().toImage();
        QCOMPARE(picture.size(), QSize(300, 300));
        app.about.show();
        app.thanks.show();
        const QImage about = app.about.grab().toImage();
        const QImage thanks = app.thanks.grab().toImage();
        QCOMPARE(about.size(), QSize(288, 298));
        QCOMPARE(thanks.size(), QSize(202, 142));
        // About's grab matches the picture pixel for pixel at the same coordinates, up to its
        // bottom-right (287, 297) and top-right (287, 0) corners.
        for (QPoint at : {QPoint(2, 2), QPoint(287, 297), QPoint(287, 0)})
            QCOMPARE(about.pixel(at), picture.pixel(at));
        // Thanks is offset by 72 in both directions: its bottom-right pixel (201, 141) must equal
        // picture pixel (273, 213), which is still inside the 300×300 picture.
        for (QPoint at : {QPoint(2, 140), QPoint(201, 141), QPoint(199, 2)})
            QCOMPARE(thanks.pixel(at), picture.pixel(at + QPoint(72, 72)));
    }

    // Help's text lines up as measured on the screen, whatever the fonts of the
    // machine: every "--" stands in one column and every explanation starts in the
    // next one, also the lines a long explanation wraps into; so at its first size
    // and after it has grown.
    void helpLinesUp()
    {
        App app;
        app.help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.help));
        // At the first size some explanation must wrap; after the view grows by 400×100 wrapping
        // may vanish, so it is no longer required.
        checkHelpColumns(app.help, true);
        app.help.resize(app.help.size() + QSize(400, 100));
        // Delivers the pending events from the resize, so the layout has settled before the
        // columns are measured.
        QCoreApplication::sendPostedEvents();
        checkHelpColumns(app.help, false);
    }

    // A font whose characters are not all of one width is passed over for one
    // that measures so.
    void helpPassesOverAFontOfManyWidths()
    {
        // The sample mixes narrow and wide characters (i, W, l, '.', ','), so a proportional font
        // gives them different advances.
        const QString text = QStringLiteral("File          --  Path 0123456789 iWl.,");
        const QFont proportional(QStringLiteral("DejaVu Sans"));
        QVERIFY(!hasOneWidth(text, proportional));
        QVERIFY(hasOneWidth(text, oneWidthFont(text, proportional)));
        const QFont fixed = oneWidthFont(text, proportional);
        // Asked again with a font that already has one width, oneWidthFont returns that same font.
        QCOMPARE(oneWidthFont(text, fixed), fixed);
    }

    // Help can be resized and its text grows with it, OK centred under it. The
    // others have a fixed size.
    void helpGrowsWithItsDialog()
    {
        App app;
        app.help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.help));
        // The sizes are recorded after the dialog is exposed, so they are the laid-out sizes.
        const QSize text = app.help.textView->size();
        const QSize ok = app.help.okButton->size();
        app.help.resize(app.help.size() + QSize(150, 90));
        QCoreApplication::sendPostedEvents();
        // The text view absorbs the whole growth and OK keeps its size. OK's centre may differ
        // from the view's by one pixel, which allows for rounding, and OK sits below the view.
        QCOMPARE(app.help.textView->size(), text + QSize(150, 90));
        QCOMPARE(app.help.okButton->size(), ok);
        QVERIFY(qAbs(app.help.okButton->geometry().center().x() - app.help.textView->geometry().center().x()) <= 1);
        QVERIFY(app.help.okButton->y() > app.help.textView->geometry().bottom());
        // A minimum size equal to the maximum means these three cannot be resized.
        for (InfoDialog* d : std::initializer_list<InfoDialog*>{&app.about, &app.legal, &app.thanks})
            QCOMPARE(d->minimumSize(), d->maximumSize());
    }

private:
    // Compares every character's advance with the first character's, exactly. An empty text has
    // nothing to compare and counts as having one width.
    static bool hasOneWidth(const QString& text, const QFont& font)
    {
        const QFontMetricsF metrics(font);
        for (const QChar c : text)
            if (metrics.horizontalAdvance(c) != metrics.horizontalAdvance(text[0]))
                return false;
        return true;
    }

    // Where the "--" and the explanations stand in the help text, in pixels of the view.
    static void checkHelpColumns(const HelpDialog& help, bool someWrap)
    {
        const QTextDocument* document = help.textView->document();
        // Maps a character position to the x, in view pixels, of the cursor placed there. The
        // const_cast is needed because QTextCursor takes a non-const document; the cursor is only
        // positioned, and nothing is edited.
        const auto xAt = [&](int position) {
            QTextCursor cursor(const_cast<QTextDocument*>(document));
            cursor.setPosition(position);
            return help.textView->cursorRect(cursor).left();
        };
        QSet<int> dashColumns;
        QSet<int> textColumns;
        int wrappedLines = 0;
        // Each block is one paragraph. In a line containing " --  " the dash column is the first
        // '-' (index + 1) and the explanation starts at index + 5. Otherwise start is the first
        // non-blank character: 0 marks a heading and -1 a blank line, both skipped, while a larger
        // value marks an indented line whose start joins the explanation column.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QString text = block.text();
            const qsizetype dash = text.indexOf(QStringLiteral(" --  "));
            const qsizetype start = dash >= 0 ? dash + 5 : text.indexOf(QRegularExpression(QStringLiteral("\\S")));
            if (dash >= 0)
                dashColumns.insert(xAt(block.position() + static_cast<int>(dash) + 1));
            else if (start <= 0)
                continue;  // a heading or a blank line
            textColumns.insert(xAt(block.position() + static_cast<int>(start)));
            // Every visual line after a block's first comes from wrapping; its first character
            // must also stand in the explanation column, and each one is counted.
            const QTextLayout* layout = block.layout();
            for (int line = 1; line < layout->lineCount(); ++line, ++wrappedLines)
                textColumns.insert(xAt(block.position() + layout->lineAt(line).textStart()));
        }
        // All the dashes share one x, all the explanations share another, and the explanations
        // stand to the right of the dashes.
        QCOMPARE(dashColumns.size(), 1);
        QCOMPARE(textColumns.size(), 1);
        QVERIFY(*textColumns.begin() > *dashColumns.begin());
        if (someWrap)
            QVERIFY(wrappedLines > 0);
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs each private slot of
// DialogsTest in declaration order, each _data slot feeding its test.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
