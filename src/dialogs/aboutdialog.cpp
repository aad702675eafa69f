/*
 * Builds the fixed-size About box on top of InfoDialog: a picture, a text view naming the
 * supported BIOSes, and two tag-styled link labels for the project web page and mail address.
 * Clicking either link goes to openAddress, which asks the shell service to open the URL. When
 * that fails, it offers through the prompts service to copy the plain address to the clipboard.
 * Each label below the first is placed from the geometry of the label before it, so each must be
 * styled and sized before the next one is moved.
 */
#include "dialogs/aboutdialog.h"

#include <QLabel>
#include <QPalette>
#include <QTextEdit>
#include <QPushButton>
#include <QUrl>

#include "dialogs/linklabel.h"
#include "dialogs/projectinfo.h"
#include "services/services.h"

namespace sorvane {

namespace {

// White bold text on a strip of the palette's highlight colour, so it reads
// well on any part of the picture.
void styleAsTag(QLabel* label)
{
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(colours);
    // Without auto-fill the Window colour set above is never painted, and the white text would sit
    // straight on the picture.
    label->setAutoFillBackground(true);
    label->setContentsMargins(3, 1, 3, 1);
    // Resizing after the bold font and margins are set keeps geometry() correct for the move calls
    // in the constructor, which stack labels from their bottom and right edges.
    label->adjustSize();
}

QLabel* tagLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps the caption from ever being read as rich text.
    label->setTextFormat(Qt::PlainText);
    styleAsTag(label);
    return label;
}

}  // namespace

AboutDialog::AboutDialog(Services& services, QWidget* parent)
    : InfoDialog(QStringLiteral("About"), FirstPlace::OverMainWindow, parent), services_(services)
{
    setFixedSize(288, 298);
    picture = addPicture(QPoint(0, 0));

    textView->setGeometry(31, 16, 225, 97);
    setLines({QStringLiteral("Supported BIOSes:"), QString(), QStringLiteral("XG20"), QStringLiteral("XG40 A0 & A1"),
              QString(), QStringLiteral("Does not support V3 XP5.")});

    newVersionsCaption = tagLabel(QStringLiteral("For new versions check:"), this);
    newVersionsCaption->move(31, 124);
    webLink = new LinkLabel(QString::fromLatin1(projectWebPage), this);
    styleAsTag(webLink);
    // Three pixels below the caption's bottom edge; this is only correct because styleAsTag has
    // already resized the link.
    webLink->move(31, newVersionsCaption->geometry().bottom() + 3);
    emailCaption = tagLabel(QStringLiteral("Email:"), this);
    emailCaption->move(31, webLink->geometry().bottom() + 8);
    mailLink = new LinkLabel(QString::fromLatin1(projectMailAddress), this);
    styleAsTag(mailLink);
    // The mail link shares the caption's row, five pixels to the right of "Email:".
    mailLink->move(emailCaption->geometry().right() + 5, emailCaption->y());

    okButton->setGeometry(95, 263, 97, 25);

    connect(webLink, &LinkLabel::clicked, this, &AboutDialog::openWebPage);
    connect(mailLink, &LinkLabel::clicked, this, &AboutDialog::openMailMessage);
}

QString AboutDialog::mailMessageAddress()
{
    // Joined as it is, without encoding: the blank in the subject stays a blank.
    return QStringLiteral("mailto:") + QString::fromLatin1(projectMailAddress) + QStringLiteral("?subject=") +
           QStringLiteral("About Sorvane") + QStringLiteral("&body=") + QStringLiteral("Hi,");
}

void AboutDialog::openWebPage()
{
    const QString page = QString::fromLatin1(projectWebPage);
    openAddress(QUrl(page), QStringLiteral("No web browser could open the page. Copy its address to open it yourself:"),
                page);
}

void AboutDialog::openMailMessage()
{
    // Tolerant mode lets QUrl accept the unencoded blank that mailMessageAddress leaves in the
    // subject.
    openAddress(QUrl(mailMessageAddress(), QUrl::TolerantMode),
                QStringLiteral("No mail program could open a new message. Copy the address to write to it yourself:"),
                QString::fromLatin1(projectMailAddress));
}

void AboutDialog::openAddress(const QUrl& url, const QString& failure, const QString& address)
{
    if (services_.shell.openUrl(url))
        return;
    const QStringList answers{QStringLiteral("&Copy Address"), QStringLiteral("C&lose")};
    // Answer 0 is "&Copy Address". Any other answer leaves the clipboard as it is.
    if (services_.prompts.choose(this, failure + QLatin1Char('\n') + address, answers) == 0)
        services_.clipboard.setText(address);
}

}  // namespace sorvane
