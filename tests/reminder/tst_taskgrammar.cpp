/*
 * Pins down the language of schedule lines from both sides: what the parser accepts, reports and
 * stores, and what the writer produces. The golden table gives a text with its result code, exact
 * error text and number of tasks, and most rows are read again in one-line mode, which fills a
 * TaskRecord instead of making tasks. The round trip joins the halves: a line is parsed, written
 * and parsed again, and both records must be equal. The remaining tables look at stored fields, in
 * the record and in the scheduled task, and at the writer by itself. The rows count on one fixed
 * moment, so date and start defaults come out the same on any day.
 */
#include "qmrtest.h"

#include "reminder.h"
#include "remindertesthelpers.h"

using ReminderTest::TestClock;

namespace {

// One report as the parser writes it: the text, the column and the whole line.
QString report(const QString &text, int column, const QString &line)
{
    // Columns count from 0, so \"x12:30\" refused at its first letter reads: Unknown task, then
    // column 0 in \"x12:30\". The line is appended after arg() has run, so a percent sign in it is
    // not taken for a place marker.
    return text + QStringLiteral("\ncolumn %1 in \"").arg(column) + line + QStringLiteral("\"\n");
}

// The line's one report.
QString one(const QString &text, int column, const QString &line)
{
    return report(text, column, line);
}

// The line's report and the syntax hint that follows it.
QString hinted(const QString &text, int column, const QString &hint, int hintColumn, const QString &line)
{
    // The two reports have columns of their own: the first is where reading failed, the second
    // where the tag starts. For 10:00 sound=2 these are 12, the digit, and 6, the start of sound.
    return report(text, column, line) + report(hint, hintColumn, line);
}

const QString arabic1230 = QString::fromUtf8("\xD9\xA1\xD9\xA2:\xD9\xA3\xD9\xA0");  // 12:30 in Arabic-Indic digits
const QString devanagari0905 = QString::fromUtf8("\xE0\xA5\xA6\xE0\xA5\xAF:\xE0\xA5\xA6\xE0\xA5\xAB");

} // namespace

class TestTaskGrammar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ReminderTest::registerKeyActions(); }

    void golden_data();
    void golden();
    void roundTrip_data();
    void roundTrip();
    void oneLineRecord_data();
    void oneLineRecord();
    void scheduledFields_data();
    void scheduledFields();
    void writer_data();
    void writer();
    void messageForLine();

private:
    // Rows depend on this moment: 29.2.2024 is already past, a task without a start begins at
    // 10:16, and the 31st has to wait for May.
    TestClock m_clock;  // Wednesday 10 April 2024, 10:15:30
};

