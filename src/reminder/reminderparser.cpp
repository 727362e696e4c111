// The task language: one forward pass over the text, a line at a time. In
// scheduling mode each valid line becomes a planned task; in one-line mode
// the line fills a TaskRecord for the task editor. Every error is reported
// with its column and its line; some are followed by the syntax of the
// element that failed.

#include "reminder.h"

#include "qmr.h"
#include "reminderclock.h"
#include "textutils.h"

#include <QCoreApplication>

namespace {

// The negated code is the index of the text in errorTexts, so a new code needs its text at the
// matching place. Codes must stay negative: reportParseError() and withHint() tell errors from
// hints and from success by the sign.
enum ParseError {
    errUnknownTask = -1,
    errEqualsExpected = -2,
    errNumberExpected = -3,
    errUnexpectedSymbol = -4,
    errCommentStart = -6,
    errUnknownTag = -7,
    errPositiveExpected = -8,
    errSwitchExpected = -9,
    errDayExpected = -10,
    errMonthExpected = -11,
    errYearExpected = -12,
    errDateInvalid = -13,
    errColonExpected = -14,
    errTimeInvalid = -15,
    errQuoteExpected = -16,
    errStartEndMismatch = -17,
    errStartOffsetMismatch = -18,
    errUnnecessarySymbols = -19,
    errDateAfterWeekly = -20,
    errWeeklyAfterDate = -21,
    errDailyWithDate = -22,
    errDailyWithWeekly = -23,
    errFromWithoutDaily = -24,
    errDateIncomplete = -25,
    errNoDaySelected = -26,
};

// The syntax hints reported after an error, by their positive codes.
enum SyntaxHint {
    hintPeriod = 1,
    hintComment = 2,
    hintOffset = 3,
    hintPopup = 5,
    hintSound = 6,
    hintDate = 7,
    hintEnd = 8,
    hintStart = 9,
    hintMessage = 10,
    hintFrom = 12,
    hintDaily = 13,
};

// The order is fixed by ParseError: errDateInvalid is -13 and its text stands at index 13. The
// texts are only marked here; reportParseError() translates them when it reports.
const char *const errorTexts[] = {
    QT_TRANSLATE_NOOP("Reminder", "No errors found"),
    QT_TRANSLATE_NOOP("Reminder", "Unknown task"),
    QT_TRANSLATE_NOOP("Reminder", "= expected"),
    QT_TRANSLATE_NOOP("Reminder", "Number expected"),
    QT_TRANSLATE_NOOP("Reminder", "Unexpected simbol"),
    QT_TRANSLATE_NOOP("Reminder", "Not found end of comment"),
    QT_TRANSLATE_NOOP("Reminder", "May be not full start of comment"),
    QT_TRANSLATE_NOOP("Reminder", "Unknown tag"),
    QT_TRANSLATE_NOOP("Reminder", "Positive number expected"),
    QT_TRANSLATE_NOOP("Reminder", "'0' or '1' expected"),
    QT_TRANSLATE_NOOP("Reminder", "Day expected"),
    QT_TRANSLATE_NOOP("Reminder", "Month expected"),
    QT_TRANSLATE_NOOP("Reminder", "Year expected"),
    QT_TRANSLATE_NOOP("Reminder", "Date is invalid"),
    QT_TRANSLATE_NOOP("Reminder", "':' expected"),
    QT_TRANSLATE_NOOP("Reminder", "Time is invalid"),
    QT_TRANSLATE_NOOP("Reminder", " \" expected"),
    QT_TRANSLATE_NOOP("Reminder", "Start and end time mismatch"),
    QT_TRANSLATE_NOOP("Reminder", "Start time and offset mismatch"),
    QT_TRANSLATE_NOOP("Reminder", "Unnecessary symbol(s)"),
    QT_TRANSLATE_NOOP("Reminder", "DATE conflict with WEEKLY"),
    QT_TRANSLATE_NOOP("Reminder", "WEEKLY conflict with DATE"),
    QT_TRANSLATE_NOOP("Reminder", "DAILY conflict with DATE"),
    QT_TRANSLATE_NOOP("Reminder", "DAILY conflict with WEEKLY"),
    QT_TRANSLATE_NOOP("Reminder", "Unexpected tag 'FROM'. Must be after DAILY"),
    QT_TRANSLATE_NOOP("Reminder", "Date is incomplete"),
    QT_TRANSLATE_NOOP("Reminder", "Any day isn't selected"),
};
const int errorTextCount = int(sizeof(errorTexts) / sizeof(errorTexts[0]));

// Shown as they stand. Each names the syntax the language really has.
const char *const hintTexts[] = {
    "",
    "period=<positive number> ",
    "//<any text>",
    "offset=<number> ",
    "weekly=<1|2|3|4|5|6|7> ",
    "popup=<0|1> ",
    "sound=<0|1> ",
    "date=<day>[.<month>[.<year>]] ",
    "end=<0-23>:<0-59> ",
    "start=<0-23>:<0-59> ",
    "\"<any text>\"",
    "<0-23>:<0-59> ",
    "from=<day>.<month>.<year> ",
    "daily=<number> ",
    "", "", "", "", "", "",
};
// Bounds the lookup in reportParseError(); a code outside the table gives an empty text, not a
// read past the end.
const int hintTextCount = int(sizeof(hintTexts) / sizeof(hintTexts[0]));

const QChar lineFeed = QLatin1Char('\n');
const QChar quote = QLatin1Char('"');
const QChar slash = QLatin1Char('/');
const QChar dot = QLatin1Char('.');

// Numbers beyond this read as this: no field of the language needs more, and
// the planning arithmetic stays far from overflow.
const int numberLimit = 999999999;
// In minutes, as the offset is added to the start time in minutes.
const int maxOffset = 999;
// Applies to the editor's record only; a planned task keeps the number as it was read.
const int maxDailyPeriodOfRecord = 365;

bool startsTaskDigit(QChar c)
{
    return c.isDigit();
}

int minutesOf(const QTime &time)
{
    return time.hour() * 60 + time.minute();
}

// Weekly days in the editor's record: its own mode, or every workday.
bool recordIsWeekly(const TaskRecord &record)
{
    return record.dateMode == DateModeWeekly || (record.dateMode == DateModeEveryDay && record.workdays);
}

// The date a date= tag names, read from the base for the parts not written.
// A day alone moves on to the next month that has it; a day and a month to
// the next year that has them (a 29 February to the next leap year).
QDate searchTaskDate(int day, int month, int year, const QDate &base)
{
    // Month 0 and year 0 mean that the part was not written. The first candidate is returned even
    // when it lies before the base; only a date that does not exist is moved on.
    const int baseMonth = month != 0 ? month : base.month();
    const int baseYear = year != 0 ? year : base.year();
    QDate date(baseYear, baseMonth, day);
    if (date.isValid() || year != 0)
        return date;
    if (month == 0) {
        // Starts from the first of the month, which exists in each month. For day 31 and a base in
        // April this gives May, and 31 May is the result.
        const QDate next = QDate(baseYear, baseMonth, 1).addMonths(1);
        date = QDate(next.year(), next.month(), day);
        if (date.isValid())
            return date;
        // Of two neighbouring months at least one has 31 days, so only a day such as 0 or 32 gets
        // here, and the invalid result makes the caller report an error.
        return QDate(baseYear + 1, baseMonth, day);
    }
    // Eight years bridge the longest gap between leap years: with a base in 2097 a 29 February is
    // found in 2104, because 2100 is not a leap year. A date such as 31 April runs through the
    // loop and ends as invalid.
    for (int years = 1; years <= 8; ++years) {
        date = QDate(baseYear + years, baseMonth, day);
        if (date.isValid())
            return date;
    }
    return QDate();
}

} // namespace

