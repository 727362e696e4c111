/*
 * Checks how a QuillData document walks its tree and what it derives from the walks: visiting
 * order, branch statistics, data lost behind links, searches, plain text, export numbers and
 * contents HTML. Most tests build a fresh Fixture, a small tree in which link L points at mark M,
 * and compare results with values worked out by hand from it. Data rows name their themes as
 * strings, which the test bodies turn into pointers. Much of it turns on links: met inside a walk,
 * a link is one visit and its own child is not entered; as the start, it usually stands for its
 * mark's branch.
 */
#include "qmrtest.h"

#include "documenttesthelpers.h"

#include <QSignalSpy>

using namespace DocTest;

namespace {

// root: A (B (C), L -> M (Lc), D), M (N), in this order, with texts "text of <name>".
struct Fixture
{
    Fixture()
        : doc(nullptr, nullptr, nullptr)
    {
        // The order of the calls is the order of the siblings, and the expected strings depend on
        // it: L sits between B and D, so a link that takes a number or a line feed shifts what D
        // gets.
        a = add(doc.root(), "A");
        b = add(a, "B");
        c = add(b, "C");
        l = add(a, "L");
        lc = add(l, "Lc");
        d = add(a, "D");
        m = add(doc.root(), "M");
        n = add(m, "N");
        // A positive number registers a mark and the same number negated a link to it, so 1 and -1
        // tie L to M.
        registerAs(doc, m, 1);
        registerAs(doc, l, -1);
        // L starts without text of its own, so the data it hides is just its child Lc. Tests that
        // need hidden text on the link as well set it themselves.
        l->setTextUR(QuillItem::colText, QString());
    }
    // A one-letter name gives a text of nine characters, so such a theme weighs 1 + 9 = 10 bytes
    // in the statistics. The expected byte counts are built from that ten.
    QuillItem *add(QuillItem *parent, const char *itemName)
    {
        QuillItem *theme = appendTheme(doc, parent, QLatin1String(itemName));
        theme->setTextUR(QuillItem::colText, QStringLiteral("text of ") + QLatin1String(itemName));
        return theme;
    }
    // An empty name gives null, which walkTree, the statistics and resetPositions take as the
    // whole tree, while canCodeBranch is expected to refuse it.
    QuillItem *byName(const QString &wanted) { return wanted.isEmpty() ? nullptr : findByName(doc, wanted); }
    // "name:kind" of each visit, "-:0" for the start.
    QString visits(QuillItem *start, int mode)
    {
        QStringList seen;
        // The visitor is first called with a null theme and kind 0, so the theme has to be checked
        // before its name is read.
        doc.walkTree(start, mode, [&seen](QuillItem *theme, int kind) {
            seen.append(QStringLiteral("%1:%2").arg(theme ? name(theme) : QStringLiteral("-")).arg(kind));
        });
        return seen.join(QLatin1Char(' '));
    }

    QuillData doc;
    QuillItem *a, *b, *c, *l, *lc, *d, *m, *n;
};

// Fewer days mean a newer theme: in the rows of newestTheme, a theme with 2 wins over those with 3
// or more.
void setModificationDays(QuillItem *theme, int days)
{
    theme->setIntUR(QuillItem::colDateModification, days);
}

} // namespace

class TestQuillDataWalks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so the checks that no
    // message box was shown don't see records of an earlier run.
    void init() { QmrTest::env().clearRecords(); }

    void walkTree_data();
    void walkTree();
    void walkWithoutVisitorDoesNothing();
    void resetPositionsOfTheWalkedThemes_data();
    void resetPositionsOfTheWalkedThemes();
    void statisticsOfOneTheme();
    void statisticsCountLinksAndTheirLostData();
    void statisticsAskTheEditor();
    void themesAndLostDataReadNoText_data();
    void themesAndLostDataReadNoText();
    void branchSummary();
    void findLostDataInLink_data();
    void findLostDataInLink();
    void newestTheme_data();
    void newestTheme();
    void newestThemeSkipsTheTrash();
    void branchText();
    void branchTextOfADeepChain();
    void findItem();
    void marksAndLinks();
    void findInListByNumber_data();
    void findInListByNumber();
    void canCodeBranch_data();
    void canCodeBranch();
    void codedRootsAndTableHeaders();
    void numberThemesForExport_data();
    void numberThemesForExport();
    void numberingRecordsNothing();
    void contentsHtml_data();
    void contentsHtml();
    void clearVisualItems();
};

