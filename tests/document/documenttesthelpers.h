/*
 * Turns documents into text, so that a test can compare whole states and read the difference. A
 * test builds a tree with buildShape or appendTheme, which record nothing, and runs its command on
 * it, often in a WindowDocument. The recursion-free walk feeds dumpTree, which describes the
 * state, and checkConsistency, which looks for contradictions between tree, registry and undo
 * unit. undoRoundTrip joins the two around a command. The checks gather their findings as lines
 * and go on, so one run shows several faults, and an empty string means agreement.
 */
#pragma once

// What the document tests share: a main window as the document sees it, a
// text dump of a tree with its registry, and a consistency check of a tree,
// its registry and its undo unit.

#include "action.h"
#include "documentwindow.h"
#include "limbotree.h"
#include "mlstorage.h"
#include "quilldata.h"
#include "quillitem.h"
#include "settings.h"
#include "undoredo.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QWidget>

namespace DocTest {

// Notes the calls the document makes and answers from plain fields, which a test sets beforehand
// and reads afterwards.
class FakeMainWindow : public QWidget, public DocumentWindow
{
public:
    QString flushLeafWindows(QuillItem *theme, int mode) override
    {
        // Each call is noted whatever its mode, but openLeaves is the answer to LeafList alone;
        // other modes get an empty string.
        flushes.append(qMakePair(theme, mode));
        return mode == LeafList ? openLeaves : QString();
    }
    bool isReminderLocked() const override { return reminderLocked; }
    void setWindowUpdatesEnabled(QWidget *, bool on) override { updates.append(on); }

