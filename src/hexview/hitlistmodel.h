#pragma once
// The entries of the results list: one hit position each, shown as 8 hex
// digits. The texts are made only for the rows on screen, so a list of half a
// million hits fills at once. A hit whose bytes an edit has changed since the
// search is shown greyed, with a word saying so.

#include <QAbstractListModel>

#include <functional>
#include <span>
#include <vector>

#include "image/layout.h"

namespace sorvane {

class HitListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    Pos position(int row) const { return positions_[static_cast<std::size_t>(row)]; }
    const std::vector<Pos>& positions() const { return positions_; }

    void clear();
    void append(std::span<const Pos> positions);
    // The entries become these, in one change of the list.
    void replace(std::vector<Pos> positions);
    // Removes the entries whose flag is set; the others keep their order.
    void remove(const std::vector<bool>& flags);
    // Tells whether the hit at a position still holds the pattern searched for;
    // without one, every hit does. The list asks it for the rows it draws.
    void setHitCheck(std::function<bool(Pos)> stillHolds);
    bool stillHolds(int row) const;

private:
    std::vector<Pos> positions_;
    std::function<bool(Pos)> stillHolds_;
};

}  // namespace sorvane
