#include "mainwindow/advancedinfotab.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

#include "fields/ids.h"
#include "image/identify.h"
#include "image/imageops.h"
#include "image/layout.h"
#include "mainwindow/namedlabel.h"

namespace sorvane {

namespace {

constexpr const char* noFigure = "-";

QLineEdit* makeIdEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(QString::fromLatin1(noFigure), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(subIdDigits);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("WWWWW")) + 12);
    return edit;
}

QString hexByteText(const std::optional<int>& value)
{
    return value ? QString::fromStdString(toHex(static_cast<std::uint32_t>(*value), 2)) : QString::fromLatin1(noFigure);
}

}  // namespace

AdvancedInfoTab::AdvancedInfoTab(EditorHost& host, std::function<void()> rescan, QWidget* parent)
    : QWidget(parent)
    , vendorIdCaption(namedLabel("vendorIdCaption", "Sub Vendor ID:", this))
    , vendorIdEdit(makeIdEdit("vendorIdEdit", this))
    , subsystemIdCaption(namedLabel("subsystemIdCaption", "Sub System ID:", this))
    , subsystemIdEdit(makeIdEdit("subsystemIdEdit", this))
    , projectedSizeCaption(namedLabel("projectedSizeCaption", "Projected Filesize:", this))
    , projectedSizeLabel(namedLabel("projectedSizeLabel", noFigure, this))
    , actualSizeCaption(namedLabel("actualSizeCaption", "Actual Filesize:", this))
    , actualSizeLabel(namedLabel("actualSizeLabel", noFigure, this))
    , calculatedChecksumCaption(namedLabel("calculatedChecksumCaption", "Calculated checksum:", this))
    , calculatedChecksumLabel(namedLabel("calculatedChecksumLabel", noFigure, this))
    , actualChecksumCaption(namedLabel("actualChecksumCaption", "Actual checksum:", this))
    , actualChecksumLabel(namedLabel("actualChecksumLabel", noFigure, this))
    , rescanButton(new QPushButton(QStringLiteral("Rescan BIOS"), this))
    , host_(host)
    , rescan_(std::move(rescan))
{
    setObjectName(QStringLiteral("advancedInfoTab"));
    rescanButton->setObjectName(QStringLiteral("rescanButton"));
    vendorIdCaption->setBuddy(vendorIdEdit);
    subsystemIdCaption->setBuddy(subsystemIdEdit);
    // Nothing to edit before the first image is read.
    setEnabled(false);

    // The IDs on the left, one under the other; the figures on the right, the two
    // sizes above the two checksums; the button at the lower left.
    auto* grid = new QGridLayout(this);
    grid->addWidget(vendorIdCaption, 0, 0);
    grid->addWidget(vendorIdEdit, 0, 1);
    grid->addWidget(subsystemIdCaption, 1, 0);
    grid->addWidget(subsystemIdEdit, 1, 1);
    grid->setColumnMinimumWidth(2, 24);
    grid->setColumnStretch(2, 1);
    grid->addWidget(projectedSizeCaption, 0, 3);
    grid->addWidget(projectedSizeLabel, 0, 4);
    grid->addWidget(actualSizeCaption, 1, 3);
    grid->addWidget(actualSizeLabel, 1, 4);
    grid->addWidget(calculatedChecksumCaption, 2, 3);
    grid->addWidget(calculatedChecksumLabel, 2, 4);
    grid->addWidget(actualChecksumCaption, 3, 3);
    grid->addWidget(actualChecksumLabel, 3, 4);
    grid->setColumnMinimumWidth(4, 60);
    grid->setRowStretch(4, 1);
    grid->addWidget(rescanButton, 5, 0, 1, 2, Qt::AlignLeft);

    connect(vendorIdEdit, &QLineEdit::textChanged, this, &AdvancedInfoTab::writeVendorId);
    connect(subsystemIdEdit, &QLineEdit::textChanged, this, &AdvancedInfoTab::writeSubsystemId);
    vendorIdEdit->installEventFilter(this);
    subsystemIdEdit->installEventFilter(this);
    connect(rescanButton, &QPushButton::clicked, this, [this] {
        if (rescan_)
            rescan_();
    });
}

void AdvancedInfoTab::readAdvancedInfo()
{
    guarded(host_.messages(), [this] {
        setEnabled(true);
        showId(vendorIdEdit, vendorIdPos);
        showId(subsystemIdEdit, subsysIdPos);
        showFigures(integrityFigures(host_.image()));
    });
}

void AdvancedInfoTab::showId(QLineEdit* edit, Pos pos)
{
    const std::optional<std::string> id = readSubId(host_.image(), pos);
    edit->setEnabled(id.has_value());
    if (id) {
        // A different text raises textChanged, which writes the same bytes back.
        edit->setText(QString::fromStdString(*id));
    } else {
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
}

void AdvancedInfoTab::showFigures(const IntegrityFigures& figures)
{
    projectedSizeLabel->setText(figures.projectedSize ? QString::number(*figures.projectedSize)
                                                      : QString::fromLatin1(noFigure));
    actualSizeLabel->setText(QString::number(figures.actualSize));
    calculatedChecksumLabel->setText(hexByteText(figures.calculatedChecksum));
    actualChecksumLabel->setText(hexByteText(figures.actualChecksum));
}

void AdvancedInfoTab::writeId(QLineEdit* edit, Pos pos)
{
    guarded(host_.messages(), [&] {
        // An empty text writes nothing but still refreshes; a reported text does not.
        if (writeSubId(host_.image(), host_.messages(), pos, edit->text().toStdString()))
            host_.fieldWritten();
    });
}

void AdvancedInfoTab::writeVendorId() { writeId(vendorIdEdit, vendorIdPos); }
void AdvancedInfoTab::writeSubsystemId() { writeId(subsystemIdEdit, subsysIdPos); }

void AdvancedInfoTab::seekVendorId()
{
    guarded(host_.messages(), [this] { host_.highlightField(vendorIdPos, subIdLen, CaretMove::ToField); });
}

void AdvancedInfoTab::seekSubsystemId()
{
    guarded(host_.messages(), [this] { host_.highlightField(subsysIdPos, subIdLen, CaretMove::ToField); });
}

void AdvancedInfoTab::showEvent(QShowEvent* event)
{
    // The button's icon is looked up in the icon theme when the page is first
    // shown: the page is hidden at start-up, and the lookup costs milliseconds.
    if (rescanButton->icon().isNull())
        rescanButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    QWidget::showEvent(event);
}

bool AdvancedInfoTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == vendorIdEdit)
            seekVendorId();
        else if (watched == subsystemIdEdit)
            seekSubsystemId();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace sorvane
