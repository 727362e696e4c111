#pragma once

// The editor of table themes: a BaseTable that lays its text out with the
// column titles of a header set from the settings and with the column widths
// kept on the theme, sums the numbers of the selected cells, can go back to
// the text it was given, and shows its rows in one of three height modes.

#include "documenttable.h"
#include "tabletablebase.h"

#include <QHeaderView>
#include <QList>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QFont;
class QMenu;
class QMRToolBar;
class QmrAction;
class QShowEvent;
class QToolButton;
class Settings;
class StringTree;

// The row numbers: outside the user-height mode each section shows its
// position from the top, whatever row it holds.
class TableVerticalHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TableVerticalHeader(QWidget *parent);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

class Table : public BaseTable, public DocumentTable
{
    Q_OBJECT
public:
    // owner: the main window the table belongs to; null means the nearest one above the table.
    Table(QWidget *parent, const char *name, QObject *owner);
    ~Table() override;

    QString text() const override;
    QString headerName() const override;
    // The widths to keep on the theme, in visual order: a width the user set,
    // else -1 for an automatic width; trailing -1 entries left out.
    QList<int> columnsWidth() const override;

    void setSettings(Settings *settings) { m_settings = settings; }
    Settings *settings() const { return m_settings; }
    // The widths kept on the theme; the next setText lays the columns out with them.
    void setStoredWidths(const QList<int> &widths) { m_storedWidths = widths; }
    // Lays out a text made from this table's own text(): its columns stand in
    // the order the user sees, and the kept widths follow them there.
    void replaceText(const QString &text);

    // The current cell as one number: its visual row times the column count
    // plus its visual column.
    int currentCellIndex() const;
    void setCurrentCellIndex(int index);
    int scrollPosition() const;
    void setScrollPosition(int value);
    // Makes the cell current that holds the position of the table's text.
    bool selectText(int position, int length);
    // Where the next search starts: just after the range selectText was given last.
    int foundEnd() const { return m_foundEnd; }
    void setTableFont(const QFont &font);
    void setFixedRowHeight(int row);
    void updateIcons();
    QString originalText() const { return m_originalText; }

    // The header sets of the settings.
    const StringTree *findHeaderSet(const QString &name) const;
    void collectHeaderNames(QStringList &names) const;
    // Takes the titles of the set; name becomes and returns the name of the set used.
    QString loadHeaderTitles(QString &name);
    void reloadHeaderNames();
    void setHeaderName(QString name);
    QStringList headerTitles() const { return m_headerTitles; }
    QStringList headerNames() const { return m_headerNames; }

    // The sum of the numbers in the selected cells; the expression shows how
    // it was made and stays empty with fewer than two numbers.
    double sumOfSelected(QString *expression) const;

    QMRToolBar *toolBar() const;
    QMenu *menu() const;
    QComboBox *headerCombo() const { return m_headerCombo; }
    QToolButton *rowHeightButton() const { return m_rowHeightButton; }

public slots:
    void setText(const QString &text) override;
    void restoreOriginalText();
    void fixAsOriginalText();
    void textChangedSlot();
    void toggleVerticalHeader();
    void setUserRowsHeight();
    void setOptimalRowsHeight();
    void setFixedRowsHeight();
    void addRow() override;
    void addRowBefore() override;
    void addRowAfter() override;
    void removeColumn() override;
    void addColumn() override;
    void addColumnBefore() override;
    void addColumnAfter() override;
    void afterAddColumn(int column);
    void afterRemoveColumn(int column);
    void resizeHorizontalHeaderSection(int logicalIndex);
    void setDefaultSectionWidth(int column);
    void setDefaultSectionWidth();
    void gotoHeader();
    void headerChanged(const QString &name);
    void updateHeader();
    void gotoSettings();
    void onSelectionChanged();
    void calcSum();

protected:
    void showEvent(QShowEvent *event) override;
    void reloadOwnText() override;

private:
    struct ActionRow;
    static const ActionRow actionRows[];

    void createActions();
    void createBars();
    void connectCommands();
    void setRowsHeightMode(QHeaderView::ResizeMode mode, QmrAction *action);
    // offset 0 adds the row before the current one, 1 after it.
    void addRowNextToCurrent(int offset);
    // Lays the table's own text out again: widths and titles follow the
    // columns where the user sees them, and the cell and modified state stay.
    void relayout();
    // The current text with what is typed in an open cell editor.
    QString committedText();

    bool m_shownOnce = false;
    QString m_originalText;
    TableVerticalHeader *m_rowHeader = nullptr;
    // All three are indexed by the column's logical index.
    QList<int> m_layoutWidths;
    QList<int> m_storedWidths;
    QList<int> m_userResized;
    QStringList m_headerTitles;
    int m_foundEnd = 0;
    QComboBox *m_headerCombo = nullptr;
    QToolButton *m_rowHeightButton = nullptr;

    QmrAction *m_settingsAction = nullptr;
    QmrAction *m_defaultWidthAction = nullptr;
    QmrAction *m_calcSumAction = nullptr;
    QmrAction *m_toggleHeaderAction = nullptr;
    QmrAction *m_fixedHeightAction = nullptr;
    QmrAction *m_userHeightAction = nullptr;
    QmrAction *m_optimalHeightAction = nullptr;
    QmrAction *m_restoreAction = nullptr;
    QmrAction *m_fixAction = nullptr;
    QmrAction *m_addColumnAction = nullptr;
    QmrAction *m_removeRowAction = nullptr;
    QmrAction *m_addRowAction = nullptr;
    QmrAction *m_removeColumnAction = nullptr;
    QmrAction *m_addColumnBeforeAction = nullptr;
    QmrAction *m_addRowBeforeAction = nullptr;
    QmrAction *m_addColumnAfterAction = nullptr;
    QmrAction *m_addRowAfterAction = nullptr;

    QStringList m_headerNames;
    // Without a parent until a page or a menu bar takes them; ours while nobody has.
    QPointer<QMRToolBar> m_toolBar;
    QPointer<QMenu> m_menu;
    Settings *m_settings = nullptr;
    QPointer<QObject> m_owner;
    bool m_programmaticResize = false;
};
