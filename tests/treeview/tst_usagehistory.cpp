/*
 * Drives a UsageHistory through short scripts and compares what Back and Forward return, and what
 * the list holds at the end, with expected strings. run turns each step into a call on the
 * history, and letters turns the remaining entries back into text with the cursor's entry in upper
 * case. After each script the test also checks the rules that must hold for any sequence: no two
 * neighbours are equal, and the cursor is negative exactly when the list is empty.
 */
#include "qmrtest.h"

#include "usagehistory.h"

#include <QVector>

// The history holds themes by address only: letters stand for themes here,
// and the steps are "a" (insert), "<" (back), ">" (forward), "-a" (remove).
namespace {

QuillItem *theme(QChar letter)
{
    // Never followed: only compared.
    return reinterpret_cast<QuillItem *>(quintptr(0x1000 + letter.unicode() * 16));
}

QString letters(const UsageHistory &history)
{
    QString text;
    for (int i = 0; i < history.entries().size(); ++i) {
        // An entry is translated by comparing it with the address of each letter from a to z; one
        // that matches none adds nothing to the text.
        for (QChar letter = QLatin1Char('a'); letter <= QLatin1Char('z'); letter = QChar(letter.unicode() + 1)) {
            if (history.entries().at(i) == theme(letter))
                text += i == history.cursor() ? letter.toUpper() : letter;
        }
    }
    return text;
}

// What each step shows: the letter the cursor reached, "." when it did not move.
QString run(UsageHistory &history, const QString &steps)
{
    QString shown;
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("<") || step == QLatin1String(">")) {
            QuillItem *reached = step == QLatin1String("<") ? history.back() : history.forward();
            // The dot stays when the call returns null, which is how Back and Forward report that
            // there is nowhere to go.
            QString letter = QStringLiteral(".");
            for (QChar c = QLatin1Char('a'); c <= QLatin1Char('z'); c = QChar(c.unicode() + 1)) {
                if (reached && reached == theme(c))
                    letter = c;
            }
            shown += letter;
        } else if (step.startsWith(QLatin1Char('-'))) {
            history.remove(theme(step.at(1)));
        } else if (step == QLatin1String("0")) {
            history.insert(nullptr);
        } else {
            history.insert(theme(step.at(0)));
        }
    }
    return shown;
}

} // namespace

class TestUsageHistory : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
};

void TestUsageHistory::steps_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("entries");
    QTest::newRow("grows at the head") << "a b c" << "" << "abC";
    QTest::newRow("the same theme again") << "a b b" << "" << "aB";
    QTest::newRow("no theme") << "a 0" << "" << "A";
    QTest::newRow("back and forward") << "a b c < < > >" << "babc" << "abC";
    QTest::newRow("back at the oldest") << "a b < < <" << "a.." << "Ab";
    QTest::newRow("forward at the newest") << "a b >" << "." << "aB";
    QTest::newRow("empty") << "< >" << ".." << "";
    // After "<" the cursor is on b, so inserting b again changes nothing and c stays reachable by
    // Forward.
    QTest::newRow("showing the cursor's theme adds nothing") << "a b c < b" << "b" << "aBc";
    // Two steps back reach a; inserting d then drops b and c, so Forward has nothing left and
    // shows a dot.
    QTest::newRow("another theme after going back") << "a b c < < d >" << "ba." << "aD";
    QTest::newRow("going back to the head theme") << "a b c < c" << "b" << "abC";
    // When the cursor's entry goes, the cursor falls to the older neighbour, here a. Only when
    // there is none, as with the oldest entry below, does it take the newer one.
    QTest::newRow("remove the cursor's entry") << "a b c < -b" << "b" << "Ac";
    QTest::newRow("remove the cursor's entry, then back") << "a b c < -b <" << "b." << "Ac";
    QTest::newRow("remove the oldest cursor") << "a b c < < -a" << "ba" << "Bc";
    QTest::newRow("remove the head under the cursor") << "a b c -c" << "" << "aB";
    // Removing both b entries leaves a, a, c; the two neighbouring a entries must then merge into
    // one.
    QTest::newRow("remove every entry of a theme") << "a b a b c -b" << "" << "aC";
    QTest::newRow("remove the only theme") << "a -a" << "" << "";
    QTest::newRow("remove all, then insert") << "a b -a -b c" << "" << "C";
    // Back shows c and b, removing c leaves a, b, d with the cursor on b, and inserting e drops d.
    QTest::newRow("remove, then insert after the cursor") << "a b c d < < -c e" << "cb" << "abE";
    QTest::newRow("remove what is not there") << "a b -z" << "" << "aB";
}

void TestUsageHistory::steps()
{
    QFETCH(QString, steps);
    QFETCH(QString, shown);
    QFETCH(QString, entries);
    UsageHistory history;
    // The script has to run first, because letters reads the state it leaves behind.
    QCOMPARE(run(history, steps), shown);
    QCOMPARE(letters(history), entries);
    QCOMPARE(history.isEmpty(), entries.isEmpty());
    // Neighbours never repeat a theme, so every step of Back shows another one.
    for (int i = 1; i < history.entries().size(); ++i)
        QVERIFY(history.entries().at(i) != history.entries().at(i - 1));
    QCOMPARE(history.cursor() < 0, entries.isEmpty());
}

QMR_TEST_MAIN(TestUsageHistory)
#include "tst_usagehistory.moc"