    QList<QPair<QuillItem *, int>> flushes;
    QString openLeaves;
    bool reminderLocked = false;
    // The on/off values in call order, so a test can see whether each switch-off was followed by a
    // switch-on.
    QList<bool> updates;
};

// Pre-order walk of a branch without recursion.
template <typename Visit>
void walk(QuillItem *branch, Visit visit)
{
    int depth = 0;
    // The loop header has no step of its own: each turn ends by moving down, across or to null.
    // For a root over A(a1),B the depths are 0, 1, 2, 1. A null branch visits nothing.
    for (QuillItem *node = branch; node;) {
        visit(node, depth);
        if (node->firstChild()) {
            node = node->firstChild();
            ++depth;
            continue;
        }
        // Climbs from a last child until some ancestor has a next sibling, giving back one depth
        // for each level. The test against branch comes first, so the climb cannot leave the
        // branch.
        while (node != branch && !node->nextSibling()) {
            node = node->parent();
            --depth;
        }
        // Reaching the branch again means all below it was visited. Its own siblings are not part
        // of the walk, so it ends here even when there are some.
        node = node == branch ? nullptr : node->nextSibling();
    }
}

// Keeps a text on one line of a dump and still unambiguous: a line feed becomes a backslash and an
// n, while a backslash already in the text is doubled.
inline QString escaped(const QString &text)
{
    QString out = text;
    // Backslashes go first; in the other order the backslash that stands for a line feed would be
    // doubled too.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return out;
}

// One line per record, such as "3 M=A L=B,C" for mark A with links B and C. A record without a
// mark shows "-", and the links keep their list order, so a changed order counts as a difference.
inline QString dumpRegistry(const MLStorage &storage)
{
    QStringList lines;
    for (MarkRecord *record = storage.firstRecord(); record; record = storage.nextRecord(record)) {
        QStringList links;
        for (LinkNode *node = record->links; node; node = node->next)
            links.append(node->item ? node->item->getText(QuillItem::colName) : QStringLiteral("<null>"));
        // Mark and links go into one arg call, which fills both places at once. With separate
        // calls a mark name containing "%3" would be taken for a place to fill.
        lines.append(QStringLiteral("%1 M=%2 L=%3")
                         .arg(record->id)
                         .arg(record->mark ? record->mark->getText(QuillItem::colName) : QStringLiteral("-"),
                              links.join(QLatin1Char(','))));
    }
    return lines.join(QLatin1Char('\n'));
}

// Names, texts, fields and the registry: what undoing everything must give back.
inline QString dumpTree(QuillData *doc)
{
    QStringList lines;
    walk(doc->root(), [&lines](QuillItem *node, int depth) {
        QStringList ints;
        // The fields -1 down to -14 are read raw, so a command that leaves any of these 14 numbers
        // changed after undo shows up even when names and texts match.
        for (int field = -1; field >= -14; --field)
            ints.append(QString::number(node->rawInt(field)));
        lines.append(QString(depth * 2, QLatin1Char(' ')) + escaped(node->getText(QuillItem::colName)) + QLatin1Char('|')
                     + escaped(node->getText(QuillItem::colText)) + QLatin1Char('|')
                     + escaped(node->getText(QuillItem::colThird)) + QLatin1Char('|') + ints.join(QLatin1Char(','))
                     + QLatin1Char('|') + node->tableHeader());
    });
    // The counter is part of the state, so an undo that restores the tree but not the count is
    // still seen as a difference.
    lines.append(QStringLiteral("counter %1").arg(doc->itemCounter()));
    lines.append(dumpRegistry(doc->storage()));
    return lines.join(QLatin1Char('\n'));
}

inline QString name(const QuillItem *item)
{
    return item ? item->getText(QuillItem::colName) : QStringLiteral("<null>");
}

// A theme appended as the last child, nothing recorded.
inline QuillItem *appendTheme(QuillData &doc, QuillItem *parent, const QString &itemName)
{
    // childCount() is the index just past the last child, so the theme lands at the end. The UR
    // setter for the name keeps the undo unit out of it.
    auto *item = new QuillItem(&doc);
    item->setTextUR(QuillItem::colName, itemName);
    parent->insertAt(parent->childCount(), item);
    return item;
}

// Registered and numbered as the loader leaves a mark or a link, nothing recorded.
inline void registerAs(QuillData &doc, QuillItem *theme, int number)
{
    // A positive number makes the theme a mark, a negative one a link to the mark of that number:
    // 3 and -3 belong together. Registry and field must both be set, or checkConsistency reports
    // the theme.
    doc.storage().insertUR(theme, number);
    theme->setIntUR(QuillItem::colMarkLinkId, number);
}

// The first match in pre-order wins when names repeat, and the branch root itself can match. Null
// when there is none.
inline QuillItem *findByName(QuillData &doc, const QString &wanted)
{
    QuillItem *found = nullptr;
    walk(doc.root(), [&](QuillItem *node, int) {
        // walk has no early exit, so the visits go on after a match; testing found keeps a later
        // theme from replacing it.
        if (!found && name(node) == wanted)
            found = node;
    });
    return found;
}

// Direct children only, in sibling order. The parent must not be null, unlike the item given to
// name.
inline QStringList childNames(const QuillItem *parent)
{
    QStringList names;
    for (QuillItem *child = parent->firstChild(); child; child = child->nextSibling())
        names.append(name(child));
    return names;
}

// The steps a stack holds: whole series and actions outside any.
inline int countSteps(const URStack &stack, bool redoOrder)
{
    int steps = 0;
    bool inSeries = false;
    // The redo stack holds a series turned round, its end marker at the lower index, so the
    // markers swap their roles there.
    const ActionKind opens = redoOrder ? ActionKind::EndAct : ActionKind::BeginAct;
    const ActionKind closes = redoOrder ? ActionKind::BeginAct : ActionKind::EndAct;
    for (int i = 0; i < stack.count(); ++i) {
        const ActionKind kind = stack.at(i)->kind();
        if (kind == opens) {
            inSeries = true;
            // A series counts when it opens, and what lies inside adds nothing. Begin, a, b, End,
            // c makes 2 steps: the series and c.
            ++steps;
        } else if (kind == closes) {
            inSeries = false;
        } else if (!inSeries) {
            ++steps;
        }
    }
    return steps;
}

// Every series holds as many actions between its markers as its end recorded.
inline QString checkSeriesLengths(const URStack &stack, bool redoOrder)
{
    QStringList errors;
    int begin = -1;
    for (int i = 0; i < stack.count(); ++i) {
        const Action *action = stack.at(i);
        const ActionKind opens = redoOrder ? ActionKind::EndAct : ActionKind::BeginAct;
        if (action->kind() == opens) {
            begin = i;
            continue;
        }
        // Ordinary actions are passed over, as is a closing marker with no opening one before it,
        // which has nothing to be measured against.
        if (!action->isSeriesMarker() || begin < 0)
            continue;
        // The length is kept by the end marker, which is the closing one in undo order and the
        // opening one in redo order. Both candidates are markers here, which the cast below relies
        // on.
        const Action *end = redoOrder ? stack.at(begin) : action;
        const int length = static_cast<const SeriesMarker *>(end)->seriesLength();
        // Neither marker counts: with the markers at 2 and 5 the series holds 5 - 2 - 1 = 2
        // actions.
        if (i - begin - 1 != length)
            errors.append(QStringLiteral("a series of %1 actions holds %2").arg(length).arg(i - begin - 1));
        begin = -1;
    }
    return errors.join(QLatin1Char('\n'));
}

// Recounts both stacks from their actions and compares the results with the totals and counters
// kept beside them, which could otherwise drift unnoticed.
inline QString checkUndoUnit(const UndoRedo *unit)
{
    QStringList errors;
    for (const QString &lengths : {checkSeriesLengths(unit->undoStack(), false), checkSeriesLengths(unit->redoStack(), true)}) {
        if (!lengths.isEmpty())
            errors.append(lengths);
    }
    const auto checkStack = [&errors](const URStack &stack, int actions, int steps, bool redoOrder,
                                      const char *which) {
        qint64 size = 0;
        for (int i = 0; i < stack.count(); ++i)
            size += stack.at(i)->size();
        if (size != stack.totalSize())
            errors.append(QStringLiteral("%1 totalSize %2, actions add up to %3")
                              .arg(QLatin1String(which))
                              .arg(stack.totalSize())
                              .arg(size));
        // The action counter takes in the series markers too, since it must equal the plain number
        // of entries; the step counter below does not.
        if (stack.count() != actions)
            errors.append(QStringLiteral("%1 holds %2 actions, counter %3")
                              .arg(QLatin1String(which))
                              .arg(stack.count())
                              .arg(actions));
        const int counted = countSteps(stack, redoOrder);
        if (counted != steps)
            errors.append(
                QStringLiteral("%1 holds %2 steps, counter %3").arg(QLatin1String(which)).arg(counted).arg(steps));
    };
    checkStack(unit->undoStack(), unit->undoActions(), unit->undoSteps(), false, "undo");
    checkStack(unit->redoStack(), unit->redoActions(), unit->redoSteps(), true, "redo");
    return errors.join(QLatin1Char('\n'));
}

// "" when the tree, its registry and its undo unit agree; else what is wrong.
inline QString checkConsistency(QuillData *doc)
{
    QStringList errors;
    // Filled completely by the walk before the registry is looked at, because a record may name a
    // theme anywhere in the tree.
    QSet<QuillItem *> inTree;
    walk(doc->root(), [&](QuillItem *node, int) {
        inTree.insert(node);
        if (node->owner() != doc)
            errors.append(QStringLiteral("%1: owner is not the document").arg(name(node)));
        // Temporary bits are a command's working marks and must be back at zero once it has
        // finished.
        if (node->rawInt(QuillItem::colTemporary) != 0)
            errors.append(QStringLiteral("%1: temporary bits left set").arg(name(node)));
        int count = 0;
        // The child list is followed forwards while each back link is compared with the child just
        // passed. After the loop previous must be the parent's last child, which is null for a
        // theme without children.
        QuillItem *previous = nullptr;
        for (QuillItem *child = node->firstChild(); child; child = child->nextSibling()) {
            if (child->parent() != node)
                errors.append(QStringLiteral("%1: child %2 has another parent").arg(name(node), name(child)));
            if (child->prevSibling() != previous)
                errors.append(QStringLiteral("%1: %2 has a wrong previous sibling").arg(name(node), name(child)));
            previous = child;
            ++count;
        }
        if (node->lastChild() != previous)
            errors.append(QStringLiteral("%1: wrong last child").arg(name(node)));
        if (count != node->childCount())
            errors.append(QStringLiteral("%1: %2 children in the list, count %3")
                              .arg(name(node))
                              .arg(count)
                              .arg(node->childCount()));
    });
    const MLStorage &storage = doc->storage();
    // From theme to registry: the number a theme carries must lead to a record that knows it. A
    // set has no fixed order, so the order of these messages may differ between runs.
    for (QuillItem *theme : qAsConst(inTree)) {
        const int id = theme->getMarkLinkId();
        if (id == 0)
            continue;
        // The lookup takes the number with its sign: a mark with 3 and a link with -3 must both
        // find record 3.
        MarkRecord *record = storage.findMarkRecord(id);
        if (!record)
            errors.append(QStringLiteral("%1: number %2 has no record").arg(name(theme)).arg(id));
        else if (id > 0 && record->mark != theme)
            errors.append(QStringLiteral("%1: record %2 holds another mark").arg(name(theme)).arg(id));
        else if (id < 0 && !record->findLink(theme))
            errors.append(QStringLiteral("%1: not among the links of %2").arg(name(theme)).arg(-id));
    }
    // The opposite direction, from registry to theme. It catches records that still point at
    // themes which have left the tree, and these the loop above cannot meet.
    for (MarkRecord *record = storage.firstRecord(); record; record = storage.nextRecord(record)) {
        if (record->mark) {
            if (!inTree.contains(record->mark))
                errors.append(QStringLiteral("mark %1 is not in the tree").arg(record->id));
            else if (record->mark->getMarkLinkId() != record->id)
                errors.append(QStringLiteral("mark %1 carries %2").arg(record->id).arg(record->mark->getMarkLinkId()));
        }
        QSet<QuillItem *> links;
        for (LinkNode *node = record->links; node; node = node->next) {
            // Membership is asked first because it only compares pointers; an item outside the
            // tree may be deleted already, and its number must not be read.
            if (!inTree.contains(node->item))
                errors.append(QStringLiteral("a link of %1 is not in the tree").arg(record->id));
            else if (node->item->getMarkLinkId() != -record->id)
                errors.append(QStringLiteral("link %1 of %2 carries %3")
                                  .arg(name(node->item))
                                  .arg(record->id)
                                  .arg(node->item->getMarkLinkId()));
            if (links.contains(node->item))
                errors.append(QStringLiteral("link %1 twice in %2").arg(name(node->item)).arg(record->id));
            links.insert(node->item);
        }
        // Every link's mark exists, unless the record waits for it.
        if (record->links && !record->mark)
            errors.append(QStringLiteral("record %1 has links but no mark").arg(record->id));
    }
    const QString unitErrors = checkUndoUnit(doc->undoRedo());
    if (!unitErrors.isEmpty())
        errors.append(unitErrors);
    return errors.join(QLatin1Char('\n'));
}

// The number of top-level themes waiting in the limboTree (0 without one).
inline int limboCount()
{
    // Asks for the limbo tree only if one exists, so that counting does not depend on a test
    // having used it.
    QuillData *limbo = existingLimboTree();
    return limbo && limbo->root() ? limbo->root()->childCount() : 0;
}

inline bool isInLimbo(const QuillItem *item)
{
    return isInLimboTree(item);
}

// A document as a main window has it: settings, a Trash, a companion, and recording on.
struct WindowDocument
{
    WindowDocument()
        : doc(&window, nullptr, &settings)
    {
        doc.setUndoRedoEnabled(true);
    }

