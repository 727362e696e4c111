// A main window opened on a generated document of 100,000 themes: the time
// from making the window until it shows the tree, next to the load of the
// same file into a bare document in the same run, and their ratio. The goal:
// the window adds at most 20 % to the load.

#include "benchdocument.h"

#include "colorlinklistviewitem.h"
#include "datafileformat.h"
#include "debuglog.h"
#include "headless.h"
#include "linklistview.h"
#include "myregistry.h"
#include "qmrapplication.h"
#include "quillhall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using Bench::Generator;
using Bench::WindowDocument;

const int rounds = 3;

double loadAloneMs(const QString &path)
{
    WindowDocument loaded;
    QElapsedTimer timer;
    timer.start();
    if (loaded.document->loadData(path, nullptr, 0, nullptr, nullptr, true) != Loaded)
        std::fprintf(stderr, "the load failed\n");
    return timer.nsecsElapsed() / 1e6;
}

// Until the window is on the screen with the rows of the loaded tree.
double windowMs(const QString &path, int *topRows)
{
    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<Quillhall>(path, 0, nullptr, "Main", Qt::Window);
    window->showWindow();
    QCoreApplication::processEvents();
    const double ms = timer.nsecsElapsed() / 1e6;
    ColorLinkListViewItem *root = window->treeView()->rootItem();
    *topRows = root ? root->childCount() : 0;
    if (!window->isVisible() || *topRows == 0)
        std::fprintf(stderr, "the window does not show the tree\n");
    window->documentFile().setFile(QString(), false);
    window->setModifiedState(0);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const Bench::QuietRun quiet;
    QMRApplication::registerKeyActions();

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("window.qmr"));
    {
        WindowDocument made;
        Generator generator(*made.document);
        generator.balanced(made.document->root(), 0);
        if (made.document->saveDataToFile(path, 0) != WriteDone) {
            std::fprintf(stderr, "the document could not be written\n");
            return 1;
        }
    }
    std::printf("document: %d themes, %.1f MB\n", Bench::themeCount, QFileInfo(path).size() / (1024.0 * 1024.0));

    // A first load warms the page cache for both.
    loadAloneMs(path);
    double load = 1e30;
    double window = 1e30;
    int topRows = 0;
    for (int round = 0; round < rounds; ++round) {
        load = std::min(load, loadAloneMs(path));
        window = std::min(window, windowMs(path, &topRows));
    }
    std::printf("load alone          %8.0f ms  (best of %d)\n", load, rounds);
    std::printf("window shows tree   %8.0f ms  (best of %d, %d top rows)\n", window, rounds, topRows);
    std::printf("window / load       %8.2f     (goal: at most 1.20)\n", window / load);
    return 0;
}
