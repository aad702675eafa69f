#include "services/services.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace sorvane {

namespace {

// While a modal box or dialog is up it holds the keyboard; once it closes the
// keyboard goes back where it was: the window and the control in it. A window
// manager gives the window back by itself; without one no window would be active
// (keys still reach the control under the pointer, but no window's shortcuts
// work) until the user clicks one. Right after an earlier box closed no window is
// active yet either: then the keyboard goes to the window the box is asked over.
class KeyboardBack {
public:
    explicit KeyboardBack(QWidget* parent = nullptr)
    {
        QWidget* focus = QApplication::focusWidget();
        window_ = focus ? focus->window() : QApplication::activeWindow();
        if (!window_ && parent)
            window_ = parent->window();
        focus_ = focus && focus->window() == window_ ? focus : window_ ? window_->focusWidget() : nullptr;
    }
    ~KeyboardBack()
    {
        if (!window_ || !window_->isVisible() || QApplication::activeModalWidget())
            return;
        window_->activateWindow();
        if (focus_ && focus_->isVisible() && focus_->isEnabled())
            focus_->setFocus(Qt::ActiveWindowFocusReason);
    }
    KeyboardBack(const KeyboardBack&) = delete;
    KeyboardBack& operator=(const KeyboardBack&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

}  // namespace

void QtMessages::show(const std::string& text)
{
    const KeyboardBack keyboardBack;
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

namespace {

std::optional<FileChoice> runDialog(QFileDialog& dialog, const QStringList& filters, int filterIndex)
{
    const KeyboardBack keyboardBack(dialog.parentWidget());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilters(filters);
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters[filterIndex - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return FileChoice{dialog.selectedFiles().constFirst(), chosen > 0 ? chosen : filterIndex};
}

}  // namespace

std::optional<FileChoice> QtFileDialogs::openFile(QWidget* parent, const QString& title, const QString& dir,
                                                  const QStringList& filters, int filterIndex)
{
    QFileDialog dialog(parent, title, dir);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runDialog(dialog, filters, filterIndex);
}

std::optional<FileChoice> QtFileDialogs::saveFile(QWidget* parent, const QString& title, const QString& dir,
                                                  const QStringList& filters, int filterIndex)
{
    QFileDialog dialog(parent, title, dir);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The window asks before it replaces a file, about the name it writes: the
    // extension rule may make that name after the dialog has closed.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    return runDialog(dialog, filters, filterIndex);
}

void QtClipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QString QtClipboard::text() const { return QGuiApplication::clipboard()->text(); }

void QtClipboard::setUtf8(QByteArray text)
{
    // Plain text is UTF-8 to Qt: other programs get it as they get setText()'s.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), text);
    QGuiApplication::clipboard()->setMimeData(data);
}

QByteArray QtClipboard::utf8() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return {};
    // This program's own copy comes back as the very bytes it put there, and so
    // does another program's UTF-8 text where it names it so. Plain text of
    // another kind Qt converts (on X11 through a QString).
    for (const QString& format : {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")})
        if (data->hasFormat(format))
            return data->data(format);
    return data->text().toUtf8();
}

bool QtShell::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

SaveAnswer QtPrompts::askSaveChanges(QWidget* parent, const QString& question)
{
    const KeyboardBack keyboardBack(parent);
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), question,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    // With mnemonics, as every question's buttons have them.
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Cancel"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save: return SaveAnswer::Save;
    case QMessageBox::Discard: return SaveAnswer::Discard;
    default: return SaveAnswer::Cancel;
    }
}

std::optional<QString> QtPrompts::askText(QWidget* parent, const QString& title, const QString& label)
{
    const KeyboardBack keyboardBack(parent);
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<int> QtPrompts::chooseItem(QWidget* parent, const QString& title, const QString& label,
                                         const QStringList& items)
{
    const KeyboardBack keyboardBack(parent);
    bool ok = false;
    const QString item = QInputDialog::getItem(parent, title, label, items, 0, false, &ok);
    const qsizetype index = items.indexOf(item);
    if (!ok || index < 0)
        return std::nullopt;
    return static_cast<int>(index);
}

namespace {

// A box with the answers as buttons; `byDefault` is the one Enter presses, the
// last one Escape and closing the box give. The index of the answer.
int askWithButtons(QWidget* parent, const QString& question, const QStringList& answers, qsizetype byDefault)
{
    const KeyboardBack keyboardBack(parent);
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), question, QMessageBox::NoButton,
                    parent);
    // A name or an address in the question can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    std::vector<QPushButton*> buttons;
    for (const QString& answer : answers)
        buttons.push_back(box.addButton(answer, buttons.empty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    if (buttons.empty())
        return -1;
    box.setDefaultButton(buttons[static_cast<std::size_t>(byDefault)]);
    box.setEscapeButton(buttons.back());
    box.exec();
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return chosen == buttons.end() ? static_cast<int>(buttons.size()) - 1 : static_cast<int>(chosen - buttons.begin());
}

}  // namespace

int QtPrompts::choose(QWidget* parent, const QString& question, const QStringList& answers)
{
    return askWithButtons(parent, question, answers, 0);
}

int QtPrompts::chooseCautiously(QWidget* parent, const QString& question, const QStringList& answers)
{
    return askWithButtons(parent, question, answers, answers.size() - 1);
}

QString fromImageText(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}


}  // namespace sorvane
