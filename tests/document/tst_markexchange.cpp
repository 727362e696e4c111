/*
 * Swaps the roles of a mark and one of its links and checks where the text, type, cursor, table
 * data, children and coded flag end up. The fixture builds its tree and registry without
 * recording; a test that cares about history switches recording on through recordChildOfM(). Most
 * tests call exchangeMarkLink() on the storage directly, while the last goes through the menu
 * command, which adds a message on refusal and the signals to the window. Refusals are checked by
 * comparing dumps of the tree taken before and after.
 */
#include "qmrtest.h"

#include "documenttesthelpers.h"

#include <QSignalSpy>

using namespace DocTest;

namespace {

// root: M (C1, C2) the mark 1 with a rich text, X (L) with L a link to M, L2 a second link.
struct Fixture
{
    Fixture()
        : doc(nullptr, nullptr, nullptr)
    {
        m = appendTheme(doc, doc.root(), QStringLiteral("M"));
        c1 = appendTheme(doc, m, QStringLiteral("C1"));
        c2 = appendTheme(doc, m, QStringLiteral("C2"));
        x = appendTheme(doc, doc.root(), QStringLiteral("X"));
        l = appendTheme(doc, x, QStringLiteral("L"));
        l2 = appendTheme(doc, doc.root(), QStringLiteral("L2"));
        m->setTextUR(QuillItem::colText, QStringLiteral("content"));
        m->setIntUR(QuillItem::colTypeFlags, TextRich);
        // Cursor 5 and scroll 7 differ from each other and from zero, so a value that is lost or
        // put in the wrong field shows up.
        m->setIntUR(QuillItem::colCursorPosition, 5);
        m->setIntUR(QuillItem::colScrollPosition, 7);
        // A positive number registers the mark and the same number negated registers a link to it.
        registerAs(doc, m, 1);
        registerAs(doc, l, -1);
    }
    // With two links M no longer has a unique partner, so an exchange can start from a link but
    // not from M.
    void addSecondLink() { registerAs(doc, l2, -1); }
    // A recorded step that older undo actions would replay on the exchanged themes.
    QuillItem *recordChildOfM()
    {
        // Recording starts only here, so the fixture's own changes leave no steps and the undo
        // count after this call is exactly 1.
        doc.setUndoRedoEnabled(true);
        return doc.createTopChild(m, QStringLiteral("new"), QString());
    }

    QuillData doc;
    // The themes belong to the tree of doc; the fixture only keeps pointers to them.
    QuillItem *m, *c1, *c2, *x, *l, *l2;
};

} // namespace

class TestMarkExchange : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void fromTheLink();
    void fromTheMark_data();
    void fromTheMark();
    void theNewMarkKeepsItsOwnChildren();
    void theEditorsTextAndTheTableGoAlong();
    void theCodedFlagGoesAlong();
    void refusals_data();
    void refusals();
    void olderStepsAreForgotten();
    void menuExchangesOrSaysItCannot();
};

