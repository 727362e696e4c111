// Random walks over a document with marks, links, a closed encrypted branch
// and the Trash: after every step of the view or the document, every row must
// agree with the document. A failing seed prints its steps; set
// QMR_TRACE_STEPS to see them as they run (for a crash).

#include "qmrtest.h"

#include "treeviewtesthelpers.h"

#include <QRandomGenerator>

#include <cstdio>
#include <functional>

using namespace TreeTest;

namespace {

// Each seed gets its own document and up to 350 steps; a seed stops at its first failure.
const int stepsPerSeed = 350;
const int themeCount = 200;
const QString secretName = QStringLiteral("Secret");
const QString password = QStringLiteral("pw");

// One seed's document, view and walk. Building the document and choosing the steps draw from the
// same generator, so the seed fixes the whole run; adding, removing or reordering a draw changes
// what every existing seed does from that point on.
class RandomRun
{
public:
    explicit RandomRun(quint32 seed)
        : m_random(seed)
    {
        // The document is complete, with its encrypted branch already closed, before the view is
        // made. The first rows therefore come from a finished document, and only the walk tests
        // changes under a live view.
        build();
        m_fixture.makeView();
        m_fixture.view->lockData();
        m_fixture.view->unlockData();
        m_fixture.view->resize(300, 400);
        m_fixture.show();
    }

    // "" when every step left the rows in line, else the failure and the steps.
    QString run(int steps)
    {
        const bool trace = qEnvironmentVariableIsSet("QMR_TRACE_STEPS");
        for (int i = 0; i < steps; ++i) {
            // Records are cleared before the step, so any box found afterwards belongs to this
            // step and not to an earlier one.
            QmrTest::env().clearRecords();
            const QString step = randomStep();
            m_steps.append(QStringLiteral("%1: %2").arg(i).arg(step));
            // The line goes out before events are processed and rows are checked, so a crash in
            // either of these leaves the step that led to it on stderr.
            if (trace)
                std::fprintf(stderr, "%s\n", qPrintable(m_steps.last()));
            // Work that the step posted to the event loop has to be done before the rows are
            // compared with the document.
            QApplication::processEvents();
            QString errors = checkRows(*m_fixture.view);
            // Only boxes titled "Assert" count as failures. Random steps may bring up other boxes
            // in normal use, and these are passed over.
            for (const QmrTest::ShownBox &box : qAsConst(QmrTest::env().presenter.boxes)) {
                if (box.title == QLatin1String("Assert"))
                    errors += QStringLiteral("\nbox %1: %2").arg(box.title, box.text);
            }
            if (!errors.isEmpty())
                return errors + QStringLiteral("\nsteps:\n") + m_steps.join(QLatin1Char('\n'));
        }
        return QString();
    }

private:
    // Gives 0 to n - 1, and 0 without drawing when n is not positive. So chance(30) is true for
    // the draws 0 to 29, and chance(0) would be false for any draw.
    int below(int n) { return n > 0 ? int(m_random.bounded(quint32(n))) : 0; }
    bool chance(int percent) { return below(100) < percent; }

    QVector<QuillItem *> themes(bool withRoot = false)
    {
        // The list is collected anew for each call, as steps insert, move and delete themes. Its
        // pointers should not be kept across a change of the document. The order is that of the
        // walk, so equal draws on equal documents pick the same theme.
        QVector<QuillItem *> found;
        QuillItem *root = m_fixture.doc.root();
        for (QuillItem *theme = root; theme; theme = theme->nextInBranch(root)) {
            if (withRoot || theme != root)
                found.append(theme);
        }
        return found;
    }
    QuillItem *anyTheme(bool withRoot = false)
    {
        const QVector<QuillItem *> all = themes(withRoot);
        // Without withRoot the root is returned only when the document has no other theme.
        return all.isEmpty() ? m_fixture.doc.root() : all.at(below(all.size()));
    }
    QVector<ColorLinkListViewItem *> rows()
    {
        QVector<ColorLinkListViewItem *> found;
        // A stack takes the place of recursion. A row without a theme is left out together with
        // everything below it.
        QVector<ColorLinkListViewItem *> pending{m_fixture.view->rootItem()};
        while (!pending.isEmpty()) {
            ColorLinkListViewItem *row = pending.takeLast();
            if (!themeOfRow(row))
                continue;
            found.append(row);
            for (int i = 0; i < row->childCount(); ++i)
                pending.append(row->childAt(i));
        }
        return found;
    }
    ColorLinkListViewItem *anyRow()
    {
        const QVector<ColorLinkListViewItem *> all = rows();
        // Null when the view has no row with a theme; the steps that use it test for that.
        return all.isEmpty() ? nullptr : all.at(below(all.size()));
    }
    static QString label(const QuillItem *theme) { return DocTest::name(theme); }
    // The counter makes each name new within the run (n1, n2 and so on), and the letter differs
    // from those of the names given in build, so a name in a failure report shows whether a step
    // made it.
    QString nextName() { return QStringLiteral("n%1").arg(++m_made); }
    // A rename the document records, as the name editor makes it.
    void named(QuillItem *theme)
    {
        // Null is accepted because the insert and move calls pass their result straight in; no
        // name is used up then.
        if (theme)
            m_fixture.doc.setThemeName(theme, nextName());
    }
    // Sets up the answers for whatever the step may ask: three yes or no answers and one password,
    // right in 60 of 100 cases and empty otherwise. The draws are made even if nothing is asked,
    // so the sequence does not depend on which questions come up. Passwords left by the last step
    // are dropped.
    void answerQuestions()
    {
        for (int i = 0; i < 3; ++i)
            QmrTest::env().presenter.yesNoAnswers.enqueue(chance(50));
        m_passwords.answers.clear();
        m_passwords.answers.enqueue(chance(60) ? password : QString());
    }

