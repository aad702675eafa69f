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
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

#include "mainwindow/compareplacement.h"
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
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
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
    rowTable->horizontalHeader()->setStretchLastSection(true);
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
    connect(rowTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { guarded(messages_, [this] { rowSelected(); }); });
    showRows();
    rowTable->resizeColumnsToContents();  // once: the user's widths then stay
    resize(compareWindowWidth, 480);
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

void CompareWindow::showRows()
{
    // The row with the caret stays where it was in the list (the next one after
    // the rows just taken), without moving the hex caret.
    const int current = rowTable->currentIndex().row();
    std::vector<ComparisonRow> rows = comparison_.rows();
    summaryLabel->setText(QString::fromStdString(comparisonSummary(rows)));
    if (differencesOnlyCheckBox->isChecked())
        std::erase_if(rows, [](const ComparisonRow& row) { return !row.differs; });
    showingRows_ = true;
    shown_ = std::move(rows);
    model_->reset();
    if (current >= 0 && !shown_.empty())
        rowTable->setCurrentIndex(model_->index(std::min(current, static_cast<int>(shown_.size()) - 1), 0));
    showingRows_ = false;
    takeButton->setEnabled(!shown_.empty());
    takeAction->setEnabled(!shown_.empty());
}

void CompareWindow::rowSelected()
{
    const int row = rowTable->currentIndex().row();
    if (showingRows_ || row < 0 || row >= static_cast<int>(shown_.size()))
        return;
    const ComparisonRow& shown = shown_[static_cast<std::size_t>(row)];
    if (hooks_.showBytes)
        hooks_.showBytes({shown.pos, shown.len});
}

void CompareWindow::takeSelectedRows()
{
    std::set<int> picked;
    for (const QModelIndex& index : rowTable->selectionModel()->selectedRows())
        picked.insert(index.row());
    if (picked.empty() && rowTable->currentIndex().isValid())
        picked.insert(rowTable->currentIndex().row());
    std::vector<ComparisonRow> rows;
    for (const int row : picked)
        if (row < static_cast<int>(shown_.size()))
            rows.push_back(shown_[static_cast<std::size_t>(row)]);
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
