/*
 * Turns themes into data-file text and back: it finds and parses the tags, escapes and decodes the
 * text around them, and writes and checks the closing CRC line. On reading, findNextTag cuts out a
 * tag and parseTag walks through it with group parsers that take a position and return the one
 * after what they accepted; an unchanged position means nothing was accepted. On writing, text
 * goes through escapeForCodec into the stream, or through Utf8DataSink, which encodes it itself
 * and writes past the stream. The CRC line has to be written last, because its sum covers the
 * bytes before it.
 */
#include "datafileformat.h"

#include "checksums.h"
#include "codeunitscan.h"
#include "diagnostics.h"
#include "quillitem.h"
#include "textutils.h"
#include "wipe.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QTextCodec>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

const QChar lineFeed = QLatin1Char('\n');
const QChar hashSign = QLatin1Char('#');
const QChar minusSign = QLatin1Char('-');
const QChar quote = QLatin1Char('"');
// Must equal the length of tagOpen: tagNumberEnd and parseTag step over the opening by this count.
const int tagOpenLength = 4;
// Reports quote at most this much of a tag.
const int reportedTagLength = 200;
const int tagCloseLength = 3;
// The number of UTF-8 in the IANA character set registry, which QTextCodec::mibEnum returns.
const int utf8Mib = 106;

// A lambda, not a function: the scans inline the test and run a block of
// units at once, which a call through a pointer would prevent.
const auto isHashSign = [](ushort unit) { return unit == '#'; };
const ushort hashUnit = '#';

// Looks the text up in the "QuillData" translation context; under another context name its
// translations would not be found.
QString trDocument(const char *text)
{
    return QCoreApplication::translate("QuillData", text);
}

// ASCII only, because readNumber subtracts '0' from the unit; QChar::isDigit would also let in
// digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The range test comes first, so a position before the start or past the end just gives false and
// the parsers need no check of their own.
bool wordAt(const QString &text, int pos, const char *word)
{
    const QLatin1String w(word);
    return pos >= 0 && pos + w.size() <= text.size() && text.midRef(pos, w.size()) == w;
}

// An optional "-" and ASCII digits at pos: the position after them, or pos
// when no digit is there. A value beyond the int range saturates and sets overflow.
int readNumber(const QString &text, int pos, int *value, bool *overflow = nullptr)
{
    const int n = text.size();
    int i = pos;
    const bool negative = i < n && text.at(i) == minusSign;
    if (negative)
        ++i;
    const int digitsStart = i;
    qint64 magnitude = 0;
    bool tooLarge = false;
    while (i < n && isAsciiDigit(text.at(i))) {
        // Further digits of a too large number are still stepped over but no longer added, so
        // magnitude cannot overflow: 2147483648 sets tooLarge at its tenth digit.
        if (!tooLarge) {
            magnitude = magnitude * 10 + (text.at(i).unicode() - '0');
            tooLarge = magnitude > std::numeric_limits<int>::max();
        }
        ++i;
    }
    // A lone "-" ends here too. Neither value nor overflow is written, so the caller's initial
    // values stand.
    if (i == digitsStart)
        return pos;
    // Saturation is symmetric: "-2147483648" gives -2147483647 with overflow set.
    if (tooLarge)
        magnitude = std::numeric_limits<int>::max();
    if (value)
        *value = int(negative ? -magnitude : magnitude);
    if (overflow)
        *overflow = tooLarge;
    return i;
}

} // namespace

// The position after the tag's number, or -1 when no opening with a number stands at pos. With the
// opening at 0 and "-12" behind it the result is 4 + 1 + 2 = 7. The value is not looked at, so a
// number beyond the int range still counts as a tag here and fails later in parseTag.
int tagNumberEnd(const QString &text, int pos)
{
    if (!wordAt(text, pos, tagOpen))
        return -1;
    int i = pos + tagOpenLength;
    if (i < text.size() && text.at(i) == minusSign)
        ++i;
    if (i >= text.size() || !isAsciiDigit(text.at(i)))
        return -1;
    while (i < text.size() && isAsciiDigit(text.at(i)))
        ++i;
    return i;
}

