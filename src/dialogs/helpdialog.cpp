#include "dialogs/helpdialog.h"

#include <algorithm>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace sorvane {

namespace {

// What the information group shows and what the integrity colours mean, one
// entry per line, in a font whose characters all have one width: every "--"
// stands in one column and the explanations start in the next one. A line too
// long for the view wraps under its own text (InfoDialog hangs it), so the
// columns stay as the dialog grows.
constexpr const char* helpText[] = {
    "Displayed Data:",
    "---------------",
    "",
    "File          --  Path and Name of the current file",
    "",
    "Device        --  Device",
    "",
    "BIOS Version  --  The internal Version of the BIOS",
    "",
    "Date          --  Date of the BIOS",
    "",
    "Product       --  Product / Info String from the BIOS",
    "",
    "Integrity     --  Indicator for the integrity of the BIOS",
    "",
    "",
    "What do the integrity colors mean?",
    "----------------------------------",
    "",
    "Green         --  BIOS looks good",
    "",
    "Yellow        --  Checksum error",
    "                  The Checksum stored in the BIOS does not match the one calculated from the actual data.",
    "",
    "                  This means that data was modified either by hand or due to defective storage device, "
    "wrong flash tool, corrupted download etc.",
    "",
    "Red           --  Size error",
    "                  The actual filesize does not match the projected one.",
    "",
    "                  This is a strong indicator that the BIOS is not complete or corrupted, either from using "
    "wrong flash tool, download error etc.",
    "",
    "                  A ROM read from a card can be longer than its BIOS image (padding) or chain several images "
    "(x86 and EFI): the light is then red, while a card checks each image's own checksum, which Tools > Check "
    "Image lists and every save keeps.",
};

// The first size shows the entries whole, the long explanations wrapped.
constexpr int shownColumns = 62;
constexpr int shownLines = 24;

bool hasOneWidth(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(QLatin1Char(' '));
    return std::all_of(text.begin(), text.end(), [&](QChar c) { return metrics.horizontalAdvance(c) == width; });
}

constexpr const char* knownFixedFonts[] = {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Courier New",
                                           "Nimbus Mono PS", "Courier"};

}  // namespace

QFont oneWidthFont(const QString& text, const QFont& preferred)
{
    if (hasOneWidth(text, preferred))
        return preferred;
    for (const char* family : knownFixedFonts) {
        QFont font(QString::fromLatin1(family));
        font.setPointSizeF(preferred.pointSizeF());
        if (hasOneWidth(text, font))
            return font;
    }
    return preferred;
}

HelpDialog::HelpDialog(QWidget* parent) : InfoDialog(QStringLiteral("Help"), FirstPlace::OnDesktop, parent)
{
    QStringList lines;
    for (const char* line : helpText)
        lines << QString::fromLatin1(line);
    textView->setFont(oneWidthFont(lines.join(QString()), QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    // The text takes every pixel the dialog gains; OK stays centred under it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textView, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(okButton);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    okButton->setFixedSize(89, 25);

    const QFontMetrics metrics(textView->font());
    resize(metrics.horizontalAdvance(QString(shownColumns, QLatin1Char('x'))) + 60,
           metrics.lineSpacing() * shownLines + 60);
    layout->activate();  // the text view has its size before the lines are hung
    setLines(lines);
}

}  // namespace sorvane