// Kind 2 is a theme and kind 1 a link that is visited but not entered; "/" is the root's name.
void TestQuillDataWalks::walkTree_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("visits");
    // L is reported once as a link. Its child Lc does not appear, and M and N come up at their own
    // place under the root, not a second time below L.
    QTest::newRow("whole tree, links not entered")
        << "" << 0 << "-:0 /:2 A:2 B:2 C:2 L:1 D:2 M:2 N:2";
    QTest::newRow("a branch") << "B" << 0 << "-:0 B:2 C:2";
    // Starting at the link replaces it by M, so L itself is not visited and M is reported as a
    // theme with kind 2.
    QTest::newRow("a link walks its mark's branch") << "L" << 0 << "-:0 M:2 N:2";
    QTest::newRow("mode 1 walks like mode 0") << "L" << 1 << "-:0 M:2 N:2";
    QTest::newRow("mode 2: a link alone, as a link") << "L" << 2 << "-:0 L:1";
    // Mode 2 differs from mode 0 just for a start that is a link. From A the visits are those of a
    // plain walk.
    QTest::newRow("mode 2 from a theme walks it") << "A" << 2 << "-:0 A:2 B:2 C:2 L:1 D:2";
}

void TestQuillDataWalks::walkTree()
{
    QFETCH(QString, start);
    QFETCH(int, mode);
    QFETCH(QString, visits);
    Fixture f;
    QCOMPARE(f.visits(f.byName(start), mode), visits);
}

void TestQuillDataWalks::walkWithoutVisitorDoesNothing()
{
    Fixture f;
    // The null start would mean the whole tree, so it is the empty visitor that makes the call
    // return without effect.
    f.doc.walkTree(nullptr, 0, QuillData::Visitor());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillDataWalks::statisticsOfOneTheme()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *x = appendTheme(doc, doc.root(), QStringLiteral("x"));
    x->setTextUR(QuillItem::colText, QStringLiteral("a\nb"));
    // The accumulator is filled with stale values on purpose: the call has to reset it before
    // counting, or bytes would come out as 103 and lostText would keep its old content.
    BranchStatistics own;
    own.bytes = 99;
    own.lostText = QStringLiteral("stale");
    const BranchStatistics statistics = doc.branchStatistics(&own, x, 0);
    // Name and text both count: 1 for "x" plus 3 for "a", the line feed and "b". One line feed
    // makes two lines.
    QCOMPARE(statistics.bytes, 4);
    QCOMPARE(statistics.lines, 2);
    QCOMPARE(statistics.themes, 1);
    QCOMPARE(statistics.notEmptyThemes, 1);
    QCOMPARE(statistics.lostCount, 0);
    QCOMPARE(statistics.lostText, QString());
    QCOMPARE(own.bytes, 4);
    // Without an accumulator the document's own one is filled.
    x->setTextUR(QuillItem::colText, QStringLiteral(" \t"));
    doc.branchStatistics(nullptr, x, 0);
    // A text of nothing but white space leaves the theme empty, yet its characters still count: 1
    // for the name + 2 = 3 bytes.
    QCOMPARE(doc.statistics().notEmptyThemes, 0);
    QCOMPARE(doc.statistics().bytes, 3);
}

void TestQuillDataWalks::statisticsCountLinksAndTheirLostData()
{
    Fixture f;
    // Without this the link would hide two pieces, the name and the text of Lc; its own text makes
    // it three.
    f.l->setTextUR(QuillItem::colText, QStringLiteral("own"));
    const BranchStatistics statistics = f.doc.branchStatistics(nullptr, f.a, 0);
    // A, B, C, D with names of one character and texts of nine; the link L by its name.
    QCOMPARE(statistics.themes, 5);
    // Four themes of 10 bytes and the one-byte name of L give 41. The link's own text "own" goes
    // into the lost data, not into bytes, lines or notEmptyThemes.
    QCOMPARE(statistics.bytes, 4 * 10 + 1);
    QCOMPARE(statistics.lines, 4);
    QCOMPARE(statistics.notEmptyThemes, 4);
    QCOMPARE(statistics.lostCount, 3);
    // The report lists the hidden pieces in walk order, the link's text first, each closed by a
    // line feed.
    QCOMPARE(statistics.lostText, QString("own\nLc\ntext of Lc\n"));
}

