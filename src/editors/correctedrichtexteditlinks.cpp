// The rich editor's link commands: the link dialog on the link or the text
// at the cursor, and taking the links out of a selection.

#include "correctedrichtextedit.h"

#include "applicationservices.h"
#include "htmloptimizer.h"
#include "richtexturlpropertydialog.h"
#include "selectionwrapper.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocumentFragment>

QString CorrectedRichTextEdit::documentFolder() const
{
    const MainWindowHost *host = ownerHost();
    const QString file = host ? host->dataFilePath() : QString();
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

void CorrectedRichTextEdit::menuURL()
{
    if (m_commandsLocked)
        return;
    offerInButton(Command::Url);
    if (!m_urlDialog)
        m_urlDialog = new RichTextURLPropertyDialog(this, false);
    m_urlDialog->readLinkAtCursor();
    m_urlDialog->setBaseFolder(documentFolder());
    if (m_urlDialog->exec() == QDialog::Accepted)
        m_urlDialog->applyLink();
}

void CorrectedRichTextEdit::menuClearURLs()
{
    if (m_commandsLocked)
        return;
    offerInButton(Command::DelUrl);
    m_touched = true;
    SelectionWrapper selection(this);
    QTextCursor *cursor = selection.begin();
    if (cursor->hasSelection()) {
        // Opening link tags become nameless tags, which the HTML import drops:
        // the text stays, the links go.
        static const QRegularExpression linkStart(QStringLiteral("<a href"),
                                                  QRegularExpression::CaseInsensitiveOption);
        QString html = simplifyHtml(cursor->selection().toHtml(), OptimizeStandard, false);
        html.replace(linkStart, QStringLiteral("<"));
        cursor->beginEditBlock();
        cursor->insertHtml(html);
        cursor->endEditBlock();
    }
    selection.end(cursor, 2, true);
}

RichTextURLPropertyDialog *CorrectedRichTextEdit::urlDialog() const
{
    return m_urlDialog;
}
