/*
 * Turns a part of the document into one HTML page and paints it on a printer, a preview or a PDF
 * file. All three go through printDocument, which stores the editor's text, has printPage build
 * the page and has renderPage lay it out. The dialogs differ only in the device they supply and in
 * when they call it: the preview does so from a signal, any number of times, and therefore keeps
 * its scope in m_previewScope.
 */
#include "documentprinter.h"

#include "applicationservices.h"
#include "branchpage.h"
#include "datafileformat.h"
#include "diagnostics.h"
#include "filedialogs.h"
#include "foreignhtml.h"
#include "texttohtml.h"

#include <QColor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

namespace {

const char pdfSuffix[] = "pdf";
const char pdfFilter[] = "*.pdf";

QString askPdfFile(QWidget *parent, const QString &caption, const QString &filter)
{
    return askSaveFileName(parent, caption, QString(), filter);
}

} // namespace

QString printPage(BranchPageSource &source, PrintScope scope)
{
    QString page = writtenPage(source, DocumentPrinter::scopeFlags(scope), QString());
    // The writer may return a theme's text as plain text. Set as HTML it would lose its line
    // breaks, so it is made into paragraphs first.
    if (!Qt::mightBeRichText(page))
        page = textToHtml(page, source.pageSettings(), -1, true, QColor(Qt::white), 0);
    return convertForeignHtml(page, dynamic_cast<const MainWindowHost *>(source.pageWindow()), 0);
}

void renderPage(const QString &page, QPagedPaintDevice *device)
{
    QTextDocument document;
    document.setHtml(page);
    document.print(device);
}

DocumentPrinter::DocumentPrinter(BranchPageSource &source, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_askFile(&askPdfFile)
{
}

// Only the branch and the current text get WriteBranch; the whole tree is what the writer gives
// without it. The current text is a branch write cut down by WriteOnlyDescription.
int DocumentPrinter::scopeFlags(PrintScope scope)
{
    switch (scope) {
    case PrintBranch:
        return WriteBranch | WriteHtml | WriteWithoutTree;
    case PrintCurrentText:
        return WriteBranch | WriteHtml | WriteOnlyDescription | WriteWithoutTree;
    case PrintWholeTree:
        break;
    }
    return WriteHtml | WriteWithoutTree;
}

QString DocumentPrinter::pdfFileName(const QString &chosen)
{
    // The suffix is what follows the last dot, so "notes.v2" has the suffix "v2" and becomes
    // "notes.v2.pdf".
    if (QFileInfo(chosen).suffix() == QLatin1String(pdfSuffix))
        return chosen;
    return chosen + QLatin1Char('.') + QLatin1String(pdfSuffix);
}

void DocumentPrinter::printDocument(PrintScope scope, QPagedPaintDevice *device)
{
    m_source.storeEditedText();
    renderPage(printPage(m_source, scope), device);
}

bool DocumentPrinter::printWithDialog(PrintScope scope)
{
    QPrinter printer(QPrinter::HighResolution);
    return printWithDialog(scope, printer);
}

bool DocumentPrinter::printWithDialog(PrintScope scope, QPrinter &printer)
{
    // The window may go while the dialog runs, and take the dialog with it.
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, m_source.pageWindow());
    dialog->setWindowTitle(tr("Print Document"));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // An empty pointer means the window was destroyed during exec. m_source may be gone with it,
    // so the method leaves before touching any member.
    if (!dialog)
        return false;
    delete dialog;
    if (accepted)
        printDocument(scope, &printer);
    return accepted;
}

void DocumentPrinter::printPreviewScope(PrintScope scope)
{
    QPrinter printer(QPrinter::HighResolution);
    printPreviewScope(scope, printer);
}

void DocumentPrinter::printPreviewScope(PrintScope scope, QPrinter &printer)
{
    QPointer<QPrintPreviewDialog> dialog = new QPrintPreviewDialog(&printer, m_source.pageWindow());
    connectAssert(bool(connect(dialog, &QPrintPreviewDialog::paintRequested, this, &DocumentPrinter::printPreview)),
                  0, "DocumentPrinter1");
    // Has to be set before exec: the paint requests arrive while the dialog runs, and printPreview
    // gets only the printer with them.
    m_previewScope = scope;
    dialog->exec();
    delete dialog;
}

void DocumentPrinter::printPreview(QPrinter *printer)
{
    printDocument(m_previewScope, printer);
}

bool DocumentPrinter::exportPdf(PrintScope scope)
{
    QWidget *window = m_source.pageWindow();
    // An empty question function counts as Cancel. Cancel and a failed write both return false,
    // but only the failure shows a message; declining to open the finished file still returns
    // true.
    const QString chosen = m_askFile ? m_askFile(window, tr("Export PDF"), QLatin1String(pdfFilter)) : QString();
    if (chosen.isEmpty())
        return false;
    const QString path = pdfFileName(chosen);
    QString error;
    if (!writePdf(scope, path, &error)) {
        showError(tr("Error writing file\n%1\n%2").arg(path, error), window);
        return false;
    }
    // A file URL, so that "#" or "?" in the name stay part of the path.
    if (askQuestion(tr("Open pdf file?"), window))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    return true;
}

bool DocumentPrinter::writePdf(PrintScope scope, const QString &path, QString *error)
{
    // The pages a PDF printer would give, written through a save file.
    QPrinter printer(QPrinter::HighResolution);
    // Nothing is printed on this printer. It only lends its page layout and resolution to the PDF
    // writer, so the export breaks pages as a PDF printer would.
    printer.setOutputFormat(QPrinter::PdfFormat);
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        {
            // The block ends the writer before the file is checked, so everything it has to write
            // is there before the commit.
            QPdfWriter writer(&file);
            writer.setPageLayout(printer.pageLayout());
            writer.setResolution(printer.resolution());
            printDocument(scope, &writer);
        }
        // commit comes last and puts the new file in place of the old one. If an earlier test
        // fails it is never called, and QSaveFile drops its temporary file and leaves the existing
        // PDF alone.
        written = file.error() == QFileDevice::NoError && file.size() > 0 && file.commit();
    }
    if (!written && error)
        *error = file.errorString();
    return written;
}

void DocumentPrinter::setSaveFileQuestion(SaveFileQuestion question)
{
    m_askFile = std::move(question);
}
