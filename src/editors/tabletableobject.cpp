/*
 * Hands the editor stack one object for a theme table and its toolbar page, and forwards the
 * stack's calls to the table. The table is built first, because the page is made from it and its
 * toolbar. Reading goes through text(), which commits an open cell editor first; append() builds
 * on that reading, so a half-typed cell is part of the text it writes back.
 */
#include "tabletableobject.h"

#include "qmrtoolbar.h"
#include "tabletable.h"
#include "widgetandtoolbar.h"

TableObject::TableObject(QWidget *parent, const char *name, QObject *owner)
    : m_table(new Table(parent, name, owner))
    , m_page(new WidgetAndToolbar(parent, m_table, m_table->toolBar()))
{
}

TableObject::~TableObject()
{
    // The page holds the table; the widget tree may have taken both already.
    delete m_page.data();
}

Table *TableObject::table() const
{
    return m_table;
}

QWidget *TableObject::widget() const
{
    return m_page;
}

void TableObject::setSettings(Settings *settings)
{
    m_table->setSettings(settings);
    QString noName;
    m_table->loadHeaderTitles(noName);
}

void TableObject::setTableHeader(const QString &name, const QList<int> &widths)
{
    m_table->setHeaderName(name);
    m_table->setStoredWidths(widths);
}

bool TableObject::selectText(int position, int length)
{
    return m_table->selectText(position, length);
}

void TableObject::setCursorPosition(int index)
{
    m_table->setCurrentCellIndex(index);
}

int TableObject::cursorPosition() const
{
    return m_table->foundEnd();
}

void TableObject::setScrollPosition(int value)
{
    m_table->setScrollPosition(value);
}

void TableObject::setFont(const QFont &font)
{
    m_table->setTableFont(font);
}

void TableObject::setText(const QString &text)
{
    m_table->setText(text);
}

QString TableObject::text()
{
    m_table->commitOpenEditor();
    return m_table->text();
}

void TableObject::append(const QString &line)
{
    QString all = text();
    // No newline goes before the first line of an empty table, and none is doubled: "a" and "a\n"
    // both become "a\nb" when "b" is appended.
    if (!all.isEmpty() && !all.endsWith(QLatin1Char('\n')))
        all += QLatin1Char('\n');
    m_table->replaceText(all + line);
    m_table->markModified();
}
