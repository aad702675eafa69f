#pragma once
// The Help dialog: what the main window's information group shows and what the
// colours of the integrity light mean.

#include "dialogs/infodialog.h"

namespace sorvane {

class HelpDialog : public InfoDialog {
    Q_OBJECT
public:
    explicit HelpDialog(QWidget* parent = nullptr);
};

}  // namespace sorvane
