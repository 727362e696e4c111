#include "findlog.h"

#include "finddialog.h"
#include "logdialog.h"
#include "quilldata.h"
#include "richtexteditbase.h"
#include "textutils.h"

#include <QTextDocument>

namespace {

const QChar lineFeed = QLatin1Char('\n');
const QChar tab = QLatin1Char('\t');
// How much of a name or a line a match line shows beside the match itself.
const int contextLength = 40;

// A log line is one line of the window whatever the text holds.
QString oneLine(QString text)
{
    text.replace(lineFeed, QLatin1Char(' '));
    return text;
}

} // namespace

QString FindLog::nameMatchLine(const QString &path, const QString &name, int position, int length)
{
    const QString around = elideAround(name, position + length / 2, length + contextLength, false);
    return QStringLiteral("In name          \t%1\t%2\t%3").arg(oneLine(path)).arg(position + 1).arg(oneLine(around));
}

QString FindLog::textMatchLine(const QString &path, const QString &text, int position, int length, bool table)
{
    const QPoint at = lineAndColumnAt(text, position, table);
    const int lineStart = position > 0 ? text.lastIndexOf(lineFeed, position - 1) + 1 : 0;
    int lineEnd = text.indexOf(lineFeed, position);
    if (lineEnd < 0)
        lineEnd = text.size();
    const QString line = text.mid(lineStart, lineEnd - lineStart);
    const QString around = elideAround(line, position - lineStart + length / 2, length + contextLength, table);
    return QStringLiteral("In text   \t%1\t%2,%3\t%4")
        .arg(oneLine(path))
        .arg(at.y() + 1)
        .arg(at.x() + 1)
        .arg(oneLine(around));
}

void FindLog::setDialog(FindDialog *dialog)
{
    if (dialog == m_dialog)
        return;
    flush();
    m_dialog = dialog;
}

int FindLog::nextLineIndex() const
{
    LogDialog *log = m_dialog ? m_dialog->logDialog() : nullptr;
    if (!log)
        return 0;
    if (log->pendingCount() == 0 && log->editBox()->document()->isEmpty())
        return 0;
    return log->lineNumber(true) + 1;
}

void FindLog::addLine(const QString &line)
{
    m_pending.append(oneLine(line));
}

void FindLog::addMatch(FindLogRecord record, QuillData *doc, const QString &subject, bool table, bool write)
{
    if (write) {
        const QString path = doc->getThemeLocation(record.theme, true);
        const int length = record.searchText.size();
        addLine(record.inText ? textMatchLine(path, subject, record.position, length, table)
                              : nameMatchLine(path, subject, record.position, length));
        // Its place in the window is known once the line gets there.
        record.logLine = m_pending.size() - 1;
        m_pendingRecords.append(m_records.size());
        m_records.append(record);
    }
    record.logLine = 0;
    m_current = record;
}

void FindLog::flush()
{
    if (m_pending.isEmpty())
        return;
    const int firstLine = nextLineIndex();
    for (const int index : qAsConst(m_pendingRecords)) {
        FindLogRecord &record = m_records[index];
        record.logLine += firstLine;
        m_recordOfLine.insert(record.logLine, index);
    }
    m_pendingRecords.clear();
    if (m_dialog) {
        // A shown log window takes in its new lines in one go: each line
        // alone would rebuild its text. A hidden one only collects them.
        if (m_dialog->logDialog()->isVisible()) {
            m_dialog->addLogLine(m_pending.join(lineFeed));
        } else {
            for (const QString &line : qAsConst(m_pending))
                m_dialog->addLogLine(line);
        }
    }
    m_pending.clear();
}

const FindLogRecord *FindLog::recordAtLine(int line) const
{
    const auto found = m_recordOfLine.constFind(line);
    return found == m_recordOfLine.constEnd() ? nullptr : &m_records.at(found.value());
}

void FindLog::clearRecords(bool withCurrent)
{
    m_records.clear();
    m_recordOfLine.clear();
    // Lines not shown yet belong to the log that went.
    m_pending.clear();
    m_pendingRecords.clear();
    if (withCurrent)
        m_current = FindLogRecord();
}
