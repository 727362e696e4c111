// Loading and saving a data file of 100,000 themes (plain and rich texts,
// marks and links, four levels deep, about 50 MB), and the same for a flat
// tree of 100,000 siblings. Every figure is a ratio measured in this run:
// - the load against merely reading the file's bytes and decoding them;
// - the save against merely encoding the same text and writing its bytes as
//   a save writes a file (a new file beside it, synced and renamed);
// - the peak memory of a load in a fresh process against the file's size;
// - load plus only-text export, as one whole process, against the same job of
//   an earlier build (--base, the path of that build's bench_datafile);
// - the flat tree against the balanced one, for each of these.
// Each timing is the best of several rounds (the machine may be shared); the
// median is printed beside it, so that the spread shows.
//
// With the path of an existing data file (and optionally an output path) it
// instead loads that file and writes its only-text export, as one process,
// so that it can be compared with other programs, or other builds, on the
// same notes.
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
#include "savedfile.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Bench::countThemes;
using Bench::Generator;
using Bench::PeakMemory;
using Bench::statusKb;
using Bench::WindowDocument;

const int rounds = 5;
const int processRounds = 5;
const double loadGoal = 2.5;
const double saveGoal = 2.5;
const double memoryGoal = 3.0;
const double exportGoal = 0.5;
const double shapeGoal = 1.5;

// The best and the median of the rounds of one figure.
struct Timing
{
    double best = -1;
    double median = -1;
};

Timing summary(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? Timing() : Timing{ms.front(), ms[ms.size() / 2]};
}

Timing timed(int count, const std::function<double()> &round)
{
    std::vector<double> ms;
    for (int i = 0; i < count; ++i)
        ms.push_back(round());
    return summary(ms);
}

double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

QTextCodec *dataCodec()
{
    return QTextCodec::codecForName(defaultDataCodecName);
}

double readAndDecodeMs(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    const QString text = dataCodec()->toUnicode(bytes);
    const double ms = elapsedMs(timer);
    return text.isEmpty() ? -1 : ms;
}

// The same bytes as the save wrote, from their text: encoded, and written as
// the save writes a file, so that only the work of the save itself differs.
double encodeAndWriteMs(const QString &text, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const QByteArray bytes = dataCodec()->fromUnicode(text);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return -1;
    syncFolderOf(path);
    return elapsedMs(timer);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Figures
{
    double fileMb = 0;
    int themes = 0;
    Timing readDecode;
    Timing load;
    Timing encodeWrite;
    Timing save;
    double loadPeakMb = -1;
    double loadKeptMb = -1;
    Timing process;
    Timing baseProcess;
    bool sameExport = true;
};

void makeDocument(QuillData *document, bool flatTree)
{
    Generator generator(*document);
    if (flatTree)
        generator.flat(document->root());
    else
        generator.balanced(document->root(), 0);
}

// Runs a program to its end; its wall time in ms, or -1 when it failed.
double processMs(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return -1;
    }
    const double ms = elapsedMs(timer);
    if (output)
        *output = process.readAllStandardOutput();
    return ms;
}

// The growth of memory over a load in a fresh process of this program, at
// its peak and after the load, in MB.
void freshLoadMemory(const QString &path, double *peakMb, double *keptMb)
{
    QByteArray output;
    if (processMs(QCoreApplication::applicationFilePath(), {QStringLiteral("--load-peak"), path}, &output) < 0)
        return;
    const QList<QByteArray> figures = output.trimmed().split(' ');
    *peakMb = figures.value(0).toDouble() / 1024.0;
    *keptMb = figures.value(1).toDouble() / 1024.0;
}

