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

const int themeCount = 100000;
// 10 x 10 x 10 x 100: the balanced tree.
const int branching[] = {10, 10, 10, 100};
const int markEvery = 97;
const int linkEvery = 101;
const int richEvery = 3;

// A document as a main window has it: the window the document sees, the
// window's settings, and the document made with both.
struct WindowDocument
{
    WindowDocument()
        : document(std::make_unique<QuillData>(&window, nullptr, &settings))
    {
    }
    ~WindowDocument()
    {
        // The companion outlives a window's document; here it goes with it.
        QPointer<QuillData> companion = document->companion();
        document->clearAll();
        document.reset();
        delete companion.data();
    }
    WindowDocument(const WindowDocument &) = delete;
    WindowDocument &operator=(const WindowDocument &) = delete;

    Headless::Window window;
    Settings settings;
    std::unique_ptr<QuillData> document;
};

// The kB figure of one line of /proc/self/status.
long statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Peak memory of one step: the high-water mark is reset before it and read after it.
class PeakMemory
{
public:
    PeakMemory()
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        m_before = statusKb("VmRSS");
    }
    // The growth above the memory in use before the step, in MB.
    double growthMb() const { return (statusKb("VmHWM") - m_before) / 1024.0; }

private:
    long m_before = 0;
};

// A fixed sequence of pseudo-random numbers: every run writes the same file.
class Numbers
{
public:
    unsigned next(unsigned range)
    {
        m_state = m_state * 1103515245u + 12345u;
        return (m_state >> 8) % range;
    }

private:
    unsigned m_state = 20240601u;
};

const char *const words[] = {"note",  "idea",  "list", "#tag", "plan",   "draft", "\u0437\u0430\u043c\u0435\u0442\u043a\u0430",
                             "today", "table", "link", "more", "&#38;", "x<y",  "\u65e5\u672c",
                             "done",  "later"};

QString wordsText(Numbers &numbers, int count, const QString &separator)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += (i % 12 == 0) ? separator : QStringLiteral(" ");
        text += QString::fromUtf8(words[numbers.next(sizeof(words) / sizeof(words[0]))]);
    }
    return text;
}

QString plainText(Numbers &numbers)
{
    return wordsText(numbers, 32 + int(numbers.next(70)), QStringLiteral("\n"));
}

QString richText(Numbers &numbers)
{
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\n<html><head><meta name=\"qrichtext\" "
                          "content=\"1\" /></head><body style=\"font-size:10pt;\">\n<p style=\"margin:0px;\">")
           + wordsText(numbers, 32 + int(numbers.next(50)), QStringLiteral("</p>\n<p style=\"margin:0px;\"><b>"))
           + QStringLiteral("</b></p></body></html>");
}

// Builds the themes below the parent: balanced by the branching, or all as siblings.
class Generator
{
public:
    explicit Generator(QuillData &document)
        : m_doc(document)
    {
    }

    void balanced(QuillItem *parent, int level)
    {
        for (int i = 0; i < branching[level]; ++i) {
            const bool leaf = level + 1 == int(sizeof(branching) / sizeof(branching[0]));
            QuillItem *theme = make(parent, leaf);
            if (!leaf)
                balanced(theme, level + 1);
        }
    }

    void flat(QuillItem *parent)
    {
        for (int i = 0; i < themeCount; ++i)
            make(parent, true);
    }

private:
    // Only leaves are marks and links: a link holds no themes of its own, and one
    // inside its own mark's branch would hold itself.
    QuillItem *make(QuillItem *parent, bool leaf)
    {
        const int index = m_made++;
        const QString name = QStringLiteral("Theme %1 #%2").arg(index).arg(m_numbers.next(1000));
        const bool link = leaf && index % linkEvery == linkEvery - 1 && !m_marks.empty();
        const bool rich = !link && index % richEvery == 0;
        QuillItem *theme =
            m_doc.createTopChild(parent, name, link ? QString() : (rich ? richText(m_numbers) : plainText(m_numbers)));
        if (rich)
            m_doc.setThemeTypeRaw(theme, TextRich);
        if (link) {
            QuillItem *mark = m_marks[m_numbers.next(unsigned(m_marks.size()))];
            m_doc.setMarkLinkId(theme, m_doc.storage().insert(theme, nullptr, -mark->getMarkLinkId()));
        } else if (leaf && index % markEvery == 0) {
            m_doc.setMarkLinkId(theme, m_doc.storage().insert(theme, nullptr, 0));
            m_marks.push_back(theme);
        }
        return theme;
    }

    QuillData &m_doc;
    Numbers m_numbers;
    std::vector<QuillItem *> m_marks;
    int m_made = 0;
};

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

int countThemes(QuillItem *root)
{
    int count = 0;
    for (QuillItem *theme = root; theme; theme = theme->nextInBranch(root))
        ++count;
    return count;
}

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
    Headless::ClosedBoxes boxes;
    setMessagePresenter(&boxes);
    Headless::SilentApplication services;
    setApplicationServices(&services);
    Headless::cancelDocumentQuestions();
    // The settings of a run are the factory ones and stay out of the user's storage.
    presetSettingsStorage(StorageMode::NoSettings);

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
