#include "mainwindow/filesession.h"
#include "mainwindow/namedlabel.h"

#include <filesystem>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

#include "fields/savecheck.h"
#include "image/cardrom.h"
#include "mainwindow/longwork.h"
#include "mainwindow/recentfiles.h"

namespace sorvane {

namespace {

// Whether the first save over a file keeps it as NAME.bak; on unless turned off.
constexpr const char* keepBackupKey = "saving/keepBackup";

// Text that stood for a file name with bytes no character stands for: those
// bytes became U+FFFD on the way and the name no longer leads to the file.
bool nameLostBytes(const QString& fileName) { return fileName.contains(QChar::ReplacementCharacter); }

std::string nameLostBytesText(const QString& fileName)
{
    return std::string(cantOpenText) + "\nThe name " + fileName.toStdString() +
           " holds bytes that are not text in this system's encoding; rename the file or open it from the command line.";
}

// Two names of the same place, however they were written.
bool sameName(const QByteArray& a, const QByteArray& b)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    return a == b || fs::absolute(a.toStdString(), ec).lexically_normal() ==
                         fs::absolute(b.toStdString(), ec).lexically_normal();
}

}  // namespace

FileSession::FileSession(ByteStore& image, Services& services, QWidget& window)
    : QObject(&window),
      image_(image),
      services_(services),
      window_(window),
      keepBackup_(QSettings().value(QString::fromLatin1(keepBackupKey), true).toBool()),
      pciDevicesFolder_(pciDevicesFolder)
{
}

QStringList FileSession::biosFilters()
{
    return {QStringLiteral("BIOS images (*.bin *.rom *.BIN *.ROM *.img)"), QStringLiteral("XGI BIOS Files (*.bin)"),
            QStringLiteral("XGI BIOS Files (*.rom)"), QStringLiteral("All files (*)")};
}

QString FileSession::shownName() const
{
    if (currentFile_.isEmpty())
        return QString::fromLatin1(noValueText);
    // An image read from a card is in no file until it is first saved.
    if (currentPath_.isEmpty())
        return QStringLiteral("%1 (read from the card, not saved yet)").arg(currentFile_);
    return currentFile_;
}

bool FileSession::imageUnsaved() const { return image_.hasUnsavedChanges() || (loaded_ && currentPath_.isEmpty()); }

void FileSession::setKeepsBackup(bool on)
{
    keepBackup_ = on;
    QSettings().setValue(QString::fromLatin1(keepBackupKey), on);
}

QString FileSession::dialogFolder() const
{
    return currentFile_.isEmpty() ? QDir::currentPath() : QFileInfo(currentFile_).absolutePath();
}

// ---- opening -----------------------------------------------------------------

void FileSession::loadFile(const QString& fileName)
{
    if (nameLostBytes(fileName)) {
        services_.messages.show(nameLostBytesText(fileName));
        return;
    }
    loadPath(QFile::encodeName(fileName), fileName);
}

void FileSession::loadPath(const QByteArray& path, const QString& shown)
{
    if (!settleInterruptedSave(path, shown))
        return;
    // The whole file is read before anything is replaced: a failed or cancelled
    // read changes nothing. The image is replaced here, on the GUI thread.
    std::optional<ReadResult> read = readWholeFile(path, shown);
    if (!read)
        return;
    takeImage(std::move(read->bytes));
    currentStamp_ = read->stamp;
    setCurrentFile(path, shown);
    emit imageReplaced();
}

void FileSession::takeImage(ImageBytes bytes)
{
    image_.load(std::move(bytes));
    // Read now, while the image is the file: a save is checked against them.
    loadedChecks_ = validateImage(image_);
    savedOver_.clear();
    loaded_ = true;
}

void FileSession::openFromCard()
{
    if (!mayLeaveImage())
        return;
    const std::vector<CardRom> cards = listCardRoms(pciDevicesFolder_);
    if (cards.empty()) {
        services_.messages.show(noCardText);
        return;
    }
    QStringList items;
    for (const CardRom& card : cards)
        items << QString::fromStdString(cardText(card));
    const std::optional<int> chosen = services_.prompts.chooseItem(
        &window_, QStringLiteral("Open from Card"), QStringLiteral("Read the video BIOS of which graphics card?"), items);
    if (!chosen)
        return;
    const std::string address = cards[static_cast<std::size_t>(*chosen)].address;
    CardRead read = readCardRom(address, pciDevicesFolder_);
    if (!read.ok()) {
        services_.messages.show(read.error);
        return;
    }
    takeImage(std::move(read.bytes));
    // In no file yet: the name is only offered when it is first saved.
    currentPath_.clear();
    currentStamp_ = {};
    currentFile_ = QString::fromStdString(cardFileName(address));
    emit imageReplaced();
}