// Starting from a link is never ambiguous, because it names one mark, so a second link does no
// harm.
void TestMarkExchange::fromTheLink()
{
    Fixture f;
    f.addSecondLink();
    QVERIFY(f.doc.storage().exchangeMarkLink(f.l, nullptr));
    QCOMPARE(f.l->getMarkLinkId(), 1);
    QCOMPARE(f.m->getMarkLinkId(), -1);
    // M takes the place L had at the head of the list, and L2 keeps its place behind it.
    QCOMPARE(dumpRegistry(f.doc.storage()), QString("1 M=L L=M,L2"));
    // The content went to the new mark; the old one keeps no text of its own.
    QCOMPARE(f.l->getText(QuillItem::colText), QString("content"));
    QCOMPARE(f.l->getInt(QuillItem::colTypeFlags), int(TextRich));
    QCOMPARE(f.l->getInt(QuillItem::colCursorPosition), 5);
    QCOMPARE(f.l->getInt(QuillItem::colScrollPosition), 7);
    // The stored text of M is empty, but getDescription() follows the link and returns the text of
    // L.
    QCOMPARE(f.m->getText(QuillItem::colText), QString());
    QCOMPARE(f.doc.getDescription(f.m), QString("content"));
    // The children moved with the content; the other link now shows the new mark.
    QCOMPARE(childNames(f.l), (QStringList{"C1", "C2"}));
    QCOMPARE(childNames(f.m), QStringList());
    QCOMPARE(f.doc.findMark(f.l2), f.l);
    QCOMPARE(checkConsistency(&f.doc), QString());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestMarkExchange::fromTheMark_data()
{
    QTest::addColumn<int>("links");
    QTest::addColumn<bool>("exchanged");
    QTest::newRow("one link") << 1 << true;
    QTest::newRow("two links") << 2 << false;
    QTest::newRow("no link") << 0 << false;
}

// From the mark the exchange needs exactly one link. With none there is no partner, and with two
// the choice would be arbitrary; both return false without a message, since only the menu command
// shows one.
void TestMarkExchange::fromTheMark()
{
    QFETCH(int, links);
    QFETCH(bool, exchanged);
    Fixture f;
    if (links == 2)
        f.addSecondLink();
    if (links == 0)
        f.doc.storage().delUR(-1, f.l);
    const QString before = dumpTree(&f.doc);
    QCOMPARE(f.doc.storage().exchangeMarkLink(f.m, nullptr), exchanged);
    // findMark() returns the theme itself when it is the mark, so this equality holds exactly when
    // L has taken over the role.
    QCOMPARE(f.doc.findMark(f.l) == f.l, exchanged);
    if (!exchanged)
        QCOMPARE(dumpTree(&f.doc), before);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// Children move only to a new mark that has none. L already holds "own", so both themes keep the
// children they had.
void TestMarkExchange::theNewMarkKeepsItsOwnChildren()
{
    Fixture f;
    appendTheme(f.doc, f.l, QStringLiteral("own"));
    QVERIFY(f.doc.storage().exchangeMarkLink(f.l, nullptr));
    QCOMPARE(childNames(f.l), QStringList{"own"});
    QCOMPARE(childNames(f.m), (QStringList{"C1", "C2"}));
}

void TestMarkExchange::theEditorsTextAndTheTableGoAlong()
{
    Fixture f;
    f.m->setIntUR(QuillItem::colTypeFlags, TextTable);
    f.m->setTableHeader(QStringLiteral("Costs"));
    f.m->setTableColumnsWidth({30, -1});
    // The exchange asks for text still being edited. The slot runs directly inside the emit, so
    // the answer is in place when the signal returns, and the result must be "a, tab, b" and not
    // the stored "content".
    QObject::connect(&f.doc, &QuillData::needEditedDescription, [&f](QuillItem *theme) {
        if (theme == f.m)
            f.doc.setEditedDescription(QStringLiteral("a\tb"));
    });
    QVERIFY(f.doc.storage().exchangeMarkLink(f.l, nullptr));
    QCOMPARE(f.l->getText(QuillItem::colText), QString("a\tb"));
    // M is a link by now, and asking the document about it still gives the header and widths of
    // the table.
    QCOMPARE(f.doc.tableHeader(f.m), QString("Costs"));
    QCOMPARE(f.doc.tableColumnsWidth(f.m), (QList<int>{30, -1}));
}

// The mark of an opened encrypted branch: the flag moves with the content,
// and the old mark, now a link, is an ordinary theme once it is unlinked.
void TestMarkExchange::theCodedFlagGoesAlong()
{
    Fixture f;
    f.m->setCoded(true);
    QVERIFY(f.doc.storage().exchangeMarkLink(f.l, nullptr));
    QVERIFY(f.l->isMark() && f.l->isCoded());
    QVERIFY(f.m->isLink() && !f.m->isCoded());
    // M is the only link, so removing its entry releases the mark as well and M is left an
    // ordinary theme.
    f.doc.storage().deleteEntry(f.m->getMarkLinkId(), nullptr, f.m);
    QVERIFY(!f.doc.isCoded(f.m));
    QCOMPARE(checkConsistency(&f.doc), QString());
}

void TestMarkExchange::refusals_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("nothing") << "null";
    QTest::newRow("an ordinary theme") << "ordinary";
    QTest::newRow("a theme outside any document") << "detached";
    QTest::newRow("the mark above its link") << "above";
    QTest::newRow("the link under a closed encrypted theme") << "coded";
    QTest::newRow("the mark under a closed encrypted theme") << "mark coded";
    QTest::newRow("the mark is the Trash") << "trash";
}

void TestMarkExchange::refusals()
{
    QFETCH(QString, situation);
    Fixture f;
    QuillItem *theme = f.l;
    QuillItem detached;
    if (situation == QLatin1String("null"))
        theme = nullptr;
    if (situation == QLatin1String("ordinary"))
        theme = f.x;
    if (situation == QLatin1String("detached")) {
        // The number matches a registered mark, but the theme belongs to no document, so the
        // number alone must not be enough.
        detached.setIntUR(QuillItem::colMarkLinkId, -1);
        theme = &detached;
    }
    // L ends up below C2, a child of M. Moving the children of M to L would then make L its own
    // ancestor. It must leave X before it is inserted elsewhere.
    if (situation == QLatin1String("above")) {
        f.x->takeUR(f.l);
        f.c2->insertAt(0, f.l);
    }
    // The marker at the start of the text together with the coded flag makes the theme a closed
    // encrypted one; here it is the parent of the link, in the next case the parent of the mark.
    if (situation == QLatin1String("coded")) {
        f.x->setTextUR(QuillItem::colText, QLatin1String(codedMarker) + QStringLiteral("\n00\n<!--END-->"));
        f.x->setCoded(true);
    }
    if (situation == QLatin1String("mark coded")) {
        QuillItem *box = appendTheme(f.doc, f.doc.root(), QStringLiteral("Box"));
        box->setTextUR(QuillItem::colText, QLatin1String(codedMarker) + QStringLiteral("\n00\n<!--END-->"));
        box->setCoded(true);
        f.doc.root()->takeUR(f.m);
        box->insertAt(0, f.m);
    }
    if (situation == QLatin1String("trash"))
        f.m->setTrash(true);
    // The tree view offers no exchange either.
    if (theme)
        QCOMPARE(f.doc.getComplementForExchangeMarkLink(theme), nullptr);
    // Recorded after the situation is set up and before the dump, so that there is one step whose
    // survival can be checked.
    f.recordChildOfM();
    const QString before = dumpTree(&f.doc);
    QVERIFY(!f.doc.storage().exchangeMarkLink(theme, nullptr));
    QCOMPARE(dumpTree(&f.doc), before);
    // Nothing changed, so the history stays.
    QCOMPARE(f.doc.getUndoStepCount(), 1);
}

// The recorded step inserted a child under M, but the exchange moves that child to L. Replaying
// the step would work on the wrong parent, so a successful exchange empties the history, and the
// undo() below changes nothing.
void TestMarkExchange::olderStepsAreForgotten()
{
    Fixture f;
    QuillItem *added = f.recordChildOfM();
    QCOMPARE(f.doc.getUndoStepCount(), 1);
    QVERIFY(f.doc.storage().exchangeMarkLink(f.l, nullptr));
    // The recorded insert points at the old mark, which no longer holds the child.
    QCOMPARE(f.doc.getUndoStepCount(), 0);
    QCOMPARE(f.doc.getRedoStepCount(), 0);
    f.doc.undo();
    QCOMPARE(added->parent(), f.l);
    QCOMPARE(checkConsistency(&f.doc), QString());
}

void TestMarkExchange::menuExchangesOrSaysItCannot()
{
    Fixture f;
    f.recordChildOfM();
    f.addSecondLink();
    QSignalSpy changed(&f.doc, &QuillData::dataChanged);
    QSignalSpy stored(&f.doc, &QuillData::storeEditBoxTextSignal);
    // From a mark with two links there is no partner.
    f.doc.menuExchangeMarkLink(f.m);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.first().text, QString("Cannot do it"));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(f.doc.getUndoStepCount(), 1);
    QmrTest::env().clearRecords();
    // From L2 the partner is clear, although the mark still has two links; afterwards L is a link
    // to L2.
    f.doc.menuExchangeMarkLink(f.l2);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QCOMPARE(f.doc.findMark(f.l), f.l2);
    QCOMPARE(changed.size(), 1);
    // The spy also covers the refused call, so the total of one means that only the successful
    // exchange asked the window to store its text.
    QCOMPARE(stored.size(), 1);
    // The clear asked for inside the series happened when it closed.
    QCOMPARE(f.doc.getUndoStepCount(), 0);
    QCOMPARE(f.doc.undoRedo()->isClearPending(), false);
    // Depth zero shows that the edit opened by the command was closed again.
    QCOMPARE(f.doc.editDepth(), 0);
    QCOMPARE(checkConsistency(&f.doc), QString());
}

QMR_TEST_MAIN(TestMarkExchange)
#include "tst_markexchange.moc"
