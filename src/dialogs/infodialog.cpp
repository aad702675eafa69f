#include "dialogs/infodialog.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace sorvane {

namespace {

// The dialogs' text is the platform's UI font at 11 pixels; Qt scales pixel
// sizes and positions with the screen's device pixel ratio.
constexpr int fontPixelSize = 11;

// A window of `size` centred on `over`, but never beyond the left or top edge
// of `screen`, where its title bar could not be reached.
QPoint centredPlace(const QRect& over, const QSize& size, const QRect& screen)
{
    const QPoint centre = over.center();
    return {std::max(screen.left(), centre.x() - size.width() / 2),
            std::max(screen.top(), centre.y() - size.height() / 2)};
}

}  // namespace

InfoDialog::InfoDialog(const QString& caption, FirstPlace firstPlace, QWidget* parent)
    : QDialog(parent), firstPlace_(firstPlace)
{
    setWindowTitle(caption);
    QFont dialogFont = QApplication::font();
    dialogFont.setPixelSize(fontPixelSize);
    setFont(dialogFont);

    textView = new QTextEdit(this);
    textView->setReadOnly(true);
    textView->setAcceptRichText(false);
    textView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    okButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

QStringList InfoDialog::lines() const { return textView->toPlainText().split(QLatin1Char('\n')); }

void InfoDialog::setLines(const QStringList& lines)
{
    textView->setPlainText(lines.join(QLatin1Char('\n')));
    hangWrappedLines();
}

// A line too long for the view goes on under its own text, not at the left
// edge: under the text after its leading blanks, its "--" or its number. The
// texts line their columns up with blanks and would lose their shape otherwise.
void InfoDialog::hangWrappedLines()
{
    static const QRegularExpression hangingPrefix(QStringLiteral("^(\\s*\\d+\\.\\s+|.*?-- +|\\s+)"));
    const QFontMetricsF metrics(textView->font());
    const qreal widest = textView->width() / 2.0;
    for (QTextBlock block = textView->document()->begin(); block.isValid(); block = block.next()) {
        const QRegularExpressionMatch prefix = hangingPrefix.match(block.text());
        if (!prefix.hasMatch())
            continue;
        const qreal indent = std::min(widest, metrics.horizontalAdvance(prefix.captured(1)));
        QTextBlockFormat format = block.blockFormat();
        format.setLeftMargin(indent);
        format.setTextIndent(-indent);
        QTextCursor(block).setBlockFormat(format);
    }
}

QPixmap InfoDialog::picturePixmap() { return QPixmap(QStringLiteral(":/dialogs/picture.jpg")); }

QLabel* InfoDialog::addPicture(QPoint topLeft)
{
    auto* label = new QLabel(this);
    const QPixmap pixmap = picturePixmap();
    label->setPixmap(pixmap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(QRect(topLeft, pixmap.size()));
    label->lower();
    return label;
}

void InfoDialog::setVisible(bool visible)
{
    if (visible && !placed_) {
        placeFirstTime();
        placed_ = true;
    }
    QDialog::setVisible(visible);
}

void InfoDialog::placeFirstTime()
{
    QWidget* mainWindow = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect();
    const QRect over =
        firstPlace_ == FirstPlace::OverMainWindow && mainWindow ? mainWindow->frameGeometry() : desktop;
    // The native window first, so that its frame counts where the platform tells
    // it before the window is mapped; moving the dialog ourselves also keeps Qt
    // from placing it again at a later showing.
    create();
    move(centredPlace(over, frameGeometry().size(), desktop));
}

}  // namespace sorvane
