/*
 * Builds the table editor's commands from one static list, connects them to slots, and lays texts
 * out as rows, titles and column widths. A text goes through setText, which reads it into rows,
 * fills the cells and then sizes the columns. To lay out the table's own text again, relayout
 * saves the current cell and modified state, and replaceText takes over the present widths before
 * it calls setText. Positions that must survive this are kept as visual indexes, because the text
 * is written in the order the user sees, while the cell calls of Qt take logical ones. An action
 * that could not be created is a null field, so the steps that use the fields test them first.
 */
#include "tabletable.h"

#include "keyaction.h"
#include "qmr.h"
#include "qmraction.h"
#include "qmrtoolbar.h"
#include "qmyboxlayout.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyleOptionHeader>
#include <QToolButton>

namespace {

const int toolBarIconSide = 16;
const int headerComboMinimumWidth = 100;
// The narrowest a column gets, by the program or by the narrowing command.
const int narrowestColumn = 15;
// What the fixed row height adds to the font's line height.
const int rowHeightPadding = 3;

} // namespace

// One command: the field that keeps its action, the name and context it is created under, and its
// looks. The texts are stored untranslated and go through tr when the action is made; a null
// pointer means that the part is left out.
struct Table::ActionRow
{
    // Null for a command that no field keeps; createActions must then connect it itself, since
    // connectCommands reaches actions only through the fields.
    QmrAction *Table::*member;
    const char *name;
    int context;
    const char *icon;
    const char *text;
    const char *statusTip;
    // Whether the action is also added to the table widget, through which Qt then listens for its
    // shortcut.
    bool onWidget;
};

// The order of creation; the toolbar and the menu take their own order.
const Table::ActionRow Table::actionRows[] = {
    {&Table::m_settingsAction, "TableSettings", kacTable, ":/Settings", QT_TR_NOOP("Settings"),
     QT_TR_NOOP("Table settings"), true},
    {nullptr, "TableChangeHeader", kacTable, nullptr, nullptr, nullptr, true},
    {&Table::m_defaultWidthAction, "TableDefaultWidth", kacTable, ":/DefColumnWidth", QT_TR_NOOP("Default width"),
     QT_TR_NOOP("Set width of current column as default"), true},
    {&Table::m_calcSumAction, "TableCalcSum", kacTable, ":/Summa", QT_TR_NOOP("Sum cell numbers"),
     QT_TR_NOOP("Calc sum of numbers on selected cells"), true},
    {&Table::m_toggleHeaderAction, "TableToggleVerticalHeader", kacTable, ":/VertHead",
     QT_TR_NOOP("Show/Hide vertical header"), QT_TR_NOOP("Show or hide vertical header for rows"), true},
    {&Table::m_fixedHeightAction, "TableSetFixedRowsHeight", kacTable, ":/StaticHeight", QT_TR_NOOP("Fixed height"),
     nullptr, true},
    {&Table::m_userHeightAction, "TableSetUserRowsHeight", kacTable, ":/UserHeight", QT_TR_NOOP("User height"),
     nullptr, true},
    {&Table::m_optimalHeightAction, "TableSetOptimalRowsHeight", kacTable, ":/OptimalHeight",
     QT_TR_NOOP("Optimal height"), nullptr, true},
    {&Table::m_restoreAction, "TableRestoreOriginalText", kacTable, ":/LoadFromTree", QT_TR_NOOP("Restore"),
     QT_TR_NOOP("Restore initial state"), true},
    {&Table::m_fixAction, "TableFixText", kacTable, ":/SaveToTree", QT_TR_NOOP("Fix"),
     QT_TR_NOOP("Fix state as initial"), true},
    {&Table::m_addColumnAction, "TableAddColumn", kacBaseTable, ":/AddColumn", QT_TR_NOOP("Add column"),
     QT_TR_NOOP("Add last colum"), false},
    {&Table::m_removeRowAction, "TableRemoveRow", kacBaseTable, ":/RemoveRow", QT_TR_NOOP("Remove row"),
     QT_TR_NOOP("Remove current row"), false},
    {&Table::m_addRowAction, "TableAddRow", kacBaseTable, ":/AddRow", QT_TR_NOOP("Add row"),
     QT_TR_NOOP("Add last row"), false},
    {&Table::m_removeColumnAction, "TableRemoveColumn", kacBaseTable, ":/RemoveColumn", QT_TR_NOOP("Remove column"),
     QT_TR_NOOP("Remove current column"), false},
    {&Table::m_addColumnBeforeAction, "TableAddColumnBeforeCurrent", kacBaseTable, nullptr,
     QT_TR_NOOP("Add column before"), QT_TR_NOOP("Add colum before current"), false},
    {&Table::m_addRowBeforeAction, "TableAddRowBeforeCurrent", kacBaseTable, nullptr, QT_TR_NOOP("Add row before"),
     QT_TR_NOOP("Add row before current"), false},
    {&Table::m_addColumnAfterAction, "TableAddColumnAfterCurrent", kacBaseTable, nullptr,
     QT_TR_NOOP("Add column after"), QT_TR_NOOP("Add column after current"), false},
    {&Table::m_addRowAfterAction, "TableAddRowAfterCurrent", kacBaseTable, nullptr, QT_TR_NOOP("Add row after"),
     QT_TR_NOOP("Add row after current"), false},
};