Figures measure(const QString &folder, const QString &name, bool flatTree, const QString &base)
{
    Figures figures;
    const QString path = QDir(folder).filePath(name + QStringLiteral(".qmr"));
    {
        WindowDocument made;
        QuillData *document = made.document.get();
        makeDocument(document, flatTree);
        figures.save = timed(rounds, [&]() {
            QElapsedTimer timer;
            timer.start();
            if (document->saveDataToFile(path, 0) != WriteDone)
                std::fprintf(stderr, "the save reported an error\n");
            return elapsedMs(timer);
        });
    }
    figures.fileMb = QFileInfo(path).size() / (1024.0 * 1024.0);
    {
        const QString text = dataCodec()->toUnicode(fileBytes(path));
        const QString copy = QDir(folder).filePath(name + QStringLiteral("-copy.qmr"));
        figures.encodeWrite = timed(rounds, [&]() { return encodeAndWriteMs(text, copy); });
        if (fileBytes(copy) != fileBytes(path))
            std::fprintf(stderr, "the written copy differs from the saved file\n");
        QFile::remove(copy);
    }
    // The first read warms the page cache that the loads find warm too.
    readAndDecodeMs(path);
    figures.readDecode = timed(rounds, [&]() { return readAndDecodeMs(path); });
    figures.load = timed(rounds, [&]() {
        WindowDocument loaded;
        QuillData *document = loaded.document.get();
        QElapsedTimer timer;
        timer.start();
        if (document->loadData(path, nullptr, 0, nullptr, nullptr, true) != Loaded)
            std::fprintf(stderr, "the load failed\n");
        const double ms = elapsedMs(timer);
        figures.themes = countThemes(document->root());
        return ms;
    });
    freshLoadMemory(path, &figures.loadPeakMb, &figures.loadKeptMb);

    // The whole job of one process: start, load, only-text export, end.
    const QString own = QCoreApplication::applicationFilePath();
    const QString ownExport = QDir(folder).filePath(name + QStringLiteral("-own.txt"));
    const QString baseExport = QDir(folder).filePath(name + QStringLiteral("-base.txt"));
    std::vector<double> ownMs;
    std::vector<double> baseMs;
    // In turns, so that a busy moment of the machine falls on both alike.
    for (int i = 0; i < processRounds; ++i) {
        ownMs.push_back(processMs(own, {path, ownExport}));
        if (!base.isEmpty())
            baseMs.push_back(processMs(base, {path, baseExport}));
    }
    figures.process = summary(ownMs);
    figures.baseProcess = summary(baseMs);
    if (!base.isEmpty())
        figures.sameExport = fileBytes(ownExport) == fileBytes(baseExport);
    QFile::remove(ownExport);
    QFile::remove(baseExport);
    QFile::remove(path);
    return figures;
}

const char *verdict(double value, double goal)
{
    return value <= goal ? "met" : "MISSED";
}

void printRatio(const char *what, const Timing &timing, const char *against, const Timing &reference, double goal)
{
    const double ratio = timing.best / reference.best;
    std::printf("  %-6s %6.0f ms (median %5.0f)  %-16s %5.0f ms (median %5.0f)  ratio %5.2f  goal <= %.1f  %s\n",
                what, timing.best, timing.median, against, reference.best, reference.median, ratio, goal,
                verdict(ratio, goal));
}

void print(const char *title, const Figures &f, bool withBase)
{
    std::printf("%s: %d themes, file %.1f MB\n", title, f.themes, f.fileMb);
    printRatio("load", f.load, "read and decode", f.readDecode, loadGoal);
    printRatio("save", f.save, "encode and write", f.encodeWrite, saveGoal);
    const double memory = f.loadPeakMb / f.fileMb;
    std::printf("  load in a fresh process: peak memory +%.0f MB, %.2f x the file  goal <= %.1f  %s  (the themes "
                "keep +%.0f MB)\n",
                f.loadPeakMb, memory, memoryGoal, verdict(memory, memoryGoal), f.loadKeptMb);
    std::printf("  load and only-text export, whole process: %.0f ms (median %.0f)\n", f.process.best,
                f.process.median);
    if (withBase) {
        const double ratio = f.process.best / f.baseProcess.best;
        std::printf("    the base build: %.0f ms (median %.0f)  ratio %.2f  goal <= %.1f  %s%s\n", f.baseProcess.best,
                    f.baseProcess.median, ratio, exportGoal, verdict(ratio, exportGoal),
                    f.sameExport ? "" : "  (the exports differ!)");
    }
}

