/*
 * Exercises the registry that numbers marks and keeps an ordered list of links for each. A record
 * is addressed by its number, positive for the mark and negative for a link, and zero asks for a
 * free number. The UR calls change one entry directly, while insert(), deleteEntry(),
 * changeLinkId() and removeLinks() can be recorded for undo. When numbers change through deletion,
 * idChanged carries them to the document, which writes them into the themes, so the tests compare
 * registry, theme fields and tree with one another.
 */
#include "qmrtest.h"

#include "checksums.h"
#include "documenttesthelpers.h"

#include <QSignalSpy>

#include <memory>
#include <vector>

using namespace DocTest;

namespace {

// A document whose root holds the themes named; the registry's idChanged
// reaches the document, which stores the numbers in the themes.
struct Fixture
{
    Fixture()
        : doc(nullptr, nullptr, nullptr)
    {
    }
    // Themes are appended under the root, so the order of creation is their order in the tree,
    // which owns them.
    QuillItem *add(const QString &itemName) { return appendTheme(doc, doc.root(), itemName); }
    // The qualifier is needed because this member hides the function of the same name from the
    // namespace.
    void registerAs(QuillItem *theme, int number) { DocTest::registerAs(doc, theme, number); }
    MLStorage &storage() { return doc.storage(); }

    QuillData doc;
};

// The position of the walk is kept in the record, since nextLink() takes no argument, so two walks
// over one record must not be nested. A null record gives an empty list, just like a record
// without links.
QStringList linkNames(MarkRecord *record)
{
    QStringList names;
    for (LinkNode *node = record ? record->firstLink() : nullptr; node; node = record->nextLink())
        names.append(name(node->item));
    return names;
}

} // namespace

class TestMLStorage : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void numbering_data();
    void numbering();
    void recordsAreFoundByEitherSign();
    void lastLinkTakesItsMarkAlong();
    void deletedMarkTakesItsLinks();
    void deleteEntryUndoesAsOneStep();
    void changeLinkIdMovesTheLink();
    void nextLinkCycles();
    void complementForExchange_data();
    void complementForExchange();
    void singleLink_data();
    void singleLink();
    void identifierSortsLinksAndFollowsNames();
    void removingAnotherThemesMarkIsRefused();
    void recordKeepsItsLinksWhenItsMarkGoes();
    void linksKeepTheirOrderThroughRemovals();
    void removeLinksWithoutUnitTellsEachLink();
    void aLinkUnderAnotherLinkOfTheMarkStays_data();
    void aLinkUnderAnotherLinkOfTheMarkStays();
    void undoingALinkToAMissingMarkGivesTheRegistryBack();
    void recordedRemoveLinksFreesARecordWithoutMark();
    void copyIsExact_data();
    void copyIsExact();
    void clearEmptiesTheRegistry();
};

void TestMLStorage::numbering_data()
{
    // Tokens: "n>e" inserts a new theme under number n and expects e; "xk" removes mark k.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("registry");
    QTest::newRow("new marks count up") << "0>1 0>2" << "1 M=t0 L=\n2 M=t1 L=";
    // The first three themes get 1, 2 and 3; removing mark 1 frees its number, and the fourth
    // theme t3 receives it instead of 4.
    QTest::newRow("lowest free number comes back") << "0>1 0>2 0>3 x1 0>1" << "1 M=t3 L=\n2 M=t1 L=\n3 M=t2 L=";
    QTest::newRow("gap before a mark") << "2>2 3>3 0>1" << "1 M=t2 L=\n2 M=t0 L=\n3 M=t1 L=";
    // The link creates record 1 without a mark. A request for a free number then takes this record
    // rather than opening record 2, so the new mark arrives with a link already attached.
    QTest::newRow("record with only links is adopted with them") << "-1>-1 0>1" << "1 M=t1 L=t0";
    // Numbers 1 and 2 are free, but a record waiting for its mark is preferred to a gap, so the
    // answer is 3.
    QTest::newRow("record without mark comes before a gap") << "-3>-3 0>3" << "3 M=t1 L=t0";
    QTest::newRow("link makes its record, the mark fills it") << "-5>-5 5>5" << "5 M=t1 L=t0";
    // Refusal is the return value 0, without a message box, and the record keeps its first owner.
    QTest::newRow("taken mark number is refused") << "1>1 1>0" << "1 M=t0 L=";
    QTest::newRow("links stay in insertion order") << "4>4 -4>-4 -4>-4 -4>-4" << "4 M=t0 L=t1,t2,t3";
}

