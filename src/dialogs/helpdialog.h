#pragma once
// The Help dialog: what the main window's information group shows and what the
// colours of the integrity light mean.

#include <QFont>

#include "dialogs/infodialog.h"

namespace sorvane {

// A font in which every character of `text` has one width, as text lined up with
// blanks needs: `preferred` when it measures so (a font's own word on being
// fixed-pitch is not taken), else the first of a few known fixed fonts that does.
QFont oneWidthFont(const QString& text, const QFont& preferred);

class HelpDialog : public InfoDialog {
    Q_OBJECT
public:
    explicit HelpDialog(QWidget* parent = nullptr);
};

}  // namespace sorvane
