#include "tabletablebase.h"

#include "keyaction.h"
#include "qmr.h"
#include "qmraction.h"
#include "tabletext.h"
#include "textutils.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace {

const QChar rowSeparator = QLatin1Char('\n');
const QChar cellSeparator = QLatin1Char('\t');
// Below this width the narrowing command leaves a column alone.
const int narrowestShrinkableWidth = 20;
const int widthStep = 5;
// The sort state of a column: sorted ascending, sorted descending, not the sort column.
const int sortedAscending = 0;
const int sortedDescending = 1;
const int notSorted = 2;

struct TableCommand
{
    int code;
    const char *name;
    void (BaseTable::*slot)();
};

const TableCommand tableCommands[] = {
    {2023, "Cut", &BaseTable::cut},
    {2024, "Copy", &BaseTable::copy},
    {2025, "Paste", &BaseTable::paste},
    {2026, "Edit", &BaseTable::doEditCell},
    {2027, "TableAddRow", &BaseTable::addRow},
    {2028, "TableAddColumn", &BaseTable::addColumn},
    {2029, "TableRemoveRow", &BaseTable::removeRow},
    {2030, "TableRemoveColumn", &BaseTable::removeColumn},
    {2031, "TableDecriseColumnWidth", &BaseTable::decriseColumnWidth},
    {2032, "TableIncriseColumnWidth", &BaseTable::incriseColumnWidth},
    {2033, "TableMoveColumnLeft", &BaseTable::moveLeft},
    {2034, "TableMoveColumnRight", &BaseTable::moveRight},
    {2035, "TableMoveRowAbove", &BaseTable::moveAbove},
    {2036, "TableMoveRowBelow", &BaseTable::moveBelow},
    {2037, "TableAddRowBeforeCurrent", &BaseTable::addRowBefore},
    {2038, "TableAddRowAfterCurrent", &BaseTable::addRowAfter},
    {2039, "TableAddColumnBeforeCurrent", &BaseTable::addColumnBefore},
    {2040, "TableAddColumnAfterCurrent", &BaseTable::addColumnAfter},
};

bool isArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

bool isReturnKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

BaseTable::BaseTable(QWidget *parent, const char *name)
    : QTableWidget(parent)
{
    setObjectName(QLatin1String(name));
    setMouseTracking(true);
    // Cells open for editing only on request (doEditCell), never on a typed key.
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    connectAssert(bool(connect(this, &QTableWidget::cellChanged, this, &BaseTable::normalizeCell)), 2001,
                  "BaseTable::BaseTable1");
    connectAssert(bool(connect(this, &QTableWidget::cellChanged, this, &BaseTable::setCellSolid)), 2017,
                  "BaseTable::BaseTable2");
    connectAssert(bool(connect(this, &QTableWidget::cellChanged, this, &BaseTable::onCellChanged)), 2018,
                  "BaseTable::BaseTable2_1");
    connectAssert(bool(connect(this, &QTableWidget::cellDoubleClicked, this,
                               qOverload<int, int>(&BaseTable::doEditCell))),
                  2019, "BaseTable::BaseTable3");
    connectAssert(bool(connect(this, &QTableWidget::currentCellChanged, this, &BaseTable::onCurrentCellChanged)),
                  2020, "BaseTable::BaseTable4");
    connectAssert(bool(connect(this, &QTableWidget::itemEntered, this, &BaseTable::_onItem)), 2021,
                  "BaseTable::BaseTable5");

    for (const TableCommand &command : tableCommands) {
        QmrAction *action = createAction(this, QLatin1String(command.name), kacBaseTable);
        // An unregistered name was reported already; the shared inert action is not ours.
        if (action == dummyAction())
            continue;
        connectAssert(bool(connect(action, &QAction::triggered, this, command.slot)), command.code, "a00297");
        addAction(action);
    }
}

BaseTable::~BaseTable()
{
    deleteWidgetActions(this);
}

void BaseTable::enableHeaderSorting()
{
    // Qt's own sorting is never switched on: it would move rows while a text
    // is being filled in. A click sorts once, and only a click does.
    QHeaderView *header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    connectAssert(bool(connect(header, &QHeaderView::sectionClicked, this, &BaseTable::onSectionClicked)), 2022,
                  "BaseTable::BaseTable6");
}

void BaseTable::markModified()
{
    if (m_modifiedState == -1)
        return;
    m_modifiedState = 1;
    emit textChangedTRUE();
}