void TestTaskGrammar::golden_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<int>("tasks");
    // One-line mode reads the line alike (not for texts of several lines, nor where the start defaults differ).
    QTest::addColumn<bool>("sameInOneLine");

    auto row = [](const char *name, const QString &text, int code, const QString &errors, int tasks,
                  bool sameInOneLine = true) {
        QTest::newRow(name) << text << code << errors << tasks << sameInOneLine;
    };
    const QString none;

    // Valid lines
    row("alarm alone", "12:30", 0, none, 1);
    row("alarm, message and comment", "12:30 \"Lunch\" // daily", 0, none, 1);
    // A text without any task is valid: the result is 0 and the task count is 0.
    row("empty text", "", 0, none, 0, false);
    row("empty lines", "\n\n", 0, none, 0, false);
    row("comment line", "// just a comment", 0, none, 0);
    row("keywords in capitals", "PERIOD=15 START=9:00", 0, none, 1);
    row("capital tags of an alarm", "12:30 SOUND=0 POPUP=1 \"Tea\"", 0, none, 1);
    // An offset outside 0 to 999 is not an error. The value is clamped instead, as the field
    // tables further down show: -5 becomes 0 and 1500 becomes 999.
    row("negative offset", "period=15 offset=-5", 0, none, 1);
    row("offset beyond 999", "period=15 offset=1500", 0, none, 1);
    row("day beyond the month", "10:00 date=31", 0, none, 1);
    row("29 February of a leap year", "10:00 date=29.2", 0, none, 1);
    // A full date in the past is correct grammar, so the result is 0, but no task is made of it.
    row("whole date already past", "10:00 date=29.2.2024", 0, none, 0);
    row("29 February of a later leap year", "10:00 date=29.2.2028", 0, none, 1);
    row("two-digit year", "10:00 date=5.3.26", 0, none, 1);
    row("weekly days", "10:00 weekly=1,3,5", 0, none, 1);
    row("daily from a date", "10:00 daily=3 from=1.4.2024", 0, none, 1);
    row("daily beyond a year", "10:00 daily=400", 0, none, 1);
    // Without the C++ escapes the message is \"say \"\"hi\"\"\": inside it two quotes stand for
    // one, and the last quote closes it.
    row("doubled quotes", "10:00 \"say \"\"hi\"\"\"", 0, none, 1);
    row("empty message", "10:00 \"\"", 0, none, 1);
    row("tab and no-break space", QString::fromUtf8("10:00\t\"tab\"\xC2\xA0//x"), 0, none, 1);
    row("periodic with every tag", "period=20 offset=5 start=8:00 end=18:00 weekly=1,2 sound=0 popup=0 \"pills\"", 0,
        none, 1);
    row("periodic message with quote", "period=15 \"a\"\"b\"", 0, none, 1);
    row("workdays", "Period=10 Weekly=1,2,3,4,5 Sound=0 \"w\"", 0, none, 1);
    // 23:50 plus 10 minutes reaches midnight. With no end written there is nothing for it to
    // conflict with, so the line is accepted.
    row("start plus offset at midnight", "period=15 offset=10 start=23:50", 0, none, 1);
    row("Arabic-Indic digits", arabic1230, 0, none, 1);
    row("Devanagari digits", devanagari0905 + " \"x\"", 0, none, 1);
    // A carriage return and line feed together end one line; the next row shows that a carriage
    // return alone does so too.
    row("CRLF line ends", "12:30 \"a\"\r\n13:00 \"b\"\r\n", 0, none, 2, false);
    row("old Mac line ends", "12:30 \"a\"\r13:00 \"b\"", 0, none, 2, false);
    row("no final line feed", "12:30\n13:00", 0, none, 2, false);
    row("duplicate lines make one task", "12:30 \"a\"\n12:30 \"a\"", 0, none, 1, false);

    // Line starts
    row("blank at the start", " 12:30", -1, one("Unknown task", 0, " 12:30"), 0);
    row("letter at the start", "x12:30", -1, one("Unknown task", 0, "x12:30"), 0);
    row("minus at the start", "-1:30", -1, one("Unknown task", 0, "-1:30"), 0);
    // A superscript is not a decimal digit, so it cannot begin a time, unlike the digits of other
    // scripts accepted above.
    row("superscript digit", QString::fromUtf8("\xC2\xB2:30"), -1,
        one("Unknown task", 0, QString::fromUtf8("\xC2\xB2:30")), 0);
    row("bad comment start", "/x", -6,
        hinted("May be not full start of comment", 0, "//<any text>", 0, "/x"), 0);
    row("bad comment in a task", "10:00 /x", -6,
        hinted("May be not full start of comment", 6, "//<any text>", 6, "10:00 /x"), 0);

    // Times
    row("minute beyond 59", "9:60", -15, one("Time is invalid", 0, "9:60"), 0);
    row("hour beyond 23", "24:00", -15, one("Time is invalid", 0, "24:00"), 0);
    row("dot for colon", "9.30", -14, one("':' expected", 1, "9.30"), 0);
    row("no minute", "9:", -8, one("Positive number expected", 2, "9:"), 0);
    row("letter after the time", "9:30x", -4, one("Unexpected simbol", 4, "9:30x"), 0);
    // The time has to be followed by a blank or the line's end, so even a quote that would start a
    // message is refused when it touches the time.
    row("quote after the time", "9:30\"a\"", -4, one("Unexpected simbol", 4, "9:30\"a\""), 0);

    // Messages
    row("tag after the message", "12:30 \"Lunch\" sound=0", -19,
        one("Unnecessary symbol(s)", 14, "12:30 \"Lunch\" sound=0"), 0);
    row("second message", "10:00 \"a\" \"b\"", -19, one("Unnecessary symbol(s)", 10, "10:00 \"a\" \"b\""), 0);
    // The same stray x has two codes: -4 after an alarm's message, -19 after a periodic one. In an
    // alarm, -19 comes for text that would otherwise start a tag or a message.
    row("stray character after an alarm message", "10:00 \"a\" x", -4,
        one("Unexpected simbol", 10, "10:00 \"a\" x"), 0);
    row("stray character after a periodic message", "period=15 \"a\" x", -19,
        one("Unnecessary symbol(s)", 14, "period=15 \"a\" x"), 0);
    row("start after a periodic message", "period=15 \"a\" start=9:00", -19,
        one("Unnecessary symbol(s)", 14, "period=15 \"a\" start=9:00"), 0);
    // The quote is missed at the line's end, column 11, while the hint points at the opening quote
    // in column 6.
    row("unclosed message", "10:00 \"open", -16, hinted(" \" expected", 11, "\"<any text>\"", 6, "10:00 \"open"), 0);
    row("stray character in an alarm", "10:00 x", -4, one("Unexpected simbol", 6, "10:00 x"), 0);

    // Switches
    row("sound of two", "10:00 sound=2", -9, hinted("'0' or '1' expected", 12, "sound=<0|1> ", 6, "10:00 sound=2"), 0);
    row("popup of a letter", "10:00 popup=x", -9, hinted("'0' or '1' expected", 12, "popup=<0|1> ", 6, "10:00 popup=x"),
        0);
    row("sound without its end", "10:00 sound=1x", -4,
        hinted("Unexpected simbol", 13, "sound=<0|1> ", 6, "10:00 sound=1x"), 0);
    row("sound without equals", "10:00 sound 1", -2, hinted("= expected", 11, "sound=<0|1> ", 6, "10:00 sound 1"), 0);

    // Periods, offsets, start and end
    row("period of zero", "period=0", -8,
        hinted("Positive number expected", 7, "period=<positive number> ", 0, "period=0"), 0);
    row("period without number", "period=x", -8,
        hinted("Positive number expected", 7, "period=<positive number> ", 0, "period=x"), 0);
    row("period cut short", "p", -7, hinted("Unknown tag", 0, "period=<positive number> ", 0, "p"), 0);
    row("period without its end", "period=15x", -4,
        hinted("Unexpected simbol", 9, "period=<positive number> ", 0, "period=15x"), 0);
    row("offset without number", "period=15 offset=x", -3,
        hinted("Number expected", 17, "offset=<number> ", 10, "period=15 offset=x"), 0);
    row("start out of range", "period=15 start=25:00", -15,
        hinted("Time is invalid", 16, "start=<0-23>:<0-59> ", 10, "period=15 start=25:00"), 0);
    row("end without colon", "period=15 end=9", -14,
        hinted("':' expected", 15, "end=<0-23>:<0-59> ", 10, "period=15 end=9"), 0);
    // In a periodic task an s can begin both sound and start, so no hint follows. In an alarm it
    // can begin just sound, which is why the row for start in an alarm expects that hint.
    row("unknown s tag", "period=15 sx", -7, one("Unknown tag", 10, "period=15 sx"), 0);
    // Start and end may come in either order, so they are compared after the whole line is read.
    // The column, 30, is therefore the line's length and not the place of a tag.
    row("end before start", "period=15 end=9:00 start=10:00", -17,
        one("Start and end time mismatch", 30, "period=15 end=9:00 start=10:00"), 0);
    // The missing start defaults to 10:16, which is later than 8:00. One-line mode does not fill
    // in that start, so the row is not repeated there.
    row("end before the defaulted start", "period=30 end=8:00", -17,
        one("Start and end time mismatch", 18, "period=30 end=8:00"), 0, false);
    // The offset counts: 8:00 plus 90 minutes is 9:30, past the end at 9:00, although the written
    // start is before it.
    row("end before start plus offset", "period=30 offset=90 start=8:00 end=9:00", -17,
        one("Start and end time mismatch", 39, "period=30 offset=90 start=8:00 end=9:00"), 0);
    row("start in an alarm", "10:00 start=9:00", -7,
        hinted("Unknown tag", 6, "sound=<0|1> ", 6, "10:00 start=9:00"), 0);
    // No alarm tag begins with e, so this is a stray character (-4) and not an unknown tag (-7).
    row("end in an alarm", "10:00 end=9:00", -4, one("Unexpected simbol", 6, "10:00 end=9:00"), 0);

    // Dates
    row("unknown d tag", "10:00 dx", -7, one("Unknown tag", 6, "10:00 dx"), 0);
    // Date and daily share their first letters, so until one keyword is complete the tag is
    // unknown and has no hint. Once date is complete, as in the next row, errors carry its syntax.
    row("date keyword cut short", "10:00 dat=1", -7, one("Unknown tag", 6, "10:00 dat=1"), 0);
    row("date without equals", "10:00 date1", -2,
        hinted("= expected", 10, "date=<day>[.<month>[.<year>]] ", 6, "10:00 date1"), 0);
    row("date without day", "10:00 date=x", -10,
        hinted("Day expected", 11, "date=<day>[.<month>[.<year>]] ", 6, "10:00 date=x"), 0);
    row("date without month", "10:00 date=1.x", -11,
        hinted("Month expected", 13, "date=<day>[.<month>[.<year>]] ", 6, "10:00 date=1.x"), 0);
    row("date without year", "10:00 date=1.2.x", -12,
        hinted("Year expected", 15, "date=<day>[.<month>[.<year>]] ", 6, "10:00 date=1.2.x"), 0);
    row("day 32", "10:00 date=32", -13,
        hinted("Date is invalid", 11, "date=<day>[.<month>[.<year>]] ", 6, "10:00 date=32"), 0);
    // Without a year February is allowed 29 days, so 29.2 passes above and 30.2 fails. With a year
    // the calendar decides, which is why 29.2.2023 fails in the next row.
    row("30 February", "10:00 date=30.2", -13,
        hinted("Date is invalid", 11, "date=<day>[.<month>[.<year>]] ", 6, "10:00 date=30.2"), 0);
    row("29 February of a common year", "10:00 date=29.2.2023", -13,
        hinted("Date is invalid", 11, "date=<day>[.<month>[.<year>]] ", 6, "10:00 date=29.2.2023"), 0);
    row("date without its end", "10:00 date=1x", -4,
        hinted("Unexpected simbol", 12, "date=<day>[.<month>[.<year>]] ", 6, "10:00 date=1x"), 0);

    // Weekly, daily and from
    row("weekday 8", "10:00 weekly=1,8", -26, one("Any day isn't selected", 15, "10:00 weekly=1,8"), 0);
    row("weekly without days", "10:00 weekly=", -26, one("Any day isn't selected", 13, "10:00 weekly="), 0);
    row("weekly list cut short", "10:00 weekly=1,", -26, one("Any day isn't selected", 15, "10:00 weekly=1,"), 0);
    row("letter after the weekdays", "10:00 weekly=1,3x", -4, one("Unexpected simbol", 16, "10:00 weekly=1,3x"), 0);
    row("daily of zero", "10:00 daily=0", -8,
        hinted("Positive number expected", 12, "daily=<number> ", 6, "10:00 daily=0"), 0);
    // Unlike date, from needs day, month and year. A stop before the year is an incomplete date,
    // and so is the x in the next row, which after date would be code -4.
    row("from without year", "10:00 daily=3 from=1.1", -25,
        hinted("Date is incomplete", 22, "from=<day>.<month>.<year> ", 14, "10:00 daily=3 from=1.1"), 0);
    row("from without dot", "10:00 daily=2 from=1x", -25,
        hinted("Date is incomplete", 20, "from=<day>.<month>.<year> ", 14, "10:00 daily=2 from=1x"), 0);
    row("from an invalid date", "10:00 daily=2 from=31.2.2024", -13,
        hinted("Date is invalid", 19, "from=<day>.<month>.<year> ", 14, "10:00 daily=2 from=31.2.2024"), 0);
    row("from without daily", "10:00 from=1.1.2024", -24,
        one("Unexpected tag 'FROM'. Must be after DAILY", 6, "10:00 from=1.1.2024"), 0);
    // Conflicts are reported at the later of the two tags. Between date and weekly the order also
    // picks the code, -21 here and -20 in the next row; the pairs with daily have one code for
    // both orders.
    row("weekly after date", "10:00 date=1 weekly=2", -21,
        one("WEEKLY conflict with DATE", 13, "10:00 date=1 weekly=2"), 0);
    row("date after weekly", "10:00 weekly=2 date=1", -20,
        one("DATE conflict with WEEKLY", 15, "10:00 weekly=2 date=1"), 0);
    row("weekly after daily", "10:00 daily=2 weekly=2", -23,
        one("DAILY conflict with WEEKLY", 14, "10:00 daily=2 weekly=2"), 0);
    row("daily after weekly", "10:00 weekly=2 daily=2", -23,
        one("DAILY conflict with WEEKLY", 15, "10:00 weekly=2 daily=2"), 0);
    // The days 1 to 5 are stored as every-day mode with a workdays flag, so a check of the mode
    // alone would miss this conflict and the one in the next row.
    row("daily after workdays", "10:00 weekly=1,2,3,4,5 daily=2", -23,
        one("DAILY conflict with WEEKLY", 23, "10:00 weekly=1,2,3,4,5 daily=2"), 0);
    row("date after workdays", "10:00 weekly=1,2,3,4,5 date=3", -20,
        one("DATE conflict with WEEKLY", 23, "10:00 weekly=1,2,3,4,5 date=3"), 0);
    row("daily after date", "10:00 date=1 daily=2", -22, one("DAILY conflict with DATE", 13, "10:00 date=1 daily=2"),
        0);
    row("date after daily", "10:00 daily=2 date=1", -22, one("DAILY conflict with DATE", 14, "10:00 daily=2 date=1"),
        0);
    row("weekly after from", "10:00 daily=2 from=1.1.2024 weekly=1", -23,
        one("DAILY conflict with WEEKLY", 28, "10:00 daily=2 from=1.1.2024 weekly=1"), 0);

    // Several lines
    row("error at the very first character", "x\n12:00", -1, one("Unknown task", 0, "x"), 1, false);
    row("bad line between good ones", "12:30 \"a\"\n x\n13:00 \"b\"", -1, one("Unknown task", 0, " x"), 2, false);
    // Both reports are kept in order, but the result holds just the later code, -14. The code
    // alone does not tell how many lines failed.
    row("the last failure is the result", "9:60\n9.30", -14,
        one("Time is invalid", 0, "9:60") + one("':' expected", 1, "9.30"), 0, false);
    row("error on a CRLF line", "12:00\r\n9:6x\r\n", -4, one("Unexpected simbol", 3, "9:6x"), 1, false);
}