    // The order of these members matters: doc is given pointers to window and settings, so they
    // are declared first, to be built before it and destroyed after it.
    FakeMainWindow window;
    Settings settings;
    QuillData doc;
};

// The shape of a branch: "name(child,child(grandchild))" for each child of the theme.
inline QString shape(const QuillItem *theme)
{
    QStringList parts;
    // Brackets appear only around children that exist, so a leaf is its bare name. The result has
    // the form buildShape reads; names containing brackets or commas would make it ambiguous.
    for (QuillItem *child = theme->firstChild(); child; child = child->nextSibling())
        parts.append(child->firstChild() ? name(child) + QLatin1Char('(') + shape(child) + QLatin1Char(')')
                                         : name(child));
    return parts.join(QLatin1Char(','));
}

// Children named by a shape text such as "A(a1,a2),B", appended in order, nothing recorded.
inline void buildShape(QuillData &doc, QuillItem *parent, const QString &text)
{
    // The last entry is the parent that new themes go under. Brackets must balance, because
    // parents.last() needs an entry to be there.
    QList<QuillItem *> parents{parent};
    QString current;
    const auto flush = [&]() {
        // An empty name makes no theme. In "A(a1,a2),B" the comma after the closing bracket
        // arrives with nothing collected, since a2 was added at the bracket.
        if (!current.isEmpty())
            appendTheme(doc, parents.last(), current);
        current.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('(')) {
            // The name before an opening bracket is made at once, as its children need it as their
            // parent.
            QuillItem *made = appendTheme(doc, parents.last(), current);
            current.clear();
            parents.append(made);
        } else if (c == QLatin1Char(')')) {
            flush();
            parents.removeLast();
        } else if (c == QLatin1Char(',')) {
            flush();
        } else {
            current += c;
        }
    }
    // The last name has no comma after it, so B in "A(a1,a2),B" is added only here.
    flush();
}

