#pragma once

// The dated backup copies of a main window's document file, made before the
// file is overwritten or left. Each document file has a folder of its own in
// the backup folder, named by the file's name and its folder, so that two
// documents of one name never share copies; it holds the newest copy under
// the file's name, and one subfolder per day the copy as it stood on that
// day. Every copy is written to a temporary file first and replaces the
// previous one only once it is complete: a failed copy keeps what was there.

#include <QString>

class QWidget;
class Settings;

class BackupCopies
{
public:
    // settings: the window's; window: the parent of the reports.
    BackupCopies(const Settings &settings, QWidget *window);

    // The copy of the document file now, as the settings ask; the document
    // file itself is only read. False when a copy was due and failed (reported).
    bool backup(const QString &documentPath);

    // The backup folder as the settings name it; empty when backups are off.
    QString backupFolder() const;
    // The folder of the document's copies inside the backup folder.
    static QString documentFolderName(const QString &documentPath);
    // The day folder of a copy last changed on the date: 2024_03_05.
    static QString dayFolderName(const QString &copyPath);

private:
    bool makeFolder(const QString &path, bool withParents);
    bool copy(const QString &source, const QString &target, bool *targetNotWritable);
    void report(const QString &text);

    const Settings &m_settings;
    QWidget *m_window;
};