void TestMLStorage::numbering()
{
    QFETCH(QString, script);
    QFETCH(QString, registry);
    Fixture f;
    std::vector<QuillItem *> themes;
    for (const QString &token : script.split(QLatin1Char(' '))) {
        if (token.startsWith(QLatin1Char('x'))) {
            const int number = token.mid(1).toInt();
            // delUR() wants the theme that owns the mark, so it is looked up by number first.
            f.storage().delUR(number, f.storage().markItem(number));
            continue;
        }
        const QStringList parts = token.split(QLatin1Char('>'));
        // Names count the themes created so far and not the tokens, so a removal uses up no name:
        // after "0>1 0>2 0>3 x1" the next theme is t3.
        QuillItem *theme = f.add(QStringLiteral("t%1").arg(themes.size()));
        themes.push_back(theme);
        QCOMPARE(f.storage().insertUR(theme, parts.at(0).toInt()), parts.at(1).toInt());
    }
    QCOMPARE(dumpRegistry(f.storage()), registry);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestMLStorage::recordsAreFoundByEitherSign()
{
    Fixture f;
    QuillItem *t = f.add(QStringLiteral("t"));
    f.storage().insertUR(t, 3);
    // The sign tells a mark from a link but does not choose another record.
    QCOMPARE(f.storage().findMarkRecord(-3), f.storage().findMarkRecord(3));
    QCOMPARE(f.storage().markItem(3), t);
    QCOMPARE(f.storage().markItem(0), nullptr);
    QCOMPARE(f.storage().markItem(4), nullptr);
    QCOMPARE(f.storage().recordCount(), 1);
    // A missing theme is the one call here that brings up a message. The lookups of 0 and of the
    // unused number 4 before it return null silently, hence a total of one box.
    QCOMPARE(f.storage().insertUR(nullptr, 0), 0);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
}

void TestMLStorage::lastLinkTakesItsMarkAlong()
{
    Fixture f;
    QuillItem *mark = f.add(QStringLiteral("mark"));
    QuillItem *link = f.add(QStringLiteral("link"));
    f.registerAs(mark, 1);
    f.registerAs(link, -1);
    // The spy is created after the registrations, so its count covers the removal alone.
    QSignalSpy changed(&f.storage(), &MLStorage::idChanged);
    f.storage().deleteEntry(-1, nullptr, link);
    // A mark without links does not outlive the deletion of its last one. The link is told first
    // and the mark second, both with the number going to 0, and the record disappears.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).value<QuillItem *>(), link);
    QCOMPARE(changed.at(1).at(0).value<QuillItem *>(), mark);
    QCOMPARE(changed.at(1).at(1).toInt(), 0);
    QCOMPARE(mark->getMarkLinkId(), 0);
    QCOMPARE(link->getMarkLinkId(), 0);
    QCOMPARE(f.storage().recordCount(), 0);
    QCOMPARE(checkConsistency(&f.doc), QString());
}

void TestMLStorage::deletedMarkTakesItsLinks()
{
    Fixture f;
    QuillItem *mark = f.add(QStringLiteral("mark"));
    QuillItem *first = f.add(QStringLiteral("first"));
    QuillItem *second = f.add(QStringLiteral("second"));
    f.registerAs(mark, 2);
    f.registerAs(first, -2);
    f.registerAs(second, -2);
    QSignalSpy changed(&f.storage(), &MLStorage::idChanged);
    f.storage().deleteEntry(2, nullptr, mark);
    // One signal for the mark and one for each of its two links. The record has number 2 while
    // record 1 does not exist, so nothing here relies on the first slot.
    QCOMPARE(changed.count(), 3);
    for (QuillItem *theme : {mark, first, second})
        QCOMPARE(theme->getMarkLinkId(), 0);
    QCOMPARE(f.storage().recordCount(), 0);
    QCOMPARE(checkConsistency(&f.doc), QString());
}

// Two deletions make two steps, although the second changes both the mark and its remaining link.
// Undo restores the dumps in reverse order, and the links must come back as first, second and not
// in the order they were put back.
void TestMLStorage::deleteEntryUndoesAsOneStep()
{
    Fixture f;
    QuillItem *mark = f.add(QStringLiteral("mark"));
    QuillItem *first = f.add(QStringLiteral("first"));
    QuillItem *second = f.add(QStringLiteral("second"));
    f.registerAs(mark, 1);
    f.registerAs(first, -1);
    f.registerAs(second, -1);
    // Switched on after the registrations, so the only steps are the two deletions.
    f.doc.setUndoRedoEnabled(true);
    const QString before = dumpTree(&f.doc);
    f.storage().deleteEntry(-1, nullptr, second);
    const QString afterOne = dumpTree(&f.doc);
    f.storage().deleteEntry(1, nullptr, mark);
    const QString afterAll = dumpTree(&f.doc);
    QCOMPARE(f.doc.getUndoStepCount(), 2);
    QCOMPARE(checkConsistency(&f.doc), QString());
    f.doc.undo();
    QCOMPARE(dumpTree(&f.doc), afterOne);
    f.doc.undo();
    QCOMPARE(dumpTree(&f.doc), before);
    QCOMPARE(linkNames(f.storage().findMarkRecord(1)), QStringList({"first", "second"}));
    f.doc.redo();
    f.doc.redo();
    QCOMPARE(dumpTree(&f.doc), afterAll);
    QCOMPARE(checkConsistency(&f.doc), QString());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// The link "stay" keeps mark "one" from losing its last link when "link" moves to record 2, so
// both records remain and can be compared.
void TestMLStorage::changeLinkIdMovesTheLink()
{
    Fixture f;
    QuillItem *one = f.add(QStringLiteral("one"));
    QuillItem *two = f.add(QStringLiteral("two"));
    QuillItem *stay = f.add(QStringLiteral("stay"));
    QuillItem *link = f.add(QStringLiteral("link"));
    f.registerAs(one, 1);
    f.registerAs(two, 2);
    f.registerAs(stay, -1);
    f.registerAs(link, -1);
    QVERIFY(f.storage().changeLinkId(-1, nullptr, link, -2));
    QCOMPARE(link->getMarkLinkId(), -2);
    QCOMPARE(linkNames(f.storage().findMarkRecord(1)), QStringList({"stay"}));
    QCOMPARE(linkNames(f.storage().findMarkRecord(2)), QStringList({"link"}));
    QCOMPARE(checkConsistency(&f.doc), QString());
}

// From the mark the walk enters at the first link; from a link it goes to the next and from the
// last back to the first, never returning to the mark. With two links this gives first, second,
// first.
void TestMLStorage::nextLinkCycles()
{
    Fixture f;
    QuillItem *mark = f.add(QStringLiteral("mark"));
    QuillItem *first = f.add(QStringLiteral("first"));
    QuillItem *second = f.add(QStringLiteral("second"));
    QuillItem *stranger = f.add(QStringLiteral("stranger"));
    f.registerAs(mark, 1);
    f.registerAs(first, -1);
    f.registerAs(second, -1);
    QCOMPARE(f.storage().nextLink(1, mark), first);
    QCOMPARE(f.storage().nextLink(-1, first), second);
    QCOMPARE(f.storage().nextLink(-1, second), first);
    // A theme that is not in the record, the number 0 and a record that does not exist all give
    // null without a message; only a null theme below brings one.
    QCOMPARE(f.storage().nextLink(-1, stranger), nullptr);
    QCOMPARE(f.storage().nextLink(0, mark), nullptr);
    QCOMPARE(f.storage().nextLink(-7, first), nullptr);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QCOMPARE(f.storage().nextLink(1, nullptr), nullptr);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
}

// An empty expected name stands for a null partner. A link can always name its mark, but a mark
// has a partner only when it has exactly one link.
void TestMLStorage::complementForExchange_data()
{
    QTest::addColumn<int>("links");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mark with one link") << 1 << "mark" << "l0";
    QTest::newRow("mark with two links") << 2 << "mark" << "";
    QTest::newRow("one of two links") << 2 << "l1" << "mark";
    QTest::newRow("the only link") << 1 << "l0" << "mark";
    QTest::newRow("theme outside the record") << 1 << "other" << "";
}

void TestMLStorage::complementForExchange()
{
    QFETCH(int, links);
    QFETCH(QString, asked);
    QFETCH(QString, expected);
    Fixture f;
    QuillItem *mark = f.add(QStringLiteral("mark"));
    f.registerAs(mark, 1);
    for (int i = 0; i < links; ++i)
        f.registerAs(f.add(QStringLiteral("l%1").arg(i)), -1);
    QuillItem *other = f.add(QStringLiteral("other"));
    QuillItem *theme = asked == QLatin1String("other") ? other : QuillItem::childByName(f.doc.root(), asked);
    // Everything except the mark is asked for with the link number -1. That includes "other",
    // which is in no record and therefore must get null.
    QuillItem *partner = f.storage().complementForExchange(asked == QLatin1String("mark") ? 1 : -1, theme);
    QCOMPARE(partner ? name(partner) : QString(), expected);
}

void TestMLStorage::singleLink_data()
{
    QTest::addColumn<int>("links");
    QTest::addColumn<bool>("askMark");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one link") << 1 << true << "l0";
    QTest::newRow("two links") << 2 << true << "";
    QTest::newRow("no link") << 0 << true << "";
    QTest::newRow("not the record's mark") << 1 << false << "";
}

void TestMLStorage::singleLink()
{
    QFETCH(int, links);
    QFETCH(bool, askMark);
    QFETCH(QString, expected);
    Fixture f;
    QuillItem *mark = f.add(QStringLiteral("mark"));
    f.registerAs(mark, 1);
    for (int i = 0; i < links; ++i)
        f.registerAs(f.add(QStringLiteral("l%1").arg(i)), -1);
    // The impostor carries number 1 in its own field but was never registered. singleLink() must
    // compare it with the mark in the record and not trust the number, or it would return l0.
    QuillItem *impostor = f.add(QStringLiteral("impostor"));
    impostor->setIntUR(QuillItem::colMarkLinkId, 1);
    QuillItem *found = f.storage().singleLink(askMark ? mark : impostor);
    QCOMPARE(found ? name(found) : QString(), expected);
    QuillItem detached;
    QCOMPARE(f.storage().singleLink(&detached), nullptr);
    QCOMPARE(f.storage().singleLink(nullptr), nullptr);
    // The field is put back because no registry entry stands behind the number.
    impostor->setIntUR(QuillItem::colMarkLinkId, 0);
}

// The identifier lists the mark and then its links sorted by name, so c and b inserted in that
// order give L_b before L_c. The orphan sits in record 2, which has no mark, and adds nothing.
void TestMLStorage::identifierSortsLinksAndFollowsNames()
{
    Fixture f;
    QuillItem *a = f.add(QStringLiteral("a"));
    QuillItem *c = f.add(QStringLiteral("c"));
    QuillItem *b = f.add(QStringLiteral("b"));
    QuillItem *orphan = f.add(QStringLiteral("orphan"));
    QCOMPARE(f.storage().identifier(), QString());
    // The checksum of an empty registry is 0; otherwise it is the crc32 of the identifier text.
    QCOMPARE(f.storage().identifierCrc(), quint32(0));
    f.storage().insertUR(a, 1);
    f.storage().insertUR(c, -1);
    f.storage().insertUR(b, -1);
    f.storage().insertUR(orphan, -2);
    QCOMPARE(f.storage().identifier(), QStringLiteral("M_aL_bL_c"));
    const QByteArray bytes("M_aL_bL_c");
    QCOMPARE(f.storage().identifierCrc(), crc32(bytes.constData(), bytes.size()));
    // A second registry over the same themes, filled with the links in the other order, must yield
    // the same identifier.
    MLStorage reversed;
    reversed.insertUR(a, 1);
    reversed.insertUR(b, -1);
    reversed.insertUR(c, -1);
    QCOMPARE(reversed.identifier(), f.storage().identifier());
    // Names are read when the identifier is asked for and not remembered at insertion, so renaming
    // b to z moves it behind c.
    b->setTextUR(QuillItem::colName, QStringLiteral("z"));
    QCOMPARE(f.storage().identifier(), QStringLiteral("M_aL_cL_z"));
}

void TestMLStorage::removingAnotherThemesMarkIsRefused()
{
    Fixture f;
    QuillItem *owner = f.add(QStringLiteral("owner"));
    QuillItem *other = f.add(QStringLiteral("other"));
    f.storage().insertUR(owner, 1);
    // The number is right but the theme is not the owner, so the entry stays and a message is
    // shown.
    f.storage().delUR(1, other);
    QCOMPARE(f.storage().markItem(1), owner);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QLatin1String("A17012")));
}

