#include "dialogs/legaldialog.h"

#include <QTextEdit>
#include <QPushButton>

#include "dialogs/projectinfo.h"

namespace sorvane {

namespace {

// One entry per line, with an empty entry between paragraphs; each numbered condition is one long
// line that the view wraps.
QStringList licenceText()
{
    const QString webPage = QString::fromLatin1(projectWebPage);
    return {
        QStringLiteral("SORVANE LICENCE AGREEMENT"),
        QString(),
        QStringLiteral("By using Sorvane you accept the following conditions."),
        QString(),
        QStringLiteral("1. Sorvane is free of charge for non-commercial use. Any commercial use needs the "
                       "written permission of the holder of the rights."),
        QString(),
        QStringLiteral("2. You may pass Sorvane on to others only in electronic form, and only through its "
                       "web page (") + webPage + QStringLiteral(")."),
        QString(),
        QStringLiteral("3. Sorvane is supplied as it is, without any warranty. The holder of the rights is "
                       "not liable for any damage that comes from using it or from being unable to use it, "
                       "including damage to graphics cards, BIOS images or other data."),
        QString(),
        QStringLiteral("4. The holder of the rights keeps all rights in Sorvane."),
        QString(),
        QStringLiteral("5. You may not reverse engineer Sorvane, reuse any part of it in other software, or "
                       "alter it."),
        QString(),
        QStringLiteral("Copyright \u00A9 ") + QString::number(projectCopyrightYear) + QLatin1Char(' ') +
            QString::fromLatin1(projectRightsHolder),
    };
}

}  // namespace

LegalDialog::LegalDialog(QWidget* parent) : InfoDialog(QStringLiteral("Legal Stuff"), FirstPlace::OverMainWindow, parent)
{
    setFixedSize(417, 271);
    textView->setGeometry(16, 12, 385, 209);
    // Must follow setGeometry: hanging the wrapped lines caps each indent at half the view's
    // width, so the 385-pixel width has to be in place first; each numbered condition then wraps
    // under its text after "1. ".
    setLines(licenceText());
    okButton->setGeometry(164, 230, 89, 33);
}

}  // namespace sorvane
