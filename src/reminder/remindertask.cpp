/*
 * Builds one line of the task language from a TaskRecord: a clock time or a period with its
 * limits, then the date part, the sound switch and the message in quotes. The tags it writes come
 * from one table through taskKeyword. formatTaskLine puts the message between the quotes as it
 * stands, so the text has to be in the form taskMessageForLine gives before it reaches the record.
 */
#include "remindertask.h"

#include "textutils.h"

namespace {

// Indexed by TaskKeyword, so a new word must take the same place here as its enumerator; one word
// too few would leave a null pointer at the end.
const char *const keywords[taskKeywordCount] = {"period", "start", "end",    "offset", "date",
                                                "popup",  "sound", "weekly", "daily",  "from"};

const QLatin1Char blank(' ');
const QLatin1Char equals('=');
const QLatin1Char quote('"');

QString tagText(TaskKeyword keyword)
{
    return taskKeyword(keyword) + equals;
}

} // namespace

QString taskKeyword(TaskKeyword keyword)
{
    return QLatin1String(keywords[keyword]);
}

void TaskRecord::reset()
{
    startGiven = false;
    endGiven = false;
    sound = true;
    dateMode = DateModeEveryDay;
    workdays = false;
}

bool TaskRecord::operator==(const TaskRecord &o) const
{
    return isAlarm == o.isAlarm && startGiven == o.startGiven && endGiven == o.endGiven && sound == o.sound
           && weekdays == o.weekdays && workdays == o.workdays && dateMode == o.dateMode
           && startHour == o.startHour && startMinute == o.startMinute && endHour == o.endHour
           && endMinute == o.endMinute && period == o.period && offset == o.offset && alarmHour == o.alarmHour
           && alarmMinute == o.alarmMinute && fromYear == o.fromYear && fromMonth == o.fromMonth
           && fromDay == o.fromDay && dailyPeriod == o.dailyPeriod && dateYear == o.dateYear
           && dateMonth == o.dateMonth && dateDay == o.dateDay && message == o.message;
}

int formatTaskLine(const TaskRecord &r, QString &line)
{
    // Emptied before anything can fail, so that the early return hands back no stale text.
    line.clear();
    QString text;
    // Numbers are not padded: 9 hours 5 minutes gives "9:5 ".
    const auto clock = [](int hour, int minute) {
        return QString::number(hour) + QLatin1Char(':') + QString::number(minute) + blank;
    };
    if (r.isAlarm) {
        text += clock(r.alarmHour, r.alarmMinute);
    } else {
        text += tagText(kwPeriod) + QString::number(r.period) + blank;
        if (r.offset != 0)
            text += tagText(kwOffset) + QString::number(r.offset) + blank;
        if (r.startGiven)
            text += tagText(kwStart) + clock(r.startHour, r.startMinute);
        if (r.endGiven)
            text += tagText(kwEnd) + clock(r.endHour, r.endMinute);
    }
    switch (r.dateMode) {
    case DateModeDate:
        if (r.dateYear != 0 && r.dateMonth == 0)
            return -1;
        // Parts are added from the day upwards: day 5, month 3, year 0 gives "date=5.3 ".
        text += tagText(kwDate) + QString::number(r.dateDay);
        if (r.dateMonth != 0) {
            text += QLatin1Char('.') + QString::number(r.dateMonth);
            if (r.dateYear != 0)
                text += QLatin1Char('.') + QString::number(r.dateYear);
        }
        text += blank;
        break;
    case DateModeWeekly: {
        QStringList days;
        for (int i = 0; i < 7; ++i) {
            // Index 0 is written as 1, so Monday and Wednesday give "weekly=1,3 ".
            if (r.weekdays[i])
                days.append(QString::number(i + 1));
        }
        text += tagText(kwWeekly) + days.join(QLatin1Char(',')) + blank;
        break;
    }
    case DateModeEveryDay:
        // Only this mode looks at workdays, and it borrows the weekly tag for it.
        if (r.workdays)
            text += tagText(kwWeekly) + QStringLiteral("1,2,3,4,5") + blank;
        break;
    case DateModeEveryNDays:
        text += tagText(kwDaily) + QString::number(r.dailyPeriod) + blank;
        text += tagText(kwFrom) + QString::number(r.fromDay) + QLatin1Char('.') + QString::number(r.fromMonth)
                + QLatin1Char('.') + QString::number(r.fromYear) + blank;
        break;
    default:
        break;
    }
    // Written only when off, as reset() turns sound on.
    if (!r.sound)
        text += tagText(kwSound) + QLatin1Char('0') + blank;
    text += quote + r.message + quote;
    line = text;
    return 0;
}

QString taskMessageForLine(const QString &text)
{
    QString message = scrubControlChars(text);
    // Each quote becomes two: say "hi" turns into say ""hi"".
    message.replace(quote, QStringLiteral("\"\""));
    return message;
}
