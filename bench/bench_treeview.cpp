// The tree view over documents of 10,000 and 100,000 themes (fan-out 10):
// binding the view and showing the root's rows, the rows that makes, finding
// the deepest theme, one repaint with 5,000 open rows, and Expand All of a
// branch of 10,000 themes. The ratio 100k/10k shows what grows with the
// document: look-ups and the repaint must not, Expand All only with the rows
// it makes.

#include "colorlinklistviewitem.h"
#include "debuglog.h"
#include "linklistview.h"
#include "myregistry.h"
#include "quilldata.h"
#include "quillitem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVector>

#include <cstdio>
#include <memory>

namespace {

const int fanOut = 10;
const int openRowsForPaint = 5000;
const int paintRounds = 20;
const int lookupRounds = 20;

struct Figures
{
    double bind = 0;
    double rowsAfterBind = 0;
    double visibleAfterBind = 0;
    double depth = 0;
    double deepest = 0;
    double deepestAgain = 0;
    double fourDown = 0;
    double openRows = 0;
    double repaint = 0;
    double branchThemes = 0;
    double expandAll = 0;
    double rowsMade = 0;
    double syncRows = 0;
};

int countRows(QTreeWidget &tree)
{
    int count = 0;
    QVector<QTreeWidgetItem *> pending;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        pending.append(tree.topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        ++count;
        for (int i = 0; i < item->childCount(); ++i)
            pending.append(item->child(i));
    }
    return count;
}

int countVisibleRows(LinkListView &view)
{
    int count = 0;
    for (QTreeWidgetItem *item = view.topLevelItem(0); item; item = view.itemBelow(item)) {
        if (view.visualItemRect(item).top() >= view.viewport()->height())
            break;
        ++count;
    }
    return count;
}

int branchSize(QuillItem *branch)
{
    int count = 0;
    for (QuillItem *theme = branch; theme; theme = theme->nextInBranch(branch))
        ++count;
    return count;
}

int depthOf(const QuillItem *theme)
{
    int depth = 0;
    for (const QuillItem *up = theme->parent(); up; up = up->parent())
        ++depth;
    return depth;
}

// Breadth first, ten children a theme, until the document holds the count.
// Gives the last theme made, the deepest; fourDown becomes the first theme four levels down.
QuillItem *buildDocument(QuillData &doc, int count, QuillItem **fourDown, QVector<QuillItem *> &made)
{
    QVector<QuillItem *> parents{doc.root()};
    QuillItem *last = nullptr;
    for (int next = 0; made.size() < count; ++next) {
        QuillItem *parent = parents.at(next);
        for (int i = 0; i < fanOut && made.size() < count; ++i) {
            auto *theme = new QuillItem(&doc);
            theme->setTextUR(QuillItem::colName, QStringLiteral("theme %1").arg(made.size()));
            if (made.size() % 3)
                theme->setTextUR(QuillItem::colText, QStringLiteral("some text"));
            parent->insertAt(parent->childCount(), theme);
            parents.append(theme);
            last = theme;
            if (!*fourDown && depthOf(theme) == 4)
                *fourDown = theme;
            made.append(theme);
        }
    }
    return last;
}

std::unique_ptr<LinkListView> shownView(QuillData &doc)
{
    auto view = std::make_unique<LinkListView>(nullptr, &doc, nullptr, nullptr);
    view->resize(400, 600);
    view->show();
    QApplication::processEvents();
    view->viewport()->repaint();
    return view;
}

// Rows open level by level until that many are shown.
int openRows(LinkListView &view, int wanted)
{
    QVector<ColorLinkListViewItem *> level{view.rootItem()};
    int shown = 1;
    while (!level.isEmpty() && shown < wanted) {
        QVector<ColorLinkListViewItem *> next;
        for (ColorLinkListViewItem *row : qAsConst(level)) {
            if (shown >= wanted)
                break;
            if (!row->isExpanded()) {
                row->setExpanded(true);
            }
            shown += row->childCount();
            for (int i = 0; i < row->childCount(); ++i)
                next.append(row->childAt(i));
        }
        level = next;
    }
    return shown;
}

Figures measure(int count)
{
    Figures figures;
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *fourDown = nullptr;
    QVector<QuillItem *> made;
    QuillItem *deepest = buildDocument(doc, count, &fourDown, made);
    figures.depth = depthOf(deepest);
    QElapsedTimer timer;
    {
        timer.start();
        std::unique_ptr<LinkListView> view = shownView(doc);
        figures.bind = timer.nsecsElapsed() / 1e6;
        figures.rowsAfterBind = countRows(*view);
        figures.visibleAfterBind = countVisibleRows(*view);

        // Deepest themes in branches of their own, each found for the first time.
        QVector<QuillItem *> deep;
        for (int i = 0; i < lookupRounds; ++i)
            deep.append(made.at(made.size() - 1 - i * fanOut * fanOut));
        timer.start();
        for (QuillItem *theme : qAsConst(deep))
            view->validateItem(theme, LinkListView::MakeRow);
        figures.deepest = timer.nsecsElapsed() / 1e3 / deep.size();
        timer.start();
        for (QuillItem *theme : qAsConst(deep))
            view->validateItem(theme, LinkListView::MakeRow);
        figures.deepestAgain = timer.nsecsElapsed() / 1e3 / deep.size();
        timer.start();
        view->validateItem(fourDown, LinkListView::MakeRow);
        figures.fourDown = timer.nsecsElapsed() / 1e3;

        figures.openRows = openRows(*view, openRowsForPaint);
        view->scrollToItem(view->rowOf(deepest));
        QApplication::processEvents();
        view->viewport()->repaint();
        timer.start();
        for (int i = 0; i < paintRounds; ++i)
            view->viewport()->repaint();
        figures.repaint = timer.nsecsElapsed() / 1e6 / paintRounds;
    }
    {
        // A branch of about 10,000 themes: the whole small document, or one
        // top-level branch of the large one.
        QuillItem *branch = count <= 10000 ? doc.root() : doc.root()->firstChild();
        figures.branchThemes = branchSize(branch);
        std::unique_ptr<LinkListView> view = shownView(doc);
        view->setCurrentItem(view->validateItem(branch, LinkListView::MakeRow));
        const int before = countRows(*view);
        timer.start();
        view->menuExpandAll();
        QApplication::processEvents();
        figures.expandAll = timer.nsecsElapsed() / 1e6;
        figures.rowsMade = countRows(*view) - before;
        // What every end of an edit costs: all rows brought in line with the document.
        timer.start();
        view->dataChangedLLV();
        figures.syncRows = timer.nsecsElapsed() / 1e6;
    }
    return figures;
}

struct Line
{
    const char *what;
    double Figures::*figure;
    const char *unit;
};

const Line lines[] = {
    {"bind and show the root's rows", &Figures::bind, "ms"},
    {"rows made by it", &Figures::rowsAfterBind, "  "},
    {"rows in sight then", &Figures::visibleAfterBind, "  "},
    {"validateItem of the deepest", &Figures::deepest, "us"},
    {"depth of the deepest", &Figures::depth, "  "},
    {"validateItem of it again", &Figures::deepestAgain, "us"},
    {"validateItem, first theme 4 down", &Figures::fourDown, "us"},
    {"open rows for the repaint", &Figures::openRows, "  "},
    {"one repaint", &Figures::repaint, "ms"},
    {"themes of the branch", &Figures::branchThemes, "  "},
    {"Expand All of the branch", &Figures::expandAll, "ms"},
    {"rows made by Expand All", &Figures::rowsMade, "  "},
    {"end of an edit, all rows in line", &Figures::syncRows, "ms"},
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    presetSettingsStorage(StorageMode::NoSettings);
    setDebugLogActive(false);

    // Each size runs twice and the second run counts: the first also pays for
    // the heap growing and the pictures being drawn.
    Figures small;
    Figures large;
    for (int round = 0; round < 2; ++round) {
        small = measure(10000);
        large = measure(100000);
    }
    std::printf("%-34s %13s %13s\n", "", "10,000", "100,000");
    for (const Line &line : lines) {
        const double a = small.*line.figure;
        const double b = large.*line.figure;
        std::printf("%-34s %10.3f %s %10.3f %s   ratio %6.2f\n", line.what, a, line.unit, b, line.unit,
                    a > 0 ? b / a : 0.0);
    }
    std::printf("Expand All per row made: %.2f us and %.2f us\n", small.expandAll * 1000 / qMax(1.0, small.rowsMade),
                large.expandAll * 1000 / qMax(1.0, large.rowsMade));
    return 0;
}
