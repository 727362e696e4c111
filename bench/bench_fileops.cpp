// Exports of a document of 100,000 themes through the main window's file
// command ("Save file as" with the HTML filter and with "Only text"): each
// through a numbered temporary file beside the target, every byte on the
// disk, the target replaced; against the writer alone into memory in the
// same run. Each figure is the median of several runs, after one run that
// warms the caches.

#include "benchdocument.h"
#include "benchsavewindow.h"
#include "datafileformat.h"
#include "documentfile.h"
#include "fileoperations.h"
#include "headless.h"
#include "myregistry.h"
#include "quilldata.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Odd, so the median is a measured time and not a choice between two: with 5 sorted values it is
// the one at index 2.
const int timedRuns = 5;

// A main window as the file commands see it, around one document.
class BenchWindow : public Bench::SaveWindow, public FileOperationsHost
{
public:
    // Keeps a reference to the document, which must therefore outlive the window.
    explicit BenchWindow(QuillData &document)
        : Bench::SaveWindow(document)
        , m_document(document)
    {
    }

    QWidget *operationsWindow() override { return nullptr; }
    void storeEditedText() override {}
    void flushLeafWindows() override {}
    // This and the next three overrides name the base class outright, because an unqualified call
    // would come back to the override itself and never end. The state stays in the base, so the
    // file commands and the document writing share one modified state and one busy flag.
    int modifiedState() const override { return Bench::SaveWindow::modifiedState(); }
    void setModifiedState(int state) override { Bench::SaveWindow::setModifiedState(state); }
    bool isBusy() const override { return Bench::SaveWindow::isBusy(); }
    void setBusy(bool busy) override { Bench::SaveWindow::setBusy(busy); }
    void showProgress(bool) override {}
    // Both the current and the root theme are the document's root, so a command working from
    // either one covers the whole tree.
    QuillItem *currentTheme() override { return m_document.root(); }
    QuillItem *rootTheme() override { return m_document.root(); }
    bool hasMarkedThemes() const override { return false; }
    QString documentFolder() const override { return m_folder; }
    // The document folder and the dialog folder are one field, so setting either moves both.
    void setDocumentFolder(const QString &folder) override { m_folder = folder; }
    QString dialogFolder() const override { return m_folder; }
    void setDialogFolder(const QString &folder) override { m_folder = folder; }
    QString releaseFolder() const override { return QString(); }
    void setReleaseFolder(const QString &) override {}
    QString dataLocale() const override { return QStringLiteral("UTF-8"); }
    void rememberRecentFile(const QString &) override {}
    void openWindow(const QString &, int, const char *) override {}
    bool releaseDocument() override { return true; }
    void clearDocument() override {}
    void openSideFiles() override {}
    void resetSettings() override {}
    void applyRecentFileRecord(bool) override {}
    void applySettings() override {}
    QuillItem *newDetachedRoot() override { return nullptr; }
    int loadIntoTheme(const QString &, int, QuillItem *) override { return LoadNothingRead; }
    void deleteForever(QuillItem *) override {}
    void mergeBranch(QuillItem *, QuillItem *) override {}
    void loadFinished() override {}
    void refreshStatusBar() override {}

private:
    QuillData &m_document;
    QString m_folder;
};

// The save dialog, answered with one file and one filter.
class Answer : public FileChooser
{
public:
    QString openFileName(QWidget *, const QString &, const QString &, const QString &, QString *) override
    {
        return QString();
    }
    // Stands in for the user's choice: the filter goes out through the pointer and the path is
    // returned. The pointer is written without a test, so a caller must pass a real one.
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, QString *selectedFilter) override
    {
        *selectedFilter = filter;
        return path;
    }

    QString path;
    QString filter;
};

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty, as index 0
// would then be past its end. With an even count it gives the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times the writer without any file: the text goes through a stream into a memory buffer, whose
// final size is handed back in bytes.
double writerAloneMs(BenchWindow &window, int flags, qint64 *bytes)
{
    QElapsedTimer timer;
    timer.start();
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QTextStream stream(&buffer);
    if (window.writeDocument(stream, flags, QStringLiteral("bench"), nullptr, QString(), false) != WriteDone)
        std::fprintf(stderr, "the writer reported an error\n");
    // The stream holds back text of its own, so without this the size would miss the tail and the
    // time would leave out its encoding.
    stream.flush();
    *bytes = buffer.size();
    return timer.nsecsElapsed() / 1e6;
}

// The path serves only to clear and check the target. The command gets its own from the installed
// file chooser, so both must name the same file.
double exportMs(FileOperations &operations, const QString &path)
{
    // A file left by the run before would let the existence check pass after a failed export.
    // Removing it stays outside the measured time.
    QFile::remove(path);
    QElapsedTimer timer;
    timer.start();
    operations.menuFileOperation(SaveAsMode);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!QFileInfo::exists(path))
        std::fprintf(stderr, "the export failed\n");
    return ms;
}

// The format steers the export through the dialog's filter, the flags steer the bare writer. They
// must describe the same output, or the printed ratio compares two different jobs.
void measure(const char *title, FileFormat format, int flags, BenchWindow &window, FileOperations &operations,
             Answer &answer, const QString &path)
{
    answer.path = path;
    answer.filter = fileFormatFilter(format);
    qint64 bytes = 0;
    writerAloneMs(window, flags, &bytes);
    exportMs(operations, path);
    std::vector<double> writer;
    std::vector<double> exported;
    // The two are measured in turns, so a slow spell of the machine tends to fall on both.
    for (int run = 0; run < timedRuns; ++run) {
        writer.push_back(writerAloneMs(window, flags, &bytes));
        exported.push_back(exportMs(operations, path));
    }
    const double writerMs = median(writer);
    const double exportedMs = median(exported);
    std::printf("%s\n", title);
    std::printf("  writer alone (into memory)             %8.0f ms  %8.1f MB\n", writerMs, bytes / (1024.0 * 1024.0));
    // For example, 600 ms against a writer's 400 ms prints 1.50 x. The size is read from the last
    // run's file, which is still there because each export removes the old one only at its start.
    std::printf("  export (temporary, sync, replace)      %8.0f ms  %8.1f MB on disk  (%.2f x the writer alone)\n",
                exportedMs, QFileInfo(path).size() / (1024.0 * 1024.0), exportedMs / writerMs);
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
    // Each object here refers to those made before it, so the order matters: destruction runs
    // backwards and the document goes after all its users.
    BenchWindow window(*document);
    DocumentFile file(window);
    FileOperations operations(window, file);
    Answer answer;
    FileOperations::setFileChooser(&answer);
    // Beside the build, on the disk the program's documents live on, not in a memory file system.
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/bench_fileops-XXXXXX"));
    window.setDocumentFolder(folder.path());

    std::printf("exports of %d themes, in %s\n", Bench::countThemes(document->root()), qPrintable(folder.path()));
    measure("Simple HTML [4.0]", FileFormat::Html, WriteHtml, window, operations, answer,
            folder.filePath(QStringLiteral("notes.htm")));
    measure("Only text", FileFormat::Text, WriteOnlyText, window, operations, answer,
            folder.filePath(QStringLiteral("notes.txt")));
    // The chooser is static and points to a local of this function, so it is taken back before
    // that local ends.
    FileOperations::setFileChooser(nullptr);
    document->clearAll();
    return 0;
}
