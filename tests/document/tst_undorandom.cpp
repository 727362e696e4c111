#include "qmrtest.h"

#include "documenttesthelpers.h"

#include <QRandomGenerator>

#include <vector>

using namespace DocTest;

namespace {

enum Operation { Insert, InsertAfter, Take, Move, Rename, Field, Delete, AddLink, Unlink, Undo, Redo, OperationCount };

// Relative weights of the operations.
const int weights[OperationCount] = {16, 6, 10, 10, 8, 6, 8, 10, 4, 14, 8};

// One seeded run: random user commands, undos and redos on one document,
// checked after every step against the dumps recorded on the way.
class RandomRun
{
public:
    RandomRun(quint32 seed, qint64 sizeLimit)
        : m_random(seed)
        , m_seed(seed)
        , m_doc(nullptr, nullptr, nullptr)
    {
        m_doc.setUndoRedoEnabled(true);
        m_doc.undoRedo()->setSizeLimit(sizeLimit);
        for (int i = 0; i < 12; ++i)
            insert(false);
        for (int i = 0; i < 3; ++i)
            addLink();
        m_doc.undoRedo()->clear();
        m_states.push_back(dumpTree(&m_doc));
    }

    // "" when all went well, else what went wrong and where.
    QString run(int steps)
    {
        for (m_step = 0; m_step < steps; ++m_step) {
            const QString problem = step(pick());
            if (!problem.isEmpty())
                return problem;
        }
        // Everything undone gives back the oldest state still recorded, and everything redone the newest.
        while (m_doc.getUndoStepCount() > 0) {
            const QString problem = step(Undo);
            if (!problem.isEmpty())
                return problem;
        }
        if (dumpTree(&m_doc) != m_states.front())
            return failure(QStringLiteral("undoing everything did not give back the start"));
        while (m_doc.getRedoStepCount() > 0) {
            const QString problem = step(Redo);
            if (!problem.isEmpty())
                return problem;
        }
        if (dumpTree(&m_doc) != m_states.back())
            return failure(QStringLiteral("redoing everything did not give back the end"));
        return QString();
    }

    int stepsKeptAtMost() const { return m_mostSteps; }
    int historyClears() const { return m_clears; }

private:
    Operation pick()
    {
        int total = 0;
        for (int w : weights)
            total += w;
        int at = int(m_random.bounded(total));
        for (int op = 0; op < OperationCount; ++op) {
            if (at < weights[op])
                return Operation(op);
            at -= weights[op];
        }
        return Insert;
    }

    QString failure(const QString &what) const
    {
        return QStringLiteral("seed %1, step %2: %3").arg(m_seed).arg(m_step).arg(what);
    }

    std::vector<QuillItem *> themes(bool withRoot, bool withLinks) const
    {
        std::vector<QuillItem *> found;
        walk(m_doc.root(), [&](QuillItem *node, int) {
            if ((withRoot || node != m_doc.root()) && (withLinks || !node->isLink()))
                found.push_back(node);
        });
        return found;
    }

    QuillItem *any(bool withRoot, bool withLinks)
    {
        const std::vector<QuillItem *> found = themes(withRoot, withLinks);
        return found.empty() ? nullptr : found[m_random.bounded(int(found.size()))];
    }

    QString serialName(const char *prefix) { return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(++m_serial); }

    void open()
    {
        m_doc.beginEditTree();
        m_doc.beginUndoSeries();
    }
    void close()
    {
        m_doc.endUndoSeries();
        m_doc.endEditTree(true);
    }

    void insert(bool afterASibling)
    {
        QuillItem *parent = any(true, false);
        open();
        QuillItem *created = m_doc.createTopChild(parent, serialName("t"), serialName("text "));
        if (afterASibling && parent->childCount() > 1)
            m_doc.moveItem(created, parent->child(int(m_random.bounded(parent->childCount()))));
        close();
    }