// The result is 0 when no line failed, else the code of the last line that did; m_errorText
// collects the messages of all of them. A bad line does not stop the pass, so the valid lines
// around it still take effect. Without a record the tasks already planned are marked stale first
// and removed after the pass.
int Reminder::parseScheduler(TaskRecord *record)
{
    debugTrace(QStringLiteral("parse sheduler"));
    m_errorText.clear();
    // A text pasted from elsewhere may end its lines with CR LF, or CR alone.
    m_parseBuffer.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Comes after the CR LF pairs, or each pair would turn into two line feeds.
    m_parseBuffer.replace(QLatin1Char('\r'), lineFeed);
    // The closing line feed is what lets the parsers read at(pos) without a bounds check: scans
    // over digits, messages and tags stop there at the latest. The last line needs it as much as
    // the others.
    if (!m_parseBuffer.endsWith(lineFeed))
        m_parseBuffer += lineFeed;
    if (record) {
        record->reset();
    } else {
        // A counter, lowered again at the end of the pass. A return added in between would leave
        // it raised.
        ++m_busy;
        refreshNow();
        for (ReminderNode *node = m_head->next; node; node = node->next)
            node->stale = true;
    }

    int result = 0;
    int pos = 0;
    // Taken once, as the buffer keeps its length from here on.
    const int size = m_parseBuffer.size();
    while (pos < size) {
        // The first character alone decides the kind of line. Blanks are not skipped here, so an
        // indented line is reported as an unknown task.
        const QChar c = m_parseBuffer.at(pos);
        if (c == lineFeed) {
            ++pos;
            continue;
        }
        const int lineStart = pos;
        int lineResult = 0;
        if (c == slash)
            lineResult = parseComment(pos);
        else if (c == QLatin1Char('p') || c == QLatin1Char('P'))
            lineResult = parsePeriodicTask(pos, record);
        else if (startsTaskDigit(c))
            lineResult = parseAlarmTask(pos, record);
        else
            lineResult = reportParseError(errUnknownTask, pos);
        if (lineResult != 0)
            result = lineResult;
        // Whatever a line left unread is skipped with it.
        if (lineResult != 0 || pos <= lineStart || m_parseBuffer.at(pos) != lineFeed)
            skipToLineEnd(pos);
    }

    if (!record) {
        ReminderNode *previous = m_head.get();
        // After a removal, previous stays where it is, because its new successor has not been
        // tested yet. The head itself is neither marked nor tested, so it can serve as the
        // predecessor of the first task.
        while (ReminderNode *node = previous->next) {
            if (node->stale) {
                previous->next = node->next;
                delete node;
            } else {
                previous = node;
            }
        }
        --m_busy;
    }
    debugTrace(QStringLiteral("end parse sheduler"));
    return result;
}

