/*
 * Checks how a document resolves links to their marks and what its queries on content, branches,
 * encryption, dates and outline numbers answer when a link lies in the way. Most tests build a
 * small fixed tree in a fixture, look themes up by name and compare the answers, with one data row
 * per case. A mark and its links are paired by opposite numbers, so a theme registered as -1 is a
 * link to the one registered as 1. Message boxes land in a recorder shared by the whole test
 * program, which lets a test count them to prove that a call reported something or stayed silent.
 */
#include "qmrtest.h"

#include "datafiletesthelpers.h"
#include "documenttesthelpers.h"
#include "settings.h"

using namespace DocTest;

namespace {

// Root with themes made by name; marks and links registered as the loader leaves them.
struct Fixture
{
    Fixture()
        : doc(nullptr, nullptr, nullptr)
    {
    }
    // A null parent stands for the document root. The new theme goes in front of its siblings, so
    // a tree has to be built from the last sibling to the first.
    QuillItem *add(QuillItem *parent, const QString &itemName, const QString &text = QString())
    {
        return doc.createTopChild(parent ? parent : doc.root(), itemName, text);
    }
    // The member hides the helper of the same name, so the call has to be qualified or it would
    // look only at this class.
    void registerAs(QuillItem *theme, int number) { DocTest::registerAs(doc, theme, number); }
    QuillItem *byName(const QString &wanted) { return findByName(doc, wanted); }
    QuillData doc;
};

// root: A (B (C)), M (K), X (E, L -> M), P closed coded (Q (R))
struct MarksFixture : Fixture
{
    MarksFixture()
    {
        // Siblings are created in reverse of the order they are read in: P first and A last gives
        // A, M, X, P, and L before E gives E, L under X. The tests for the last descendant depend
        // on this order.
        p = add(nullptr, QStringLiteral("P"), QLatin1String(codedMarker) + QStringLiteral("\n00\n<!--END-->"));
        p->setCoded(true);
        q = add(p, QStringLiteral("Q"));
        r = add(q, QStringLiteral("R"));
        x = add(nullptr, QStringLiteral("X"));
        l = add(x, QStringLiteral("L"));
        e = add(x, QStringLiteral("E"));
        m = add(nullptr, QStringLiteral("M"), QStringLiteral("text of M"));
        k = add(m, QStringLiteral("K"));
        a = add(nullptr, QStringLiteral("A"));
        b = add(a, QStringLiteral("B"));
        c = add(b, QStringLiteral("C"));
        // The positive number makes M the mark, and the same number negated makes L a link to it.
        // Both halves must be registered for L to resolve.
        registerAs(m, 1);
        registerAs(l, -1);
    }
    QuillItem *a, *b, *c, *m, *k, *x, *l, *e, *p, *q, *r;
};

} // namespace

class TestQuillDataMarks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row as well as before each plain test, so box and log
    // counts start from zero in every case.
    void init() { QmrTest::env().clearRecords(); }

    void findMark_data();
    void findMark();
    void linksAreNotResolvedWhileLoading();
    void contentIsReadThroughTheMark();
    void isInBranch_data();
    void isInBranch();
    void shownTextInOrder();
    void descriptionDiffers_data();
    void descriptionDiffers();
    void encryptedBranchTests();
    void findLastDescendant_data();
    void findLastDescendant();
    void creationDateOfNothingReports();
    void datesTag();
    void outlineNumber_data();
    void outlineNumber();
    void walksEndOnALinkAboveItsMark_data();
    void walksEndOnALinkAboveItsMark();
    void copyMarkItem();
    void exchangePartner_data();
    void exchangePartner();
};

void TestQuillDataMarks::findMark_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("mark");
    QTest::newRow("ordinary theme is its own mark") << "A" << "A";
    QTest::newRow("mark is its own mark") << "M" << "M";
    QTest::newRow("link resolves to its mark") << "L" << "M";
    // E carries the link number -7 but no theme is registered as 7, so the lookup falls back to
    // the theme itself instead of returning null.
    QTest::newRow("link without registered mark stays itself") << "E" << "E";
}

