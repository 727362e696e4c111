#pragma once

#include "settingsframe.h"
#include "tabletablebase.h"

#include <QList>
#include <QPair>

// The header sets as a table: the set's name in column 0, its column titles
// after it. Renames of a set are recorded, so that the document's table
// themes can follow them when the page is stored.
class TableHeaderSettings : public BaseTable
{
    Q_OBJECT
public:
    explicit TableHeaderSettings(QWidget *parent = nullptr);

    // (old name, new name) in the order of the edits since the last load.
    QList<QPair<QString, QString>> headerRenames;

    void numberColumnHeaders(int fromColumn);

signals:
    void nameOfHeaderChanged(const QString &oldName, const QString &newName);

public slots:
    void onCellStartEdit(int row, int column);
    void onCellStopEdit();
    void addColumn() override;
    void addColumnBefore() override;
    void addColumnAfter() override;
    // The name column is never removed.
    void removeColumn() override;

private:
    int m_editRow = -1;
    int m_editColumn = -1;
    QString m_editText;
};

class TableHeaderSettingsFrame : public SettingsFrame
{
    Q_OBJECT
public:
    TableHeaderSettingsFrame(Settings *settings, const QString &title, QWidget *parent,
                             const char *objectName = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void loadPage(int source) override;
    void storePage(bool asDefault, bool facePass) override;

    TableHeaderSettings *table() const { return m_table; }
    // The header list text of the table's rows, as the setting keeps it.
    QString headerListText() const;

public slots:
    void whenHeaderNameChange(const QString &oldName, const QString &newName);

private:
    TableHeaderSettings *m_table;
};
