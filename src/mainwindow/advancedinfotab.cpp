#include "mainwindow/advancedinfotab.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QValidator>

#include "fields/ids.h"
#include "image/identify.h"
#include "image/imageops.h"
#include "image/layout.h"
#include "mainwindow/namedlabel.h"
#include "mainwindow/undokeys.h"

namespace sorvane {

namespace {

constexpr const char* noFigure = "-";

// Refuses a fifth digit as a length limit would, counting no "0x" in front; every
// other text is taken, and a bad one is reported when it is written.
class IdLengthValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        return fitsSubIdField(input.toStdString()) ? Acceptable : Invalid;
    }
};

QLineEdit* makeIdEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(QString::fromLatin1(noFigure), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(subIdTextMaxLength);
    edit->setValidator(new IdLengthValidator(edit));
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0xWWWW")) + 12);
    sendUndoKeysToWindow(edit);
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
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
    connect(rescanButton, &QPushButton::clicked, this, [this] {
        if (rescan_)
            rescan_();
    });
}

// The fields go before the QObject that would end the connection: the focus
// moves while they go.
AdvancedInfoTab::~AdvancedInfoTab() { disconnect(focusWatch_); }

void AdvancedInfoTab::readAdvancedInfo()
{
    guarded(host_.messages(), [this] {
        setEnabled(true);
        showId(vendorIdEdit, vendorIdPos);
        showId(subsystemIdEdit, subsysIdPos);
        showFigures(integrityFigures(host_.image()));
    });
    // The bytes may have changed under the fields (an undo, a load): digits typed
    // from now on are a step of their own.
    typingIn_ = nullptr;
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
        const std::optional<std::string> before = readSubId(host_.image(), pos);
        if (typingIn_ != edit) {
            typingIn_ = edit;
            typedOver_ = before;
        }
        // A further digit joins the step of the digits before it while that step
        // is there: the bytes no longer hold the ID typed over.
        const StepJoin join = before != typedOver_ ? StepJoin::SameField : StepJoin::Separate;
        // An empty text writes nothing but still refreshes; a reported text does not.
        if (writeSubId(host_.image(), host_.messages(), pos, edit->text().toStdString()))
            host_.fieldWritten(join);
    });
}

Pos AdvancedInfoTab::idPosOf(const QLineEdit* edit) const { return edit == vendorIdEdit ? vendorIdPos : subsysIdPos; }

void AdvancedInfoTab::leaveId(QLineEdit* edit)
{
    if (typingIn_ == edit)
        typingIn_ = nullptr;
    if (!edit->isEnabled() || subIdValue(edit->text().toStdString()))
        return;
    guarded(host_.messages(), [&] {
        const QSignalBlocker quiet(edit);  // the bytes stay as they are
        edit->setText(QString::fromStdString(readSubId(host_.image(), idPosOf(edit)).value_or(std::string())));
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

void AdvancedInfoTab::focusMoved(QWidget* now)
{
    // Nothing has the focus (another program's window), or a message box or a
    // menu took it: the user comes back to the field.
    if (!now || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    for (QLineEdit* edit : {vendorIdEdit, subsystemIdEdit})
        if (edit != now)
            leaveId(edit);
}

}  // namespace sorvane