namespace {

// The end of the text counts as a line start when a line feed comes right before it, and so does
// position 0 of an empty text.
bool isLineStart(const QString &text, int pos)
{
    return pos == 0 || (pos > 0 && pos <= text.size() && text.at(pos - 1) == lineFeed);
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Takes exactly `digits` hex digits; with fewer it returns pos and leaves value untouched.
int readHex(const QString &text, int pos, int digits, QRgb *value)
{
    if (pos + digits > text.size())
        return pos;
    for (int i = pos; i < pos + digits; ++i) {
        // A character outside Latin-1 becomes 0 here, which is no hex digit.
        if (!isHexDigit(text.at(i).toLatin1()))
            return pos;
    }
    *value = QRgb(text.midRef(pos, digits).toUInt(nullptr, 16));
    return pos + digits;
}

struct WordValue
{
    const char *word;
    int value;
};

// The word of the list that stands at pos: its value, pos moved past it; -1 when none.
int readWord(const QString &text, int &pos, std::initializer_list<WordValue> words)
{
    // The first match in list order wins, so a word that is the beginning of another one would
    // have to stand after it.
    for (const WordValue &entry : words) {
        if (wordAt(text, pos, entry.word)) {
            pos += int(qstrlen(entry.word));
            return entry.value;
        }
    }
    return -1;
}

// The reference holds one UTF-16 unit in decimal: 0x20AC becomes "&#8364;". A character made of a
// surrogate pair needs two of them.
QString reference(ushort unit)
{
    return QStringLiteral("&#%1;").arg(unit);
}

bool isUtf8(const QTextCodec *codec)
{
    return codec->mibEnum() == utf8Mib;
}

// UTF-8 encodes every text that holds no lone surrogate.
bool hasLoneSurrogate(const QString &text)
{
    const ushort *units = text.utf16();
    const int n = text.size();
    // Most texts hold no surrogate at all: a quick scan from one to the next.
    const auto isSurrogate = [](ushort unit) { return (unit & 0xF800) == 0xD800; };
    // A proper pair is stepped over whole with i + 2, since its low half alone would be taken for
    // a lone surrogate.
    for (int i = findCodeUnit(units, 0, n, isSurrogate); i < n; i = findCodeUnit(units, i + 2, n, isSurrogate)) {
        if (!QChar::isHighSurrogate(units[i]) || i + 1 >= n || !QChar::isLowSurrogate(units[i + 1]))
            return true;
    }
    return false;
}

// Remembers for each character asked about whether the codec can hold it, so that a repeated
// character costs one trip through the codec. The codec is not owned and must outlive the cache.
class EncodabilityCache
{
public:
    explicit EncodabilityCache(const QTextCodec *codec) : m_codec(codec) {}

    // True when the code units survive the trip through the codec unchanged.
    bool encodes(const QChar *units, int count)
    {
        // Pairs and single units share one table without clashing: a pair's code point is 0x10000
        // or more, a single unit less.
        const uint key = count == 2 ? QChar::surrogateToUcs4(units[0], units[1]) : units[0].unicode();
        auto found = m_known.constFind(key);
        if (found != m_known.constEnd())
            return found.value();
        const QString piece(units, count);
        const bool ok = m_codec->toUnicode(m_codec->fromUnicode(piece)) == piece;
        m_known.insert(key, ok);
        return ok;
    }

private:
    const QTextCodec *m_codec;
    QHash<uint, bool> m_known;
};

// A buffer hands out its whole content, shared and whatever its position; another device is read
// from where it stands, so callers seek to 0 first.
QByteArray deviceBytes(QIODevice *device)
{
    if (auto *buffer = qobject_cast<QBuffer *>(device))
        return buffer->data();
    return device->readAll();
}

} // namespace

// Stands for "same date as the parent": parseDateGroup stores it when the tag says so instead of
// naming a day.
QDate specialDate()
{
    return QDate(2000, 1, 1);
}

// In the initialisers `date` means the parameter, not the member; an invalid one gives way to the
// current date.
ThemeTag::ThemeTag(int level, const QDate &date, int dayOffset, int id)
    : level(level)
    , id(id)
    , date(date.isValid() ? date : currentLocalDate())
    , dayOffset(dayOffset)
    , type(TextPlain)
{
}

bool ThemeTag::hasFormatting() const
{
    return colour != defaultColour || background != defaultBackground || format != 0 || align != 0;
}

// The type goes back to plain before anything is read, so a group that names no type leaves the
// tag plain.
int ThemeTag::parseParenGroup(const QString &text, int pos)
{
    type = TextPlain;
    if (pos < 0 || pos >= text.size() || text.at(pos) != QLatin1Char('('))
        return pos;
    // The word and its "=" must both be there; otherwise the group is read as formatting, which
    // rejects words it does not know.
    if (wordAt(text, pos + 1, typeWord) && wordAt(text, pos + 1 + int(qstrlen(typeWord)), "="))
        return parseTypeGroup(text, pos);
    return parseFormattingGroup(text, pos);
}

// Reads the type and, for a table, its header and column widths. Members are set as their parts
// are read, so a group rejected later may already have changed type, header or columns.
int ThemeTag::parseTypeGroup(const QString &text, int pos)
{
    // The two ones stand for the parenthesis and the "=".
    int p = pos + 1 + int(qstrlen(typeWord)) + 1;
    const int kind = readWord(text, p, {{htmlWord, TextHtml}, {richWord, TextRich}, {tableWord, TextTable}});
    if (kind < 0)
        return pos;
    type = kind;
    // Parts after a comma belong to tables alone: with another type the comma fails the test for
    // ")" below.
    while (kind == TextTable && p < text.size() && text.at(p) == QLatin1Char(',')) {
        ++p;
        if (wordAt(text, p, headerWord) && wordAt(text, p + int(qstrlen(headerWord)), "=")) {
            p += int(qstrlen(headerWord)) + 1;
            if (p >= text.size() || text.at(p) != quote)
                return pos;
            // readQuotedText moves p itself, and a negative p afterwards means that it failed, so
            // p has to be tested before the text is used.
            const QString quoted = readQuotedText(text, p);
            if (p < 0)
                return pos;
            header = quoted;
        } else if ((wordAt(text, p, columnsWord) || wordAt(text, p, columnsWordMisspelt))
                   && wordAt(text, p + int(qstrlen(columnsWord)), "=(")) {
            // Both spellings are stepped over by the length of columnsWord, so they have to be
            // equally long. The 2 is for "=(".
            p += int(qstrlen(columnsWord)) + 2;
            QList<int> widths;
            // The list may be empty or end in a comma: "10,20)" and "10,20,)" both give 10 and 20.
            // What ends it must be the ")" tested below.
            while (true) {
                int width = 0;
                const int after = readNumber(text, p, &width);
                if (after == p)
                    break;
                widths.append(width);
                p = after;
                if (p < text.size() && text.at(p) == QLatin1Char(','))
                    ++p;
                else
                    break;
            }
            if (p >= text.size() || text.at(p) != QLatin1Char(')'))
                return pos;
            ++p;
            columns = widths;
        } else {
            return pos;
        }
    }
    if (p >= text.size() || text.at(p) != QLatin1Char(')'))
        return pos;
    return p + 1;
}

// Reads parts separated by ";" in whatever order they come; a repeated part replaces the earlier
// one. Parts read before an error keep their values although the group as a whole is rejected.
int ThemeTag::parseFormattingGroup(const QString &text, int pos)
{
    int p = pos + 1;
    while (p < text.size()) {
        if (wordAt(text, p, alignWord) && wordAt(text, p + int(qstrlen(alignWord)), "=")) {
            p += int(qstrlen(alignWord)) + 1;
            const int value = readWord(text, p, {{leftWord, 0}, {rightWord, 1}, {centerWord, 3}, {justWord, 4}});
            if (value < 0)
                return pos;
            align = value;
        } else if (wordAt(text, p, formatWord) && wordAt(text, p + int(qstrlen(formatWord)), "=")) {
            p += int(qstrlen(formatWord)) + 1;
            int bits = 0;
            // Each word adds its bit, so underline with italic gives 1 | 4 = 5. A comma between
            // words is optional, and an empty list sets the format to 0.
            while (p < text.size() && text.at(p) != QLatin1Char(';') && text.at(p) != QLatin1Char(')')) {
                const int bit = readWord(text, p, {{underlineWord, 1}, {boldWord, 2}, {italicWord, 4}});
                if (bit < 0)
                    return pos;
                bits |= bit;
                if (p < text.size() && text.at(p) == QLatin1Char(','))
                    ++p;
            }
            format = bits;
        } else if (wordAt(text, p, colorWord) || wordAt(text, p, bkcolorWord)) {
            const bool isBackground = wordAt(text, p, bkcolorWord);
            p += int(qstrlen(isBackground ? bkcolorWord : colorWord));
            if (!wordAt(text, p, "=0x"))
                return pos;
            QRgb rgb = 0;
            // The 3 steps over "=0x". The six digits fill the low 24 bits and full opacity is put
            // above them: 00FF00 becomes 0xFF00FF00.
            const int after = readHex(text, p + 3, 6, &rgb);
            if (after == p + 3)
                return pos;
            p = after;
            (isBackground ? background : colour) = 0xff000000u | rgb;
        } else {
            return pos;
        }
        if (p >= text.size())
            return pos;
        if (text.at(p) == QLatin1Char(')'))
            return p + 1;
        if (text.at(p) != QLatin1Char(';'))
            return pos;
        // Another part has to follow a ";": a ")" right after it matches no word and the group is
        // rejected.
        ++p;
    }
    return pos;
}

// The result may equal the text's size when the text ends in a line feed, so callers test it
// before reading a character there.
int nextLineStart(const QString &text, int pos)
{
    const int feed = text.indexOf(lineFeed, pos);
    return feed < 0 ? -1 : feed + 1;
}

// A weaker test than isTagAt: it asks neither for a line start nor for the closing.
bool startsLikeTag(const QString &text, int pos)
{
    return tagNumberEnd(text, pos) >= 0;
}

// Returns pos itself when no tag stands there, which is what isTagAt compares with. The closing is
// searched across line feeds, so a tag may run over several lines.
int tagEndAt(const QString &text, int pos)
{
    if (!isLineStart(text, pos))
        return pos;
    const int numberEnd = tagNumberEnd(text, pos);
    if (numberEnd < 0)
        return pos;
    const int close = text.indexOf(QLatin1String(tagClose), numberEnd);
    return close < 0 ? pos : close + tagCloseLength;
}

bool isTagAt(const QString &text, int pos)
{
    return tagEndAt(text, pos) != pos;
}

// Returns the tag's text and moves pos to its start. When none is found the result is null and pos
// stays. The caller has to move pos past the tag before the next call, or it gets the same tag
// again.
QString findNextTag(const QString &text, int &pos)
{
    // Only a line start can hold a tag: one quick search for each line feed,
    // where rich texts hold a "<" every few characters.
    int candidate = qMax(pos, 0);
    // A start in the middle of a line cannot hold a tag, so the search begins with the next line.
    if (!isLineStart(text, candidate))
        candidate = nextLineStart(text, candidate);
    for (; candidate >= 0 && candidate < text.size(); candidate = nextLineStart(text, candidate)) {
        if (text.at(candidate) != QLatin1Char('<') || !wordAt(text, candidate, tagOpen))
            continue;
        const int numberEnd = tagNumberEnd(text, candidate);
        if (numberEnd < 0)
            continue;
        const int close = text.indexOf(QLatin1String(tagClose), numberEnd);
        // No later candidate can find a "-->" either.
        if (close < 0)
            return QString();
        pos = candidate;
        return text.mid(candidate, close + tagCloseLength - candidate);
    }
    return QString();
}

// Marks and links share tag.id and differ by its sign: the number 5 gives 5 after markWord and -5
// after linkWord.
int parseMarkLinkGroup(const QString &text, ThemeTag &tag, int pos)
{
    int sign = 0;
    if (wordAt(text, pos, markWord))
        sign = 1;
    else if (wordAt(text, pos, linkWord))
        sign = -1;
    else
        return pos;
    // Also used for linkWord, so the two words have to be equally long.
    const int afterWord = pos + int(qstrlen(markWord));
    int number = 0;
    bool overflow = false;
    const int afterNumber = readNumber(text, afterWord, &number, &overflow);
    // The id stays as it was and the word alone counts as consumed. parseTag then meets the
    // characters of a negative or too large number as strays, and the tag fails.
    if (afterNumber == afterWord || number < 0 || overflow)
        return afterWord;
    tag.id = sign * number;
    return afterNumber;
}

// Reads day, month, year and an optional day offset: "[5.3.2010;2]" gives 5 March 2010 and the
// offset 2. Date and offset are first set to today and 0, which is what a tag without the group
// keeps.
int parseDateGroup(const QString &text, ThemeTag &tag, int pos, const QDate &today)
{
    tag.date = today.isValid() ? today : currentLocalDate();
    tag.dayOffset = 0;
    if (pos < 0 || pos >= text.size() || text.at(pos) != QLatin1Char('['))
        return pos;
    int p = pos + 1;
    if (wordAt(text, p, sameDateAsParent)) {
        tag.date = specialDate();
        p += int(qstrlen(sameDateAsParent));
    } else {
        int parts[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            if (i > 0) {
                if (p >= text.size() || (text.at(p) != QLatin1Char('.') && text.at(p) != QLatin1Char('/')))
                    return pos;
                ++p;
            }
            const int after = readNumber(text, p, &parts[i]);
            if (after == p)
                return pos;
            p = after;
        }
        // The parts stand in the file as day, month, year, while QDate wants the year first. An
        // impossible day such as 31.2.2010 keeps today's date and the group is still accepted.
        const QDate date(parts[2], parts[1], parts[0]);
        if (date.isValid())
            tag.date = date;
    }
    // The offset may be negative, since readNumber takes a "-"; a ";" without a number rejects the
    // group.
    if (p < text.size() && text.at(p) == QLatin1Char(';')) {
        int days = 0;
        const int after = readNumber(text, p + 1, &days);
        if (after == p + 1)
            return pos;
        tag.dayOffset = days;
        p = after;
    }
    if (p >= text.size() || text.at(p) != QLatin1Char(']'))
        return pos;
    return p + 1;
}

// True when each part was understood and the closing ends the text. After a bad part the reading
// goes on, so even a rejected tag carries what could be read from it.
bool parseTag(const QString &tagText, ThemeTag &tag, const QDate &today)
{
    const QDate date = today.isValid() ? today : currentLocalDate();
    tag = ThemeTag(1, date);
    if (tagText.isEmpty()) {
        // An empty text is a caller's mistake and is reported; other malformed tags are answered
        // with false alone.
        assertReport(false, 18009, QStringLiteral("parseTag"));
        return false;
    }
    if (!tagText.startsWith(QLatin1String(tagOpen)))
        return false;
    bool ok = true;
    int p = tagOpenLength;
    int level = 0;
    bool overflow = false;
    const int afterLevel = readNumber(tagText, p, &level, &overflow);
    if (afterLevel == p) {
        ok = false;
    } else {
        tag.level = level;
        // A negative or too large level is stored as read, but the tag counts as failed while the
        // parts after it are still read.
        ok = level >= 0 && !overflow;
        p = afterLevel;
    }
    // "@@" has to be tested first, because it also begins with "@".
    if (wordAt(tagText, p, "@@")) {
        tag.expandMarker = true;
        p += 2;
    } else if (wordAt(tagText, p, "@")) {
        tag.visibleMarker = true;
        ++p;
    }
    const int n = tagText.size();
    while (p < n) {
        // The first closing met here must be the end of the text; anything behind it makes the tag
        // fail.
        if (wordAt(tagText, p, tagClose))
            return ok && p + tagCloseLength == n;
        const QChar c = tagText.at(p);
        int next = p;
        QChar groupEnd;
        if (c == QLatin1Char('m') || c == QLatin1Char('l')) {
            next = parseMarkLinkGroup(tagText, tag, p);
        } else if (c == QLatin1Char('[')) {
            next = parseDateGroup(tagText, tag, p, date);
            groupEnd = QLatin1Char(']');
        } else if (c == QLatin1Char('(')) {
            next = tag.parseParenGroup(tagText, p);
            groupEnd = QLatin1Char(')');
        }
        if (next != p) {
            p = next;
            continue;
        }
        ok = false;
        // A failed group is skipped whole; any other character alone.
        const int close = groupEnd.isNull() ? -1 : tagText.indexOf(groupEnd, p + 1);
        // Without a closing bracket just one character is skipped, so p grows in every round and
        // the loop comes to an end.
        p = close >= 0 ? close + 1 : p + 1;
    }
    // The text ran out before a closing was met.
    return false;
}

QString tagForReport(const QString &tag)
{
    return tag.size() > reportedTagLength ? tag.left(reportedTagLength) + QStringLiteral("...") : tag;
}

// Doubles each "#" in place and returns the same string, so that a "#" of the text cannot be taken
// for part of a reference when it is read back.
QString &escapeHashSigns(QString &text)
{
    const ushort *codes = text.utf16();
    const int size = text.size();
    const int count = countCodeUnits(codes, size, isHashSign);
    if (count == 0)
        return text;
    // Whole runs between the signs, in one result of the final size.
    QString result(size + count, Qt::Uninitialized);
    const QChar *units = text.constData();
    QChar *out = result.data();
    int copied = 0;
    for (int hash = findCodeUnitEqual(codes, 0, size, hashUnit); hash < size;
         hash = findCodeUnitEqual(codes, hash + 1, size, hashUnit)) {
        // Copies up to and including the sign, then adds the second one: for "a#b" this writes
        // "a#" and "#", and the copy after the loop adds "b".
        out = std::copy(units + copied, units + hash + 1, out);
        *out++ = hashSign;
        copied = hash + 1;
    }
    std::copy(units + copied, units + size, out);
    text = result;
    return text;
}

// Undoes the doubling alone, not the references. Replaced text is not looked at again, so "####"
// becomes "##".
QString &unescapeHashSigns(QString &text)
{
    return text.replace(QStringLiteral("##"), QStringLiteral("#"));
}

bool doublesHashSigns(int flags)
{
    return !(flags & (WriteHtml | WriteOnlyText));
}

// True when references were put in; doubled "#" signs alone do not count. The text is changed in
// place.
bool escapeForCodec(const QTextCodec *codec, QString &text, int flags)
{
    // The doubling has to come before the references, or their own "#" would be doubled as well. A
    // literal "&#65;" in the text is thus stored as "&##65;" and stays distinct from a real
    // reference.
    if (doublesHashSigns(flags))
        escapeHashSigns(text);
    if (!codec || text.isEmpty())
        return false;
    // UTF-8 needs just the surrogate scan. For another codec the whole text makes one trip, and
    // the slow loop below runs when something changed on the way.
    if (isUtf8(codec)) {
        if (!hasLoneSurrogate(text))
            return false;
    } else if (codec->toUnicode(codec->fromUnicode(text)) == text) {
        return false;
    }
    // Character by character, so that the references are exactly the
    // characters the codec would change, in time linear in the text.
    EncodabilityCache cache(codec);
    QString result;
    result.reserve(text.size() + 16);
    const int n = text.size();
    const QChar *units = text.constData();
    bool replaced = false;
    for (int i = 0; i < n;) {
        const QChar c = units[i];
        // A surrogate pair is tested as one character, since its halves alone cannot be encoded; a
        // lone half is taken by itself.
        const int count = c.isHighSurrogate() && i + 1 < n && units[i + 1].isLowSurrogate() ? 2 : 1;
        if (c.unicode() < 0x80 || cache.encodes(units + i, count)) {
            result.append(units + i, count);
        } else {
            // A pair becomes two references, one per unit: U+1F600 is written as
            // "&#55357;&#56832;", and decoding puts the two halves side by side again.
            for (int k = 0; k < count; ++k)
                result += reference(units[i + k].unicode());
            replaced = true;
        }
        i += count;
    }
    if (replaced)
        text = result;
    return replaced;
}

namespace {

// Undoes the escapes of n units from `units` into `out`, which may be `units`
// itself: an escape never stands for more units than it takes. The number of
// units written.
int decodeDataUnits(const QChar *units, int n, QChar *out, bool *ok)
{
    const ushort *codes = reinterpret_cast<const ushort *>(units);
    QChar *const first = out;
    const auto take = [&out](const QChar *from, int count) {
        // When decoding in place, nothing needs moving until the first escape has shortened the
        // text; after that source and target overlap, hence memmove.
        if (out != from)
            std::memmove(static_cast<void *>(out), from, size_t(count) * sizeof(QChar));
        out += count;
    };
    int i = 0;
    while (i < n) {
        // Everything up to the next "#" (or the "&" before it) is taken as it stands.
        const int hash = findCodeUnitEqual(codes, i, n, hashUnit);
        if (hash == n) {
            take(units + i, n - i);
            break;
        }
        // An "&" before the sign may begin a reference, so it is held back from the plain run. The
        // test hash > i keeps special from falling behind i, onto a unit already taken.
        const int special = hash > i && units[hash - 1] == QLatin1Char('&') ? hash - 1 : hash;
        take(units + i, special - i);
        i = special;
        const QChar c = units[i];
        if (c == QLatin1Char('&') && i + 2 < n && units[i + 1] == hashSign && units[i + 2].isDigit()) {
            int j = i + 2;
            uint code = 0;
            while (j < n && units[j].isDigit()) {
                // Reduced at each digit, so a long number cannot overflow and the result fits one
                // unit: 65601 gives 65.
                code = (code * 10 + uint(units[j].digitValue())) % 65536;
                ++j;
            }
            if (j < n && units[j] == QLatin1Char(';')) {
                *out++ = QChar(ushort(code));
                i = j + 1;
                continue;
            }
        }
        // An "&" that begins no complete reference is kept, and the next round judges the "#"
        // after it by itself: "&##12;" becomes "&#12;".
        if (c != hashSign) {
            *out++ = c;
            ++i;
            continue;
        }
        if (i + 1 < n && units[i + 1] == hashSign) {
            *out++ = hashSign;
            i += 2;
            continue;
        }
        // A single "#" that is no reference: kept, and the text counts as damaged.
        *out++ = c;
        ++i;
        if (ok)
            *ok = false;
    }
    return int(out - first);
}

} // namespace

// Without a "#" there is no escape, and the text is returned as it is. ok may be null; it becomes
// false at a single "#" that belongs to no reference, but the text is decoded to its end all the
// same.
QString decodeDataText(const QString &text, bool *ok)
{
    if (ok)
        *ok = true;
    const int n = text.size();
    if (findCodeUnitEqual(text.utf16(), 0, n, hashUnit) == n)
        return text;
    QString result(n, Qt::Uninitialized);
    result.truncate(decodeDataUnits(text.constData(), n, result.data(), ok));
    return result;
}

QString &decodeDataTextInPlace(QString &text, bool *ok)
{
    if (ok)
        *ok = true;
    const int n = text.size();
    if (findCodeUnitEqual(text.utf16(), 0, n, hashUnit) == n)
        return text;
    // data() detaches the string, so copies that shared its content keep their escaped text.
    QChar *units = text.data();
    text.truncate(decodeDataUnits(units, n, units, ok));
    return text;
}

namespace {

// Padded with zeros to eight hex digits, because storedCrc expects a line of fixed length: 0x1A2B
// is written as "00001a2b".
QString crcLineOf(quint32 crc)
{
    return QLatin1String(crcKey) + QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0'));
}

} // namespace

QString crcLineFor(const QByteArray &bytes)
{
    return crcLineOf(crc32(bytes.constData(), bytes.size()));
}

// The target is held by reference and must outlive this device. With summing off the bytes just
// pass through and checksumSoFar answers false, which makes writeCrcLine read the device back
// instead.
ChecksummingDevice::ChecksummingDevice(QIODevice &target, bool summing) : m_target(target), m_summing(summing) {}

bool ChecksummingDevice::checksumSoFar(quint32 *crc) const
{
    *crc = m_crc;
    return m_summing && !m_failed;
}

qint64 ChecksummingDevice::readData(char *data, qint64 maxSize)
{
    Q_UNUSED(data)
    Q_UNUSED(maxSize)
    return -1;
}

qint64 ChecksummingDevice::writeData(const char *data, qint64 length)
{
    if (m_failed)
        return -1;
    // The bytes are summed while they are still in the cache.
    if (m_target.write(data, length) != length) {
        // A short write counts as a failure and lasts: later writes are refused, because the sum
        // would no longer match what the target holds.
        m_failed = true;
        return -1;
    }
    // The sum continues from the previous one, so writing in pieces gives the same CRC as writing
    // everything at once.
    if (m_summing)
        m_crc = crc32(data, length, m_crc);
    return length;
}

// Reads the CRC from the last bytes of the data. hasLine becomes true as soon as the key is found,
// so a caller can tell a damaged CRC line from a missing one.
bool storedCrc(const char *tail, int size, quint32 *stored, bool *hasLine)
{
    if (hasLine)
        *hasLine = false;
    if (size < crcLineLength || qstrncmp(tail, crcKey, uint(qstrlen(crcKey))) != 0)
        return false;
    if (hasLine)
        *hasLine = true;
    const QByteArray digits(tail + qstrlen(crcKey), crcLineLength - int(qstrlen(crcKey)));
    // Checked digit by digit, since toUInt would also accept blanks or a "0x" prefix.
    for (const char d : digits) {
        if (!isHexDigit(d))
            return false;
    }
    bool ok = false;
    *stored = digits.toUInt(&ok, 16);
    return ok;
}

// Compares the CRC line at the very end with the sum of the bytes before it. Data shorter than
// such a line has an empty body, and storedCrc turns it down.
bool checkCrcBytes(const QByteArray &bytes, bool *hasLine)
{
    const int bodyLength = qMax(bytes.size() - crcLineLength, 0);
    quint32 stored = 0;
    if (!storedCrc(bytes.constData() + bodyLength, bytes.size() - bodyLength, &stored, hasLine))
        return false;
    if (crc32(bytes.constData(), bodyLength) == stored)
        return true;
    // Second try for data whose line feeds became CR LF after the sum was taken: the CRC is
    // compared again with the carriage returns left out. The body is a view into bytes, not a
    // copy.
    const QByteArray body = QByteArray::fromRawData(bytes.constData(), bodyLength);
    if (!body.contains('\r'))
        return false;
    QByteArray withoutCR = body;
    // The replacement gives withoutCR memory of its own, so wiping it below leaves the caller's
    // bytes alone.
    withoutCR.replace("\r", "");
    const bool matches = crc32(withoutCR.constData(), withoutCR.size()) == stored;
    // The bytes may be the plaintext of an encrypted branch.
    wipeBytes(withoutCR);
    return matches;
}

// Returns 0 when the line was written, 1 when the stream could not write, and -1 when there was
// nothing to sum or no way to sum it. Failures with -1 are shown to the user here.
int writeCrcLine(QTextStream &stream)
{
    QString line;
    QByteArray bytes;
    if (QIODevice *device = stream.device()) {
        // The line feed goes out before the sum is taken, so the CRC covers it.
        if (streamHasData(stream))
            stream << lineFeed;
        // Text still held by the stream would be missing from the running sum, from the device's
        // position and from the bytes read back.
        stream.flush();
        // A device that refuses the bytes is the caller's write error to report.
        if (stream.status() == QTextStream::WriteFailed)
            return 1;
        // A device that sums as it is written spares reading everything back; the cast gives null
        // for other devices.
        const auto *running = dynamic_cast<const RunningChecksum *>(device);
        quint32 crc = 0;
        if (running && running->checksumSoFar(&crc)) {
            // An empty file has nothing to sum.
            if (device->pos() != 0)
                line = crcLineOf(crc);
        } else {
            // Remembered because summing starts from position 0; without the seek back the CRC
            // line could land in the middle of the data.
            const qint64 end = device->pos();
            if (!device->isReadable() || device->isSequential() || !device->seek(0)) {
                showError(trDocument("Programmer error.Cannot add CRC string"));
            } else {
                bytes = deviceBytes(device);
                device->seek(end);
            }
        }
    } else if (const QString *string = stream.string()) {
        stream.flush();
        // Text in a string is summed as UTF-8 whatever the stream's codec, and checkCrcLine does
        // the same.
        bytes = string->toUtf8();
    }
    if (!bytes.isEmpty()) {
        line = crcLineFor(bytes);
        // A buffer's bytes are shared: let go of them, or taking the line copies the whole text.
        bytes.clear();
    }
    if (line.isEmpty()) {
        showError(trDocument("Error when add CRC string"));
        return -1;
    }
    stream << line;
    stream.flush();
    return stream.status() == QTextStream::WriteFailed ? 1 : 0;
}

// The device is read from its start and its position is not put back, so a caller that reads on
// must seek first.
bool checkCrcLine(QTextStream &stream, bool *hasLine)
{
    if (hasLine)
        *hasLine = false;
    QByteArray bytes;
    if (QIODevice *device = stream.device()) {
        stream.flush();
        if (device->isSequential() || !device->seek(0)) {
            showError(trDocument("Programmer error.Cannot test CRC string"));
            return false;
        }
        bytes = deviceBytes(device);
    } else if (const QString *string = stream.string()) {
        bytes = string->toUtf8();
    }
    return checkCrcBytes(bytes, hasLine);
}

// Writes the text and reports whether it reached the device. WriteReferencesBit is still a
// success: it tells that some characters had to be stored as references.
int writeDataText(QTextStream &stream, QString text, int flags)
{
    if (text.isEmpty())
        return WriteDone;
    QIODevice *device = stream.device();
    // What the stream held before goes out first, so that `before` is where this text begins.
    stream.flush();
    const qint64 before = device ? device->pos() : 0;
    const int result = bufferDataText(stream, std::move(text), flags);
    stream.flush();
    if (result == WriteErrorBit || stream.status() == QTextStream::WriteFailed)
        return WriteErrorBit;
    // The text was not empty, so a position that did not move means nothing was written. A
    // sequential device has no such position, and the stream's status has to do.
    if (device && !device->isSequential() && device->pos() == before)
        return WriteErrorBit;
    return result;
}

// Leaves the text in the stream's buffer. A device error may show up only at a later flush, so the
// caller has to check the status after that.
int bufferDataText(QTextStream &stream, QString text, int flags)
{
    const int result = escapeForCodec(stream.codec(), text, flags) ? WriteReferencesBit : WriteDone;
    if (text.isEmpty())
        return result;
    stream << text;
    return stream.status() == QTextStream::WriteFailed ? WriteErrorBit : result;
}

namespace {

// Bytes held before the sink hands them to the device: small enough to stay
// in the cache for the CRC on their way.
const int sinkChunk = 256 * 1024;

// Appends units as UTF-8 to out (room for three bytes a unit, six for a
// doubled "#" reserved); the number of bytes, or -1 at a lone surrogate.
int encodeUtf8(const ushort *units, int size, bool doubleHashes, uchar *out)
{
    uchar *const first = out;
    int i = 0;
    while (i < size) {
#if defined(__SSE2__)
        // Eight ASCII units at a time, while no "#" is to be doubled.
        if (size - i >= 8) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
            // Finds units from 0x80 to 0x7FFF. The comparison is signed, so units from 0x8000 up
            // look negative and are caught by the next line.
            const __m128i nonAscii = _mm_cmpgt_epi16(_mm_and_si128(block, _mm_set1_epi16(short(0xFF80))),
                                                     _mm_setzero_si128());
            const __m128i wide = _mm_or_si128(nonAscii, _mm_cmplt_epi16(block, _mm_setzero_si128()));
            const __m128i hashes = doubleHashes ? _mm_cmpeq_epi16(block, _mm_set1_epi16('#')) : _mm_setzero_si128();
            // The mask has two bits per unit, so half its trailing zeros is the number of plain
            // units: with "ab#" at the front there are 4, which gives 2.
            const unsigned special = unsigned(_mm_movemask_epi8(_mm_or_si128(wide, hashes)));
            // The plain ASCII units before the first other one are stored
            // at once; the bytes stored after them are written over next.
            const int plain = special == 0 ? 8 : int(qCountTrailingZeroBits(special)) / 2;
            if (plain > 0) {
                // Eight bytes are written whatever `plain` is; they fit, because at least eight
                // units are left and each has room for three bytes.
                _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(block, block));
                out += plain;
                i += plain;
                continue;
            }
        }
#endif
        const uint unit = units[i];
        if (unit < 0x80) {
            *out++ = uchar(unit);
            if (unit == '#' && doubleHashes)
                *out++ = '#';
            ++i;
            continue;
        }
        // Other characters come in words: they are taken one by one up to the next ASCII one.
        for (uint other = unit; other >= 0x80; other = units[i]) {
            // Two bytes: 0xE9 becomes C3 A9.
            if (other < 0x800) {
                *out++ = uchar(0xC0 | (other >> 6));
                *out++ = uchar(0x80 | (other & 0x3F));
                ++i;
            } else if (!QChar::isSurrogate(other)) {
                *out++ = uchar(0xE0 | (other >> 12));
                *out++ = uchar(0x80 | ((other >> 6) & 0x3F));
                *out++ = uchar(0x80 | (other & 0x3F));
                ++i;
            } else {
                if (!QChar::isHighSurrogate(other) || i + 1 >= size || !QChar::isLowSurrogate(units[i + 1]))
                    return -1;
                // A pair gives four bytes for two units, within the six reserved for them.
                const uint code = QChar::surrogateToUcs4(ushort(other), units[i + 1]);
                *out++ = uchar(0xF0 | (code >> 18));
                *out++ = uchar(0x80 | ((code >> 12) & 0x3F));
                *out++ = uchar(0x80 | ((code >> 6) & 0x3F));
                *out++ = uchar(0x80 | (code & 0x3F));
                i += 2;
            }
            // Has to be tested here, because the loop's step reads units[i] before its condition
            // is checked.
            if (i >= size)
                break;
        }
    }
    return int(out - first);
}

} // namespace

