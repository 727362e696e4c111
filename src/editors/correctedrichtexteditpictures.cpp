// The rich editor's picture commands: the picture dialog, the pictures of a
// selection found, replaced by blanks, and embedded as data URIs.

#include "correctedrichtextedit.h"

#include "applicationservices.h"
#include "diagnostics.h"
#include "pictures.h"
#include "richtextimageurldialog.h"
#include "selectionwrapper.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace {

// Stands in the text where replaceImagesByBlank takes a picture out.
const QLatin1String blankParagraph("<div>&nbsp;</div>");
const QLatin1String dataScheme("data");
// picturePath treats a source that begins with this as relative to the folder of the current data
// file.
const QLatin1String relativePrefix("./");

// Tried in this order before the other formats Qt reads.
const char *const preferredImageFormats[] = {"gif", "jpg", "jpeg", "png", "bmp", "pbm", "pgm", "ppm", "xbm", "xpm"};

// Gives imageFormatOfFile somewhere to load a picture when its caller wants the format and not the
// image. The image is static, so the last picture loaded into it stays in memory until the next
// load.
QImage &scratchImage()
{
    static QImage image;
    return image;
}

// Adds one translated line to an HTML report. The line is looked up at run time in the context
// that the callers name in QT_TRANSLATE_NOOP, so both must keep the same context string.
void appendReport(QString &report, const char *line, const QString &path = QString())
{
    QString text = QCoreApplication::translate("CorrectedRichTextEdit", line);
    // The path is escaped because the report is HTML: a "<" or "&" in a file name would otherwise
    // be read as markup. Lines without %1 skip arg().
    if (text.contains(QLatin1String("%1")))
        text = text.arg(path.toHtmlEscaped());
    report += text;
}

} // namespace

// Returns a lower-case format name, or an empty string when the path is no file or no format can
// read it. A caller that passes an image also gets the loaded picture in it; for a path that is no
// file, that image is left untouched.
QString imageFormatOfFile(const QString &path, QImage *image)
{
    QImage &target = image ? *image : scratchImage();
    if (!QFileInfo(path).isFile())
        return QString();
    // When Qt finds the format by itself the file's suffix is the answer, even if the content is
    // of another kind: a PNG picture named photo.JPG gives "jpg". Without a suffix the reader is
    // asked for the format.
    if (target.load(path)) {
        const QString suffix = QFileInfo(path).suffix().toLower();
        return suffix.isEmpty() ? QString::fromLatin1(QImageReader(path).format()).toLower() : suffix;
    }
    // Qt could not load the file unaided, so each format is now forced in turn: the preferred ones
    // first, then the other supported ones, without duplicates.
    QStringList formats;
    for (const char *format : preferredImageFormats)
        formats << QString::fromLatin1(format);
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        if (!formats.contains(QString::fromLatin1(format)))
            formats << QString::fromLatin1(format);
    }
    for (const QString &format : qAsConst(formats)) {
        if (target.load(path, format.toLatin1().constData()))
            return format;
    }
    return QString();
}

// Turns the source of a picture into a path: a file URL becomes its local path, and a "./" source
// is put below the document's folder. Other sources come back unchanged, and so does a "./" source
// while no folder is known.
QString CorrectedRichTextEdit::picturePath(const QString &source) const
{
    const QUrl url(source);
    if (url.isLocalFile())
        return url.toLocalFile();
    // mid(1) drops the dot and keeps the slash: "./img/a.png" in the folder /home/doc becomes
    // /home/doc/img/a.png.
    if (source.startsWith(relativePrefix) && !documentFolder().isEmpty())
        return documentFolder() + source.mid(1);
    return source;
}

// Fills three parallel lists, where the same index means the same picture, and returns their
// length. Whatever the lists held before is dropped, even when nothing is found.
int CorrectedRichTextEdit::imagesInSelection(QStringList &sources, QList<int> &positions, QList<int> &widths)
{
    sources.clear();
    positions.clear();
    widths.clear();
    const QTextCursor cursor = textCursor();
    // Without a selection, the character before the cursor.
    const int start = cursor.hasSelection() ? cursor.selectionStart() : cursor.position() - 1;
    const int end = cursor.hasSelection() ? cursor.selectionEnd() : cursor.position();
    // Without a selection at the very start of the text there is no character before the cursor.
    if (start < 0)
        return 0;
    QTextCursor probe(document());
    for (const int picture : imagePositions(document(), start, end)) {
        // A cursor's charFormat() describes the character before it, so the probe stands one past
        // the picture: a picture at 4 is read from, and stored as, position 5.
        probe.setPosition(picture + 1);
        const QTextImageFormat image = probe.charFormat().toImageFormat();
        sources << image.name();
        positions << picture + 1;
        widths << int(image.width());
    }
    return sources.size();
}