    void build()
    {
        QuillData &doc = m_fixture.doc;
        QVector<QuillItem *> parents{doc.root()};
        for (int i = 1; i <= themeCount; ++i) {
            // The first eight themes go directly under the root to give it some breadth. Later
            // ones pick any earlier theme or the root: for t9 the list holds nine entries, so the
            // index runs from 0 to 8. About a third have no text.
            QuillItem *parent = i <= 8 ? doc.root() : parents.at(below(parents.size()));
            parents.append(m_fixture.add(parent, QStringLiteral("t%1").arg(i), chance(30) ? QString() : "text"));
        }
        for (QuillItem *theme : qAsConst(parents))
            doc.setThemeTypeRaw(theme, QList<int>{TextPlain, TextRich, TextHtml, TextTable}.at(below(4)));
        // Marks with links here and there, some inside their own branch.
        for (int number = 1; number <= 12; ++number) {
            // Index 0 is the root, so adding 1 keeps it from becoming a mark: with 201 entries the
            // result is 1 to 200. A theme that already has a number is passed over, so there may
            // be fewer than twelve marks.
            QuillItem *mark = parents.at(1 + below(parents.size() - 1));
            if (mark->getMarkLinkId() != 0)
                continue;
            DocTest::registerAs(doc, mark, number);
            // The number of links, 1 to 3, is drawn once in the loop's first part; in the
            // condition it would be drawn afresh on each pass.
            for (int j = 0, links = 1 + below(3); j < links; ++j) {
                QuillItem *parent = parents.at(below(parents.size()));
                if (parent->isLink())
                    continue;
                QuillItem *link = m_fixture.add(parent, QStringLiteral("L%1.%2").arg(number).arg(j));
                // A link carries the negative of its mark's number. Links are not added to
                // parents, so building puts no theme below a link.
                DocTest::registerAs(doc, link, -number);
            }
        }
        QuillItem *secret = m_fixture.add(doc.root(), secretName, "secret text");
        // Even numbers go right under the secret and odd ones under its last child at that time,
        // which makes the closed branch two levels deep.
        for (int i = 0; i < 6; ++i)
            m_fixture.add(i % 2 ? secret->lastChild() : secret, QStringLiteral("s%1").arg(i));
        // The password must be queued before the call that asks for it.
        m_passwords.answers.enqueue(password);
        doc.menuEncryptDecriptCurrent(secret);
        doc.menuForgetPassword();
    }