void TestQuillDataMarks::findMark()
{
    QFETCH(QString, theme);
    QFETCH(QString, mark);
    MarksFixture f;
    // The number is written straight into the field, bypassing registration, which is what leaves
    // this link without a mark.
    f.e->setIntUR(QuillItem::colMarkLinkId, -7);
    QuillItem *item = f.byName(theme);
    QCOMPARE(name(f.doc.findMark(item)), mark);
    QCOMPARE(name(item->findMark()), mark);
    QCOMPARE(f.doc.findMark(nullptr), nullptr);
    QVERIFY(f.doc.hasSameMark(item, f.byName(mark)));
    // Clears the number that was never registered before the fixture is torn down.
    f.e->setIntUR(QuillItem::colMarkLinkId, 0);
}

void TestQuillDataMarks::linksAreNotResolvedWhileLoading()
{
    MarksFixture f;
    f.doc.setLoading(true);
    // An ordinary theme still resolves to itself during loading and raises no box. Only the link
    // below gives null and exactly one message.
    QCOMPARE(f.doc.findMark(f.a), f.a);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QCOMPARE(f.doc.findMark(f.l), nullptr);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QLatin1String("QuillData::findMark and isLoad==true")));
    f.doc.setLoading(false);
}

void TestQuillDataMarks::contentIsReadThroughTheMark()
{
    MarksFixture f;
    // These values are set on the mark alone, so reading them back through the link proves that
    // the lookup went to M.
    f.m->setIntUR(QuillItem::colTypeFlags, TextRich);
    f.m->setIntUR(QuillItem::colCursorPosition, 5);
    f.m->setIntUR(QuillItem::colScrollPosition, 7);
    f.m->setTableHeader(QStringLiteral("money"));
    // Gives the link a different text of its own. If a getter read the link's field instead of the
    // mark's, this string would come back.
    f.l->setTextUR(QuillItem::colText, QStringLiteral("own text of the link"));
    QCOMPARE(f.doc.getThemeType(f.l), int(TextRich));
    QCOMPARE(f.doc.getThemeTypeVariant(f.l), int(TextRich));
    QVERIFY(f.doc.isRichTheme(f.l));
    QVERIFY(!f.doc.isPlainTheme(f.l));
    QCOMPARE(f.doc.getDescriptionPosition(f.l), 5);
    QCOMPARE(f.doc.getScrollDescriptionPosition(f.l), 7);
    QCOMPARE(f.doc.tableHeader(f.l), QStringLiteral("money"));
    QCOMPARE(f.doc.getDescription(f.l), QStringLiteral("text of M"));
    QVERIFY(f.doc.isPlainTheme(f.a));
    f.a->setIntUR(QuillItem::colTypeFlags, TextTable);
    QVERIFY(f.doc.isTableTheme(f.a));
    f.a->setIntUR(QuillItem::colTypeFlags, TextHtml);
    QVERIFY(f.doc.isHtmlTheme(f.a));
    // The link's own fields stay its own.
    f.doc.setDescriptionPosition(f.l, 9);
    // The position set through the link replaces the 5 stored in the mark, while the link's own
    // field keeps its 0.
    QCOMPARE(f.m->getInt(QuillItem::colCursorPosition), 9);
    QCOMPARE(f.l->getInt(QuillItem::colCursorPosition), 0);
}

void TestQuillDataMarks::isInBranch_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("branch");
    // With this flag set the theme is taken as it stands. Without it, a link is first replaced by
    // its mark and the walk up the parents starts from there.
    QTest::addColumn<bool>("resolved");
    QTest::addColumn<bool>("inBranch");
    QTest::addColumn<bool>("inBranchOfMark");
    QTest::newRow("deep descendant") << "C" << "A" << false << true << true;
    QTest::newRow("the branch itself") << "A" << "A" << false << true << true;
    QTest::newRow("ancestor") << "A" << "C" << false << false << false;
    QTest::newRow("link counts as its mark") << "L" << "M" << false << true << true;
    // Taken as it stands, L has only X and the root above it, so M is never met.
    QTest::newRow("resolved link is itself") << "L" << "M" << true << false << false;
    // K lies below M, not below L. Only the variant that also resolves the branch turns L into M
    // and finds K inside it.
    QTest::newRow("child of the mark, branch given by a link") << "K" << "L" << false << false << true;
    QTest::newRow("sibling") << "B" << "M" << false << false << false;
}