// Expects positions as imagesInSelection stores them, one past each picture. The edit block makes
// all replacements a single undo step.
void CorrectedRichTextEdit::replaceImagesByBlank(QStringList &sources, QList<int> &positions, QList<int> &widths)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    for (const int position : qAsConst(positions)) {
        cursor.setPosition(position);
        // The block format is kept and set again after the insertion, because the inserted HTML
        // brings a block of its own that could change the paragraph's alignment or margins.
        const QTextBlockFormat block = cursor.blockFormat();
        cursor.setPosition(position - 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // One character in place of one: the later positions stay valid.
        cursor.insertHtml(blankParagraph);
        cursor.setBlockFormat(block);
    }
    cursor.endEditBlock();
    // The pictures these lists described are gone, so the caller gets them back empty.
    sources.clear();
    positions.clear();
    widths.clear();
    setTextCursor(cursor);
}

void CorrectedRichTextEdit::removeSelectedImages()
{
    QStringList sources;
    QList<int> positions;
    QList<int> widths;
    if (imagesInSelection(sources, positions, widths) > 0)
        replaceImagesByBlank(sources, positions, widths);
}

// Replaces the file source of each picture in the range by a data URI and logs the outcome for
// each one. A null cursor means the editor's own. The positions collected at the start stay valid,
// because the loop changes formats and neither inserts nor removes characters.
void CorrectedRichTextEdit::integrateImages(QTextCursor *cursor)
{
    const QTextCursor range = cursor ? *cursor : textCursor();
    const QVector<int> pictures = imagePositions(document(), range.selectionStart(), range.selectionEnd());
    QString report;
    QTextCursor edit(document());
    edit.beginEditBlock();
    for (const int position : pictures) {
        edit.setPosition(position);
        edit.setPosition(position + 1, QTextCursor::KeepAnchor);
        QTextImageFormat format = edit.charFormat().toImageFormat();
        const QString source = format.name();
        if (source.startsWith(dataScheme, Qt::CaseInsensitive)) {
            appendReport(report, QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Skip image with <b>data</b> format<br>"));
            continue;
        }
        if (source.isEmpty()) {
            appendReport(report,
                         QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Skip image with <b>empty URL</b> format<br>"));
            continue;
        }
        const QString path = picturePath(source);
        // Web addresses also end here, since picturePath returns them as they are and they name no
        // local file.
        if (!QFileInfo(path).isFile()) {
            appendReport(report,
                         QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Skip image with <b>unknown file path</b> '%1'<br>"),
                         source);
            continue;
        }
        const QString uri = fileToDataUri(path);
        if (uri.isEmpty()) {
            appendReport(report,
                         QT_TRANSLATE_NOOP("CorrectedRichTextEdit",
                                           "Cannot load image '%1'. May be<b>unknown format</b><br>"),
                         source);
            continue;
        }
        // The former path stays as the target of a link around the picture.
        format.setName(uri);
        format.setAnchor(true);
        // A source of img/a.png becomes the link target #img/a.png.
        format.setAnchorHref(QLatin1Char('#') + source);
        edit.setCharFormat(format);
        appendReport(report, QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "<b>OK</b> replace img src=\"%1\"<br>"),
                     source);
    }
    edit.endEditBlock();
    if (!report.isEmpty()) {
        if (ApplicationServices *services = applicationServices())
            services->syslogAppend(report);
    }
    // A caller that passed its own cursor restores the selection itself, as menuIntegrateImage
    // does through its SelectionWrapper.
    if (!cursor)
        setTextCursor(range);
}

void CorrectedRichTextEdit::menuIntegrateImage()
{
    if (m_commandsLocked)
        return;
    offerInButton(Command::IntegrateImage);
    SelectionWrapper selection(this);
    QTextCursor *cursor = selection.begin();
    integrateImages(cursor);
    selection.end(cursor, 2, true);
    m_touched = true;
}

void CorrectedRichTextEdit::menuSeparateImage()
{
    if (m_commandsLocked)
        return;
    offerInButton(Command::SeparateImage);
    SelectionWrapper selection(this);
    QTextCursor *cursor = selection.begin();
    selection.end(cursor, 2, true);
    m_touched = true;
}

// Needs a saved file, because the dialog gets the document's folder as its base. The dialog is
// created on first use and kept for later calls; when it is cancelled, the text is not reloaded.
void CorrectedRichTextEdit::menuImage()
{
    if (m_commandsLocked)
        return;
    offerInButton(Command::Image);
    if (documentFolder().isEmpty()) {
        showWarning(tr("Please save current file before insert image."), this);
        return;
    }
    if (!m_imageDialog)
        m_imageDialog = std::make_unique<RichTextImageURLDialog>(this);
    m_imageDialog->showCurrentPicture();
    m_imageDialog->setBaseFolder(documentFolder());
    if (m_imageDialog->exec() != QDialog::Accepted)
        return;
    // Read again, so that picture files that changed show as they are now.
    emit documentCleared();
    reloadStoredHtml();
}

// Null until menuImage has opened the dialog for the first time.
RichTextImageURLDialog *CorrectedRichTextEdit::imageDialog() const
{
    return m_imageDialog.get();
}
