#pragma once

// The lines a search writes into the find log window of its dialog, and the
// records behind the match lines that lead back to their matches. Lines wait
// here while a search runs and reach the window in batches, so that a search
// with many matches does not rebuild the window's text for every one.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class FindDialog;
class QuillData;
class QuillItem;

// One match as the log keeps it.
struct FindLogRecord
{
    // A plain reference: whoever uses it checks first that the theme is still in the tree.
    QuillItem *theme = nullptr;
    // Where the match starts in the searched name, or in the text as plain text.
    int position = 0;
    // Found by a backwards search, so that going back to it counts from the end.
    bool backwards = false;
    QString searchText;
    // The index of the match's line in the log window.
    int logLine = 0;
    // Which match of the search text in that name or text, counted from 1 in the search direction.
    int matchNumber = 0;
    bool inText = false;
    bool caseSensitive = false;
};

class FindLog
{
public:
    // "In name          \t<path>\t<position + 1>\t<the name around the match>".
    static QString nameMatchLine(const QString &path, const QString &name, int position, int length);
    // "In text   \t<path>\t<line>,<column or cell>\t<the line around the match>".
    static QString textMatchLine(const QString &path, const QString &text, int position, int length, bool table);

    // The dialog whose log window the lines go to; the lines still waiting go there first.
    void setDialog(FindDialog *dialog);
    void addLine(const QString &line);
    // Every match becomes the current match; with write it is also logged and kept.
    void addMatch(FindLogRecord record, QuillData *doc, const QString &subject, bool table, bool write);
    // Hands the waiting lines to the log window.
    void flush();

    // Null when no record holds that line; the lines still waiting have none yet.
    const FindLogRecord *recordAtLine(int line) const;
    const FindLogRecord &current() const { return m_current; }
    int recordCount() const { return m_records.size(); }
    // Every record and every line not shown yet goes; with the current match too.
    void clearRecords(bool withCurrent);

private:
    int nextLineIndex() const;

    QPointer<FindDialog> m_dialog;
    QStringList m_pending;
    // The records of waiting lines, whose line numbers count from the first waiting line.
    QVector<int> m_pendingRecords;
    QVector<FindLogRecord> m_records;
    QHash<int, int> m_recordOfLine;
    FindLogRecord m_current;
};
