/*
 * Exports small documents in several formats and compares the bytes written with golden files or
 * with literals spelled out in the test. The larger cases share one fixture tree and go through a
 * file on disk; the others build a few themes or none and take the bytes from savedBytes(). Flags
 * choose format and scope, and a branch is exported by passing its theme together with
 * WriteBranch. The last test looks the other way and checks that exporting leaves the undo history
 * and the modified state alone. Records are cleared before each test, so a count of message boxes
 * concerns that test only.
 */
#include "datafiletesthelpers.h"

#include "undoredo.h"

using namespace DataFileTest;

namespace {

// QMR_TEST_DATA_DIR has to expand to a string literal, because it is joined with the folder name
// at compile time.
QString exportsPath(const QString &name)
{
    return QStringLiteral(QMR_TEST_DATA_DIR "/exports/") + name;
}

// The tree of the golden exports, in a document of a main window:
//   Notes (a hidden part and a "#"), with Marked (mark 1, with Deep <1>),
//   Rich, and Page link (a link to Page); Table; Page (read-only HTML,
//   mark 2); Link (to Marked); the Trash with Old in it.
struct Fixture
{
    Fixture()
        : doc(Kind::OfWindow)
    {
        // With the HTML character set at "default" the meta lines name the data character set, so
        // these two settings together fix the charset=UTF-8 that htmlOfOneText() expects.
        doc.settings.setSValue(sidmnDataLocale, QStringLiteral("UTF-8"));
        doc.settings.setSValue(sidhtmlCharset, QStringLiteral("default"));
        // An empty string is the answer for an accepted list. The list defines the header Pair,
        // which the theme Table refers to by name further down.
        QCOMPARE(doc.settings.setTableHeaderList(QStringLiteral("((\"Pair\",\"Left\",\"Right\"),(\"\",\"1\"))")),
                 QString());
        QuillData &d = *doc;
        QuillItem *root = d.root();
        notes = userTheme(d, root, QStringLiteral("Notes"), QStringLiteral("one # two\n<hidden>secret</hidden>visible"));
        marked = userTheme(d, notes, QStringLiteral("Marked"), QStringLiteral("marked text"));
        userTheme(d, marked, QStringLiteral("Deep <1>"), QStringLiteral("a < b"));
        QuillItem *rich = userTheme(d, notes, QStringLiteral("Rich"),
                                QStringLiteral("<html><body><p>rich <b>bold</b></p></body></html>"));
        d.setThemeTypeRaw(rich, TextRich);
        QuillItem *pageLink = userTheme(d, notes, QStringLiteral("Page link"));
        QuillItem *table = userTheme(d, root, QStringLiteral("Table"), QStringLiteral("a\tb\nc\td"));
        d.setThemeTypeRaw(table, TextTable);
        d.setTableHeader(table, QStringLiteral("Pair"));
        // One width for each of the two columns in the text of the table.
        d.setTableColumnsWidth(table, {40, 60});
        QuillItem *page = userTheme(d, root, QStringLiteral("Page"),
                                QStringLiteral("<html><head><title>t</title></head><body><p>page</p></body></html>"));
        d.setThemeTypeRaw(page, TextHtml);
        QuillItem *link = userTheme(d, root, QStringLiteral("Link"));
        // Links are made only now because Page link stands before its target Page in the tree and
        // both ends must exist. The order of the two calls also matters: Marked is numbered first
        // and becomes mark 1, Page becomes mark 2.
        makeLink(d, marked, link);
        makeLink(d, page, pageLink);
        QuillItem *old = userTheme(d, root, QStringLiteral("Old"), QStringLiteral("old text"));
        int answer = -1;
        // Deleting moves Old into the Trash instead of destroying it, as the shape checked below
        // shows. The Trash is therefore looked up after this call.
        QVERIFY(d.deleteItem(old, true, &answer));
        QuillItem *trash = d.trashItem();
        QVERIFY(trash);
        d.moveItem(trash, root->lastChild());
        // Fixed dates keep the output independent of the day of the run. The walk comes after
        // deleting and moving, so whatever dates those steps leave are overwritten.
        DocTest::walk(root, [&d](QuillItem *node, int) {
            d.setDateCreation(node, QDate(2021, 3, 1));
            d.setDateModification(node, QDate(2021, 3, 5));
        });
        // Has to follow the walk, which would otherwise put the common creation date back. It
        // gives one theme a creation date that differs from the others.
        d.setDateCreation(rich, QDate(2021, 2, 10));
        // Checks the tree itself first, so that a difference from a golden file is not mistaken
        // for an export error when the fixture has changed.
        QCOMPARE(DocTest::shape(root),
                 QStringLiteral("Notes(Marked(Deep <1>),Rich,Page link),Table,Page,Link,Trash(Old)"));
    }

