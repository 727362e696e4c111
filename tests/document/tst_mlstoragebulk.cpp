#include "qmrtest.h"

#include "branchtesthelpers.h"
#include "documenttesthelpers.h"

#include <QSet>
#include <QSignalSpy>

using namespace DocTest;

namespace {

// A document whose root holds the themes of a layout, "A:1 a:-1 x:0": names
// and the numbers they are registered under. Registries made here reach the
// document's slot like the loader's temporary ones do.
struct Fixture
{
    Fixture()
        : doc(nullptr, nullptr, nullptr)
    {
    }

    void connect(MLStorage &registry)
    {
        QObject::connect(&registry, &MLStorage::idChanged, &doc, &QuillData::storageChangeId);
    }

    QList<QuillItem *> add(MLStorage &registry, const QString &layout)
    {
        QList<QuillItem *> added;
        for (const QString &token : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList parts = token.split(QLatin1Char(':'));
            QuillItem *theme = appendTheme(doc, doc.root(), parts.at(0));
            const int number = parts.value(1).toInt();
            if (number != 0) {
                registry.insertUR(theme, number);
                theme->setIntUR(QuillItem::colMarkLinkId, number);
            }
            added.append(theme);
        }
        return added;
    }

    // Undo and redo of the last step, twice: "" when each gives back its tree and registry.
    QString roundTrip(const QString &before, const QString &after)
    {
        for (int round = 0; round < 2; ++round) {
            for (const bool undo : {true, false}) {
                if (undo)
                    doc.undo();
                else
                    doc.redo();
                const QString dump = dumpTree(&doc);
                const QString problem = dump == (undo ? before : after) ? checkConsistency(&doc) : dump;
                if (!problem.isEmpty())
                    return QLatin1String(undo ? "after undo:\n" : "after redo:\n") + problem;
            }
        }
        return QString();
    }

    // "A=1 a=-1 x=0" for the themes under the root.
    QString numbers() const
    {
        QStringList texts;
        for (QuillItem *theme = doc.root()->firstChild(); theme; theme = theme->nextSibling())
            texts.append(QStringLiteral("%1=%2").arg(name(theme)).arg(theme->getMarkLinkId()));
        return texts.join(QLatin1Char(' '));
    }

    QuillData doc;
};

// "A=0(B=-1),M=1" for the branch under the theme: names with their numbers.
QString numberedShape(const QuillItem *theme)
{
    QStringList parts;
    for (const QuillItem *child = theme->firstChild(); child; child = child->nextSibling()) {
        QString part = QStringLiteral("%1=%2").arg(name(child)).arg(child->getMarkLinkId());
        if (child->firstChild())
            part += QLatin1Char('(') + numberedShape(child) + QLatin1Char(')');
        parts.append(part);
    }
    return parts.join(QLatin1Char(','));
}

QStringList boxTexts()
{
    QStringList texts;
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        texts.append(box.title + QLatin1String(": ") + box.text);
    return texts;
}

} // namespace

class TestMLStorageBulk : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void pack_data();
    void pack();
    void packTellsOnlyThemesWhoseNumberChanges();
    void appendFollowsTheChain();
    void appendRefusesARegistryWithAnArray();
    void appendOfNothingRenumbersNothing();
    void moveHandsOverEverything();
    void moveClearsAFullTarget();
    void mergeAPaste_data();
    void mergeAPaste();
    void mergeIntoPlaceholders();
    void aLoadIntoAThemeIsUndoneWithItsRegistry_data();
    void aLoadIntoAThemeIsUndoneWithItsRegistry();
    void aPastedBufferIsUndoneWithItsRegistry();
    void snapshotsKeepTheirThemes();
    void orphanLinksOfALoadKeepRegisteredChildren_data();
    void orphanLinksOfALoadKeepRegisteredChildren();
};

