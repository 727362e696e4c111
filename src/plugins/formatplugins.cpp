#include "formatplugins.h"

#include "editorservices.h"
#include "formatoldtextdialog.h"
#include "quilldata.h"
#include "quillitem.h"
#include "richtexteditbase.h"
#include "textutils.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {

const QChar tab = QLatin1Char('\t');
const QChar lineFeed = QLatin1Char('\n');
const QChar space = QLatin1Char(' ');

// A space, a no-break space or a tab, and the carriage return of a CRLF line
// end, which the machines take for a blank before its line feed.
bool isFormatBlank(QChar c)
{
    return isBlankChar(c, false) || c == QLatin1Char('\r');
}

// Any character below 33, the line feed among them, or a no-break space.
bool isWhite(QChar c)
{
    return c.unicode() < 33 || c == QChar::Nbsp;
}

// Blanks inside a rich text: those of the plain ones that a paragraph holds.
bool isRichBlank(QChar c)
{
    return isBlankChar(c, false);
}

bool isLineStartSeparator(QChar c)
{
    return c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Reduces one run of blanks inside a block: at the start of a line its first
// character stays as it is (an indenting tab survives), elsewhere the run
// becomes one space.
void reduceRun(QTextCursor &cursor, int start, int length, bool atLineStart, QChar first)
{
    if (length > 1) {
        cursor.setPosition(start + 1);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    if (!atLineStart && first != space) {
        cursor.setPosition(start);
        cursor.setPosition(start + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat format = cursor.charFormat();
        cursor.insertText(QString(space), format);
    }
}

// The machine of "HTML Format" and "Format Old Text": a paragraph begins
// with a tab, every run of blanks becomes one space, and the lines of a
// paragraph are joined with a space.
struct ReflowRules
{
    // A line break at the start of a paragraph is written, not dropped.
    bool keepEmptyLines = false;
    // What an empty line after text writes.
    QString paragraphEnd;
    // Whether the indentation of a line can start a paragraph: one from
    // `from` up to `to` does (-1: no upper limit); a tab counts tabSize.
    bool byIndentation = false;
    int from = 0;
    int to = -1;
    int tabSize = 1;
};

QString reflow(const QString &text, const ReflowRules &rules)
{
    enum State { ParagraphStart, InLine, LineStart, AfterBlanks };
    if (text.isEmpty())
        return QLatin1String("");
    QString result;
    result.reserve(text.size() + 8);
    State state = ParagraphStart;
    int indentation = 0;
    bool pendingLineBreak = false;
    for (const QChar c : text) {
        const bool blank = isFormatBlank(c);
        const bool lineBreak = c == lineFeed;
        switch (state) {
        case ParagraphStart:
            if (lineBreak && rules.keepEmptyLines) {
                result += lineFeed;
            } else if (!blank && !lineBreak) {
                result += tab;
                result += c;
                state = InLine;
            }
            break;
        case InLine:
        case AfterBlanks:
            if (lineBreak) {
                state = LineStart;
                indentation = 0;
                pendingLineBreak = true;
            } else if (blank) {
                state = AfterBlanks;
            } else {
                if (state == AfterBlanks)
                    result += space;
                result += c;
                state = InLine;
            }
            break;
        case LineStart:
            if (blank) {
                indentation += c == tab ? rules.tabSize : 1;
                pendingLineBreak = false;
            } else if (lineBreak) {
                result += rules.paragraphEnd;
                pendingLineBreak = false;
                indentation = 0;
                state = ParagraphStart;
            } else {
                const bool startsParagraph = rules.byIndentation && indentation >= rules.from
                                             && (rules.to == -1 || indentation <= rules.to);
                result += startsParagraph ? QStringLiteral("\n\t") : QString(space);
                result += c;
                pendingLineBreak = false;
                indentation = 0;
                state = InLine;
            }
            break;
        }
    }
    if (pendingLineBreak)
        result += lineFeed;
    return result;
}

} // namespace

bool takesRichVariant(QuillItem *theme, const QString &text)
{
    return theme && theme->owner() && theme->owner()->getThemeType(theme) != TextPlain
           && Qt::mightBeRichText(text);
}

plSimpleFormat::plSimpleFormat()
    : Plugin(QStringLiteral("plSimpleFormat"), QStringLiteral(":/SimpleFormat"))
{
    setKinds(TextPlain | TextRich);
    describe(tr("Simple Format"), tr("Format"),
             tr("Format text as 1 paragraph") + tr(". For rich text - only delete excess white characters"),
             QStringLiteral("1"),
             tr("\tFor plain\n")
                 + tr("\tConvert string to paragraf with TAB at the begin. Delete unnecessary white characters. No "
                      "recognize hyphen.")
                 + tr("\n\tFor rich\n\tOnly delete excess white characters"));
}

QString plSimpleFormat::process(QString text, QWidget *, QuillItem *theme)
{
    if (!theme)
        return QLatin1String("");
    return takesRichVariant(theme, text) ? formatRich(text) : formatPlain(text);
}

QString plSimpleFormat::formatPlain(const QString &text)
{
    if (text.isEmpty())
        return QLatin1String("");
    QString result;
    result.reserve(text.size() + 1);
    result += tab;
    bool inWhite = true;
    for (const QChar c : text) {
        if (isWhite(c)) {
            inWhite = true;
            continue;
        }
        if (inWhite && result.size() > 1)
            result += space;
        inWhite = false;
        result += c;
    }
    if (inWhite && result.size() > 1)
        result += space;
    if (text.at(text.size() - 1) == lineFeed)
        result[result.size() - 1] = lineFeed;
    return result;
}

QString plSimpleFormat::formatRich(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (QTextBlock block = document.lastBlock(); block.isValid(); block = block.previous()) {
        const QString blockText = block.text();
        const int base = block.position();
        // From the end backwards, so that the positions still to come stay valid.
        int i = blockText.size() - 1;
        while (i >= 0) {
            if (!isRichBlank(blockText.at(i))) {
                --i;
                continue;
            }
            const int end = i + 1;
            while (i >= 0 && isRichBlank(blockText.at(i)))
                --i;
            const int start = i + 1;
            const bool atLineStart = start == 0 || isLineStartSeparator(blockText.at(start - 1));
            reduceRun(cursor, base + start, end - start, atLineStart, blockText.at(start));
        }
    }
    cursor.endEditBlock();
    return document.toHtml();
}

plHTMLTextToText::plHTMLTextToText()
    : Plugin(QStringLiteral("plHTMLTextToText"), QStringLiteral(":/HtmlTextToTxt"))
{
    describe(tr("HTML Format"), tr("Format"), tr("Convert HTML paragraph to text paragraph"), QStringLiteral("2"),
             tr("\tIt converts text to paragraphs with indentation at the begining of paragraph. The separator is one "
                "or several empty strings between paragraph in source text. It deletes superfluous space symbols. "
                "Hyphens does not recognize."));
}

QString plHTMLTextToText::process(QString text, QWidget *, QuillItem *)
{
    ReflowRules rules;
    rules.paragraphEnd = QStringLiteral("\n");
    return reflow(text, rules);
}

plReturnToParagraph::plReturnToParagraph()
    : Plugin(QStringLiteral("plReturnToParagraph"), QStringLiteral(":/ReturnToAbzac"))
{
    setKinds(TextPlain | TextRich);
    describe(tr("Tab at Begining of Line"), tr("Format"), tr("Insert <b>tab</b>-symbol on start of the line"),
             QStringLiteral("3"),
             tr("\tIt converts text to paragraphs with indentation at the begining of paragraph. The new paragraph "
                "starts after the symbol of new line. It deletes superfluous space symbols. Hyphens does not "
                "recognize."));
}

QString plReturnToParagraph::process(QString text, QWidget *window, QuillItem *theme)
{
    if (!theme)
        return QLatin1String("");
    return takesRichVariant(theme, text) ? formatRich(text, window) : formatPlain(text);
}

QString plReturnToParagraph::formatPlain(const QString &text)
{
    if (text.isEmpty())
        return QLatin1String("");
    QString result;
    result.reserve(text.size() + 8);
    result += tab;
    bool atLineStart = true;
    // A line end takes the place of a space or of the tab of an empty line
    // written last, so that no line ends in a space and empty lines stay empty.
    const auto endLine = [&result, &atLineStart]() {
        const QChar last = result.at(result.size() - 1);
        if (last == space || (atLineStart && last == tab))
            result[result.size() - 1] = lineFeed;
        else
            result += lineFeed;
    };
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == lineFeed) {
            endLine();
            if (i < n - 1) {
                result += tab;
                atLineStart = true;
            }
        } else if (isWhite(c)) {
            if (!atLineStart && result.at(result.size() - 1) != space)
                result += space;
        } else {
            result += c;
            atLineStart = false;
        }
    }
    return result;
}

