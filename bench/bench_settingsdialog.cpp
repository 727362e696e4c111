// The first opening of a window's settings dialog builds the language list
// (a look at the installed translations for every language Qt knows) and the
// nine pages: prints its time, the language list's share, and what a later
// opening and a second window's first opening cost. Goal: under 300 ms.

#include "applicationservices.h"
#include "languagelist.h"
#include "myregistry.h"
#include "qmrapplication.h"
#include "settings.h"
#include "settingsdialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    setApplicationFolder(folder.path());
    // A program translation for one language, as an installation has them.
    QDir(folder.path()).mkpath(QStringLiteral("tr/German"));
    presetSettingsStorage(StorageMode::NoSettings);
    QMRApplication::initKeyActions();
    Settings settings;

    QElapsedTimer total;
    total.start();
    QElapsedTimer part;
    part.start();
    const int languages = languageListItems().size();
    const double listTime = milliseconds(part);
    auto first = std::make_unique<SettingsDialog>(&settings, nullptr, true);
    first->loadAllPages();
    const double firstTime = milliseconds(total);

    part.restart();
    first->loadAllPages();
    const double reopenTime = milliseconds(part);

    part.restart();
    SettingsDialog second(&settings, nullptr, true);
    second.loadAllPages();
    const double secondWindowTime = milliseconds(part);

    std::printf("first opening of the settings dialog: %.1f ms (goal 300 ms)\n", firstTime);
    std::printf("  of which the language list (%d items): %.1f ms\n", languages, listTime);
    std::printf("opening again (pages refilled): %.1f ms\n", reopenTime);
    std::printf("first opening in a second window (list built once per process): %.1f ms, %.2f x the first\n",
                secondWindowTime, secondWindowTime / firstTime);
    return 0;
}