void TestMLStorageBulk::pack_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QString>("registry");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("gaps close up in chain order")
        << "A:2 a:-2 B:5 b:-5 c:-5 C:7 d:-7" << "A=1 a=-1 B=2 b=-2 c=-2 C=3 d=-3"
        << "1 M=A L=a\n2 M=B L=b,c\n3 M=C L=d" << QStringList();
    QTest::newRow("orphans become ordinary, told in one box")
        << "A:2 a:-2 M:3 x:-4 y:-4 B:5 b:-5 C:7 c:-7"
        << "A=1 a=-1 M=0 x=0 y=0 B=2 b=-2 C=3 c=-3" << "1 M=A L=a\n2 M=B L=b\n3 M=C L=c"
        << QStringList{"Error: Links without mark\nMarks without links\n"};
    QTest::newRow("a mark alone") << "M:1" << "M=0" << "" << QStringList{"Error: Marks without links\n"};
    QTest::newRow("links alone") << "x:-3 y:-3" << "x=0 y=0" << "" << QStringList{"Error: Links without mark\n"};
    QTest::newRow("empty registry") << "" << "" << "" << QStringList();
}

void TestMLStorageBulk::pack()
{
    QFETCH(QString, layout);
    QFETCH(QString, numbers);
    QFETCH(QString, registry);
    QFETCH(QStringList, boxes);
    Fixture f;
    f.add(f.doc.storage(), layout);
    f.doc.storage().pack();
    QCOMPARE(f.numbers(), numbers);
    QCOMPARE(dumpRegistry(f.doc.storage()), registry);
    QCOMPARE(boxTexts(), boxes);
    // Every kept record is an array record now, so a following append finds none in the way.
    QCOMPARE(f.doc.storage().arrayCount(), f.doc.storage().recordCount());
    QCOMPARE(checkConsistency(&f.doc), QString());
}

void TestMLStorageBulk::packTellsOnlyThemesWhoseNumberChanges()
{
    Fixture f;
    f.add(f.doc.storage(), "A:1 a:-1 B:3 b:-3 c:-3");
    QSignalSpy told(&f.doc.storage(), &MLStorage::idChanged);
    f.doc.storage().pack();
    QCOMPARE(told.size(), 3);
    QCOMPARE(f.numbers(), QString("A=1 a=-1 B=2 b=-2 c=-2"));
    told.clear();
    f.doc.storage().pack();
    QCOMPARE(told.size(), 0);
}

