#pragma once

// Links and pictures under the text cursor or the mouse of an editor: made
// absolute against the data file's folder, opened through the desktop, or
// copied; plus a few small editor and file-name helpers.

#include <QString>

class MainWindowHost;
class QPoint;
class QTextCharFormat;
class QTextCursor;
class QWidget;

QString fileUrlText(const QString &localPath);
// The link as URL text; a relative "file:" link is made absolute against the
// folder of the window's data file. Other links come back unchanged.
QString resolveLinkUrl(const MainWindowHost *window, const QString &link);
// Opens web and mail links (http, https, ftp, mailto) with the desktop. A local
// file is opened only after the user agrees, and never one that would run: a
// program, a script or a desktop entry. Any other scheme is refused with a
// report; relative links are ignored.
void openUrlText(const QString &text, QWidget *parent = nullptr);

// These move the cursor they are given.
QTextCharFormat wordCharFormat(QTextCursor &cursor);
QTextCharFormat imageFormatAt(QTextCursor &cursor);
QTextCharFormat linkFormatAt(QTextCursor &cursor);

// The picture's name or the link's target at the cursor; "" when there is neither.
QString linkOrImageAt(const QTextCursor &cursor);
QString urlAt(const MainWindowHost *window, const QTextCursor &cursor);
// True when there was a link or a picture at the cursor.
bool openUrlAt(const MainWindowHost *window, const QTextCursor &cursor);
bool copyUrlAt(const MainWindowHost *window, const QTextCursor &cursor);

// The cursor on the character under a point of the viewport; null when the
// widget is neither a QTextEdit nor a QPlainTextEdit.
QTextCursor cursorAtPoint(QWidget *editor, const QPoint &point);
// The tab stop and the indent width of a QTextEdit or QPlainTextEdit, in tenths of the line height.
void setEditorTabStop(QWidget *editor, int tenths);

// The path with its file name spelled as the folder lists it. An existing path
// comes back unchanged; a missing one is corrected only when exactly one entry
// of the folder matches it ignoring case.
QString matchFileNameCase(const QString &path);
