/*
 * Checks the texts and numbers that describe where a theme stands, namely its path, location and
 * level, along with the escaping of reserved names and the parsing of dates. The rows name a theme
 * as a string, which the fixture turns into an item of the document, a detached item outside it,
 * or null. The detached pair shows what the queries answer when the way up does not end at the
 * document root.
 */
#include "qmrtest.h"

#include "documenttesthelpers.h"

using namespace DocTest;

namespace {

// root "/": A (B (C)); X (Y) detached.
struct Fixture
{
    Fixture()
        : doc(nullptr, nullptr, nullptr)
    {
        a = appendTheme(doc, doc.root(), QStringLiteral("A"));
        b = appendTheme(doc, a, QStringLiteral("B"));
        c = appendTheme(doc, b, QStringLiteral("C"));
        // X is a plain member with no parent, so a walk up from it or from Y never meets the
        // document root.
        x.setTextUR(QuillItem::colName, QStringLiteral("X"));
        y = appendTheme(doc, &x, QStringLiteral("Y"));
    }
    // Y was created through the document but hangs under X, outside its tree. It is destroyed
    // here, while both the document and X still exist, as members go only after this body.
    ~Fixture() { doc.destroyBranch(y); }
    // The root and the detached items are matched first, since X and Y cannot be found by
    // searching the document. An empty name gives null for the "nothing" rows.
    QuillItem *theme(const QString &wanted)
    {
        if (wanted == QLatin1String("root"))
            return doc.root();
        if (wanted == QLatin1String("X"))
            return &x;
        if (wanted == QLatin1String("Y"))
            return y;
        return wanted.isEmpty() ? nullptr : findByName(doc, wanted);
    }

    QuillData doc;
    QuillItem x;
    QuillItem *a, *b, *c, *y;
};

} // namespace

class TestQuillDataPaths : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void escapeSystemThemeName_data();
    void escapeSystemThemeName();
    void getThemePath_data();
    void getThemePath();
    void getThemeLocation_data();
    void getThemeLocation();
    void getLevel_data();
    void getLevel();
    void levelOfATakenTheme();
    void getThemeName();
    void parseDate_data();
    void parseDate();
};

void TestQuillDataPaths::escapeSystemThemeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("escaped");
    // Only an exact match with a reserved name gets the tilde. Another letter case, a longer name
    // or an already escaped one passes unchanged, so escaping twice adds no second tilde.
    QTest::newRow("reminder theme") << "__reminder" << "~__reminder";
    QTest::newRow("settings theme") << "__settings" << "~__settings";
    QTest::newRow("letter case counts") << "__Reminder" << "__Reminder";
    QTest::newRow("already escaped") << "~__settings" << "~__settings";
    QTest::newRow("longer name") << "__settings2" << "__settings2";
    QTest::newRow("empty") << "" << "";
}

void TestQuillDataPaths::escapeSystemThemeName()
{
    QFETCH(QString, name);
    QFETCH(QString, escaped);
    QuillData doc(nullptr, nullptr, nullptr);
    QCOMPARE(doc.escapeSystemThemeName(name), escaped);
}

void TestQuillDataPaths::getThemePath_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("topLevelAlone");
    QTest::addColumn<QString>("path");
    QTest::newRow("deep, top level alone") << "C" << true << "A/B/C";
    // The root is itself named "/", and joining it to A with another "/" gives the double slash.
    QTest::newRow("deep, from the root") << "C" << false << "//A/B/C";
    QTest::newRow("top level, from the root") << "A" << false << "//A";
    QTest::newRow("top level alone") << "A" << true << "A";
    QTest::newRow("the root") << "root" << false << "/";
    // Leaving out the root applies only to themes below it. Asked for itself, the root still gives
    // its own name.
    QTest::newRow("the root, top level alone") << "root" << true << "/";
    QTest::newRow("a detached theme") << "X" << true << "X";
    QTest::newRow("below a detached theme") << "Y" << false << "X/Y";
    QTest::newRow("nothing") << "" << false << "";
}