QString plReturnToParagraph::formatRich(const QString &html, QWidget *window)
{
    const std::unique_ptr<RichTextEditBase> edit = editorServices()->createRichTextEditWithText(QString(), window);
    edit->setHtml(html);
    QTextDocument *document = edit->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (QTextBlock block = document->lastBlock(); block.isValid(); block = block.previous()) {
        const QString blockText = block.text();
        const int base = block.position();
        // The starts of the lines of the block: the block's own and those after a line separator.
        QList<int> starts{0};
        for (int i = 0; i < blockText.size(); ++i) {
            if (blockText.at(i) == QChar::LineSeparator)
                starts.append(i + 1);
        }
        for (int k = starts.size() - 1; k >= 0; --k) {
            const int start = starts.at(k);
            int blanks = 0;
            while (start + blanks < blockText.size() && isRichBlank(blockText.at(start + blanks)))
                ++blanks;
            cursor.setPosition(base + start);
            if (blanks) {
                cursor.setPosition(base + start + blanks, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
            const bool emptyLine = start + blanks >= blockText.size()
                                   || blockText.at(start + blanks) == QChar::LineSeparator;
            if (!emptyLine && !cursor.currentList() && !cursor.currentTable())
                cursor.insertText(QString(tab));
        }
    }
    cursor.endEditBlock();
    return edit->text();
}

plFormatOldText::plFormatOldText()
    : Plugin(QStringLiteral("plFormatOldText"), QStringLiteral(":/FormatOldText"))
{
    describe(tr("Format Old Text"), tr("Format"), tr("Format text with different begining of lines"),
             QStringLiteral("4"),
             tr("\tIt splits text to paragraph with sizes of indentation of strings. Dialog has diapason of "
                "indentation, that say about the begining of the paragraph. If the string has indentation out of "
                "diapason, it continue paragraph. It remains empty strings."));
}

plFormatOldText::~plFormatOldText() = default;

void plFormatOldText::setOptions(int from, int to, int tabSize)
{
    m_from = from;
    m_to = to;
    m_tabSize = tabSize;
}

bool plFormatOldText::prepare(int mode, const MultipleSelection &selection, bool inNewTheme, QString &message,
                              QWidget *window)
{
    if (!m_dialog) {
        // A selection run names no window: the dialog belongs to the one the user works in.
        m_dialog = new FormatOldTextDialog(window ? window : QApplication::activeWindow());
        // The first dialog starts from its own defaults; a later one from the last accepted options.
        if (m_tabSize > 0)
            m_dialog->setValues(m_from, m_to, m_tabSize);
    }
    if (m_dialog->exec() != QDialog::Accepted || !m_dialog)
        return false;
    setOptions(m_dialog->from(), m_dialog->to(), m_dialog->tabSize());
    return Plugin::prepare(mode, selection, inNewTheme, message, window);
}

QString plFormatOldText::process(QString text, QWidget *, QuillItem *)
{
    ReflowRules rules;
    rules.keepEmptyLines = true;
    rules.paragraphEnd = QStringLiteral("\n\n");
    rules.byIndentation = true;
    rules.from = m_from;
    rules.to = m_to;
    rules.tabSize = m_tabSize;
    return reflow(text, rules);
}