// The record must not be null: without one parseScheduler() would run in scheduling mode and mark
// the tasks already planned as stale. Messages stay in m_errorText after the buffer is cleared.
int Reminder::parseTaskLine(const QString &line, TaskRecord *record)
{
    m_parseBuffer = line;
    const int result = parseScheduler(record);
    m_parseBuffer.clear();
    return result;
}

// The sign picks the table: negative codes take a translated error text, positive ones a hint as
// it stands. The code is returned unchanged, so a caller can report and return in one statement.
int Reminder::reportParseError(int code, int position)
{
    QString first;
    if (code < 0 && -code < errorTextCount)
        first = QCoreApplication::translate("Reminder", errorTexts[-code]);
    else if (code > 0 && code < hintTextCount)
        first = QLatin1String(hintTexts[code]);
    // The search starts one character back, so that a position on a line feed still belongs to the
    // line it ends. Position 0 is handled apart, as a start of -1 would make lastIndexOf() search
    // from the end of the text.
    const int lineStart = position > 0 ? m_parseBuffer.lastIndexOf(lineFeed, position - 1) + 1 : 0;
    int lineEnd = m_parseBuffer.indexOf(lineFeed, position);
    if (lineEnd < 0)
        lineEnd = m_parseBuffer.size();
    // Columns count from 0: in "9:75" the hour is at column 0 and the minute at column 2.
    m_errorText += first + tr("\ncolumn %1").arg(position - lineStart) + tr(" in \"")
                   + m_parseBuffer.mid(lineStart, lineEnd - lineStart) + QLatin1String("\"\n");
    return code;
}

// Adds the syntax line to an error already reported. The error points to where reading failed, the
// hint usually to the start of the element. The result is passed on as it came, since the hint's
// own positive code must not replace the error.
int Reminder::withHint(int result, int hint, int position)
{
    if (result < 0)
        reportParseError(hint, position);
    return result;
}

void Reminder::skipToLineEnd(int &pos) const
{
    // Stops on the line feed, not behind it; the loop in parseScheduler() then takes it as an
    // empty line.
    const int end = m_parseBuffer.indexOf(lineFeed, pos);
    pos = end < 0 ? m_parseBuffer.size() : end;
}

void Reminder::skipBlanks(int &pos) const
{
    while (isBlankChar(m_parseBuffer.at(pos)))
        ++pos;
}