void TestQuillDataMarks::isInBranch()
{
    QFETCH(QString, theme);
    QFETCH(QString, branch);
    QFETCH(bool, resolved);
    QFETCH(bool, inBranch);
    QFETCH(bool, inBranchOfMark);
    MarksFixture f;
    QuillItem *t = f.byName(theme);
    QuillItem *br = f.byName(branch);
    QCOMPARE(f.doc.isInBranch(t, br, resolved), inBranch);
    QCOMPARE(f.doc.isInBranchUnchecked(t, br, resolved), inBranch);
    QCOMPARE(f.doc.isInBranchOfMark(t, br, resolved), inBranchOfMark);
    QVERIFY(!f.doc.isInBranch(nullptr, br));
    QVERIFY(!f.doc.isInBranch(t, nullptr));
}

void TestQuillDataMarks::shownTextInOrder()
{
    // The window and the settings are declared before the document that points to them, so they
    // are destroyed after it.
    FakeMainWindow window;
    Settings settings;
    QuillData doc(&window, nullptr, &settings);
    QuillItem *plain = doc.createTopChild(doc.root(), QStringLiteral("plain"), QStringLiteral("own text"));
    QuillItem *closed = doc.createTopChild(doc.root(), QStringLiteral("closed"), QLatin1String(codedMarker));
    QuillItem *placeholder = doc.createTopChild(closed, QStringLiteral("1"), QStringLiteral("hidden"));
    // Plays the part of the editor: when the document asks for the text being edited, it gets one
    // that differs from the stored text. Other themes get no answer and must show what they hold.
    QObject::connect(&doc, &QuillData::needEditedDescription, &doc, [&doc, plain](QuillItem *theme) {
        if (theme == plain)
            doc.setEditedDescription(QStringLiteral("from the editor"));
    });
    // A theme directly under a closed root shows the marker in place of its own text, so "hidden"
    // must not come out.
    QCOMPARE(doc.getDescription(placeholder, true), QLatin1String(codedMarker));
    QCOMPARE(doc.getDescription(closed, false), QLatin1String(codedMarker));
    // Once the closed root has a body after the marker, its text is returned whole, while its
    // child still shows the bare marker.
    closed->setTextUR(QuillItem::colText, QLatin1String(codedMarker) + QStringLiteral("\n0011\n<!--END-->"));
    QCOMPARE(doc.getDescription(closed, false), closed->getText(QuillItem::colText));
    QCOMPARE(doc.getDescription(placeholder, false), QLatin1String(codedMarker));
    QCOMPARE(doc.getDescription(doc.trashItem(), true), QLatin1String(trashMarker));
    // Even with its stored text emptied, the trash reads as its marker.
    doc.trashItem()->setTextUR(QuillItem::colText, QString());
    QCOMPARE(doc.getDescription(doc.trashItem(), false), QLatin1String(trashMarker));
    // The flag decides the source: true asks for the editor's text, false reads the stored one.
    QCOMPARE(doc.getDescription(plain, true), QStringLiteral("from the editor"));
    QCOMPARE(doc.getDescription(plain, false), QStringLiteral("own text"));
    QCOMPARE(doc.getDescription(nullptr, false), QString());
}

void TestQuillDataMarks::descriptionDiffers_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("differs");
    QTest::newRow("both empty") << "" << "" << false;
    QTest::newRow("equal") << "abc" << "abc" << false;
    QTest::newRow("different") << "abc" << "abd" << true;
    QTest::newRow("new text") << "" << "x" << true;
    QTest::newRow("emptied") << "x" << "" << true;
}

