/*
 * Turns the page of the current branch into C++ source. The page is split into lines,
 * literalToken() escapes each line character by character, and the pieces become Tr() calls joined
 * by plus signs. Line feeds only separate pieces and do not appear in the string that the function
 * returns.
 */
#include "branchcode.h"

#include "branchpage.h"
#include "diagnostics.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

namespace {

const QChar lineFeed = QLatin1Char('\n');
const QChar questionMark = QLatin1Char('?');
const char codeFunctionName[] = "Help";
const char codeCodecName[] = "UTF-8";

// One character of the literal as the source must spell it. A "?" after a
// "?" is escaped, so that no trigraph can form.
QString literalToken(const QString &line, int at, int *length)
{
    const QChar c = line.at(at);
    *length = 1;
    if (c.isHighSurrogate() && at + 1 < line.size() && line.at(at + 1).isLowSurrogate()) {
        *length = 2;
        return line.mid(at, 2);
    }
    if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
        return QString(QLatin1Char('\\')) + c;
    if (c == QLatin1Char('\r'))
        return QStringLiteral("\\r");
    if (c == questionMark && at > 0 && line.at(at - 1) == questionMark)
        return QStringLiteral("\\?");
    // Three octal digits, so that no digit after it can join the escape.
    if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
        return QStringLiteral("\\%1").arg(c.unicode(), 3, 8, QLatin1Char('0'));
    return QString(c);
}

void appendCodeLine(QString &code, const QString &literal)
{
    code += QLatin1String("Tr(\"");
    code += literal;
    code += QLatin1String("\") +\n");
}

// The line as one or more Tr pieces of at most limit characters each.
void appendCodeLines(QString &code, const QString &line, int limit)
{
    QString literal;
    for (int at = 0; at < line.size();) {
        int length = 0;
        const QString token = literalToken(line, at, &length);
        at += length;
        // The limit counts the escaped text without the Tr() around it. With limit 3, the line
        // ab"c gives the pieces ab and \"c, since the two-character escape no longer fits after
        // ab. The test for an empty piece lets a token longer than the limit stand alone.
        if (!literal.isEmpty() && literal.size() + token.size() > limit) {
            appendCodeLine(code, literal);
            literal.clear();
        }
        literal += token;
    }
    if (!literal.isEmpty())
        appendCodeLine(code, literal);
}

} // namespace

QString branchAsCodeFunction(const QString &text, const QString &functionName, int maxLineSize)
{
    const int limit = maxLineSize < 1 ? defaultCodeLineMaxSize : maxLineSize;
    QString broken = text;
    // The tag itself stays: a<br>b becomes the lines a and <br>b.
    broken.replace(QLatin1String("<br"), QLatin1String("\n<br"));
    QString code = QLatin1String("QString ") + functionName + QLatin1String("()\n{\n\treturn \n");
    code.reserve(code.size() + broken.size() + broken.size() / 4);
    for (const QString &line : broken.split(lineFeed, Qt::SkipEmptyParts))
        appendCodeLines(code, line, limit);
    // Each piece ends in a plus sign, so an empty literal closes the sum; for an empty text it is
    // the whole returned value.
    code += QLatin1String("\"\";\n}\n");
    return code;
}

void copyBranchAsCodeToClipboard(BranchPageSource &source, int maxLineSize)
{
    // The page is written from the document, so text still in the editor has to go there first.
    source.storeEditedText();
    const QString page = wholeBranchText(source, QLatin1String(codeCodecName), 0);
    QGuiApplication::clipboard()->setText(
        branchAsCodeFunction(page, QLatin1String(codeFunctionName), maxLineSize));
    showInformation(
        QCoreApplication::translate("Quillhall", "There is a text of whole branch in the Clipboard as cpp-function now"));
}