void TestQuillDataWalks::statisticsAskTheEditor()
{
    Fixture f;
    // The statistics emit needEditedDescription for a theme, and a slot may answer with
    // setEditedDescription during the emission. That text then counts in place of the stored one;
    // for a theme left unanswered the stored text counts.
    QObject::connect(&f.doc, &QuillData::needEditedDescription, [&f](QuillItem *theme) {
        if (theme == f.c)
            f.doc.setEditedDescription(QStringLiteral("1\n2\n3"));
    });
    const BranchStatistics statistics = f.doc.branchStatistics(nullptr, f.b, 0);
    QCOMPARE(statistics.lines, 1 + 3);
    // B keeps its stored text, 1 + 9 = 10 bytes. C counts its name and the five characters of the
    // edited text, 6 bytes.
    QCOMPARE(statistics.bytes, 10 + 6);
}

void TestQuillDataWalks::themesAndLostDataReadNoText_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("themes");
    // The link L holds its own text and a child: "own", "Lc" and its text.
    QTest::newRow("branch with a link") << QStringLiteral("A") << int(QuillData::WalkPlain) << 5;
    QTest::newRow("links resolved") << QStringLiteral("A") << int(QuillData::WalkResolvedLinks) << 5;
    QTest::newRow("the link alone") << QStringLiteral("L") << int(QuillData::WalkLinkStartAlone) << 1;
    // Eight is the root, A, B, C, L, D, M and N. Lc is left out, since it lies behind the link and
    // shows up as lost data instead.
    QTest::newRow("the whole tree") << QString() << int(QuillData::WalkPlain) << 8;
}

// The save counts its themes and the data hidden in links first: the same as
// the full statistics, without asking the editor for a single text.
void TestQuillDataWalks::themesAndLostDataReadNoText()
{
    QFETCH(QString, start);
    QFETCH(int, mode);
    QFETCH(int, themes);
    Fixture f;
    f.l->setTextUR(QuillItem::colText, QStringLiteral("own"));
    // An empty start stays null and so selects the whole tree.
    QuillItem *branch = start == QLatin1String("A") ? f.a : start == QLatin1String("L") ? f.l : nullptr;
    // The full statistics run before the counter is connected, so requests they make to the editor
    // are not mistaken for requests of themesAndLostData.
    const BranchStatistics full = f.doc.branchStatistics(nullptr, branch, mode);
    int asked = 0;
    QObject::connect(&f.doc, &QuillData::needEditedDescription, [&asked](QuillItem *) { ++asked; });
    const BranchStatistics counted = f.doc.themesAndLostData(branch, mode);
    QCOMPARE(asked, 0);
    QCOMPARE(counted.themes, themes);
    QCOMPARE(counted.themes, full.themes);
    QCOMPARE(counted.lostCount, 3);
    QCOMPARE(counted.lostCount, full.lostCount);
    QCOMPARE(counted.lostText, QString("own\nLc\ntext of Lc\n"));
    QCOMPARE(counted.lostText, full.lostText);
}

void TestQuillDataWalks::branchSummary()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QCOMPARE(doc.branchSummary(nullptr), QString());
    QuillItem *x = appendTheme(doc, doc.root(), QStringLiteral("x"));
    x->setTextUR(QuillItem::colText, QStringLiteral("a\nb"));
    QCOMPARE(doc.branchSummary(x), QString("Branch size in bytes = 4\nLines = 2\nNot empty themes = 1"));
    // A link tells of its mark's branch.
    Fixture f;
    // The 20 bytes are M and N at 10 each; neither the name of L nor its child Lc is part of the
    // summary.
    QCOMPARE(f.doc.branchSummary(f.l), QString("Branch size in bytes = 20\nLines = 2\nNot empty themes = 2"));
}