QString BaseTable::cellText(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}

bool BaseTable::hasCellItem(int row, int column) const
{
    return item(row, column) != nullptr;
}

QString BaseTable::text() const
{
    const QHeaderView *rows = verticalHeader();
    const QHeaderView *columns = horizontalHeader();
    const int columnTotal = columnCount();
    QString result;
    QStringList cells;
    for (int i = 0; i < rowCount(); ++i) {
        if (i > 0)
            result += rowSeparator;
        const int row = rows->logicalIndex(i);
        cells.clear();
        int filled = 0;
        for (int position = 0; position < columnTotal; ++position) {
            cells.append(cellText(row, columns->logicalIndex(position)));
            if (!cells.last().isEmpty())
                filled = cells.size();
        }
        for (int cell = 0; cell < filled; ++cell) {
            if (cell > 0)
                result += cellSeparator;
            result += cells.at(cell);
        }
    }
    if (!result.isEmpty() && (m_endsWithNewline || result.endsWith(rowSeparator)))
        result += rowSeparator;
    return result;
}

void BaseTable::beginLoad(const QString &text, bool keepColumns)
{
    commitOpenEditor();
    m_modifiedState = -1;
    m_loading = true;
    m_editing = false;
    m_endsWithNewline = !text.isEmpty() && text.endsWith(rowSeparator);
    clearContents();
    if (!keepColumns)
        setColumnCount(0);
    setRowCount(0);
}

void BaseTable::loadRows(const QList<QStringList> &rows)
{
    beginLoad(QString(), true);
    setRowCount(rows.size());
    fillCells(rows);
    endLoad();
}

void BaseTable::endLoad()
{
    m_loading = false;
    m_modifiedState = 0;
}

void BaseTable::fillCells(const QList<QStringList> &rows)
{
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList &cells = rows.at(row);
        for (int column = 0; column < cells.size(); ++column)
            setCellText(row, column, cells.at(column));
    }
}

QList<QStringList> BaseTable::readText(const QString &text, QStringList &titles, QList<int> &widths)
{
    QList<QStringList> rows;
    tableTextToRows(text, rows, titles, widths);
    if (rows.isEmpty())
        rows.append(QStringList(QString()));
    setRowCount(rows.size());
    setColumnCount(qMax(1, titles.size()));
    return rows;
}

void BaseTable::setText(const QString &text)
{
    beginLoad(text);
    QStringList titles{QStringLiteral("1")};
    QList<int> widths;
    fillCells(readText(text, titles, widths));
    endLoad();
}

void BaseTable::setCellText(int row, int column, const QString &text)
{
    if (row < 0 || column < 0)
        return;
    if (row >= rowCount())
        setRowCount(row + 1);
    if (column >= columnCount())
        setColumnCount(column + 1);
    if (text.isEmpty()) {
        delete takeItem(row, column);
        return;
    }
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    setItem(row, column, cell);
}

bool BaseTable::setCellEditable(int row, int column, bool editable)
{
    if (m_inSetEditable)
        return false;
    QTableWidgetItem *cell = item(row, column);
    if (!cell && (!editable || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()))
        return false;
    m_inSetEditable = true;
    untracked([&] {
        if (!cell) {
            cell = new QTableWidgetItem(QString());
            cell->setFlags(cell->flags() | Qt::ItemIsEditable);
            setItem(row, column, cell);
        } else if (editable) {
            cell->setFlags(cell->flags() | Qt::ItemIsEditable);
        } else if (!cell->text().isEmpty()) {
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        } else {
            delete takeItem(row, column);
        }
    });
    m_inSetEditable = false;
    return true;
}

void BaseTable::normalizeCell(int row, int column)
{
    // A loaded text goes in as it is: only what the user puts into a cell is normalised.
    if (m_inNormalize || m_loading)
        return;
    QTableWidgetItem *cell = item(row, column);
    if (!cell)
        return;
    m_inNormalize = true;
    QString normalized = cell->text();
    tabsToBlanks(lineBreaksToBlanks(normalized));
    if (normalized != cell->text()) {
        cell->setText(normalized);
        markModified();
    }
    m_inNormalize = false;
}

void BaseTable::onCellChanged(int, int)
{
    markModified();
}

