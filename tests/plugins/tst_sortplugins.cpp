/*
 * Tests the sorting of a theme's text by lines or paragraphs and the sorting of a theme's
 * children. The plugins are driven through process(), where the kind of the theme passed in helps
 * to choose the plain or the rich variant. The text tests share one document with a plain and a
 * rich theme, whereas the tests on children build a fresh fixture each time because the sort
 * changes the tree.
 */
#include "qmrtest.h"

#include "plugintesthelpers.h"

#include "sortplugins.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using PluginTest::paragraphs;
using PluginTest::plugin;

namespace {

// Initialised before main() runs, so the helper that makes it cannot count on a QApplication.
const QString emoji = PluginTest::emoji();

} // namespace

class TestSortPlugins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void simpleSortPlain_data();
    void simpleSortPlain();
    void simpleSortRich_data();
    void simpleSortRich();
    void richSortKeepsFormatting();
    void variantByThemeKind();
    void sortChildren_data();
    void sortChildren();
    void sortChildrenWithoutChildren();

private:
    DataFileTest::Document doc;
    // Both themes are set once in initTestCase() and serve the text tests only as a plain and a
    // rich target; the text to sort is passed separately.
    QuillItem *plainTheme = nullptr;
    QuillItem *richTheme = nullptr;
};

void TestSortPlugins::initTestCase()
{
    // Needed before the first lookup by plugin name.
    createPlugins();
    plainTheme = PluginTest::appendTextTheme(*doc, doc->root(), QStringLiteral("plain"), QString());
    richTheme = PluginTest::appendTextTheme(*doc, doc->root(), QStringLiteral("rich"), QString(), TextRich);
}

void TestSortPlugins::simpleSortPlain_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Lines equal but for case keep their order.
    QTest::newRow("the Part's example") << "b\nA\n\na" << "A\na\nb\n";
    QTest::newRow("the other order of equal lines") << "a\nA\nb" << "a\nA\nb\n";
    QTest::newRow("a last line gets its line break") << "b\na" << "a\nb\n";
    // Case is ignored and a space comes before a letter, so "Ab c" falls between "ab" and "abc".
    QTest::newRow("a line before the longer one it begins") << "abc\nab\nAb c" << "ab\nAb c\nabc\n";
    QTest::newRow("empty") << "" << "";
    // Empty lines are dropped, and with no line left there is no closing line break either.
    QTest::newRow("only empty lines") << "\n\n\n" << "";
    // Lines of white space are not empty and stay; the tab (9) comes before the space (32).
    QTest::newRow("only white space") << " \n\t" << "\t\n \n";
    // The carriage return stays with its line, yet a line holding nothing else counts as empty and
    // goes.
    QTest::newRow("CRLF lines keep their ends") << "b\r\n\r\na\r\n" << "a\r\nb\r\n";
    QTest::newRow("surrogate pairs") << emoji + QLatin1String("\nz")
                                     << QLatin1String("z\n") + emoji + QLatin1Char('\n');
}

void TestSortPlugins::simpleSortPlain()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(plugin("plSimpleSort")->process(input, nullptr, plainTheme), expected);
}

void TestSortPlugins::simpleSortRich_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");

    // A sort that minded case would put "C" first.
    QTest::newRow("by the plain text") << QStringList{"b", "C", "a"} << QStringList{"a", "b", "C"};
    // The text alone decides, not the text with the place after it.
    QTest::newRow("a paragraph before a longer one it begins")
        << QStringList{"abc", "ab", "ab c"} << QStringList{"ab", "ab c", "abc"};
    // Equal texts keep their order, also past the tenth paragraph.
    QTest::newRow("equal texts in their order")
        << QStringList{"x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "y", "x2"}
        << QStringList{"x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x2", "y"};
    QTest::newRow("empty paragraphs go") << QStringList{"b", "", "a"} << QStringList{"a", "b"};
    QTest::newRow("surrogate pairs") << QStringList{emoji, "z"} << QStringList{"z", emoji};
}

