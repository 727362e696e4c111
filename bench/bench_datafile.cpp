// Loading and saving a data file of 100,000 themes (plain and rich texts,
// marks and links, four levels deep, about 50 MB), each timed against merely
// reading the file's bytes and decoding them to a QString, with the peak
// memory of each step; then the same for a flat tree of 100,000 siblings.
//
// With the path of an existing data file (and optionally an output path) it
// instead loads that file and writes its only-text export, as one process,
// so that it can be compared with other programs on the same notes.
//
// Every document is made as a main window's is, with its settings: it has a
// Trash and a companion for the system themes, and reads a file's settings
// theme, so that the figures and the export are what a user gets.

#include "benchdocument.h"
#include "datafileformat.h"
#include "diagnostics.h"
#include "headless.h"
#include "myregistry.h"
#include "quilldata.h"
#include "quillitem.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextCodec>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Bench::countThemes;
using Bench::Generator;
using Bench::PeakMemory;
using Bench::statusKb;
using Bench::WindowDocument;

struct Figures
{
    double fileMb = 0;
    double readDecodeMs = 0;
    double saveMs = 0;
    double saveMb = 0;
    double loadMs = 0;
    double loadMb = 0;
    int loadedThemes = 0;
};

double readAndDecodeMs(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    const QString text = QTextCodec::codecForName(defaultDataCodecName)->toUnicode(bytes);
    const double ms = timer.nsecsElapsed() / 1e6;
    return text.isEmpty() ? -1 : ms;
}

Figures measure(const QString &path, bool flatTree)
{
    Figures figures;
    {
        WindowDocument made;
        QuillData *document = made.document.get();
        Generator generator(*document);
        if (flatTree)
            generator.flat(document->root());
        else
            generator.balanced(document->root(), 0);
        QElapsedTimer timer;
        PeakMemory peak;
        timer.start();
        if (document->saveDataToFile(path, 0) != WriteDone)
            std::fprintf(stderr, "the save reported an error\n");
        figures.saveMs = timer.nsecsElapsed() / 1e6;
        figures.saveMb = peak.growthMb();
    }
    figures.fileMb = QFileInfo(path).size() / (1024.0 * 1024.0);
    // Twice: the first read warms the page cache that the load will find warm too.
    readAndDecodeMs(path);
    figures.readDecodeMs = readAndDecodeMs(path);
    {
        WindowDocument loaded;
        QuillData *document = loaded.document.get();
        QElapsedTimer timer;
        PeakMemory peak;
        timer.start();
        if (document->loadData(path, nullptr, 0, nullptr, nullptr, true) != Loaded)
            std::fprintf(stderr, "the load failed\n");
        figures.loadMs = timer.nsecsElapsed() / 1e6;
        figures.loadMb = peak.growthMb();
        figures.loadedThemes = countThemes(document->root());
    }
    return figures;
}

void print(const char *title, const Figures &f)
{
    std::printf("%s: %d themes, file %.1f MB, read and decode %.0f ms\n", title, f.loadedThemes, f.fileMb,
                f.readDecodeMs);
    std::printf("  load %8.0f ms  (%.2f x read and decode)  peak memory +%.0f MB (%.2f x file)\n", f.loadMs,
                f.loadMs / f.readDecodeMs, f.loadMb, f.loadMb / f.fileMb);
    std::printf("  save %8.0f ms  (%.2f x read and decode)  peak memory +%.0f MB (%.2f x file)\n", f.saveMs,
                f.saveMs / f.readDecodeMs, f.saveMb, f.saveMb / f.fileMb);
}

// Load an existing file and write its only-text export: the whole job of one process.
int exportOnlyText(const QString &path, const QString &output, const QElapsedTimer &sinceStart)
{
    WindowDocument made;
    QuillData &document = *made.document;
    QElapsedTimer timer;
    timer.start();
    const int loaded = document.loadData(path, nullptr, 0, nullptr, nullptr, true);
    const double loadMs = timer.nsecsElapsed() / 1e6;
    if (loaded != Loaded && loaded != LoadedOldFormat) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(path));
        return 1;
    }
    timer.start();
    const int written = document.saveDataToFile(output, WriteOnlyText);
    const double exportMs = timer.nsecsElapsed() / 1e6;
    const int themes = countThemes(document.root());
    std::printf("%s: %d themes, %.1f MB\n", qPrintable(path), themes, QFileInfo(path).size() / (1024.0 * 1024.0));
    std::printf("  load %.0f ms, only-text export %.0f ms to %s (%.1f MB)%s\n", loadMs, exportMs,
                qPrintable(output), QFileInfo(output).size() / (1024.0 * 1024.0),
                written == WriteDone || written == WriteReferencesBit ? "" : " with errors");
    std::printf("  the whole process %.0f ms, peak memory %.0f MB\n", sinceStart.nsecsElapsed() / 1e6,
                statusKb("VmHWM") / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    // A main window's document needs widgets, but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const Bench::QuietRun quiet;

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        const QString output = arguments.size() > 2 ? arguments.at(2) : QDir::temp().filePath(QStringLiteral("only-text.txt"));
        return exportOnlyText(arguments.at(1), output, sinceStart);
    }

    QTemporaryDir folder;
    const Figures balanced = measure(folder.filePath(QStringLiteral("balanced.qmr")), false);
    print("balanced tree (10 x 10 x 10 x 100)", balanced);
    const Figures flat = measure(folder.filePath(QStringLiteral("flat.qmr")), true);
    print("flat tree (100,000 siblings)", flat);
    std::printf("flat / balanced: load %.2f, save %.2f\n", flat.loadMs / balanced.loadMs, flat.saveMs / balanced.saveMs);
    std::printf("targets: load and save within 4 x read and decode, peak memory within 4 x file, flat within 2 x "
                "balanced\n");
    return 0;
}