// delUR() removes one entry and nothing more, unlike deleteEntry(), which would take the links
// along. The record lives on while it holds either a mark or a link, so a mark put back under
// number 1 finds its link again. It is freed only when both are gone.
void TestMLStorage::recordKeepsItsLinksWhenItsMarkGoes()
{
    Fixture f;
    QuillItem *mark = f.add(QStringLiteral("mark"));
    QuillItem *link = f.add(QStringLiteral("link"));
    f.storage().insertUR(mark, 1);
    f.storage().insertUR(link, -1);
    f.storage().delUR(1, mark);
    MarkRecord *record = f.storage().findMarkRecord(1);
    QVERIFY(record);
    QCOMPARE(record->mark, nullptr);
    QCOMPARE(linkNames(record), QStringList({"link"}));
    QCOMPARE(f.storage().insertUR(mark, 1), 1);
    QCOMPARE(linkNames(f.storage().findMarkRecord(1)), QStringList({"link"}));
    f.storage().delUR(-1, link);
    f.storage().delUR(1, mark);
    QCOMPARE(f.storage().recordCount(), 0);
}

// Removes links from the tail, the head and the middle of the list's history and mixes in
// insertions, since each of these could break the order. The record never has a mark; the links
// alone keep it alive.
void TestMLStorage::linksKeepTheirOrderThroughRemovals()
{
    Fixture f;
    MLStorage &storage = f.storage();
    QHash<QString, QuillItem *> themes;
    for (const char *linkName : {"a", "b", "c", "d", "e", "f", "g"})
        themes.insert(QLatin1String(linkName), f.add(QLatin1String(linkName)));
    const auto append = [&](const char *linkName) { storage.insertUR(themes.value(QLatin1String(linkName)), -1); };
    const auto remove = [&](const char *linkName) { storage.delUR(-1, themes.value(QLatin1String(linkName))); };
    append("a");
    append("b");
    append("c");
    // Removing the tail must also move the append position back to b, so that d follows b.
    remove("c");
    append("d");
    QCOMPARE(linkNames(storage.findMarkRecord(1)), QStringList({"a", "b", "d"}));
    remove("a");
    append("e");
    QCOMPARE(linkNames(storage.findMarkRecord(1)), QStringList({"b", "d", "e"}));
    // Positions count from 0. Starting with b, d, e, putting a at 0 gives a, b, d, e, and putting
    // f at 2 gives a, b, f, d, e before g is appended.
    storage.insertLinkUR(themes.value(QStringLiteral("a")), -1, 0);
    storage.insertLinkUR(themes.value(QStringLiteral("f")), -1, 2);
    append("g");
    QCOMPARE(linkNames(storage.findMarkRecord(1)), QStringList({"a", "b", "f", "d", "e", "g"}));
    // Each name is the tail at the moment it goes, so the list shrinks down to a. The theme c,
    // removed near the start, can then be registered again and must land behind a.
    for (const char *linkName : {"g", "e", "d", "f", "b"})
        remove(linkName);
    append("c");
    QCOMPARE(linkNames(storage.findMarkRecord(1)), QStringList({"a", "c"}));
}

