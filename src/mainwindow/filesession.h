#pragma once
// The working image's file, from open to save: which file it is, reading one
// (from disk or from a graphics card), saving to it or to a new name, the recent
// files, the backup of the original, and the questions asked before anything is
// replaced or given up. The main window builds the controls and follows the
// session's signals; the tests drive the session as the menus do.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

#include "image/bytestore.h"
#include "fields/validation.h"
#include "image/fileio.h"
#include "image/savename.h"
#include "services/services.h"

class QWidget;

namespace sorvane {

// A file's name twice: as the file system's bytes and as shown to the user.
struct FileName {
    QByteArray path;
    QString shown;
};

// Text typed somewhere that is an edit of the image once applied (the sign-on
// text): a save or a new image asks about it first.
struct PendingText {
    std::function<bool()> pending;  // typed and not applied
    std::function<bool()> apply;    // false when it was refused (the message shown)
    std::function<void()> discard;  // back to the text the image holds
};

class FileSession : public QObject {
    Q_OBJECT
public:
    // `window` is the parent of the dialogs, questions and progress it shows.
    FileSession(ByteStore& image, Services& services, QWidget& window);

    void setPendingText(PendingText text) { pendingText_ = std::move(text); }
    // Tests only: a made-up folder in place of the system's /sys/bus/pci/devices.
    void setPciDevicesFolder(std::string folder) { pciDevicesFolder_ = std::move(folder); }

    // The file loaded last or saved last as shown; empty before the first load.
    const QString& currentFile() const { return currentFile_; }
    // What the window shows as the file's name: "--" before the first load.
    QString shownName() const;
    // An image has been loaded, maybe an empty one.
    bool loaded() const { return loaded_; }
    // Unsaved changes, or an image in no file yet (read from a card).
    bool imageUnsaved() const;

    // Opening. A name that came through text (a dialog, a drop, the recent files)
    // and lost bytes on the way is refused with a message.
    void loadFile(const QString& fileName);
    // The same for a name as the file system's bytes, shown as `shown`.
    void loadPath(const QByteArray& path, const QString& shown);
    // File > Open BIOS...: asks about unsaved changes, then the open dialog.
    void openImage();
    // File > Open from Card...: the ROM of a graphics card picked from the list of
    // display controllers that have one, as a new image in no file yet (Save asks
    // for a name).
    void openFromCard();
    void openRecent(const QString& fileName);
    // Open Recent > Clear List: the kept list is emptied.
    void clearRecentFiles();
    // The open dialog alone, titled `title`, in the current file's folder; none
    // when cancelled or when the chosen name lost bytes (the message shown).
    std::optional<FileName> chooseFileToOpen(const QString& title);
    // Reads a whole file with the progress of a long read; none when it was
    // cancelled or failed (the message shown). The image is not touched.
    // `onPiece` sees each piece as it comes in, on the reading thread.
    std::optional<ReadResult> readWholeFile(const QByteArray& path, const QString& shown, const PieceRead& onPiece = {});

    // Save: to the file open now, without a dialog (the dialog when there is none).
    // Both answer true when the image was saved. Text typed but not applied is
    // asked about first; Save BIOS... asks before it replaces a file.
    bool saveImage();
    bool saveImageAs();
    // Before the image is closed or replaced: with unsaved changes, asks
    // "Save changes to NAME?". True when the image may go (saved or discarded).
    bool mayLeaveImage();

    // File > Keep a Backup of the Original, kept in the settings; on unless turned off.
    bool keepsBackup() const { return keepBackup_; }
    void setKeepsBackup(bool on);

    // The open and save dialogs' filters (entries as in image/savename.h), and the
    // entry selected when they open: the open dialog shows every usual name of a
    // dump; the save dialog keeps the .rom entry, so a bare name still gets ".rom".
    static QStringList biosFilters();
    static constexpr int openFilterEntry = biosImagesFilterEntry;
    static constexpr int saveFilterEntry = romFilterEntry;

signals:
    // New bytes became the image (a file or a card read), with the file's name set.
    void imageReplaced();
    // The file's name, what is saved or the bytes changed by a save (its checksum).
    void fileChanged();
    // The recent files list changed.
    void recentFilesChanged();

private:
    // The read bytes become the image: the file as loaded, nothing to undo.
    void takeImage(ImageBytes bytes);
    // The file becomes the current one, and the first of the recent files.
    void setCurrentFile(const QByteArray& path, const QString& shown);
    // Before a file is read: when a save in place was cut off and left the file's
    // old content beside it, offers to restore it. False when nothing is to be opened.
    bool settleInterruptedSave(const QByteArray& path, const QString& shown);
    // Before a save or before the image goes: "The sign-on text is not applied
    // yet. Apply it?" Apply, Discard or Cancel; true when the caller may go on
    // (applied, or given up).
    bool settlePendingText();
    // Before Save BIOS... writes over a file that exists: "NAME already exists. Do
    // you want to replace it?" True when it may.
    bool mayReplace(const QString& target);
    // Before the current file is written over: when another program changed or
    // removed it since it was loaded or saved here (it is `now` on disk), asks
    // whether to replace it.
    bool mayReplaceOnDisk(const QByteArray& path, const FileStamp& now);
    // Before a save: when the bytes the save writes (the image with its checksums
    // stored) fail a ROM check the file as loaded passed, asks "... Save anyway?"
    // (Cancel the default). True when it may be saved.
    bool mayBreakChecks();
    // Whether the save to `target` first keeps the file there as NAME.bak.
    Backup backupFor(const std::string& target) const;
    // Writes the image to a file; true when it was saved.
    bool saveTo(const QByteArray& path, const QString& shown);
    // Where the open and save dialogs start: the current file's folder.
    QString dialogFolder() const;

    ByteStore& image_;
    Services& services_;
    QWidget& window_;
    PendingText pendingText_;
    QString currentFile_;       // the current file's name as shown
    QByteArray currentPath_;    // and as the file system's bytes
    FileStamp currentStamp_;    // and as it was on disk when loaded or saved here
    SavedOver savedOver_;       // the files saved over since the image was loaded
    std::vector<Check> loadedChecks_;  // the ROM checks of the image as loaded
    bool loaded_ = false;
    bool keepBackup_ = true;
    std::string pciDevicesFolder_;
};

}  // namespace sorvane