// Runs the command, which must record one undo step, then undoes, redoes,
// undoes and redoes it again, checking the tree, the registry and the undo
// unit at each turn. "" when all agree, else what went wrong.
template <typename Command>
QString undoRoundTrip(QuillData &doc, Command command)
{
    // States are kept as text, not as pointers, so a theme that undo or redo puts back as another
    // object still compares equal.
    const QString before = dumpTree(&doc);
    const int steps = doc.getUndoStepCount();
    command();
    const QString after = dumpTree(&doc);
    QStringList errors;
    const auto check = [&](const char *when, const QString &expected) {
        const QString now = dumpTree(&doc);
        if (now != expected)
            errors.append(QStringLiteral("after %1:\n%2\n---- expected\n%3").arg(QLatin1String(when), now, expected));
        const QString problems = checkConsistency(&doc);
        if (!problems.isEmpty())
            errors.append(QStringLiteral("after %1: %2").arg(QLatin1String(when), problems));
    };
    // The dump was taken a moment ago, so this call is there for its consistency check.
    check("the command", after);
    if (doc.getUndoStepCount() != steps + 1)
        errors.append(QStringLiteral("the command made %1 undo steps").arg(doc.getUndoStepCount() - steps));
    doc.undo();
    check("undo", before);
    doc.redo();
    check("redo", after);
    // The second round works on what the first redo left on the undo stack, and so finds actions
    // that can be undone once but not again.
    doc.undo();
    check("the second undo", before);
    doc.redo();
    check("the second redo", after);
    return errors.join(QLatin1Char('\n'));
}

} // namespace DocTest
