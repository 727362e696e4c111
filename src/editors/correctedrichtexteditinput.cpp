// What the rich editor takes in: pastes and drops (pictures become data
// URIs, foreign HTML is converted, texts with addresses get links), the paste
// variants, the clipboard commands, the light find and replace, and its keys
// and mouse buttons.

#include "correctedrichtextedit.h"

#include "clipboardtext.h"
#include "foreignhtml.h"
#include "keyaction.h"
#include "links.h"
#include "pictures.h"
#include "texttohtml.h"

#include <QAction>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStringList>

namespace {

const QLatin1String imageTypePrefix("image/");
const QLatin1String unknownExtension("???");

// The picture of a paste as a data URI: the bytes of the first picture
// format that holds a picture, else the image the source gives; "" when it
// has none. Only picture formats count: a copied web picture also comes as
// HTML and text, which are no picture.
QString pastedPictureUri(const QMimeData *source)
{
    bool offersPicture = source->hasImage();
    const QStringList formats = source->formats();
    for (const QString &format : formats) {
        if (!format.startsWith(imageTypePrefix, Qt::CaseInsensitive))
            continue;
        offersPicture = true;
        const QString extension = extensionForMimeType(format);
        if (extension.isEmpty() || extension == unknownExtension)
            continue;
        const QByteArray bytes = source->data(format);
        if (bytes.isEmpty() || QImage::fromData(bytes).isNull())
            continue;
        const QString uri = bytesToDataUri(bytes, extension);
        if (!uri.isEmpty())
            return uri;
    }
    if (!offersPicture)
        return QString();
    const QImage image = qvariant_cast<QImage>(source->imageData());
    if (image.isNull())
        return QString();
    QString chosenFormat;
    const QString uri = imageToDataUri(image, chosenFormat);
    // An encoding without a picture type makes a source nothing can show.
    if (!mimeTypeForExtension(chosenFormat).isEmpty())
        return uri;
    chosenFormat = QStringLiteral("png");
    return imageToDataUri(image, chosenFormat);
}

bool offersPicture(const QMimeData *source)
{
    if (source->hasImage())
        return true;
    const QStringList formats = source->formats();
    for (const QString &format : formats) {
        if (format.startsWith(imageTypePrefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// Alt with these still reaches the text edit; with any other key it types nothing.
bool passesWithAlt(int key)
{
    return key == Qt::Key_Backspace || key == Qt::Key_Insert || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

void CorrectedRichTextEdit::selectAll()
{
    ensurePendingTextShown();
    QTextEdit::selectAll();
}

void CorrectedRichTextEdit::paste()
{
    ensurePendingTextShown();
    QTextEdit::paste();
}

void CorrectedRichTextEdit::copy()
{
    ensurePendingTextShown();
    QTextEdit::copy();
}

void CorrectedRichTextEdit::cut()
{
    ensurePendingTextShown();
    QTextEdit::cut();
}

void CorrectedRichTextEdit::cutCTE()
{
    cut();
}

void CorrectedRichTextEdit::pasteWithMode(PasteMode mode)
{
    QScopedValueRollback<int> pasting(m_pasteMode, mode);
    paste();
}

void CorrectedRichTextEdit::pastePlain()
{
    pasteWithMode(PastePlainOnly);
}

void CorrectedRichTextEdit::pastePlainAsHtml()
{
    pasteWithMode(PastePlainAsHtml);
}

void CorrectedRichTextEdit::insertUserText(const QString &text)
{
    ensurePendingTextShown();
    if (text.isEmpty() || isReadOnlyRequested() || QTextEdit::isReadOnly())
        return;
    // The text as text: markup in it stays what it says, and its line feeds
    // become paragraphs, as when it is typed.
    QTextCursor cursor = QTextEdit::textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    m_touched = true;
}

void CorrectedRichTextEdit::pasteTabToEnterCTE()
{
    insertUserText(tabsToLineFeeds(clipboardText()));
}

void CorrectedRichTextEdit::paste1ByteTextCTE()
{
    insertUserText(eightBitText(clipboardText()));
}

bool CorrectedRichTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    if (acceptRichText() && offersPicture(source))
        return true;
    return RichTextEditBase::canInsertFromMimeData(source);
}

void CorrectedRichTextEdit::insertFromMimeData(const QMimeData *source)
{
    ensurePendingTextShown();
    m_touched = true;
    if (!acceptRichText()) {
        RichTextEditBase::insertFromMimeData(source);
        return;
    }
    const MainWindowHost *host = ownerHost();
    // Pasted HTML keeps its relative picture paths: they belong to where it came from.
    const int keepRelativePictures = 1;
    if (m_pasteMode == PastePlainOnly) {
        QMimeData plain;
        if (source->hasText())
            plain.setText(source->text());
        RichTextEditBase::insertFromMimeData(&plain);
        return;
    }
    if (m_pasteMode == PastePlainAsHtml && source->hasText()) {
        QMimeData html;
        html.setHtml(convertForeignHtml(source->text(), host, keepRelativePictures));
        RichTextEditBase::insertFromMimeData(&html);
        return;
    }
    const QString picture = pastedPictureUri(source);
    if (!picture.isEmpty()) {
        const QString html =
            QString::fromLatin1(htmlInDocumentLink).arg(QString(), QString::fromLatin1(htmlImgTag).arg(picture));
        QMimeData pictureData;
        pictureData.setHtml(convertForeignHtml(html, host, keepRelativePictures));
        RichTextEditBase::insertFromMimeData(&pictureData);
    }
    if (source->hasHtml()) {
        QMimeData html;
        html.setHtml(convertForeignHtml(source->html(), host, keepRelativePictures));
        RichTextEditBase::insertFromMimeData(&html);
        return;
    }
    const QString text = source->text();
    if (autoLinkUrls(text) == text) {
        if (picture.isEmpty())
            RichTextEditBase::insertFromMimeData(source);
        return;
    }
    QMimeData linked;
    linked.setHtml(textToHtml(text, settings(), -1, true, Qt::white, -1));
    RichTextEditBase::insertFromMimeData(&linked);
}

void CorrectedRichTextEdit::lightFind()
{
    m_lightFinder.open(false);
}

void CorrectedRichTextEdit::lightReplace()
{
    m_lightFinder.open(true);
}

void CorrectedRichTextEdit::lightFindNext()
{
    m_lightFinder.findNext();
}

void CorrectedRichTextEdit::lightReplaceCurrent()
{
    m_lightFinder.replaceCurrent();
}

bool CorrectedRichTextEdit::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        const int key = keyEvent->key();
        const Qt::KeyboardModifiers modifiers = keyEvent->modifiers() & ~Qt::KeypadModifier;
        const bool press = event->type() == QEvent::KeyPress;
        if (press) {
            removeSpellMark();
            if (keyEvent->matches(QKeySequence::Undo) || keyEvent->matches(QKeySequence::Redo))
                m_skipNextSpellCheck = true;
        }
        // In read-only mode Tab moves the focus on.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && isReadOnlyRequested())
            return false;
        if (press && !isNavigationKey(key))
            m_touched = true;
        if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt)
            return RichTextEditBase::event(event);
        if (key == Qt::Key_Direction_R)
            return true;
        // Left to the windows above: their Ctrl+Alt commands.
        if (press && modifiers == (Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (press && modifiers == Qt::AltModifier && !m_commandsLocked && !passesWithAlt(key))
            return true;
        if (modifiers == Qt::AltModifier && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            // A press that no shortcut took runs the editor's command on the
            // release; one that a shortcut took has run it already.
            if (press) {
                m_altArrowPressed = key;
            } else if (m_altArrowPressed == key) {
                m_altArrowPressed = 0;
                if (QAction *action = findActionForKey(QKeySequence(int(Qt::AltModifier) | key), kacRichEdit, this)) {
                    action->trigger();
                    return true;
                }
            }
        }
        // What the user types while a long text waits goes into that text,
        // not into the empty document the wait shows.
        if (press)
            ensurePendingTextShown();
        break;
    }
    case QEvent::FocusIn:
    case QEvent::InputMethod:
        ensurePendingTextShown();
        break;
    default:
        break;
    }
    return RichTextEditBase::event(event);
}

void CorrectedRichTextEdit::mousePressEvent(QMouseEvent *event)
{
    removeSpellMark();
    m_touched = true;
    RichTextEditBase::mousePressEvent(event);
}

void CorrectedRichTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    m_touched = true;
    RichTextEditBase::mouseReleaseEvent(event);
}

void CorrectedRichTextEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    removeSpellMark();
    QTextCursor cursor = QTextEdit::textCursor();
    if (!noLinkOnDoubleClick() && !linkFormatAt(cursor).anchorHref().isEmpty())
        openUrl();
    else
        QTextEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void CorrectedRichTextEdit::openUrl()
{
    openUrlAt(ownerHost(), QTextEdit::textCursor());
}

void CorrectedRichTextEdit::openUrlByContext()
{
    openUrlAt(ownerHost(), cursorAtPoint(this, m_contextPoint));
}

void CorrectedRichTextEdit::copyUrlByContext()
{
    copyUrlAt(ownerHost(), cursorAtPoint(this, m_contextPoint));
}