    // The export as the main window writes it to a file.
    QByteArray exported(int flags, QuillItem *current = nullptr, int *result = nullptr)
    {
        const QString path = QmrTest::env().tempPath(QStringLiteral("export.out"));
        // Without this a save that wrote nothing would leave the file of an earlier row in place,
        // and its bytes would be read as the new result.
        QFile::remove(path);
        const int written = doc->saveDataToFile(path, flags, QStringLiteral("UTF-8"), current);
        if (result)
            *result = written;
        return readBytes(path);
    }

    Document doc;
    // These point into the tree of doc and are valid only as long as the fixture lives.
    QuillItem *notes = nullptr;
    QuillItem *marked = nullptr;
};

// The meta lines are inserted as they are, so an empty argument gives a page whose style element
// follows the head tag directly.
QByteArray htmlPageStart(const QByteArray &metaLines)
{
    return "<HTML>\n<head>\n" + metaLines
           + "<style type=\"text/css\">\np, li { white-space: pre-wrap; }\n</style></head><BODY>\n";
}

QByteArray metaLines(const QByteArray &charset)
{
    return "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset
           + "\">\n<meta name=\"viewport\" content=\"width=device-width\">\n";
}

} // namespace

class TestExportMode : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void goldenExports_data();
    void goldenExports();
    void htmlCharset_data();
    void htmlCharset();
    void htmlLinksOfABranch_data();
    void htmlLinksOfABranch();
    void htmlOfOneText();
    void palmOfOneTheme();
    void exportKeepsModifiedStateAndRedo();
};

// The flags are cast to int because QFETCH needs exactly the type the column was declared with.
// The last column must be true only in rows whose flags hold WriteBranch, since it decides whether
// Notes is passed as the current theme.
void TestExportMode::goldenExports_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("branchOfNotes");
    QTest::newRow("Simple HTML") << "html-tree.html" << int(WriteHtml) << false;
    QTest::newRow("Simple HTML without tree") << "html-without-tree.html" << int(WriteHtml | WriteWithoutTree)
                                              << false;
    QTest::newRow("Palm") << "palm.txt" << int(WritePalm) << false;
    QTest::newRow("Only text") << "only-text.txt" << int(WriteOnlyText) << false;
    QTest::newRow("Tree structure") << "tree-structure.qmr" << int(WriteTreeStructure) << false;
    QTest::newRow("Tree structure without last leaves")
        << "tree-without-last-leaves.qmr" << int(WriteWithoutLastLeaves) << false;
    QTest::newRow("release copy of a branch without hidden parts")
        << "release-copy.txt" << int(WriteBranch | WriteWithoutHidden | WriteWithoutTree | WriteIntegratePictures)
        << true;
}

void TestExportMode::goldenExports()
{
    QFETCH(QString, file);
    QFETCH(int, flags);
    QFETCH(bool, branchOfNotes);
    Fixture fixture;
    int result = -2;
    const QByteArray written = fixture.exported(flags, branchOfNotes ? fixture.notes : nullptr, &result);
    QCOMPARE(result, int(WriteDone));
    const QByteArray golden = readBytes(exportsPath(file));
    // Line by line first, so that a difference names its line.
    QCOMPARE(QString::fromUtf8(written).split(QLatin1Char('\n')), QString::fromUtf8(golden).split(QLatin1Char('\n')));
    // The comparison above works on decoded text, where different invalid UTF-8 bytes can turn
    // into the same replacement character. Comparing the raw bytes catches those too.
    QCOMPARE(written, golden);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);
}

