// The table's header sets, column widths and sums.

#include "tabletable.h"

#include "applicationservices.h"
#include "qmr.h"
#include "qmraction.h"
#include "settingid.h"
#include "settings.h"
#include "stringtree.h"
#include "tabletablehost.h"
#include "tabletext.h"
#include "textutils.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

const char defaultColumnTitle[] = "1";
const int narrowestColumn = 15;
// The decimal point rules of the setting: point or comma, point only, comma only.
const int pointOrComma = 0;
const int pointOnly = 1;
const int commaOnly = 2;

// Reads t as a number under the decimal point rule; false when it is none.
bool cellNumber(QString t, int rule, double &number)
{
    const int dots = t.count(QLatin1Char('.'));
    const int commas = t.count(QLatin1Char(','));
    switch (rule) {
    case pointOrComma:
        if (dots + commas > 1)
            return false;
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        break;
    case pointOnly:
        if (dots > 1)
            return false;
        t.remove(QLatin1Char(','));
        break;
    case commaOnly:
        if (commas > 1)
            return false;
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        break;
    default:
        assertReport(false, 0, QStringLiteral("Table::calcSum"));
        return false;
    }
    bool ok = false;
    number = t.toDouble(&ok);
    // "inf" and "nan" read as numbers too, but a cell saying so is a word.
    return ok && std::isfinite(number);
}

