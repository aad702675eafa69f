#pragma once
// The main() of the benchmarks that drive real widgets: headless unless a
// platform is named, Qt's chatter of the headless platform filtered out, the
// settings of loads kept away from the user's, and the benchmarks' widgets
// destroyed before the application is.

#include <QApplication>
#include <QStandardPaths>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace sorvane::bench {

inline int runWidgetBenchmarks(int argc, char** argv, const std::function<void()>& destroyWidgets)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The headless platform warns at every raise(); the results would drown.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (!text.startsWith(QStringLiteral("This plugin does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    // The recent files of the loads go to a test folder, not the user's settings.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroyWidgets();
    return 0;
}

}  // namespace sorvane::bench