void TestExportMode::htmlCharset_data()
{
    QTest::addColumn<QString>("htmlCharset");
    QTest::addColumn<QString>("dataCharset");
    QTest::addColumn<QByteArray>("meta");
    QTest::newRow("empty: no meta lines") << "" << "UTF-8" << QByteArray();
    QTest::newRow("default: the data character set") << "default" << "UTF-8" << metaLines("UTF-8");
    QTest::newRow("default in Windows-1251") << "default" << "Windows-1251" << metaLines("Windows-1251");
    QTest::newRow("a name of its own") << "KOI8-R" << "UTF-8" << metaLines("KOI8-R");
    // The quote and the angle bracket would close the attribute and the tag. The expected result
    // drops both meta lines, the viewport line included, rather than writing an escaped name.
    QTest::newRow("a name that would break the tag") << "x\"><script>" << "UTF-8" << QByteArray();
}

void TestExportMode::htmlCharset()
{
    QFETCH(QString, htmlCharset);
    QFETCH(QString, dataCharset);
    QFETCH(QByteArray, meta);
    Document doc(Kind::WithSettings);
    doc.settings.setSValue(sidhtmlCharset, htmlCharset);
    doc.settings.setSValue(sidmnDataLocale, dataCharset);
    // The character set argument stays empty, so the name in the meta lines can come only from the
    // two settings. The document has just its root, which is why the body is a single heading with
    // the anchor 0 and no theme name.
    const QByteArray bytes = savedBytes(*doc, WriteHtml, nullptr, QString(), nullptr, false, false);
    QCOMPARE(bytes, htmlPageStart(meta) + "\n<p><H1 align=\"center\"><a name=\"0\"> /</a></H1></p>");
}

// The anchors are not mark numbers. They fit a count in tree order: root 0, outer mark 1, B 2,
// Marked 3, so the branch starts at 2 although nothing before it is exported. As marks, Marked is
// 1 and outer mark is 2.
void TestExportMode::htmlLinksOfABranch_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray marked = "<H1 align=\"center\"><a name=\"3\">Marked</a></H1>";
    const QByteArray text = "\n<table><tr><td>\n<p >m</td></tr></table>\n";
    // Without the tree a link to a mark inside the branch is an anchor to it; one to a mark outside is left out.
    QTest::newRow("without tree") << int(WriteBranch | WriteHtml | WriteWithoutTree)
                                  << "<H1 align=\"center\"><a name=\"2\">B</a></H1>\n" + marked + text
                                         + "\n<a href=\"#3\"><b><i>inner link</i></b></a>";
    // With the tree links are no records: the index lists them.
    QTest::newRow("with tree") << int(WriteBranch | WriteHtml)
                               << "<p><H1 align=\"center\"><a name=\"2\"> B</a></H1>"
                                  "<br><a href=\"#3\"><b>1. Marked</b></a>"
                                  "<br><a href=\"#3\"><b><i>L. inner link</i></b></a>"
                                  "<br><b><i>L. outer link</i></b></p>\n"
                                  "<p><H1 align=\"center\"><a name=\"3\">1. Marked</a></H1></p>"
                                  + text;
}

void TestExportMode::htmlLinksOfABranch()
{
    QFETCH(int, flags);
    QFETCH(QByteArray, expected);
    Document doc(Kind::WithSettings);
    // An empty setting leaves the meta lines out, which keeps the expected page start short.
    doc.settings.setSValue(sidhtmlCharset, QString());
    QuillItem *outerMark = userTheme(*doc, doc->root(), QStringLiteral("outer mark"), QStringLiteral("o"));
    QuillItem *branch = userTheme(*doc, doc->root(), QStringLiteral("B"));
    QuillItem *mark = userTheme(*doc, branch, QStringLiteral("Marked"), QStringLiteral("m"));
    makeLink(*doc, mark, userTheme(*doc, branch, QStringLiteral("inner link")));
    makeLink(*doc, outerMark, userTheme(*doc, branch, QStringLiteral("outer link")));
    const QByteArray bytes = savedBytes(*doc, flags, nullptr, QString(), branch, false, false);
    QCOMPARE(bytes, htmlPageStart(QByteArray()) + "\n" + expected);
}

