/*
 * Extends QTableWidget with cell access by text that grows the table on demand, row and column
 * commands around the current cell, and signals for an editor's opening and closing. edit() and
 * closeEditor() share m_editOpen, which keeps repeated edit calls on an open editor from sending
 * startEdit again.
 */
#include "settingstable.h"

SettingsTable::SettingsTable(QWidget *parent)
    : QTableWidget(parent)
{
    // Tab moves the focus to the next control instead of the next cell.
    setTabKeyNavigation(false);
}

void SettingsTable::setCellText(int row, int column, const QString &text)
{
    if (row < 0 || column < 0)
        return;
    if (row >= rowCount())
        setRowCount(row + 1);
    if (column >= columnCount())
        setColumnCount(column + 1);
    if (text.isEmpty()) {
        // takeItem hands over the ownership of the item, hence the delete; a cell without an item
        // gives null, which delete accepts.
        delete takeItem(row, column);
        return;
    }
    if (QTableWidgetItem *cell = item(row, column))
        cell->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

QString SettingsTable::cellText(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}

bool SettingsTable::hasCellItem(int row, int column) const
{
    return item(row, column) != nullptr;
}

void SettingsTable::addRow()
{
    const int row = rowCount();
    insertRow(row);
    setCurrentCell(row, qMax(0, currentColumn()));
}

void SettingsTable::removeRow()
{
    const int row = currentRow();
    if (row >= 0)
        QTableWidget::removeRow(row);
}

void SettingsTable::addColumn()
{
    insertColumn(columnCount());
}

void SettingsTable::addColumnBefore()
{
    insertColumn(qMax(0, currentColumn()));
}

void SettingsTable::addColumnAfter()
{
    // Without a current cell currentColumn() is -1, so the new column goes in at 0.
    insertColumn(currentColumn() + 1);
}

void SettingsTable::removeColumn()
{
    const int column = currentColumn();
    if (column >= 0)
        QTableWidget::removeColumn(column);
}

bool SettingsTable::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool handled = QTableWidget::edit(index, trigger, event);
    // The base also answers true for events that open nothing (yet).
    if (!m_editOpen && state() == EditingState && index.isValid()) {
        m_editOpen = true;
        emit startEdit(index.row(), index.column());
    }
    return handled;
}

void SettingsTable::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Reached after a cancelled edit too, with the text unchanged; after a commit the cell already
    // holds the new text, so an endEdit slot can read it.
    QTableWidget::closeEditor(editor, hint);
    if (m_editOpen) {
        m_editOpen = false;
        emit endEdit();
    }
}
