/*
 * Shows the image's check results in a two-column tree with a per-severity icon and an
 * error/warning summary above it. readChecks runs validateImage again each time, plus a leading
 * note when the file holds more than its first image, and updates the rows in place. Selecting a
 * row emits the byte range stored on that row. Showing the window refreshes the checks, so it
 * never opens on stale results.
 */
#include "mainwindow/checkimagewindow.h"

#include <algorithm>

#include <QHeaderView>

#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "image/romheader.h"
#include "mainwindow/fittedcolumns.h"
#include "mainwindow/sideplacement.h"
#include "services/services.h"

namespace sorvane {

namespace {

// The tree's column indexes: the check's name, then what it found.
enum Column { checkColumn, resultColumn };
// Holds the row's bytes as a QPoint: x is the position, y the count.
constexpr int rangeRole = Qt::UserRole;
// The row's Severity as an int, compared before the icon is reset so that an unchanged row keeps
// its icon.
constexpr int severityRole = Qt::UserRole + 1;

// The style's picture for each Severity, in its order.
constexpr std::array<QStyle::StandardPixmap, 3> severityPixmaps{
    QStyle::SP_DialogApplyButton, QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical};

QString counted(qsizetype count, const char* one, const char* many)
{
    // Picks the singular word only for exactly one, so 0 gives "0 errors" and 2 gives "2 errors".
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(count == 1 ? one : many));
}

QString summary(const std::vector<Check>& checks)
{
    const auto count = [&](Severity severity) {
        return std::count_if(checks.begin(), checks.end(), [&](const Check& c) { return c.severity == severity; });
    };
    const qsizetype errors = count(Severity::Error);
    const qsizetype warnings = count(Severity::Warning);
    // Passed checks are not counted. One error and no warnings reads "1 error, 0 warnings.".
    if (errors == 0 && warnings == 0)
        return QStringLiteral("Every check passed.");
    return counted(errors, "error", "errors") + QStringLiteral(", ") + counted(warnings, "warning", "warnings") +
           QStringLiteral(".");
}

}  // namespace

CheckImageWindow::CheckImageWindow(const ByteStore& image, QWidget* parent) : QWidget(parent, Qt::Window), image_(image)
{
    setWindowTitle(QStringLiteral("Check Image"));
    // icons_ and severityPixmaps both hold three entries, indexed by the Severity's value.
    for (std::size_t i = 0; i < icons_.size(); ++i)
        icons_[i] = style()->standardIcon(severityPixmaps[i]);
    auto* layout = new QVBoxLayout(this);
    summaryLabel = new QLabel(this);
    summaryLabel->setTextFormat(Qt::PlainText);
    checkList = new QTreeWidget(this);
    checkList->setColumnCount(2);
    checkList->setHeaderLabels({QStringLiteral("Check"), QStringLiteral("Result")});
    checkList->setRootIsDecorated(false);
    checkList->setUniformRowHeights(true);
    checkList->setSelectionMode(QAbstractItemView::SingleSelection);
    FittedColumns::attach(*checkList, *checkList->header());
    layout->addWidget(summaryLabel);
    layout->addWidget(checkList, 1);
    resize(checkImageWindowWidth.usual, 460);
    connect(checkList, &QTreeWidget::itemSelectionChanged, this, [this] { selectRow(); });
}

namespace {

// The light keeps the whole file's rule; for a file that holds more than its
// first image the first row says why the light is red and what a card checks.
std::vector<Check> checksWithLightNote(const ByteStore& image)
{
    std::vector<Check> checks = validateImage(image);
    // Not added for an empty image. The note goes first so that it heads the list.
    if (!image.empty() && imagesEndBeforeFile(image, romChain(image)))
        checks.insert(checks.begin(),
                      Check{Severity::Warning, "integrity light",
                            "red: it measures the whole file, which holds more than its first image; a card checks "
                            "each image's own checksum, below"});
    return checks;
}

template <class T>
void setIfChanged(QTreeWidgetItem* item, int column, int role, const T& value)
{
    // Sets the value only when it differs, so rows an edit did not touch stay as they were.
    if (item->data(column, role) != QVariant::fromValue(value))
        item->setData(column, role, QVariant::fromValue(value));
}

}  // namespace

void CheckImageWindow::readChecks()
{
    const std::vector<Check> checks = checksWithLightNote(image_);
    const QTreeWidgetItem* selected = checkList->currentItem();
    // The current item need not be selected; only a selected row is remembered and restored.
    const QString selectedName = selected && selected->isSelected() ? selected->text(checkColumn) : QString();
    // Blocks itemSelectionChanged while rows change and the selection is restored, so selectRow
    // emits no bytesSelected for it.
    const QSignalBlocker quiet(checkList);
    // Rows are changed in place where they differ: an edit changes a row or two.
    const auto rows = static_cast<int>(checks.size());
    // Surplus rows are taken from the end and deleted, since takeTopLevelItem hands the item back
    // to the caller.
    while (checkList->topLevelItemCount() > rows)
        delete checkList->takeTopLevelItem(checkList->topLevelItemCount() - 1);
    for (int i = 0; i < rows; ++i) {
        const Check& check = checks[static_cast<std::size_t>(i)];
        // Reuses the row at this index, or appends a new one past the end.
        QTreeWidgetItem* item =
            i < checkList->topLevelItemCount() ? checkList->topLevelItem(i) : new QTreeWidgetItem(checkList);
        setIfChanged(item, checkColumn, Qt::DisplayRole, fromImageText(check.name));
        setIfChanged(item, resultColumn, Qt::DisplayRole, fromImageText(check.explanation));
        setIfChanged(item, checkColumn, rangeRole, QPoint(check.bytes.pos, check.bytes.count));
        if (item->data(checkColumn, severityRole) != QVariant(static_cast<int>(check.severity))) {
            item->setData(checkColumn, severityRole, static_cast<int>(check.severity));
            item->setIcon(checkColumn, iconFor(check.severity));
        }
    }
    if (!selectedName.isEmpty()) {
        const QList<QTreeWidgetItem*> named = checkList->findItems(selectedName, Qt::MatchExactly, checkColumn);
        // The first row with that exact name becomes current. If none is left, the current item is
        // cleared.
        checkList->setCurrentItem(named.isEmpty() ? nullptr : named.front());
    }
    summaryLabel->setText(summary(checks));
}

void CheckImageWindow::selectRow()
{
    const QList<QTreeWidgetItem*> items = checkList->selectedItems();
    if (items.isEmpty())
        return;
    const QPoint range = items.front()->data(checkColumn, rangeRole).toPoint();
    // A count of zero means the check is about no bytes, so nothing is emitted.
    if (range.y() > 0)
        emit bytesSelected({range.x(), range.y()});
}

void CheckImageWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    readChecks();
}

}  // namespace sorvane