std::optional<ReadResult> FileSession::readWholeFile(const QByteArray& path, const QString& shown,
                                                   const PieceRead& onPiece)
{
    ReadResult read;
    runWithProgress(&window_, QStringLiteral("Reading %1...").arg(QFileInfo(shown).fileName()),
                    [&](const Progress& progress) { read = readImageFile(path.toStdString(), progress, ReadLock::TryOnce, onPiece); });
    if (read.cancelled)
        return std::nullopt;  // the user's own choice: nothing to tell
    if (!read.ok()) {
        services_.messages.show(read.error);
        return std::nullopt;
    }
    return read;
}

bool FileSession::settleInterruptedSave(const QByteArray& path, const QString& shown)
{
    const std::optional<std::string> copy = interruptedSaveCopy(path.toStdString());
    if (!copy)
        return true;
    const QString question =
        QStringLiteral("A save of %1 was interrupted. The content it had before is kept in %2.\n\n"
                       "Restore that content, or keep the file as it is now (the copy is then removed)?")
            .arg(QFileInfo(shown).fileName(),
                 QFileInfo(QFile::decodeName(QByteArray::fromStdString(*copy))).absoluteFilePath());
    const QStringList answers{QStringLiteral("&Restore"), QStringLiteral("&Keep the File As It Is"),
                              QStringLiteral("&Cancel")};
    switch (services_.prompts.choose(&window_, question, answers)) {
    case 0:
        if (const std::optional<std::string> error = restoreOldContent(path.toStdString())) {
            services_.messages.show(*error);
            return false;
        }
        return true;
    case 1: discardOldContent(path.toStdString()); return true;
    default: return false;
    }
}

void FileSession::setCurrentFile(const QByteArray& path, const QString& shown)
{
    currentPath_ = path;
    currentFile_ = shown;
    // The recent files are text: a name that is not cannot be offered again.
    if (!nameLostBytes(shown)) {
        RecentFiles().add(QFileInfo(shown).absoluteFilePath());
        emit recentFilesChanged();
    }
}

void FileSession::clearRecentFiles()
{
    RecentFiles().clear();
    emit recentFilesChanged();
}

void FileSession::openRecent(const QString& fileName)
{
    if (!QFileInfo::exists(fileName)) {
        RecentFiles().remove(fileName);
        emit recentFilesChanged();
        services_.messages.show("The file " + fileName.toStdString() + " no longer exists.");
        return;
    }
    if (mayLeaveImage())
        loadFile(fileName);
}

std::optional<FileName> FileSession::chooseFileToOpen(const QString& title)
{
    const auto choice = services_.dialogs.openFile(&window_, title, dialogFolder(), biosFilters(), openFilterEntry);
    if (!choice)
        return std::nullopt;
    if (nameLostBytes(choice->path)) {
        services_.messages.show(nameLostBytesText(choice->path));
        return std::nullopt;
    }
    return FileName{QFile::encodeName(choice->path), choice->path};
}

void FileSession::openImage()
{
    if (!mayLeaveImage())
        return;
    const std::optional<FileName> chosen = chooseFileToOpen(QStringLiteral("Open BIOS"));
    if (!chosen)
        return;
    // The next dialog opens in the folder of the chosen file.
    QDir::setCurrent(QFileInfo(chosen->shown).absolutePath());
    loadPath(chosen->path, chosen->shown);
}

// ---- saving ------------------------------------------------------------------

bool FileSession::saveImage()
{
    if (!settlePendingText())
        return false;
    if (currentPath_.isEmpty() || image_.empty())
        return saveImageAs();
    return saveTo(currentPath_, currentFile_);
}

bool FileSession::saveImageAs()
{
    if (image_.empty()) {
        services_.messages.show(loaded_ ? emptyImageText : nothingToSaveText);
        return false;
    }
    if (!settlePendingText())
        return false;
    // The dialog starts in the current file's folder with its name filled in.
    QString start = currentFile_.isEmpty() ? dialogFolder() : QFileInfo(currentFile_).absoluteFilePath();
    int filterIndex = saveFilterEntry;
    for (;;) {
        const auto choice = services_.dialogs.saveFile(&window_, QStringLiteral("Save BIOS"), start, biosFilters(), filterIndex);
        if (!choice)
            return false;
        const QString target =
            QString::fromStdString(saveFileName(choice->path.toStdString(), choice->filterIndex));
        QDir::setCurrent(QFileInfo(choice->path).absolutePath());
        if (nameLostBytes(target)) {
            services_.messages.show(cantSavePrefix + target.toStdString() +
                                    "\nThe name holds characters this system cannot store in a file name.");
            return false;
        }
        // The question is about the name that is written, which the extension
        // rule may have made after the dialog closed.
        if (mayReplace(target))
            return saveTo(QFile::encodeName(target), target);
        // Not replaced: the dialog again, with the name as typed.
        start = choice->path;
        filterIndex = choice->filterIndex;
    }
}