void TestQuillDataWalks::findLostDataInLink_data()
{
    QTest::addColumn<QString>("ownText");
    QTest::addColumn<bool>("withChild");
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("count");
    QTest::newRow("own text and a child") << "t" << true << "t\nLc\ntext of Lc\n" << 3;
    QTest::newRow("only a child") << "" << true << "Lc\ntext of Lc\n" << 2;
    QTest::newRow("only its own text") << "t" << false << "t\n" << 1;
    QTest::newRow("nothing lost") << "" << false << "" << 0;
}

void TestQuillDataWalks::findLostDataInLink()
{
    QFETCH(QString, ownText);
    QFETCH(bool, withChild);
    QFETCH(QString, report);
    QFETCH(int, count);
    Fixture f;
    f.l->setTextUR(QuillItem::colText, ownText);
    if (!withChild)
        f.doc.destroyBranch(f.lc);
    // The report is appended to the caller's string, so the leading ">" has to survive, even when
    // nothing is lost and the count is 0.
    QString text = QStringLiteral(">");
    QCOMPARE(f.doc.findLostDataInLink(f.l, text), count);
    QCOMPARE(text, QLatin1Char('>') + report);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillDataWalks::newestTheme_data()
{
    // Days before the program start of A, B, C, L, Lc, D, M, N.
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("newest");
    const QList<int> same = {5, 5, 5, 5, 5, 5, 5, 5};
    // On equal dates a later theme replaces an earlier one, so N, the last one visited, wins.
    // Turning the comparison strict would change this result to an earlier theme.
    QTest::newRow("equal dates: the last in depth-first order") << same << "" << "N";
    QTest::newRow("equal dates in a branch") << same << "A" << "D";
    QTest::newRow("the latest date") << QList<int>{5, 2, 3, 4, 9, 5, 5, 5} << "" << "B";
    // L wins with its own 1 day, although its mark M has 5. The date of the mark plays no part
    // when the link is met inside a branch.
    QTest::newRow("a link counts by its own date") << QList<int>{5, 5, 5, 1, 9, 5, 5, 5} << "A" << "L";
    // Lc has the latest date of all but is behind the link, so the other themes tie at 5 and D,
    // the last of them in the branch, is found.
    QTest::newRow("a link is not entered") << QList<int>{5, 5, 5, 5, 0, 5, 5, 5} << "A" << "D";
    // Starting at L compares just M with 3 and N with 4. The zeros elsewhere, L included, would
    // win if the walk looked outside the mark's branch.
    QTest::newRow("a link stands for its mark") << QList<int>{0, 0, 0, 0, 0, 0, 3, 4} << "L" << "M";
    QTest::newRow("nothing") << same << "-" << "";
}

void TestQuillDataWalks::newestTheme()
{
    QFETCH(QList<int>, days);
    QFETCH(QString, start);
    QFETCH(QString, newest);
    Fixture f;
    // The order has to match the columns of the days lists, as the dates are assigned by index.
    const QList<QuillItem *> themes = {f.a, f.b, f.c, f.l, f.lc, f.d, f.m, f.n};
    for (int i = 0; i < themes.size(); ++i)
        setModificationDays(themes[i], days[i]);
    // The root takes part in the search when it is the start, so it gets a date older than any in
    // the rows.
    f.doc.root()->setIntUR(QuillItem::colDateModification, 10);
    QuillItem *found = f.doc.newestTheme(start == QLatin1String("-") ? nullptr : f.byName(start));
    // For an empty start byName gave null, which newestTheme answers with null rather than with
    // the whole tree; the root has to be passed explicitly.
    if (start.isEmpty())
        found = f.doc.newestTheme(f.doc.root());
    QCOMPARE(found ? name(found) : QString(), newest);
}

void TestQuillDataWalks::newestThemeSkipsTheTrash()
{
    // Declared before the document, so that it is destroyed after the document that holds a
    // pointer to it.
    FakeMainWindow window;
    QuillData doc(&window, nullptr, nullptr);
    QVERIFY(doc.createTrash());
    QuillItem *a = appendTheme(doc, doc.root(), QStringLiteral("A"));
    QuillItem *deleted = appendTheme(doc, doc.trashItem(), QStringLiteral("deleted"));
    setModificationDays(a, 3);
    // The deleted theme and the Trash are the newest by date, so A can only be found if the whole
    // Trash branch is skipped. A also ties with the root at 3 and wins as the later one.
    setModificationDays(deleted, 0);
    setModificationDays(doc.trashItem(), 0);
    setModificationDays(doc.root(), 3);
    QCOMPARE(doc.newestTheme(doc.root()), a);
    // The Trash is skipped even when it is the start itself, so the answer is null and not the
    // deleted theme.
    QCOMPARE(doc.newestTheme(doc.trashItem()), nullptr);
}

void TestQuillDataWalks::branchText()
{
    Fixture f;
    // Each child adds a line feed and its branch; a link adds nothing after it.
    QCOMPARE(f.doc.branchText(f.a), QString("text of A\ntext of B\ntext of C\n\ntext of D"));
    QCOMPARE(f.doc.branchText(f.l), QString());
    QCOMPARE(f.doc.branchText(nullptr), QString());
    // As with the statistics, a text supplied during the signal replaces the stored one, here for
    // N alone.
    QObject::connect(&f.doc, &QuillData::needEditedDescription, [&f](QuillItem *theme) {
        if (theme == f.n)
            f.doc.setEditedDescription(QStringLiteral("edited"));
    });
    QCOMPARE(f.doc.branchText(f.m), QString("text of M\nedited"));
}

void TestQuillDataWalks::branchTextOfADeepChain()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *parent = doc.root();
    // The chain is one theme per level, deep enough that a walk calling itself for each level
    // would risk exhausting the stack. Text, statistics and the encryption check are all run on
    // it.
    const int depth = 20000;
    for (int i = 0; i < depth; ++i) {
        parent = appendTheme(doc, parent, QStringLiteral("t"));
        parent->setTextUR(QuillItem::colText, QStringLiteral("x"));
    }
    const QString text = doc.branchText(doc.root()->firstChild());
    // 20000 texts of one character and a line feed between neighbours: 20000 + 19999 = 39999.
    QCOMPARE(text.size(), 2 * depth - 1);
    // The null start includes the root, hence one theme more than the chain has.
    QCOMPARE(doc.branchStatistics(nullptr, nullptr, 0).themes, depth + 1);
    QVERIFY(doc.canCodeBranch(doc.root()->firstChild()));
}