TableVerticalHeader::TableVerticalHeader(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
}

// In the interactive mode the base class paints the section. Otherwise the number comes from the
// visual position, so a row with logical index 4 that stands at the top shows 1, not 5.
void TableVerticalHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (sectionResizeMode(logicalIndex) == QHeaderView::Interactive) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    QStyleOptionHeader option;
    // This fills in only the general state of the header; the rectangle, section, text and
    // alignment have to be set for each section afterwards.
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.text = QString::number(visualIndex(logicalIndex) + 1);
    option.textAlignment = Qt::AlignCenter;
    // Saved and restored so that a pen or font the style sets does not carry over to the next
    // section.
    painter->save();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}

Table::Table(QWidget *parent, const char *name, QObject *owner)
    : BaseTable(parent, name)
    , m_rowHeader(new TableVerticalHeader(this))
    , m_owner(owner)
{
    m_rowHeader->setSectionResizeMode(QHeaderView::Fixed);
    setVerticalHeader(m_rowHeader);
    horizontalHeader()->setSectionsMovable(true);
    // Stops the user's dragging at the same limit that setText applies to stored widths.
    horizontalHeader()->setMinimumSectionSize(narrowestColumn);
    enableHeaderSorting();
    m_endsWithNewline = false;
    // Until the settings are given, a table still titles its columns 1, 2, 3 ...
    QString noName;
    // The name is passed by reference and receives the name of the set used, so a variable is
    // needed even though its value is dropped.
    loadHeaderTitles(noName);

    m_headerCombo = new QComboBox(this);
    m_headerCombo->setMinimumWidth(headerComboMinimumWidth);
    m_headerCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_headerCombo->setToolTip(tr("Select header"));
    // textActivated comes only from a choice the user makes, so filling the box or selecting an
    // entry by program does not run headerChanged.
    connectAssert(bool(connect(m_headerCombo, &QComboBox::textActivated, this, &Table::headerChanged)), 2002,
                  "TableAsRowWidget::TableAsRowWidget10");

    // The order matters: the connections and the bars use the action fields, the toolbar also
    // takes the row height button made with the actions, and updateIcons sizes a toolbar that must
    // exist by then.
    createActions();
    connectCommands();
    createBars();
    updateIcons();
}

Table::~Table()
{
    deleteWidgetActions(this);
    // A parent deletes its children, so only a toolbar or menu nobody has taken is deleted here.
    // The guarded pointer is already null if a former parent took it down.
    if (m_toolBar && !m_toolBar->parent())
        delete m_toolBar.data();
    if (m_menu && !m_menu->parent())
        delete m_menu.data();
}

