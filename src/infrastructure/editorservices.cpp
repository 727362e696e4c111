/*
 * Supplies the editors and the HTML and picture operations that work on their documents, behind an
 * interface that can be replaced at run time. editorServices returns the installed object or else
 * the built-in one. The text conversions load HTML into a temporary editor, change its document
 * and read the text back, so they need a running QApplication. The picture operations change the
 * given document in place, at positions gathered beforehand.
 */
#include "editorservices.h"

#include "pictures.h"
#include "plaintexteditbase.h"
#include "richtexteditbase.h"

#include <QColor>
#include <QFileInfo>
#include <QImageReader>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QVector>

namespace {

const QString startFragmentMarker = QStringLiteral("<!--StartFragment-->");
const QString endFragmentMarker = QStringLiteral("<!--EndFragment-->");
// Left without the closing bracket, so that a tag with attributes matches too; its end is searched
// for separately.
const QString bodyOpen = QStringLiteral("<body");
const QString bodyClose = QStringLiteral("</body");
const QChar tagClose = QLatin1Char('>');
const QChar lineFeed = QLatin1Char('\n');

const QString dataScheme = QStringLiteral("data");
// One character wide, so that the positions of later pictures stay valid.
const QString blankParagraph = QStringLiteral("<div>&nbsp;</div>");

// Qt's margin of a default paragraph until the rich editor measures it.
int paragraphMargin = 12;

// Tried in this order before the other formats Qt reads.
const char *const preferredImageFormats[] = {"gif", "jpg", "jpeg", "png", "bmp", "pbm", "pgm", "ppm", "xbm", "xpm"};

bool loadsAs(const QString &path, const QByteArray &format)
{
    QImageReader reader(path, format);
    // With detection on, Qt would fall back to the file's content and accept a picture of another
    // format, so the answer would say nothing about this one.
    reader.setAutoDetectImageFormat(false);
    // The picture is decoded in full, since canRead may accept a file whose data turns out to be
    // damaged.
    return reader.canRead() && !reader.read().isNull();
}

// Each line of a block (a line separator) becomes a block of its own.
void splitLinesIntoBlocks(QTextDocument *document)
{
    // Positions are gathered first, because inserting blocks while walking them would disturb the
    // walk.
    QVector<int> separators;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) == QChar::LineSeparator)
                separators.append(block.position() + i);
        }
    }
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // One separator character is replaced by one block boundary, so the length stays the same. In
    // "a", separator, "b" the separator is at 1; afterwards "b" is a block of its own and still
    // starts at 2.
    for (int i = separators.size() - 1; i >= 0; --i) {
        cursor.setPosition(separators.at(i));
        cursor.setPosition(separators.at(i) + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.insertBlock();
    }
    cursor.endEditBlock();
}

// The picture file a source names; relative names count from the document's base.
QString pictureFilePath(const QTextDocument *document, const QString &source)
{
    QUrl url(source);
    if (url.isRelative() && !document->baseUrl().isEmpty())
        url = document->baseUrl().resolved(url);
    return url.isLocalFile() ? url.toLocalFile() : source;
}

// Holds no state, so a single object can serve all callers.
class DefaultEditorServices : public EditorServices
{
public:
    RichTextEditBase *createRichTextEdit(QWidget *parent, const char *objectName) override
    {
        return new RichTextEditBase(parent, objectName);
    }

    PlainTextEditBase *createPlainTextEdit(QWidget *parent, const char *objectName) override
    {
        auto *edit = new PlainTextEditBase(parent);
        if (objectName)
            edit->setObjectName(QString::fromLatin1(objectName));
        return edit;
    }

    QString simplifyHtml(const QString &text, bool, bool keepWholeDocument) override
    {
        QString result = text;
        result.remove(startFragmentMarker, Qt::CaseInsensitive);
        result.remove(endFragmentMarker, Qt::CaseInsensitive);
        if (!keepWholeDocument) {
            // Each search starts where the last one ended, and a missing tag leaves the text
            // whole. In "<html><body>Hi</body></html>" the opening tag ends at 11 and the closing
            // one starts at 14, so the two characters from 12 on, "Hi", remain.
            const int open = result.indexOf(bodyOpen, 0, Qt::CaseInsensitive);
            const int openEnd = open < 0 ? -1 : result.indexOf(tagClose, open);
            const int close = openEnd < 0 ? -1 : result.indexOf(bodyClose, openEnd, Qt::CaseInsensitive);
            if (close >= 0)
                result = result.mid(openEnd + 1, close - openEnd - 1);
        }
        // Only one line feed goes; a second one is kept as content.
        if (result.startsWith(lineFeed))
            result.remove(0, 1);
        return result;
    }