void TestTaskGrammar::golden()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(QString, errors);
    QFETCH(int, tasks);
    QFETCH(bool, sameInOneLine);

    Reminder reminder(nullptr, nullptr, nullptr);
    // The reminder is built with three null pointers, so nothing read here may depend on them.
    QCOMPARE(reminder.setScheduler(text, m_clock.now().date(), m_clock.now().time()), code);
    QCOMPARE(reminder.errorText(), errors);
    QCOMPARE(reminder.taskCount(), tasks);

    if (sameInOneLine) {
        TaskRecord record;
        // Comparing the same text again shows that a read replaces the error text: if it were
        // appended, a failing row would now hold its report twice.
        QCOMPARE(reminder.parseTaskLine(text, &record), code);
        QCOMPARE(reminder.errorText(), errors);
        // The one-line read touched no task.
        QCOMPARE(reminder.taskCount(), tasks);
    }
}

void TestTaskGrammar::roundTrip_data()
{
    QTest::addColumn<QString>("line");
    // Lines here must parse without error and give exactly one task. A full date already past
    // could not be listed, as it makes none.
    const char *const lines[] = {
        "12:30",
        "12:30 \"Lunch\" // daily",
        "PERIOD=15 START=9:00",
        "12:30 SOUND=0 POPUP=1 \"Tea\"",
        "period=15 offset=-5",
        "period=15 offset=1500",
        "10:00 date=31",
        "10:00 date=29.2",
        "10:00 date=29.2.2028",
        "10:00 date=5.3.26",
        "10:00 weekly=1,3,5",
        "10:00 daily=3 from=1.4.2024",
        "10:00 daily=400",
        "10:00 \"say \"\"hi\"\"\"",
        "10:00 \"\"",
        "period=20 offset=5 start=8:00 end=18:00 weekly=1,2 sound=0 popup=0 \"pills\"",
        "period=15 \"a\"\"b\"",
        "Period=10 Weekly=1,2,3,4,5 Sound=0 \"w\"",
        "period=15 offset=10 start=23:50",
        "period=45 end=23:00 \"no start\"",
        "23:59 weekly=7 \"late\"",
        "0:00 date=1.1",
    };
    for (const char *line : lines)
        QTest::newRow(line) << QString::fromUtf8(line);
    QTest::newRow("Arabic-Indic digits") << arabic1230;
    QTest::newRow("Devanagari digits") << devanagari0905 + " \"x\"";
}

