// With the debug log off a trace must cost no more than its line number:
// prints what a call of each kind costs and its ratio to a bare debugLog.

#include "applicationservices.h"
#include "debuglog.h"
#include "myregistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
    return 0;
}
