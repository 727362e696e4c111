/*
 * Checks the functions that turn the HTML page of a branch into the source of a C++ function, and
 * those that copy or show that page. The first tests give text straight to branchAsCodeFunction
 * and look at the generated lines, or compile the function, run it and compare its output with the
 * text. The others start from a ThreeThemes window, whose counters and lists record editor stores,
 * page writes and shown pages. Message boxes go to the presenter in QmrTest::env(), which init()
 * clears before each test so that box counts start at zero.
 */
#include "qmrtest.h"

#include "branchcode.h"
#include "branchpage.h"
#include "toolswindow.h"

#include <QClipboard>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace ToolsTest;

namespace {

// Compiles the generated function into a program that writes what it returns.
const char programStart[] = "#include <cstdio>\n"
                            "#include <string>\n"
                            "using QString = std::string;\n"
                            "static QString Tr(const char *text) { return text; }\n";
// Calls Help by name, so the tests that compile must pass "Help" as the function name. The text is
// written by its size and without an added line feed, so the output can be compared exactly.
const char programEnd[] = "int main()\n"
                          "{\n"
                          "    const QString text = Help();\n"
                          "    std::fwrite(text.data(), 1, text.size(), stdout);\n"
                          "    return 0;\n"
                          "}\n";

struct Compiler
{
    // The compiler's complaints, empty when it had none.
    QString run(const QStringList &arguments)
    {
        QProcess compiler;
        // Compilers put their complaints on the error channel, while readAll() reads standard
        // output. Merged, both arrive in one text.
        compiler.setProcessChannelMode(QProcess::MergedChannels);
        compiler.start(QStringLiteral(QMR_TEST_CXX), arguments);
        // Allows two minutes, as QProcess would give up after 30 seconds by default. The wait also
        // returns false when the compiler could not be started, so that case gives this message
        // too.
        if (!compiler.waitForFinished(120000))
            return QStringLiteral("the compiler did not finish");
        const QString output = QString::fromLocal8Bit(compiler.readAll());
        // A failure without output still has to give a text, because callers take an empty result
        // as success. Warnings from a run that succeeded are returned as well.
        if (compiler.exitStatus() != QProcess::NormalExit || compiler.exitCode() != 0)
            return output.isEmpty() ? QStringLiteral("the compiler failed") : output;
        return output;
    }
};

// Empty lines are dropped here, so a test on pieces() does not notice them. Only functionShape()
// compares the line feeds exactly.
QStringList codeLines(const QString &code)
{
    return code.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The lines of the function body that hold text pieces, without Tr(" and ") +.
QStringList pieces(const QString &code)
{
    QStringList result;
    for (const QString &line : codeLines(code)) {
        // The prefix and the suffix have four characters each, hence 4 and 8: a line Tr("one") +
        // has 11 characters, and mid(4, 3) gives one. The header, the return line and the closing
        // "" do not match and are left out. Escapes stay as they are written in the generated
        // source.
        if (line.startsWith(QLatin1String("Tr(\"")) && line.endsWith(QLatin1String("\") +")))
            result.append(line.mid(4, line.size() - 8));
    }
    return result;
}

} // namespace

class TestBranchCode : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void functionShape();
    void lines_data();
    void lines();
    void compiledFunctionGivesTheText_data();
    void compiledFunctionGivesTheText();
    void copyToClipboard();
    void wholeBranchText_data();
    void wholeBranchText();
    void showWholeBranch();
    void viewWholeBranchStoresTheEditorFirst();

private:
    QTemporaryDir m_dir;
};

void TestBranchCode::functionShape()
{
    // Every piece ends with a plus sign, the last one too, so the empty literal at the end is
    // needed to complete the expression.
    const QString code = branchAsCodeFunction(QStringLiteral("<p>one</p>\n<p>two</p>\n"), QStringLiteral("Help"), 500);
    QCOMPARE(code, QStringLiteral("QString Help()\n{\n\treturn \nTr(\"<p>one</p>\") +\nTr(\"<p>two</p>\") +\n\"\";\n}\n"));
}