void TestMLStorageBulk::appendFollowsTheChain()
{
    Fixture f;
    MLStorage other;
    f.connect(other);
    f.add(f.doc.storage(), "A:1 a:-1 B:3 b:-3");
    f.add(other, "P:1 p:-1 Q:2 q:-2 r:-2");
    f.doc.storage().appendStorage(&other, nullptr);
    // The other registry's records come after this one's, whatever their numbers.
    QCOMPARE(f.numbers(), QString("A=1 a=-1 B=2 b=-2 P=3 p=-3 Q=4 q=-4 r=-4"));
    QCOMPARE(dumpRegistry(f.doc.storage()), QString("1 M=A L=a\n2 M=B L=b\n3 M=P L=p\n4 M=Q L=q,r"));
    QCOMPARE(other.recordCount(), 0);
    QCOMPARE(other.arrayCount(), 0);
    QCOMPARE(f.doc.storage().arrayCount(), 4);
    QCOMPARE(checkConsistency(&f.doc), QString());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestMLStorageBulk::appendRefusesARegistryWithAnArray()
{
    Fixture f;
    MLStorage other;
    f.connect(other);
    f.add(f.doc.storage(), "A:1 a:-1");
    f.add(other, "P:2 p:-2");
    other.pack();
    f.doc.storage().appendStorage(&other, nullptr);
    QCOMPARE(boxTexts(), QStringList{"Error: Insert storage with array"});
    QCOMPARE(dumpRegistry(f.doc.storage()), QString("1 M=A L=a"));
    QCOMPARE(dumpRegistry(other), QString("1 M=P L=p"));
}

void TestMLStorageBulk::appendOfNothingRenumbersNothing()
{
    Fixture f;
    MLStorage other;
    f.add(f.doc.storage(), "A:2 a:-2");
    QSignalSpy told(&f.doc.storage(), &MLStorage::idChanged);
    f.doc.storage().appendStorage(&other, nullptr);
    QCOMPARE(told.size(), 0);
    QCOMPARE(f.numbers(), QString("A=2 a=-2"));
}

void TestMLStorageBulk::moveHandsOverEverything()
{
    Fixture f;
    MLStorage aside;
    f.add(f.doc.storage(), "A:2 a:-2 B:3 b:-3");
    f.doc.storage().pack();
    QSignalSpy told(&f.doc.storage(), &MLStorage::idChanged);
    QCOMPARE(f.doc.storage().move(&aside, nullptr), &aside);
    QCOMPARE(told.size(), 0);
    QCOMPARE(f.doc.storage().recordCount(), 0);
    QCOMPARE(f.doc.storage().arrayCount(), 0);
    QCOMPARE(dumpRegistry(aside), QString("1 M=A L=a\n2 M=B L=b"));
    QCOMPARE(aside.arrayCount(), 2);
    QCOMPARE(f.numbers(), QString("A=1 a=-1 B=2 b=-2"));
    // And back: the array part comes along.
    aside.move(&f.doc.storage(), nullptr);
    QCOMPARE(f.doc.storage().arrayCount(), 2);
    QCOMPARE(checkConsistency(&f.doc), QString());
    QCOMPARE(f.doc.storage().move(nullptr, nullptr), nullptr);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
}

void TestMLStorageBulk::moveClearsAFullTarget()
{
    Fixture f;
    MLStorage source;
    MLStorage target;
    f.add(source, "A:1 a:-1");
    f.add(target, "B:4 b:-4");
    source.move(&target, nullptr);
    QCOMPARE(dumpRegistry(target), QString("1 M=A L=a"));
    QCOMPARE(source.recordCount(), 0);
}

void TestMLStorageBulk::mergeAPaste_data()
{
    // The document's registry is set aside, the pasted themes are registered
    // in the emptied one, merged into the set-aside one and moved back.
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("a pasted link joins the document's mark")
        << "A:1 a:-1" << "b:-1" << "A=1 a=-1 b=-1" << QStringList();
    QTest::newRow("a pasted mark with its link is a new mark")
        << "A:1 a:-1" << "P:1 p:-1" << "A=1 a=-1 P=2 p=-2" << QStringList();
    QTest::newRow("a pasted mark alone is ordinary") << "A:1 a:-1" << "P:2" << "A=1 a=-1 P=0" << QStringList();
    QTest::newRow("a pasted link to no mark is ordinary")
        << "A:1 a:-1" << "x:-5" << "A=1 a=-1 x=0" << QStringList{"Error: Links without mark\n"};
    QTest::newRow("gaps of the document close up")
        << "A:3 a:-3" << "b:-3 P:5 p:-5" << "A=1 a=-1 b=-1 P=2 p=-2" << QStringList();
}

void TestMLStorageBulk::mergeAPaste()
{
    QFETCH(QString, document);
    QFETCH(QString, pasted);
    QFETCH(QString, numbers);
    QFETCH(QStringList, boxes);
    Fixture f;
    MLStorage aside;
    f.connect(aside);
    f.add(f.doc.storage(), document);
    f.doc.storage().move(&aside, nullptr);
    f.add(f.doc.storage(), pasted);
    aside.mergeStorage(&f.doc.storage(), nullptr, nullptr);
    aside.move(&f.doc.storage(), nullptr);
    QCOMPARE(f.numbers(), numbers);
    QCOMPARE(boxTexts(), boxes);
    QCOMPARE(aside.recordCount(), 0);
    QCOMPARE(checkConsistency(&f.doc), QString());
}

void TestMLStorageBulk::mergeIntoPlaceholders()
{
    // A closed encrypted branch held the mark M (4 when it was encrypted),
    // with the link m inside and the link out outside, the link L to the
    // outside mark Out (1), and the mark K (7) whose only link w is outside.
    // Its placeholders are named by those numbers; since then the registry
    // was renumbered, so "4" carries 3 and "7" carries 5. The placeholder "9"
    // stands for a mark that the decrypted text no longer holds.
    Fixture f;
    MLStorage aside;
    f.connect(aside);
    f.add(f.doc.storage(), "Out:1 out:-3 w:-5 lone:-6");
    const QList<QuillItem *> placeholders = f.add(f.doc.storage(), "1:-1 4:3 4:-3 7:5 9:6");
    f.doc.storage().move(&aside, nullptr);
    // The decrypted themes, numbered as the plaintext says; m2 is a second link of M.
    f.add(f.doc.storage(), "L:-1 M:4 m:-4 m2:-4 K:7");
    aside.mergeStorage(&f.doc.storage(), nullptr, &placeholders);
    aside.move(&f.doc.storage(), nullptr);
    // Each decrypted theme took its placeholder's place and number; the
    // placeholders, and the outside link of the lost mark, are ordinary
    // themes now. Nothing of the loaded registry stayed behind, so nothing
    // was appended and the numbers are not packed.
    QCOMPARE(f.numbers(), QString("Out=1 out=-3 w=-5 lone=0 1=0 4=0 4=0 7=0 9=0 L=-1 M=3 m=-3 m2=-3 K=5"));
    QCOMPARE(dumpRegistry(f.doc.storage()), QString("1 M=Out L=L\n3 M=M L=out,m,m2\n5 M=K L=w"));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QCOMPARE(checkConsistency(&f.doc), QString());
}

void TestMLStorageBulk::aLoadIntoAThemeIsUndoneWithItsRegistry_data()
{
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("numbers");
    QTest::newRow("a paste into a registry with gaps")
        << true << "A:3 a:-3" << "b:-3 P:5 p:-5" << "p=-2 P=2 b=-1 A=1 a=-1";
    QTest::newRow("a file loaded into a theme") << false << "A:2 a:-2" << "P:1 p:-1" << "p=-2 P=2 A=1 a=-1";
}

void TestMLStorageBulk::aLoadIntoAThemeIsUndoneWithItsRegistry()
{
    // What the loader does with the registry when it reads text into a theme,
    // all in one recorded series.
    QFETCH(bool, merge);
    QFETCH(QString, document);
    QFETCH(QString, loaded);
    QFETCH(QString, numbers);
    Fixture f;
    f.add(f.doc.storage(), document);
    f.doc.setUndoRedoEnabled(true);
    UndoRedo *unit = f.doc.undoRedo();
    const QString before = dumpTree(&f.doc);
    f.doc.beginEditTree();
    f.doc.beginUndoSeries();
    {
        MLStorage aside;
        f.connect(aside);
        f.doc.storage().move(&aside, unit);
        for (const QString &token : loaded.split(QLatin1Char(' '))) {
            const QStringList parts = token.split(QLatin1Char(':'));
            QuillItem *theme = f.doc.createTopChild(f.doc.root(), parts.at(0), QString());
            f.doc.setMarkLinkId(theme, f.doc.storage().insert(theme, unit, parts.at(1).toInt()));
        }
        if (merge)
            aside.mergeStorage(&f.doc.storage(), unit, nullptr);
        else
            aside.appendStorage(&f.doc.storage(), unit);
        aside.move(&f.doc.storage(), unit);
    }
    f.doc.endUndoSeries();
    f.doc.endEditTree(true);
    QCOMPARE(f.numbers(), numbers);
    QCOMPARE(f.doc.getUndoStepCount(), 1);
    // The registry goes back and forth with the themes' numbers.
    QCOMPARE(f.roundTrip(before, dumpTree(&f.doc)), QString());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestMLStorageBulk::aPastedBufferIsUndoneWithItsRegistry()
{
    Fixture f;
    f.add(f.doc.storage(), "A:3 a:-3");
    f.doc.setUndoRedoEnabled(true);
    const QString before = dumpTree(&f.doc);
    QVERIFY(f.doc.pasteCopyBuffer(f.doc.root(), QStringLiteral("<!--1mark1-->P\n<!--1link1-->p\n<!--1link3-->b")));
    QCOMPARE(checkConsistency(&f.doc), QString());
    QCOMPARE(f.roundTrip(before, dumpTree(&f.doc)), QString());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestMLStorageBulk::snapshotsKeepTheirThemes()
{
    // A theme that only a registry copy in the history names is not deleted
    // under it: deleting it without recording lets the history go first.
    Fixture f;
    f.add(f.doc.storage(), "A:2 a:-2");
    f.doc.setUndoRedoEnabled(true);
    f.doc.beginUndoSeries();
    {
        MLStorage aside;
        f.doc.storage().move(&aside, f.doc.undoRedo());
        aside.move(&f.doc.storage(), f.doc.undoRedo());
    }
    f.doc.endUndoSeries();
    QCOMPARE(f.doc.getUndoStepCount(), 1);
    QuillItem *a = f.doc.root()->firstChild();
    QVERIFY(a->actionReferences() > 0);
    f.doc.setUndoRedoEnabled(false);
    f.doc.storage().deleteEntry(2, nullptr, a);
    f.doc.deleteForever(a, true);
    QCOMPARE(f.doc.getUndoStepCount(), 0);
    QCOMPARE(checkConsistency(&f.doc), QString());
}

void TestMLStorageBulk::orphanLinksOfALoadKeepRegisteredChildren_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("registry");
    QTest::addColumn<QStringList>("boxes");
    const QStringList linksWithoutMark{"Error: Links without mark\n"};
    QTest::newRow("a link under a link to the same missing mark")
        << "<!--1link1-->A\n<!--2link1-->B\n" << "A=0(B=0)" << "" << linksWithoutMark;
    QTest::newRow("a link of a kept mark under a link to a missing mark")
        << "<!--1mark2-->M\n<!--1link2-->m\n<!--1link1-->A\n<!--2link2-->B\n" << "M=1,m=-1,A=0(B=-1)"
        << "1 M=M L=m,B" << linksWithoutMark;
    QTest::newRow("a mark under a link to a missing mark")
        << "<!--1link1-->A\n<!--2mark2-->M\n<!--1link2-->m\n" << "A=0(M=1),m=-1" << "1 M=M L=m"
        << linksWithoutMark;
    QTest::newRow("an ordinary leaf under a link to a missing mark goes")
        << "<!--1link1-->A\n<!--2-->c\n" << "A=0" << "" << linksWithoutMark;
    QTest::newRow("an ordinary leaf to be expanded goes")
        << "<!--1link1-->A\n<!--2@@-->c\n" << "A=0" << "" << linksWithoutMark;
    QTest::newRow("an ordinary child with children of its own stays")
        << "<!--1link1-->A\n<!--2-->c\n<!--3-->d\n" << "A=0(c=0(d=0))" << "" << linksWithoutMark;
}

void TestMLStorageBulk::orphanLinksOfALoadKeepRegisteredChildren()
{
    // The registry tells the orphan links while it walks its records: the
    // theme told must not take with it a theme that a record still holds.
    QFETCH(QString, records);
    QFETCH(QString, shape);
    QFETCH(QString, registry);
    QFETCH(QStringList, boxes);
    Fixture f;
    QSignalSpy expanded(&f.doc, &QuillData::needExpand);
    QVERIFY(BranchTest::loadUnder(f.doc, f.doc.root(), records));
    QCOMPARE(numberedShape(f.doc.root()), shape);
    QCOMPARE(dumpRegistry(f.doc.storage()), registry);
    QCOMPARE(boxTexts(), boxes);
    QCOMPARE(checkConsistency(&f.doc), QString());
    // Only themes of the tree are asked to expand; the pointers are only compared.
    QSet<const QuillItem *> inTree;
    walk(f.doc.root(), [&inTree](QuillItem *node, int) { inTree.insert(node); });
    for (const QList<QVariant> &signal : qAsConst(expanded))
        QVERIFY(inTree.contains(signal.at(0).value<QuillItem *>()));
}

QMR_TEST_MAIN(TestMLStorageBulk)
#include "tst_mlstoragebulk.moc"
