// The plain editor's commands: the clipboard and its paste variants, the
// "<HTML>" tag, the light find and replace, and the external editor.

#include "correctedtextedit.h"

#include "clipboardtext.h"
#include "diagnostics.h"
#include "externaltexteditor.h"
#include "findlightdialog.h"
#include "htmloptimizer.h"
#include "lightfind.h"
#include "qmr.h"
#include "settings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProgressDialog>
#include <QTextDocument>

namespace {

// The clipboard and tag commands first bring a text that still waits into the document, then
// change it; paste and cut turn to the column block while column mode is on. An external editing
// spans several calls: editTextByExternalEditor starts the program and shows a waiting dialog,
// onExternalEditorFinished takes the result into the text, onto the clipboard or into a warning,
// and endExternalEditing lets go of both objects. m_externalEditor is set for that whole span.
const QLatin1String htmlTag("<HTML>\n");

// Warns about endings that need something from the user or explain why the text did not change;
// the last four results stay silent. Without a default label, a compiler can point out a result
// added later.
void reportExternalEditor(const ExternalTextEditor &editor, QWidget *parent)
{
    const QString program = editor.program();
    switch (editor.result()) {
    case ExternalTextEditor::Result::NotExecutable:
        showWarning(CorrectedTextEdit::tr("The external editor \"%1\" is not a program that can be run. Choose an "
                                          "editor program in the settings.")
                        .arg(program),
                    parent);
        break;
    case ExternalTextEditor::Result::CannotWrite:
        showWarning(CorrectedTextEdit::tr("The text cannot be written for the external editor: %1").arg(editor.errorText()),
                    parent);
        break;
    case ExternalTextEditor::Result::FailedToStart:
        showWarning(CorrectedTextEdit::tr("The external editor \"%1\" did not start: %2")
                        .arg(program, editor.errorText()),
                    parent);
        break;
    case ExternalTextEditor::Result::ReturnedAtOnce:
        showWarning(CorrectedTextEdit::tr("The external editor \"%1\" ended at once and the text came back unchanged. "
                                          "An editor that hands its files to a window already open ends at once; "
                                          "give it the option that makes it wait until the file is closed (for "
                                          "example \"--wait\") after its path in the settings.")
                        .arg(program),
                    parent);
        break;
    case ExternalTextEditor::Result::Crashed:
        showWarning(CorrectedTextEdit::tr("The external editor \"%1\" ended abnormally; the text stays as it was.")
                        .arg(program),
                    parent);
        break;
    case ExternalTextEditor::Result::CannotRead:
        showWarning(CorrectedTextEdit::tr("The edited text cannot be read back: %1. The text stays as it was.")
                        .arg(editor.errorText()),
                    parent);
        break;
    case ExternalTextEditor::Result::None:
    case ExternalTextEditor::Result::Running:
    case ExternalTextEditor::Result::Changed:
    case ExternalTextEditor::Result::Unchanged:
        break;
    }
}

} // namespace

void CorrectedTextEdit::paste()
{
    ensurePendingTextShown();
    if (m_inColumnMode) {
        pasteColumn();
        return;
    }
    QPlainTextEdit::paste();
}

void CorrectedTextEdit::pasteHTML()
{
    if (m_inColumnMode)
        return;
    ensurePendingTextShown();
    // QPlainTextEdit::paste reaches insertFromMimeData within this call, which reads the flag. It
    // is cleared again here because a paste may insert nothing, and a later ordinary paste would
    // then find it set.
    m_pasteAsHtml = 1;
    QPlainTextEdit::paste();
    m_pasteAsHtml = 0;
}

void CorrectedTextEdit::copy()
{
    ensurePendingTextShown();
    QPlainTextEdit::copy();
}

void CorrectedTextEdit::cut()
{
    ensurePendingTextShown();
    if (m_inColumnMode) {
        copyColumn();
        deleteColumn();
        return;
    }
    QPlainTextEdit::cut();
}

void CorrectedTextEdit::cutCTE()
{
    cut();
}

// A selection is replaced, as insertPlainText works through the text cursor.
void CorrectedTextEdit::insert(const QString &text)
{
    ensurePendingTextShown();
    insertPlainText(text);
}

void CorrectedTextEdit::insertFromMimeData(const QMimeData *source)
{
    // A drop or a paste from the context menu reaches the text that waits.
    ensurePendingTextShown();
    // pasteHTML falls back to the plain text when the source offers no HTML. The flag is cleared
    // before anything goes in, so it counts for one insertion.
    const bool asHtml = m_pasteAsHtml == 1 && source->hasHtml();
    m_pasteAsHtml = 0;
    if (!asHtml && !source->hasText()) {
        PlainTextEditBase::insertFromMimeData(source);
        return;
    }
    // Only characters land in a plain text, HTML markup among them.
    QMimeData plain;
    // The simplified HTML is set as text, so its tags land as characters instead of being
    // rendered.
    plain.setText(asHtml ? simplifyHtml(source->html(), OptimizeStandard, true) : source->text());
    PlainTextEditBase::insertFromMimeData(&plain);
}

void CorrectedTextEdit::pasteTabToEnterCTE()
{
    insert(tabsToLineFeeds(clipboardText()));
}

void CorrectedTextEdit::paste1ByteTextCTE()
{
    insert(eightBitText(clipboardText()));
}

