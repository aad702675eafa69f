/*
 * Keeps a list's columns fitted to their content. attach makes a FittedColumns owned by the
 * header, which sends the model's change signals and the viewport's resizes to follow(). follow
 * compares the widths the content wants and the viewport's width with those of the last fit, and
 * refits only when either differs, so a column the user dragged keeps its width until then. refit
 * passes the wanted widths and the room to fitColumns and sets each section to the result.
 * CutTextTips, set as the view's delegate, shows a cell's whole text as a tooltip when its size
 * hint is wider than its cell.
 */
#include "mainwindow/fittedcolumns.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>

#include "mainwindow/columnwidths.h"

namespace sorvane {

FittedColumns* FittedColumns::attach(QAbstractItemView& view, QHeaderView& header)
{
    return new FittedColumns(view, header);
}

// Owned by the header: a view that goes empties its model after the header went,
// and nothing is left then to be fitted.
FittedColumns::FittedColumns(QAbstractItemView& view, QHeaderView& header)
    : QObject(&header), view_(view), header_(header), viewport_(view.viewport())
{
    // Stretch and automatic resize modes would override the widths refit sets; Interactive lets
    // the user drag a column until the next refit.
    header_.setStretchLastSection(false);
    header_.setSectionResizeMode(QHeaderView::Interactive);
    view_.setItemDelegate(new CutTextTips(&view_));
    view_.viewport()->installEventFilter(this);
    QAbstractItemModel* model = view_.model();
    const auto follow = [this] { this->follow(); };
    connect(model, &QAbstractItemModel::modelReset, this, follow);
    connect(model, &QAbstractItemModel::rowsInserted, this, follow);
    connect(model, &QAbstractItemModel::rowsRemoved, this, follow);
    connect(model, &QAbstractItemModel::dataChanged, this, follow);
    connect(model, &QAbstractItemModel::layoutChanged, this, follow);
    // The first fit runs at once, so the columns are sized before any change arrives.
    refit();
}

std::vector<int> FittedColumns::wantedWidths() const
{
    std::vector<int> wanted;
    for (int column = 0; column < header_.count(); ++column)
        wanted.push_back(std::max(view_.sizeHintForColumn(column), header_.sectionSizeHint(column)));
    return wanted;
}

void FittedColumns::follow()
{
    if (wantedWidths() != wanted_ || view_.viewport()->width() != available_)
        refit();
}

void FittedColumns::refit()
{
    wanted_ = wantedWidths();
    available_ = view_.viewport()->width();
    const std::vector<int> widths = fitColumns(wanted_, available_);
    for (std::size_t column = 0; column < widths.size(); ++column)
        header_.resizeSection(static_cast<int>(column), widths[column]);
}

bool FittedColumns::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport_ && event->type() == QEvent::Resize)
        follow();
    return QObject::eventFilter(watched, event);
}

bool CutTextTips::isCut(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return sizeHint(option, index).width() > option.rect.width();
}

bool CutTextTips::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                            const QModelIndex& index)
{
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (isCut(option, index))
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(), option.rect);
    else
        QToolTip::hideText();
    // True in both branches: an uncut cell hides any tooltip still showing for another cell.
    return true;
}

}  // namespace sorvane
