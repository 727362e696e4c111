// A program for the tests that end a process the hard way: it runs the real
// save, side-file, crash-save and close code over a real document, as a main
// window would, and writes what it did for the test that started it.
//
// QMR_SAFETY_MODE says what it does:
//   kill-loop  opens the document named by the argument, prints "loaded",
//              then edits and saves it in a loop, printing "saved N" after
//              each save; N goes on from the marker theme's "iteration N".
//   crash      opens the document, opens its encrypted branch (password
//              "pw"), edits it, opens a Leaf window on a theme of that
//              branch and one on another theme, prepares the crash copy with
//              the crash handlers installed, prints "ready <emergency file>"
//              and waits; QMR_HOST_CRASH "fault" or "abort" makes it crash
//              by itself afterwards.
//   unset      the real start-up (runProgram) with main windows over the
//              document of the command line; QMR_HOST_EDIT is written into
//              the first theme after the load, and "ready <emergency file>"
//              goes to the host log.

#include "applicationwindow.h"
#include "crashsave.h"
#include "hostlog.h"
#include "qmrapplication.h"
#include "safetywindow.h"
#include "sessionsignals.h"
#include "startup.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>

namespace {

using HostLog::writeLine;
using SafetyTest::SafetyWindow;
using SafetyTest::topLevelTheme;

const char markerName[] = "Marker";
const char markerPrefix[] = "iteration ";

void print(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// The first theme that is not the Trash.
QuillItem *firstTheme(QuillData &doc)
{
    for (QuillItem *theme = doc.root()->firstChild(); theme; theme = theme->nextSibling()) {
        if (theme != doc.trashItem())
            return theme;
    }
    return nullptr;
}

int killLoop(const QString &path)
{
    SafetyWindow window;
    if (window.file.load(path, 0, true) != Loaded)
        return 2;
    window.sideFiles.choose(window.file.path());
    QuillItem *marker = topLevelTheme(*window.doc, QLatin1String(markerName));
    if (!marker)
        return 3;
    const QString last = marker->getText(QuillItem::colText);
    int iteration = last.mid(int(qstrlen(markerPrefix))).toInt();
    QList<QuillItem *> themes;
    for (QuillItem *theme = window.doc->root()->firstChild(); theme; theme = theme->nextInBranch(window.doc->root()))
        themes.append(theme);
    print("loaded");
    for (;;) {
        ++iteration;
        window.edit(marker, QLatin1String(markerPrefix) + QString::number(iteration));
        QuillItem *other = themes.at((iteration * 7919) % themes.size());
        if (other != marker && other != window.doc->trashItem())
            window.edit(other, QStringLiteral("edited in iteration %1").arg(iteration));
        if (window.file.save() != DocumentFile::Outcome::Saved)
            return 4;
        print("saved " + QByteArray::number(iteration));
    }
}

int crashWait(const QString &path)
{
    CrashSave::installHandlers();
    QuillData::setPasswordQuestion([](bool, const QString &, QWidget *) { return QStringLiteral("pw"); });
    SafetyWindow window;
    if (window.file.load(path, 0, true) != Loaded)
        return 2;
    window.sideFiles.choose(window.file.path());
    QuillItem *secret = topLevelTheme(*window.doc, QStringLiteral("Secret"));
    QuillItem *theme = topLevelTheme(*window.doc, QStringLiteral("Theme"));
    if (!secret || !theme || !window.doc->openCodedBranch(secret) || !secret->firstChild())
        return 3;
    window.edit(theme, QStringLiteral("changed before the crash"));
    window.edit(secret->firstChild(), QStringLiteral("SECRET-EDITED"));
    window.leaves = {{secret->firstChild(), QStringLiteral("SECRET-LEAF")}, {theme, QStringLiteral("leaf text")}};
    window.sideFiles.prepareCrashSave();
    print("ready " + QFile::encodeName(window.sideFiles.emergencyPath()));
    const QByteArray crash = qgetenv("QMR_HOST_CRASH");
    if (crash == "fault") {
        QTimer::singleShot(0, [] {
            // A page that may not be written: a real fault, of the kind a
            // damaged pointer gives, that no sanitizer takes for its own.
            void *page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int *>(page) = 1;
        });
    } else if (crash == "abort") {
        QTimer::singleShot(0, [] { std::abort(); });
    }
    return QApplication::exec();
}

// A main window of the real start-up over the real units.
class HostWindow : public SafetyWindow, public ApplicationWindow, public SessionEndWindow
{
public:
    HostWindow(const QString &fileName, int loadFlags)
        : m_startFile(fileName)
        , m_loadFlags(loadFlags)
    {
        settings.setIValue(sidmnAutosave, 1);
    }

    QString dataFilePath() const override { return file.path(); }
    QWidget *widget() override { return this; }
    void showWindow() override
    {
        show();
        if (!m_startFile.isEmpty())
            file.load(m_startFile, m_loadFlags, true);
        sideFiles.choose(file.path());
        sideFiles.startCountdown();
        const QString edit = qEnvironmentVariable("QMR_HOST_EDIT");
        if (QuillItem *theme = firstTheme(*doc); theme && !edit.isEmpty())
            this->edit(theme, edit);
        writeLine(QStringLiteral("ready ") + sideFiles.emergencyPath());
    }
    void nextSecond() override { sideFiles.nextSecond(); }
    void updateActionIcons() override {}
    Settings *windowSettings() override { return &settings; }
    bool tryCloseWindow() override { return closeCheck.canCloseDocument() && close(); }
    void menuToggle() override {}

    bool isSessionEndDeferred() const override { return isBusyForClose() || sideFiles.gate().isAutosaveRunning(); }
    void endSession() override
    {
        closeCheck.closeForSessionEnd();
        writeLine(QStringLiteral("ended ") + file.path());
        qmrApp()->removeMainWindow(this);
        hide();
    }

private:
    QString m_startFile;
    int m_loadFlags;
};

} // namespace

int main(int argc, char **argv)
{
    static HostLog::RecordingPresenter presenter;
    setMessagePresenter(&presenter);
    const QByteArray mode = qgetenv("QMR_SAFETY_MODE");
    if (mode.isEmpty()) {
        QMRApplication::setMainWindowFactory(
            [](const QString &fileName, int loadFlags, QWidget *, const char *, Qt::WindowFlags) {
                return new HostWindow(fileName, loadFlags);
            });
        return runProgram(argc, argv);
    }
    QApplication app(argc, argv);
    const QString path = argc > 1 ? QFile::decodeName(argv[1]) : QString();
    if (mode == "kill-loop")
        return killLoop(path);
    if (mode == "crash")
        return crashWait(path);
    return 1;
}
