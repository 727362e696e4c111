/*
 * Converts texts, numbers, points, fonts and dates to and from their text forms, and helps with
 * temporary files, paths, widgets and key codes. Most functions stand alone, but there are a few
 * chains: pairs and fonts are read through parseInt, which reports progress by the position it
 * returns, the rounding functions end in clampToInt, and temporary file names come from
 * randomNumber. The generator's state and its seeded flag are the only data kept between calls.
 * Readers answer malformed input with a default or empty value instead of an error.
 */
#include "textutils.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QTextStream>
#include <QThread>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

const QChar blank = QLatin1Char(' ');
const QChar lineFeed = QLatin1Char('\n');
const QChar carriageReturn = QLatin1Char('\r');
const QChar tab = QLatin1Char('\t');
const QChar noBreakSpace = QChar(0x00A0);
const QChar quote = QLatin1Char('"');

// Seven leaves one character between two ellipses of three, so the lengths elideAround computes,
// limit - 6 and limit - 3, stay positive.
const int minElideLength = 7;
const QString ellipsis = QStringLiteral("...");

const int uniqueTempFileTries = 100;
const QString tempFileExtension = QStringLiteral("txt");

// Lies above 0xFFFFFF, outside the range of keys that layoutIndependentKey tries to translate.
const int nullKeyEventKey = 0x1FFFFFF;

#ifdef Q_OS_LINUX
// X11 and Wayland give a key's place on the keyboard as its XKB keycode (the
// evdev code plus 8), whatever the layout. The letters and digits of the US
// layout by keycode from 10 on; a blank where a key is none of them.
const quint32 firstLatinScanCode = 10;
const char latinKeysByScanCode[] = "1234567890    QWERTYUIOP    ASDFGHJKL     ZXCVBNM";

int latinKeyAtScanCode(quint32 scanCode)
{
    // The literal's closing zero counts in sizeof, hence the - 1. Codes below 10 are refused first
    // because the unsigned subtraction would wrap.
    if (scanCode < firstLatinScanCode || scanCode - firstLatinScanCode >= sizeof(latinKeysByScanCode) - 1)
        return 0;
    const char key = latinKeysByScanCode[scanCode - firstLatinScanCode];
    return key == ' ' ? 0 : key;
}
#endif

// Saturates instead of overflowing: callers hand in sizes and coordinates
// computed from scale factors, and a NaN must not become garbage.
int clampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Casting an out-of-range double to int is undefined in C++, so both ends are caught before
    // the cast. The cast drops the fraction, which is why the callers round or floor first.
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

bool isParsedDigit(QChar c)
{
    const ushort code = c.unicode();
    if (code < 128)
        return code >= '0' && code <= '9';
    return c.isDigit();
}

// Two numbers separated by one comma and nothing else, as pointToText writes them.
bool parsePair(const QString &text, int &first, int &second)
{
    // For "12,34" the first parse stops at 2, on the comma, and the second runs from 3 to 5, the
    // text's size. The results go through a and b so that a failure leaves the caller's values
    // untouched.
    int a = 0;
    int b = 0;
    int pos = parseInt(text, &a, 0);
    if (pos == 0 || pos >= text.size() || text.at(pos) != QLatin1Char(','))
        return false;
    const int secondStart = pos + 1;
    pos = parseInt(text, &b, secondStart);
    if (pos == secondStart || pos != text.size())
        return false;
    first = a;
    second = b;
    return true;
}

// State of a linear congruential generator, seeded from the time of day on the first call of
// randomNumber.
quint32 randomState = 0;
bool randomSeeded = false;

quint32 millisecondsSinceMidnight()
{
    const QTime now = QTime::currentTime();
    return quint32(now.hour()) * 3600000u + quint32(now.minute()) * 60000u
           + quint32(now.second()) * 1000u + quint32(now.msec());
}

} // namespace

// Text and lines

