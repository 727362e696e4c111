/*
 * Checks four plug-ins that reshape blanks, line breaks and paragraph indentation, in plain text
 * and in rich text. The table tests pass a text to process, or HTML to a static formatRich, and
 * compare the plain result or the texts of its paragraphs. Two themes made once, one plain and one
 * rich, select the variant that process uses. The dialog tests queue an answer first and then call
 * prepare, which runs the modal dialog. The plug-in objects come from the registry and keep their
 * options between tests, so a test sets the options it relies on.
 */
#include "qmrtest.h"

#include "plugintesthelpers.h"

#include "formatoldtextdialog.h"
#include "formatplugins.h"
#include "multipleselection.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

using PluginTest::paragraphs;
using PluginTest::plugin;

namespace {

const QString emoji = PluginTest::emoji();

// A rich text of plain paragraphs, blanks kept as a rich editor keeps them.
QString richOf(const QStringList &texts)
{
    // Each joined line becomes a paragraph, while U+2028 stays inside one as a line separator. The
    // HTML written by toHtml carries a pre-wrap style, so runs of blanks survive being read again;
    // in hand-written HTML without it the parser merges them.
    QTextDocument document;
    document.setPlainText(texts.join(QLatin1Char('\n')));
    return document.toHtml();
}

// Answers the next modal dialog: sets the options and presses OK, or presses Cancel.
void answerFormatDialog(int from, int to, int tabSize, bool accept)
{
    // Must be queued before the call that opens the dialog: that call blocks, and the timer fires
    // inside the dialog's own event loop, when it is the active modal widget. The values are
    // captured by copy because this function has returned by then.
    QTimer::singleShot(0, [=]() {
        auto *dialog = qobject_cast<FormatOldTextDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->fromBox()->setValue(from);
        dialog->toBox()->setValue(to);
        dialog->tabSizeBox()->setValue(tabSize);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

} // namespace

// QTest runs each slot once for every row that the slot of the same name with _data has filled in,
// and initTestCase before all of them. The members therefore outlive single rows and tests.
class TestFormatPlugins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void simpleFormatPlain_data();
    void simpleFormatPlain();
    void simpleFormatRich_data();
    void simpleFormatRich();
    void richVariantsKeepCharacterFormats();
    void htmlFormat_data();
    void htmlFormat();
    void tabAtLineStartPlain_data();
    void tabAtLineStartPlain();
    void tabAtLineStartRich_data();
    void tabAtLineStartRich();
    void variantByThemeKind_data();
    void variantByThemeKind();
    void formatOldText_data();
    void formatOldText();
    void formatOldTextDialog();
    void formatOldTextDialogOutlivesItsWindow();

private:
    // Both themes are part of the tree of doc and are made with an empty text. The text to format
    // goes to process separately, so what counts here is the kind of theme.
    QuillItem *plainTheme = nullptr;
    QuillItem *richTheme = nullptr;
    DataFileTest::Document doc;
};

void TestFormatPlugins::initTestCase()
{
    createPlugins();
    plainTheme = PluginTest::appendTextTheme(*doc, doc->root(), QStringLiteral("plain"), QString());
    richTheme = PluginTest::appendTextTheme(*doc, doc->root(), QStringLiteral("rich"), QString(), TextRich);
}

// In the first row the two leading blanks become the one tab, the run of blank, line break and
// blank between a and b becomes one blank, and the final line break is kept.
void TestFormatPlugins::simpleFormatPlain_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the Part's example") << "  a \n b\n" << "\ta b\n";
    QTest::newRow("empty") << "" << "";
    // QTest reads the literal as UTF-8, so the two escaped bytes are one no-break space. It counts
    // as white space like the others, and the tab of the paragraph is all that remains.
    QTest::newRow("only white space") << " \t \xc2\xa0" << "\t";
    // With a final line break the same kind of input gets no tab: the line break alone is the
    // result.
    QTest::newRow("only white space and a final line break") << " \t\n \n" << "\n";
    QTest::newRow("no final line break keeps a final blank") << "a b  " << "\ta b ";
    // The control character counts as a blank too. Its escape ends before the t only because t is
    // no hexadecimal digit; a word beginning with a to f would be drawn into it.
    QTest::newRow("lines and runs joined") << "one\n\n\ttwo\x01three" << "\tone two three";
    QTest::newRow("CRLF") << "a\r\nb\r\n" << "\ta b\n";
    QTest::newRow("surrogate pairs") << emoji + QLatin1String(" \n") + emoji
                                     << QLatin1String("\t") + emoji + QLatin1Char(' ') + emoji;
}

void TestFormatPlugins::simpleFormatPlain()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(plugin("plSimpleFormat")->process(input, nullptr, plainTheme), expected);
}

