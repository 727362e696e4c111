#pragma once

// The editable table of table themes and of the settings dialog's tables. Its
// text form is one row per line and one cell per TAB-separated field; an empty
// cell holds no item. Cells are solid until the user asks to edit one, and an
// edit ends in a known way. Every change the user makes is counted in a
// modified state that the owner reads and resets.

#include <QTableWidget>

class QEvent;
class QKeyEvent;

class BaseTable : public QTableWidget
{
    Q_OBJECT
public:
    BaseTable(QWidget *parent, const char *name);
    ~BaseTable() override;

    // The rows in visual order, cells joined by TAB, trailing empty cells left out.
    virtual QString text() const;

    // Puts the rows in as they are, as a load does: the columns and their
    // titles stay and grow to the widest row; the modified state ends at 0.
    void loadRows(const QList<QStringList> &rows);
    // Sets one cell, growing the row and column counts; an empty text leaves
    // the cell without an item. Negative coordinates do nothing.
    void setCellText(int row, int column, const QString &text);
    // "" for a cell without an item.
    QString cellText(int row, int column) const;
    bool hasCellItem(int row, int column) const;
    bool setCellEditable(int row, int column, bool editable);
    // Whether the item's text is shown whole in its cell.
    bool textFits(QTableWidgetItem *item) const;

    // -1 changes are not tracked now, 0 unchanged, 1 changed.
    int modifiedState() const { return m_modifiedState; }
    void setModifiedState(int state) { m_modifiedState = state; }
    bool isModified() const { return m_modifiedState == 1; }
    void markModified();
    bool isEditing() const { return m_editing; }
    // Puts what is typed in an open cell editor into its cell and closes the
    // editor, so that a text read now holds it.
    void commitOpenEditor();

signals:
    void startEdit(int row, int column);
    void endEdit();
    void columnAdded(int column);
    void columnRemoved(int column);
    void textChangedTRUE();

public slots:
    // The sort that follows a click on a column title: a second ascending
    // request on the same column sorts it descending.
    virtual void onSort(int column, Qt::SortOrder order);
    virtual void setText(const QString &text);
    virtual void removeColumn();
    virtual void removeRow();
    virtual void addColumn();
    virtual void addRow();
    virtual void addColumnBefore();
    virtual void addColumnAfter();
    virtual void addRowBefore();
    virtual void addRowAfter();
    virtual void cut();
    virtual void copy();
    virtual void paste();
    virtual void normalizeCell(int row, int column);
    virtual void doEditCell();
    virtual void decriseColumnWidth();
    virtual void incriseColumnWidth();
    virtual void moveLeft();
    virtual void moveRight();
    virtual void moveAbove();
    virtual void moveBelow();

    void onCellChanged(int row, int column);
    void setCellSolid(int row, int column);
    void onCurrentCellChanged(int row, int column, int previousRow, int previousColumn);
    void doEditCell(int row, int column);
    void _onItem(QTableWidgetItem *item);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    // An edit also ends when its editor closes without a change.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

    // Column titles sort the rows when clicked; only the theme table asks for it.
    void enableHeaderSorting();
    // Loads the table's own text again after a sort has reordered its rows.
    virtual void reloadOwnText();
    // Empties the table; while it is filled again, cells go in as they are.
    void beginLoad(const QString &text, bool keepColumns = false);
    void endLoad();
    // Reads the text into rows, with titles and widths padded to the widest
    // row, and sizes the table for them: a row per line, a column per title.
    QList<QStringList> readText(const QString &text, QStringList &titles, QList<int> &widths);
    // Puts the rows in, one item per non-empty cell.
    void fillCells(const QList<QStringList> &rows);

    // Runs work with the modified state set to "not tracked", then puts the state back.
    template <typename Work>
    void untracked(Work work)
    {
        const int kept = m_modifiedState;
        m_modifiedState = -1;
        work();
        m_modifiedState = kept;
    }

    bool m_endsWithNewline = false;

private:
    void onSectionClicked(int column);
    // The single selected cell that holds an item, else null.
    QTableWidgetItem *singleSelectedItem() const;
    // Trades the contents of two cells, an empty cell moving as an empty cell.
    void swapCells(int row1, int column1, int row2, int column2);
    // The logical column shown next to the given one, -1 at the edge.
    int neighbourColumn(int column, int step) const;
    // The current column or row trades its contents with its neighbour.
    void moveColumn(int step);
    void moveRow(int step);

    bool m_inNormalize = false;
    bool m_inSetEditable = false;
    bool m_loading = false;
    QList<int> m_sortStates;
    int m_modifiedState = 0;
    bool m_editing = false;
    int m_editRow = -1;
    int m_editColumn = -1;
};
