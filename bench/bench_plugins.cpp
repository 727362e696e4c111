// A multiple run of "Invert Case" and of "Simple Format" over all 100,000
// themes of the generated document, each as one undo series, and the one
// undo that takes it back. Each run is timed against the plug-in's transform
// alone over the same texts, and prints the memory its undo series holds.
// A run the undo history cannot hold asks first (answered yes here); it is
// then measured again with a history large enough to take it.

#include "benchdocument.h"
#include "multipleselection.h"
#include "myregistry.h"
#include "plugin.h"
#include "pluginrun.h"
#include "quilldata.h"
#include "quillitem.h"
#include "undoredo.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

// The main window as the run sees it: the document's first theme is current,
// no editor is shown.
class BenchWindow : public PluginRunWindow
{
public:
    explicit BenchWindow(QuillData *document)
        : m_doc(document)
    {
    }
    QWidget *pluginWindow() override { return &m_widget; }
    QuillData *lockDocument() override { return m_doc; }
    void unlockDocument() override {}
    QuillItem *currentTheme() override { return m_doc->root()->firstChild(); }
    PluginEditor *currentEditor() override { return nullptr; }
    void storeMainText() override {}
    void showDescription() override {}
    void treeDataModified() override {}
    void setCurrentTheme(QuillItem *) override {}
    void closeItemNameEditBox() override {}

private:
    QuillData *m_doc;
    QWidget m_widget;
};

// Says yes to the question of a run the undo history cannot hold, and counts it.
class AnsweringBoxes : public Headless::ClosedBoxes
{
public:
    bool askYesNo(const QString &, const QString &, QWidget *) override
    {
        ++questions;
        return true;
    }
    int questions = 0;
};

AnsweringBoxes *boxes = nullptr;

// Names and texts of every theme, so that an undo can be checked.
QByteArray digest(QuillItem *root)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (QuillItem *theme = root; theme; theme = theme->nextInBranch(root)) {
        const QString name = theme->getText(QuillItem::colName);
        const QString text = theme->getText(QuillItem::colText);
        hash.addData(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
        hash.addData(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    return hash.result();
}

int pluginIndex(const char *objectName)
{
    for (int i = 0; i < pluginTableSize(); ++i) {
        if (pluginAt(i)->objectName() == QLatin1String(objectName))
            return i;
    }
    return -1;
}

void measure(const char *objectName, qint64 undoLimit)
{
    QuillData document(nullptr, nullptr, nullptr);
    Bench::Generator(document).balanced(document.root(), 0);
    document.setUndoRedoEnabled(true);
    document.undoRedo()->clear();
    document.undoRedo()->setSizeLimit(undoLimit);
    const int questionsBefore = boxes->questions;
    const QByteArray before = digest(document.root());
    Plugin *plugin = pluginAt(pluginIndex(objectName));

    // The transform alone over the texts the run will give it.
    QElapsedTimer timer;
    timer.start();
    qint64 produced = 0;
    for (QuillItem *theme = document.root(); theme; theme = theme->nextInBranch(document.root())) {
        if (!theme->isLink() && plugin->acceptsKind(document.getThemeType(theme)))
            produced += plugin->process(document.getDescription(theme), nullptr, theme).size();
    }
    const double transformMs = timer.nsecsElapsed() / 1e6;

    BenchWindow window(&document);
    Bench::PeakMemory runPeak;
    timer.start();
    runPlugin(window, pluginIndex(objectName), Multiple, MultipleSelection(false, true, MultipleSelection::AllThemes),
              false);
    const double runMs = timer.nsecsElapsed() / 1e6;
    const double runMb = runPeak.growthMb();
    const int steps = document.getUndoStepCount();
    const int actions = document.getUndoActionCount();
    const double undoMb = document.undoRedo()->undoStack().totalSize() / (1024.0 * 1024.0);
    const bool changed = digest(document.root()) != before;
    const bool asked = boxes->questions != questionsBefore;

    timer.start();
    document.undo();
    const double undoMs = timer.nsecsElapsed() / 1e6;
    const bool restored = digest(document.root()) == before;

    std::printf("%s over %d themes (transform output %.1f MB):\n", qPrintable(plugin->actionsData()->title),
                Bench::countThemes(document.root()), produced * 2 / (1024.0 * 1024.0));
    std::printf("  transform alone %8.0f ms\n", transformMs);
    std::printf("  run             %8.0f ms  (%.2f x transform)  peak memory +%.0f MB%s\n", runMs,
                runMs / transformMs, runMb, changed ? "" : "  CHANGED NOTHING");
    std::printf("  undo series     %d step, %d actions, %.1f MB of undo data (cap %.0f MB)%s\n", steps, actions,
                undoMb, undoLimit / (1024.0 * 1024.0), asked ? "; asked first: beyond the cap" : "");
    std::printf("  one undo        %8.0f ms  (%.2f x run)  %s\n", undoMs, undoMs / runMs,
                restored ? "every name and text restored" : "NOT RESTORED");
    document.clearAll();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    AnsweringBoxes answers;
    boxes = &answers;
    setMessagePresenter(&answers);
    presetSettingsStorage(StorageMode::NoSettings);
    createPlugins();
    const qint64 cap = UndoRedo::historySizeLimit;
    measure("plChangeCase", cap);
    measure("plSimpleFormat", cap);
    measure("plSimpleFormat", 4 * cap);
    return 0;
}
