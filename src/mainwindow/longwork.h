#pragma once
// Reading or writing a file that may take a while: the work runs on a worker
// thread while the GUI thread waits. Work that ends within half a second shows
// nothing; longer work shows a modal progress dialog with Cancel, and the windows
// keep drawing meanwhile. The caller touches its results only once this returns,
// on the GUI thread.

#include <chrono>
#include <functional>

#include <QString>

#include "image/fileio.h"

class QWidget;

namespace sorvane {

// How long work runs before its progress dialog shows: half a second. Tests set
// it, so that whether a dialog shows never depends on the machine's speed.
std::chrono::milliseconds& progressShownAfter();

// Runs work(progress) to its end. Cancel makes progress answer false, so the
// core stops and reports a cancelled read or save. An exception of the work is
// thrown again here.
void runWithProgress(QWidget* parent, const QString& label, const std::function<void(const Progress&)>& work);

}  // namespace sorvane
