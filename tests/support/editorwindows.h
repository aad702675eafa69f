#pragma once
// The editor's two windows wired together as the program wires them, with
// services that answer in place of the user, and the gestures tests need.

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <vector>

#include "hexview/hexwindow.h"
#include "image/bytestore.h"
#include "mainwindow/mainwindow.h"
#include "support/fakeservices.h"

namespace sorvane::test {

struct EditorWindows {
    FakeServices fake;
    ByteStore image;
    MainWindow main{image, fake.services};
    HexWindow hex{image, fake.clipboard, fake.messages};
    EditorWindows() { main.attachHexWindow(hex); }

    std::vector<std::uint8_t> bytes() const { return {image.bytes().begin(), image.bytes().end()}; }
};

// Drags files from a file manager and drops them on `target`; true when the
// window took the drag.
inline bool dropFiles(QWidget& target, const QStringList& paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    return true;
}

}  // namespace sorvane::test