QString &tabsToBlanks(QString &text)
{
    text.replace(tab, blank);
    return text;
}

// Removing the carriage returns first makes a CR LF pair one blank; a lone carriage return
// vanishes without leaving a blank.
QString &lineBreaksToBlanks(QString &text)
{
    text.remove(carriageReturn);
    text.replace(lineFeed, blank);
    return text;
}

// Drops one final line feed at most: "a\r\n\r\n" becomes "a\n".
QString &removeCRAndFinalLF(QString &text)
{
    text.remove(carriageReturn);
    if (text.endsWith(lineFeed))
        text.chop(1);
    return text;
}

// Expects bare line feeds. On Windows a pair already in the text would get a second carriage
// return.
QString &toNativeLineEnds(QString &text)
{
#ifdef Q_OS_WIN
    text.replace(lineFeed, QStringLiteral("\r\n"));
#endif
    return text;
}

QString &appendLineFeed(QString &text)
{
    text.append(lineFeed);
    return text;
}

QString &removeTrailingLineFeeds(QString &text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1) == lineFeed)
        --end;
    text.truncate(end);
    return text;
}

// Tabs and line feeds are in the range 1 to 31 and become blanks too, while a zero character
// stays. Each is replaced one for one, so length and positions hold.
QString scrubControlChars(const QString &text)
{
    QString result = text;
    QChar *data = result.data();
    for (int i = 0, n = result.size(); i < n; ++i) {
        const ushort code = data[i].unicode();
        if (code >= 1 && code <= 31)
            data[i] = blank;
    }
    return result;
}

QStringList splitLines(const QString &text)
{
    // A final line feed ends the last line and does not open a new one, so the empty piece after
    // it is dropped: "a\n" gives one line, "a\n\n" two. Splitting an empty text also yields one
    // empty piece, and removing it gives an empty list.
    QStringList lines = text.split(lineFeed);
    if (text.isEmpty() || text.endsWith(lineFeed))
        lines.removeLast();
    return lines;
}

// Compares whole lines, case included, and counts from 0. Unlike in splitLines, the empty piece
// after a final line feed counts: an empty line is found in "a\nb\n" at index 2.
int lineIndexOf(const QString &text, const QString &line)
{
    int index = 0;
    int start = 0;
    for (;;) {
        int end = text.indexOf(lineFeed, start);
        if (end < 0)
            end = text.size();
        if (end - start == line.size() && text.midRef(start, end - start) == line)
            return index;
        if (end == text.size())
            return -1;
        start = end + 1;
        ++index;
    }
}

int lineStartOffset(const QString &text, int lineNumber, int base)
{
    int start = 0;
    for (int i = 0; i < lineNumber; ++i) {
        const int lf = text.indexOf(lineFeed, start);
        if (lf < 0)
            return text.size() - 1;
        start = lf + 1;
    }
    return base + start;
}

QPoint lineAndColumnAt(const QString &text, int position, bool countTabs)
{
    // The position may equal the text's size, which is the place after the last character;
    // anything beyond either end is clamped. In "a\tb\tc" position 4 gives x = 4, or x = 2 with
    // countTabs.
    const int pos = qBound(0, position, text.size());
    int y = 0;
    int lineStart = 0;
    for (int i = 0; i < pos; ++i) {
        if (text.at(i) == lineFeed) {
            ++y;
            lineStart = i + 1;
        }
    }
    if (!countTabs)
        return QPoint(pos - lineStart, y);
    int tabs = 0;
    for (int i = lineStart; i < pos; ++i) {
        if (text.at(i) == tab)
            ++tabs;
    }
    return QPoint(tabs, y);
}

bool isBlankChar(QChar c, bool lineFeedToo)
{
    return c == blank || c == noBreakSpace || c == tab || (lineFeedToo && c == lineFeed);
}