void CorrectedTextEdit::insertHtmlTag()
{
    // The editor's own textCursor shows a waiting text first, so it has to be called before the
    // tag goes in.
    QTextCursor cursor = textCursor();
    const int position = cursor.position();
    QTextCursor start(document());
    start.insertText(htmlTag);
    // The tag is 7 characters long with its line feed, so a cursor at 10 goes to 17 and stays at
    // the same character. A selection is dropped.
    cursor.setPosition(position + htmlTag.size());
    setTextCursor(cursor);
}

void CorrectedTextEdit::lightFind()
{
    m_lightFinder.open(false);
}

void CorrectedTextEdit::lightReplace()
{
    m_lightFinder.open(true);
}

void CorrectedTextEdit::lightFindNext()
{
    m_lightFinder.findNext();
}

void CorrectedTextEdit::lightReplaceCurrent()
{
    m_lightFinder.replaceCurrent();
}

void CorrectedTextEdit::editTextByExternalEditor()
{
    // Without settings or a command nothing starts, and no second editing begins while one is
    // under way; externalEditingFinished is not emitted in these cases.
    const QString command = m_settings ? m_settings->sValue(sidDescriptionExternalEditorPath) : QString();
    if (command.trimmed().isEmpty() || isExternalEditing())
        return;
    // The editor gets the text the user sees, also one that still waits,
    // and the wait can no longer overwrite what comes back.
    ensurePendingTextShown();
    auto *editor = new ExternalTextEditor(this);
    // A start that failed at once has no end to wait for.
    if (!editor->start(command, toPlainText()) || !editor->isRunning()) {
        reportExternalEditor(*editor, this);
        delete editor;
        // Emitted for a failed start as well, so that a receiver waiting for the end is not left
        // waiting.
        emit externalEditingFinished();
        return;
    }
    m_externalEditor = editor;
    // onExternalEditorFinished compares the two numbers: if they differ, another text has been put
    // in meanwhile and must not be overwritten.
    m_externalGeneration = m_textGeneration;
    connectAssert(bool(connect(editor, &ExternalTextEditor::finished, this,
                               &CorrectedTextEdit::onExternalEditorFinished)),
                  23027, "editTextByExternalEditor");
    // Comes after m_externalEditor is set, since the read-only state depends on an external
    // editing being under way.
    applyWidgetReadOnly();

    // The window waits, while the program goes on drawing and counting time.
    auto *wait = new QProgressDialog(tr("The text is open in the external editor \"%1\". Close the editor to take "
                                        "the changed text back.")
                                         .arg(editor->program()),
                                     tr("Stop waiting"), 0, 0, this);
    wait->setWindowTitle(tr("External editor"));
    wait->setWindowModality(Qt::WindowModal);
    // The range from 0 to 0 gives a busy bar without an end. The dialog does not close or reset by
    // itself; endExternalEditing removes it.
    wait->setAutoClose(false);
    wait->setAutoReset(false);
    wait->setMinimumDuration(0);
    connectAssert(bool(connect(wait, &QProgressDialog::canceled, this,
                               &CorrectedTextEdit::stopWaitingForExternalEditor)),
                  23028, "editTextByExternalEditor");
    m_externalWait = wait;
    wait->show();
}

void CorrectedTextEdit::stopWaitingForExternalEditor()
{
    // The pointer is empty once the editing has ended, so a late cancel does nothing.
    if (m_externalEditor)
        m_externalEditor->stopWaiting();
}

void CorrectedTextEdit::onExternalEditorFinished()
{
    ExternalTextEditor *editor = m_externalEditor;
    if (!editor)
        return;
    if (editor->result() != ExternalTextEditor::Result::Changed) {
        reportExternalEditor(*editor, this);
    } else if (m_externalGeneration == m_textGeneration) {
        applyExternalText(editor->editedText());
    } else {
        QGuiApplication::clipboard()->setText(editor->editedText());
        showWarning(tr("The text edited in the external editor no longer belongs to the text shown here, which was "
                       "replaced meanwhile. The edited text was put on the clipboard."),
                    this);
    }
    // Closed before the signal goes out, so that a receiver finds no editing open and the
    // read-only state already settled.
    endExternalEditing();
    emit externalEditingFinished();
}

void CorrectedTextEdit::applyExternalText(const QString &text)
{
    const int position = QPlainTextEdit::textCursor().position();
    // One edit of the user's: marked modified, and one undo takes it back.
    QTextCursor all(document());
    // The widget is still read-only at this point, but that only holds back the user's input; a
    // QTextCursor can change the document all the same.
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.insertText(text);
    all.endEditBlock();
    // Replacing the whole text takes the cursor along, so its position was noted beforehand and is
    // set again here.
    placeTextCursor<QPlainTextEdit>(this, position);
}

void CorrectedTextEdit::endExternalEditing()
{
    if (m_externalWait) {
        // Disconnected first, so that a dialog on its way out can no longer ask the external
        // editor to stop.
        m_externalWait->disconnect(this);
        m_externalWait->deleteLater();
        m_externalWait = nullptr;
    }
    // The member is emptied before applyWidgetReadOnly runs, or the editing would still seem to be
    // under way. The object itself goes through deleteLater, because this can run inside its own
    // finished signal.
    ExternalTextEditor *editor = m_externalEditor;
    m_externalEditor = nullptr;
    // One that is no longer waited for goes by itself when its program ends.
    if (editor && !editor->isAbandoned())
        editor->deleteLater();
    applyWidgetReadOnly();
}
