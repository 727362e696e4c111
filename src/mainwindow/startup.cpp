#include "startup.h"

#include "qmr.h"
#include "qmrapplication.h"
#include "sessionsignals.h"
#include "singleinstance.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

const char singleInstanceId[] = "Single Quillmere 4";

namespace {

const char pluginFolderName[] = "/plugins";

void printLine(const QString &text, FILE *stream)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void printNoWindowNotice()
{
    std::fputs("Quillmere cannot be opened yet: its main window is not built.\n"
               "What can be tried now:\n"
               "  sh tools/test.sh                                  every test of the document and its file\n"
               "  build/bench/bench_datafile                        load and save 100,000 themes\n"
               "  build/bench/bench_datafile notes.qmr [out.txt]    load a data file, write its only-text export\n",
               stdout);
    std::fflush(stdout);
}

// Qt maps the interface to the screen's pixels; the face rate, measured on
// the font in those device-independent pixels, scales only what the user's
// font size or coefficient asks for, so nothing is scaled twice.
void useHighDpiScaling()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

// The text goes to standard output as well, so that it reaches a terminal
// and a start without a display.
int showUsage(char *program)
{
    printLine(usageText(), stdout);
    if (!hasDisplay())
        return 0;
    useHighDpiScaling();
    int argc = 1;
    char *argv[] = {program, nullptr};
    QMRApplication app(argc, argv);
    QMessageBox::about(nullptr, usageTitle(), usageText());
    return 0;
}

// Qt loads styles, image formats and more from the folders of its library
// path: a folder that others can write to would run their code.
void addPluginFolder(QMRApplication &app)
{
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1String(pluginFolderName);
    if (!QFileInfo(folder).isDir())
        return;
    if (isFolderOfThisUserOnly(folder))
        QCoreApplication::addLibraryPath(folder);
    else
        app.addStartupError(
            QMRApplication::tr("Other users can change the folder %1: its plug-ins are not loaded").arg(folder));
}

} // namespace

QStringList commandLineArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    return arguments;
}

bool isUsageRequest(const QStringList &arguments)
{
    return arguments.size() == 1
           && (arguments.first() == QLatin1String("/?") || arguments.first() == QLatin1String("--help"));
}

QString usageTitle()
{
    return QMRApplication::tr("Usage of command line");
}

QString usageText()
{
    return QMRApplication::tr("quillmere [<datafile[.qmr]>] [proxy=[<user>[:<password>]@]<host>[:<port>|80]]");
}

QStringList singleInstanceMessage(const QStringList &arguments)
{
    QStringList message;
    for (int i = arguments.size() - 1; i >= 0; --i) {
        const QString &argument = arguments.at(i);
        message.append(isProxyArgument(argument) ? argument : absoluteStartPath(argument));
    }
    return message;
}

bool hasDisplay()
{
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        return x11 || wayland;
    // Qt tries the platforms of a list in turn.
    const QStringList names = platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        if (name.startsWith(QLatin1String("xcb")) ? x11 : name.startsWith(QLatin1String("wayland")) ? wayland : true)
            return true;
    }
    return false;
}

bool isFolderOfThisUserOnly(const QString &path)
{
    QString current = QFileInfo(path).canonicalFilePath();
    if (current.isEmpty())
        return false;
    for (bool first = true;; first = false) {
        struct stat status{};
        if (::stat(QFile::encodeName(current).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
            return false;
        if (status.st_uid != geteuid() && status.st_uid != 0)
            return false;
        const bool othersMayWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        // In a sticky folder no one can move away or replace what is not theirs.
        if (othersMayWrite && (first || (status.st_mode & S_ISVTX) == 0))
            return false;
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            return true;
        current = parent;
    }
}

int runProgram(int argc, char **argv)
{
    const QStringList arguments = commandLineArguments(argc, argv);
    char *program = argc > 0 ? argv[0] : nullptr;
    if (isUsageRequest(arguments))
        return showUsage(program);

    // A later start needs neither a display nor the settings: it only hands its files on.
    SingleInstance instance(QString::fromLatin1(singleInstanceId));
    const SingleInstance::Role role = instance.claim();
    if (role == SingleInstance::Role::Secondary)
        return instance.sendMessage(singleInstanceMessage(arguments), singleInstanceTimeoutMs) ? 0 : 1;

    if (!QMRApplication::hasMainWindowFactory()) {
        printNoWindowNotice();
        return 0;
    }
    if (!hasDisplay()) {
        printLine(QMRApplication::tr("Quillmere needs a display: neither DISPLAY, WAYLAND_DISPLAY nor "
                                     "QT_QPA_PLATFORM is set."),
                  stderr);
        return 1;
    }

    useHighDpiScaling();
    // The command line is the program's own: a file may be named like a Qt option.
    int qtArgc = 1;
    char *qtArgv[] = {program, nullptr};
    QMRApplication app(qtArgc, qtArgv);
    // The desktop finds the menu entry, and with it the icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmere"));
    addPluginFolder(app);
    if (role == SingleInstance::Role::Unavailable)
        app.addStartupError(instance.errorString());
    else if (!instance.listen())
        app.addStartupError(QMRApplication::tr("Later starts cannot reach this one: %1").arg(instance.errorString()));
    app.setSingleInstance(&instance);
    app.init();
    // Before the windows load their files: a crash or a signal during a load finds them in place.
    installSafetyHandlers(app);
    app.openStartWindows(arguments);
    debugTrace(QStringLiteral("start"));
    app.exec();
    app.setSingleInstance(nullptr);
    instance.stopListening();
    return 0;
}
