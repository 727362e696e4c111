/*
 * Checks DocumentPrinter by what reaches the page: most tests print to a PDF in a temporary
 * folder, read it back with the external pdftotext program and compare its lines with those
 * expected for the scope. Each printing test builds its own ThreeThemes window, which records the
 * stores and the flags of each write. The file question is replaced by a function, and a real
 * modal dialog is answered by whenShown(), which has to be armed before the call that blocks in
 * the dialog.
 */
#include "qmrtest.h"

#include "documentprinter.h"
#include "toolswindow.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <memory>

using namespace ToolsTest;

namespace {

// The text of a PDF as pdftotext reads it: one entry per line that holds
// anything, the page-number lines that the page layout adds left out, and the
// ligatures that the font shapes written out.
QStringList pdfLines(const QString &path)
{
    // The "-" as output name sends the text to standard output, so no second file appears in the
    // test folder.
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                              QStringLiteral("-")});
    // A missing program, a timeout and an error exit all end here. The message is returned as the
    // only line, so the caller's comparison fails and shows the reason.
    if (!reader.waitForFinished() || reader.exitCode() != 0)
        return {QStringLiteral("pdftotext failed: ") + QString::fromLocal8Bit(reader.readAllStandardError())};
    QString text = QString::fromUtf8(reader.readAllStandardOutput());
    // The word "fine" in the test tree may come back with the single character U+FB01 in place of
    // "fi", and would then not equal the expected line.
    const QPair<QString, QString> ligatures[] = {{QStringLiteral("\uFB00"), QStringLiteral("ff")},
                                                 {QStringLiteral("\uFB01"), QStringLiteral("fi")},
                                                 {QStringLiteral("\uFB02"), QStringLiteral("fl")},
                                                 {QStringLiteral("\uFB03"), QStringLiteral("ffi")},
                                                 {QStringLiteral("\uFB04"), QStringLiteral("ffl")}};
    for (const auto &ligature : ligatures)
        text.replace(ligature.first, ligature.second);
    QStringList lines;
    // A line of digits alone counts as a page number. Test texts must not contain such a line,
    // because it would be dropped here too.
    const QRegularExpression pageNumber(QStringLiteral("^\\d+$"));
    // The form feed separates pages in the output of pdftotext; splitting there as well keeps the
    // last line of one page apart from the first of the next.
    for (QString line : text.split(QRegularExpression(QStringLiteral("[\\n\\f]")))) {
        line = line.trimmed();
        if (!line.isEmpty() && !pageNumber.match(line).hasMatch())
            lines.append(line);
    }
    return lines;
}

// Titles and texts in tree order, from the root "/" on. The hash signs in the second line check
// that text resembling markup of the data format is printed as it was typed.
QStringList wholeTreeLines()
{
    return {"/", "Alpha", "first line", "second ## line # one", "Beta", "bold fine", "Gamma", "gamma text"};
}

// Alpha with its child Beta: the root and the sibling Gamma are what this scope leaves out.
QStringList branchLines()
{
    return {"Alpha", "first line", "second ## line # one", "Beta", "bold fine"};
}

// The text of Alpha alone, without even its title.
QStringList currentTextLines()
{
    return {"first line", "second ## line # one"};
}

// Answers the next modal dialog of the type once it runs: the dialogs of
// print support may run events of their own before they show.
template <typename Dialog, typename Answer>
void whenShown(Answer answer)
{
    // The timer has no parent and outlives this call; it deletes itself once it has answered or
    // given up.
    auto *poll = new QTimer;
    // Shared, because the lambda is not mutable and could not count in an int of its own.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        // A dialog of another type gives null from the cast and is waited out. 1000 tries at 10 ms
        // bound the wait to roughly 10 seconds.
        if (!dialog && ++*tries < 1000)
            return;
        // Stopped before the answer runs, because the answer may process events and the timer
        // would otherwise fire again in the middle of it.
        poll->stop();
        poll->deleteLater();
        if (dialog)
            answer(dialog);
        else
            QTest::qFail("the dialog was not shown", __FILE__, __LINE__);
    });
    poll->start(10);
}

} // namespace

class TestDocumentPrinter : public QObject
{
    Q_OBJECT

private slots:
    // Drops the boxes of the previous row, since several tests expect exactly one box or none.
    void init() { QmrTest::env().clearRecords(); }

