#pragma once
// The columns of a list sized to their content (columnwidths.h) whenever the
// list's width or content changes, and a cut text shown whole as its tooltip.

#include <QObject>
#include <QStyledItemDelegate>

#include <vector>

class QAbstractItemView;
class QHeaderView;

namespace sorvane {

class FittedColumns : public QObject {
public:
    // Made for `view` and owned by its header; the view's delegate becomes a CutTextTips.
    static FittedColumns* attach(QAbstractItemView& view, QHeaderView& header);

    // The widths again, also when the content wants what it wanted before.
    void refit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FittedColumns(QAbstractItemView& view, QHeaderView& header);
    // The widths again when the content or the room changed: a column the user
    // widened stays so until then.
    void follow();
    std::vector<int> wantedWidths() const;

    QAbstractItemView& view_;
    QHeaderView& header_;
    // The view's viewport, compared by address: while the view is taken down its
    // viewport still sends events, and the view may no longer be asked for it.
    const QObject* viewport_;
    std::vector<int> wanted_;
    int available_ = -1;
};

// A cell whose text is cut shows it whole as a tooltip; one that is not, none.
class CutTextTips : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool isCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace sorvane