// An empty text counts as blank.
bool isBlankText(const QString &text)
{
    for (const QChar c : text) {
        if (!isBlankChar(c, true))
            return false;
    }
    return true;
}

QString zeroFillBlanks(const QString &text, const QString &separators)
{
    QString result = text;
    QChar *data = result.data();
    const int n = result.size();
    if (separators.isEmpty()) {
        for (int i = 0; i < n; ++i) {
            if (data[i] == blank)
                data[i] = QLatin1Char('0');
        }
        return result;
    }
    // A separator starts filling, and the first character that is neither separator nor blank ends
    // it, so blanks elsewhere survive. With ".:" as separators "1. 5: 7" becomes "1.05:07".
    bool fill = false;
    for (int i = 0; i < n; ++i) {
        if (separators.contains(data[i]))
            fill = true;
        else if (data[i] == blank) {
            if (fill)
                data[i] = QLatin1Char('0');
        } else
            fill = false;
    }
    return result;
}

// Replaces the first "%s" only, so a "%s" inside the inserted text stays as it is. Without a
// placeholder the format comes back unchanged.
QString fillPercentS(const QString &format, const QString &text)
{
    QString result = format;
    const int at = result.indexOf(QLatin1String("%s"));
    if (at >= 0)
        result.replace(at, 2, text);
    return result;
}

QString fillPercentI(const QString &format, int number)
{
    QString result = format;
    const int at = result.indexOf(QLatin1String("%i"));
    if (at >= 0)
        result.replace(at, 2, QString::number(number));
    return result;
}

bool matchesAt(const QString &text, const QString &what, int position)
{
    // This test keeps the compared piece inside the text. An empty what matches at every position
    // from 0 to the text's size.
    if (position < 0 || position > text.size() - what.size())
        return false;
    return text.midRef(position, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

QString elideAround(const QString &text, int position, int maxLength, bool withinTabs)
{
    if (text.isEmpty())
        return QString();
    const int length = text.size();
    const int limit = qMax(maxLength, minElideLength);
    const int pos = qBound(0, position, length - 1);

    QString result;
    // Follows the wanted character through the cuts, so that the tab search below starts at the
    // right place in the shortened text.
    int posInResult = pos;
    if (length < limit) {
        result = text;
    } else {
        // Half the limit plus the ellipsis decides which end is near. With limit 40, length 100
        // and position 50, half is 21 and start 29; 34 characters are kept between two ellipses,
        // 40 in all, and the position moves to 24.
        const int half = (limit + 3) / 2;
        const int start = pos - half;
        if (start < 0) {
            result = text.left(limit - 3) + ellipsis;
        } else if (pos + half >= length) {
            // Near the end only the front is cut. With limit 40, length 100 and position 90, from
            // is 63 and the position becomes 90 - 63 + 3 = 30.
            const int from = length - (limit - 3);
            result = ellipsis + text.mid(from);
            posInResult = pos - from + ellipsis.size();
        } else {
            result = ellipsis + text.mid(start, limit - 6) + ellipsis;
            posInResult = pos - start + ellipsis.size();
        }
    }
    if (!withinTabs)
        return result;

    posInResult = qBound(0, posInResult, result.size());
    // Narrows the result to the piece between the tabs around the position. A tab at the position
    // itself ends the piece, since it is cut off before the search runs backwards.
    const int nextTab = result.indexOf(tab, posInResult);
    if (nextTab >= 0)
        result.truncate(nextTab);
    // Truncating may have left the position past the end or the result empty; with size 0 the loop
    // starts at -1 and does nothing.
    for (int i = qMin(posInResult, result.size() - 1); i >= 0; --i) {
        if (result.at(i) == tab) {
            result.remove(0, i + 1);
            break;
        }
    }
    return result;
}

QString textFromUtf8(const char *utf8)
{
    if (!utf8)
        return QString();
    return QString::fromUtf8(utf8);
}

// Without an opening quote the position stays put, which tells that case from an empty quoted
// text, where it moves on by 2.
QString readQuotedText(const QString &text, int &position)
{
    if (position < 0 || position >= text.size() || text.at(position) != quote)
        return QString();
    QString value;
    const int n = text.size();
    int i = position + 1;
    int pieceStart = i;
    while (i < n) {
        if (text.at(i) != quote) {
            ++i;
            continue;
        }
        value += text.midRef(pieceStart, i - pieceStart);
        // A doubled quote stands for one quote in the value. The text "a""b", outer quotes
        // included, gives a"b and leaves the position at 6.
        if (i + 1 < n && text.at(i + 1) == quote) {
            value += quote;
            i += 2;
            pieceStart = i;
            continue;
        }
        position = i + 1;
        return value;
    }
    position = -1;
    return QString();
}

// An empty list becomes an empty text, not "()".
QString intListToText(const QList<int> &list)
{
    if (list.isEmpty())
        return QString();
    QString result = QStringLiteral("(");
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0)
            result += QLatin1Char(',');
        result += QString::number(list.at(i));
    }
    result += QLatin1Char(')');
    return result;
}