void TestFormatPlugins::simpleFormatRich_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("runs inside a paragraph") << "<p>a   b\t\tc&nbsp; d</p>" << QStringList{"a b c d"};
    // No tab is added in rich text. A run shrinks to its first character, so two tabs leave a tab
    // and two blanks leave a blank.
    QTest::newRow("a paragraph's indentation keeps its first blank")
        << richOf({"\t\tindented", "  two"}) << QStringList{"\tindented", " two"};
    QTest::newRow("a word at a paragraph start keeps its blank") << "<p>a  b</p>" << QStringList{"a b"};
    // Runs are not joined across the paragraph border, so one blank stays on each side of it.
    QTest::newRow("paragraphs stay apart") << richOf({"end  ", "  next"}) << QStringList{"end ", " next"};
    // U+2028 is white space in Unicode but must not be swallowed by a run. The tab and two blanks
    // after the first one shrink to the tab, the two blanks before the second one to a single
    // blank.
    QTest::newRow("a line separator starts a line")
        << richOf({QStringLiteral("one\u2028\t  two  \u2028")}) << QStringList{QStringLiteral("one\u2028\ttwo \u2028")};
    QTest::newRow("surrogate pairs") << richOf({emoji + QLatin1String("  ") + emoji})
                                     << QStringList{emoji + QLatin1Char(' ') + emoji};
    // An empty document still has one block, hence a list with one empty text and not an empty
    // list.
    QTest::newRow("empty") << "" << QStringList{""};
}

void TestFormatPlugins::simpleFormatRich()
{
    QFETCH(QString, html);
    QFETCH(QStringList, expected);
    QCOMPARE(paragraphs(plSimpleFormat::formatRich(html)), expected);
}

// The doubled blanks stand once before the bold part and once inside it, so replacing them could
// lose the bold format or spread it. The found cursor stands at the end of its word, and
// charFormat tells the format of the character before it, which is the word's last letter.
void TestFormatPlugins::richVariantsKeepCharacterFormats()
{
    const QString html = QStringLiteral("<p>plain  <b>bold\t\tword</b></p>");
    for (const QString &result : {plSimpleFormat::formatRich(html), plReturnToParagraph::formatRich(html, nullptr)}) {
        QTextDocument document;
        document.setHtml(result);
        QTextCursor cursor = document.find(QStringLiteral("bold"));
        QVERIFY(!cursor.isNull());
        QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
        cursor = document.find(QStringLiteral("plain"));
        QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Normal));
    }
}

void TestFormatPlugins::htmlFormat_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // One line break between two lines becomes a blank, while a run of several ends the paragraph
    // and shrinks to one line break followed by the tab of the next.
    QTest::newRow("the Part's example") << "a\nb\n\n\nc" << "\ta b\n\tc";
    QTest::newRow("empty") << "" << "";
    // Unlike plSimpleFormat, which leaves a tab for blanks alone, this gives the empty text.
    QTest::newRow("only white space") << "  \n\t\n " << "";
    QTest::newRow("blanks inside lines") << "  a  b \n  c" << "\ta b c";
    QTest::newRow("final line break") << "a\nb\n" << "\ta b\n";
    // A final line break is kept only when it is the very last character. Here blanks follow it,
    // so it goes with them.
    QTest::newRow("blanks after the final line break") << "a\n  " << "\ta";
    QTest::newRow("CRLF") << "a\r\nb\r\n\r\nc\r\n" << "\ta b\n\tc\n";
    QTest::newRow("surrogate pairs") << emoji + QLatin1String("\n\n") + emoji
                                     << QLatin1String("\t") + emoji + QLatin1String("\n\t") + emoji;
}

// This plug-in works without a theme, where plSimpleFormat and plReturnToParagraph give an empty
// text.
void TestFormatPlugins::htmlFormat()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(plugin("plHTMLTextToText")->process(input, nullptr, nullptr), expected);
}

void TestFormatPlugins::tabAtLineStartPlain_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the Part's example") << "a\n\nb" << "\ta\n\n\tb";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only a line break") << "\n" << "\n";
    // A text of blanks alone gets a tab, though the line break alone in the row above gets none.
    QTest::newRow("only white space") << "  \t " << "\t";
    // Lines are not joined here: blanks at both ends of a line are dropped, and runs inside it
    // become one blank.
    QTest::newRow("blanks at line starts and ends go") << "  a  b  \n\t c \n" << "\ta b\n\tc\n";
    // The text ends with a line break, and the empty line after it gets no tab either.
    QTest::newRow("empty lines stay empty") << "a\n\n\nb\n\n" << "\ta\n\n\n\tb\n\n";
    QTest::newRow("a first empty line") << "\na" << "\n\ta";
    QTest::newRow("CRLF") << "a\r\nb\r\n" << "\ta\n\tb\n";
    QTest::newRow("surrogate pairs") << emoji + QLatin1String(" \n ") + emoji
                                     << QLatin1String("\t") + emoji + QLatin1String("\n\t") + emoji;
}

