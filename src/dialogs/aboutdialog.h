#pragma once
// The About dialog: which BIOSes Sorvane supports, where new versions are, and
// a mail link, on the program's picture.

#include "dialogs/infodialog.h"

namespace sorvane {

class LinkLabel;
struct Services;

class AboutDialog : public InfoDialog {
    Q_OBJECT
public:
    // The links open through the desktop; where no program can, a question
    // offers to copy the address.
    explicit AboutDialog(Services& services, QWidget* parent = nullptr);

    // The address the mail link opens: a new message to the project with a
    // subject and a first word, written as the mail program takes it.
    static QString mailMessageAddress();

    void openWebPage();
    void openMailMessage();

    QLabel* picture;
    QLabel* newVersionsCaption;
    LinkLabel* webLink;
    QLabel* emailCaption;
    LinkLabel* mailLink;

private:
    // Opens `url`; when no program could, says so and offers to copy `address`.
    void openAddress(const QUrl& url, const QString& failure, const QString& address);

    Services& services_;
};

}  // namespace sorvane
