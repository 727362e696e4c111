#include "editorservices.h"

#include "plaintexteditbase.h"
#include "richtexteditbase.h"

#include <QColor>
#include <QFileInfo>
#include <QImageReader>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

namespace {

const QString startFragmentMarker = QStringLiteral("<!--StartFragment-->");
const QString endFragmentMarker = QStringLiteral("<!--EndFragment-->");
const QString bodyOpen = QStringLiteral("<body");
const QString bodyClose = QStringLiteral("</body");
const QChar tagClose = QLatin1Char('>');
const QChar lineFeed = QLatin1Char('\n');

// Tried in this order before the other formats Qt reads.
const char *const preferredImageFormats[] = {"gif", "jpg", "jpeg", "png", "bmp", "pbm", "pgm", "ppm", "xbm", "xpm"};

bool loadsAs(const QString &path, const QByteArray &format)
{
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.canRead() && !reader.read().isNull();
}

// Each line of a block (a line separator) becomes a block of its own.
void splitLinesIntoBlocks(QTextDocument *document)
{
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
    for (int i = separators.size() - 1; i >= 0; --i) {
        cursor.setPosition(separators.at(i));
        cursor.setPosition(separators.at(i) + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.insertBlock();
    }
    cursor.endEditBlock();
}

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
            const int open = result.indexOf(bodyOpen, 0, Qt::CaseInsensitive);
            const int openEnd = open < 0 ? -1 : result.indexOf(tagClose, open);
            const int close = openEnd < 0 ? -1 : result.indexOf(bodyClose, openEnd, Qt::CaseInsensitive);
            if (close >= 0)
                result = result.mid(openEnd + 1, close - openEnd - 1);
        }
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
};

EditorServices *installedServices = nullptr;

} // namespace

EditorServices::~EditorServices() = default;

EditorServices *editorServices()
{
    if (installedServices)
        return installedServices;
    static DefaultEditorServices builtIn;
    return &builtIn;
}

void setEditorServices(EditorServices *services)
{
    installedServices = services;
}