void TestQuillDataWalks::findItem()
{
    Fixture f;
    QCOMPARE(f.doc.findItem(f.lc), f.lc);
    QCOMPARE(f.doc.findItem(f.doc.root()), f.doc.root());
    QCOMPARE(f.doc.findItem(nullptr), nullptr);
    // Built for this document but not placed in its tree. Membership is decided by the tree, so
    // the result is null, as it is for a theme of another document.
    QuillItem detached(&f.doc);
    QCOMPARE(f.doc.findItem(&detached), nullptr);
    Fixture other;
    QCOMPARE(f.doc.findItem(other.a), nullptr);
}

void TestQuillDataWalks::marksAndLinks()
{
    Fixture f;
    QuillItem *k = f.add(f.n, "K");
    registerAs(f.doc, k, 2);
    // Kl lies below C, which the walk reaches before L, so it comes first in the list although it
    // was registered last.
    QuillItem *kl = f.add(f.c, "Kl");
    registerAs(f.doc, kl, -2);
    QCOMPARE(f.doc.marksAndLinks(f.doc.root()), (QList<QuillItem *>{kl, f.l, f.m, k}));
    // The theme itself is left out; a link is searched through its mark.
    QCOMPARE(f.doc.marksAndLinks(f.m), QList<QuillItem *>{k});
    // The search goes through M's branch and leaves out M too, so the result equals that for M
    // itself.
    QCOMPARE(f.doc.marksAndLinks(f.l), QList<QuillItem *>{k});
    QCOMPARE(f.doc.marksAndLinks(f.b), QList<QuillItem *>{kl});
    QCOMPARE(f.doc.marksAndLinks(nullptr), QList<QuillItem *>());
}

