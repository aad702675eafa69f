#include "dialogs/helpdialog.h"

#include <QTextEdit>
#include <QPushButton>

namespace sorvane {

namespace {

// What the information group shows and what the integrity colours mean, one
// entry per line; the blanks line the columns up in a proportional font.
constexpr const char* helpText[] = {
    "Displayed Data:",
    "---------------------------",
    "",
    "File                   --  Path and Name of the current file",
    "",
    "Device             --  Device ",
    "",
    "BIOS Version   -- The internal Version of the BIOS  ",
    "                          ",
    "Date                 -- Date of the BIOS",
    "",
    "Product            -- Product / Info String from the BIOS",
    "",
    "Integrity            -- Indicator for the integrity of the BIOS ",
    "                            ",
    "",
    "",
    "What do the integrity colors mean?",
    "-------------------------------------------------------",
    "Green    --  BIOS looks good",
    "",
    "Yellow   --  Checksum error ",
    "                    The Checksum stored in the BIOS does not ",
    "                    match the one calculated from the actual ",
    "                    data.",
    "                    ",
    "                    This means that data was modified either by ",
    "                     hand or due to  defective storage device, ",
    "                    wrong flash tool, corrupted download etc.",
    "",
    "Red      --  Size error",
    "                   The actual filesize does not match the ",
    "                   projected one.",
    "",
    "                   This is a strong indicator that the BIOS is not ",
    "                   complete or corrupted, either from using ",
    "                   wrong flash  tool, download error etc.",
};

}  // namespace

HelpDialog::HelpDialog(QWidget* parent) : InfoDialog(QStringLiteral("Help"), FirstPlace::OnDesktop, parent)
{
    // Resizable; the controls keep their place and size.
    resize(335, 213);
    textView->setGeometry(15, 10, 305, 161);
    QStringList lines;
    for (const char* line : helpText)
        lines << QString::fromLatin1(line);
    setLines(lines);
    okButton->setGeometry(123, 180, 89, 25);
}

}  // namespace sorvane