    void scopeFlags_data();
    void scopeFlags();
    void pdfFileName_data();
    void pdfFileName();
    void exportPdf_data();
    void exportPdf();
    void exportPdfPrintsTheEditorsText();
    void exportPdfOpensTheFileAsAFileUrl_data();
    void exportPdfOpensTheFileAsAFileUrl();
    void exportPdfCancelled();
    void exportPdfThatCannotBeWritten();
    void exportPdfReplacesAnOldFile();
    void plainPageBecomesParagraphs();
    void picturesComeFromTheDocumentFolder();
    void previewRendersThroughItsPaintRequest();
    void previewDialogRendersAgainOnPageSetUp();
    void printDialog_data();
    void printDialog();

private:
    // One folder for the whole run, not emptied between tests. Tests that check for a missing file
    // therefore use a name that no other test writes.
    QTemporaryDir m_dir;
};

void TestDocumentPrinter::scopeFlags_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("flags");
    // The numbers are written out, so a change of any bit in the combination shows up. A branch
    // differs from the whole tree by 0x1, and the current text from the branch by a further 0x100.
    QTest::newRow("whole tree") << int(PrintWholeTree) << 0x804;
    QTest::newRow("branch") << int(PrintBranch) << 0x805;
    QTest::newRow("current text") << int(PrintCurrentText) << 0x905;
}

void TestDocumentPrinter::scopeFlags()
{
    QFETCH(int, scope);
    QFETCH(int, flags);
    QCOMPARE(DocumentPrinter::scopeFlags(PrintScope(scope)), flags);
}

void TestDocumentPrinter::pdfFileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    // The suffix is added unless the name already ends in exactly ".pdf". The test is case
    // sensitive, so "report.PDF" becomes "report.PDF.pdf", and it looks at the file name, so a
    // folder called "v1.pdf" does not count.
    QTest::newRow("no suffix") << "/home/u/report" << "/home/u/report.pdf";
    QTest::newRow("pdf suffix") << "/home/u/report.pdf" << "/home/u/report.pdf";
    QTest::newRow("suffix in capitals") << "/home/u/report.PDF" << "/home/u/report.PDF.pdf";
    QTest::newRow("other suffix") << "/home/u/report.txt" << "/home/u/report.txt.pdf";
    QTest::newRow("dotted folder") << "/home/u/v1.pdf/report" << "/home/u/v1.pdf/report.pdf";
}

void TestDocumentPrinter::pdfFileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QCOMPARE(DocumentPrinter::pdfFileName(chosen), written);
}

void TestDocumentPrinter::exportPdf_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("whole tree") << int(PrintWholeTree) << wholeTreeLines();
    QTest::newRow("branch") << int(PrintBranch) << branchLines();
    QTest::newRow("current text") << int(PrintCurrentText) << currentTextLines();
}

void TestDocumentPrinter::exportPdf()
{
    QFETCH(int, scope);
    QFETCH(QStringList, lines);
    ThreeThemes themes;
    DocumentPrinter printer(themes.window);
    QStringList asked;
    // Records what it was asked, with the parent reduced to "1" or "0" so that it fits the string
    // list. It returns a name without a suffix, so the export itself has to add ".pdf".
    printer.setSaveFileQuestion([&](QWidget *parent, const QString &caption, const QString &filter) {
        asked << caption << filter << QString::number(parent == &themes.window);
        return m_dir.filePath(QStringLiteral("report"));
    });
    // Catches the URLs that would be opened, so that no viewer starts and the test can count them.
    QmrTest::UrlCatcher urls;
    QVERIFY(printer.exportPdf(PrintScope(scope)));
    QCOMPARE(asked, (QStringList{"Export PDF", "*.pdf", "1"}));
    const QString written = m_dir.filePath(QStringLiteral("report.pdf"));
    QCOMPARE(pdfLines(written), lines);
    QCOMPARE(themes.window.stores, 1);
    // The window records the flags in hexadecimal followed by a space, so the whole tree gives
    // "804 ". A single entry means the document was written once for the export.
    QCOMPARE(themes.window.writes, QStringList{QString::number(DocumentPrinter::scopeFlags(PrintScope(scope)), 16) + ' '});
    // The flag has to be up during the write and down again afterwards, or the window would stay
    // locked in that state after an export.
    QVERIFY(themes.window.serialisingWhileWriting);
    QVERIFY(!themes.window.serialising);
    // Answered No: nothing is opened.
    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("Open pdf file?"));
    QCOMPARE(boxes.first().kind, -1);
    QVERIFY(urls.opened.isEmpty());
}

void TestDocumentPrinter::exportPdfPrintsTheEditorsText()
{
    ThreeThemes themes;
    // The editor holds text that the theme does not have yet. It reaches the page only if the
    // export stores the editor before it writes the document.
    themes.window.editorText = QStringLiteral("typed but not stored");
    DocumentPrinter printer(themes.window);
    const QString path = m_dir.filePath(QStringLiteral("edited.pdf"));
    printer.setSaveFileQuestion([&](QWidget *, const QString &, const QString &) { return path; });
    QVERIFY(printer.exportPdf(PrintCurrentText));
    QCOMPARE(pdfLines(path), QStringList{"typed but not stored"});
}

