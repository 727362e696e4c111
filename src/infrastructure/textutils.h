#pragma once

// Free functions shared by the whole program: lines and blanks in texts, the
// small parsers and formatters of the stored text forms, random file names,
// paths, and a few window functions. A function that takes a QString & changes
// it in place and also returns it.

#include <QFont>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>

class QDate;
class QDateTime;
class QFile;
class QImage;
class QKeyEvent;
class QPaintDevice;
class QTextStream;
class QWidget;

// Text and lines
QString &tabsToBlanks(QString &text);
QString &lineBreaksToBlanks(QString &text);
QString &removeCRAndFinalLF(QString &text);
QString &toNativeLineEnds(QString &text);
QString &appendLineFeed(QString &text);
QString &removeTrailingLineFeeds(QString &text);
QString scrubControlChars(const QString &text);
QStringList splitLines(const QString &text);
int lineIndexOf(const QString &text, const QString &line);
int lineStartOffset(const QString &text, int lineNumber, int base);
// x is the column (or the tabs before the position with countTabs), y the line.
QPoint lineAndColumnAt(const QString &text, int position, bool countTabs);
bool isBlankChar(QChar c, bool lineFeedToo = false);
bool isBlankText(const QString &text);
QString zeroFillBlanks(const QString &text, const QString &separators = QString());
QString fillPercentS(const QString &format, const QString &text);
QString fillPercentI(const QString &format, int number);
bool matchesAt(const QString &text, const QString &what, int position);
QString elideAround(const QString &text, int position, int maxLength, bool withinTabs);
QString textFromUtf8(const char *utf8);
// position is in and out: after the closing quote, -1 when there is none.
QString readQuotedText(const QString &text, int &position);
QString intListToText(const QList<int> &list);
QList<int> intListFromText(const QString &text, int &position);

// Numbers
// Returns the position after the number, or the given position when none is there.
int parseInt(const QString &text, int *out, int position);
int parseIntAfterBlanks(const QString &text, int *out, int position);
QString groupedNumberText(qint64 n);
int roundToInt(double value);
int roundFloatToInt(float value);
int floorToInt(double value);
int floorFloatToInt(float value);
int minOf(int a, int b);
int maxOf(int a, int b);
unsigned randomNumber(unsigned seed = 0);
QString randomFileName(const QString &extension);

// Points, sizes, fonts and dates
QString pointToText(int x, int y);
QString sizeToText(int width, int height);
QPoint pointFromText(const QString &text);
QSize sizeFromText(const QString &text);
QSize pointToSize(const QPoint &point);
QPoint sizeToPoint(const QSize &size);
QString fontToString(const QFont &font);
QFont fontFromString(const QString &text);
int lineHeightTenths(int tenths, const QFont &font);
QString dateTimeText(const QDateTime &dateTime);
QDateTime dateTimeFromText(const QString &text);
QString dateText(const QDate &date);

// Files, paths and processes
bool createUniqueTempFile(QFile &file);
bool isSamePath(const QString &first, const QString &second);
QString &toBackslashes(QString &path);
bool isFileNameCaseInsensitive();
Qt::CaseSensitivity fileNameCaseSensitivity();
QString correctPath(const QString &path);
bool streamHasData(QTextStream &stream);
void sleepMs(int milliseconds);

// Windows and widgets
bool isWidgetInside(const QWidget *widget, const QWidget *container);
void raiseAndActivate(QWidget *widget);
void setUpdatesEnabledRecursive(QWidget *widget, bool on);
QWidget *nearestDialogOrMainWindow(const QWidget *widget);
bool belongsToWindow(const QWidget *widget, const QWidget *window);
void drawImageAt(QPaintDevice *device, const QImage &image, int x, int y);
QRgb rgbWithoutAlpha(QRgb rgb);
void sortCaseInsensitive(QStringList &list);
int layoutIndependentKey(const QKeyEvent *event);
bool isTextEditingKey(int key);
