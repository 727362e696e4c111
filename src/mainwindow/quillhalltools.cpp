/*
 * Forwards menu commands to the printer, the branch functions and m_tools, and offers small calls
 * that reach the tree, the stack and the document state. Hardly any state is handled here: the
 * serialising flag and the stored positions live in the tree, the visible page in the stack. For
 * the branch commands the window passes itself as the argument.
 */
#include "quillhall.h"

#include "qmr.h"

#include "branchcode.h"
#include "colorlinklistviewitem.h"
#include "descriptionstackedwidget.h"
#include "documentprinter.h"
#include "interfacestyle.h"
#include "linklistview.h"

#include <QTextStream>

// Printing, the PDF export, the whole branch and the tree tools: the window
// hands its document and its editor stack to the units that do the work.

int Quillhall::writeDocument(QTextStream &stream, int flags, const QString &codecName)
{
    // Delegates to the longer overload with an empty string, a null pointer and false for the
    // values this form leaves out.
    return writeDocument(stream, flags, QString(), nullptr, codecName, false);
}

bool Quillhall::isSerialising() const
{
    return m_tree->isSerialising();
}

void Quillhall::setSerialising(bool on)
{
    m_tree->setSerialising(on);
}

void Quillhall::showBranchPage(const QString &html)
{
    // Changes the visible page only; m_wholeBranchShown, which blocks storing, is not touched
    // here.
    m_stack->setText(html, 2, false);
}

int Quillhall::currentThemeScrollPosition()
{
    // The position remembered in the tree, not the one now on screen; setPageScrollPosition below
    // moves the screen and leaves the tree's value alone.
    return m_tree->getScrollDescriptionPosition(themeOfRow(m_tree->currentVisualItem()));
}

void Quillhall::setPageScrollPosition(int position)
{
    m_stack->setScrollPosition(position);
}

QuillItem *Quillhall::currentTheme()
{
    // Derived from the current visual row, as in currentThemeScrollPosition, so both speak of the
    // same theme.
    return themeOfRow(m_tree->currentVisualItem());
}

QString Quillhall::documentFolder()
{
    return m_documentFolder;
}

void Quillhall::markModified()
{
    setModifiedState(1);
}

void Quillhall::insertDirTree(const QDir &folder, QProgressBar *progressBar, QuillItem *theme)
{
    m_tree->insertDirTree(folder, progressBar, theme);
}

int Quillhall::generateTree(QuillItem *theme)
{
    // The tree's true for success becomes 0 and its false becomes 1, so callers must not test the
    // result as a boolean success.
    return m_tree->generateTree(theme) ? 0 : 1;
}

void Quillhall::showCurrentRowExpanded()
{
    ColorLinkListViewItem *row = m_tree->currentVisualItem();
    if (!row)
        return;
    row->setExpanded(true);
    // Goes the way of a normal row change, so the previous theme's text is stored before this
    // row's is shown.
    changeMainEditBoxText(row);
}

void Quillhall::filePrintAll()
{
    // The nine commands from here on combine three scopes with three outputs: dialog, preview and
    // PDF.
    m_printer->printWithDialog(PrintWholeTree);
}

void Quillhall::filePrintBranch()
{
    m_printer->printWithDialog(PrintBranch);
}

void Quillhall::filePrintCurrent()
{
    m_printer->printWithDialog(PrintCurrentText);
}

void Quillhall::filePrintPreviwAll()
{
    m_printer->printPreviewScope(PrintWholeTree);
}

void Quillhall::filePrintPreviwBranch()
{
    m_printer->printPreviewScope(PrintBranch);
}

void Quillhall::filePrintPreviwCurrent()
{
    m_printer->printPreviewScope(PrintCurrentText);
}

void Quillhall::filePrintPdfAll()
{
    m_printer->exportPdf(PrintWholeTree);
}

void Quillhall::filePrintPdfBranch()
{
    m_printer->exportPdf(PrintBranch);
}

void Quillhall::filePrintPdfCurrent()
{
    m_printer->exportPdf(PrintCurrentText);
}

void Quillhall::menuWhollyBranch()
{
    viewWholeBranch(*this, *this);
}

void Quillhall::menuBranchAsCppToClipboard()
{
    // The line limit is asked for on each call, so a changed value counts from the next copy on.
    copyBranchAsCodeToClipboard(*this, mainCppLineMaxSize());
}

void Quillhall::menuGenerateTree()
{
    m_tools.generateTree();
}

void Quillhall::menuDir()
{
    m_tools.insertFilesTree();
}