void TestTaskGrammar::roundTrip()
{
    QFETCH(QString, line);
    Reminder reminder(nullptr, nullptr, nullptr);
    // As the editor's widgets start: its from-date is today.
    TaskRecord start;
    start.fromDay = 10;
    start.fromMonth = 4;
    start.fromYear = 2024;
    // Both reads begin from copies of the same record, so a field that neither line sets cannot
    // make the two results differ.
    TaskRecord first = start;
    QCOMPARE(reminder.parseTaskLine(line, &first), 0);

    // The editor doubles the quotes of the message before it writes the line.
    TaskRecord toWrite = first;
    // The quotes are doubled in a copy, because the first record must keep its single quotes for
    // the comparison. Undoubled, the inner quote of say \"hi\" would end the message early in the
    // written line.
    toWrite.message = taskMessageForLine(first.message);
    QString written;
    QCOMPARE(formatTaskLine(toWrite, written), 0);

    TaskRecord second = start;
    QCOMPARE(reminder.parseTaskLine(written, &second), 0);
    // Records are compared, not texts, as the writer keeps neither comments nor spelling. Clamped
    // values settle on the first read: offset=1500 becomes 999, is written as 999 and is read back
    // the same.
    QVERIFY2(second == first, qPrintable(written));
    // What the editor writes the scheduler takes.
    QCOMPARE(reminder.setScheduler(written, m_clock.now().date(), m_clock.now().time()), 0);
    QCOMPARE(reminder.taskCount(), 1);
}