    // Does one random thing and returns its description. The draw out of 20 weighs the steps:
    // opening and closing rows has three numbers, undo two, most others one. Steps that change the
    // document build the text first, because afterwards the theme may be renamed, moved or gone.
    QString randomStep()
    {
        LinkListView &view = *m_fixture.view;
        QuillData &doc = m_fixture.doc;
        answerQuestions();
        switch (below(20)) {
        case 0:
        case 1:
        case 2:
            if (ColorLinkListViewItem *row = anyRow()) {
                const bool open = chance(70);
                const QString text = QStringLiteral("%1 %2").arg(open ? "expand" : "collapse", label(row->quillItem()));
                row->setExpanded(open);
                return text;
            }
            return QStringLiteral("no row to open or close");
        case 3:
        case 4: {
            QuillItem *theme = anyTheme(true);
            const int mode = below(4);
            view.validateItem(theme, mode);
            return QStringLiteral("validate %1 mode %2").arg(label(theme)).arg(mode);
        }
        case 5: {
            QuillItem *theme = anyTheme(true);
            view.setCurrentItem(view.validateItem(theme, LinkListView::MakeRow));
            return QStringLiteral("make %1 current").arg(label(theme));
        }
        case 6: {
            QuillItem *theme = anyTheme();
            const QString text = QStringLiteral("insert below %1").arg(label(theme));
            named(doc.insertThemeBelow(theme));
            return text;
        }
        case 7: {
            QuillItem *theme = anyTheme(true);
            const QString text = QStringLiteral("insert into %1").arg(label(theme));
            named(doc.insertThemeInto(theme));
            return text;
        }
        case 8: {
            QuillItem *source = anyTheme();
            QuillItem *target = anyTheme(true);
            const int placement = below(5);
            const QString text =
                QStringLiteral("link %1 at %2 (%3)").arg(label(source), label(target)).arg(placement);
            doc.insertLinks({source}, {nextName()}, target, placement);
            return text;
        }
        case 9: {
            QuillItem *theme = anyTheme();
            const bool up = chance(50);
            const QString text = QStringLiteral("move %1 %2").arg(label(theme), up ? "up" : "down");
            up ? doc.moveItemUp(theme) : doc.moveItemDown(theme);
            return text;
        }
        case 10: {
            QuillItem *theme = anyTheme();
            // A theme at the top level has no outer level to move to, so the step only reports
            // that it did nothing.
            if (!theme->parent() || theme->parent() == doc.root())
                return QStringLiteral("move left nothing");
            const bool before = chance(50);
            const QString text = QStringLiteral("move %1 left%2").arg(label(theme), before ? " before" : "");
            doc.moveItemLeft(theme, theme->parent(), before);
            return text;
        }
        case 11: {
            QuillItem *theme = anyTheme();
            const QString text = QStringLiteral("move %1 right").arg(label(theme));
            named(doc.moveItemRight(theme));
            return text;
        }
        case 12: {
            QuillItem *theme = anyTheme();
            QuillItem *target = anyTheme(true);
            const QString text = QStringLiteral("move %1 into %2").arg(label(theme), label(target));
            // The target may be the theme itself or lie in its own branch. Such a move is passed
            // on as it is, and the rows have to match whatever the document makes of it.
            doc.moveItemInto(theme, target);
            return text;
        }
        case 13: {
            QuillItem *theme = anyTheme();
            const bool permanently = chance(40);
            const QString text = QStringLiteral("delete %1%2").arg(label(theme), permanently ? " for good" : "");
            MarkedTreeItemList list{theme};
            doc.deleteItems(&list, permanently);
            return text;
        }
        case 14:
        case 15:
            // Undo and redo are also called when there may be nothing to take back, which must
            // leave the rows in line too.
            view.undo();
            return QStringLiteral("undo");
        case 16:
            view.redo();
            return QStringLiteral("redo");
        case 17:
            if (ColorLinkListViewItem *row = anyRow()) {
                const QString text = QStringLiteral("%1 all from %2")
                                         .arg(chance(70) ? "expand" : "collapse", label(row->quillItem()));
                view.setCurrentItem(row);
                // The draw was already used in the text, so the direction is read back from there;
                // a second draw could do the opposite of what is reported.
                text.startsWith(QLatin1String("expand")) ? view.menuExpandAll() : view.menuCollapseAll();
                return text;
            }
            return QStringLiteral("all nothing");
        case 18: {
            // An earlier delete step may have taken the secret away, and undo may bring it back,
            // so it is looked up by name each time instead of being kept as a pointer.
            QuillItem *secret = DocTest::findByName(doc, secretName);
            if (!secret)
                return QStringLiteral("no secret");
            if (chance(50)) {
                // Expanding this row is tried whether the branch is closed or open. The queued
                // answer is the right password in only part of the cases, so refused openings are
                // covered as well.
                if (ColorLinkListViewItem *row = view.validateItem(secret, LinkListView::MakeRow)) {
                    row->setExpanded(true);
                    return QStringLiteral("open the secret row");
                }
                return QStringLiteral("no secret row");
            }
            doc.menuEncryptDecriptCurrent(secret);
            doc.menuForgetPassword();
            return QStringLiteral("encrypt or decrypt the secret");
        }
        default:
            view.viewport()->repaint();
            return QStringLiteral("paint");
        }
    }

    TreeFixture m_fixture{false};
    Passwords m_passwords;
    QRandomGenerator m_random;
    QStringList m_steps;
    int m_made = 0;
};

} // namespace

class TestRowsRandom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { pinLook(); }
    void rowsFollowTheDocument_data();
    void rowsFollowTheDocument();
};

void TestRowsRandom::rowsFollowTheDocument_data()
{
    QTest::addColumn<quint32>("seed");
    // Each seed is a data row of its own, so one failing seed does not keep the others from
    // running and can be repeated alone by its name.
    for (const quint32 seed : {1u, 2u, 3u, 17u, 4242u, 90210u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestRowsRandom::rowsFollowTheDocument()
{
    QFETCH(quint32, seed);
    RandomRun run(seed);
    const QString failure = run.run(stepsPerSeed);
    if (!failure.isEmpty())
        QFAIL(qPrintable(QStringLiteral("seed %1\n%2").arg(seed).arg(failure)));
}

QMR_TEST_MAIN(TestRowsRandom)
#include "tst_rowsrandom.moc"