void printShapes(const Figures &flat, const Figures &balanced)
{
    const auto line = [](const char *what, double flatValue, double balancedValue) {
        const double ratio = flatValue / balancedValue;
        const double spread = qMax(ratio, 1 / ratio);
        std::printf("  %-24s %5.2f  goal within %.1f x  %s\n", what, ratio, shapeGoal, verdict(spread, shapeGoal));
    };
    std::printf("flat / balanced:\n");
    line("load", flat.load.best, balanced.load.best);
    line("save", flat.save.best, balanced.save.best);
    line("load peak memory", flat.loadPeakMb / flat.fileMb, balanced.loadPeakMb / balanced.fileMb);
    line("load and export", flat.process.best, balanced.process.best);
    line("load / read and decode", flat.load.best / flat.readDecode.best,
         balanced.load.best / balanced.readDecode.best);
    line("save / encode and write", flat.save.best / flat.encodeWrite.best,
         balanced.save.best / balanced.encodeWrite.best);
    std::printf("  (the sibling moves: bench_siblings)\n");
}

// Load an existing file and write its only-text export: the whole job of one process.
int exportOnlyText(const QString &path, const QString &output, const QElapsedTimer &sinceStart)
{
    WindowDocument made;
    QuillData &document = *made.document;
    QElapsedTimer timer;
    timer.start();
    const int loaded = document.loadData(path, nullptr, 0, nullptr, nullptr, true);
    const double loadMs = elapsedMs(timer);
    if (loaded != Loaded && loaded != LoadedOldFormat) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(path));
        return 1;
    }
    timer.start();
    const int written = document.saveDataToFile(output, WriteOnlyText);
    const double exportMs = elapsedMs(timer);
    const int themes = countThemes(document.root());
    std::printf("%s: %d themes, %.1f MB\n", qPrintable(path), themes, QFileInfo(path).size() / (1024.0 * 1024.0));
    std::printf("  load %.0f ms, only-text export %.0f ms to %s (%.1f MB)%s\n", loadMs, exportMs,
                qPrintable(output), QFileInfo(output).size() / (1024.0 * 1024.0),
                written == WriteDone || written == WriteReferencesBit ? "" : " with errors");
    std::printf("  the whole process %.0f ms, peak memory %.0f MB\n", elapsedMs(sinceStart),
                statusKb("VmHWM") / 1024.0);
    return 0;
}

// Loads the file and prints the growth of memory over the load, at its peak
// and what stays after it, in kB.
int loadPeak(const QString &path)
{
    WindowDocument made;
    const long before = statusKb("VmRSS");
    PeakMemory peak;
    if (made.document->loadData(path, nullptr, 0, nullptr, nullptr, true) != Loaded)
        return 1;
    std::printf("%.0f %ld\n", peak.growthMb() * 1024.0, statusKb("VmRSS") - before);
    return 0;
}

// Writes the generated document to a file, for runs on the same notes.
int makeFile(const QString &shape, const QString &path)
{
    WindowDocument made;
    makeDocument(made.document.get(), shape == QLatin1String("flat"));
    return made.document->saveDataToFile(path, 0) == WriteDone ? 0 : 1;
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
    const QString first = arguments.value(1);
    if (first == QLatin1String("--load-peak") && arguments.size() == 3)
        return loadPeak(arguments.at(2));
    if (first == QLatin1String("--make") && arguments.size() == 4)
        return makeFile(arguments.at(2), arguments.at(3));
    QString base;
    if (first == QLatin1String("--base") && arguments.size() == 3) {
        base = QFileInfo(arguments.at(2)).absoluteFilePath();
    } else if (!first.isEmpty()) {
        if (first.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "usage: bench_datafile [--base OTHER_BENCH_DATAFILE | --make balanced|flat FILE | "
                                 "FILE [ONLY_TEXT_OUTPUT]]\n");
            return 2;
        }
        const QString output =
            arguments.size() > 2 ? arguments.at(2) : QDir::temp().filePath(QStringLiteral("only-text.txt"));
        return exportOnlyText(first, output, sinceStart);
    }

    QTemporaryDir folder;
    const Figures balanced = measure(folder.path(), QStringLiteral("balanced"), false, base);
    print("balanced tree (10 x 10 x 10 x 100)", balanced, !base.isEmpty());
    const Figures flat = measure(folder.path(), QStringLiteral("flat"), true, base);
    print("flat tree (100,000 siblings)", flat, !base.isEmpty());
    printShapes(flat, balanced);
    if (base.isEmpty())
        std::printf("(without --base the whole process is not compared with an earlier build)\n");
    return 0;
}