// An optional minus and decimal digits of any script, read by their values.
bool Reminder::readNumber(int &pos, int *value) const
{
    // Works on a copy of the position, so that on failure pos and value are untouched and the
    // caller reports the place where the number should have begun.
    int i = pos;
    const bool negative = m_parseBuffer.at(i) == QLatin1Char('-');
    if (negative)
        ++i;
    const int digitsStart = i;
    qint64 number = 0;
    while (m_parseBuffer.at(i).isDigit()) {
        // Once the number is past the limit, further digits are read but not added, which keeps it
        // within 64 bits however long the text is. 12345678901 stops growing at 1234567890 and is
        // cut to 999999999 below.
        if (number <= numberLimit)
            number = number * 10 + m_parseBuffer.at(i).digitValue();
        ++i;
    }
    if (i == digitsStart)
        return false;
    number = qMin<qint64>(number, numberLimit);
    *value = int(negative ? -number : number);
    pos = i;
    return true;
}

// Ignores case and moves pos only on a match. Just the letters of the keyword are compared; a
// longer word is caught by the check for "=" that follows.
int Reminder::matchKeyword(int &pos, TaskKeyword keyword)
{
    const QString word = taskKeyword(keyword);
    if (m_parseBuffer.midRef(pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return reportParseError(errUnknownTag, pos);
    pos += word.size();
    return 0;
}

int Reminder::expectEquals(int &pos)
{
    if (m_parseBuffer.at(pos) != QLatin1Char('='))
        return reportParseError(errEqualsExpected, pos);
    ++pos;
    return 0;
}

// Ends a value: "sound=10" reads the 1 and fails here at the 0. A slash is accepted but left
// unread, so that parseTaskLineBody() can take it as the start of a comment.
int Reminder::expectElementEnd(int &pos)
{
    const QChar c = m_parseBuffer.at(pos);
    if (!isBlankChar(c, true) && c != slash)
        return reportParseError(errUnexpectedSymbol, pos);
    skipBlanks(pos);
    return 0;
}

int Reminder::parseComment(int &pos)
{
    // The next character exists, because a slash cannot be the closing line feed.
    if (m_parseBuffer.at(pos + 1) == slash) {
        skipToLineEnd(pos);
        return 0;
    }
    return withHint(reportParseError(errCommentStart, pos), hintComment, pos);
}

// One digit is enough for either part, so "9:5" is five past nine. readNumber() lets a minus
// through, hence the check against 0 as well.
int Reminder::parseTime(int &pos, int *hour, int *minute)
{
    const int hourPos = pos;
    if (!readNumber(pos, hour))
        return reportParseError(errPositiveExpected, pos);
    if (m_parseBuffer.at(pos) != QLatin1Char(':'))
        return reportParseError(errColonExpected, pos);
    ++pos;
    if (!readNumber(pos, minute))
        return reportParseError(errPositiveExpected, pos);
    // Checked once both parts are read, and reported at the hour even when the minute is the one
    // out of range.
    if (*hour < 0 || *hour > 23 || *minute < 0 || *minute > 59)
        return reportParseError(errTimeInvalid, hourPos);
    return expectElementEnd(pos);
}

// The caller owns the node until finishTaskLine() takes it. The values set here hold for whatever
// the line does not say; its tags overwrite them.
Reminder::ReminderNode *Reminder::newNode() const
{
    auto *node = new ReminderNode;
    node->dueDate = m_currentDate;
    node->anchorDate = m_currentDate;
    node->dueTime = m_currentTime;
    return node;
}

int Reminder::parseAlarmTask(int &pos, TaskRecord *record)
{
    const int lineStart = pos;
    // Exactly one of node and record is set from here on, and the tag parsers choose by that where
    // to store a value.
    ReminderNode *node = record ? nullptr : newNode();
    if (record)
        record->isAlarm = true;
    int hour = 0;
    int minute = 0;
    int result = parseTime(pos, &hour, &minute);
    if (result == 0) {
        if (node)
            node->dueTime = QTime(hour, minute);
        if (record) {
            record->alarmHour = hour;
            record->alarmMinute = minute;
        }
        result = parseTaskLineBody(pos, node, record, false);
    }
    return finishTaskLine(lineStart, pos, node, result);
}

int Reminder::parsePeriodicTask(int &pos, TaskRecord *record)
{
    const int lineStart = pos;
    int period = 1;
    int result = withHint(parseNumberTag(pos, kwPeriod, &period), hintPeriod, lineStart);
    // No node exists yet, so there is nothing to free; parseScheduler() skips the rest of the
    // line.
    if (result != 0)
        return result;

    ReminderNode *node = nullptr;
    if (record) {
        record->isAlarm = false;
        record->period = period;
        // Offset is 0 unless the line says otherwise, whatever the editor showed before.
        record->offset = 0;
    } else {
        node = newNode();
        node->periodSpec = std::make_unique<PeriodSpec>();
        PeriodSpec &spec = *node->periodSpec;
        spec.created = m_currentTime;
        QTime start = m_currentTime;
        // Without start= the task starts at the next full minute: 10:15:20 becomes 10:16, while
        // 10:15:00 stays. QTime wraps at midnight, so 23:59:30 gives 00:00.
        if (start.second() != 0)
            start = start.addSecs(60);
        spec.start = QTime(start.hour(), start.minute());
        spec.period = period;
    }
    result = parseTaskLineBody(pos, node, record, true);
    // The limits can only be compared after the whole line is read, since start=, end= and offset=
    // may come in any order.
    if (result == 0) {
        int first = 0;
        bool hasEnd = false;
        int end = 0;
        if (node) {
            first = minutesOf(node->periodSpec->start) + node->periodSpec->offset;
            hasEnd = node->periodSpec->end.isValid();
            end = minutesOf(node->periodSpec->end);
        } else {
            // A start that was not written counts as midnight here, whereas a node already holds
            // the rounded current time.
            first = (record->startGiven ? record->startHour * 60 + record->startMinute : 0) + record->offset;
            hasEnd = record->endGiven;
            end = record->endHour * 60 + record->endMinute;
        }
        // The end must lie after the first occurrence. With start=8:00 and offset=30 that is
        // minute 510, so end=8:30, also 510, is refused and end=8:31 is accepted.
        if (hasEnd && end <= first)
            result = reportParseError(errStartEndMismatch, pos);
        else if (first < 0)
            result = reportParseError(errStartOffsetMismatch, pos);
    }
    return finishTaskLine(lineStart, pos, node, result);
}

// Takes over the node: a failed line deletes it, a good one passes it to planFirstOccurrence().
// The caller must not use it afterwards. In one-line mode there is no node and only the result
// goes back.
int Reminder::finishTaskLine(int lineStart, int &pos, ReminderNode *node, int result)
{
    if (result != 0)
        skipToLineEnd(pos);
    if (!node)
        return result;
    if (result != 0) {
        delete node;
        return result;
    }
    // On success pos stands on the line feed, so the stored text is the whole line, with its
    // comment but without the line end.
    node->sourceLine = m_parseBuffer.mid(lineStart, pos - lineStart);
    planFirstOccurrence(node);
    return result;
}

int Reminder::parseTaskLineBody(int &pos, ReminderNode *node, TaskRecord *record, bool periodic)
{
    // The letters that can begin a tag in this kind of line. They are needed once the message has
    // been read: after it only blanks and a comment may follow, so a tag or a second message is
    // refused. Tags therefore go before the message, as in 9:30 sound=1 "Call" // note.
    const QString tagLetters = periodic ? QStringLiteral("sedofpw") : QStringLiteral("sdfpw");
    bool messageRead = false;
    while (m_parseBuffer.at(pos) != lineFeed) {
        const int before = pos;
        const QChar c = m_parseBuffer.at(pos);
        const QChar letter = c.toLower();
        if (messageRead && (c == quote || tagLetters.contains(letter)))
            return reportParseError(errUnnecessarySymbols, pos);
        if (isBlankChar(c)) {
            ++pos;
            continue;
        }
        int result = 0;
        // Read only for characters other than the line feed, so one more character is there.
        const QChar second = m_parseBuffer.at(pos + 1).toLower();
        if (c == quote) {
            result = parseMessage(pos, node, record);
            messageRead = true;
        } else if (c == slash) {
            return parseComment(pos);
        } else if (letter == QLatin1Char('s')) {
            // An alarm line has no start=, so there an s can only mean sound=. In a periodic line
            // the second letter decides.
            if (!periodic || second == QLatin1Char('o'))
                result = parseSwitchTag(pos, kwSound, node, record);
            else if (second == QLatin1Char('t'))
                result = parseTimeTag(pos, kwStart, node, record);
            else
                result = reportParseError(errUnknownTag, pos);
        } else if (periodic && letter == QLatin1Char('e')) {
            result = parseTimeTag(pos, kwEnd, node, record);
        } else if (periodic && letter == QLatin1Char('o')) {
            result = parseOffsetTag(pos, node, record);
        } else if (letter == QLatin1Char('d')) {
            const QChar third = m_parseBuffer.at(pos + 2).toLower();
            if (second == QLatin1Char('a') && third == QLatin1Char('t'))
                result = parseDateTag(pos, node, record);
            else if (second == QLatin1Char('a') && third == QLatin1Char('i'))
                result = parseDailyTag(pos, node, record);
            else
                result = reportParseError(errUnknownTag, pos);
        } else if (letter == QLatin1Char('f')) {
            result = parseFromTag(pos, node, record);
        } else if (letter == QLatin1Char('p')) {
            result = parseSwitchTag(pos, kwPopup, node, record);
        } else if (letter == QLatin1Char('w')) {
            result = parseWeeklyTag(pos, node, record);
        } else {
            result = reportParseError(periodic && messageRead ? errUnnecessarySymbols : errUnexpectedSymbol, pos);
        }
        if (result != 0)
            return result;
        // A round that succeeds without moving pos would repeat for ever.
        if (pos <= before)
            return reportParseError(errUnexpectedSymbol, pos);
    }
    return 0;
}

// The message ends at the first single quote; a doubled one stands for a quote in the text. "say
// ""hi""" gives: say "hi". A message cannot run over the line end: the error is then reported
// there, and the hint at the opening quote.
int Reminder::parseMessage(int &pos, ReminderNode *node, TaskRecord *record)
{
    const int start = pos;
    ++pos;
    QString message;
    for (;;) {
        const QChar c = m_parseBuffer.at(pos);
        if (c == lineFeed)
            return withHint(reportParseError(errQuoteExpected, pos), hintMessage, start);
        ++pos;
        if (c == quote) {
            if (m_parseBuffer.at(pos) != quote)
                break;
            ++pos;
        }
        message += c;
    }
    if (node)
        node->message = message;
    if (record)
        record->message = message;
    return 0;
}

// The value is written as soon as it is read, so it may have changed even when the result is an
// error. A caller must test the result first.
int Reminder::parseNumberTag(int &pos, TaskKeyword keyword, int *value)
{
    int result = matchKeyword(pos, keyword);
    if (result == 0)
        result = expectEquals(pos);
    if (result != 0)
        return result;
    const int numberPos = pos;
    if (!readNumber(pos, value))
        return reportParseError(errPositiveExpected, pos);
    result = expectElementEnd(pos);
    // Catches 0 and negative numbers, which readNumber() accepts, and reports them at the number
    // and not behind it.
    if (result == 0 && *value < 1)
        result = reportParseError(errPositiveExpected, numberPos);
    return result;
}

int Reminder::parseSwitchTag(int &pos, TaskKeyword keyword, ReminderNode *node, TaskRecord *record)
{
    const int start = pos;
    const int hint = keyword == kwSound ? hintSound : hintPopup;
    int result = matchKeyword(pos, keyword);
    if (result == 0)
        result = expectEquals(pos);
    if (result == 0) {
        const QChar c = m_parseBuffer.at(pos);
        if (c != QLatin1Char('0') && c != QLatin1Char('1')) {
            result = reportParseError(errSwitchExpected, pos);
        } else {
            const bool on = c == QLatin1Char('1');
            ++pos;
            if (keyword == kwSound) {
                if (node)
                    node->sound = on;
                if (record)
                    record->sound = on;
            } else if (node) {
                node->popup = on;
            }
            result = expectElementEnd(pos);
        }
    }
    return withHint(result, hint, start);
}

int Reminder::parseTimeTag(int &pos, TaskKeyword keyword, ReminderNode *node, TaskRecord *record)
{
    const int start = pos;
    const bool isStart = keyword == kwStart;
    int result = matchKeyword(pos, keyword);
    if (result == 0)
        result = expectEquals(pos);
    int hour = 0;
    int minute = 0;
    if (result == 0)
        result = parseTime(pos, &hour, &minute);
    if (result == 0) {
        if (node) {
            // The body parser calls this for periodic lines only, and their node has its
            // periodSpec before the body is read. If a tag is written twice, the later one wins.
            PeriodSpec &spec = *node->periodSpec;
            if (isStart) {
                spec.start = QTime(hour, minute);
                spec.startGiven = true;
            } else {
                spec.end = QTime(hour, minute);
            }
        }
        if (record) {
            if (isStart) {
                record->startGiven = true;
                record->startHour = hour;
                record->startMinute = minute;
            } else {
                record->endGiven = true;
                record->endHour = hour;
                record->endMinute = minute;
            }
        }
    }
    return withHint(result, isStart ? hintStart : hintEnd, start);
}

int Reminder::parseOffsetTag(int &pos, ReminderNode *node, TaskRecord *record)
{
    const int start = pos;
    int result = matchKeyword(pos, kwOffset);
    if (result == 0)
        result = expectEquals(pos);
    int offset = 0;
    if (result == 0 && !readNumber(pos, &offset))
        result = reportParseError(errNumberExpected, pos);
    if (result == 0) {
        // Out of range values are not errors but are moved to the nearest limit: offset=-5 becomes
        // 0 and offset=2000 becomes 999.
        offset = qBound(0, offset, maxOffset);
        if (node)
            node->periodSpec->offset = offset;
        if (record)
            record->offset = offset;
        result = expectElementEnd(pos);
    }
    return withHint(result, hintOffset, start);
}

int Reminder::parseDateTag(int &pos, ReminderNode *node, TaskRecord *record)
{
    const int start = pos;
    int result = matchKeyword(pos, kwDate);
    if (result != 0)
        return result;
    // Conflicts are tested before the value is read, so a tag that is not allowed here is reported
    // as such even if its date is wrong too.
    if (node ? node->isWeekly() : recordIsWeekly(*record))
        return reportParseError(errDateAfterWeekly, start);
    if (node ? node->dailyPeriod > 0 : record->dateMode == DateModeEveryNDays)
        return reportParseError(errDailyWithDate, start);

    result = expectEquals(pos);
    const int valuePos = pos;
    int day = 0;
    int month = 0;
    int year = 0;
    if (result == 0 && !readNumber(pos, &day))
        result = reportParseError(errDayExpected, pos);
    // Set once the day is read, so the record stays in date mode even when the rest of the date
    // fails.
    if (result == 0 && record)
        record->dateMode = DateModeDate;
    if (result == 0 && m_parseBuffer.at(pos) == dot) {
        ++pos;
        if (!readNumber(pos, &month))
            result = reportParseError(errMonthExpected, pos);
        if (result == 0 && m_parseBuffer.at(pos) == dot) {
            ++pos;
            if (!readNumber(pos, &year))
                result = reportParseError(errYearExpected, pos);
            else if (year < 100)
                year += 2000;
        }
    }
    if (result == 0) {
        // Tasks are resolved against m_referenceDate, the editor's record against today. Today
        // also stands in when the reference date is not valid.
        QDate base = node ? m_referenceDate : todayForParse();
        if (!base.isValid())
            base = todayForParse();
        const QDate found = searchTaskDate(day, month, year, base);
        if (!found.isValid()) {
            result = reportParseError(errDateInvalid, valuePos);
        } else if (node) {
            // The node keeps both: the parts as written, with 0 for those left out, and in dueDate
            // the full date found for them.
            node->day = day;
            node->month = month;
            node->year = year;
            node->dueDate = found;
        } else {
            record->dateDay = day;
            // A month left out stays 0 unless the day had to move on. For date=31 read in April
            // the date found is 31 May, so 5 is stored; read in May it stays 0.
            record->dateMonth = month != 0 || found.month() == base.month() ? month : found.month();
            record->dateYear = year;
        }
    }
    if (result == 0)
        result = expectElementEnd(pos);
    return withHint(result, hintDate, start);
}

int Reminder::parseFromTag(int &pos, ReminderNode *node, TaskRecord *record)
{
    const int start = pos;
    int result = matchKeyword(pos, kwFrom);
    if (result != 0)
        return result;
    // Relies on the order of the tags: daily= must already have been read on this line.
    if (node ? node->dailyPeriod == 0 : record->dateMode != DateModeEveryNDays)
        return reportParseError(errFromWithoutDaily, start);
    result = expectEquals(pos);
    if (result != 0)
        return result;

    const int valuePos = pos;
    int day = 0;
    int month = 0;
    int year = 0;
    // Unlike in date=, all three parts are required. Each ++pos steps over the dot that the
    // condition before it has just found, so these conditions must keep their order.
    if (!readNumber(pos, &day))
        result = reportParseError(errDayExpected, pos);
    else if (m_parseBuffer.at(pos) != dot)
        result = reportParseError(errDateIncomplete, pos);
    else if (!readNumber(++pos, &month))
        result = reportParseError(errMonthExpected, pos);
    else if (m_parseBuffer.at(pos) != dot)
        result = reportParseError(errDateIncomplete, pos);
    else if (!readNumber(++pos, &year))
        result = reportParseError(errYearExpected, pos);
    if (result == 0) {
        if (year < 100)
            year += 2000;
        const QDate date(year, month, day);
        if (!date.isValid()) {
            result = reportParseError(errDateInvalid, valuePos);
        } else if (node) {
            node->day = day;
            node->month = month;
            node->year = year;
            // Replaces the current date set by newNode(). The day stored with it is also what the
            // other tags test for a date.
            node->anchorDate = date;
        } else {
            record->fromDay = day;
            record->fromMonth = month;
            record->fromYear = year;
        }
    }
    if (result == 0)
        result = expectElementEnd(pos);
    return withHint(result, hintFrom, start);
}

int Reminder::parseWeeklyTag(int &pos, ReminderNode *node, TaskRecord *record)
{
    const int start = pos;
    int result = matchKeyword(pos, kwWeekly);
    if (result != 0)
        return result;
    // daily= comes first: its from= sets a day too, and the conflict is with daily.
    if (node ? node->dailyPeriod > 0 : record->dateMode == DateModeEveryNDays)
        return reportParseError(errDailyWithWeekly, start);
    if (node ? node->day > 0 : record->dateMode == DateModeDate)
        return reportParseError(errWeeklyAfterDate, start);
    result = expectEquals(pos);
    if (result != 0)
        return result;

    std::array<bool, 7> &days = node ? node->weekdays : record->weekdays;
    // A second weekly= replaces the first and does not add to it.
    days.fill(false);
    if (record) {
        record->workdays = false;
        record->dateMode = DateModeWeekly;
    }
    for (;;) {
        const int numberPos = pos;
        int day = 0;
        // No blank is allowed after a comma: in "weekly=1, 2" the number is missing at the blank.
        // The range check also protects the index below, where day 1 is element 0.
        if (!readNumber(pos, &day) || day < 1 || day > 7)
            return reportParseError(errNoDaySelected, numberPos);
        days[day - 1] = true;
        if (m_parseBuffer.at(pos) != QLatin1Char(','))
            break;
        ++pos;
    }
    // Days 1 to 5 are stored in the record as every day with the workdays flag, in whatever order
    // they were written. recordIsWeekly() knows this form, so later tags still see the conflict. A
    // node keeps just the days.
    if (record && days == std::array<bool, 7>{true, true, true, true, true, false, false}) {
        record->dateMode = DateModeEveryDay;
        record->workdays = true;
    }
    // The character after the list is left to parseTaskLineBody(), which reads on from there.
    return 0;
}

int Reminder::parseDailyTag(int &pos, ReminderNode *node, TaskRecord *record)
{
    const int start = pos;
    int days = 0;
    // The number is read before the conflicts are tested, so in a line with both faults the bad
    // number is the one reported.
    const int result = withHint(parseNumberTag(pos, kwDaily, &days), hintDaily, start);
    if (result != 0)
        return result;
    if (node) {
        if (node->day > 0)
            return reportParseError(errDailyWithDate, start);
        if (node->isWeekly())
            return reportParseError(errDailyWithWeekly, start);
        node->dailyPeriod = days;
    } else {
        if (record->dateMode == DateModeDate)
            return reportParseError(errDailyWithDate, start);
        if (recordIsWeekly(*record))
            return reportParseError(errDailyWithWeekly, start);
        record->dateMode = DateModeEveryNDays;
        // daily=400 is stored as 365 here, while a node would keep 400.
        record->dailyPeriod = qMin(days, maxDailyPeriodOfRecord);
    }
    return 0;
}

QDate Reminder::todayForParse() const
{
    // Asks the clock anew: in one-line mode parseScheduler() does not call refreshNow(), so the
    // stored current date may be old.
    return reminderNow().date();
}