void Table::createActions()
{
    for (const ActionRow &row : actionRows) {
        QmrAction *action = createAction(this, QLatin1String(row.name), row.context);
        // An unregistered name was reported already; the shared inert action is not ours.
        if (action == dummyAction())
            action = nullptr;
        // The field is written even when the action is null, which is the value the later steps
        // test for.
        if (row.member)
            this->*row.member = action;
        if (!action)
            continue;
        if (row.text)
            action->setText(tr(row.text));
        if (row.statusTip)
            action->setStatusTip(tr(row.statusTip));
        if (row.onWidget)
            addAction(action);
        if (qstrcmp(row.name, "TableChangeHeader") == 0)
            connectAssert(bool(connect(action, &QAction::triggered, this, &Table::gotoHeader)), 2041, "a00297");
        if (qstrcmp(row.name, "TableToggleVerticalHeader") == 0) {
            m_rowHeightButton = new QToolButton;
            m_rowHeightButton->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    // Actions added to the button make up its drop-down list, so the three height modes are chosen
    // there.
    for (QmrAction *action : {m_fixedHeightAction, m_optimalHeightAction, m_userHeightAction}) {
        if (action)
            m_rowHeightButton->addAction(action);
    }
    // Agrees with the fixed mode the constructor gave the row header, so the button's face shows
    // the mode in force from the start.
    m_rowHeightButton->setDefaultAction(m_fixedHeightAction);
}

void Table::connectCommands()
{
    const struct
    {
        QAction *action;
        // The slots take no argument, so the checked flag of triggered is dropped. That is why the
        // overload of setDefaultSectionWidth without a column is picked: the other one would take
        // the flag as a column number.
        void (Table::*slot)();
        int code;
        const char *label;
    } commands[] = {
        {m_settingsAction, &Table::gotoSettings, 2003, "TableAsRowWidget::TableAsRowWidget12"},
        {m_calcSumAction, &Table::calcSum, 2015, "Table::Table1"},
        {m_toggleHeaderAction, &Table::toggleVerticalHeader, 2015, "Table::Table1"},
        {m_defaultWidthAction, qOverload<>(&Table::setDefaultSectionWidth), 2005,
         "TableAsRowWidget::TableAsRowWidget14"},
        {m_addRowAction, &Table::addRow, 2006, "TableAsRowWidget::TableAsRowWidget15"},
        {m_addColumnAction, &Table::addColumn, 2007, "TableAsRowWidget::TableAsRowWidget16"},
        {m_removeRowAction, &Table::removeRow, 2008, "TableAsRowWidget::TableAsRowWidget17"},
        {m_removeColumnAction, &Table::removeColumn, 2009, "TableAsRowWidget::TableAsRowWidget18"},
        {m_addRowBeforeAction, &Table::addRowBefore, 2010, "TableAsRowWidget::TableAsRowWidget19"},
        {m_addColumnBeforeAction, &Table::addColumnBefore, 2011, "TableAsRowWidget::TableAsRowWidget20"},
        {m_addRowAfterAction, &Table::addRowAfter, 2012, "TableAsRowWidget::TableAsRowWidget21"},
        {m_addColumnAfterAction, &Table::addColumnAfter, 2013, "TableAsRowWidget::TableAsRowWidget22"},
        {m_restoreAction, &Table::restoreOriginalText, 2014, "TableAsRowWidget::TableAsRowWidget23"},
        {m_fixAction, &Table::fixAsOriginalText, 0, "TableAsRowWidget::TableAsRowWidget23_"},
        {m_fixedHeightAction, &Table::setFixedRowsHeight, 2044, "TableAsRowWidget::TableAsRowWidget26"},
        {m_userHeightAction, &Table::setUserRowsHeight, 2045, "TableAsRowWidget::TableAsRowWidget27"},
        {m_optimalHeightAction, &Table::setOptimalRowsHeight, 2046, "TableAsRowWidget::TableAsRowWidget28"},
    };
    for (const auto &command : commands) {
        if (command.action)
            connectAssert(bool(connect(command.action, &QAction::triggered, this, command.slot)), command.code,
                          command.label);
    }
    connectAssert(bool(connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &Table::updateHeader)), 2004,
                  "TableAsRowWidget::TableAsRowWidget13");
    connectAssert(bool(connect(this, &QTableWidget::itemSelectionChanged, this, &Table::onSelectionChanged)), 2016,
                  "Table::Table2");
    connectAssert(bool(connect(this, &BaseTable::columnAdded, this, &Table::afterAddColumn)), 2042,
                  "TableAsRowWidget::TableAsRowWidget24");
    connectAssert(bool(connect(this, &BaseTable::columnRemoved, this, &Table::afterRemoveColumn)), 2043,
                  "TableAsRowWidget::TableAsRowWidget25");
    // Qt emits this for widths set by the program as well as by dragging, which is why setText
    // raises m_programmaticResize around setColumnWidth.
    connectAssert(bool(connect(horizontalHeader(), &QHeaderView::sectionResized, this,
                               &Table::resizeHorizontalHeaderSection)),
                  2047, "TableAsRowWidget::TableAsRowWidget29");
}

void Table::createBars()
{
    m_toolBar = new QMRToolBar(tr("Table"));
    m_toolBar->setObjectName(QStringLiteral("Table"));
    m_toolBar->setIconSize(QSize(toolBarIconSide, toolBarIconSide));
    m_menu = new QMenu(tr("Table"));
    m_toolBar->addWidget(m_headerCombo, true);
    // The menu shows both lists in a row; the toolbar puts the row height button between them. The
    // commands that add before or after the current cell are in neither list, and the height modes
    // are reached through the button.
    const QList<QmrAction *> first = {m_settingsAction, m_restoreAction,      m_fixAction,
                                      m_addRowAction,   m_addColumnAction,    m_removeRowAction,
                                      m_removeColumnAction, m_defaultWidthAction};
    const QList<QmrAction *> last = {m_calcSumAction, m_toggleHeaderAction};
    for (QmrAction *action : first + last) {
        if (action)
            m_menu->addAction(action);
    }
    for (QmrAction *action : first) {
        if (action)
            m_toolBar->addAction(action);
    }
    m_toolBar->addWidget(m_rowHeightButton);
    for (QmrAction *action : last) {
        if (action)
            m_toolBar->addAction(action);
    }
}

// Null once the toolbar has been destroyed, for example together with the parent that took it.
QMRToolBar *Table::toolBar() const
{
    return m_toolBar;
}

QMenu *Table::menu() const
{
    return m_menu;
}

// Can be called again whenever the interface scale or the application font changes: it computes
// the size from the unscaled constant, so repeated calls do not add up.
void Table::updateIcons()
{
    m_headerCombo->setFont(QApplication::font());
    if (m_toolBar) {
        const int side = qRound(toolBarIconSide * interfaceScale());
        m_toolBar->setIconSize(QSize(side, side));
    }
    for (const ActionRow &row : actionRows) {
        if (row.member && row.icon && this->*row.member)
            (this->*row.member)->setIcon(QLatin1String(row.icon));
    }
}

QString Table::text() const
{
    return BaseTable::text();
}

void Table::setText(const QString &text)
{
    m_originalText = text;
    // Positions found in the former text mean nothing in the new one, so the next search starts at
    // its beginning.
    m_foundEnd = 0;
    beginLoad(text);
    // Working copies: whatever the layout does with the titles and widths, m_headerTitles and
    // m_storedWidths stay as they were set.
    QStringList titles = m_headerTitles;
    m_layoutWidths = m_storedWidths;
    // Without any stored width, a single automatic entry is put in, so that at least the first
    // column goes through the width loop below.
    if (m_layoutWidths.isEmpty()) {
        m_storedWidths.append(-1);
        m_layoutWidths.append(-1);
    }
    const QList<QStringList> rows = readText(text, titles, m_layoutWidths);
    if (!titles.isEmpty())
        setHorizontalHeaderLabels(titles);
    for (int row = 0; row < rows.size(); ++row)
        setFixedRowHeight(row);
    fillCells(rows);
    // Entries beyond the last column are ignored. With the widths 80, -1, 10 the first column gets
    // 80, the second an automatic width, and the third is raised to 15.
    for (int column = 0; column < m_layoutWidths.size() && column < columnCount(); ++column) {
        const int width = m_layoutWidths.at(column);
        if (width == -1) {
            setDefaultSectionWidth(column);
        } else {
            m_programmaticResize = true;
            setColumnWidth(column, qMax(narrowestColumn, width));
            m_programmaticResize = false;
        }
    }
    endLoad();
    // Emptied last, so that no resize noted while the text was being laid out counts as one made
    // by the user.
    m_userResized.clear();
}

QString Table::committedText()
{
    // The open cell editor must hand over its content first; text called before that would lack
    // what is being typed.
    commitOpenEditor();
    return text();
}

void Table::relayout()
{
    // Taken first, because committing the open editor can change the table, and the modified state
    // read below has to include that.
    const QString current = committedText();
    const int cell = currentCellIndex();
    const int state = modifiedState();
    replaceText(current);
    // The cell number counts visual positions, and the new layout follows the same visual order,
    // so it finds the same cell again. The modified state comes back last, after the steps that
    // could alter it.
    setCurrentCellIndex(cell);
    setModifiedState(state);
}

void Table::replaceText(const QString &text)
{
    // Must be read before setText, which clears the record of the user's widths. If a column 120
    // wide was dragged to the front, both the text and this list begin with it, so width and
    // content stay together.
    m_storedWidths = columnsWidth();
    setText(text);
}

// Does less than relayout: it neither commits an open cell editor nor puts the current cell and
// modified state back.
void Table::reloadOwnText()
{
    replaceText(text());
}

void Table::showEvent(QShowEvent *event)
{
    BaseTable::showEvent(event);
    if (m_shownOnce)
        return;
    // Set before the layout, so that a show event arriving during it does not start another; later
    // shows keep the layout as it is.
    m_shownOnce = true;
    // The automatic widths depend on the size the table is shown at.
    relayout();
}

void Table::setTableFont(const QFont &font)
{
    // The font comes first because the fixed row height is computed from it during the new layout.
    setFont(font);
    relayout();
}

void Table::restoreOriginalText()
{
    // The argument refers to the very field setText assigns first; that is a self-assignment and
    // leaves the text intact. The stored widths are used again as they stand.
    setText(m_originalText);
}

void Table::fixAsOriginalText()
{
    // Only moves the point that restoreOriginalText returns to; apart from committing an open
    // editor, the cells are not touched.
    m_originalText = committedText();
}

void Table::textChangedSlot()
{
    markModified();
}

void Table::toggleVerticalHeader()
{
    // isHidden asks for the header's own setting, not whether it can be seen now, so the switch
    // also works while the table itself is not on screen.
    m_rowHeader->setVisible(m_rowHeader->isHidden());
}

void Table::setFixedRowHeight(int row)
{
    // A font 17 pixels high gives rows of 20. The font is read at the time of the call, so rows do
    // not follow a later change by themselves.
    setRowHeight(row, QFontMetrics(font()).height() + rowHeightPadding);
}

void Table::setRowsHeightMode(QHeaderView::ResizeMode mode, QmrAction *action)
{
    m_rowHeader->setSectionResizeMode(mode);
    // The fixed mode only stops resizing; rows keep the heights they got in another mode unless
    // they are set here.
    if (mode == QHeaderView::Fixed) {
        for (int row = 0; row < rowCount(); ++row)
            setFixedRowHeight(row);
    }
    if (action)
        m_rowHeightButton->setDefaultAction(action);
    // Hiding and showing a section makes the header lay its sections out anew.
    if (rowCount() > 0) {
        m_rowHeader->hideSection(0);
        m_rowHeader->showSection(0);
    }
}

void Table::setFixedRowsHeight()
{
    setRowsHeightMode(QHeaderView::Fixed, m_fixedHeightAction);
}

// Lets the user drag the row borders, and also hands the painting of the row numbers back to the
// base class.
void Table::setUserRowsHeight()
{
    setRowsHeightMode(QHeaderView::Interactive, m_userHeightAction);
}

// Qt then sizes each row by its contents, and the user cannot drag it.
void Table::setOptimalRowsHeight()
{
    setRowsHeightMode(QHeaderView::ResizeToContents, m_optimalHeightAction);
}

void Table::addRow()
{
    BaseTable::addRow();
    setFixedRowHeight(rowCount() - 1);
    markModified();
}

void Table::addRowBefore()
{
    addRowNextToCurrent(0);
}

void Table::addRowAfter()
{
    addRowNextToCurrent(1);
}

void Table::addRowNextToCurrent(int offset)
{
    // Remembered before the row is added, since adding one above moves the current row down. With
    // row 3 current, the new row is 3 when added before and 4 when added after; without a current
    // row nothing happens.
    const int row = currentRow();
    if (row < 0)
        return;
    // The base class is named on purpose: a plain call would reach the overrides of this class,
    // which call this method again without end.
    if (offset == 0)
        BaseTable::addRowBefore();
    else
        BaseTable::addRowAfter();
    setFixedRowHeight(row + offset);
    markModified();
}

// With 4 columns, visual row 2 and column 1 give 9, which setCurrentCellIndex splits back into 9 /
// 4 = 2 and 9 % 4 = 1. Without a current cell both indexes are -1 and the result is negative.
int Table::currentCellIndex() const
{
    const int row = verticalHeader()->visualIndex(currentRow());
    const int column = horizontalHeader()->visualIndex(currentColumn());
    return row * columnCount() + column;
}

void Table::setCurrentCellIndex(int index)
{
    // Without columns there is no cell to choose, and the division below would be by zero.
    const int columns = columnCount();
    if (columns <= 0)
        return;
    // A negative number stands for no current cell and selects the one at the top left.
    if (index < 0) {
        setCurrentCell(verticalHeader()->logicalIndex(0), horizontalHeader()->logicalIndex(0));
        return;
    }
    const int row = index / columns;
    // A number past the last row, as after the text got shorter, leaves the current cell alone.
    if (row >= rowCount())
        return;
    setCurrentCell(verticalHeader()->logicalIndex(row), horizontalHeader()->logicalIndex(index % columns));
}

int Table::scrollPosition() const
{
    return verticalScrollBar()->value();
}

void Table::setScrollPosition(int value)
{
    // A negative value is ignored; one beyond the end is cut to the maximum by the scroll bar
    // itself.
    if (value >= 0)
        verticalScrollBar()->setValue(value);
}

bool Table::selectText(int position, int length)
{
    // Set before the search for the cell, so the next search moves on even when this call returns
    // false. The length serves nothing else here.
    m_foundEnd = position + length;
    const QString all = text();
    int lineStart = 0;
    int row = 0;
    for (;;) {
        // True for a negative position, and for one on a line feed: that position is not before
        // the line end, so the line start moves past it, and it belongs to no cell.
        if (position < lineStart)
            return false;
        const int lineEnd = all.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd == -1 || position < lineEnd)
            break;
        lineStart = lineEnd + 1;
        ++row;
    }
    // The LF that closes a text with a final line break starts no row.
    if (row >= rowCount())
        return false;
    int column = 0;
    // In "a", tab, "b", line feed, "c", tab, "d", position 6 lies in the line that starts at 4;
    // the tab at 5 is passed, which gives row 1, column 1. A position on a tab counts as the cell
    // after it. A tab of a later line lies beyond the position, so it ends the loop.
    for (int cellStart = lineStart;;) {
        const int tab = all.indexOf(QLatin1Char('\t'), cellStart);
        if (tab == -1 || position < tab)
            break;
        ++column;
        cellStart = tab + 1;
    }
    // The row and column were counted in the text, that is, in visual order, and need translating
    // for setCurrentCell.
    setCurrentCell(verticalHeader()->logicalIndex(row), horizontalHeader()->logicalIndex(column));
    return true;
}