void TestMLStorage::removeLinksWithoutUnitTellsEachLink()
{
    Fixture f;
    QuillItem *mark = f.add(QStringLiteral("mark"));
    f.registerAs(mark, 1);
    f.registerAs(f.add(QStringLiteral("l0")), -1);
    f.registerAs(f.add(QStringLiteral("l1")), -1);
    QSignalSpy changed(&f.storage(), &MLStorage::idChanged);
    MarkRecord *record = f.storage().findMarkRecord(1);
    // Here the mark stays although its last link goes, which sets this call apart from
    // deleteEntry(). Because the mark still holds the record, the pointer remains valid for the
    // checks below.
    f.storage().removeLinks(record, nullptr);
    QCOMPARE(changed.count(), 2);
    QVERIFY(!record->hasLinks());
    QCOMPARE(record->mark, mark);
}

void TestMLStorage::aLinkUnderAnotherLinkOfTheMarkStays_data()
{
    QTest::addColumn<bool>("recording");
    QTest::newRow("recording") << true;
    QTest::newRow("not recording") << false;
}

void TestMLStorage::aLinkUnderAnotherLinkOfTheMarkStays()
{
    // The links of a leaving mark are told one by one while the record holds
    // them: the first one turning ordinary must not delete the second, its
    // leaf child, out of that record.
    QFETCH(bool, recording);
    Fixture f;
    QuillItem *mark = f.add(QStringLiteral("M"));
    QuillItem *link = f.add(QStringLiteral("L"));
    // The inner theme is both a child of L and a link to the same mark.
    QuillItem *inner = appendTheme(f.doc, link, QStringLiteral("inner"));
    f.registerAs(mark, 1);
    f.registerAs(link, -1);
    f.registerAs(inner, -1);
    // Both rows expect the same tree and registry, so the result must not depend on whether the
    // deletion is recorded.
    f.doc.setUndoRedoEnabled(recording);
    f.storage().deleteEntry(1, nullptr, mark);
    QCOMPARE(shape(f.doc.root()), QStringLiteral("M,L(inner)"));
    QCOMPARE(mark->getMarkLinkId(), 0);
    QCOMPARE(link->getMarkLinkId(), 0);
    QCOMPARE(inner->getMarkLinkId(), 0);
    QCOMPARE(f.storage().findMarkRecord(1), nullptr);
    QCOMPARE(checkConsistency(&f.doc), QString());
}