void TestQuillDataPaths::getThemePath()
{
    QFETCH(QString, theme);
    QFETCH(bool, topLevelAlone);
    QFETCH(QString, path);
    Fixture f;
    QCOMPARE(f.doc.getThemePath(f.theme(theme), topLevelAlone), path);
}

void TestQuillDataPaths::getThemeLocation_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("fromRoot");
    QTest::addColumn<QString>("location");
    // The root appears as a sign, "|-" or "-|" by direction, instead of by name. The other names
    // are joined with slashes, in reverse order when going up.
    QTest::newRow("from the root down") << "C" << true << "|-/A/B/C";
    QTest::newRow("from the theme up") << "C" << false << "C/B/A/-|";
    QTest::newRow("the root, down") << "root" << true << "|-";
    QTest::newRow("the root, up") << "root" << false << "-|";
    // X tops this chain without being the document root, so it gets neither the sign nor its name,
    // and only the slash remains. The path of the same theme does name X.
    QTest::newRow("outside the tree, down") << "Y" << true << "/Y";
    QTest::newRow("outside the tree, up") << "Y" << false << "Y/";
    QTest::newRow("nothing") << "" << true << "";
}

void TestQuillDataPaths::getThemeLocation()
{
    QFETCH(QString, theme);
    QFETCH(bool, fromRoot);
    QFETCH(QString, location);
    Fixture f;
    QCOMPARE(f.doc.getThemeLocation(f.theme(theme), fromRoot), location);
}

void TestQuillDataPaths::getLevel_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("level");
    QTest::newRow("the root") << "root" << 0;
    QTest::newRow("top level") << "A" << 1;
    QTest::newRow("deep") << "C" << 3;
    // -1 marks a theme whose parents do not lead to the document root, and also null, as the root
    // itself already uses 0.
    QTest::newRow("detached") << "Y" << -1;
    QTest::newRow("nothing") << "" << -1;
}

void TestQuillDataPaths::getLevel()
{
    QFETCH(QString, theme);
    QFETCH(int, level);
    Fixture f;
    QCOMPARE(f.doc.getLevel(f.theme(theme)), level);
}

void TestQuillDataPaths::levelOfATakenTheme()
{
    Fixture f;
    // Undo has to be on before the take, so that the removed branch is kept and can be brought
    // back.
    f.doc.setUndoRedoEnabled(true);
    QVERIFY(f.doc.takeItem(f.b));
    // Held by the undo engine, outside the document's tree.
    QVERIFY(isInLimbo(f.b));
    // C was not taken itself but left the tree along with its parent B. Undo puts B back under A,
    // and C is at level 3 again.
    QCOMPARE(f.doc.getLevel(f.c), -1);
    f.doc.undo();
    QCOMPARE(f.doc.getLevel(f.c), 3);
}

void TestQuillDataPaths::getThemeName()
{
    Fixture f;
    // The leading colons pick the free function, because the test method of the same name would
    // hide it.
    QCOMPARE(::getThemeName(f.b), QString("B"));
    QCOMPARE(::getThemeName(nullptr), QString());
}

void TestQuillDataPaths::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("points") << "5.3.2019" << QDate(2019, 3, 5);
    QTest::newRow("commas") << "5,3,2019" << QDate(2019, 3, 5);
    QTest::newRow("slashes and leading zeros") << "05/03/2019" << QDate(2019, 3, 5);
    // Reading stops after the year, so a time behind it does no harm.
    QTest::newRow("text after the year") << "5.3.2019 12:00" << QDate(2019, 3, 5);
    QTest::newRow("dashes") << "5-3-2019" << QDate();
    // Day, month and year are all required, each pair split by a point, comma or slash. Anything
    // else gives a null date.
    QTest::newRow("no year") << "5.3." << QDate();
    QTest::newRow("no separator after the month") << "5.3" << QDate();
    // The text has the right form, but February has no 31st day, so the result is null and not
    // moved into March.
    QTest::newRow("not a calendar day") << "31.2.2019" << QDate();
    QTest::newRow("a blank first") << " 5.3.2019" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestQuillDataPaths::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(::parseDate(text), date);
}

QMR_TEST_MAIN(TestQuillDataPaths)
#include "tst_quilldatapaths.moc"
