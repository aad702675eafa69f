/*
 * Holds the hit positions of the results list and reports each change to attached views through
 * the model's begin/end notifications. Clear and replace send a reset, append sends one insert,
 * and remove sends one removal per stretch of rows, or a reset when there are many stretches. A
 * row's text and greying are made in data() only when a view asks for that row. The optional hit
 * check decides whether the row's hit still holds.
 */
#include "hexview/hitlistmodel.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <utility>

#include "search/hittext.h"
#include "services/services.h"

namespace sorvane {

namespace {

// Past this many separate stretches of removed rows the list is rebuilt in one
// go rather than told of each stretch.
constexpr std::size_t maxRemovedStretches = 256;

}  // namespace

int HitListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows, and a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(positions_.size());
}

QVariant HitListModel::data(const QModelIndex& index, int role) const
{
    // An index past the current rows gives an empty value instead of reading outside positions_.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = fromImageText(hitEntryText(position(index.row())));
        return stillHolds(index.row()) ? text : text + QStringLiteral("  (changed since the search)");
    }
    case Qt::ForegroundRole:
        // A hit that no longer holds is drawn in the palette's disabled text brush; an empty value
        // leaves other rows in the view's own colour.
        if (!stillHolds(index.row()))
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    default:
        return {};
    }
}

void HitListModel::setHitCheck(std::function<bool(Pos)> stillHolds) { stillHolds_ = std::move(stillHolds); }

// Without a check, every row counts as holding.
bool HitListModel::stillHolds(int row) const { return !stillHolds_ || stillHolds_(position(row)); }

void HitListModel::clear()
{
    beginResetModel();
    positions_.clear();
    // The hit check goes with the entries, so later entries are not tested against an old pattern.
    stillHolds_ = {};
    endResetModel();
}

void HitListModel::replace(std::vector<Pos> positions)
{
    beginResetModel();
    positions_.swap(positions);
    endResetModel();
}

void HitListModel::append(std::span<const Pos> positions)
{
    if (positions.empty())
        return;
    const int first = rowCount();
    // Rows are numbered from the old end: with 3 rows, appending 2 announces rows 3 to 4.
    beginInsertRows({}, first, first + static_cast<int>(positions.size()) - 1);
    positions_.insert(positions_.end(), positions.begin(), positions.end());
    endInsertRows();
}

void HitListModel::remove(const std::vector<bool>& flags)
{
    // Stretches of flagged rows, first row and one past the last.
    std::vector<std::pair<int, int>> stretches;
    // Flags past the last row are ignored, and rows past the last flag are kept. For example,
    // flags 0,1,1,0,1 give the stretches (1,3) and (4,5).
    const int n = std::min(rowCount(), static_cast<int>(flags.size()));
    for (int row = 0; row < n;) {
        if (!flags[static_cast<std::size_t>(row)]) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < n && flags[static_cast<std::size_t>(row)])
            ++row;
        stretches.emplace_back(first, row);
    }
    if (stretches.empty())
        return;
    // With many stretches, the flagged rows are compacted out in place under one reset, instead of
    // sending a removal for each stretch.
    if (stretches.size() > maxRemovedStretches) {
        beginResetModel();
        std::size_t kept = 0;
        for (std::size_t row = 0; row < positions_.size(); ++row)
            if (row >= flags.size() || !flags[row])
                positions_[kept++] = positions_[row];
        positions_.resize(kept);
        endResetModel();
        return;
    }
    // From the back, so the rows of the stretches still to go keep their numbers.
    for (auto it = stretches.rbegin(); it != stretches.rend(); ++it) {
        // The stretch's end is one past its last row, while beginRemoveRows takes the last row
        // itself, hence the minus one.
        beginRemoveRows({}, it->first, it->second - 1);
        positions_.erase(positions_.begin() + it->first, positions_.begin() + it->second);
        endRemoveRows();
    }
}

}  // namespace sorvane
