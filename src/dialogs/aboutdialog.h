#pragma once
// The About dialog: which BIOSes Sorvane supports, where new versions are, and
// a mail link, on the program's picture.

#include "dialogs/infodialog.h"

namespace sorvane {

class LinkLabel;
class Shell;

class AboutDialog : public InfoDialog {
    Q_OBJECT
public:
    explicit AboutDialog(Shell& shell, QWidget* parent = nullptr);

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
    Shell& shell_;
};

}  // namespace sorvane
