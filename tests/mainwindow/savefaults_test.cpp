// Saving from the main window when the file system fails or the file is not a
// plain one: a full disk, a folder that vanished after the load, a target that is
// a folder, a dangling link, a hard-linked file and a group-shared file. A failed
// save leaves the old file byte for byte and tells why; a save written in place or
// through a link leaves the new content complete. No temporary file is ever left.

#include <QComboBox>
#include <QFile>
#include <QTest>

#include <filesystem>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "mainwindow/clocktab.h"
#include "support/biosbuilder.h"
#include "support/editorwindows.h"
#include "support/savefaults.h"

using namespace sorvane;
using namespace sorvane::test;
namespace fs = std::filesystem;

namespace {

enum class Fault { FullDisk, VanishedFolder, FolderTarget, DanglingLink, HardLink, GroupShared };

QString qPath(const fs::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.string())); }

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
        app.fake.dialogs.saveAnswers.push_back(FileChoice{qPath(scene.saveAs), 2});
        if (fs::exists(scene.saveAs))
            app.fake.prompts.choices.push_back(0);  // "... already exists. Do you want to replace it?" Replace
        app.main.saveAction->trigger();
    }

private slots:
    void saveKeepsTheOldFileOrWritesTheNewOneWhole_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("full disk") << Fault::FullDisk;
        QTest::newRow("folder vanished after the load") << Fault::VanishedFolder;
        QTest::newRow("target is a folder") << Fault::FolderTarget;
        QTest::newRow("dangling symbolic link") << Fault::DanglingLink;
        QTest::newRow("hard-linked file") << Fault::HardLink;
        QTest::newRow("group-shared file saved by a member") << Fault::GroupShared;
    }
    void saveKeepsTheOldFileOrWritesTheNewOneWhole()
    {
        QFETCH(Fault, fault);
        TempDir dir;
        std::unique_ptr<SmallDisk> disk;  // unmounted before the folder goes
        const Bytes image = BiosBuilder().balanced();
        const Bytes small = BiosBuilder(4096).bytes();
        Scene scene;
        scene.load = dir / "card.rom";
        switch (fault) {
        case Fault::FullDisk:
            // 48 KiB of disk with a 4 KiB file on it: the 64 KiB image cannot fit.
            disk = std::make_unique<SmallDisk>(dir / "disk", 48 * 1024);
            if (!disk->skipReason.empty())
                QSKIP(disk->skipReason.c_str());
            scene.saveAs = scene.watched = dir / "disk" / "old.rom";
            scene.old = small;
            spit(scene.watched, small);
            scene.message = "No space left on device\nThe file " + scene.saveAs.string() + " was left as it was.";
            break;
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
            spit(dir / "card.rom", image);
            fs::create_hard_link(dir / "card.rom", dir / "other.rom");
            scene.watched = dir / "other.rom";
            scene.saves = true;
            break;
        case Fault::GroupShared:
            if (::geteuid() != 0)
                QSKIP("saving as another user needs root");
            spit(dir / "card.rom", image);
            shareWithTheGroup(dir.path(), dir / "card.rom");
            scene.watched = dir / "card.rom";
            scene.saves = true;
            break;
        }
        if (!fs::exists(scene.load))
            spit(scene.load, image);

        EditorWindows app;
        app.main.loadFile(qPath(scene.load));
        QCOMPARE(app.image.byteCount(), 65536);
        app.main.clockTab->coreClockList->setCurrentIndex(215);
        emit app.main.clockTab->coreClockList->activated(215);  // 300 Mhz
        QVERIFY(app.image.hasUnsavedChanges());

        if (fault == Fault::VanishedFolder)
            fs::remove_all(dir / "gone");
        if (fault == Fault::GroupShared) {
            // Only the effective IDs change, so the test can switch back.
            QCOMPARE(::setegid(sharingGroup), 0);
            QCOMPARE(::seteuid(groupMember), 0);
        }
        save(app, scene);
        if (fault == Fault::GroupShared) {
            QCOMPARE(::seteuid(0), 0);
            QCOMPARE(::setegid(0), 0);
        }

        QCOMPARE(app.fake.messages.shown.size(), 1u);
        QCOMPARE(QString::fromStdString(app.fake.messages.shown[0]),
                 QString::fromStdString(scene.saves ? "File saved." : scene.message));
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

        // What the file is stays what it was.
        switch (fault) {
        case Fault::DanglingLink: QVERIFY(fs::is_symlink(dir / "link.rom")); break;
        case Fault::HardLink:
            QCOMPARE(statOf(dir / "card.rom").st_ino, statOf(dir / "other.rom").st_ino);
            break;
        case Fault::GroupShared: {
            const struct stat st = statOf(dir / "card.rom");
            QCOMPARE(st.st_uid, uid_t{0});
            QCOMPARE(st.st_gid, sharingGroup);
            QCOMPARE(st.st_mode & 07777, mode_t{0664});
            break;
        }
        default: break;
        }
    }
};

QTEST_MAIN(SaveFaultsTest)
#include "savefaults_test.moc"
