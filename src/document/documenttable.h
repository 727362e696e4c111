#pragma once

#include <QList>
#include <QString>

// What a document asks of the table editor that shows one of its table
// themes: the header set chosen in it and its column widths. The table
// editor implements it.
class DocumentTable
{
public:
    virtual ~DocumentTable();
    // The name of the header set selected in the editor.
    virtual QString headerName() const = 0;
    // The widths in visual order; -1 is the default width, trailing -1 entries are dropped.
    virtual QList<int> columnsWidth() const = 0;
};
