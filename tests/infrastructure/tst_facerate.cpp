/*
 * Checks how computeFaceRate picks its result: a usable coefficient stored under FaceRateCoef is
 * returned as it is, and otherwise the rate follows from the line height of the application font.
 * The stored value and the font are both shared state, so each test starts with reset settings and
 * the test that changes the font puts it back.
 */
#include "qmrtest.h"

#include "applicationservices.h"
#include "myregistry.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScopeGuard>

class TestFaceRate : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().resetSettings(); }

    void storedCoefficientWins_data();
    void storedCoefficientWins();
    void coefficientOutsideItsRangeIsAutomatic_data();
    void coefficientOutsideItsRangeIsAutomatic();
    void lineOfThirteenPixelsIsOne();
};

void TestFaceRate::storedCoefficientWins_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("rate");

    // The coefficient is stored as text, with or without a decimal point.
    QTest::newRow("a quarter more") << "1.25" << 1.25;
    QTest::newRow("twice") << "2" << 2.0;
}

void TestFaceRate::storedCoefficientWins()
{
    QFETCH(QString, stored);
    QFETCH(double, rate);

    MyRegistry().setValue("FaceRateCoef", stored);
    QCOMPARE(computeFaceRate(), rate);
}

void TestFaceRate::coefficientOutsideItsRangeIsAutomatic_data()
{
    QTest::addColumn<QString>("stored");

    // Just above 8, the largest coefficient that is accepted.
    QTest::newRow("above the largest") << "8.25";
    QTest::newRow("a million") << "1e6";
    QTest::newRow("negative") << "-1";
    // Needs care in a range check: every comparison with NaN is false, so a test for "too small or
    // too large" alone would let it through.
    QTest::newRow("nan") << "nan";
    QTest::newRow("infinite") << "inf";
}

void TestFaceRate::coefficientOutsideItsRangeIsAutomatic()
{
    QFETCH(QString, stored);

    // Taken before anything is stored, so it is the rate for the current font.
    const double automatic = computeFaceRate();
    MyRegistry().setValue("FaceRateCoef", "8");
    // Shows that the upper bound belongs to the range and that a stored value does take effect, so
    // the return to the automatic rate below is caused by the bad value.
    QCOMPARE(computeFaceRate(), 8.0);
    MyRegistry().setValue("FaceRateCoef", stored);
    QCOMPARE(computeFaceRate(), automatic);
}

void TestFaceRate::lineOfThirteenPixelsIsOne()
{
    const QFont original = QGuiApplication::font();
    // The application font is global, and a failed check or a skip leaves the function early. The
    // guard restores the font on each of those paths, so it is set up before the first change.
    const auto restore = qScopeGuard([original] { QGuiApplication::setFont(original); });
    QFont font = original;
    int pixels = 6;
    for (; pixels < 20; ++pixels) {
        font.setPixelSize(pixels);
        // The height of a line depends on the font and is not its pixel size, so the fitting size
        // has to be searched for.
        if (QFontMetrics(font).height() == 13)
            break;
    }
    if (pixels == 20)
        QSKIP("no pixel size of the application font gives a line of 13 pixels");
    QGuiApplication::setFont(font);

    QCOMPARE(computeFaceRate(), 1.0);
    // A stored 0 stands for the automatic rate, and so does text that is no number.
    MyRegistry().setValue("FaceRateCoef", "0");
    QCOMPARE(computeFaceRate(), 1.0);
    MyRegistry().setValue("FaceRateCoef", "not a number");
    QCOMPARE(computeFaceRate(), 1.0);

    // Eight units of a 26-pixel line make a rate of 2; 25 pixels still fall short of it.
    int checked = 0;
    // Goes on from the size found above. The unusable text is still stored, so these rates are
    // automatic too.
    for (; pixels < 60; ++pixels) {
        font.setPixelSize(pixels);
        const int height = QFontMetrics(font).height();
        if (height == 25 || height == 26) {
            QGuiApplication::setFont(font);
            // The rate moves in eighths: 25 / 13 is about 1.92, or 15.4 eighths, which becomes 15
            // / 8 = 1.875, while 26 / 13 is exactly 2.
            QCOMPARE(computeFaceRate(), height == 26 ? 2.0 : 1.875);
            ++checked;
        }
    }
    // A font may have neither height in this range of sizes; without this check the loop would
    // then pass without testing anything.
    QVERIFY(checked > 0);
}

QMR_TEST_MAIN(TestFaceRate)
#include "tst_facerate.moc"