QList<int> intListFromText(const QString &text, int &position)
{
    // The position tells the failures apart: it stays when no "(" is there, moves by one when the
    // ")" is missing, and otherwise goes past the ")" even if the contents are bad.
    if (position < 0 || position >= text.size() || text.at(position) != QLatin1Char('('))
        return QList<int>();
    const int close = text.indexOf(QLatin1Char(')'), position + 1);
    if (close < 0) {
        ++position;
        return QList<int>();
    }
    const int innerStart = position + 1;
    position = close + 1;
    if (close == innerStart)
        return QList<int>();
    QList<int> list;
    const QVector<QStringRef> pieces = text.midRef(innerStart, close - innerStart).split(QLatin1Char(','));
    list.reserve(pieces.size());
    for (const QStringRef &piece : pieces) {
        bool ok = false;
        const int value = piece.toInt(&ok);
        // One bad piece voids the whole list, so "(1,,2)" gives an empty list and no partial one.
        if (!ok)
            return QList<int>();
        list.append(value);
    }
    return list;
}

// Numbers

int parseInt(const QString &text, int *out, int position)
{
    // Accepts an optional minus and a run of digits, with no leading blanks or plus sign. When
    // nothing is read, out is not written, so the caller's default survives.
    const int n = text.size();
    if (position < 0 || position >= n)
        return position;
    int i = position;
    if (text.at(i) == QLatin1Char('-'))
        ++i;
    const int digitsStart = i;
    while (i < n && isParsedDigit(text.at(i)))
        ++i;
    if (i == digitsStart)
        return position;
    if (out) {
        // Converting with the sign keeps the most negative int readable.
        bool ok = false;
        // A number too large for int stores 0, yet the position still moves past its digits.
        const int value = text.midRef(position, i - position).toInt(&ok, 10);
        *out = ok ? value : 0;
    }
    return i;
}

int parseIntAfterBlanks(const QString &text, int *out, int position)
{
    int i = qMax(position, 0);
    while (i < text.size() && (text.at(i) == blank || text.at(i) == tab))
        ++i;
    const int end = parseInt(text, out, i);
    // Returns the original position when no number follows, so the skipped blanks are not
    // consumed.
    return end == i ? position : end;
}