void TestQuillDataWalks::findInListByNumber_data()
{
    QTest::addColumn<int>("number");
    // Expected position in the list, with -1 for a null result.
    QTest::addColumn<int>("found");
    // The list: "7" as link -3, "7" as mark 3, "12" as mark 9, "x" as mark 4, "7" ordinary.
    QTest::newRow("a mark by its name") << 7 << 1;
    QTest::newRow("a link by its name") << -7 << 0;
    // Theme "12" has the mark number 9, but the lookup compares names, so 9 finds nothing and 12
    // finds it.
    QTest::newRow("the number is the name's, not the theme's") << 9 << -1;
    QTest::newRow("another name") << 12 << 2;
    QTest::newRow("no link of that name") << -12 << -1;
    QTest::newRow("zero") << 0 << -1;
}

void TestQuillDataWalks::findInListByNumber()
{
    QFETCH(int, number);
    QFETCH(int, found);
    QuillData doc(nullptr, nullptr, nullptr);
    QList<QuillItem *> list;
    const QList<QPair<QString, int>> themes = {{"7", -3}, {"7", 3}, {"12", 9}, {"x", 4}, {"7", 0}};
    for (const auto &entry : themes) {
        QuillItem *theme = appendTheme(doc, doc.root(), entry.first);
        theme->setIntUR(QuillItem::colMarkLinkId, entry.second);
        list.append(theme);
    }
    QCOMPARE(QuillData::findInListByNumber(list, number), found < 0 ? nullptr : list.at(found));
}

void TestQuillDataWalks::canCodeBranch_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("codedTheme");
    QTest::addColumn<bool>("can");
    QTest::newRow("an ordinary branch") << "A" << "" << true;
    // M is encrypted here, and the link to it is still accepted.
    QTest::newRow("a link") << "L" << "M" << true;
    QTest::newRow("already encrypted") << "A" << "A" << false;
    // One encrypted theme anywhere below the start is enough to refuse the branch, here C two
    // levels down.
    QTest::newRow("an encrypted theme inside") << "A" << "C" << false;
    // The walk from A does not go through L into M, so an encrypted M does not stand in the way.
    QTest::newRow("an encrypted mark behind a link") << "A" << "M" << true;
    QTest::newRow("nothing") << "" << "" << false;
}

void TestQuillDataWalks::canCodeBranch()
{
    QFETCH(QString, theme);
    QFETCH(QString, codedTheme);
    QFETCH(bool, can);
    Fixture f;
    if (!codedTheme.isEmpty())
        f.byName(codedTheme)->setCoded(true);
    QCOMPARE(f.doc.canCodeBranch(f.byName(theme)), can);
}

void TestQuillDataWalks::codedRootsAndTableHeaders()
{
    Fixture f;
    f.b->setCoded(true);
    f.n->setCoded(true);
    BranchStatistics statistics;
    // D is not encrypted; it is put in as a leftover, and has to be gone from the result, which
    // replaces the list instead of adding to it.
    statistics.codedRoots = {f.d};
    QCOMPARE(f.doc.codedRoots(&statistics, nullptr, 0).codedRoots, (QList<QuillItem *>{f.b, f.n}));
    QCOMPARE(f.doc.codedRoots(nullptr, f.a, 0).codedRoots, QList<QuillItem *>{f.b});
    // D gets a table but no header, to produce the empty name in the result.
    for (QuillItem *table : {f.c, f.d, f.n, f.m}) {
        table->setIntUR(QuillItem::colTypeFlags, TextTable);
        table->createTableData();
    }
    f.c->setTableHeader(QStringLiteral("H1"));
    f.n->setTableHeader(QStringLiteral("H2"));
    f.m->setTableHeader(QStringLiteral("H1"));
    // Distinct names in walk order; a record without a name counts as the empty one.
    QCOMPARE(f.doc.tableHeadersOfBranch(nullptr, nullptr, 0).tableHeaders, (QStringList{"H1", "", "H2"}));
    // A link shows its mark's table.
    QCOMPARE(f.doc.tableHeadersOfBranch(nullptr, f.l, 2).tableHeaders, QStringList{"H1"});
}

void TestQuillDataWalks::numberThemesForExport_data()
{
    QTest::addColumn<bool>("countLinks");
    QTest::addColumn<QString>("numbers");
    // name=sequence/sibling for A, B, C, L, D, M, N; Lc is behind the link.
    QTest::newRow("links not counted") << false << "A=1/1 B=2/1 C=3/1 L=-1/0 D=4/2 M=5/2 N=6/1 Lc=0/0";
    // Counted, L takes 4/2 and pushes D to 5/3, and M and N move up by one in the sequence. Lc
    // keeps 0/0 either way, as the walk does not reach it.
    QTest::newRow("links counted") << true << "A=1/1 B=2/1 C=3/1 L=4/2 D=5/3 M=6/2 N=7/1 Lc=0/0";
}

