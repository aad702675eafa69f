#include "mainwindow/comparewindow.h"
#include "mainwindow/namedlabel.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <set>

#include "mainwindow/fittedcolumns.h"
#include "mainwindow/sideplacement.h"
#include "services/services.h"

namespace sorvane {

namespace {

constexpr int columnCount = 4;

// A value as the table shows it: image text one character per byte, a control
// character as its picture (a sign-on text's CR LF stays on one line).
QString cellText(const std::optional<std::string>& value)
{
    if (!value)
        return QString::fromLatin1(noValueText);
    QString text = fromImageText(*value);
    for (QChar& c : text)
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
    return text;
}

}  // namespace

// The rows of the comparison that the window shows, one line each.
class ComparisonModel : public QAbstractTableModel {
public:
    ComparisonModel(const std::vector<ComparisonRow>& rows, QObject* parent)
        : QAbstractTableModel(parent), rows_(rows)
    {
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : sorvane::columnCount; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        const ComparisonRow& row = rows_[static_cast<std::size_t>(index.row())];
        switch (index.column()) {
        case 0: return QString::fromStdString(row.name);
        case 1: return QString::fromStdString(rangeText(row.pos, row.pos + row.len - 1));
        case 2: return cellText(row.thisValue);
        default: return cellText(row.otherValue);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const titles[sorvane::columnCount] = {"Field", "Position", "This image", "Other image"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= sorvane::columnCount)
            return QAbstractTableModel::headerData(section, orientation, role);
        return QString::fromLatin1(titles[section]);
    }

private:
    const std::vector<ComparisonRow>& rows_;
};

CompareWindow::CompareWindow(ByteStore& image, ImageBytes otherBytes, std::vector<ChangedRange> ranges,
                             const QString& otherName, Messages& messages, Hooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window), image_(image), messages_(messages), hooks_(std::move(hooks)),
      comparison_(image_, other_)
{
    other_.load(std::move(otherBytes));
    image_.takeWrittenRange();  // what was written before is in the comparison made now
    comparison_.adopt(std::move(ranges));

    setWindowTitle(QStringLiteral("Compare with %1").arg(QFileInfo(otherName).fileName()));
    summaryLabel = new QLabel(this);
    summaryLabel->setTextFormat(Qt::PlainText);
    differencesOnlyCheckBox = new QCheckBox(QStringLiteral("&Differences only"), this);
    differencesOnlyCheckBox->setChecked(true);
    model_ = new ComparisonModel(shown_, this);
    rowTable = new QTableView(this);
    rowTable->setModel(model_);
    rowTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    rowTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    rowTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rowTable->verticalHeader()->hide();
    rowTable->verticalHeader()->setDefaultSectionSize(rowTable->fontMetrics().height() + 6);
    rowTable->setWordWrap(false);
    takeButton = new QPushButton(QStringLiteral("&Take from Other"), this);
    takeButton->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(summaryLabel, 1);
    top->addWidget(differencesOnlyCheckBox);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(takeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(rowTable, 1);
    layout->addLayout(bottom);

    takeAction = new QAction(QStringLiteral("Take from Other"), this);
    // Enter in the table takes the selected rows (read before the table, which
    // would only step to the next row).
    rowTable->installEventFilter(this);
    contextMenu = new QMenu(this);
    contextMenu->addAction(takeAction);
    rowTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rowTable, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { contextMenu->popup(rowTable->viewport()->mapToGlobal(at)); });

    const auto take = [this] { guarded(messages_, [this] { takeSelectedRows(); }); };
    connect(takeAction, &QAction::triggered, this, take);
    connect(takeButton, &QPushButton::clicked, this, take);
    connect(differencesOnlyCheckBox, &QCheckBox::toggled, this, [this] { guarded(messages_, [this] { showRows(); }); });
    connect(rowTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { guarded(messages_, [this] { rowSelected(); }); });
    // The columns as wide as their content where the window allows, cut texts whole as tooltips.
    FittedColumns::attach(*rowTable, *rowTable->horizontalHeader());
    showRows();
    resize(compareWindowWidth.usual, 480);
}

CompareWindow::~CompareWindow() = default;

void CompareWindow::followImage()
{
    const std::optional<ByteRange> written = image_.takeWrittenRange();
    if (!written)
        return;
    comparison_.follow(*written);
    showRows();
}

namespace {

// A row as it stays the same one while the rows are listed again: its name and place.
bool sameRow(const ComparisonRow& a, const ComparisonRow& b) { return a.name == b.name && a.pos == b.pos; }

}  // namespace

std::vector<ComparisonRow> CompareWindow::selectedRows() const
{
    std::set<int> picked;
    for (const QModelIndex& index : rowTable->selectionModel()->selectedRows())
        picked.insert(index.row());
    std::vector<ComparisonRow> rows;
    for (const int row : picked)
        if (row >= 0 && row < static_cast<int>(shown_.size()))
            rows.push_back(shown_[static_cast<std::size_t>(row)]);
    return rows;
}

void CompareWindow::showRows()
{
    // The rows selected stay selected where they are still listed (a take with
    // "Differences only" unticked); a row no longer listed is not replaced by its
    // neighbour, so nothing is selected that the user did not choose, and a
    // second Enter takes nothing.
    const std::vector<ComparisonRow> selected = selectedRows();
    const int current = rowTable->currentIndex().row();
    const std::optional<ComparisonRow> currentRow =
        current >= 0 && current < static_cast<int>(shown_.size()) ? std::optional(shown_[static_cast<std::size_t>(current)])
                                                                   : std::nullopt;
    std::vector<ComparisonRow> rows = comparison_.rows();
    summaryLabel->setText(QString::fromStdString(comparisonSummary(rows)));
    if (differencesOnlyCheckBox->isChecked())
        std::erase_if(rows, [](const ComparisonRow& row) { return !row.differs; });
    showingRows_ = true;
    shown_ = std::move(rows);
    model_->reset();
    QItemSelection again;
    int newCurrent = -1;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const auto listed = [&](const ComparisonRow& row) { return sameRow(row, shown_[i]); };
        if (std::any_of(selected.begin(), selected.end(), listed))
            again.select(model_->index(static_cast<int>(i), 0), model_->index(static_cast<int>(i), columnCount - 1));
        if (currentRow && listed(*currentRow))
            newCurrent = static_cast<int>(i);
    }
    if (newCurrent >= 0)
        rowTable->selectionModel()->setCurrentIndex(model_->index(newCurrent, 0), QItemSelectionModel::NoUpdate);
    rowTable->selectionModel()->select(again, QItemSelectionModel::ClearAndSelect);
    showingRows_ = false;
    takeButton->setEnabled(!shown_.empty());
    takeAction->setEnabled(!shown_.empty());
}

void CompareWindow::rowSelected()
{
    if (showingRows_)
        return;
    // The current row when it is selected, else the first one selected.
    const QModelIndex current = rowTable->currentIndex();
    int row = current.isValid() && rowTable->selectionModel()->isRowSelected(current.row()) ? current.row() : -1;
    if (row < 0) {
        const QModelIndexList rows = rowTable->selectionModel()->selectedRows();
        if (rows.isEmpty())
            return;
        row = rows.front().row();
    }
    if (row >= static_cast<int>(shown_.size()))
        return;
    const ComparisonRow& shown = shown_[static_cast<std::size_t>(row)];
    if (hooks_.showBytes)
        hooks_.showBytes({shown.pos, shown.len});
}

void CompareWindow::takeSelectedRows()
{
    // Only rows the user selected: the current row alone, not selected, is no choice.
    const std::vector<ComparisonRow> rows = selectedRows();
    if (rows.empty())
        return;
    takeFromOther(image_, other_, rows, messages_);
    if (hooks_.taken)
        hooks_.taken();  // the table follows with the rest of the windows
}

bool CompareWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == rowTable && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            guarded(messages_, [this] { takeSelectedRows(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CompareWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (hooks_.closed)
        hooks_.closed();
}

}  // namespace sorvane
