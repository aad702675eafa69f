#include "mainwindow/checkimagewindow.h"

#include <algorithm>

#include <QHeaderView>

#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "mainwindow/fittedcolumns.h"
#include "mainwindow/sideplacement.h"
#include "services/services.h"

namespace sorvane {

namespace {

enum Column { checkColumn, resultColumn };
constexpr int rangeRole = Qt::UserRole;

// The style's picture for each Severity, in its order.
constexpr std::array<QStyle::StandardPixmap, 3> severityPixmaps{
    QStyle::SP_DialogApplyButton, QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical};

QString counted(qsizetype count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(count == 1 ? one : many));
}

QString summary(const std::vector<Check>& checks)
{
    const auto count = [&](Severity severity) {
        return std::count_if(checks.begin(), checks.end(), [&](const Check& c) { return c.severity == severity; });
    };
    const qsizetype errors = count(Severity::Error);
    const qsizetype warnings = count(Severity::Warning);
    if (errors == 0 && warnings == 0)
        return QStringLiteral("Every check passed.");
    return counted(errors, "error", "errors") + QStringLiteral(", ") + counted(warnings, "warning", "warnings") +
           QStringLiteral(".");
}

}  // namespace

CheckImageWindow::CheckImageWindow(const ByteStore& image, QWidget* parent) : QWidget(parent, Qt::Window), image_(image)
{
    setWindowTitle(QStringLiteral("Check Image"));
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

void CheckImageWindow::readChecks()
{
    const std::vector<Check> checks = validateImage(image_);
    const QTreeWidgetItem* selected = checkList->currentItem();
    const QString selectedName = selected && selected->isSelected() ? selected->text(checkColumn) : QString();
    const QSignalBlocker quiet(checkList);
    checkList->clear();
    for (const Check& check : checks) {
        auto* item = new QTreeWidgetItem(checkList, {fromImageText(check.name), fromImageText(check.explanation)});
        item->setIcon(checkColumn, iconFor(check.severity));
        item->setToolTip(resultColumn, item->text(resultColumn));
        item->setData(checkColumn, rangeRole, QVariant::fromValue(QPoint(check.bytes.pos, check.bytes.count)));
        if (!selectedName.isEmpty() && item->text(checkColumn) == selectedName)
            checkList->setCurrentItem(item);
    }
    summaryLabel->setText(summary(checks));
}

void CheckImageWindow::selectRow()
{
    const QList<QTreeWidgetItem*> items = checkList->selectedItems();
    if (items.isEmpty())
        return;
    const QPoint range = items.front()->data(checkColumn, rangeRole).toPoint();
    if (range.y() > 0)
        emit bytesSelected({range.x(), range.y()});
}

void CheckImageWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    readChecks();
}

}  // namespace sorvane
