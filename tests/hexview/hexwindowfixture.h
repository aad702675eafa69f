#pragma once
// What the hex window's widget tests share: the window over a made-up image with
// its services and the main window's link to it, the program's two windows with a
// file loaded, and what the window shows.

#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string_view>
#include <vector>

#include "fakes.h"
#include "hexview/hexlink.h"
#include "hexview/hexwindow.h"
#include "hexview/valueinspectorview.h"
#include "support/biosbuilder.h"
#include "support/editorwindows.h"

namespace sorvane::test {

// The window the user works in: it has the keyboard.
inline void activate(QWidget& window)
{
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// The program's two windows with an image loaded from a file, the hex window
// shown and in use.
struct Program : EditorWindows {
    QTemporaryDir dir;
    QString write(const QString& name, const Bytes& bytes)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return file.fileName();
    }
    Program()
    {
        main.file().loadFile(write("first.rom", BiosBuilder().balanced()));
        main.show();
        main.hexViewAction->trigger();
        activate(hex);
        hex.hexEditor->setFocus();
    }
};

// The hex window over an image of counting bytes, its services recording what
// it shows and copies, and the link the main window keeps to it.
class HexWindowFixture {
protected:
    ByteStore image_;
    RecordingMessages messages_;
    RecordingClipboard clipboard_;
    std::unique_ptr<QWidget> main_;
    std::unique_ptr<HexWindow> form_;
    std::unique_ptr<HexLink> link_;

    // Each case starts from the settings of a first session.
    void startAsAFirstSession() { QSettings().remove(QStringLiteral("hexWindow")); }

    void closeWindows()
    {
        link_.reset();
        form_.reset();
        main_.reset();
        messages_.shown.clear();
        clipboard_.texts.clear();
        image_.setInsertMode(false);
    }

    // The hex window over an image of n counting bytes; shown and enabled unless hidden.
    HexWindow& makeWindow(Pos n, bool shown = true)
    {
        fillImage(image_, n);
        main_ = std::make_unique<QWidget>();
        form_ = std::make_unique<HexWindow>(image_, clipboard_, messages_);
        link_ = std::make_unique<HexLink>(*form_, *main_, image_, messages_);
        if (shown) {
            main_->show();
            form_->hexEditor->setEnabled(true);
            form_->show();
            if (!QTest::qWaitForWindowExposed(form_.get()))
                qWarning("hex window not exposed");
        }
        return *form_;
    }

    QString bar() const { return form_->statusBar->currentMessage(); }

    // The image's bytes that the window draws as marked by `marked`.
    std::vector<Pos> markedBytes(const HexWindow& form, bool (HexWindow::*marked)(Pos) const) const
    {
        std::vector<Pos> bytes;
        for (Pos p = 0; p < image_.byteCount(); ++p)
            if ((form.*marked)(p))
                bytes.push_back(p);
        return bytes;
    }

    // What the inspector shows in the row of a reading ("16-bit LE"), unsigned or signed.
    QString reading(std::string_view name, bool isSigned = false) const
    {
        for (std::size_t i = 0; i < numberReadings.size(); ++i)
            if (numberReadings[i].name == name)
                return (isSigned ? form_->inspector->signedLabels[i] : form_->inspector->unsignedLabels[i])->text();
        return QStringLiteral("no such reading");
    }
};

}  // namespace sorvane::test
