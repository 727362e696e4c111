#pragma once

// The editable table of the Table headers and HTML pages: rows are added at
// the end and removed at the current row; the column commands are virtual,
// so that each page decides what its columns may do.

#include <QTableWidget>

class SettingsTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit SettingsTable(QWidget *parent = nullptr);

    // Sets one cell, growing the row and column counts; an empty text leaves
    // the cell without an item.
    void setCellText(int row, int column, const QString &text);
    // "" for a cell without an item.
    QString cellText(int row, int column) const;
    bool hasCellItem(int row, int column) const;

signals:
    // An editor opened on the cell, and the open editor closed after its text was taken.
    void startEdit(int row, int column);
    void endEdit();

public slots:
    void addRow();
    void removeRow();
    virtual void addColumn();
    virtual void addColumnBefore();
    virtual void addColumnAfter();
    virtual void removeColumn();

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    bool m_editOpen = false;
};
