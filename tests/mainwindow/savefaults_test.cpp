// Saving from the main window when the file system fails or the file is not a
// plain one: a full disk, a folder that vanished after the load, a target that is
// a folder, a dangling link, a hard-linked file and a group-shared file. A failed
// save leaves the old file byte for byte and tells why; a save written in place or
// through a link leaves the new content complete. No temporary file is ever left.

#include <QComboBox>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QThreadPool>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/filecalls.h"
#include "mainwindow/clocktab.h"
#include "support/biosbuilder.h"
#include "support/editorwindows.h"
#include "support/savefaults.h"

using namespace sorvane;
using namespace sorvane::test;
namespace fs = std::filesystem;

namespace {

enum class DiskChange { None, Replaced, Rewritten, Removed };
enum class Saving { Save, CloseWithSave, SaveAsOther };

enum class Fault { FullDisk, VanishedFolder, FolderTarget, DanglingLink, HardLink, GroupShared, GroupSharedClosedFolder };

QString qPath(const fs::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.string())); }

// How many descriptors of this process have the file open.
int openCount(const fs::path& file)
{
    const fs::path target = fs::canonical(file);
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        count += fs::read_symlink(entry.path(), ec) == target;
    }
    return count;
}

struct stat statOf(const fs::path& p)
{
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st;
}

// Where the window loads from and saves to, and the file whose bytes tell the outcome.
struct Scene {
    fs::path load;
    fs::path saveAs;  // empty: Save writes the file loaded
    fs::path watched;
    Bytes old;        // the watched file's bytes before the save (none: it does not exist)
    bool saves = false;
    std::string message;  // what the window says
};

// A save in place that was killed: the file half written, its old content in the
// copy beside it.
struct InterruptedSave {
    explicit InterruptedSave(const TempDir& dir)
        : file(dir / "card.rom"), copy(dir / ".sorvane-old-card.rom"), old(BiosBuilder().balanced()), torn(old)
    {
        std::fill(torn.begin(), torn.begin() + 1000, std::uint8_t{0xEE});
        spit(file, torn);
        spit(copy, old);
    }
    // What the window asks when the file is opened.
    QString question() const
    {
        return "A save of card.rom was interrupted. The content it had before is kept in " + qPath(copy) +
               ".\n\nRestore that content, or keep the file as it is now (the copy is then removed)?";
    }

    fs::path file;
    fs::path copy;
    Bytes old;
    Bytes torn;
};

}  // namespace

class SaveFaultsTest : public QObject {
    Q_OBJECT

    // The save the user asks for: Save for the file loaded, Save BIOS... for another.
    static void save(EditorWindows& app, const Scene& scene)
    {
        if (scene.saveAs.empty()) {
            app.main.saveCurrentAction->trigger();
            return;
        }
        app.fake.dialogs.saveAnswers.push_back(FileChoice{qPath(scene.saveAs), romFilterEntry});
        if (fs::exists(scene.saveAs))
            app.fake.prompts.choices.push_back(0);  // "... already exists. Do you want to replace it?" Replace
        app.main.saveAction->trigger();
    }