void BaseTable::setCellSolid(int row, int column)
{
    QTableWidgetItem *cell = item(row, column);
    // A loaded cell is solid from the start.
    if (!cell || m_loading)
        return;
    if (m_editing) {
        m_editing = false;
        QString solid = cell->text();
        solid.replace(rowSeparator, QLatin1Char(' '));
        solid.replace(cellSeparator, QLatin1Char(' '));
        cell->setText(solid);
        emit endEdit();
    }
    m_editing = false;
    setCellEditable(row, column, false);
}

void BaseTable::onCurrentCellChanged(int, int, int previousRow, int previousColumn)
{
    setCellSolid(previousRow, previousColumn);
}

void BaseTable::doEditCell()
{
    doEditCell(currentRow(), currentColumn());
}

void BaseTable::doEditCell(int row, int column)
{
    setCellEditable(row, column, true);
    QTableWidgetItem *cell = item(row, column);
    if (!cell)
        return;
    m_sortStates.clear();
    m_editing = true;
    m_editRow = row;
    m_editColumn = column;
    editItem(cell);
    emit startEdit(row, column);
}

void BaseTable::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableWidget::closeEditor(editor, hint);
    if (m_editing)
        setCellSolid(m_editRow, m_editColumn);
}

void BaseTable::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    const QList<QWidget *> children = viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *editor : children) {
        if (editor->isVisible()) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
}

bool BaseTable::textFits(QTableWidgetItem *cell) const
{
    const QRect rect = visualItemRect(cell);
    const int x1 = rect.left();
    if (x1 < 0)
        return false;
    if (x1 > width())
        return true;
    const int textWidth = QFontMetrics(font()).horizontalAdvance(cell->text());
    return x1 + textWidth + 4 <= qMin(rect.right(), viewport()->width());
}

void BaseTable::_onItem(QTableWidgetItem *cell)
{
    if (!cell)
        return;
    // A tooltip is no change of the cell: an edit open elsewhere must not end by it.
    const QSignalBlocker blocker(this);
    untracked([&] { cell->setToolTip(textFits(cell) ? QString() : cell->text()); });
}

void BaseTable::onSectionClicked(int column)
{
    onSort(column, horizontalHeader()->sortIndicatorOrder());
}

void BaseTable::onSort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    commitOpenEditor();
    const QString before = text();
    const int state = m_modifiedState;
    if (order == Qt::DescendingOrder) {
        sortItems(column, Qt::DescendingOrder);
    } else {
        const bool secondAscending = column < m_sortStates.size() && m_sortStates.at(column) == sortedAscending;
        sortItems(column, secondAscending ? Qt::DescendingOrder : Qt::AscendingOrder);
        m_sortStates.clear();
        for (int i = 0; i < columnCount(); ++i)
            m_sortStates.append(notSorted);
        m_sortStates[column] = secondAscending ? sortedDescending : sortedAscending;
        reloadOwnText();
        // The load took the columns away and with them the title's arrow.
        horizontalHeader()->setSortIndicator(column, order);
    }
    // The rows are the user's change: the load that makes them the text must not hide it.
    m_modifiedState = state;
    if (text() != before)
        markModified();
}

void BaseTable::reloadOwnText()
{
    setText(text());
}

void BaseTable::addRow()
{
    markModified();
    insertRow(rowCount());
}

void BaseTable::addRowBefore()
{
    const int row = currentRow();
    markModified();
    if (row < 0)
        return;
    insertRow(row);
    setCurrentCell(row, currentColumn());
}

void BaseTable::addRowAfter()
{
    const int row = currentRow();
    const int column = currentColumn();
    markModified();
    insertRow(row + 1);
    setCurrentCell(row + 1, column);
}

void BaseTable::removeRow()
{
    const int row = currentRow();
    const int column = currentColumn();
    if (row < 0)
        return;
    markModified();
    QTableWidget::removeRow(row);
    if (row < rowCount())
        setCurrentCell(row, column);
    else if (rowCount() > 0)
        setCurrentCell(rowCount() - 1, column);
}

void BaseTable::addColumn()
{
    markModified();
    const int column = columnCount();
    insertColumn(column);
    emit columnAdded(column);
}

void BaseTable::addColumnBefore()
{
    const int column = currentColumn();
    if (column < 0)
        return;
    markModified();
    insertColumn(column);
    setCurrentCell(currentRow(), column);
    emit columnAdded(column);
}

void BaseTable::addColumnAfter()
{
    const int column = currentColumn() + 1;
    markModified();
    insertColumn(column);
    setCurrentCell(currentRow(), column);
    emit columnAdded(column);
}