void TestExportMode::htmlOfOneText()
{
    // Printing the current text alone: the page start and its converted text, no heading. The
    // text follows the owed line feed and one of its own, as after any piece already written.
    Fixture fixture;
    // Marked has the child Deep <1>, yet the expected page ends after the text of Marked: with
    // WriteOnlyDescription the branch flag brings in no themes below it.
    const QByteArray bytes =
        fixture.exported(WriteBranch | WriteHtml | WriteWithoutTree | WriteOnlyDescription, fixture.marked);
    QCOMPARE(bytes, htmlPageStart(metaLines("UTF-8")) + "\n\n<table><tr><td>\n<p >marked text</td></tr></table>\n");
}

void TestExportMode::palmOfOneTheme()
{
    Document doc;
    QuillItem *a = userTheme(*doc, doc->root(), QStringLiteral("A"), QStringLiteral("x"));
    // Both dates are set to 7 May 2022 so that the output is fixed; it appears once in the
    // expected text, as day, month and year: 07.05.2022.
    doc->setDateCreation(a, QDate(2022, 5, 7));
    doc->setDateModification(a, QDate(2022, 5, 7));
    const QByteArray partHead = "--simple boundary\nContent-Type: Text/plain; charset=ISO-8859-1\n\n";
    QCOMPARE(savedBytes(*doc, WriteBranch | WritePalm, nullptr, QString(), a, false, false),
             "MIME-Version: 1.0\nContent-type: multipart/mixed; boundary=\"simple boundary\"\n\n\n" + partHead
                 + "A\n<!--0[07.05.2022]-->\nx");
}

void TestExportMode::exportKeepsModifiedStateAndRedo()
{
    // The numbering of an export changes working fields only: no modification, no lost redo step.
    DocTest::WindowDocument window;
    QuillData &doc = window.doc;
    // Each edit is wrapped in a tree edit and a series inside it, closed in reverse order. The
    // first series creates two themes but counts as one step; the second exists only to be undone,
    // which leaves exactly one redo step to lose.
    doc.beginEditTree();
    doc.beginUndoSeries();
    QuillItem *a = doc.createTopChild(doc.root(), QStringLiteral("A"), QStringLiteral("a"));
    doc.createTopChild(a, QStringLiteral("B"), QString());
    doc.endUndoSeries();
    doc.endEditTree(true);
    doc.beginEditTree();
    doc.beginUndoSeries();
    doc.createTopChild(doc.root(), QStringLiteral("undone"), QString());
    doc.endUndoSeries();
    doc.endEditTree(true);
    doc.undo();
    // The edits and the undo have touched the document, so the modified state is reset here, just
    // before the exports are measured against it.
    doc.setModified(0);
    const int undoSteps = doc.getUndoStepCount();
    QCOMPARE(doc.getRedoStepCount(), 1);
    // The casts give the braced list a single element type, which the loop needs to deduce it. The
    // checks sit inside the loop so that a failure belongs to the export that caused it.
    for (const int flags : {int(WriteHtml), int(WriteHtml | WriteWithoutTree), int(WritePalm), int(WriteOnlyText)}) {
        QVERIFY(!savedBytes(doc, flags, nullptr, QStringLiteral("UTF-8"), nullptr, false, false).isEmpty());
        QCOMPARE(doc.getRedoStepCount(), 1);
        QCOMPARE(doc.getUndoStepCount(), undoSteps);
        QVERIFY(!doc.isModified());
    }
    QCOMPARE(DocTest::checkConsistency(&doc), QString());
}

// The class is declared in a source file, so its moc output has to be included below it.
QMR_TEST_MAIN(TestExportMode)
#include "tst_exportmode.moc"