    // The files of a fault as they are before the window loads scene.load; why the
    // test is skipped when this machine cannot make them.
    static std::string arrange(Fault fault, const TempDir& dir, std::unique_ptr<SmallDisk>& disk, Scene& scene)
    {
        const Bytes small = BiosBuilder(4096).bytes();
        switch (fault) {
        case Fault::FullDisk: return onAFullDisk(dir, disk, scene);
        case Fault::VanishedFolder:
            fs::create_directory(dir / "gone");
            scene.load = scene.watched = dir / "gone" / "card.rom";
            scene.message = "Error cant save file: " + scene.load.string() + "\nNo such file or directory";
            break;
        case Fault::FolderTarget:
            fs::create_directory(dir / "folder.rom");
            spit(dir / "folder.rom" / "inside.rom", small);
            scene.saveAs = dir / "folder.rom";
            scene.watched = dir / "folder.rom" / "inside.rom";
            scene.old = small;
            scene.message = "Error cant save file: " + scene.saveAs.string() + "\ncannot write to this file";
            break;
        case Fault::DanglingLink:
            fs::create_symlink("made.rom", dir / "link.rom");
            scene.saveAs = dir / "link.rom";
            scene.watched = dir / "made.rom";
            scene.saves = true;
            break;
        case Fault::HardLink:
            spit(dir / "card.rom", BiosBuilder().balanced());
            fs::create_hard_link(dir / "card.rom", dir / "other.rom");
            scene.watched = dir / "other.rom";
            scene.saves = true;
            break;
        case Fault::GroupShared:
        case Fault::GroupSharedClosedFolder: return sharedWithTheGroup(fault, dir, scene);
        }
        return {};
    }

    // 48 KiB of disk with a 4 KiB file on it: the 64 KiB image cannot fit.
    static std::string onAFullDisk(const TempDir& dir, std::unique_ptr<SmallDisk>& disk, Scene& scene)
    {
        disk = std::make_unique<SmallDisk>(dir / "disk", 48 * 1024);
        if (!disk->skipReason.empty())
            return disk->skipReason;
        const Bytes small = BiosBuilder(4096).bytes();
        scene.saveAs = scene.watched = dir / "disk" / "old.rom";
        scene.old = small;
        spit(scene.watched, small);
        scene.message = "No space left on device\nThe file " + scene.saveAs.string() + " was left as it was.";
        return {};
    }

    static std::string sharedWithTheGroup(Fault fault, const TempDir& dir, Scene& scene)
    {
        if (::geteuid() != 0)
            return "saving as another user needs root";
        if (std::string reason = memberCannotReach(dir.path()); !reason.empty())
            return reason;
        const Bytes image = BiosBuilder().balanced();
        spit(dir / "card.rom", image);
        shareWithTheGroup(dir.path(), dir / "card.rom", fault == Fault::GroupShared ? 0775 : 0755);
        scene.watched = dir / "card.rom";
        scene.saves = fault == Fault::GroupShared;
        scene.old = image;
        scene.message = noRoomForTheOldContent(scene.watched.string());
        return {};
    }

    // The user's save in the state the fault leaves: the folder gone after the load,
    // or the save made as the group member.
    static void saveDespite(Fault fault, EditorWindows& app, const Scene& scene, const TempDir& dir)
    {
        if (fault == Fault::VanishedFolder) {
            fs::remove_all(dir / "gone");
            app.fake.prompts.choices.push_back(0);  // "no longer on disk ... Save this image under its name again?"
        }
        const bool asMember = fault == Fault::GroupShared || fault == Fault::GroupSharedClosedFolder;
        if (asMember) {
            // Only the effective IDs change, so the test can switch back.
            settingsWritten();
            QCOMPARE(::setegid(sharingGroup), 0);
            QCOMPARE(::seteuid(groupMember), 0);
        }
        // Else the backup of the original is what the closed folder refuses first.
        const bool withoutBackup = fault == Fault::GroupSharedClosedFolder;
        if (withoutBackup)
            app.main.keepBackupAction->setChecked(false);
        save(app, scene);
        if (withoutBackup)
            app.main.keepBackupAction->setChecked(true);
        if (asMember) {
            settingsWritten();
            QCOMPARE(::seteuid(0), 0);
            QCOMPARE(::setegid(0), 0);
        }
    }