void TestBranchCode::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLineSize");
    QTest::addColumn<QStringList>("expected");
    const QString a500(500, QLatin1Char('a'));
    QTest::newRow("one line per text line") << "one\ntwo\nthree" << 500 << QStringList{"one", "two", "three"};
    QTest::newRow("empty lines give none") << "\n\none\n\n\ntwo\n" << 500 << QStringList{"one", "two"};
    // The new line starts with the tag itself. The match is case-sensitive: <BR> stays in the
    // middle of its piece.
    QTest::newRow("break before every <br") << "a<br>b<br/>c<BR>d" << 500 << QStringList{"a", "<br>b", "<br/>c<BR>d"};
    QTest::newRow("1200 characters at 500") << QString(1200, QLatin1Char('a')) << 500
                                            << QStringList{a500, a500, QString(200, QLatin1Char('a'))};
    // 501 characters are one more than the default of 500, so the last one goes to a second line.
    QTest::newRow("size 0 is the default") << QString(501, QLatin1Char('a')) << 0 << QStringList{a500, "a"};
    QTest::newRow("negative size is the default") << QString(501, QLatin1Char('a')) << -7 << QStringList{a500, "a"};
    QTest::newRow("size 1") << "abc" << 1 << QStringList{"a", "b", "c"};
    // The limit counts characters after escaping. With size 3, "ab" and the two characters of the
    // escaped backslash would make 4, so the escape moves on and fills the next line together with
    // "c".
    QTest::newRow("backslash kept whole") << "ab\\cd" << 3 << QStringList{"ab", "\\\\c", "d"};
    // An escape is longer than the limit of 1 here. It goes over the limit rather than being cut
    // in two.
    QTest::newRow("quote kept whole") << "a\"b" << 1 << QStringList{"a", "\\\"", "b"};
    QTest::newRow("backslash before quote") << "\\\"" << 500 << QStringList{"\\\\\\\""};
    // The emoji takes two UTF-16 units. After "a" it would reach 3 with a limit of 2, so it gets a
    // line of its own. The literal is split before "b" because b is a hex digit and would be read
    // as part of \x80.
    QTest::newRow("surrogate pair kept whole") << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << 2
                                               << QStringList{"a", QString::fromUtf8("\xF0\x9F\x98\x80"), "b"};
    QTest::newRow("no trigraph") << "what?\?!" << 500 << QStringList{"what?\\?!"};
    QTest::newRow("carriage return") << "a\rb" << 500 << QStringList{"a\\rb"};
}

void TestBranchCode::lines()
{
    QFETCH(QString, text);
    QFETCH(int, maxLineSize);
    QFETCH(QStringList, expected);
    QCOMPARE(pieces(branchAsCodeFunction(text, QStringLiteral("Help"), maxLineSize)), expected);
}

void TestBranchCode::compiledFunctionGivesTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLineSize");
    // These texts go wrong when an escape is missing, cut or read too far. The 7 right after \x01
    // is an example: an escape that reads on into the digit would give a different character.
    const QList<QPair<const char *, QString>> texts{
        {"backslashes", QStringLiteral("C:\\new\\table\\ and a last \\")},
        {"quotes", QStringLiteral("say \"hi\" and \"\"")},
        {"backslash before a quote", QStringLiteral("\\\" then \"\\ and \\\\\"")},
        {"non-ASCII", QString::fromUtf8("Grüße, Привет, 日本語, ½ €")},
        {"surrogate pairs", QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9D\x84\x9E smile \xF0\x9F\x98\x80")},
        {"trigraph and control characters", QStringLiteral("what?\?! ?\?= a\tb\x01" "7 c\rd")},
        {"page with breaks", QStringLiteral("<html><body>\n<p>line<br>next<br/>last</p>\n</body></html>\n")},
    };
    for (const auto &entry : texts) {
        // Size 1 forces a break at every possible place, 7 puts breaks inside words and next to
        // escapes, and 500 leaves short lines whole. Seven texts give 21 rows.
        for (int size : {1, 7, 500})
            QTest::addRow("%s, line size %d", entry.first, size) << entry.second << size;
    }
}

void TestBranchCode::compiledFunctionGivesTheText()
{
    QFETCH(QString, text);
    QFETCH(int, maxLineSize);
    const QString source = m_dir.filePath(QStringLiteral("help.cpp"));
    const QString program = m_dir.filePath(QStringLiteral("help"));
    const QString code = branchAsCodeFunction(text, QStringLiteral("Help"), maxLineSize);
    {
        // The file has to be closed before the compiler reads it, which the end of this block
        // does. Truncate matters because all rows share m_dir and write the same file name.
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(programStart);
        file.write(code.toUtf8());
        file.write(programEnd);
    }
    // With -Werror a mere warning in the generated code fails the row.
    const QStringList warnings{"-std=c++17", "-Wall", "-Wextra", "-Werror"};
    Compiler compiler;
    QCOMPARE(compiler.run(warnings + QStringList{"-fsyntax-only", source}), QString());
    QCOMPARE(compiler.run(warnings + QStringList{"-O0", "-o", program, source}), QString());
    QProcess run;
    run.start(program, QStringList());
    QVERIFY(run.waitForFinished());
    QCOMPARE(run.exitCode(), 0);
    // The pieces are joined without the line feeds that parted them.
    QString expected = text;
    // Only line feeds go: "<body>\n<p>" is expected as "<body><p>", while a carriage return must
    // come back from its escape.
    expected.remove(QLatin1Char('\n'));
    QCOMPARE(QString::fromUtf8(run.readAllStandardOutput()), expected);
}