QString groupedNumberText(qint64 n)
{
    const bool negative = n < 0;
    // Negating in unsigned arithmetic also works for the lowest qint64, whose positive counterpart
    // does not fit the signed type.
    quint64 rest = negative ? quint64(0) - quint64(n) : quint64(n);
    const int groups = 4;
    QString result = QString::number(rest % 1000).rightJustified(3, QLatin1Char('0'));
    rest /= 1000;
    // Groups are padded to three digits and joined from the right: 1234567 first becomes "001 234
    // 567". After four groups the remaining higher digits go in front as one block.
    for (int g = 1; g < groups && rest != 0; ++g) {
        result.prepend(QString::number(rest % 1000).rightJustified(3, QLatin1Char('0')) + blank);
        rest /= 1000;
    }
    if (rest != 0)
        result.prepend(QString::number(rest) + blank);
    // Strips the padding of the first group but keeps the last character, so 0 comes out as "0"
    // and not as an empty text.
    int zeros = 0;
    while (zeros < result.size() - 1 && result.at(zeros) == QLatin1Char('0'))
        ++zeros;
    result.remove(0, zeros);
    if (negative)
        result.prepend(QLatin1Char('-'));
    return result;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundToInt(double value)
{
    return clampToInt(std::round(value));
}

int roundFloatToInt(float value)
{
    return clampToInt(double(std::round(value)));
}

// Goes down for negative values too, where a plain cast would go toward zero: -2.5 gives -3, not
// -2.
int floorToInt(double value)
{
    return clampToInt(std::floor(value));
}

int floorFloatToInt(float value)
{
    return clampToInt(double(std::floor(value)));
}

int minOf(int a, int b)
{
    return a < b ? a : b;
}

int maxOf(int a, int b)
{
    return a > b ? a : b;
}

unsigned randomNumber(unsigned seed)
{
    if (!randomSeeded) {
        randomState = millisecondsSinceMidnight();
        randomSeeded = true;
    }
    // A nonzero seed restarts the sequence, 0 continues it. The full 32 bits are kept as state and
    // only the result is reduced to eight digits: seed 1 makes the state 1103527590 and returns
    // 3527590.
    const quint32 from = seed != 0 ? quint32(seed) : randomState;
    randomState = from * 1103515245u + 12345u;
    return randomState % 100000000u;
}

QString randomFileName(const QString &extension)
{
    // The number is below 100000000, so padding to 8 gives names of equal length.
    return QStringLiteral("%1.%2").arg(randomNumber(0), 8, 10, QLatin1Char('0')).arg(extension);
}

// Points, sizes, fonts and dates

QString pointToText(int x, int y)
{
    return QStringLiteral("%1,%2").arg(x).arg(y);
}

QString sizeToText(int width, int height)
{
    return pointToText(width, height);
}

// A malformed text gives 0,0, which looks the same as a stored "0,0".
QPoint pointFromText(const QString &text)
{
    int x = 0;
    int y = 0;
    if (!parsePair(text, x, y))
        return QPoint(0, 0);
    return QPoint(x, y);
}

// A malformed text gives an invalid QSize, which callers can tell from a stored "0,0".
QSize sizeFromText(const QString &text)
{
    int width = 0;
    int height = 0;
    if (!parsePair(text, width, height))
        return QSize(-1, -1);
    return QSize(width, height);
}

QSize pointToSize(const QPoint &point)
{
    return QSize(point.x(), point.y());
}

QPoint sizeToPoint(const QSize &size)
{
    return QPoint(size.width(), size.height());
}

QString fontToString(const QFont &font)
{
    // The family is inserted last, although it stands first in the text, so that a percent sign
    // followed by a digit in its name is not taken for a placeholder.
    return QStringLiteral("%4|%1,%2,%3")
        .arg(font.pointSize())
        .arg(font.weight())
        .arg(font.style() != QFont::StyleNormal ? 1 : 0)
        .arg(font.family());
}

QFont fontFromString(const QString &text)
{
    // Starts from the application font and overwrites it part by part, so a text that breaks off
    // keeps what was read and takes the rest from that font. A size of -1, which Qt reports for
    // fonts set in pixels, is skipped as well.
    QFont font = QGuiApplication::font();
    const int bar = text.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return font;
    font.setFamily(text.left(bar));
    const QString numbers = text.mid(bar + 1);

    int pointSize = 0;
    int pos = parseInt(numbers, &pointSize, 0);
    if (pos == 0)
        return font;
    // Qt warns about and ignores sizes below 1 and asserts on weights beyond 0..99.
    if (pointSize > 0)
        font.setPointSize(pointSize);

    int weight = 0;
    // Steps over one separator without checking which character it is. Past the end parseInt
    // returns start unchanged, which ends the reading.
    int start = pos + 1;
    pos = parseInt(numbers, &weight, start);
    if (pos == start)
        return font;
    font.setWeight(qBound(0, weight, 99));

    int italic = 0;
    start = pos + 1;
    pos = parseInt(numbers, &italic, start);
    if (pos == start)
        return font;
    font.setStyle(italic != 0 ? QFont::StyleItalic : QFont::StyleNormal);
    return font;
}

int lineHeightTenths(int tenths, const QFont &font)
{
    // Multiplying before dividing keeps the tenths: 15 tenths of a height of 17 is 255 / 10, cut
    // to 25.
    return tenths * QFontMetrics(font).height() / 10;
}

// The day is not padded but the month is, matching the "d.MM" that dateTimeFromText reads. Seconds
// are dropped, so a round trip returns the full minute.
QString dateTimeText(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const QLatin1Char zero('0');
    return QStringLiteral("%1.%2.%3 %4:%5")
        .arg(date.day())
        .arg(date.month(), 2, 10, zero)
        .arg(date.year(), 4, 10, zero)
        .arg(time.hour(), 2, 10, zero)
        .arg(time.minute(), 2, 10, zero);
}

QDateTime dateTimeFromText(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("d.MM.yyyy hh:mm"));
}

