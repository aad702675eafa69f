#pragma once
// The Thanks dialog, on a part of the program's picture.

#include "dialogs/infodialog.h"

namespace sorvane {

class ThanksDialog : public InfoDialog {
    Q_OBJECT
public:
    explicit ThanksDialog(QWidget* parent = nullptr);

    QLabel* picture;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace sorvane