    // What the window said, and the watched file's bytes: the old ones, or the new
    // ones complete. No temporary file is left.
    static void checkTheOutcome(Fault fault, const EditorWindows& app, const Scene& scene, const TempDir& dir)
    {
        QCOMPARE(app.fake.messages.shown.size(), 1u);
        // A save over the file keeps its original (a link's, beside the file it leads to).
        const std::string kept = "File saved. The original is kept as " + scene.load.filename().string() + ".bak.";
        const std::string& shown = app.fake.messages.shown[0];
        if (scene.saves)
            QVERIFY2(shown == "File saved." || shown == kept, shown.c_str());
        else
            QCOMPARE(QString::fromStdString(shown), QString::fromStdString(scene.message));
        QCOMPARE(app.image.hasUnsavedChanges(), !scene.saves);
        if (scene.saves) {
            QCOMPARE(slurp(scene.watched), app.bytes());
            QCOMPARE(slurp(scene.watched)[coreClockPos + 1], std::uint8_t{0x01});  // 300 = 0x012C
        } else if (fault == Fault::VanishedFolder) {
            QVERIFY(!fs::exists(dir / "gone"));  // nothing made in its place
        } else {
            QCOMPARE(slurp(scene.watched), scene.old);
        }
        if (fs::exists(scene.watched.parent_path()))
            QCOMPARE(temporaryFilesIn(scene.watched.parent_path()), std::vector<std::string>{});
    }

    // What the file is stays what it was.
    static void checkWhatTheFileIs(Fault fault, const TempDir& dir)
    {
        switch (fault) {
        case Fault::DanglingLink: QVERIFY(fs::is_symlink(dir / "link.rom")); break;
        case Fault::HardLink:
            QCOMPARE(statOf(dir / "card.rom").st_ino, statOf(dir / "other.rom").st_ino);
            break;
        case Fault::GroupShared:
        case Fault::GroupSharedClosedFolder: {
            const struct stat st = statOf(dir / "card.rom");
            QCOMPARE(st.st_uid, uid_t{0});
            QCOMPARE(st.st_gid, sharingGroup);
            QCOMPARE(st.st_mode & 07777, mode_t{0664});
            break;
        }
        default: break;
        }
    }

    // How another program changes the file: `theirs` renamed over it as an editor
    // saves, written into it, or the file removed.
    static void changeBehindTheWindow(DiskChange change, const TempDir& dir, const fs::path& file, const Bytes& theirs)
    {
        switch (change) {
        case DiskChange::None: break;
        case DiskChange::Replaced:  // as an editor saves: a new file renamed over the old one
            spit(dir / "theirs.tmp", theirs);
            fs::rename(dir / "theirs.tmp", file);
            break;
        case DiskChange::Rewritten: spit(file, theirs); break;
        case DiskChange::Removed: fs::remove(file); break;
        }
    }

    static void saveBy(Saving saving, EditorWindows& app, const TempDir& dir)
    {
        switch (saving) {
        case Saving::Save: app.main.saveCurrentAction->trigger(); break;
        case Saving::CloseWithSave: app.main.show(); app.main.close(); break;
        case Saving::SaveAsOther:
            app.fake.dialogs.saveAnswers.push_back(FileChoice{qPath(dir / "other.rom"), romFilterEntry});
            app.main.saveAction->trigger();
            break;
        }
    }

    // The questions the save asks about card.rom; none answered with -1.
    static QStringList questionsAbout(DiskChange change, Saving saving, int answer)
    {
        const QString name = QStringLiteral("card.rom");
        QStringList expected;
        if (saving == Saving::CloseWithSave)
            expected << QStringLiteral("Save changes to card.rom?");
        if (answer >= 0)
            expected << (change == DiskChange::Removed
                             ? name + " is no longer on disk: another program moved or removed it since it was "
                                      "loaded or last saved. Save this image under its name again?"
                             : name + " was changed on disk by another program since it was loaded or last saved. "
                                      "Replace it with this image?");
        return expected;
    }

    // The settings the window writes on a worker thread (the recent files) are on
    // disk. No write may run across a switch of user: a lock file taken by one user
    // and not removable by the other stays behind, and every later write of the
    // settings waits until it is old enough to count as stale.
    static void settingsWritten() { QThreadPool::globalInstance()->waitForDone(); }

