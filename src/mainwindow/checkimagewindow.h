#pragma once
// The Check Image window: the checks of `sorvane-cli validate` on the image as it
// stands, one row each with an ok, warning or error icon. It does not keep the
// user from the other windows, and reads the checks again whenever it is told the
// bytes changed.

#include <QIcon>
#include <QWidget>

#include <array>

#include "fields/validation.h"
#include "image/bytestore.h"

class QLabel;
class QTreeWidget;

namespace sorvane {

class CheckImageWindow : public QWidget {
    Q_OBJECT
public:
    explicit CheckImageWindow(const ByteStore& image, QWidget* parent = nullptr);

    // The checks of the image as it stands. The selected row stays selected (by
    // its name) without being signalled again.
    void readChecks();

    QTreeWidget* checkList;  // columns: the check, what it found
    QLabel* summaryLabel;    // the count of errors and warnings

    // The icon a row of that severity shows: the style's own.
    const QIcon& iconFor(Severity severity) const { return icons_[static_cast<std::size_t>(severity)]; }

signals:
    // The user selected a row: count bytes from pos on are what it is about.
    void bytesSelected(sorvane::ByteRange bytes);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void selectRow();

    const ByteStore& image_;
    std::array<QIcon, 3> icons_;  // by Severity
};

}  // namespace sorvane
