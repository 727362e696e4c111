// With the debug log off a trace must cost no more than its line number:
// prints what a call of each kind costs and its ratio to a bare debugLog.
// Then the log window with 300,000 lines: its view set at once, and each
// further line appended to the shown window, which must not cost the time of
// the whole log.

#include "applicationservices.h"
#include "debuglog.h"
#include "editorservices.h"
#include "headless.h"
#include "keyaction.h"
#include "logdialog.h"
#include "myregistry.h"
#include "richtexteditbase.h"
#include "texteditorservices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int calls = 5000000;

double nanosecondsPerCall(const std::function<void()> &call)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        call();
    return double(timer.nsecsElapsed()) / calls;
}

void logWindowBenchmarks()
{
    const int lines = 300000;
    const int further = 200;
    QString html;
    html.reserve(lines * 80);
    for (int i = 0; i < lines; ++i)
        html += QStringLiteral("<p style=\"margin-top:0px; margin-bottom:0px;\">12:34:56 MainWindow line %1</p>").arg(i);
    LogDialog log(QStringLiteral("System log"), nullptr, QString(), -1, -1, QString());
    log.show();
    QCoreApplication::processEvents();
    // What a line cost when each one set the whole view again.
    QElapsedTimer timer;
    timer.start();
    log.editBox()->setText(html, true);
    QCoreApplication::processEvents();
    std::printf("log window, the view of %d lines set at once: %.0f ms\n", lines, timer.nsecsElapsed() / 1e6);

    std::vector<double> times;
    for (int i = 0; i < further; ++i) {
        timer.start();
        log.appendMessage(QStringLiteral("12:34:57\tMainWindow\tWarning\tone more line %1").arg(i), 2);
        QCoreApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("log window of %d lines, one more line shown: median %.2f ms, p99 %.2f ms\n", lines,
                times[times.size() / 2], times[times.size() * 99 / 100]);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Headless::ClosedBoxes boxes;
    setMessagePresenter(&boxes);
    QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    setApplicationFolder(folder.path());
    presetSettingsStorage(StorageMode::NoSettings);
    setDebugLogActive(false);

    const QString text = QStringLiteral("UndoRedo::pushAction InsertQI 12345");
    const double baseline = nanosecondsPerCall([&] { debugLog(text); });
    const struct
    {
        const char *name;
        std::function<void()> call;
    } cases[] = {
        {"debugTrace", [&] { debugTrace(text); }},
        {"logError", [&] { logError(text); }},
        {"logWarning", [&] { logWarning(text); }},
        {"logOracle", [&] { logOracle(text); }},
    };
    std::printf("debugLog, log off: %.1f ns per call\n", baseline);
    for (const auto &c : cases) {
        const double cost = nanosecondsPerCall(c.call);
        std::printf("%s, log off: %.1f ns per call, %.2f x debugLog\n", c.name, cost, cost / baseline);
    }

    // The log window as the program makes it: its view is the rich editor.
    setEditorServices(textEditorServices());
    registerAllKeyActions();
    logWindowBenchmarks();
    return 0;
}