void TestTaskGrammar::oneLineRecord_data()
{
    // The mode is 0 for a date, 1 for weekly, 2 for every day and 3 for every n days; a line with
    // no date tag gets 2.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("fields");

    QTest::newRow("alarm") << "7:05 \"tea\"" << "alarm 7:05 mode 2 sound 1 message tea";
    QTest::newRow("alarm in Arabic-Indic digits") << arabic1230 << "alarm 12:30 mode 2 sound 1 message ";
    QTest::newRow("doubled quotes are single") << "10:00 \"say \"\"hi\"\"\""
                                               << "alarm 10:00 mode 2 sound 1 message say \"hi\"";
    QTest::newRow("periodic") << "period=20 offset=5 start=8:00 end=18:30 sound=0 \"p\""
                              << "period 20 offset 5 start 8:00 end 18:30 mode 2 sound 0 message p";
    QTest::newRow("offset clamped low") << "period=15 offset=-5" << "period 15 offset 0 mode 2 sound 1 message ";
    QTest::newRow("offset clamped high") << "period=15 offset=1500" << "period 15 offset 999 mode 2 sound 1 message ";
    // One digit per weekday, starting with day 1, so 1,3,5 turns into 1010100.
    QTest::newRow("weekly days") << "10:00 weekly=1,3,5" << "alarm 10:00 mode 1 days 1010100 sound 1 message ";
    // Exactly the days 1 to 5 do not give weekly mode: the record says every day and carries the
    // workdays flag beside the marked days.
    QTest::newRow("workdays are every day") << "10:00 weekly=1,2,3,4,5"
                                            << "alarm 10:00 mode 2 days 1111100 workdays sound 1 message ";
    QTest::newRow("daily capped at a year") << "10:00 daily=400"
                                            << "alarm 10:00 mode 3 daily 400->365 sound 1 message ";
    QTest::newRow("daily from") << "10:00 daily=3 from=1.4.24"
                                << "alarm 10:00 mode 3 daily 3 from 1.4.2024 sound 1 message ";
    // The current month is April 2024, with 30 days.
    QTest::newRow("a 31st moves on a month") << "10:00 date=31" << "alarm 10:00 mode 0 date 31.5.0 sound 1 message ";
    // Zero for month and year means they were not written. The row above has month 5 because April
    // has no 31st, while its year stays open.
    QTest::newRow("day alone") << "10:00 date=12" << "alarm 10:00 mode 0 date 12.0.0 sound 1 message ";
    QTest::newRow("two-digit year") << "10:00 date=5.3.26" << "alarm 10:00 mode 0 date 5.3.2026 sound 1 message ";
    QTest::newRow("29 February without year") << "10:00 date=29.2" << "alarm 10:00 mode 0 date 29.2.0 sound 1 message ";
}

