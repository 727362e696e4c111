/*
 * Reads settings written as key, equals sign and value on one line into the rows of Settings, and
 * gathers the rows again as a tree of lines. parseSettingsText walks the text once: readSettingKey
 * takes the key, readSettingValue classifies the value and records the line's layout as a pattern,
 * and validate checks a probe before the row takes the values over. Lines with an unknown key or a
 * refused value stay in the text behind an inserted "//". Lists can also be set without such a
 * text, through setListValue, which uses the two list validators at the end.
 */
#include "settings.h"

#include "myregistry.h"
#include "qmr.h"
#include "stringtree.h"
#include "textutils.h"

namespace {

const QChar lineFeed = QLatin1Char('\n');
const QChar quote = QLatin1Char('"');
const QChar equalsSign = QLatin1Char('=');
const QChar slash = QLatin1Char('/');
const QChar openParenthesis = QLatin1Char('(');
const char commentOut[] = "//";

// Callers test for a line feed right after this call, so the skipping has to stop there; it relies
// on isBlankChar with one argument not counting the line feed as a blank.
int skipBlanks(const QString &text, int pos)
{
    while (pos < text.size() && isBlankChar(text.at(pos)))
        ++pos;
    return pos;
}

// The position after the line feed that ends the line holding pos, or the end.
int nextLine(const QString &text, int pos)
{
    // For a pos inside the text the result is greater than pos, which keeps the loop in
    // parseSettingsText moving forward.
    const int at = text.indexOf(lineFeed, pos);
    return at < 0 ? text.size() : at + 1;
}

// Unlike nextLine this gives the index of the line feed itself, so a piece cut up to it does not
// contain the line feed.
int lineStop(const QString &text, int pos)
{
    const int at = text.indexOf(lineFeed, pos);
    return at < 0 ? text.size() : at;
}

// "=" and nothing else up to the end of the line: the empty value of a text.
bool isEmptyValue(const QString &text, int pos)
{
    pos = skipBlanks(text, pos);
    if (pos >= text.size() || text.at(pos) != equalsSign)
        return false;
    pos = skipBlanks(text, pos + 1);
    return pos >= text.size() || text.at(pos) == lineFeed;
}

// What stands where a value should be, without the comment after it, for the
// message about a line that does not read. A comment starts at "//" after a
// blank or right where the value should be.
QString rawValueText(const QString &text, int pos)
{
    QString raw = text.mid(pos, lineStop(text, pos) - pos).trimmed();
    if (raw.startsWith(equalsSign))
        raw = raw.mid(1).trimmed();
    const QLatin1String comment(commentOut);
    // In "a//b //c" the "//" at 1 follows a letter and is passed over, the one at 5 follows a
    // blank and cuts the text, which leaves "a//b".
    int at = raw.indexOf(comment);
    while (at > 0 && !isBlankChar(raw.at(at - 1)))
        at = raw.indexOf(comment, at + 1);
    if (at >= 0)
        raw.truncate(at);
    return raw.trimmed();
}

void insertAfterFirstQuote(QString &pattern, const QString &what)
{
    const int at = pattern.indexOf(quote);
    if (at >= 0)
        pattern.insert(at + 1, what);
}

void appendMessage(QString *messages, const QString &text)
{
    if (messages)
        *messages += text;
}

} // namespace

// parseSettingsText skips a document's line only when the id is listed here and its row has
// notInDocument set to 1; an id left out of this list has its document line applied.
bool holdsPathOrCommand(int id)
{
    return id == sidBackupDir || id == sidDescriptionExternalEditorPath || id == sidDescriptionPictureDirName
           || id == sidReminderSoundFile;
}

// Leaves pos on the character that ended the key. A line that begins with "=" or "/" gives an
// empty key, which is how parseSettingsText passes over comment lines.
QString readSettingKey(const QString &text, int &pos)
{
    int end = pos;
    while (end < text.size()) {
        const QChar c = text.at(end);
        if (isBlankChar(c, true) || c == equalsSign || c == slash)
            break;
        ++end;
    }
    const QString key = text.mid(pos, end - pos);
    pos = end;
    return key;
}

