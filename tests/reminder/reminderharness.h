#pragma once

// A reminder under the test clock and the counting player, with the lines
// of its log as a user reads them.

#include "logdialog.h"
#include "reminder.h"
#include "remindertesthelpers.h"
#include "richtexteditbase.h"

#include <QStringList>

#include <memory>

namespace ReminderTest {

// Every line of the reminder's log, shown or waiting, with its runs of blanks made one.
inline QStringList logLines(const Reminder &reminder)
{
    LogDialog *dialog = reminder.logDialog();
    dialog->flushPending();
    QStringList lines;
    for (const QString &line : dialog->editBox()->toPlainText().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.simplified());
    }
    return lines;
}

struct Harness
{
    explicit Harness(bool withSettings = true)
        : reminder(std::make_unique<Reminder>(nullptr, withSettings ? sound.settings.get() : nullptr, nullptr))
    {
    }

    QStringList log() const { return logLines(*reminder); }

    void tickAt(const QDateTime &moment)
    {
        clock.set(moment);
        reminder->iterate();
    }

    // Ticks from the first moment to the last, every step seconds of real time.
    void tickEvery(const QDateTime &from, const QDateTime &to, int step)
    {
        for (QDateTime moment = from; moment <= to; moment = moment.addSecs(step))
            tickAt(moment);
    }

    // "yyyy-MM-dd hh:mm:ss" moments separated by ";", or "from..to/step" runs.
    void tick(const QString &plan)
    {
        const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
        for (const QString &part : plan.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const int dots = part.indexOf(QLatin1String(".."));
            if (dots < 0) {
                tickAt(QDateTime::fromString(part.trimmed(), format));
                continue;
            }
            const int slash = part.indexOf(QLatin1Char('/'), dots);
            const QDateTime from = QDateTime::fromString(part.left(dots).trimmed(), format);
            const QDateTime to = QDateTime::fromString(part.mid(dots + 2, slash - dots - 2).trimmed(), format);
            tickEvery(from, to, part.mid(slash + 1).toInt());
        }
    }

    TestClock clock;
    CountingPlayer player;
    SoundSettings sound;
    std::unique_ptr<Reminder> reminder;
};

inline QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace ReminderTest
