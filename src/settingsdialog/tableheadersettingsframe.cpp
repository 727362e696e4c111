/*
 * Edits the table header sets, one per row with the name in column 0, and converts them to and
 * from a StringTree. loadPage fills the rows and empties the rename record; an edit in column 0
 * then passes through onCellStartEdit, which keeps the old name, and onCellStopEdit, which records
 * the pair. storePage sends the recorded pairs to the host window through nameOfHeaderChanged and
 * then stores the list built by headerListText. The tree levels have to match between loadPage and
 * headerListText: root, one top node, sets, titles.
 */
#include "tableheadersettingsframe.h"

#include "diagnostics.h"
#include "keyaction.h"
#include "qmyboxlayout.h"
#include "settings.h"
#include "settingsdialogservices.h"
#include "stringtree.h"

#include <QHeaderView>
#include <QLabel>
#include <QToolButton>

#include <memory>

namespace {

const int buttonIconSide = 16;

} // namespace

TableHeaderSettings::TableHeaderSettings(QWidget *parent)
    : BaseTable(parent, nullptr)
{
    connectAssert(bool(connect(this, &BaseTable::startEdit, this, &TableHeaderSettings::onCellStartEdit)), 3031,
                  "TableHeaderSettings");
    connectAssert(bool(connect(this, &BaseTable::endEdit, this, &TableHeaderSettings::onCellStopEdit)), 3030,
                  "TableHeaderSettings");
}

void TableHeaderSettings::numberColumnHeaders(int fromColumn)
{
    // Column 0 keeps its "Name" heading, hence the start at 1 at the earliest.
    for (int column = qMax(1, fromColumn); column < columnCount(); ++column)
        setHorizontalHeaderItem(column, new QTableWidgetItem(QString::number(column)));
}

void TableHeaderSettings::onCellStartEdit(int row, int column)
{
    if (row >= 0 && column == 0) {
        m_editRow = row;
        m_editColumn = 0;
        // The old name has to be kept now: once a changed text is committed, the cell holds the
        // new one.
        m_editText = cellText(row, 0);
    } else {
        m_editRow = -1;
        m_editColumn = -1;
        m_editText.clear();
    }
}

void TableHeaderSettings::onCellStopEdit()
{
    if (m_editRow < 0 || m_editColumn != 0 || !hasCellItem(m_editRow, 0))
        return;
    const QString newName = cellText(m_editRow, 0);
    // A row named for the first time has no old name and is no rename; neither is an unchanged
    // name, as after a cancelled edit. Renaming A to B and later B to C records both pairs, in
    // that order.
    if (newName != m_editText && !m_editText.isEmpty())
        headerRenames.append({m_editText, newName});
    m_editRow = -1;
    m_editColumn = -1;
}

void TableHeaderSettings::addColumn()
{
    BaseTable::addColumn();
    numberColumnHeaders(columnCount() - 1);
}

void TableHeaderSettings::addColumnBefore()
{
    // Read before the insertion, because Qt moves the current index along with its column:
    // inserting at 2 makes the current column 3, and numbering from there would leave the new
    // column 2 without its heading.
    const int column = currentColumn();
    BaseTable::addColumnBefore();
    numberColumnHeaders(column);
}

void TableHeaderSettings::addColumnAfter()
{
    const int column = currentColumn();
    BaseTable::addColumnAfter();
    numberColumnHeaders(column + 1);
}

void TableHeaderSettings::removeColumn()
{
    // Covers both no current column (-1) and the name column (0).
    if (currentColumn() <= 0)
        return;
    BaseTable::removeColumn();
    // Headings move with their columns: removing 2 from 1, 2, 3 leaves 1, 3, which is renumbered
    // to 1, 2.
    numberColumnHeaders(1);
}