namespace {

// Flattens a record into one line of text, so a row can state the whole expectation at once. Parts
// that do not apply are left out: an alarm shows no period, and start and end appear just when
// given. The second argument serves to show a capped daily value, such as 400->365.
QString recordFields(const TaskRecord &r, int dailyWritten)
{
    QStringList fields;
    const auto clock
        = [](int hour, int minute) { return QStringLiteral("%1:%2").arg(hour).arg(minute, 2, 10, QLatin1Char('0')); };
    if (r.isAlarm) {
        fields << QStringLiteral("alarm") << clock(r.alarmHour, r.alarmMinute);
    } else {
        fields << QStringLiteral("period %1 offset %2").arg(r.period).arg(r.offset);
        if (r.startGiven)
            fields << QStringLiteral("start") << clock(r.startHour, r.startMinute);
        if (r.endGiven)
            fields << QStringLiteral("end") << clock(r.endHour, r.endMinute);
    }
    fields << QStringLiteral("mode %1").arg(r.dateMode);
    if (r.dateMode == DateModeDate)
        fields << QStringLiteral("date %1.%2.%3").arg(r.dateDay).arg(r.dateMonth).arg(r.dateYear);
    // Workdays need their own test here, since their mode is every day and the marked days would
    // otherwise go unseen.
    if (r.dateMode == DateModeWeekly || r.workdays) {
        QString days;
        for (bool day : r.weekdays)
            days += day ? QLatin1Char('1') : QLatin1Char('0');
        fields << QStringLiteral("days") << days;
    }
    if (r.workdays)
        fields << QStringLiteral("workdays");
    if (r.dateMode == DateModeEveryNDays) {
        fields << (dailyWritten != r.dailyPeriod ? QStringLiteral("daily %1->%2").arg(dailyWritten).arg(r.dailyPeriod)
                                                 : QStringLiteral("daily %1").arg(r.dailyPeriod));
        // A year of 0 stands for no from-date, so nothing is added for it.
        if (r.fromYear != 0)
            fields << QStringLiteral("from %1.%2.%3").arg(r.fromDay).arg(r.fromMonth).arg(r.fromYear);
    }
    fields << QStringLiteral("sound %1").arg(r.sound ? 1 : 0) << QStringLiteral("message ") + r.message;
    return fields.join(QLatin1Char(' '));
}

} // namespace