// Returns 0 for a number, 1 for a quoted text, 3 for a list and -1 when no value could be read.
// Except for an empty text, pos ends at the start of the next line whatever the result, so the
// caller can go on from there. Only the output that matches the result is written, and pattern
// stays empty for -1.
int readSettingValue(const QString &text, int &pos, int &number, QString &string, QString *pattern)
{
    if (pattern)
        pattern->clear();
    if (text.isEmpty())
        return -1;
    const int n = text.size();
    const int start = pos;
    int i = skipBlanks(text, pos);
    if (i >= n || text.at(i) != equalsSign) {
        pos = nextLine(text, i);
        return -1;
    }
    i = skipBlanks(text, i + 1);
    if (i >= n || text.at(i) == lineFeed) {
        pos = nextLine(text, i);
        return -1;
    }
    const int v = i;
    // The blanks and the equals sign are kept as written. For "Key = 12 // c" with pos at 3, lead
    // is " = " and the pattern becomes " = %i // c", so the user's spacing and comment survive.
    const QString lead = text.mid(start, v - start);

    if (text.at(v) == quote) {
        int close = v + 1;
        // There are no escapes in this form: the next quote on the same line ends the value, even
        // after a backslash.
        while (close < n && text.at(close) != quote && text.at(close) != lineFeed)
            ++close;
        if (close >= n || text.at(close) != quote) {
            pos = nextLine(text, v);
            return -1;
        }
        string = text.mid(v + 1, close - v - 1);
        pos = nextLine(text, close + 1);
        if (pattern)
            *pattern = lead + QStringLiteral("\"\"") + text.midRef(close + 1, pos - close - 1);
        return 1;
    }

    if (text.at(v) == openParenthesis) {
        // A list never spans lines, so only its line is parsed.
        const int stop = lineStop(text, v);
        int errorPos = -1;
        std::unique_ptr<StringTree> tree(parseStringTree(text.mid(v, stop - v), errorPos));
        // parseStringTree reports text after the closing parenthesis as an error at that place,
        // and here this marks where the list ends. For ("a") // x the position is 5, so the list
        // is the first five characters and the comment goes into the pattern. A malformed list is
        // cut at its first bad character.
        const int listEnd = errorPos == -1 ? stop : v + errorPos;
        string = text.mid(v, listEnd - v);
        pos = nextLine(text, listEnd);
        if (pattern)
            *pattern = lead + QStringLiteral("%s") + text.midRef(listEnd, pos - listEnd);
        return 3;
    }

    int value = 0;
    const int afterDigits = parseInt(text, &value, v);
    // An end position equal to the start means that no number was read.
    if (afterDigits == v) {
        pos = nextLine(text, v);
        return -1;
    }
    number = value;
    pos = nextLine(text, afterDigits);
    if (pattern)
        *pattern = lead + QStringLiteral("%i") + text.midRef(afterDigits, pos - afterDigits);
    return 0;
}

// The numbers are written only after both have been read, so a failure leaves the caller's array
// as it was.
bool parsePairText(const QString &text, int numbers[2], QString *pattern)
{
    if (text.isEmpty())
        return false;
    int first = 0;
    const int afterFirst = parseInt(text, &first, 0);
    if (afterFirst == 0)
        return false;
    // In "10 20" the first number ends at 2 and the second starts at 3; the blank between them is
    // kept, which gives the pattern "%i %i".
    const int secondStart = skipBlanks(text, afterFirst);
    int second = 0;
    if (parseInt(text, &second, secondStart) == secondStart)
        return false;
    numbers[0] = first;
    numbers[1] = second;
    if (pattern)
        *pattern = QStringLiteral("%i") + text.midRef(afterFirst, secondStart - afterFirst) + QStringLiteral("%i");
    return true;
}