void TestDocumentPrinter::exportPdfOpensTheFileAsAFileUrl_data()
{
    QTest::addColumn<QString>("fileName");
    // Names that change their meaning when a path is parsed as a URL: "#" starts a fragment, "?" a
    // query, "https:" reads as a scheme, and "%25" decodes to a single percent sign.
    QTest::newRow("plain name") << "report.pdf";
    QTest::newRow("hash sign") << "notes #1.pdf";
    QTest::newRow("question mark") << "what?.pdf";
    QTest::newRow("looks like a web address") << "https:example.org.pdf";
    QTest::newRow("percent sign") << "100%25 done.pdf";
}

void TestDocumentPrinter::exportPdfOpensTheFileAsAFileUrl()
{
    QFETCH(QString, fileName);
    ThreeThemes themes;
    DocumentPrinter printer(themes.window);
    const QString path = m_dir.filePath(fileName);
    printer.setSaveFileQuestion([&](QWidget *, const QString &, const QString &) { return path; });
    QmrTest::UrlCatcher urls;
    // A Yes to the question whether to open the file, which the export asks once the PDF is
    // written.
    QmrTest::env().presenter.yesNoAnswers.enqueue(true);
    QVERIFY(printer.exportPdf(PrintBranch));
    QCOMPARE(urls.opened.size(), 1);
    const QUrl opened = urls.opened.first();
    QCOMPARE(opened.scheme(), QStringLiteral("file"));
    QVERIFY(opened.isLocalFile());
    // The round trip has to give back the exact path: "100%25 done.pdf" must not return as "100%
    // done.pdf".
    QCOMPARE(opened.toLocalFile(), path);
    QVERIFY(!opened.hasQuery());
    QVERIFY(!opened.hasFragment());
    QVERIFY(QFile::exists(opened.toLocalFile()));
}

void TestDocumentPrinter::exportPdfCancelled()
{
    ThreeThemes themes;
    DocumentPrinter printer(themes.window);
    // An empty name is how the file question reports a cancel. The checks below show that it is
    // asked first: nothing has been stored or written by then.
    printer.setSaveFileQuestion([](QWidget *, const QString &, const QString &) { return QString(); });
    QVERIFY(!printer.exportPdf(PrintWholeTree));
    QVERIFY(themes.window.writes.isEmpty());
    QCOMPARE(themes.window.stores, 0);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestDocumentPrinter::exportPdfThatCannotBeWritten()
{
    ThreeThemes themes;
    DocumentPrinter printer(themes.window);
    // The folder "missing" does not exist, so the file cannot be created.
    const QString path = m_dir.filePath(QStringLiteral("missing/report.pdf"));
    printer.setSaveFileQuestion([&](QWidget *, const QString &, const QString &) { return path; });
    // A Yes is waiting in case the export asked to open the file after all; the URL catcher would
    // then hold an entry.
    QmrTest::env().presenter.yesNoAnswers.enqueue(true);
    QmrTest::UrlCatcher urls;
    QVERIFY(!printer.exportPdf(PrintWholeTree));
    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Error"));
    // Only the start is compared: what follows the path and the line break is left open.
    QVERIFY(boxes.first().text.startsWith(QStringLiteral("Error writing file\n") + path + '\n'));
    QVERIFY(urls.opened.isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestDocumentPrinter::exportPdfReplacesAnOldFile()
{
    ThreeThemes themes;
    DocumentPrinter printer(themes.window);
    const QString path = m_dir.filePath(QStringLiteral("old.pdf"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("not a pdf");
    }
    // Calls writePdf() directly, so neither the file question nor the question about opening takes
    // part.
    QVERIFY(printer.writePdf(PrintCurrentText, path));
    QCOMPARE(pdfLines(path), currentTextLines());
    // Hidden files are listed too, so a temporary file left beside the target under a name
    // starting with "old" would be found.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("old*")}, QDir::Files | QDir::Hidden),
             QStringList{"old.pdf"});
}

void TestDocumentPrinter::plainPageBecomesParagraphs()
{
    ThreeThemes themes;
    // Replaces what the window writes by plain text, with a character that HTML would take for the
    // start of a tag.
    themes.window.writtenInstead = QStringLiteral("a < b\nline two");
    const QString page = printPage(themes.window, PrintCurrentText);
    QVERIFY(page.contains(QStringLiteral("&lt;")));
    QTextDocument shown;
    shown.setHtml(page);
    // Read back as HTML, each paragraph gives a line. Had the line break been passed on as it is,
    // HTML would fold it into a space and give the one line "a < b line two".
    QCOMPARE(shown.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"a < b", "line two"}));
}

void TestDocumentPrinter::picturesComeFromTheDocumentFolder()
{
    ThreeThemes themes;
    themes.window.folder = m_dir.path();
    themes.window.doc.setDescription(themes.beta, QStringLiteral("<html><body><p><img src=\"./pics/a.png\"></p></body></html>"),
                                     false);
    const QString page = printPage(themes.window, PrintBranch);
    // The relative "./pics/a.png" has to become a path below the document's folder, because the
    // page is rendered apart from it. The picture need not exist: only the source in the page text
    // is compared.
    QVERIFY2(page.contains(QStringLiteral("<img src=\"%1/pics/a.png\"").arg(m_dir.path())), qPrintable(page));
}

void TestDocumentPrinter::previewRendersThroughItsPaintRequest()
{
    ThreeThemes themes;
    DocumentPrinter printer(themes.window);
    const QString path = m_dir.filePath(QStringLiteral("preview.pdf"));
    QPrinter previewPrinter(QPrinter::HighResolution);
    // Armed before printPreviewScope(), which does not return until the dialog is closed. The
    // captured locals stay alive for that reason.
    whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog *dialog) {
        // What the preview's printing would get: its paint request on a PDF printer.
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(path);
        emit dialog->paintRequested(&pdf);
        dialog->reject();
    });
    printer.printPreviewScope(PrintBranch, previewPrinter);
    QCOMPARE(pdfLines(path), branchLines());

    // The slot alone renders the scope of the last preview.
    const QString again = m_dir.filePath(QStringLiteral("again.pdf"));
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(again);
    // No scope is passed here: printPreview() is a slot with only the printer as argument and
    // relies on the scope that printPreviewScope() kept.
    printer.printPreview(&pdf);
    QCOMPARE(pdfLines(again), branchLines());
}