void TestQuillDataMarks::descriptionDiffers()
{
    QFETCH(QString, stored);
    QFETCH(QString, other);
    QFETCH(bool, differs);
    Fixture f;
    QuillItem *theme = f.add(nullptr, QStringLiteral("t"), stored);
    QCOMPARE(f.doc.descriptionDiffers(theme, other), differs);
}

void TestQuillDataMarks::encryptedBranchTests()
{
    MarksFixture f;
    QVERIFY(f.doc.isClosedCodedTheme(f.p));
    QVERIFY(!f.doc.isClosedCodedTheme(f.q));
    QVERIFY(!f.doc.isClosedCodedTheme(nullptr));
    QVERIFY(f.doc.isCodedText(f.p));
    // Q counts as coded text because it sits directly under the closed root. R, one level deeper,
    // does not, although it belongs to the same closed branch.
    QVERIFY(f.doc.isCodedText(f.q));
    QVERIFY(!f.doc.isCodedText(f.r));
    QVERIFY(!f.doc.isCodedText(nullptr));
    QVERIFY(f.doc.isInClosedCodedBranch(f.r));
    QVERIFY(!f.doc.isInClosedCodedBranch(f.c));
    QCOMPARE(f.doc.codedBranchRoot(f.r), f.p);
    QCOMPARE(f.doc.codedBranchRoot(f.c), nullptr);
    QVERIFY(f.doc.isOutsideCodedBranch(f.c));
    QVERIFY(!f.doc.isOutsideCodedBranch(f.q));
    QVERIFY(f.doc.isCoded(f.p));
    QVERIFY(f.doc.isCodedVariant(f.p));
    QVERIFY(!f.doc.isCoded(f.q));
    QVERIFY(QuillData::startsWithCodedMarker(QLatin1String(codedMarker)));
    // The marker must match exactly from the first character, so a leading blank or another letter
    // case is enough to fail.
    QVERIFY(!QuillData::startsWithCodedMarker(QStringLiteral(" <!--SYSTEM=Coded-->")));
    QVERIFY(!QuillData::startsWithCodedMarker(QStringLiteral("<!--system=coded-->")));
    // A link to the closed root reads as closed too.
    f.registerAs(f.p, 2);
    f.registerAs(f.e, -2);
    QVERIFY(f.doc.isClosedCodedTheme(f.e));
    QVERIFY(f.doc.isCoded(f.e));
}

void TestQuillDataMarks::findLastDescendant_data()
{
    // An empty start means a null argument, which searches the whole tree. An empty result means
    // that nothing was found.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("last");
    QTest::newRow("leaf") << "C" << "";
    QTest::newRow("link") << "L" << "";
    QTest::newRow("branch") << "A" << "C";
    // L is the last child of X, and the walk stops there without going down into the theme added
    // under it.
    QTest::newRow("last child is a link") << "X" << "L";
    QTest::newRow("whole tree") << "" << "R";
}

void TestQuillDataMarks::findLastDescendant()
{
    QFETCH(QString, start);
    QFETCH(QString, last);
    MarksFixture f;
    // Gives the link a child, so the "link" and "last child is a link" rows show that themes below
    // a link are not visited.
    f.add(f.l, QStringLiteral("under the link"));
    QuillItem *found = f.doc.findLastDescendant(start.isEmpty() ? nullptr : f.byName(start));
    QCOMPARE(found ? name(found) : QString(), last);
}

void TestQuillDataMarks::creationDateOfNothingReports()
{
    Fixture f;
    // A null theme gets the program's start date as a fallback, along with one message.
    QCOMPARE(f.doc.getDateCreation(nullptr), programStartDate());
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QLatin1String("A18008")));
}

