#include "dialogs/thanksdialog.h"

#include <QLabel>
#include <QTextEdit>
#include <QPushButton>

namespace sorvane {

namespace {

// The picture sits this far up and left, so the dialog shows its middle.
constexpr int pictureOffset = 72;

}  // namespace

ThanksDialog::ThanksDialog(QWidget* parent) : InfoDialog(QStringLiteral("Thanks"), FirstPlace::OnDesktop, parent)
{
    setFixedSize(202, 142);
    picture = addPicture(QPoint(-pictureOffset, -pictureOffset));

    textView->setGeometry(12, 10, 169, 89);
    textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLines({QStringLiteral("Thanks to:"), QString(),
              QStringLiteral("Everyone who tests Sorvane and reports what they find.")});

    okButton->setGeometry(60, 107, 73, 25);
    setTabOrder(okButton, textView);
}

void ThanksDialog::showEvent(QShowEvent* event)
{
    // OK comes first in the tab order and has the focus whenever the dialog
    // opens, so Enter closes it at once.
    okButton->setFocus();
    InfoDialog::showEvent(event);
}

}  // namespace sorvane
