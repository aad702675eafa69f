/*
 * Runs the work on an async thread and waits up to progressShownAfter(). If the work is done by
 * then, get() rethrows any exception it threw and the call returns. Otherwise a modal progress
 * dialog and a 50 ms timer run a local event loop. Each tick either ends the loop once the work is
 * done, or turns the shared atomics into a value out of 1000. Cancel sets stop, so the work's next
 * progress call answers false.
 */
#include "mainwindow/longwork.h"

#include <atomic>
#include <cstdint>
#include <future>

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

namespace sorvane {

namespace {

constexpr int progressSteps = 1000;
constexpr std::chrono::milliseconds progressInterval{50};

bool isDone(std::future<void>& finished)
{
    return finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

std::chrono::milliseconds& progressShownAfter()
{
    static std::chrono::milliseconds after{500};
    return after;
}

void runWithProgress(QWidget* parent, const QString& label, const std::function<void(const Progress&)>& work)
{
    // Only atomics cross between the threads; the dialog reads them on a timer.
    std::atomic<std::int64_t> done{0};
    std::atomic<std::int64_t> total{-1};
    std::atomic<bool> stop{false};
    const Progress progress = [&](std::int64_t nowDone, std::int64_t nowTotal) {
        done = nowDone;
        total = nowTotal;
        return !stop.load();
    };
    std::future<void> finished = std::async(std::launch::async, [&] { work(progress); });
    if (finished.wait_for(progressShownAfter()) == std::future_status::ready) {
        finished.get();
        return;
    }

    QProgressDialog dialog(label, QStringLiteral("Cancel"), 0, progressSteps, parent);
    dialog.setWindowModality(Qt::ApplicationModal);  // no edit, no other load while the work runs
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&] {
        stop = true;
        dialog.setLabelText(QStringLiteral("Cancelling..."));
    });
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (isDone(finished)) {
            loop.quit();
            return;
        }
        const std::int64_t whole = total;
        // A file of the kernel's that reports no size: a busy bar.
        dialog.setMaximum(whole > 0 ? progressSteps : 0);
        // For example, 1,000,000 bytes done of 4,000,000 gives 1,000,000 * 1000 / 4,000,000 = 250,
        // a quarter of the bar.
        if (whole > 0)
            dialog.setValue(static_cast<int>(done * progressSteps / whole));
    });
    dialog.show();
    timer.start(progressInterval);
    loop.exec();
    // The loop quits only once the future is ready, so done, total and stop, which the work holds
    // by reference, outlive it; get() rethrows the work's exception here on the GUI thread.
    finished.get();
}

}  // namespace sorvane