void TestBranchCode::copyToClipboard()
{
    ThreeThemes themes;
    // The quotes and the backslash have to pass two kinds of escaping, first for HTML and then for
    // C++.
    themes.window.editorText = QStringLiteral("edited \"C:\\x\"");
    QGuiApplication::clipboard()->clear();
    copyBranchAsCodeToClipboard(themes.window, 0);
    QCOMPARE(themes.window.stores, 1);
    QCOMPARE(themes.window.writes, QStringList{"805 UTF-8"});
    const QString clipboard = QGuiApplication::clipboard()->text();
    QVERIFY(clipboard.startsWith(QStringLiteral("QString Help()\n")));
    // In the clipboard the quote is &quot; from the HTML step, and the single backslash of C:\x is
    // doubled by the C++ step.
    QVERIFY(clipboard.contains(QStringLiteral("edited &quot;C:\\\\x&quot;")));
    QVERIFY(!clipboard.contains(QStringLiteral("Gamma")));
    themes.window.writes.clear();
    // The leading :: is needed because the test method of the same name hides the function inside
    // this class.
    QCOMPARE(clipboard, branchAsCodeFunction(::wholeBranchText(themes.window, QStringLiteral("UTF-8"), 0),
                                             QStringLiteral("Help"), 500));
    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Information"));
    QCOMPARE(boxes.first().text, QStringLiteral("There is a text of whole branch in the Clipboard as cpp-function now"));
}

void TestBranchCode::wholeBranchText_data()
{
    QTest::addColumn<bool>("serialisingBefore");
    QTest::newRow("not serialising") << false;
    QTest::newRow("already serialising") << true;
}

void TestBranchCode::wholeBranchText()
{
    QFETCH(bool, serialisingBefore);
    ThreeThemes themes;
    themes.window.serialising = serialisingBefore;
    const QString page = ::wholeBranchText(themes.window, QString(), WriteWithoutHidden);
    QCOMPARE(themes.window.writes, QStringList{"815 "});
    QVERIFY(themes.window.serialisingWhileWriting);
    // The flag must return to its earlier value, not simply to false: in the second row it was
    // true before the call and has to stay true.
    QCOMPARE(themes.window.serialising, serialisingBefore);
    // Building the page does not store the editor. That is left to callers, as
    // copyBranchAsCodeToClipboard and viewWholeBranch do.
    QCOMPARE(themes.window.stores, 0);
    // The theme's own "##" stays: an HTML page holds no doubled "#".
    QVERIFY(page.contains(QStringLiteral("second ## line # one")));
    QVERIFY(page.contains(QStringLiteral("Beta")));
    QVERIFY(!page.contains(QStringLiteral("Gamma")));
}

void TestBranchCode::showWholeBranch()
{
    ThreeThemes themes;
    themes.window.doc.setScrollDescriptionPosition(themes.alpha, 37);
    ::showWholeBranch(themes.window, themes.window);
    QVERIFY(themes.window.wholeBranchShown);
    QCOMPARE(themes.window.shownPages.size(), 2);
    // An empty page is shown first and the real one second, so both the number and the order of
    // the pages count.
    QCOMPARE(themes.window.shownPages.first(), QString());
    QCOMPARE(themes.window.shownPages.last(), ::wholeBranchText(themes.window, QString(), 0));
    // The comparison above has called wholeBranchText itself and added a write of its own, so only
    // the first entry comes from showWholeBranch.
    QCOMPARE(themes.window.writes.first(), QStringLiteral("805 "));
    // The position set on alpha before the call has to arrive at the page; 37 cannot be mistaken
    // for a scroll position left at zero.
    QCOMPARE(themes.window.pageScroll, 37);
    QCOMPARE(themes.window.stores, 0);
}

void TestBranchCode::viewWholeBranchStoresTheEditorFirst()
{
    ThreeThemes themes;
    themes.window.editorText = QStringLiteral("not yet stored");
    viewWholeBranch(themes.window, themes.window);
    QCOMPARE(themes.window.stores, 1);
    // The count of stores would be the same if the page were written first. Finding the new text
    // in the page proves that the store came before the write.
    QVERIFY(themes.window.shownPages.last().contains(QStringLiteral("not yet stored")));
}

QMR_TEST_MAIN(TestBranchCode)
#include "tst_branchcode.moc"