QString Settings::parseSettingsText(QString &text, QString *messages, bool *ok, bool fromDocument)
{
    bool allValid = true;
    QString result;
    result.reserve(text.size() + 16);
    // All positions refer to the unchanged input. The marked-up copy grows in result and replaces
    // text only after the loop.
    const int n = text.size();
    int segmentStart = 0;
    int i = 0;
    while (i < n) {
        if (isBlankChar(text.at(i), true)) {
            ++i;
            continue;
        }
        // Copies everything before this key, so that a "//" appended later lands right in front of
        // it. With "A=1\nFoo=2\n" and Foo unknown, "A=1\n" is copied at i = 4, then "//" is added,
        // and the copy after the loop brings "Foo=2\n".
        result += text.midRef(segmentStart, i - segmentStart);
        segmentStart = i;
        int pos = i;
        const QString key = readSettingKey(text, pos);
        if (key.isEmpty()) {
            i = nextLine(text, i);
            continue;
        }
        const int id = idByKey(key);
        if (id == 0) {
            result += QLatin1String(commentOut);
            allValid = false;
            appendMessage(messages, tr("Unknown setting identifire \"%1\"\n").arg(key));
            i = nextLine(text, i);
            continue;
        }
        SettingData &row = m_rows[id];
        // Such a line stays in the text as it is and does not turn ok to false; only the row keeps
        // its old value.
        if (fromDocument && row.notInDocument == 1 && holdsPathOrCommand(id)) {
            debugTrace(QStringLiteral("Settings: the document's line for %1 is not applied").arg(row.key));
            i = nextLine(text, i);
            continue;
        }

        // readSettingValue moves pos to the next line, while the checks and the message for an
        // unreadable text need the place just after the key.
        const int valueStart = pos;
        int number = 0;
        QString string;
        QString valuePattern;
        const int code = readSettingValue(text, pos, number, string, &valuePattern);
        i = pos;
        QString linePattern = QStringLiteral("%s");
        if (code != -1)
            linePattern += valuePattern;

        // Values are gathered in a probe and reach the row only after validate accepts them, so a
        // refused line leaves the row unchanged.
        SettingData probe = SettingData::probeOf(row);
        bool hasValue = false;
        bool unreadable = false;
        switch (code) {
        case -1:
            // Only a text would lose its value here; other rows leave the line alone.
            if (row.kind() != SettingKind::String)
                break;
            if (isEmptyValue(text, valueStart)) {
                linePattern += QStringLiteral(" =\n");
                hasValue = true;
            } else {
                unreadable = true;
            }
            break;
        case 1:
            if (row.kind() == SettingKind::Pair) {
                int numbers[2] = { 0, 0 };
                QString pairPattern;
                if (parsePairText(string, numbers, &pairPattern)) {
                    // The pattern holds an empty pair of quotes at this point. The first quote is
                    // the opening one, because only blanks and "=" come before it, so %s = ""
                    // turns into %s = "%i %i".
                    insertAfterFirstQuote(linePattern, pairPattern);
                    probe.currentInt = numbers[0];
                    probe.currentSecond = numbers[1];
                    hasValue = true;
                }
            } else if (row.kind() == SettingKind::String) {
                insertAfterFirstQuote(linePattern, QStringLiteral("%s"));
                probe.currentString = string;
                hasValue = true;
            }
            break;
        case 0:
        case 3:
            if (row.kind() == SettingKind::List) {
                // A plain number on a list row is passed to validate as an empty list text.
                probe.currentString = code == 3 ? string : QString();
                hasValue = true;
            } else if (code == 0 && row.kind() == SettingKind::Int) {
                probe.currentInt = number;
                hasValue = true;
            }
            break;
        default:
            break;
        }

        // A text that does not read is refused, not taken as an empty one.
        if (unreadable) {
            result += QLatin1String(commentOut);
            allValid = false;
            appendMessage(messages, refusalText(row.key, rawValueText(text, valueStart), valueText(id)));
            continue;
        }
        // The value's form does not fit the kind of the row, such as a quoted text for an Int. The
        // line and the row stay as they are, and ok is not affected.
        if (!hasValue)
            continue;

        const QString error = validate(id, probe);
        if (!error.isEmpty()) {
            appendMessage(messages, error);
            result += QLatin1String(commentOut);
            allValid = false;
            continue;
        }
        row.currentString = probe.currentString;
        row.currentInt = probe.currentInt;
        row.currentSecond = probe.currentSecond;
        // The last line of a text may lack its line feed; the written line never does.
        if (!linePattern.endsWith(lineFeed))
            linePattern += lineFeed;
        row.currentLine = linePattern;
        if (row.kind() == SettingKind::List)
            row.currentList = std::move(probe.currentList);
    }
    result += text.midRef(segmentStart);
    text = result;
    if (ok)
        *ok = allValid;
    return text;
}

