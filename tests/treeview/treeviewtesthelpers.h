/*
 * Gives the tree view tests a fixed look, a document with a window and view, and a comparison of
 * the finished rows with the document. A test usually builds TreeFixture without a view, adds its
 * themes and then calls makeView, so that the view first meets a complete document; show is for
 * tests that need layout or painting. The test then acts on the view, reads rows through row and
 * rowNames, and hands the view to checkRows. That answers with text instead of a bool, so a
 * failing QCOMPARE against an empty string prints what disagrees.
 */
#pragma once

// What the tree view tests share: the look every GUI test pins, a document
// with a main window and its view, and a check of every row against the
// document.

#include "colorlinklistviewitem.h"
#include "documenttesthelpers.h"
#include "linklistview.h"
#include "quilldata.h"
#include "treeviewhost.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QPair>
#include <QQueue>
#include <QSet>
#include <QStringList>
#include <QStyleFactory>
#include <QThread>
#include <QVector>

#include <memory>

namespace TreeTest {

// Fusion and a fixed font, so that sizes do not depend on the machine.
inline void pinLook()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("DejaVu Sans"));
    // Pixels, not points: a point size would vary with the screen's resolution.
    font.setPixelSize(13);
    QApplication::setFont(font);
}

// True when another thread can take the document's mutex: no view holds it.
inline bool mutexIsFree(QuillData &doc)
{
    // Written by the other thread and read after wait(), which orders the two accesses, so a plain
    // bool is enough.
    bool taken = false;
    std::unique_ptr<QThread> thread(QThread::create([&doc, &taken] {
        taken = doc.mutex().tryLock();
        // The lock is given back by the thread that took it, as a mutex demands, and before the
        // thread ends.
        if (taken)
            doc.mutex().unlock();
    }));
    thread->start();
    thread->wait();
    return taken;
}

// A main window as the tree view sees it.
class FakeWindow : public DocTest::FakeMainWindow, public TreeViewHost
{
public:
    void focusDescription() override { ++focusRequests; }
    int focusRequests = 0;
};

// Answers the password question from a queue (Cancel when it is empty).
struct Passwords
{
    Passwords()
    {
        // The hook is static and the lambda keeps this, so one Passwords at a time can answer and
        // it must stay at its address; copying is therefore deleted.
        QuillData::setPasswordQuestion([this](bool, const QString &, QWidget *) {
            // Counted before the queue is looked at, so a question that ends in Cancel counts too.
            ++asked;
            return answers.isEmpty() ? QString() : answers.dequeue();
        });
    }
    // Takes the hook away before the this it captured dangles.
    ~Passwords() { QuillData::setPasswordQuestion(nullptr); }
    Passwords(const Passwords &) = delete;
    Passwords &operator=(const Passwords &) = delete;

    QQueue<QString> answers;
    int asked = 0;
};

// A document of a main window (settings, Trash, recording on) with its view.
struct TreeFixture
{
    explicit TreeFixture(bool withView = true)
        : doc(&window, nullptr, &settings)
    {
        doc.setUndoRedoEnabled(true);
        window.resize(400, 600);
        if (withView)
            makeView();
    }
    // The view goes while the document, window and settings it was given still exist. Saying so
    // here keeps that order even if the members are rearranged.
    ~TreeFixture() { view.reset(); }
    TreeFixture(const TreeFixture &) = delete;
    TreeFixture &operator=(const TreeFixture &) = delete;

    void makeView()
    {
        // A second call builds the new view before the old one is destroyed, so for that moment
        // both are bound to doc.
        view = std::make_unique<LinkListView>(&window, &doc, &window, &settings);
    }
    // Shown, so that rows are laid out and painted.
    void show()
    {
        window.show();
        // The view lies in a pane of its own, its parent widget, so the pane is what has to take
        // the window's size.
        if (QWidget *pane = view->parentWidget())
            pane->resize(window.size());
        // Handles the waiting show, resize and paint events, so that row positions can be read on
        // return.
        QApplication::processEvents();
    }

    // Returns the new theme so that calls can nest: add(add(root, "A"), "a") puts a below A.
    QuillItem *add(QuillItem *parent, const QString &themeName, const QString &text = QString())
    {
        QuillItem *theme = DocTest::appendTheme(doc, parent, themeName);
        theme->setTextUR(QuillItem::colText, text);
        return theme;
    }
    QuillItem *find(const QString &themeName) { return DocTest::findByName(doc, themeName); }
    // Looks in the view's index and makes no row. A theme below a branch that was not yet opened
    // gives nullptr, so open the levels above it or call validateItem first.
    ColorLinkListViewItem *row(const QString &themeName) { return view->rowOf(find(themeName)); }

    // The order matters: doc takes the addresses of settings and window, and view those of all
    // three, so each must be declared after what it uses.
    Settings settings;
    FakeWindow window;
    QuillData doc;
    std::unique_ptr<LinkListView> view;
};

// The names of a row's children; a placeholder is "*".
inline QStringList rowNames(const ColorLinkListViewItem *row)
{
    QStringList names;
    // A null row gives an empty list, just as a row without children does.
    for (int i = 0; row && i < row->childCount(); ++i) {
        const ColorLinkListViewItem *child = row->childAt(i);
        // Takes the text the row displays, not the theme's name, so numbering such as "2. A" shows
        // up in the result.
        names.append(child && child->quillItem() ? child->text(0) : QStringLiteral("*"));
    }
    return names;
}

