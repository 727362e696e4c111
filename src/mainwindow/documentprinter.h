#pragma once

// Printing, print preview and PDF export of the whole tree, the current
// branch or the current theme's text. Each renders its part of the document
// as one HTML page without the tree, written by the document's writer, the
// way the HTML browser shows such a page.

#include <QObject>
#include <QString>

#include <functional>

class BranchPageSource;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

// What is printed; the values are those of the commands.
enum PrintScope { PrintWholeTree = 0, PrintBranch = 1, PrintCurrentText = 2 };

class DocumentPrinter : public QObject
{
    Q_OBJECT
public:
    explicit DocumentPrinter(BranchPageSource &source, QObject *parent = nullptr);

    // The WriteFlags that write the scope.
    static int scopeFlags(PrintScope scope);
    // The name the export writes: ".pdf" appended unless the suffix is
    // exactly "pdf", so "report.PDF" gives "report.PDF.pdf".
    static QString pdfFileName(const QString &chosen);

    // Stores the editor's text, then renders the scope onto the device.
    void printDocument(PrintScope scope, QPagedPaintDevice *device);
    // The print dialog on a high-resolution printer; prints when it is
    // accepted. True when it printed. The second form takes the printer.
    bool printWithDialog(PrintScope scope);
    bool printWithDialog(PrintScope scope, QPrinter &printer);
    // The modal preview; each of its paint requests renders the scope again.
    void printPreviewScope(PrintScope scope);
    void printPreviewScope(PrintScope scope, QPrinter &printer);
    // Asks for a file, writes the PDF and offers to open it. True when written.
    bool exportPdf(PrintScope scope);
    // The PDF as the export writes it; an existing file is replaced only by a
    // complete one. False, with nothing changed, when it cannot be written.
    bool writePdf(PrintScope scope, const QString &path, QString *error = nullptr);

    // Asks for the file name of the export: "" for Cancel. The default is the
    // program's save dialog.
    using SaveFileQuestion = std::function<QString(QWidget *parent, const QString &caption, const QString &filter)>;
    void setSaveFileQuestion(SaveFileQuestion question);

public slots:
    // The preview's paint request: the scope of the running preview.
    void printPreview(QPrinter *printer);

private:
    BranchPageSource &m_source;
    PrintScope m_previewScope = PrintWholeTree;
    SaveFileQuestion m_askFile;
};

// The page of the scope as it is printed: the writer's HTML, or a plain text
// made HTML paragraphs on white, prepared as the HTML browser prepares it.
QString printPage(BranchPageSource &source, PrintScope scope);
// Lays the page out on the device's pages and paints them.
void renderPage(const QString &page, QPagedPaintDevice *device);
