#pragma once
// The Legal Stuff dialog: the licence agreement.

#include "dialogs/infodialog.h"

namespace sorvane {

class LegalDialog : public InfoDialog {
    Q_OBJECT
public:
    explicit LegalDialog(QWidget* parent = nullptr);
};

}  // namespace sorvane