void TestQuillDataMarks::datesTag()
{
    MarksFixture f;
    QVERIFY(!f.doc.datesTag(f.doc.root()).sameAsParent);
    QVERIFY(!f.doc.datesTag(f.a).sameAsParent);
    // B was created with the same dates as A, so its tag only says so. The root and the top-level
    // A are not reported that way.
    QVERIFY(f.doc.datesTag(f.b).sameAsParent);
    // C now differs from B, whose dates are today's, so the tag has to carry both dates itself.
    f.doc.setDateCreation(f.c, QDate::currentDate().addDays(-3));
    f.doc.setDateModification(f.c, QDate::currentDate().addDays(-1));
    const DatesTag tag = f.doc.datesTag(f.c);
    QVERIFY(!tag.sameAsParent);
    QCOMPARE(tag.creation, QDate::currentDate().addDays(-3));
    QCOMPARE(tag.modification, QDate::currentDate().addDays(-1));
    // Under a link the parent is read as the link's mark.
    QuillItem *underLink = f.add(f.l, QStringLiteral("under the link"));
    // M is now nine days old while L and the new theme date from today. The tags differ until the
    // new theme is set nine days back too, which shows that M is compared and not L.
    f.doc.setDateCreation(f.m, QDate::currentDate().addDays(-9));
    QVERIFY(!f.doc.datesTag(underLink).sameAsParent);
    f.doc.setDateCreation(underLink, QDate::currentDate().addDays(-9));
    QVERIFY(f.doc.datesTag(underLink).sameAsParent);
}

void TestQuillDataMarks::outlineNumber_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("number");
    QTest::newRow("three levels") << "C" << "" << "1.2.3.";
    // The given top is left out: the numbers 1, 2, 3 of A, B, C give "2.3." below A.
    QTest::newRow("below a given top") << "C" << "A" << "2.3.";
    QTest::newRow("the top itself") << "A" << "A" << "";
    QTest::newRow("not numbered") << "M" << "" << "";
    QTest::newRow("not numbered below numbered parents") << "K" << "" << "";
}

void TestQuillDataMarks::outlineNumber()
{
    QFETCH(QString, theme);
    QFETCH(QString, top);
    QFETCH(QString, number);
    MarksFixture f;
    f.a->setIntUR(QuillItem::colExportSibling, 1);
    f.b->setIntUR(QuillItem::colExportSibling, 2);
    f.c->setIntUR(QuillItem::colExportSibling, 3);
    // Numbers the parent only. K has no number of its own, so its outline number stays empty
    // instead of borrowing from M.
    if (theme == QLatin1String("K"))
        f.m->setIntUR(QuillItem::colExportSibling, 2);
    QCOMPARE(f.doc.outlineNumber(f.byName(theme), top.isEmpty() ? nullptr : f.byName(top)), number);
}

void TestQuillDataMarks::walksEndOnALinkAboveItsMark_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("hand-built tree") << false;
    QTest::newRow("data file") << true;
}

