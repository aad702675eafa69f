/*
 * Runs the hex view window: a hex editor over the image with a status bar below it and a context
 * menu for copying and searching. Clicks and key events on the editor refresh the status bar. A
 * draw-cell hook colours bytes marked as hits or fields. A resize recomputes the bytes per row
 * from the editor's width. fieldMarks and hitMarks are sized to the image each time the window is
 * shown.
 */
#include "hexview/tform5.h"

#include <QAction>
#include <QMenu>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include "hexview/rowwidth.h"
#include "services/services.h"

namespace sorvane {

TForm5::TForm5(ByteStore& image, Clipboard& clipboard, Messages& messages, QWidget* parent)
    : QWidget(parent, Qt::Window), image_(image), clipboard_(clipboard), messages_(messages)
{
    setWindowTitle(QStringLiteral("HexView"));

    MPHexEditor1 = new HexEditor(image_, this);
    MPHexEditor1->setEnabled(false);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(26);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MPHexEditor1, 1);
    layout->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    CopyasHEX1 = PopupMenu1->addAction(QStringLiteral("Copy as HEX"));
    CopyasASCII1 = PopupMenu1->addAction(QStringLiteral("Copy as ASCII"));
    N1 = PopupMenu1->addSeparator();
    Search1 = PopupMenu1->addAction(QStringLiteral("Search..."));
    // Stays disabled until setSearchEnabled(true) is called.
    Search1->setEnabled(false);
    MPHexEditor1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MPHexEditor1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(MPHexEditor1->viewport()->mapToGlobal(at)); });

    connect(CopyasHEX1, &QAction::triggered, this, [this] { guarded(messages_, [this] { CopyasHEX1Click(); }); });
    connect(CopyasASCII1, &QAction::triggered, this, [this] { guarded(messages_, [this] { CopyasASCII1Click(); }); });
    connect(Search1, &QAction::triggered, this, [this] { guarded(messages_, [this] { Search1Click(); }); });
    connect(MPHexEditor1, &HexEditor::clicked, this, [this] { guarded(messages_, [this] { MPHexEditor1Click(); }); });
    connect(MPHexEditor1, &HexEditor::keyPressed, this,
            [this] { guarded(messages_, [this] { MPHexEditor1KeyPress(); }); });
    connect(MPHexEditor1, &HexEditor::keyReleased, this,
            [this] { guarded(messages_, [this] { MPHexEditor1KeyUp(); }); });
    MPHexEditor1->setDrawCellHook(
        [this](int col, int row, Pos, CellColors& colors) { MPHexEditor1DrawCell(col, row, colors); });

    // Narrow enough for one byte per row, never so narrow that the row rule refuses.
    setMinimumWidth(rowRuleGutter + 2 * rowRuleByteWidth);
    // With zero layout margins the editor gets the full 408 width: (408 - 70) / 40 is 8 rest 18,
    // so 8 bytes per row.
    resize(408, 504);
}

void TForm5::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    guarded(messages_, [this] { FormShow(); });
}

void TForm5::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    guarded(messages_, [this] { FormResize(); });
}

void TForm5::FormShow()
{
    const auto n = static_cast<std::size_t>(MPHexEditor1->ByteCount());
    // resize keeps the marks already set and adds unmarked entries only for new bytes; marked()
    // treats any position past the vectors' end as unmarked.
    fieldMarks.resize(n, false);
    hitMarks.resize(n, false);
}

void TForm5::FormResize()
{
    // The layout has already given the control its new size.
    const int n = bytesPerRowForWidth(MPHexEditor1->width());
    // Halves go to the even count: width 410 gives 340 / 40 = 8.5, so 8, while 450 gives 9.5, so
    // 10.
    MPHexEditor1->setBytesPerRow(n);
}

void TForm5::UpdateBar()
{
    const Pos n = MPHexEditor1->ByteCount();
    // An empty image leaves the status bar as it was, since there is no byte at the caret to read.
    if (n == 0)
        return;
    const Pos a = MPHexEditor1->CaretPosition();
    const int b = MPHexEditor1->ReadByte(a);
    QString text = QStringLiteral("Position: ") + MPHexEditor1->PositionLabel(a) + QStringLiteral("  Byte : ") +
                   QString::number(b);
    // The word is little-endian, the next byte counting 256 times: bytes 0x34 then 0x12 give 52 +
    // 256 × 18 = 4660. The caret on the last byte shows no word.
    if (a + 1 < n)
        text += QStringLiteral("  Word : ") + QString::number(b + 256 * MPHexEditor1->ReadByte(a + 1));
    StatusBar1->showMessage(text);
}

void TForm5::MPHexEditor1Click() { UpdateBar(); }

void TForm5::MPHexEditor1KeyPress() { UpdateBar(); }

void TForm5::MPHexEditor1KeyUp() { UpdateBar(); }

bool TForm5::marked(const std::vector<bool>& marks, Pos pos) const
{
    return pos >= 0 && static_cast<std::size_t>(pos) < marks.size() && marks[static_cast<std::size_t>(pos)];
}

void TForm5::MPHexEditor1DrawCell(int ACol, int ARow, CellColors& colors)
{
    // Cells in column 0 or row 0 keep the editor's own colours.
    if (ACol <= 0 || ARow <= 0)
        return;
    const Pos p = MPHexEditor1->CellToPosition(ACol, ARow);
    if (p >= MPHexEditor1->ByteCount())
        return;
    const bool selected = MPHexEditor1->IsInSelection(p);
    // A hit mark wins over a field mark on the same byte; each has its own colours for selected
    // bytes.
    if (marked(hitMarks, p)) {
        colors.text = selected ? hitSelectedText() : hitText();
        colors.background = selected ? hitSelectedBackground() : hitBackground();
    } else if (marked(fieldMarks, p)) {
        colors.text = selected ? fieldSelectedText() : fieldText();
        colors.background = selected ? fieldSelectedBackground() : fieldBackground();
    }
}

void TForm5::copyText(const std::string& text)
{
    // The clipboard takes plain text, which ends at the first zero byte.
    clipboard_.setText(fromImageText(text.substr(0, text.find('\0'))));
}

void TForm5::CopyasHEX1Click() { copyText(MPHexEditor1->SelectedBytesAsHex()); }

void TForm5::CopyasASCII1Click() { copyText(MPHexEditor1->SelectedBytesAsText()); }

void TForm5::Search1Click() { emit searchRequested(); }

void TForm5::setSearchEnabled(bool on) { Search1->setEnabled(on); }

}  // namespace sorvane
