/*
 * Fetches two plug-ins from the registry by object name and runs process on one text per table
 * row, with null for the window and the theme. Each result is compared with the expected text and,
 * in UTF-16 units, with the length of the input. Null and empty texts compare as equal, so isNull
 * is asked where the difference matters.
 */
#include "qmrtest.h"

#include "plugintesthelpers.h"

// The case and keyboard-layout plug-ins take plain text, ignore the window
// and the theme, and keep the length of the text.
class TestCasePlugins : public QObject
{
    Q_OBJECT

private slots:
    void invertCase_data();
    void invertCase();
    void correctLanguage_data();
    void correctLanguage();
    void nullStaysNull();
};

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Deseret capital and small long i, beyond the first plane.
const QString capitalLongI = QString::fromUcs4(U"\U00010400");
// In UTF-16 the capital is D801 DC00 and the small letter D801 DC28: only the second unit differs,
// so changing case unit by unit would miss it.
const QString smallLongI = QString::fromUcs4(U"\U00010428");
const QString emoji = PluginTest::emoji();

} // namespace

void TestCasePlugins::invertCase_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the help's example") << "wORD" << "Word";
    QTest::newRow("digits and punctuation stay") << "a1,B2.!?" << "A1,b2.!?";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only white space") << " \t\n " << " \t\n ";
    QTest::newRow("CRLF") << "aB\r\ncD\r\n" << "Ab\r\nCd\r\n";
    QTest::newRow("Cyrillic") << u("пРИВЕТ") << u("Привет");
    // The full upper case is SS, which would turn six letters into seven and break the length
    // check, so the letter stays.
    QTest::newRow("German sharp s has no single upper case") << u("straße") << u("STRAßE");
    // Letters are mapped without regard to their place: the capital sigma at the end of the word
    // gives σ, not ς.
    QTest::newRow("Greek final sigma") << u("ΛΌΓΟΣ ς") << u("λόγοσ Σ");
    QTest::newRow("titlecase digraph goes to lower case") << u("ǅ") << u("ǆ");
    QTest::newRow("letters beyond the first plane") << capitalLongI + smallLongI + QLatin1String("x")
                                                    << smallLongI + capitalLongI + QLatin1String("X");
    QTest::newRow("a pair without case stays whole") << QLatin1String("a") + emoji + QLatin1String("B")
                                                     << QLatin1String("A") + emoji + QLatin1String("b");
    // D801 has no second half here, so the a after it must count as a letter of its own and still
    // change.
    QTest::newRow("a lone surrogate stays") << QString(QChar(0xD801)) + QLatin1String("a")
                                            << QString(QChar(0xD801)) + QLatin1String("A");
}

void TestCasePlugins::invertCase()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const QString result = PluginTest::plugin("plChangeCase")->process(input, nullptr, nullptr);
    QCOMPARE(result, expected);
    QCOMPARE(result.size(), input.size());
    QVERIFY(!result.isNull());
}

void TestCasePlugins::correctLanguage_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Latin typed for Russian") << "ghbdtn" << u("привет");
    QTest::newRow("Russian typed for Latin") << u("руддщ") << "hello";
    QTest::newRow("two runs, each its own way") << u("ghbdtn руддщ") << u("привет hello");
    // The colon has no direction of its own and takes that of the run it leads into; its key gives
    // Ж on the Russian layout.
    QTest::newRow("a leading neutral key joins the run") << ":ghbdtn" << u("Жпривет");
    QTest::newRow("comma in a Latin run") << "f,c" << u("абс");
    // The same comma goes two ways: in a Latin run it is the key of б, in a Cyrillic run the key
    // of the question mark.
    QTest::newRow("comma in a Cyrillic run") << u("й,") << "q?";
    QTest::newRow("full stop in a Cyrillic run") << u("ю.") << "./";
    QTest::newRow("number sign") << u("й№") << "q#";
    QTest::newRow("only digits, blanks and neutral keys") << "12 :\";,.?%/ 3" << "12 :\";,.?%/ 3";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only white space") << " \t\n" << " \t\n";
    QTest::newRow("CRLF inside a run") << "ghb\r\ndtn" << u("при\r\nвет");
    QTest::newRow("surrogate pairs pass unchanged")
        << QLatin1String("g") + emoji + QLatin1String("h") << u("п") + emoji + u("р");
    QTest::newRow("upper case and brackets") << "{}Q" << u("ХЪЙ");
    QTest::newRow("a Latin key ends a Cyrillic run") << u("йq") << "qй";
}

void TestCasePlugins::correctLanguage()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const QString result = PluginTest::plugin("plRus_Lat")->process(input, nullptr, nullptr);
    QCOMPARE(result, expected);
    QCOMPARE(result.size(), input.size());
}

void TestCasePlugins::nullStaysNull()
{
    QVERIFY(PluginTest::plugin("plChangeCase")->process(QString(), nullptr, nullptr).isNull());
    QVERIFY(PluginTest::plugin("plRus_Lat")->process(QString(), nullptr, nullptr).isNull());
}

QMR_TEST_MAIN(TestCasePlugins)
#include "tst_caseplugins.moc"