    void take()
    {
        QuillItem *theme = any(false, true);
        QuillItem *newParent = any(true, false);
        if (!theme || newParent == theme || theme->isAncestorOf(newParent))
            return;
        m_doc.takeItemAndInsertItem(theme, newParent);
    }

    void move()
    {
        QuillItem *theme = any(false, true);
        QuillItem *after = any(false, true);
        if (!theme || !after || after == theme || theme->isAncestorOf(after))
            return;
        open();
        m_doc.moveItem(theme, after);
        close();
    }

    void rename()
    {
        QuillItem *theme = any(true, true);
        open();
        theme->setText(m_random.bounded(2) ? QuillItem::colName : QuillItem::colText, serialName("r"), true);
        close();
    }

    void field()
    {
        static const int fields[] = {QuillItem::colCursorPosition, QuillItem::colScrollPosition,
                                     QuillItem::colTypeFlags, QuillItem::colDateModification};
        QuillItem *theme = any(true, false);
        const int which = fields[m_random.bounded(4)];
        int value = which == QuillItem::colTypeFlags ? 1 << m_random.bounded(4) : int(m_random.bounded(1000));
        if (theme->getInt(which) == value)
            return;
        open();
        theme->setInt(which, value);
        close();
    }

    void remove()
    {
        QuillItem *theme = any(false, true);
        if (!theme)
            return;
        // Asked at most once whether the links of deleted marks go too.
        QmrTest::env().presenter.yesNoAnswers.enqueue(m_random.bounded(2) == 0);
        m_doc.deleteForever(theme, m_random.bounded(3) == 0);
        QmrTest::env().presenter.yesNoAnswers.clear();
    }

    void addLink()
    {
        QuillItem *source = any(false, false);
        QuillItem *parent = any(true, false);
        if (!source)
            return;
        open();
        int number = source->getMarkLinkId();
        if (number <= 0) {
            number = m_doc.storage().insert(source, nullptr, 0);
            m_doc.setMarkLinkId(source, number);
        }
        QuillItem *linkTheme = m_doc.createTopChild(parent, serialName("l"), QString());
        m_doc.storage().insert(linkTheme, nullptr, -number);
        m_doc.setMarkLinkId(linkTheme, -number);
        close();
    }

    void unlink()
    {
        std::vector<QuillItem *> numbered;
        for (QuillItem *theme : themes(false, true)) {
            if (theme->getMarkLinkId() != 0)
                numbered.push_back(theme);
        }
        if (numbered.empty())
            return;
        QuillItem *theme = numbered[m_random.bounded(int(numbered.size()))];
        open();
        m_doc.storage().deleteEntry(theme->getMarkLinkId(), nullptr, theme);
        close();
    }

    QString checkLimbo() const
    {
        QuillData *limbo = existingLimboTree();
        if (!limbo || !limbo->root())
            return QString();
        for (QuillItem *theme = limbo->root()->firstChild(); theme; theme = theme->nextSibling()) {
            if (theme->actionReferences() == 0 && theme->getInt(QuillItem::colCursorPosition) != -1)
                return QStringLiteral("a theme in the limboTree is held by no action and not released");
        }
        return QString();
    }