    QString imageFormatOfFile(const QString &path) override
    {
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable())
            return QString();
        const QString suffix = info.suffix().toLower();
        // The suffix is reported whatever format the content has: a PNG file named a.jpg gives
        // "jpg". The formats below are tried only when there is no suffix or the file cannot be
        // read this way.
        if (!suffix.isEmpty() && !QImageReader(path).read().isNull())
            return suffix;
        for (const char *format : preferredImageFormats) {
            if (loadsAs(path, format))
                return QString::fromLatin1(format);
        }
        for (const QByteArray &format : QImageReader::supportedImageFormats()) {
            if (loadsAs(path, format))
                return QString::fromLatin1(format);
        }
        return QString();
    }

    QString htmlLinesToBlocks(const QString &richText) override
    {
        if (richText.isEmpty())
            return QString();
        RichTextEditBase edit;
        edit.setText(richText, true);
        edit.setLineWrap(false);
        splitLinesIntoBlocks(edit.document());
        QTextCursor cursor(edit.document());
        cursor.select(QTextCursor::Document);
        // The new blocks would otherwise stand apart like paragraphs where there were only line
        // breaks. Merging sets just these two margins and keeps the rest, such as the alignment.
        QTextBlockFormat margins;
        margins.setTopMargin(0);
        margins.setBottomMargin(0);
        cursor.mergeBlockFormat(margins);
        return edit.text();
    }

    QString htmlWithBackColor(const QString &richText, const QColor &color) override
    {
        if (richText.isEmpty())
            return QString();
        RichTextEditBase edit;
        edit.setText(richText, true);
        edit.selectAll();
        edit.applyBackColor(color);
        return edit.text();
    }

    // The parent is ignored, so that the returned pointer is the editor's only owner. The whole
    // text is left selected for the caller.
    std::unique_ptr<RichTextEditBase> createRichTextEditWithText(const QString &text, QWidget *) override
    {
        auto edit = std::make_unique<RichTextEditBase>();
        edit->setText(text, true);
        edit->selectAll();
        return edit;
    }

    void integrateImages(RichTextEditBase *edit, QTextCursor *cursor) override
    {
        // Without a cursor the editor's own selection counts.
        const QTextCursor selection = cursor ? *cursor : edit->textCursor();
        QTextDocument *document = selection.document();
        if (!document)
            return;
        const QVector<int> positions =
            imagePositions(document, selection.selectionStart(), selection.selectionEnd());
        // Changing a format moves no text, so the positions stay valid in forward order.
        for (const int position : positions) {
            QTextCursor picture(document);
            picture.setPosition(position);
            picture.setPosition(position + 1, QTextCursor::KeepAnchor);
            // The cursor's format is that of the character before its position: the picture.
            QTextImageFormat format = picture.charFormat().toImageFormat();
            const QString source = format.name();
            // This picture is already embedded in the text.
            if (source.startsWith(dataScheme, Qt::CaseInsensitive))
                continue;
            const QString uri = fileToDataUri(pictureFilePath(document, source));
            // A picture that gives no data keeps its old source, and the others are still handled.
            if (uri.isEmpty())
                continue;
            // Only the name changes, so the picture keeps its width and height.
            format.setName(uri);
            picture.setCharFormat(format);
        }
    }

    void removeSelectedImages(RichTextEditBase *edit) override
    {
        QTextCursor cursor = edit->textCursor();
        // Without a selection the character before the cursor is taken, as Backspace would:
        // position 5 gives the range 4 to 5, and position 0 an empty one.
        const int start = cursor.hasSelection() ? cursor.selectionStart() : qMax(cursor.position() - 1, 0);
        const QVector<int> positions = imagePositions(edit->document(), start, cursor.selectionEnd());
        // One edit block, so that a single undo brings all the pictures back.
        cursor.beginEditBlock();
        // From the last to the first, so that a replacement cannot move a picture still to be
        // handled.
        for (int i = positions.size() - 1; i >= 0; --i) {
            cursor.setPosition(positions.at(i));
            // Saved because the inserted div brings its own block format, which would lose the
            // alignment or indent of the picture's paragraph.
            const QTextBlockFormat blockFormat = cursor.blockFormat();
            cursor.setPosition(positions.at(i) + 1, QTextCursor::KeepAnchor);
            cursor.insertHtml(blankParagraph);
            cursor.setBlockFormat(blockFormat);
        }
        cursor.endEditBlock();
    }
};

// Not owned; null stands for the built-in services.
EditorServices *installedServices = nullptr;

} // namespace

EditorServices::~EditorServices() = default;

EditorServices *editorServices()
{
    return installedServices ? installedServices : builtInEditorServices();
}

EditorServices *builtInEditorServices()
{
    // Made at the first call, so it can be used even while other static objects are being set up.
    static DefaultEditorServices builtIn;
    return &builtIn;
}

void setEditorServices(EditorServices *services)
{
    // The caller keeps ownership and must set null or another object before deleting this one.
    installedServices = services;
}

int defaultParagraphMargin()
{
    return paragraphMargin;
}

void setDefaultParagraphMargin(int pixels)
{
    // Stored without a range check and seen only by later calls of defaultParagraphMargin.
    paragraphMargin = pixels;
}