std::unique_ptr<StringTree> Settings::toStringTree(bool onlyDifferences) const
{
    auto root = std::make_unique<StringTree>();
    StringTree *top = root->newChild();
    // Ids start at 1, since 0 is what idByKey gives for an unknown key.
    for (int id = 1; id < sidEnd; ++id) {
        const SettingData &row = m_rows[id];
        if (row.key.isEmpty() || row.notInDocument == 1)
            continue;
        StringTree *target = top;
        if (!row.group.isEmpty()) {
            // One node per title even when the rows of a group are not
            // neighbours, so that no group's lines overwrite another's.
            target = top->firstChild();
            while (target && target->name != row.group)
                target = target->nextSibling();
            if (!target) {
                // newChild puts the node in front of its siblings, so the groups end up in the
                // reverse order of their first rows.
                target = top->newChild();
                target->name = row.group;
            }
        }
        const QString line = getLine(id, false);
        if (!onlyDifferences || line != getLine(id, true))
            target->text += line;
    }
    return root;
}

QString Settings::setHtmlSubstList(const QString &text, std::unique_ptr<StringTree> *tree, bool asDefault)
{
    return setListValue(sidSaveToHTMLAutoSubst, text, tree, asDefault);
}

QString Settings::setTableHeaderList(const QString &text, std::unique_ptr<StringTree> *tree, bool asDefault)
{
    return setListValue(sidTableHeader, text, tree, asDefault);
}

// Returns an empty string on success and the error text otherwise. When tree is given, the parsed
// list goes to the caller and the row's strings and lists stay untouched.
QString Settings::setListValue(int id, const QString &text, std::unique_ptr<StringTree> *tree, bool asDefault)
{
    SettingData &row = m_rows[id];
    if (asDefault) {
        MyRegistry registry;
        registry.setValue(defaultsStorageKey(row.group, row.key), text);
    }
    SettingData probe = SettingData::probeOf(row);
    probe.currentString = text;
    // Both validators return true for an invalid value. On success they leave the parsed tree in
    // probe.currentList, from where it is moved below.
    const bool invalid =
        id == sidSaveToHTMLAutoSubst ? validateHtmlSubstValue(probe) : validateTableHeaderValue(probe);
    if (invalid)
        return invalidErrString(id, probe);
    if (tree) {
        *tree = std::move(probe.currentList);
        return QString();
    }
    if (asDefault) {
        row.defaultString = text;
        row.defaultList = std::move(probe.currentList);
    } else {
        row.currentString = text;
        row.currentList = std::move(probe.currentList);
    }
    return QString();
}

bool Settings::validateHtmlSubstValue(SettingData &probe)
{
    int errorPos = -1;
    std::unique_ptr<StringTree> tree(parseStringTree(probe.currentString, errorPos));
    // An empty text gives no tree and so is invalid, whereas "()" parses and passes as a list
    // without pairs.
    if (!tree || errorPos != -1 || !tree->flattenToPairs())
        return true;
    // After flattenToPairs the first child holds the pairs directly, so this orders them with the
    // longest first string in front.
    if (StringTree *top = tree->firstChild())
        top->sortByFirstLength();
    probe.currentList = std::move(tree);
    return false;
}

// Checks only that the text parses to its end; unlike the HTML list, the nesting may have any
// shape.
bool Settings::validateTableHeaderValue(SettingData &probe)
{
    int errorPos = -1;
    std::unique_ptr<StringTree> tree(parseStringTree(probe.currentString, errorPos));
    if (!tree || errorPos != -1)
        return true;
    probe.currentList = std::move(tree);
    return false;
}