Utf8DataSink::Utf8DataSink(QTextStream &stream) : m_stream(stream)
{
    // The room beyond sinkChunk lets a short text be added to a nearly full chunk without growing
    // the buffer.
    m_bytes.resize(sinkChunk + 4096);
}

// To be asked before a sink is used: its UTF-8 bytes bypass the stream's codec, so the stream must
// have a device, use UTF-8 and have no byte order mark to write.
bool Utf8DataSink::serves(QTextStream &stream)
{
    return stream.device() && !stream.generateByteOrderMark() && isUtf8(stream.codec());
}

// False means that the text was not taken, at a lone surrogate or when it is too large. m_used is
// then unchanged, so nothing of it will be written and the caller has to write it another way.
bool Utf8DataSink::append(const QString &text, bool doubleHashes)
{
    const int size = text.size();
    if (size == 0)
        return true;
    // Three bytes for any unit, and two for a "#" that is doubled.
    const qint64 needed = m_used + qint64(size) * 3 + 16;
    // Counted in 64 bits, so the tripled size cannot overflow. The buffer at least doubles when it
    // grows, up to half the int range, which keeps many small appends cheap.
    if (needed > std::numeric_limits<int>::max() / 2)
        return false;
    if (needed > m_bytes.size())
        m_bytes.resize(int(qMin(qMax(needed, qint64(m_bytes.size()) * 2), qint64(std::numeric_limits<int>::max() / 2))));
    // The pointer is taken after the resize, which may have moved the buffer.
    const int written =
        encodeUtf8(text.utf16(), size, doubleHashes, reinterpret_cast<uchar *>(m_bytes.data()) + m_used);
    if (written < 0)
        return false;
    m_used += written;
    // A failure to write is not returned here; it stays in m_failed, and later calls of flush
    // answer false.
    flushWhenFull();
    return true;
}

void Utf8DataSink::appendLineFeed()
{
    // Makes room but does not hand anything over, even when the chunk is full; the next append or
    // flush does that.
    if (m_used + 1 > m_bytes.size())
        m_bytes.resize(m_bytes.size() * 2);
    m_bytes[m_used++] = '\n';
}

void Utf8DataSink::flushWhenFull()
{
    if (m_used >= sinkChunk)
        flush();
}

// Has to be called after the last append, or the remaining bytes stay in the buffer.
bool Utf8DataSink::flush()
{
    if (m_failed)
        return false;
    if (m_used == 0)
        return true;
    // What the stream holds comes first.
    m_stream.flush();
    QIODevice *device = m_stream.device();
    // The bytes go straight to the device, not through the stream. After a failed or short write
    // nothing more is sent, since repeating the chunk could store part of it twice.
    if (m_stream.status() == QTextStream::WriteFailed || !device
        || device->write(m_bytes.constData(), m_used) != m_used) {
        m_failed = true;
        return false;
    }
    m_handedOver = true;
    m_used = 0;
    return true;
}