void TestDocumentPrinter::previewDialogRendersAgainOnPageSetUp()
{
    ThreeThemes themes;
    DocumentPrinter printer(themes.window);
    QPrinter previewPrinter(QPrinter::HighResolution);
    int shownPages = 0;
    int writesBefore = 0;
    whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog *dialog) {
        auto *preview = dialog->findChild<QPrintPreviewWidget *>();
        QVERIFY(preview);
        shownPages = preview->pageCount();
        // How often the preview asks for its pages before it is shown is up to Qt, so the count is
        // taken here and only the increase is checked.
        writesBefore = themes.window.writes.size();
        // Turning the page makes the preview ask for its pages again, which must write the
        // document exactly once more, with the flags 0x905 of the current text.
        preview->setOrientation(QPrinter::Landscape);
        dialog->reject();
    });
    printer.printPreviewScope(PrintCurrentText, previewPrinter);
    QCOMPARE(shownPages, 1);
    QVERIFY(writesBefore >= 1);
    QCOMPARE(themes.window.writes.size(), writesBefore + 1);
    QCOMPARE(themes.window.writes.last(), QStringLiteral("905 "));
}

void TestDocumentPrinter::printDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

void TestDocumentPrinter::printDialog()
{
    QFETCH(bool, accept);
    ThreeThemes themes;
    DocumentPrinter printer(themes.window);
    // The bool goes in as a number, giving printed-1.pdf and printed-0.pdf. With one shared name
    // the file of the accepted row would spoil the check that a cancel leaves none.
    const QString path = m_dir.filePath(QStringLiteral("printed-%1.pdf").arg(accept));
    QPrinter target(QPrinter::HighResolution);
    // Printing to a file is what the dialog offers without a printer.
    target.setOutputFileName(path);
    QString title;
    whenShown<QPrintDialog>([&](QPrintDialog *dialog) {
        // The title is kept in a local because the dialog may be gone by the time it is compared.
        title = dialog->windowTitle();
        QCOMPARE(dialog->parentWidget(), &themes.window);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    // The return value tells whether the user accepted. After a cancel the document must not even
    // have been serialised, which the empty list of writes shows.
    QCOMPARE(printer.printWithDialog(PrintWholeTree, target), accept);
    QCOMPARE(title, QStringLiteral("Print Document"));
    if (accept) {
        QCOMPARE(pdfLines(path), wholeTreeLines());
    } else {
        QVERIFY(!QFile::exists(path));
        QVERIFY(themes.window.writes.isEmpty());
    }
}

QMR_TEST_MAIN(TestDocumentPrinter)
#include "tst_documentprinter.moc"
