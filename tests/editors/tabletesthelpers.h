#pragma once

// What the table tests share: the table commands registered as at start-up,
// a window that answers the table's settings request as the main window
// will, and the cells of a table in a readable form.

#include "editortesthelpers.h"
#include "tabletablebase.h"
#include "tabletablehost.h"

#include <QHeaderView>
#include <QQueue>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace TableTest {

inline void registerKeyActions()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    EditorTest::registerKeyActions();
    registerBaseTableKeyActions();
    registerTableKeyActions();
    registerTimingKeyActions();
}

// Records every request for the table headers page and answers it from a
// queue (cancelled when the queue is empty); whileShown stands for what the
// user does in the dialog.
class SettingsWindow : public QWidget, public TableSettingsHost
{
public:
    bool execTableHeaderSettings() override
    {
        ++requests;
        if (whileShown)
            whileShown();
        return !answers.isEmpty() && answers.dequeue();
    }

    int requests = 0;
    QQueue<bool> answers;
    std::function<void()> whileShown;
};

// The rows in visual order, cells in visual order joined by "|", a cell without an item as "-".
inline QStringList rowsOf(const BaseTable *table)
{
    QStringList rows;
    for (int i = 0; i < table->rowCount(); ++i) {
        QStringList cells;
        const int row = table->verticalHeader()->logicalIndex(i);
        for (int position = 0; position < table->columnCount(); ++position) {
            const int column = table->horizontalHeader()->logicalIndex(position);
            cells.append(table->hasCellItem(row, column) ? table->cellText(row, column) : QStringLiteral("-"));
        }
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

inline QStringList titlesOf(const QTableWidget *table)
{
    QStringList titles;
    for (int position = 0; position < table->columnCount(); ++position) {
        const QTableWidgetItem *title =
            table->horizontalHeaderItem(table->horizontalHeader()->logicalIndex(position));
        titles.append(title ? title->text() : QStringLiteral("?"));
    }
    return titles;
}

} // namespace TableTest