void BaseTable::removeColumn()
{
    int column = currentColumn();
    const int row = currentRow();
    if (column < 0)
        return;
    markModified();
    QTableWidget::removeColumn(column);
    emit columnRemoved(column);
    if (column >= columnCount()) {
        if (columnCount() == 0)
            return;
        column = columnCount() - 1;
    }
    setCurrentCell(row, column);
}

void BaseTable::decriseColumnWidth()
{
    const int column = currentColumn();
    if (column < 0)
        return;
    const int width = columnWidth(column);
    if (width < narrowestShrinkableWidth)
        return;
    setColumnWidth(column, width - widthStep);
}

void BaseTable::incriseColumnWidth()
{
    const int column = currentColumn();
    if (column < 0)
        return;
    setColumnWidth(column, columnWidth(column) + widthStep);
}

QTableWidgetItem *BaseTable::singleSelectedItem() const
{
    const QList<QTableWidgetItem *> items = selectedItems();
    return items.size() == 1 ? items.first() : nullptr;
}

void BaseTable::cut()
{
    QTableWidgetItem *cell = singleSelectedItem();
    if (!cell)
        return;
    QApplication::clipboard()->setText(cell->text());
    cell->setText(QString());
    markModified();
}

void BaseTable::copy()
{
    if (const QTableWidgetItem *cell = singleSelectedItem())
        QApplication::clipboard()->setText(cell->text());
}

void BaseTable::paste()
{
    const QString clip = QApplication::clipboard()->text();
    const QList<QTableWidgetItem *> items = selectedItems();
    if (items.size() == 1) {
        setCellText(items.first()->row(), items.first()->column(), clip);
        markModified();
        return;
    }
    if (!items.isEmpty())
        return;
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    const bool oneCell = ranges.size() == 1 && ranges.first().rowCount() == 1 && ranges.first().columnCount() == 1;
    if (!ranges.isEmpty() && !oneCell)
        return;
    if (currentRow() < 0 || currentColumn() < 0)
        return;
    setCellText(currentRow(), currentColumn(), clip);
    markModified();
}

void BaseTable::swapCells(int row1, int column1, int row2, int column2)
{
    QTableWidgetItem *first = takeItem(row1, column1);
    QTableWidgetItem *second = takeItem(row2, column2);
    if (second)
        setItem(row1, column1, second);
    if (first)
        setItem(row2, column2, first);
}

int BaseTable::neighbourColumn(int column, int step) const
{
    // Left and right as the user sees the columns, also after one was dragged elsewhere.
    const QHeaderView *header = horizontalHeader();
    const int position = header->visualIndex(column) + step;
    if (column < 0 || position < 0 || position >= columnCount())
        return -1;
    return header->logicalIndex(position);
}

void BaseTable::moveColumn(int step)
{
    const int column = currentColumn();
    const int target = neighbourColumn(column, step);
    if (target < 0)
        return;
    for (int row = 0; row < rowCount(); ++row)
        swapCells(row, column, row, target);
    setCurrentCell(currentRow(), target);
}

void BaseTable::moveRow(int step)
{
    const int row = currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= rowCount())
        return;
    for (int column = 0; column < columnCount(); ++column)
        swapCells(row, column, target, column);
    setCurrentCell(target, currentColumn());
}

void BaseTable::moveLeft()
{
    moveColumn(-1);
}

void BaseTable::moveRight()
{
    moveColumn(1);
}

void BaseTable::moveAbove()
{
    moveRow(-1);
}

void BaseTable::moveBelow()
{
    moveRow(1);
}

void BaseTable::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::AltModifier) {
        event->accept();
        return;
    }
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Space) {
        doEditCell();
        return;
    }
    if (isArrowKey(event->key()) && (modifiers & ~Qt::ShiftModifier)) {
        // Ctrl+arrow and the like move like the bare arrow.
        QKeyEvent plain(event->type(), event->key(), Qt::NoModifier);
        QAbstractItemView::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void BaseTable::keyReleaseEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier && m_editing)
        setCellSolid(currentRow(), currentColumn());
    QWidget::keyReleaseEvent(event);
}

bool BaseTable::event(QEvent *event)
{
    if (m_editing && isReturnKey(event)) {
        // Return ends the cell's edit and goes no further, for instance to a dialog's default button.
        QTableWidget::event(event);
        return true;
    }
    return QTableWidget::event(event);
}