// Pads the day to two digits, unlike dateTimeText.
QString dateText(const QDate &date)
{
    const QLatin1Char zero('0');
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, zero)
        .arg(date.month(), 2, 10, zero)
        .arg(date.year());
}

// Files, paths and processes

bool createUniqueTempFile(QFile &file)
{
    if (file.isOpen())
        file.close();
    // Only the folder of the given name is used. The name is replaced on each try, and on success
    // the file is left open under the new one; after a failure it holds the last name tried.
    const QDir folder = QFileInfo(file.fileName()).absoluteDir();
    for (int i = 0; i < uniqueTempFileTries; ++i) {
        file.setFileName(folder.absoluteFilePath(randomFileName(tempFileExtension)));
        // Exclusive creation: an existing file or a planted link with the
        // guessed name is never opened, let alone truncated.
        if (file.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Text))
            return true;
    }
    return false;
}

bool isSamePath(const QString &first, const QString &second)
{
    if (first.isEmpty() || second.isEmpty())
        return false;
    const auto normalised = [](const QString &path) {
        const QFileInfo info(path);
        // The canonical path resolves links but is empty for a file that does not exist; then the
        // cleaned absolute path is compared instead.
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    return normalised(first).compare(normalised(second), fileNameCaseSensitivity()) == 0;
}

QString &toBackslashes(QString &path)
{
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path;
}

bool isFileNameCaseInsensitive()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

Qt::CaseSensitivity fileNameCaseSensitivity()
{
    return isFileNameCaseInsensitive() ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

QString correctPath(const QString &path)
{
#ifdef Q_OS_WIN
    return path;
#else
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "C:", "C:/..." and "C:\..." name a Windows drive; its folders live on
    // under the user's home folder.
    const bool drivePrefix = result.size() >= 2 && result.at(0).isLetter() && result.at(0).unicode() < 128
                             && result.at(1) == QLatin1Char(':')
                             && (result.size() == 2 || result.at(2) == QLatin1Char('/'));
    if (!drivePrefix)
        return result;
    QString home = QDir::homePath();
    if (home.endsWith(QLatin1Char('/')))
        home.chop(1);
    // Drops the letter and colon: with home "/home/u", "C:\Data\a.txt" becomes
    // "/home/u/Data/a.txt". Different drive letters therefore share one folder tree.
    return home + result.mid(2);
#endif
}

bool streamHasData(QTextStream &stream)
{
    QIODevice *device = stream.device();
    if (!device)
        return false;
    // Written text may still sit in the stream's buffer while the device is at 0, so it is flushed
    // before the position is judged.
    if (device->pos() == 0)
        stream.flush();
    return device->pos() > 0;
}

void sleepMs(int milliseconds)
{
    // A negative value cast to unsigned would become an enormous wait.
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

// Windows and widgets

bool isWidgetInside(const QWidget *widget, const QWidget *container)
{
    if (!widget || !container)
        return false;
    // The walk starts at the widget itself, so a widget counts as inside itself, and it goes on
    // through parent windows.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == container)
            return true;
    }
    return false;
}

void raiseAndActivate(QWidget *widget)
{
    if (!widget)
        return;
    // Window managers often ignore the first request; asking twice helps.
    for (int i = 0; i < 2; ++i) {
        // The first pass may restore a minimised window only after asking for activation; the
        // second pass then asks again with the window shown.
        widget->activateWindow();
        if (widget->isMinimized())
            widget->showNormal();
    }
    widget->raise();
}

void setUpdatesEnabledRecursive(QWidget *widget, bool on)
{
    if (!widget)
        return;
    widget->setUpdatesEnabled(on);
    // The search covers all descendants. Each gets its own call because Qt keeps a child that was
    // switched off explicitly off when only its parent is enabled.
    const QList<QWidget *> children = widget->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->setUpdatesEnabled(on);
}

QWidget *nearestDialogOrMainWindow(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    // Starts at the parent, so a dialog yields the window above it, not itself.
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<QDialog *>(w) || qobject_cast<QMainWindow *>(w))
            return w;
    }
    return nullptr;
}