    std::unique_ptr<TempDir> settings_;

private slots:
    // Each test keeps its settings in a folder of its own, and leaves no lock there.
    void init()
    {
        settings_ = std::make_unique<TempDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qPath(settings_->path()));
    }
    void cleanup()
    {
        settingsWritten();
        for (const auto& entry : fs::recursive_directory_iterator(settings_->path()))
            QVERIFY2(entry.path().extension() != ".lock", entry.path().c_str());
        settings_.reset();
    }

    void saveKeepsTheOldFileOrWritesTheNewOneWhole_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("full disk") << Fault::FullDisk;
        QTest::newRow("folder vanished after the load") << Fault::VanishedFolder;
        QTest::newRow("target is a folder") << Fault::FolderTarget;
        QTest::newRow("dangling symbolic link") << Fault::DanglingLink;
        QTest::newRow("hard-linked file") << Fault::HardLink;
        QTest::newRow("group-shared file saved by a member") << Fault::GroupShared;
        QTest::newRow("group-shared file in a folder the member cannot write to") << Fault::GroupSharedClosedFolder;
    }
    void saveKeepsTheOldFileOrWritesTheNewOneWhole()
    {
        QFETCH(Fault, fault);
        TempDir dir;
        std::unique_ptr<SmallDisk> disk;  // unmounted before the folder goes
        Scene scene;
        scene.load = dir / "card.rom";
        if (const std::string skip = arrange(fault, dir, disk, scene); !skip.empty())
            QSKIP(skip.c_str());
        if (!fs::exists(scene.load))
            spit(scene.load, BiosBuilder().balanced());

        EditorWindows app;
        app.main.file().loadFile(qPath(scene.load));
        QCOMPARE(app.image.byteCount(), 65536);
        app.main.clockTab->coreClockList->setCurrentIndex(215);
        emit app.main.clockTab->coreClockList->activated(215);  // 300 Mhz
        QVERIFY(app.image.hasUnsavedChanges());

        saveDespite(fault, app, scene, dir);
        if (QTest::currentTestFailed())
            return;
        checkTheOutcome(fault, app, scene, dir);
        if (QTest::currentTestFailed())
            return;
        checkWhatTheFileIs(fault, dir);
    }

    // Another program changed the file behind the window's back: Save asks before
    // replacing it, and only then.
    void saveAsksBeforeReplacingWhatAnotherProgramChanged_data()
    {
        QTest::addColumn<DiskChange>("change");
        QTest::addColumn<Saving>("saving");
        QTest::addColumn<int>("answer");  // -1: no question is expected
        QTest::newRow("unchanged: no question") << DiskChange::None << Saving::Save << -1;
        QTest::newRow("replaced by another editor, Cancel") << DiskChange::Replaced << Saving::Save << 1;
        QTest::newRow("replaced by another editor, Replace") << DiskChange::Replaced << Saving::Save << 0;
        QTest::newRow("written over, same inode, Cancel") << DiskChange::Rewritten << Saving::Save << 1;
        QTest::newRow("written over, same inode, Replace") << DiskChange::Rewritten << Saving::Save << 0;
        QTest::newRow("removed, Cancel") << DiskChange::Removed << Saving::Save << 1;
        QTest::newRow("removed, Save") << DiskChange::Removed << Saving::Save << 0;
        QTest::newRow("closing with Save, Cancel") << DiskChange::Replaced << Saving::CloseWithSave << 1;
        QTest::newRow("closing with Save, Replace") << DiskChange::Replaced << Saving::CloseWithSave << 0;
        QTest::newRow("Save As to another name: no question") << DiskChange::Replaced << Saving::SaveAsOther << -1;
    }
    void saveAsksBeforeReplacingWhatAnotherProgramChanged()
    {
        QFETCH(DiskChange, change);
        QFETCH(Saving, saving);
        QFETCH(int, answer);
        TempDir dir;
        const fs::path file = dir / "card.rom";
        spit(file, BiosBuilder().balanced());
        EditorWindows app;
        app.main.file().loadFile(qPath(file));
        app.main.clockTab->coreClockList->setCurrentIndex(215);
        emit app.main.clockTab->coreClockList->activated(215);  // 300 Mhz
        // A first save: the stamp taken after a save counts as well as the load's.
        app.main.saveCurrentAction->trigger();
        app.main.clockTab->coreClockList->setCurrentIndex(0);
        emit app.main.clockTab->coreClockList->activated(0);  // 85 Mhz
        const Bytes ours = checksummed(app.bytes());

        const Bytes theirs = BiosBuilder(change == DiskChange::Rewritten ? 32768 : 65536).at(0x100, {0xAB}).bytes();
        changeBehindTheWindow(change, dir, file, theirs);
        if (answer >= 0)
            app.fake.prompts.choices.push_back(answer);
        app.fake.prompts.saveAnswers.push_back(SaveAnswer::Save);
        saveBy(saving, app, dir);

        QCOMPARE(QStringList(app.fake.prompts.questions.begin(), app.fake.prompts.questions.end()),
                 questionsAbout(change, saving, answer));
        const bool replaced = answer == 0 || change == DiskChange::None;
        if (saving == Saving::SaveAsOther) {
            QCOMPARE(slurp(dir / "other.rom"), ours);
            QCOMPARE(slurp(file), theirs);
        } else if (replaced) {
            QCOMPARE(slurp(file), ours);
            QVERIFY(!app.image.hasUnsavedChanges());
        } else {
            if (change == DiskChange::Removed)
                QVERIFY(!fs::exists(file));
            else
                QCOMPARE(slurp(file), theirs);
            QVERIFY(app.image.hasUnsavedChanges());
            QCOMPARE(app.main.isVisible(), saving == Saving::CloseWithSave);  // the close was called off
        }
        // Once saved here, the next save asks nothing.
        app.fake.prompts.questions.clear();
        if (replaced || saving == Saving::SaveAsOther) {
            app.main.saveCurrentAction->trigger();
            QCOMPARE(app.fake.prompts.questions.size(), std::size_t{0});
        }
    }

    // Another program holds the file's lock (a command-line run editing it): the
    // save waits for it, and gives up with a message when it is held too long.
    void saveWaitsWhileAnotherProgramHoldsTheFile_data()
    {
        QTest::addColumn<bool>("letGo");
        QTest::newRow("let go while the save waits") << true;
        QTest::newRow("held past the limit") << false;
    }
    void saveWaitsWhileAnotherProgramHoldsTheFile()
    {
        QFETCH(bool, letGo);
        TempDir dir;
        const fs::path file = dir / "card.rom";
        const Bytes original = BiosBuilder().balanced();
        spit(file, original);
        EditorWindows app;
        app.main.file().loadFile(qPath(file));
        app.main.clockTab->coreClockList->setCurrentIndex(215);
        emit app.main.clockTab->coreClockList->activated(215);  // 300 Mhz
        const int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        const std::chrono::milliseconds usualWait = lockWaitLimit();
        if (!letGo)
            lockWaitLimit() = std::chrono::milliseconds(1);
        // Let go once the save has the file open too, waiting for the lock.
        std::thread other([&] {
            while (letGo && openCount(file) < 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (letGo)
                ::close(held);
        });
        app.main.saveCurrentAction->trigger();
        other.join();
        lockWaitLimit() = usualWait;
        if (letGo) {
            QCOMPARE(app.fake.messages.shown,
                     std::vector<std::string>{"File saved. The original is kept as card.rom.bak."});
            QCOMPARE(slurp(file), app.bytes());
            QVERIFY(!app.image.hasUnsavedChanges());
            return;
        }
        QCOMPARE(app.fake.messages.shown,
                 std::vector<std::string>{"Error cant save file: " + file.string() +
                                          "\nAnother program holds a lock on it and did not let go of it within 1 "
                                          "second. The file was left as it was."});
        QCOMPARE(slurp(file), original);
        QVERIFY(app.image.hasUnsavedChanges());
        ::close(held);
        app.main.saveCurrentAction->trigger();
        QCOMPARE(app.fake.messages.shown.back(), std::string("File saved. The original is kept as card.rom.bak."));
        QCOMPARE(slurp(file), app.bytes());
    }

    // A save in place that was killed left the old content beside the file: the
    // next open says so and offers it back.
    void openingAfterAnInterruptedSaveOffersTheOldContent_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Restore") << 0;
        QTest::newRow("Keep the File As It Is") << 1;
        QTest::newRow("Cancel") << 2;
    }
    void openingAfterAnInterruptedSaveOffersTheOldContent()
    {
        QFETCH(int, answer);
        TempDir dir;
        const InterruptedSave killed(dir);
        const fs::path& file = killed.file;
        const fs::path& copy = killed.copy;
        const Bytes& old = killed.old;
        const Bytes& torn = killed.torn;
        EditorWindows app;
        app.fake.prompts.choices.push_back(answer);
        app.main.file().loadFile(qPath(file));

        QCOMPARE(app.fake.prompts.questions, std::vector<QString>{killed.question()});
        QVERIFY(app.fake.messages.shown.empty());
        switch (answer) {
        case 0:
            QCOMPARE(slurp(file), old);
            QCOMPARE(app.bytes(), old);
            QVERIFY(!fs::exists(copy));
            break;
        case 1:
            QCOMPARE(slurp(file), torn);
            QCOMPARE(app.bytes(), torn);
            QVERIFY(!fs::exists(copy));
            break;
        default:
            QCOMPARE(slurp(file), torn);
            QCOMPARE(slurp(copy), old);
            QCOMPARE(app.image.byteCount(), 0);  // nothing was opened
            QVERIFY(app.main.file().currentFile().isEmpty());
            break;
        }
        QCOMPARE(temporaryFilesIn(dir.path()).size(), answer == 2 ? 1u : 0u);
    }

    // Restore on a full disk: the copy is the only old content there is, so it
    // stays, nothing is opened, and the next open offers it again.
    void restoreThatCannotWriteKeepsTheOldContentForTheNextOpen()
    {
        TempDir dir;
        const InterruptedSave killed(dir);
        EditorWindows app;
        app.fake.prompts.choices.push_back(0);  // Restore
        fileCalls().pwrite = [](int, const void*, std::size_t, off_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        app.main.file().loadFile(qPath(killed.file));
        fileCalls() = FileCalls{::read, ::pwrite, ::fsync};

        QCOMPARE(app.fake.messages.shown.size(), std::size_t{1});
        const QString said = QString::fromStdString(app.fake.messages.shown[0]);
        QVERIFY2(said.startsWith(QStringLiteral("No space left on device\n")), qPrintable(said));
        QVERIFY2(said.endsWith("\nThe copy " + qPath(killed.copy) + " was kept."), qPrintable(said));
        QCOMPARE(slurp(killed.copy), killed.old);
        QCOMPARE(slurp(killed.file), killed.torn);
        QCOMPARE(app.image.byteCount(), 0);  // nothing was opened
        QVERIFY(app.main.file().currentFile().isEmpty());

        app.fake.prompts.questions.clear();
        app.fake.prompts.choices.push_back(0);  // Restore, the disk no longer full
        app.main.file().loadFile(qPath(killed.file));
        QCOMPARE(app.fake.prompts.questions, std::vector<QString>{killed.question()});
        QCOMPARE(slurp(killed.file), killed.old);
        QCOMPARE(app.bytes(), killed.old);
        QVERIFY(!fs::exists(killed.copy));
    }
};

QTEST_MAIN(SaveFaultsTest)
#include "savefaults_test.moc"
