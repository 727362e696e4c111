/*
 * Checks the value that tells a multiple run what to work on (names, texts and a range) and the
 * widget that edits it. The round trip sets a value and reads it back through state(), so it
 * covers both directions. What the widget complains about arrives as boxes in the shared test
 * environment, which is cleared before each test.
 */
#include "qmrtest.h"

#include "multipleselection.h"

#include <QCheckBox>
#include <QRadioButton>

class TestMultipleSelection : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }
    void startsWithTheDefaults();
    void roundTrip_data();
    void roundTrip();
    void unknownRangeKeepsTheButtons();
    void equality();
};

void TestMultipleSelection::startsWithTheDefaults()
{
    MultipleSelectionWidget widget(nullptr, "range");
    QCOMPARE(widget.objectName(), QStringLiteral("range"));
    QCOMPARE(widget.title(), QStringLiteral("in"));
    // The default is texts without names in range 2. The comparison after it ties the default
    // constructor to the same value.
    QCOMPARE(widget.state(), MultipleSelection(false, true, 2));
    QCOMPARE(widget.state(), MultipleSelection());
    // Equal limits mean that the width is fixed.
    QCOMPARE(widget.minimumWidth(), widget.maximumWidth());
    const QStringList names{"inName", "inText", "ofTheme", "ofThemeWithSubthemes", "ofAllThemes"};
    for (const QString &name : names)
        QVERIFY2(widget.findChild<QWidget *>(name), qPrintable(name));
}

void TestMultipleSelection::roundTrip_data()
{
    QTest::addColumn<bool>("inName");
    QTest::addColumn<bool>("inText");
    QTest::addColumn<int>("range");

    QTest::newRow("names of the theme") << true << false << 1;
    QTest::newRow("texts of the branch") << false << true << 2;
    QTest::newRow("both in all themes") << true << true << 3;
    QTest::newRow("neither") << false << false << 3;
}

void TestMultipleSelection::roundTrip()
{
    QFETCH(bool, inName);
    QFETCH(bool, inText);
    QFETCH(int, range);
    MultipleSelectionWidget widget(nullptr, nullptr);
    widget.setState(MultipleSelection(inName, inText, range));
    QCOMPARE(widget.state(), MultipleSelection(inName, inText, range));
    // A range from 1 to 3 must be taken without a complaint.
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestMultipleSelection::unknownRangeKeepsTheButtons()
{
    MultipleSelectionWidget widget(nullptr, nullptr);
    widget.setState(MultipleSelection(false, true, 1));
    // Range 0 has no button: both flags are still taken over, the range stays at the earlier 1,
    // and one box reports the value.
    widget.setState(MultipleSelection(true, false, 0));
    QCOMPARE(widget.state(), MultipleSelection(true, false, 1));
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QLatin1String("21001")));
}

void TestMultipleSelection::equality()
{
    QVERIFY(MultipleSelection(true, true, 3) == MultipleSelection(true, true, 3));
    QVERIFY(MultipleSelection(true, true, 3) != MultipleSelection(true, true, 2));
    QVERIFY(MultipleSelection(false, true, 3) != MultipleSelection(true, true, 3));
}

QMR_TEST_MAIN(TestMultipleSelection)
#include "tst_multipleselection.moc"