bool belongsToWindow(const QWidget *widget, const QWidget *window)
{
    // The null test matters: a widget without such a window would otherwise match a null window. A
    // window does not belong to itself here.
    return window && nearestDialogOrMainWindow(widget) == window;
}

void drawImageAt(QPaintDevice *device, const QImage &image, int x, int y)
{
    if (!device)
        return;
    QPainter painter(device);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(x, y, image);
}

QRgb rgbWithoutAlpha(QRgb rgb)
{
    // Clears the alpha byte: 0xFF336699 becomes 0x336699.
    return rgb & 0xFFFFFFu;
}

void sortCaseInsensitive(QStringList &list)
{
    list.sort(Qt::CaseInsensitive);
}

int layoutIndependentKey(const QKeyEvent *event)
{
    if (!event)
        return nullKeyEventKey;
    const int key = event->key();
    // Latin-1 keys need no translation, and Qt numbers its special keys such as Escape above
    // 0xFFFFFF.
    if (key < 256 || key > 0xFFFFFF)
        return key;
    // A letter typed in another layout: the native key says which Latin key
    // was pressed, which is what shortcuts are defined with.
    const quint32 native = event->nativeVirtualKey();
    if (native >= '0' && native <= '9')
        return int(native);
    if (native >= 'A' && native <= 'Z')
        return int(native);
    // Qt's letter key codes are the capitals, so small letters are shifted to them.
    if (native >= 'a' && native <= 'z')
        return int(native - 'a' + 'A');
#ifdef Q_OS_LINUX
    // There the native key is the symbol of the active layout (a Cyrillic
    // letter stays Cyrillic), so the key's place tells which Latin key it is.
    if (const int latin = latinKeyAtScanCode(event->nativeScanCode()))
        return latin;
#endif
    return key;
}

bool isTextEditingKey(int key)
{
    // The second range runs over Tab, Backtab, Backspace, Return, Enter, Insert and Delete in Qt's
    // numbering.
    return (key >= 32 && key <= 255) || (key >= Qt::Key_Tab && key <= Qt::Key_Delete);
}