TableHeaderSettingsFrame::TableHeaderSettingsFrame(Settings *settings, const QString &title, QWidget *parent,
                                                   const char *objectName, Qt::WindowFlags flags)
    : SettingsFrame(settings, title, parent, objectName, flags)
    , m_table(new TableHeaderSettings(this))
{
    m_table->setRowCount(0);
    m_table->setColumnCount(0);

    auto *buttons = new QMyHBoxLayout(true);
    const struct
    {
        const char *icon;
        const char *action;
        QString toolTip;
        void (BaseTable::*slot)();
        int check;
        const char *tag;
    } commands[] = {
        {":/AddRow", "TableAddRow", tr("Add row"), &BaseTable::addRow, 3015, "SettingsDialog015"},
        {":/RemoveRow", "TableRemoveRow", tr("Remove current row"), &BaseTable::removeRow, 3016,
         "SettingsDialog016"},
        {":/AddColumn", "TableAddColumn", tr("Add column"), &BaseTable::addColumn, 3017, "SettingsDialog0151"},
        {":/RemoveColumn", "TableRemoveColumn", tr("Remove current column"), &BaseTable::removeColumn, 3018,
         "SettingsDialog0161"},
    };
    for (const auto &command : commands) {
        QToolButton *button = createToolButton(QLatin1String(command.icon), 1, buttonIconSide);
        button->setObjectName(QLatin1String(command.action));
        QmrAction *action = addPageAction(command.action, kacBaseTable, button, command.toolTip);
        button->addAction(action);
        // The pointers name BaseTable members, but the calls dispatch virtually, so the column
        // commands reach the overrides that also number the headings.
        connect(action, &QAction::triggered, m_table, command.slot);
        connectAssert(bool(connect(button, &QToolButton::released, m_table, command.slot)), command.check,
                      command.tag);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    connectAssert(bool(connect(m_table, &TableHeaderSettings::nameOfHeaderChanged, this,
                               &TableHeaderSettingsFrame::whenHeaderNameChange)),
                  3029, "SettingsDialog0171");

    auto *rows = new QMyVBoxLayout(true);
    rows->addWidget(new QLabel(tr("Table headers"), this));
    rows->addWidget(m_table);
    rows->addLayout(buttons);
    auto *layout = new QMyVBoxLayout;
    layout->addWidget(createHeading());
    layout->addLayout(rows, 1);
    layout->addLayout(createResetRow());
    setLayout(layout);
}

void TableHeaderSettingsFrame::whenHeaderNameChange(const QString &oldName, const QString &newName)
{
    if (SettingsDialogHost *owner = host())
        owner->renameTableHeader(oldName, newName);
}

void TableHeaderSettingsFrame::loadPage(int source)
{
    // Renames count from the names loaded here, so earlier ones are dropped, also on a reset to
    // factory or default values.
    m_table->headerRenames.clear();
    m_table->setRowCount(0);
    m_table->setColumnCount(1);
    m_table->setHorizontalHeaderLabels({tr("Name")});

    // Owns the tree parsed from factory or default text until the rows are filled; the tree of the
    // current values is not deleted here.
    std::unique_ptr<StringTree> parsed;
    const StringTree *sets = nullptr;
    if (source == CurrentValues) {
        sets = settings()->listValue(sidTableHeader);
    } else {
        settings()->setTableHeaderList(textSetting(sidTableHeader, source), &parsed, false);
        sets = parsed.get();
    }
    if (!sets || !sets->firstChild())
        return;
    int row = 0;
    for (const StringTree *set = sets->firstChild()->firstChild(); set; set = set->nextSibling(), ++row) {
        m_table->setRowCount(row + 1);
        int column = 0;
        for (const StringTree *title = set->firstChild(); title; title = title->nextSibling(), ++column) {
            // Growing through addColumn also numbers the headings: a name with two titles in a
            // one-column table adds the headings 1 and 2.
            while (column >= m_table->columnCount())
                m_table->addColumn();
            m_table->setCellText(row, column, title->text);
        }
    }
}

QString TableHeaderSettingsFrame::headerListText() const
{
    StringTree root;
    auto *top = new StringTree;
    root.appendChild(top);
    for (int row = 0; row < m_table->rowCount(); ++row) {
        int last = m_table->columnCount() - 1;
        // Trailing blanks are cut, inner ones kept: the cells A, blank, x, blank give last = 2 and
        // the entries A, blank, x. A wholly blank row ends at -1 and is left out of the list.
        while (last >= 0 && m_table->cellText(row, last).isEmpty())
            --last;
        if (last < 0)
            continue;
        auto *set = new StringTree;
        top->appendChild(set);
        for (int column = 0; column <= last; ++column) {
            auto *title = new StringTree;
            title->text = m_table->cellText(row, column);
            set->appendChild(title);
        }
    }
    return stringTreeToText(&root);
}

void TableHeaderSettingsFrame::storePage(bool asDefault, bool)
{
    for (const auto &rename : qAsConst(m_table->headerRenames))
        emit m_table->nameOfHeaderChanged(rename.first, rename.second);
    const QString text = headerListText();
    const QString error = settings()->setTableHeaderList(text, nullptr, asDefault);
    if (!error.isEmpty() && !asDefault)
        showReport(tr("Error in \"Table Headers\" setting"), error, this, false, ReportCriticalKind);
}
