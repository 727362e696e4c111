/*
 * Splits table text into rows of cells and extends the column titles and widths to the longest
 * row, continuing the numbering of the last title.
 */
#include "tabletext.h"

#include "qmr.h"

namespace {

const QChar rowSeparator = QLatin1Char('\n');
const QChar cellSeparator = QLatin1Char('\t');
// The width the table editor gives a column it has no width for.
const int defaultColumnWidth = -1;

} // namespace

void tableTextToRows(const QString &text, QList<QStringList> &rows, QStringList &titles, QList<int> &widths)
{
    if (titles.isEmpty()) {
        assertReport(false, 5001, QStringLiteral("TableAsRowWidget::setText"));
        return;
    }
    int longest = 0;
    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf(rowSeparator, start);
        if (end < 0)
            end = text.size();
        const QStringList cells = text.mid(start, end - start).split(cellSeparator);
        longest = qMax(longest, cells.size());
        rows.append(cells);
        // Steps over the separator: "a\tb\n" gives one row of two cells, while an empty line
        // inside the text gives a row with one empty cell.
        start = end + 1;
    }
    while (widths.size() < longest)
        widths.append(defaultColumnWidth);
    while (titles.size() < longest)
        titles.append(nextHeaderTitle(titles.last()));
}

QString nextHeaderTitle(const QString &title)
{
    int digits = title.size();
    while (digits > 0 && title.at(digits - 1).isDigit() && title.at(digits - 1).unicode() < 0x80)
        --digits;
    bool ok = false;
    const qlonglong number = title.midRef(digits).toLongLong(&ok);
    // No trailing digits, or a number too large for 64 bits. Examples: "Col" gives "Col2", "A9"
    // gives "A10", and "A007" gives "A8", as leading zeros are lost.
    if (digits == title.size() || !ok)
        return title + QLatin1Char('2');
    return title.left(digits) + QString::number(number + 1);
}