    QString step(Operation op)
    {
        const int undoBefore = m_doc.getUndoStepCount();
        const int redoBefore = m_doc.getRedoStepCount();
        const Action *topBefore = m_doc.undoRedo()->undoStack().top();
        switch (op) {
        case Insert:
            insert(false);
            break;
        case InsertAfter:
            insert(true);
            break;
        case Take:
            take();
            break;
        case Move:
            move();
            break;
        case Rename:
            rename();
            break;
        case Field:
            field();
            break;
        case Delete:
            remove();
            break;
        case AddLink:
            addLink();
            break;
        case Unlink:
            unlink();
            break;
        case Undo:
            m_doc.undo();
            break;
        case Redo:
            m_doc.redo();
            break;
        case OperationCount:
            break;
        }
        for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes) {
            if (box.kind != -1)
                return failure(QStringLiteral("box \"%1\": %2").arg(box.title, box.text));
        }
        QmrTest::env().clearRecords();
        const QString problem = checkConsistency(&m_doc) + checkLimbo();
        if (!problem.isEmpty())
            return failure(problem);
        const int undoAfter = m_doc.getUndoStepCount();
        const int redoAfter = m_doc.getRedoStepCount();
        const QString dump = dumpTree(&m_doc);
        if (op == Undo || op == Redo) {
            const int expected = op == Undo ? qMax(0, undoBefore - 1) : undoBefore + (redoBefore > 0 ? 1 : 0);
            if (undoAfter != expected)
                return failure(QStringLiteral("%1 steps to undo after the step, %2 expected").arg(undoAfter).arg(expected));
            if (dump != m_states[size_t(undoAfter)])
                return failure(QStringLiteral("the tree is not what it was at step %1:\n%2\n---- expected\n%3")
                                   .arg(undoAfter)
                                   .arg(dump, m_states[size_t(undoAfter)]));
            return QString();
        }
        const bool changed = dump != m_states[size_t(undoBefore)];
        const bool capped = m_doc.undoRedo()->sizeLimit() < UndoRedo::historySizeLimit;
        // Under the cap a new step may push the oldest one out, so only a change tells that
        // something was recorded; without it the counters must tell exactly.
        const bool recorded = changed || undoAfter != undoBefore || redoAfter != redoBefore
                              || m_doc.undoRedo()->undoStack().top() != topBefore;
        if (!recorded)
            return QString();
        if (!capped && undoAfter != undoBefore + 1)
            return failure(QStringLiteral("a command recorded %1 steps").arg(undoAfter - undoBefore));
        if (capped && undoAfter == 0)
            ++m_clears;
        if (redoAfter != 0)
            return failure(QStringLiteral("a change left the redo history"));
        m_states.resize(size_t(undoBefore) + 1);
        m_states.push_back(dump);
        // The cap drops whole steps from the oldest end.
        if (m_states.size() > size_t(undoAfter) + 1)
            m_states.erase(m_states.begin(), m_states.end() - (undoAfter + 1));
        m_mostSteps = qMax(m_mostSteps, undoAfter);
        return QString();
    }

    QRandomGenerator m_random;
    quint32 m_seed;
    int m_step = 0;
    int m_serial = 0;
    int m_mostSteps = 0;
    int m_clears = 0;
    QuillData m_doc;
    // The dump after each step still on the undo and redo stacks, the oldest first.
    std::vector<QString> m_states;
};

} // namespace

class TestUndoRandom : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void randomEditsUndoAndRedo_data();
    void randomEditsUndoAndRedo();
};

void TestUndoRandom::randomEditsUndoAndRedo_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qint64>("sizeLimit");
    for (quint32 seed : {1u, 2u, 3u, 20240611u, 987654321u})
        QTest::addRow("seed %u", seed) << seed << UndoRedo::historySizeLimit;
    // A small cap: the oldest steps are trimmed, some series alone are over it.
    for (quint32 seed : {7u, 4242u})
        QTest::addRow("seed %u, history capped", seed) << seed << qint64(1500);
}

void TestUndoRandom::randomEditsUndoAndRedo()
{
    QFETCH(quint32, seed);
    QFETCH(qint64, sizeLimit);
    RandomRun run(seed, sizeLimit);
    const QString problem = run.run(1000);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(run.stepsKeptAtMost() > 0);
    if (sizeLimit < UndoRedo::historySizeLimit)
        qInfo("seed %u: at most %d steps kept, %d clears by an oversized series", seed, run.stepsKeptAtMost(),
              run.historyClears());
}

QMR_TEST_MAIN(TestUndoRandom)
#include "tst_undorandom.moc"
