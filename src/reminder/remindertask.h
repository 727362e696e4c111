#pragma once

// One task line as the task editor edits it, and the writer that turns it
// back into a line of the task language. The reader is the reminder's parser
// in its one-line mode.

#include <QString>

#include <array>

// The tag words of the task language, in this order; the writer takes its
// words from here too.
enum TaskKeyword {
    kwPeriod,
    kwStart,
    kwEnd,
    kwOffset,
    kwDate,
    kwPopup,
    kwSound,
    kwWeekly,
    kwDaily,
    kwFrom,
    taskKeywordCount
};
QString taskKeyword(TaskKeyword keyword);

enum TaskDateMode { DateModeDate = 0, DateModeWeekly = 1, DateModeEveryDay = 2, DateModeEveryNDays = 3 };

struct TaskRecord
{
    bool isAlarm = true;
    bool startGiven = false;
    bool endGiven = false;
    bool sound = true;
    std::array<bool, 7> weekdays{};  // Monday first
    bool workdays = false;           // exactly Monday to Friday
    int dateMode = DateModeEveryDay;
    int startHour = 0;
    int startMinute = 0;
    int endHour = 0;
    int endMinute = 0;
    int period = 1;
    int offset = 0;
    int alarmHour = 0;
    int alarmMinute = 0;
    int fromYear = 0;
    int fromMonth = 0;
    int fromDay = 0;
    int dailyPeriod = 1;
    int dateYear = 0;   // 0: not written
    int dateMonth = 0;  // 0: not written
    int dateDay = 0;
    QString message;

    // What a line says nothing about keeps its value: only the flags go back.
    void reset();
    bool operator==(const TaskRecord &other) const;
    bool operator!=(const TaskRecord &other) const { return !(*this == other); }
};

// 0 with the line built; -1, with an empty line, for a date year without a month.
int formatTaskLine(const TaskRecord &record, QString &line);

// A message as a line holds it: control characters become blanks and every
// double quote is doubled, so that the reader gives the text back.
QString taskMessageForLine(const QString &text);
