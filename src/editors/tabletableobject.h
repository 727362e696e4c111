#pragma once

// The table page of an editor stack: the theme table under its toolbar, and
// what the stack and the main window ask of it.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QFont;
class QWidget;
class Settings;
class Table;
class WidgetAndToolbar;

class TableObject : public QObject
{
    Q_OBJECT
public:
    TableObject(QWidget *parent, const char *name, QObject *owner);
    ~TableObject() override;

    virtual Table *table() const;
    // The page to put into the stack: the table under its toolbar.
    virtual QWidget *widget() const;

    void setSettings(Settings *settings);
    // The header set and the widths kept on the theme; the next setText lays the table out with them.
    void setTableHeader(const QString &name, const QList<int> &widths);
    bool selectText(int position, int length);
    void setCursorPosition(int index);
    int cursorPosition() const;
    void setScrollPosition(int value);
    void setFont(const QFont &font);

public slots:
    virtual void setText(const QString &text);
    // Also what is typed in a cell editor that is still open.
    virtual QString text();
    // The line goes after the last row, on a line of its own.
    virtual void append(const QString &line);

private:
    Table *m_table;
    QPointer<WidgetAndToolbar> m_page;
};