void TestMLStorage::undoingALinkToAMissingMarkGivesTheRegistryBack()
{
    Fixture f;
    f.registerAs(f.add(QStringLiteral("mark")), 1);
    QuillItem *link = f.add(QStringLiteral("link"));
    f.doc.setUndoRedoEnabled(true);
    const QString before = dumpTree(&f.doc);
    // There is no mark 3, so the link creates record 3 on its own; the return value repeats the
    // number asked for.
    QCOMPARE(f.storage().insert(link, nullptr, -3), -3);
    f.doc.undo();
    // Undo has to remove the record that the link brought into being, and not just the link in it.
    QCOMPARE(f.storage().findMarkRecord(3), nullptr);
    QCOMPARE(dumpTree(&f.doc), before);
    f.doc.redo();
    QCOMPARE(linkNames(f.storage().findMarkRecord(3)), QStringList({"link"}));
    f.doc.undo();
    // Number 1 is taken, so the lowest free one is 2. Had an empty record 3 been left behind by
    // the undo, it would have been preferred and the answer would be 3.
    QCOMPARE(f.storage().insertUR(f.add(QStringLiteral("next")), 0), 2);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestMLStorage::recordedRemoveLinksFreesARecordWithoutMark()
{
    // Links read before their mark; removing the last one frees the record under the loop.
    Fixture f;
    f.registerAs(f.add(QStringLiteral("l0")), -4);
    f.registerAs(f.add(QStringLiteral("l1")), -4);
    f.doc.setUndoRedoEnabled(true);
    const QString before = dumpTree(&f.doc);
    QSignalSpy changed(&f.storage(), &MLStorage::idChanged);
    // With no mark to hold it, the record is gone after this call, so the pointer passed in is not
    // kept. Compare removeLinksWithoutUnitTellsEachLink(), where the mark keeps the record.
    f.storage().removeLinks(f.storage().findMarkRecord(4), nullptr);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(f.storage().recordCount(), 0);
    // A single undo() restores both links, so the whole removal is one step.
    f.doc.undo();
    QCOMPARE(dumpTree(&f.doc), before);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// The expected size is 40 for an empty registry. Otherwise it is 40, plus 20 for each mark and 20
// once more, plus 8 for each link: one mark gives 80, and two marks with two links each give 40 +
// 60 + 32 = 132.
void TestMLStorage::copyIsExact_data()
{
    QTest::addColumn<int>("marks");
    QTest::addColumn<int>("linksEach");
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0 << 0 << 40;
    QTest::newRow("one mark") << 1 << 0 << 40 + 20 * 2;
    QTest::newRow("two marks with two links each") << 2 << 2 << 40 + 20 * 3 + 8 * 4;
}

void TestMLStorage::copyIsExact()
{
    QFETCH(int, marks);
    QFETCH(int, linksEach);
    QFETCH(int, size);
    Fixture f;
    for (int m = 1; m <= marks; ++m) {
        // Numbers with a gap: 2, 4, ...
        f.storage().insertUR(f.add(QStringLiteral("m%1").arg(m)), 2 * m);
        for (int l = 0; l < linksEach; ++l)
            f.storage().insertUR(f.add(QStringLiteral("l%1_%2").arg(m).arg(l)), -2 * m);
    }
    MLStorage copy;
    // The target already holds record 9, which the copy must replace and not merge with, or the
    // dumps would differ.
    copy.insertUR(f.add(QStringLiteral("stale")), 9);
    QCOMPARE(f.storage().copyUR(&copy), size);
    QCOMPARE(dumpRegistry(copy), dumpRegistry(f.storage()));
    QCOMPARE(copy.arrayCount(), f.storage().arrayCount());
}

void TestMLStorage::clearEmptiesTheRegistry()
{
    Fixture f;
    f.storage().insertUR(f.add(QStringLiteral("m")), 1);
    f.storage().insertUR(f.add(QStringLiteral("l")), -1);
    QSignalSpy changed(&f.storage(), &MLStorage::idChanged);
    // Clearing sends no idChanged, so the themes are not told one by one. Numbering starts afresh,
    // and the next mark gets 1 again.
    f.storage().clear(nullptr);
    QCOMPARE(f.storage().recordCount(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.storage().insertUR(f.add(QStringLiteral("n")), 0), 1);
}

QMR_TEST_MAIN(TestMLStorage)
#include "tst_mlstorage.moc"