// L links to M, which stands below L: the walk up from N through the marks
// of the parents comes back to M again and again.
void TestQuillDataMarks::walksEndOnALinkAboveItsMark()
{
    QFETCH(bool, fromFile);
    Fixture f;
    if (fromFile) {
        // The digit opening each tag is the level, so this text gives the same nesting as the
        // hand-built tree: N in M in L, with X beside L.
        const QByteArray body = "<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--0-->root\n"
                                "<!--1link1-->L\n<!--2mark1-->M\ntext of M\n<!--3-->N\n<!--1-->X";
        // Silent: the damage warning goes to the System log only.
        QCOMPARE(DataFileTest::loadBytes(f.doc, DataFileTest::withCrcLine(body), QStringLiteral("load.qmr"), 0,
                                         nullptr, true),
                 int(Loaded));
        QCOMPARE(QmrTest::env().services.syslog.size(), 1);
    } else {
        QuillItem *l = f.add(nullptr, QStringLiteral("L"));
        QuillItem *m = f.add(l, QStringLiteral("M"), QStringLiteral("text of M"));
        f.add(m, QStringLiteral("N"));
        f.add(nullptr, QStringLiteral("X"));
        f.registerAs(m, 1);
        f.registerAs(l, -1);
    }
    QuillItem *m = f.byName(QStringLiteral("M"));
    QuillItem *n = f.byName(QStringLiteral("N"));
    QuillItem *x = f.byName(QStringLiteral("X"));
    QVERIFY(m && n && x);
    // This is the loop in one step: the parent of M is L, and L resolves to M again. A walk that
    // missed the repetition would never reach the root.
    QCOMPARE(f.doc.findMark(m->parent()), m);
    QVERIFY(f.doc.isInBranch(n, m));
    // X is nowhere on the way up, so the answer depends on the walk ending by itself. The row
    // above meets M before the loop starts.
    QVERIFY(!f.doc.isInBranch(n, x));
    QCOMPARE(f.doc.codedBranchRoot(n), nullptr);
    QVERIFY(!f.doc.isInClosedCodedBranch(n));
    // N and M both carry numbers, yet the result is empty and not "2.1.".
    n->setIntUR(QuillItem::colExportSibling, 1);
    m->setIntUR(QuillItem::colExportSibling, 2);
    QCOMPARE(f.doc.outlineNumber(n), QString());
    // A move into the damaged branch asks the same walks.
    QVERIFY(f.doc.takeItemAndInsertItem(x, n));
    QCOMPARE(x->parent(), n);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillDataMarks::copyMarkItem()
{
    MarksFixture f;
    // The stored value mixes the text type with the coded flag. The copy splits them, so the type
    // comes back as plain TextTable and the flag as a separate bool.
    f.m->setIntUR(QuillItem::colTypeFlags, TextTable | flagCoded);
    f.m->setIntUR(QuillItem::colCursorPosition, 4);
    f.m->setIntUR(QuillItem::colScrollPosition, 6);
    MarkItemContent content;
    f.doc.copyMarkItem(f.l, content);
    QCOMPARE(content.text, QStringLiteral("text of M"));
    QCOMPARE(content.type, int(TextTable));
    QCOMPARE(content.position, 4);
    QCOMPARE(content.scroll, 6);
    QVERIFY(content.coded);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    f.doc.copyMarkItem(nullptr, content);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QLatin1String("A18005")));
}

void TestQuillDataMarks::exchangePartner_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("partner");
    QTest::newRow("mark with one link") << "" << "M" << "L";
    QTest::newRow("link") << "" << "L" << "M";
    // With two links it would be unclear which one to exchange, so no partner is given.
    QTest::newRow("mark with two links") << "second link" << "M" << "";
    QTest::newRow("ordinary theme") << "" << "A" << "";
    // Exchanging a theme with one of its own descendants is refused, whichever of the two is
    // asked.
    QTest::newRow("link inside its mark") << "link under mark" << "K" << "";
    QTest::newRow("mark of a link inside it") << "link under mark" << "M" << "";
    QTest::newRow("link in a closed encrypted branch") << "link under closed" << "R" << "";
}

void TestQuillDataMarks::exchangePartner()
{
    QFETCH(QString, setup);
    QFETCH(QString, asked);
    QFETCH(QString, partner);
    MarksFixture f;
    if (setup == QLatin1String("second link")) {
        f.registerAs(f.e, -1);
    } else if (setup == QLatin1String("link under mark")) {
        // Takes L off number -1 before K gets it. M then still has exactly one link, so the
        // refusal comes from where the link lies and not from the link count.
        f.doc.storage().delUR(-1, f.l);
        f.l->setIntUR(QuillItem::colMarkLinkId, 0);
        f.registerAs(f.k, -1);
    } else if (setup == QLatin1String("link under closed")) {
        f.doc.storage().delUR(-1, f.l);
        f.l->setIntUR(QuillItem::colMarkLinkId, 0);
        f.registerAs(f.r, -1);
    }
    QuillItem *found = f.doc.getComplementForExchangeMarkLink(f.byName(asked));
    QCOMPARE(found ? name(found) : QString(), partner);
    QCOMPARE(f.doc.getComplementForExchangeMarkLink(nullptr), nullptr);
}

// The class uses Q_OBJECT inside a .cpp file, so its generated moc file has to be included after
// it.
QMR_TEST_MAIN(TestQuillDataMarks)
#include "tst_quilldatamarks.moc"
