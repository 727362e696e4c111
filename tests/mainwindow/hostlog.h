#pragma once

// What the host programs of the tests write for the test that started them:
// lines in the file named by QMR_HOST_LOG, and every message box there
// instead of on the screen (questions answered No, choices with their escape).

#include "diagnostics.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace HostLog {

inline void writeLine(const QString &line)
{
    QFile file(qEnvironmentVariable("QMR_HOST_LOG"));
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

class RecordingPresenter : public MessagePresenter
{
public:
    void showMessage(const QString &title, const QString &text, int, QWidget *) override
    {
        writeLine(QStringLiteral("box %1: %2").arg(title, text));
    }
    bool askYesNo(const QString &title, const QString &text, QWidget *) override
    {
        writeLine(QStringLiteral("question %1: %2").arg(title, text));
        return false;
    }
    int askChoice(const QString &title, const QString &text, const QString &, const QStringList &, int, int escapeIndex,
                  QWidget *) override
    {
        writeLine(QStringLiteral("choice %1: %2").arg(title, text));
        return escapeIndex;
    }
};

} // namespace HostLog