void TestTaskGrammar::oneLineRecord()
{
    QFETCH(QString, line);
    QFETCH(QString, fields);
    Reminder reminder(nullptr, nullptr, nullptr);
    TaskRecord record;
    QCOMPARE(reminder.parseTaskLine(line, &record), 0);
    // The record holds just the capped 365, so the written 400 has to come from the line. For
    // other lines the two numbers are equal and no arrow appears.
    const int dailyWritten = line.contains(QLatin1String("daily=400")) ? 400 : record.dailyPeriod;
    QCOMPARE(recordFields(record, dailyWritten), fields);
}

void TestTaskGrammar::scheduledFields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("fields");

    // Read at 10:15:30: the start of a periodic task defaults to the next whole minute.
    QTest::newRow("default start") << "period=15" << "start 10:16 startGiven 0 offset 0 period 15 end -";
    QTest::newRow("written start") << "period=15 start=9:00" << "start 09:00 startGiven 1 offset 0 period 15 end -";
    QTest::newRow("offset clamped low") << "period=15 offset=-5" << "start 10:16 startGiven 0 offset 0 period 15 end -";
    QTest::newRow("offset clamped high") << "period=15 offset=1500"
                                         << "start 10:16 startGiven 0 offset 999 period 15 end -";
    // With weekdays and no written end, the task runs to 23:59:59 of its day. The other rows
    // without an end keep it unset, shown as a dash.
    QTest::newRow("weekly gets an end of day") << "period=15 weekly=3"
                                               << "start 10:16 startGiven 0 offset 0 period 15 end 23:59:59";
    QTest::newRow("written end") << "period=15 end=20:00" << "start 10:16 startGiven 0 offset 0 period 15 end 20:00:00";
    // The number is too large for a 32-bit int; it is held at 999999999 and does not wrap round or
    // fail.
    QTest::newRow("huge period") << "period=99999999999" << "start 10:16 startGiven 0 offset 0 period 999999999 end -";
}

void TestTaskGrammar::scheduledFields()
{
    QFETCH(QString, line);
    QFETCH(QString, fields);
    Reminder reminder(nullptr, nullptr, nullptr);
    QCOMPARE(reminder.setScheduler(line, m_clock.now().date(), m_clock.now().time()), 0);
    // A failed comparison leaves the test, so firstTask() is not reached when there is no task.
    QCOMPARE(reminder.taskCount(), 1);
    // A plain pointer into the task, which keeps ownership; it is valid while the reminder and its
    // task list stay as they are.
    const Reminder::PeriodSpec *spec = reminder.firstTask()->periodSpec.get();
    QVERIFY(spec);
    // The moment of reading is stored to the second, even where the start was rounded up to 10:16.
    QCOMPARE(spec->created, QTime(10, 15, 30));
    const QString actual
        = QStringLiteral("start %1 startGiven %2 offset %3 period %4 end %5")
              .arg(spec->start.toString(QStringLiteral("hh:mm")))
              .arg(spec->startGiven ? 1 : 0)
              .arg(spec->offset)
              .arg(spec->period)
              .arg(spec->end.isValid() ? spec->end.toString(QStringLiteral("hh:mm:ss")) : QStringLiteral("-"));
    QCOMPARE(actual, fields);
}