void TestSortPlugins::simpleSortRich()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    QString html;
    // The title carries the paragraph's place, so equal texts come from different markup. The
    // number is filled in before the text is added, which leaves a percent sign in the text alone,
    // and the escaping keeps characters such as < from being read as tags.
    for (int i = 0; i < input.size(); ++i)
        html += QStringLiteral("<p><span title=\"%1\">").arg(i) + input.at(i).toHtmlEscaped()
                + QStringLiteral("</span></p>");
    const QString sorted = plugin("plSimpleSort")->process(html, nullptr, richTheme);
    // Only the paragraph texts are compared; richSortKeepsFormatting() looks at the formats.
    QCOMPARE(paragraphs(sorted), expected);
}

void TestSortPlugins::richSortKeepsFormatting()
{
    const QString html = QStringLiteral("<p style=\"margin-left:40px\"><b>zebra</b> stripes</p><p><i>ant</i></p>");
    const QString sorted = plSimpleSort::sortRich(html);
    QTextDocument document;
    document.setHtml(sorted);
    QCOMPARE(paragraphs(sorted), (QStringList{"ant", "zebra stripes"}));
    // The first block is now "ant", so the indented paragraph is expected second, with its margin
    // moved along.
    QTextBlock second = document.begin().next();
    QCOMPARE(second.blockFormat().leftMargin(), 40.0);
    QTextCursor cursor = document.find(QStringLiteral("zebra"));
    // find() leaves the cursor at the end of the match, and charFormat() describes the character
    // before it, here the last letter of the bold word.
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    QVERIFY(document.find(QStringLiteral("ant")).charFormat().fontItalic());
    // QString treats null and empty as equal in a comparison, so this asks for an empty result of
    // either sort.
    QCOMPARE(plSimpleSort::sortRich(QString()), QString());
}

void TestSortPlugins::variantByThemeKind()
{
    const QString html = QStringLiteral("<p>b</p><p>a</p>");
    // A plain theme never takes the rich variant, even for text that looks like HTML.
    QCOMPARE(plugin("plSimpleSort")->process(html, nullptr, plainTheme), html + QLatin1Char('\n'));
    QCOMPARE(paragraphs(plugin("plSimpleSort")->process(html, nullptr, richTheme)), (QStringList{"a", "b"}));
    // A rich theme alone is not enough: text without markup is sorted by lines.
    QCOMPARE(plugin("plSimpleSort")->process(QStringLiteral("b\na"), nullptr, richTheme), QStringLiteral("a\nb\n"));
    const QString none = plugin("plSimpleSort")->process(QStringLiteral("b\na"), nullptr, nullptr);
    // Without a theme the result is empty but not null, unlike the null that the sorting of
    // children returns.
    QVERIFY(none.isEmpty() && !none.isNull());
}

void TestSortPlugins::sortChildren_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("expected");

    // Parentheses hold a theme's children: "Grand" stays under "alpha". Case is ignored, or
    // "alpha" would come after "Zeta".
    QTest::newRow("ascending") << "plSortChild" << "alpha(Grand),Beta,Link to mark,Rich,Zeta";
    QTest::newRow("descending") << "plSortChildRev" << "Zeta,Rich,Link to mark,Beta,alpha(Grand)";
}

void TestSortPlugins::sortChildren()
{
    QFETCH(QString, objectName);
    QFETCH(QString, expected);
    PluginTest::Fixture f;
    // A failed QVERIFY inside the lambda leaves only the lambda, so the test goes on to the check
    // of the returned error text.
    QString error = DocTest::undoRoundTrip(*f, [&]() {
        QVERIFY(plugin(qPrintable(objectName))->process(QStringLiteral("ignored"), nullptr, f.notes).isNull());
    });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Read after the round trip, which therefore has to end with the sort applied.
    QCOMPARE(DocTest::shape(f.notes), expected);
}

void TestSortPlugins::sortChildrenWithoutChildren()
{
    PluginTest::Fixture f;
    const QString before = DocTest::dumpTree(&*f);
    // A theme without children and a null theme both give a null result and must leave the tree as
    // it was.
    QVERIFY(plugin("plSortChild")->process(QString(), nullptr, f.grand).isNull());
    QVERIFY(plugin("plSortChild")->process(QString(), nullptr, nullptr).isNull());
    QCOMPARE(DocTest::dumpTree(&*f), before);
}

QMR_TEST_MAIN(TestSortPlugins)
#include "tst_sortplugins.moc"