void TestFormatPlugins::tabAtLineStartPlain()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(plugin("plReturnToParagraph")->process(input, nullptr, plainTheme), expected);
}

void TestFormatPlugins::tabAtLineStartRich_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("every paragraph") << "<p>  one</p><p>two</p>" << QStringList{"\tone", "\ttwo"};
    // The paragraph of two blanks is emptied first and then counts as empty, so it gets no tab.
    QTest::newRow("an empty paragraph gets no tab") << richOf({"one", "", "  "}) << QStringList{"\tone", "", ""};
    QTest::newRow("blanks at a line start go") << richOf({"  \t one", QStringLiteral("two\u2028  three")})
                                               << QStringList{"\tone", QStringLiteral("\ttwo\u2028\tthree")};
    // In a QTextDocument the br tag becomes U+2028 inside the same paragraph, so one expected text
    // holds both lines, each with its tab.
    QTest::newRow("after a line separator") << "<p>one<br /> two</p>"
                                            << QStringList{QStringLiteral("\tone\u2028\ttwo")};
    QTest::newRow("list items get none") << "<ul><li> item</li></ul><p>after</p>" << QStringList{"item", "\tafter"};
    // QTextDocument keeps an empty block before and after a table, hence three paragraphs for one
    // cell.
    QTest::newRow("table cells get none") << "<table><tr><td>cell</td></tr></table>"
                                          << QStringList{"", "cell", ""};
}

void TestFormatPlugins::tabAtLineStartRich()
{
    QFETCH(QString, html);
    QFETCH(QStringList, expected);
    QCOMPARE(paragraphs(plReturnToParagraph::formatRich(html, nullptr)), expected);
}

// The HTML variant needs both a rich theme and a text that looks rich; if either is missing, the
// text is handled as plain.
void TestFormatPlugins::variantByThemeKind_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<bool>("richTheme");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("htmlResult");

    QTest::newRow("format, rich theme, rich text") << "plSimpleFormat" << true << "<p>a  b</p>" << true;
    QTest::newRow("format, plain theme, rich-looking text") << "plSimpleFormat" << false << "<p>a  b</p>" << false;
    QTest::newRow("format, rich theme, plain text") << "plSimpleFormat" << true << "a  b" << false;
    QTest::newRow("tab, rich theme, rich text") << "plReturnToParagraph" << true << "<p>a</p>" << true;
    QTest::newRow("tab, plain theme, rich-looking text") << "plReturnToParagraph" << false << "<p>a</p>" << false;
}

void TestFormatPlugins::variantByThemeKind()
{
    QFETCH(QString, objectName);
    QFETCH(bool, richTheme);
    QFETCH(QString, input);
    QFETCH(bool, htmlResult);
    // The fetched column richTheme hides the member of that name, so the member has to be reached
    // through this.
    const QString result =
        plugin(qPrintable(objectName))->process(input, nullptr, richTheme ? this->richTheme : plainTheme);
    // HTML written by toHtml begins with the document type, while a plain result begins with its
    // tab, so the start tells which variant ran.
    QCOMPARE(result.startsWith(QLatin1String("<!DOCTYPE")), htmlResult);
    // Without a theme there is nothing to format.
    QCOMPARE(plugin(qPrintable(objectName))->process(input, nullptr, nullptr), QString(QLatin1String("")));
}

void TestFormatPlugins::formatOldText_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("tabSize");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // The fourfold indentation of b reaches the lower limit of 3 and starts a paragraph; the
    // single blank before c does not, so c continues b. An upper limit of -1 sets no bound.
    QTest::newRow("the Part's example") << 3 << -1 << 13 << "a\n    b\n c" << "\ta\n\tb c";
    // The tab counts as 13 columns, above the upper limit of 5, so b continues the line before. In
    // the next row the limit is 13 itself and b starts a paragraph: the limits are inclusive.
    QTest::newRow("a tab beyond the upper limit continues") << 3 << 5 << 13 << "a\n\tb" << "\ta b";
    QTest::newRow("a tab within the limits starts") << 3 << 13 << 13 << "a\n\tb" << "\ta\n\tb";
    QTest::newRow("from 0: every line starts") << 0 << -1 << 4 << "a\nb\nc" << "\ta\n\tb\n\tc";
    // After an empty line b starts a paragraph although it has no indentation.
    QTest::newRow("empty lines end paragraphs and stay") << 3 << -1 << 13 << "a\n\n\nb" << "\ta\n\n\n\tb";
    QTest::newRow("blanks inside lines") << 3 << -1 << 13 << "  a   b  \nc" << "\ta b c";
    QTest::newRow("final line break") << 3 << -1 << 13 << "a\n" << "\ta\n";
    QTest::newRow("empty") << 3 << -1 << 13 << "" << "";
    QTest::newRow("only white space") << 3 << -1 << 13 << "  \t" << "";
    QTest::newRow("only line breaks") << 3 << -1 << 13 << "\n\n" << "\n\n";
    QTest::newRow("CRLF") << 3 << -1 << 13 << "a\r\n    b\r\n c\r\n" << "\ta\n\tb c\n";
    QTest::newRow("surrogate pairs") << 3 << -1 << 13 << emoji + QLatin1String("\n    ") + emoji
                                     << QLatin1String("\t") + emoji + QLatin1String("\n\t") + emoji;
}