void TestTaskGrammar::writer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line");

    // Numbers are written without padding: 7:05 comes out as 7:5, which the parser reads as the
    // same time.
    QTest::newRow("alarm") << 0 << 0 << "7:5 \"m\"";
    QTest::newRow("periodic with start and end") << 1 << 0 << "period=30 offset=5 start=8:0 end=17:30 \"m\"";
    QTest::newRow("date with month and year") << 2 << 0 << "7:5 date=3.4.2025 \"m\"";
    QTest::newRow("date without month") << 3 << 0 << "7:5 date=3 \"m\"";
    // A year cannot be written without a month, since the grammar has no place for it; the writer
    // returns -1 and leaves no text.
    QTest::newRow("year without month") << 4 << -1 << "";
    QTest::newRow("weekly") << 5 << 0 << "7:5 weekly=2,7 sound=0 \"m\"";
    QTest::newRow("workdays") << 6 << 0 << "7:5 weekly=1,2,3,4,5 \"m\"";
    QTest::newRow("every n days") << 7 << 0 << "7:5 daily=3 from=1.2.2024 \"m\"";
    // The writer does not double quotes. Its caller must pass the message through
    // taskMessageForLine first, or the line will not read back.
    QTest::newRow("quotes as they stand") << 8 << 0 << "7:5 \"a\"b\"";
}

void TestTaskGrammar::writer()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, line);

    // All kinds share an alarm at 7:05, message m, every day; the switch changes what its row
    // needs. Kind 0 has no case and takes the record as it is.
    TaskRecord r;
    r.alarmHour = 7;
    r.alarmMinute = 5;
    r.message = QStringLiteral("m");
    r.dateMode = DateModeEveryDay;
    switch (kind) {
    case 1:
        r.isAlarm = false;
        r.period = 30;
        r.offset = 5;
        r.startGiven = true;
        r.startHour = 8;
        r.endGiven = true;
        r.endHour = 17;
        r.endMinute = 30;
        break;
    case 2:
        r.dateMode = DateModeDate;
        r.dateDay = 3;
        r.dateMonth = 4;
        r.dateYear = 2025;
        break;
    case 3:
        r.dateMode = DateModeDate;
        r.dateDay = 3;
        break;
    case 4:
        r.dateMode = DateModeDate;
        r.dateDay = 3;
        r.dateYear = 2025;
        break;
    case 5:
        r.dateMode = DateModeWeekly;
        // The array counts from 0 and the line from 1, so indexes 1 and 6 are written as
        // weekly=2,7.
        r.weekdays[1] = true;
        r.weekdays[6] = true;
        r.sound = false;
        break;
    case 6:
        // The flag alone is enough: no weekday is marked, yet weekly=1,2,3,4,5 is expected.
        r.workdays = true;
        break;
    case 7:
        r.dateMode = DateModeEveryNDays;
        r.dailyPeriod = 3;
        r.fromDay = 1;
        r.fromMonth = 2;
        r.fromYear = 2024;
        break;
    case 8:
        r.message = QStringLiteral("a\"b");
        break;
    default:
        break;
    }
    // Old text is put in first to show that the writer replaces it, and that the refused record of
    // kind 4 leaves an empty string and not the old text.
    QString written = QStringLiteral("old");
    QCOMPARE(formatTaskLine(r, written), code);
    QCOMPARE(written, line);
}

void TestTaskGrammar::messageForLine()
{
    // Quotes are doubled, and the tab and the line feed turn into blanks. A line feed left in the
    // message would split the task into two lines when the text is read.
    QCOMPARE(taskMessageForLine(QStringLiteral("say \"hi\"\tnow\n")), QStringLiteral("say \"\"hi\"\" now "));
}

QMR_TEST_MAIN(TestTaskGrammar)
#include "tst_taskgrammar.moc"