// Every row against the document: "" when they agree, else what is wrong.
// A row's theme is only read once it is found in the tree.
inline QString checkRows(LinkListView &view)
{
    QStringList errors;
    QuillData *doc = view.quillData();
    QuillItem *root = doc->root();
    // Filled from the document alone. A row left behind by a freed theme can then be recognised by
    // comparing pointers, without following its own.
    QSet<const QuillItem *> inTree;
    for (QuillItem *theme = root; theme; theme = theme->nextInBranch(root))
        inTree.insert(theme);
    if (view.topLevelItemCount() != 1)
        errors.append(QStringLiteral("%1 top-level rows").arg(view.topLevelItemCount()));
    ColorLinkListViewItem *rootRow = view.rootItem();
    // Without a proper root row there is nothing to walk from, so the errors found so far are
    // returned at once.
    if (!rootRow || view.topLevelItem(0) != rootRow || rootRow->quillItem() != root)
        return (errors << QStringLiteral("the root row does not show the root")).join(QLatin1Char('\n'));
    const auto label = [](const ColorLinkListViewItem *row) { return DocTest::name(row->quillItem()); };
    int ordinaryRows = 0;
    // Counts, for each mark, the rows that show its children: the mark's row and its links share
    // one set of child rows, so at most one may have them.
    QHash<const QuillItem *, int> builtPerMark;
    QVector<ColorLinkListViewItem *> pending{rootRow};
    while (!pending.isEmpty()) {
        ColorLinkListViewItem *row = pending.takeLast();
        QuillItem *theme = row->quillItem();
        if (row->isPlaceholder()) {
            if (theme || row->childCount() != 0)
                errors.append(QStringLiteral("a placeholder with a theme or children"));
            if (row->parent() && row->parent()->childCount() != 1)
                errors.append(QStringLiteral("a placeholder among other rows"));
            continue;
        }
        if (!inTree.contains(theme)) {
            errors.append(QStringLiteral("a row of a theme outside the tree"));
            continue;
        }
        ++ordinaryRows;
        // Also catches a theme with two rows, since the index can name just one of them.
        if (view.rowOf(theme) != row)
            errors.append(QStringLiteral("%1: the index gives another row").arg(label(row)));
        // Expects the bare name, so this check does not suit a view with numbering switched on.
        if (row->text(0) != DocTest::name(theme))
            errors.append(QStringLiteral("%1: the row reads \"%2\"").arg(label(row), row->text(0)));
        if (row != rootRow) {
            const ColorLinkListViewItem *parentRow = row->parentItem();
            // The parent row may be a link, whose children belong to its mark: with m1 shown under
            // link L of M, findMark gives M, which is m1's parent. For an ordinary theme findMark
            // gives the theme itself.
            if (!parentRow || doc->findMark(parentRow->quillItem()) != theme->parent())
                errors.append(QStringLiteral("%1: under a row of another theme").arg(label(row)));
        }
        QuillItem *mark = doc->findMark(theme);
        const bool coded = doc->isCodedText(theme);
        if (row->hasChildRows()) {
            QList<QuillItem *> shown;
            for (int i = 0; i < row->childCount(); ++i) {
                const ColorLinkListViewItem *child = row->childAt(i);
                shown.append(child ? child->quillItem() : nullptr);
                if (child && child->isPlaceholder())
                    errors.append(QStringLiteral("%1: a placeholder among child rows").arg(label(row)));
            }
            QList<QuillItem *> children;
            for (QuillItem *child = mark->firstChild(); child; child = child->nextSibling())
                children.append(child);
            // Comparing lists checks number, identity and order of the children at once.
            if (shown != children)
                errors.append(QStringLiteral("%1: child rows differ from the children").arg(label(row)));
            if (row->isInLinkCycle())
                errors.append(QStringLiteral("%1: child rows in a link cycle").arg(label(row)));
            if (coded)
                errors.append(QStringLiteral("%1: child rows of an enciphered theme").arg(label(row)));
            if (++builtPerMark[mark] > 1)
                errors.append(QStringLiteral("%1: a second row shows the children of %2").arg(label(row), DocTest::name(mark)));
            // Pushed backwards because takeLast pops from the end: of children a and b, a is
            // visited first and errors come out in tree order.
            for (int i = row->childCount() - 1; i >= 0; --i)
                pending.append(row->childAt(i));
        } else if (row == rootRow) {
            // The root is not allowed a placeholder, so having no child rows is right just when
            // the document's root has no children.
            if (root->firstChild())
                errors.append(QStringLiteral("the root row shows none of the root's children"));
        } else {
            const bool placeholder = row->childCount() == 1;
            if (row->childCount() > 1)
                errors.append(QStringLiteral("%1: several children without child rows").arg(label(row)));
            // A link needs the arrow when its mark has children, even if it lies in a cycle and
            // cannot be opened. An enciphered theme needs it regardless of children.
            const bool wanted = (mark && mark->firstChild()) || coded;
            if (placeholder != wanted)
                errors.append(QStringLiteral("%1: %2 placeholder").arg(label(row), placeholder ? "a needless" : "no"));
            if (placeholder && row->isExpanded())
                errors.append(QStringLiteral("%1: open with a placeholder").arg(label(row)));
            // Sent round the loop as well, for the placeholder checks at its top.
            if (placeholder)
                pending.append(row->childAt(0));
        }
    }
    // Finds index entries left over from rows that are gone. Placeholders are counted on neither
    // side.
    if (view.indexedRowCount() != ordinaryRows)
        errors.append(QStringLiteral("the index holds %1 rows for %2").arg(view.indexedRowCount()).arg(ordinaryRows));
    ColorLinkListViewItem *current = view.currentVisualItem();
    if (!current || !current->quillItem())
        errors.append(QStringLiteral("no current theme row"));
    else if (current->quillItem() != view.currentTheme())
        errors.append(QStringLiteral("the current theme is not the current row's"));
    return errors.join(QLatin1Char('\n'));
}

} // namespace TreeTest