void TestFormatPlugins::formatOldText()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, tabSize);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // The cast is unchecked, so the object name has to be the one of this class.
    auto *formatter = static_cast<plFormatOldText *>(plugin("plFormatOldText"));
    formatter->setOptions(from, to, tabSize);
    QCOMPARE(formatter->process(input, nullptr, nullptr), expected);
}

void TestFormatPlugins::formatOldTextDialog()
{
    auto *formatter = static_cast<plFormatOldText *>(plugin("plFormatOldText"));
    // The last row of formatOldText leaves 3, -1 and 13 in the shared plug-in, the very values the
    // dialog is to offer. Zeros make sure they do not come from there.
    formatter->setOptions(0, 0, 0);
    QWidget window;
    QString message;

    // The first dialog offers 3, -1 and 13; Cancel runs nothing and says nothing.
    QTimer::singleShot(0, []() {
        auto *dialog = qobject_cast<FormatOldTextDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->fromBox()->value(), 3);
        QCOMPARE(dialog->toBox()->value(), -1);
        QCOMPARE(dialog->tabSizeBox()->value(), 13);
        // Changed and then cancelled: the 7 must not reach the options, where from stays 0.
        dialog->fromBox()->setValue(7);
        dialog->reject();
    });
    QVERIFY(!formatter->prepare(Single, MultipleSelection(), false, message, &window));
    QVERIFY(message.isEmpty());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(formatter->from(), 0);
    QCOMPARE(formatter->dialog()->parentWidget(), &window);

    // OK takes the options; the next run shows them, not what a cancelled run left.
    answerFormatDialog(2, 6, 8, true);
    QVERIFY(formatter->prepare(Single, MultipleSelection(), false, message, &window));
    formatter->finish(&window);
    QCOMPARE(formatter->from(), 2);
    QCOMPARE(formatter->to(), 6);
    QCOMPARE(formatter->tabSize(), 8);
    QTimer::singleShot(0, []() {
        auto *dialog = qobject_cast<FormatOldTextDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->fromBox()->setValue(9);
        dialog->reject();
    });
    // The box held 9 when Cancel was pressed. Once prepare has returned it shows 2 again, so the
    // cancelled value is gone from the dialog as well as from the options.
    QVERIFY(!formatter->prepare(Single, MultipleSelection(), false, message, &window));
    QCOMPARE(formatter->dialog()->fromBox()->value(), 2);
    QCOMPARE(formatter->from(), 2);
}

void TestFormatPlugins::formatOldTextDialogOutlivesItsWindow()
{
    auto *formatter = static_cast<plFormatOldText *>(plugin("plFormatOldText"));
    QString message;
    {
        // The dialog is a child of this window, so Qt deletes it at the end of the block. The
        // plug-in must then report no dialog instead of keeping a dangling pointer.
        QWidget first;
        answerFormatDialog(4, 9, 5, true);
        QVERIFY(formatter->prepare(Single, MultipleSelection(), false, message, &first));
        formatter->finish(&first);
    }
    // The window that held the dialog is gone: another window's run gets one with the last options.
    QVERIFY(!formatter->dialog());
    QWidget second;
    QTimer::singleShot(0, []() {
        auto *dialog = qobject_cast<FormatOldTextDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->fromBox()->value(), 4);
        QCOMPARE(dialog->toBox()->value(), 9);
        QCOMPARE(dialog->tabSizeBox()->value(), 5);
        dialog->accept();
    });
    QVERIFY(formatter->prepare(Single, MultipleSelection(), false, message, &second));
    formatter->finish(&second);
    QCOMPARE(formatter->dialog()->parentWidget(), &second);
    // The four blanks before b just reach the lower limit of 4, so the options accepted in the
    // second window are in force.
    QCOMPARE(formatter->process(QStringLiteral("a\n    b"), nullptr, nullptr), QStringLiteral("\ta\n\tb"));
}

QMR_TEST_MAIN(TestFormatPlugins)
#include "tst_formatplugins.moc"