QString sumText(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

TableSettingsHost::~TableSettingsHost() = default;

QString Table::headerName() const
{
    return m_headerCombo->currentText();
}

const StringTree *Table::findHeaderSet(const QString &name) const
{
    const StringTree *value = m_settings ? m_settings->listValue(sidTableHeader) : nullptr;
    const StringTree *sets = value ? value->firstChild() : nullptr;
    for (const StringTree *set = sets ? sets->firstChild() : nullptr; set; set = set->nextSibling()) {
        if (set->firstChild() && set->firstChild()->text == name)
            return set;
    }
    return nullptr;
}

void Table::collectHeaderNames(QStringList &names) const
{
    names.clear();
    const StringTree *value = m_settings ? m_settings->listValue(sidTableHeader) : nullptr;
    const StringTree *sets = value ? value->firstChild() : nullptr;
    for (const StringTree *set = sets ? sets->firstChild() : nullptr; set; set = set->nextSibling()) {
        if (set->firstChild() && !names.contains(set->firstChild()->text))
            names.append(set->firstChild()->text);
    }
}

QString Table::loadHeaderTitles(QString &name)
{
    m_headerTitles.clear();
    const StringTree *set = findHeaderSet(name);
    if (!set && !name.isEmpty()) {
        name.clear();
        set = findHeaderSet(name);
    }
    if (set) {
        for (const StringTree *title = set->firstChild()->nextSibling(); title; title = title->nextSibling())
            m_headerTitles.append(title->text);
    } else {
        name.clear();
    }
    if (m_headerTitles.isEmpty())
        m_headerTitles.append(QLatin1String(defaultColumnTitle));
    return name;
}

void Table::reloadHeaderNames()
{
    collectHeaderNames(m_headerNames);
    m_headerCombo->clear();
    m_headerCombo->addItems(m_headerNames);
}

void Table::setHeaderName(QString name)
{
    collectHeaderNames(m_headerNames);
    loadHeaderTitles(name);
    if (!m_headerNames.contains(name))
        m_headerNames.prepend(name);
    m_headerCombo->clear();
    m_headerCombo->addItems(m_headerNames);
    m_headerCombo->setCurrentIndex(m_headerNames.indexOf(name));
}

void Table::updateHeader()
{
    QString name = m_headerCombo->currentText();
    loadHeaderTitles(name);
    QStringList titles = m_headerTitles;
    while (titles.size() < columnCount())
        titles.append(nextHeaderTitle(titles.last()));
    // Titles belong to the places the user sees: after a drag they stay and the contents move.
    const QHeaderView *header = horizontalHeader();
    for (int position = 0; position < columnCount(); ++position) {
        const QString &title = titles.at(position);
        setHorizontalHeaderItem(header->logicalIndex(position),
                                new QTableWidgetItem(title.isEmpty() ? QStringLiteral(" ") : title));
    }
}

void Table::headerChanged(const QString &name)
{
    if (!m_headerNames.contains(name))
        gotoSettings();
    updateHeader();
    markModified();
}

void Table::gotoHeader()
{
    m_headerCombo->setFocus(Qt::OtherFocusReason);
}

void Table::gotoSettings()
{
    QObject *owner = m_owner ? m_owner.data() : dynamic_cast<QObject *>(parentQuillhall(this));
    if (!owner)
        return;
    auto *host = dynamic_cast<TableSettingsHost *>(owner);
    if (!host)
        debugTrace(QStringLiteral("Table::gotoSettings: the owner has no settings dialog"));
    if (host && host->execTableHeaderSettings()) {
        const QString kept = m_headerCombo->currentText();
        reloadHeaderNames();
        m_headerCombo->setCurrentText(kept);
        headerChanged(kept);
    }
    raiseAndActivate(window());
}

void Table::removeColumn()
{
    BaseTable::removeColumn();
    updateHeader();
    markModified();
}

void Table::addColumn()
{
    BaseTable::addColumn();
    updateHeader();
    markModified();
}

void Table::addColumnBefore()
{
    BaseTable::addColumnBefore();
    updateHeader();
    markModified();
}

void Table::addColumnAfter()
{
    BaseTable::addColumnAfter();
    updateHeader();
    markModified();
}

void Table::afterAddColumn(int column)
{
    const auto insertAt = [column](QList<int> &list, int value) {
        if (column >= list.size())
            list.append(value);
        else
            list.insert(qMax(0, column), value);
    };
    insertAt(m_storedWidths, -1);
    insertAt(m_layoutWidths, -1);
    // Only a list that reaches the column needs the place kept.
    if (column < m_userResized.size())
        m_userResized.insert(qMax(0, column), 0);
    markModified();
}

void Table::afterRemoveColumn(int column)
{
    if (column >= 0) {
        for (QList<int> *list : {&m_storedWidths, &m_layoutWidths, &m_userResized}) {
            if (column < list->size())
                list->removeAt(column);
        }
    }
    markModified();
}

void Table::resizeHorizontalHeaderSection(int logicalIndex)
{
    if (!m_programmaticResize && logicalIndex >= 0) {
        while (m_userResized.size() <= logicalIndex)
            m_userResized.append(0);
        m_userResized[logicalIndex] = 1;
    }
    markModified();
}

void Table::setDefaultSectionWidth()
{
    if (currentColumn() >= 0)
        setDefaultSectionWidth(currentColumn());
}

void Table::setDefaultSectionWidth(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    const int rowsHeaderWidth = verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
    const int visible = width() - rowsHeaderWidth;
    const int maxWidth = visible - visible / 50;
    const auto rowHasText = [this](int row) {
        for (int c = 0; c < columnCount(); ++c) {
            if (!cellText(row, c).isEmpty())
                return true;
        }
        return false;
    };

    const QFontMetrics metrics(font());
    const int widthOfW = metrics.horizontalAdvance(QLatin1Char('W'));
    QVector<int> widths;
    for (int row = 0; row < rowCount(); ++row) {
        const QString cell = cellText(row, column);
        if (!cell.isEmpty())
            widths.append(qMax(narrowestColumn, metrics.horizontalAdvance(cell) + widthOfW));
    }
    int n = qMax(1, rowCount());
    if (rowCount() > 0 && rowHasText(0) && rowHasText(rowCount() - 1)) {
        // Texts in the first and the last row: fit about four fifths of the column's texts.
        n = int(widths.size() * 7.99 / 10 + 1);
        if (n < 2)
            n = rowCount();
    }
    int width = narrowestColumn;
    if (!widths.isEmpty()) {
        if (widths.size() > n) {
            std::nth_element(widths.begin(), widths.begin() + (n - 1), widths.end());
            width = widths.at(n - 1);
        } else {
            width = *std::max_element(widths.begin(), widths.end());
        }
    }
    setColumnWidth(column, qMax(narrowestColumn, qMin(width, maxWidth)));
    if (column < m_layoutWidths.size())
        m_layoutWidths[column] = width;
    if (column < m_storedWidths.size())
        m_storedWidths[column] = -1;
    if (column < m_userResized.size())
        m_userResized[column] = 0;
    markModified();
}

QList<int> Table::columnsWidth() const
{
    // Logical columns in visual order: a dragged column takes its width along.
    const QHeaderView *header = horizontalHeader();
    QList<int> widths;
    for (int position = 0; position < columnCount(); ++position) {
        const int column = header->logicalIndex(position);
        int width = column < m_storedWidths.size() ? m_storedWidths.at(column) : -1;
        if (column < m_userResized.size() && m_userResized.at(column) != 0)
            width = columnWidth(column);
        widths.append(width);
    }
    while (!widths.isEmpty() && widths.last() == -1)
        widths.removeLast();
    return widths;
}

double Table::sumOfSelected(QString *expression) const
{
    if (expression)
        expression->clear();
    double sum = 0;
    int count = 0;
    const QList<QTableWidgetItem *> items = selectedItems();
    for (const QTableWidgetItem *cell : items) {
        const int rule = m_settings ? m_settings->iValue(sidDecimalPoint) : pointOrComma;
        double number = 0;
        if (!cellNumber(cell->text(), rule, number))
            continue;
        sum += number;
        if (expression) {
            if (count > 0)
                *expression += number < 0 ? QStringLiteral(" - ") : QStringLiteral(" + ");
            else if (number < 0)
                *expression += QLatin1Char('-');
            *expression += sumText(std::fabs(number));
        }
        ++count;
    }
    if (expression && count < 2)
        expression->clear();
    return sum;
}

void Table::onSelectionChanged()
{
    QString expression;
    sumOfSelected(&expression);
    if (m_calcSumAction)
        m_calcSumAction->setEnabled(!expression.isEmpty());
}

void Table::calcSum()
{
    if (!m_calcSumAction || !m_calcSumAction->isEnabled())
        return;
    QString expression;
    const double sum = sumOfSelected(&expression);
    QApplication::clipboard()->setText(sumText(sum));
    QToolTip::showText(mapToGlobal(QPoint(0, 0)),
                       tr("%1 = %2\nThe result is copied to the clipboard").arg(expression, sumText(sum)), this);
}