bool FileSession::mayReplace(const QString& target)
{
    if (!QFileInfo::exists(target))
        return true;
    const QString question =
        QStringLiteral("%1 already exists. Do you want to replace it?").arg(QFileInfo(target).fileName());
    return services_.prompts.chooseCautiously(&window_, question,
                                              {QStringLiteral("&Replace"), QStringLiteral("&Cancel")}) == 0;
}

bool FileSession::settlePendingText()
{
    if (!pendingText_.pending || !pendingText_.pending())
        return true;
    enum Answer { apply, discard, cancel };
    const int answer =
        services_.prompts.choose(&window_, QStringLiteral("The sign-on text is not applied yet. Apply it?"),
                                 {QStringLiteral("&Apply"), QStringLiteral("&Discard"), QStringLiteral("&Cancel")});
    switch (answer) {
    case apply: return pendingText_.apply();  // refused: the caller stops
    case discard:
        pendingText_.discard();
        return true;
    default: return false;
    }
}

bool FileSession::mayReplaceOnDisk(const QByteArray& path, const FileStamp& now)
{
    if (currentPath_.isEmpty() || !sameName(path, currentPath_))
        return true;
    if (now == currentStamp_)
        return true;
    const QString name = QFileInfo(currentFile_).fileName();
    const QString question =
        now.exists ? QStringLiteral("%1 was changed on disk by another program since it was loaded or last saved. "
                                    "Replace it with this image?")
                         .arg(name)
                   : QStringLiteral("%1 is no longer on disk: another program moved or removed it since it was "
                                    "loaded or last saved. Save this image under its name again?")
                         .arg(name);
    // Replacing another program's file: Enter gives Cancel.
    if (now.exists)
        return services_.prompts.chooseCautiously(&window_, question,
                                                  {QStringLiteral("&Replace"), QStringLiteral("&Cancel")}) == 0;
    return services_.prompts.choose(&window_, question, {QStringLiteral("&Save"), QStringLiteral("&Cancel")}) == 0;
}

bool FileSession::mayBreakChecks()
{
    const std::vector<std::string> broken = checksBrokenBySave(image_, loadedChecks_);
    if (broken.empty())
        return true;
    return services_.prompts.chooseCautiously(&window_, QString::fromStdString(saveAnywayQuestion(broken)),
                                              {QStringLiteral("Save &Anyway"), QStringLiteral("&Cancel")}) == 0;
}

Backup FileSession::backupFor(const std::string& target) const
{
    return keepBackup_ ? savedOver_.backupFor(target) : Backup::No;
}

bool FileSession::saveTo(const QByteArray& path, const QString& shown)
{
    const std::string target = path.toStdString();
    // The current file is replaced only as it was when the questions were asked:
    // the write checks that again under the file's lock.
    const FileStamp onDisk = fileStamp(target);
    if (!mayReplaceOnDisk(path, onDisk) || !mayBreakChecks())
        return false;
    ReplaceCheck check;
    if (!currentPath_.isEmpty() && sameName(path, currentPath_))
        check.expected = onDisk;
    // Only the write runs on the worker thread; the image changes here. A cancelled
    // save is a failed one: the file stays as it was, and the message says so.
    const Backup backup = backupFor(target);
    const SaveResult result = saveImageFileWith(image_, target, [&](std::span<const std::uint8_t> bytes) {
        WriteOutcome outcome;
        runWithProgress(&window_, QStringLiteral("Saving %1...").arg(QFileInfo(shown).fileName()),
                        [&](const Progress& progress) {
                            outcome = writeFileAtomically(target, bytes, progress, backup, check);
                        });
        return outcome;
    });
    if (result.stamp.exists && (result.ok() || sameName(path, currentPath_)))
        currentStamp_ = result.stamp;  // written here: no other program's change
    if (result.ok()) {
        savedOver_.saved(target);
        setCurrentFile(path, shown);
    }
    // The checksum byte is stored even when the write fails: the caption, the
    // light and the figures show the bytes before the message box does.
    emit fileChanged();
    services_.messages.show(result.message);
    return result.ok();
}

bool FileSession::mayLeaveImage()
{
    // Pending text first: applying it is an unsaved change of its own.
    if (!settlePendingText())
        return false;
    if (!imageUnsaved())
        return true;
    const QString name = currentFile_.isEmpty() ? QStringLiteral("the image") : QFileInfo(currentFile_).fileName();
    switch (services_.prompts.askSaveChanges(&window_, QStringLiteral("Save changes to %1?").arg(name))) {
    case SaveAnswer::Save: return saveImage();
    case SaveAnswer::Discard: return true;
    case SaveAnswer::Cancel: break;
    }
    return false;
}

}  // namespace sorvane