void TestQuillDataWalks::numberThemesForExport()
{
    QFETCH(bool, countLinks);
    QFETCH(QString, numbers);
    Fixture f;
    f.doc.numberThemesForExport(countLinks);
    QStringList texts;
    for (QuillItem *theme : {f.a, f.b, f.c, f.l, f.d, f.m, f.n, f.lc}) {
        texts.append(QStringLiteral("%1=%2/%3")
                         .arg(name(theme))
                         .arg(theme->getInt(QuillItem::colExportSequence))
                         .arg(theme->getInt(QuillItem::colExportSibling)));
    }
    QCOMPARE(texts.join(QLatin1Char(' ')), numbers);
}

void TestQuillDataWalks::numberingRecordsNothing()
{
    FakeMainWindow window;
    QuillData doc(&window, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    QVERIFY(doc.createTrash());
    QuillItem *a = doc.createTopChild(doc.root(), QStringLiteral("A"), QString());
    doc.createTopChild(doc.root(), QStringLiteral("B"), QString());
    // Leaves one step to redo. An edit recorded by the numbering would show up in the step counts
    // checked below.
    doc.undo();
    const int undoSteps = doc.getUndoStepCount();
    QCOMPARE(doc.getRedoStepCount(), 1);
    doc.setModified(0);
    // The spies are attached after setModified, so signals from the setup are not counted.
    QSignalSpy modified(&doc, &QuillData::dataModified);
    QSignalSpy changed(&doc, &QuillData::dataChanged);
    doc.numberThemesForExport(false);
    QCOMPARE(a->getInt(QuillItem::colExportSequence), 1);
    // The Trash is numbered in the walk but is no sibling of the exported themes.
    QCOMPARE(doc.trashItem()->getInt(QuillItem::colExportSibling), 0);
    QCOMPARE(a->getInt(QuillItem::colExportSibling), 1);
    QCOMPARE(doc.getUndoStepCount(), undoSteps);
    QCOMPARE(doc.getRedoStepCount(), 1);
    QCOMPARE(modified.size(), 0);
    QCOMPARE(changed.size(), 0);
}

void TestQuillDataWalks::contentsHtml_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("top");
    QTest::addColumn<bool>("countLinks");
    QTest::addColumn<QString>("html");
    // The anchor is the export sequence of the target: the link leads to #5, the number of M, not
    // to one of its own. Having no sibling number, it shows "L." after the prefix "1." of A.
    QTest::newRow("a link whose mark is exported too")
        << "A" << "" << false
        << "<br><a href=\"#2\"><b>1.1. B</b></a>"
           "<br><a href=\"#5\"><b><i>1.L. L&lt;1&gt;</i></b></a>"
           "<br><a href=\"#4\"><b>1.2. D</b></a>";
    // With A as the top, M lies outside the exported branch, so the link is written without an
    // anchor. The number of A also drops out of the prefix, turning 1.1 into 1.
    QTest::newRow("a link whose mark is not exported")
        << "A" << "A" << false
        << "<br><a href=\"#2\"><b>1. B</b></a>"
           "<br><b><i>L. L&lt;1&gt;</i></b>"
           "<br><a href=\"#4\"><b>2. D</b></a>";
    // A counted link is an ordinary entry with its own number and anchor, 1.2 and #4, and D moves
    // on to 1.3 and #5.
    QTest::newRow("counted links are numbered")
        << "A" << "" << true
        << "<br><a href=\"#2\"><b>1.1. B</b></a>"
           "<br><a href=\"#4\"><b>1.2. L&lt;1&gt;</b></a>"
           "<br><a href=\"#5\"><b>1.3. D</b></a>";
    // B and C are both first siblings, giving 1.1; the number of the top theme A is not put in
    // front.
    QTest::newRow("the prefix stops at the top") << "B" << "A" << false << "<br><a href=\"#3\"><b>1.1. C</b></a>";
    QTest::newRow("the root's children") << "/" << "" << false
                                         << "<br><a href=\"#1\"><b>1. A</b></a><br><a href=\"#5\"><b>2. M</b></a>";
    QTest::newRow("a link gives a paragraph") << "L" << "" << false << "<p>";
    QTest::newRow("a leaf gives nothing") << "C" << "" << false << "";
    QTest::newRow("nothing") << "-" << "" << false << "";
}

