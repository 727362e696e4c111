// "Save file" of a document of 100,000 themes through the main window's save
// path (the writer into memory while a thread passes the text on to a
// numbered temporary file beside the document, every byte on the disk, the
// document replaced, its folder synced)
// against the writer alone in the same run (the same text into memory). The
// goal is at most 1.3 times the writer alone. Each figure is the median of
// several runs, after one run that warms the caches.

#include "benchdocument.h"
#include "benchsavewindow.h"
#include "datafileformat.h"
#include "documentfile.h"
#include "headless.h"
#include "myregistry.h"
#include "quilldata.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const int timedRuns = 5;
const double goal = 1.3;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The writer alone: the whole document as data-file text into memory, with its CRC line.
double writerAloneMs(Bench::SaveWindow &window, qint64 *bytes)
{
    QElapsedTimer timer;
    timer.start();
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QTextStream stream(&buffer);
    if (window.writeDocument(stream, 0, QStringLiteral("bench.qmr"), nullptr, QString(), true) != WriteDone)
        std::fprintf(stderr, "the writer reported an error\n");
    stream.flush();
    *bytes = buffer.size();
    return timer.nsecsElapsed() / 1e6;
}

double saveMs(DocumentFile &file, Bench::SaveWindow &window)
{
    window.setModifiedState(1);
    QElapsedTimer timer;
    timer.start();
    if (file.save() != DocumentFile::Outcome::Saved)
        std::fprintf(stderr, "the save failed\n");
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Headless::ClosedBoxes boxes;
    setMessagePresenter(&boxes);
    presetSettingsStorage(StorageMode::NoSettings);

    auto document = std::make_unique<QuillData>(nullptr, nullptr, nullptr);
    Bench::Generator(*document).balanced(document->root(), 0);
    Bench::SaveWindow window(*document);
    DocumentFile file(window);
    // Beside the build, on the disk the program's documents live on, not in a memory file system.
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/bench_save-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("notes.qmr"));
    file.setFile(path, true);

    qint64 bytes = 0;
    writerAloneMs(window, &bytes);
    saveMs(file, window);
    std::vector<double> writer;
    std::vector<double> save;
    for (int run = 0; run < timedRuns; ++run) {
        writer.push_back(writerAloneMs(window, &bytes));
        save.push_back(saveMs(file, window));
    }
    const double writerMs = median(writer);
    const double pathMs = median(save);
    std::printf("save of %d themes, %.1f MB, in %s\n", Bench::countThemes(document->root()),
                bytes / (1024.0 * 1024.0), qPrintable(QFileInfo(path).absolutePath()));
    std::printf("  writer alone (into memory)             %8.0f ms\n", writerMs);
    std::printf("  save path (temporary, sync, replace)   %8.0f ms  (%.2f x the writer alone; goal at most %.1f)\n",
                pathMs, pathMs / writerMs, goal);
    std::printf("  file on disk %.1f MB, as written %.1f MB\n", QFileInfo(path).size() / (1024.0 * 1024.0),
                window.written() / (1024.0 * 1024.0));
    document->clearAll();
    return 0;
}