void TestQuillDataWalks::contentsHtml()
{
    QFETCH(QString, theme);
    QFETCH(QString, top);
    QFETCH(bool, countLinks);
    QFETCH(QString, html);
    Fixture f;
    // The angle brackets show that names are escaped for HTML. The rename also means that L can no
    // longer be found by its old name, so the start is taken from f.l below.
    f.l->setTextUR(QuillItem::colName, QStringLiteral("L<1>"));
    // Has to come before contentsHtml, which builds its anchors and headings from the stored
    // export numbers.
    f.doc.numberThemesForExport(countLinks);
    QuillItem *from = theme == QLatin1String("-") ? nullptr
                      : theme == QLatin1String("/") ? f.doc.root()
                      : theme == QLatin1String("L") ? f.l
                                                    : f.byName(theme);
    QuillItem *topTheme = top == QLatin1String("/") ? f.doc.root() : f.byName(top);
    // The output is replaced, not appended to, and it ends up empty for a leaf or a null theme.
    QString out = QStringLiteral("stale");
    f.doc.contentsHtml(from, out, topTheme);
    QCOMPARE(out, html);
}

void TestQuillDataWalks::clearVisualItems()
{
    Fixture f;
    int row = 0;
    // The address of row merely serves as a non-null marker; the pointer is compared with null
    // later and not read through.
    walk(f.doc.root(), [&row](QuillItem *theme, int) { theme->setVisualItem(&row); });
    f.doc.clearVisualItems();
    int left = 0;
    walk(f.doc.root(), [&left](QuillItem *theme, int) { left += theme->visualItem() != nullptr; });
    QCOMPARE(left, 0);
    QCOMPARE(f.doc.editDepth(), 0);
}

void TestQuillDataWalks::resetPositionsOfTheWalkedThemes_data()
{
    QTest::addColumn<QString>("start");
    QTest::newRow("the whole tree") << QString();
    QTest::newRow("a branch with a link in it") << "A";
    QTest::newRow("a link stands for its mark") << "L";
    QTest::newRow("a mark") << "M";
    QTest::newRow("a leaf") << "C";
}

// Exactly the themes a plain walk visits as themes start at the top of their texts.
void TestQuillDataWalks::resetPositionsOfTheWalkedThemes()
{
    QFETCH(QString, start);
    Fixture f;
    const QList<QuillItem *> all{f.doc.root(), f.a, f.b, f.c, f.l, f.lc, f.d, f.m, f.n};
    // Neither value is 0, so a theme that was reset can be told from one that was left alone.
    for (QuillItem *theme : all) {
        theme->setIntUR(QuillItem::colCursorPosition, 5);
        theme->setIntUR(QuillItem::colScrollPosition, -1);
    }
    QSet<QuillItem *> walked;
    f.doc.walkTree(f.byName(start), QuillData::WalkPlain, [&walked](QuillItem *theme, int kind) {
        // Links are visited with another kind and stay out of the set. From A it holds A, B, C and
        // D, while L, Lc, M, N and the root have to keep 5 and -1.
        if (kind == QuillData::WalkTheme)
            walked.insert(theme);
    });
    // Guards the comparison below: with an empty set, a resetPositions that did nothing would
    // pass.
    QVERIFY(!walked.isEmpty());
    f.doc.resetPositions(f.byName(start));
    for (QuillItem *theme : all) {
        const bool reset = walked.contains(theme);
        QCOMPARE(theme->getInt(QuillItem::colCursorPosition), reset ? 0 : 5);
        QCOMPARE(theme->getInt(QuillItem::colScrollPosition), reset ? 0 : -1);
    }
}

// The moc output is included after this because the Q_OBJECT class is defined in a source file and
// not in a header.
QMR_TEST_MAIN(TestQuillDataWalks)
#include "tst_quilldatawalks.moc"
