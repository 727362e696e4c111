#pragma once

// One theme of a document: a plain record with its place in the tree, three
// texts and fourteen integer fields. The methods ending in UR change the
// record without recording; the others record an undo action through the
// unit of the owner document.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>

class QuillData;

// The date the program started; a stored day count d stands for this date minus d days.
QDate programStartDate();
// The current local date. The lookup of the local time zone costs a file
// status call, so the date is kept until the next local midnight.
QDate currentLocalDate();

// The text kinds, kept in the low four bits of field -7. Stored in data files.
enum TextType : int { TextPlain = 1, TextRich = 2, TextHtml = 4, TextTable = 8 };

// The flags of field -7 beside the text kind. Stored in data files.
enum ThemeFlag : int { flagCoded = 0x400, flagTrash = 0x800 };
const int textTypeMask = 0xF;

class QuillItem
{
public:
    // The code of a field: strings 0..2, integers -1..-14, the whole theme 100.
    enum Columns {
        colName = 0,
        colText = 1,
        colThird = 2,
        colDateModification = -1,
        colMarkLinkId = -2,
        colCursorPosition = -4,
        colExportSequence = -5,
        colExportSibling = -6,
        colTypeFlags = -7,
        colTemporary = -8,
        colDateCreation = -9,
        colScrollPosition = -12,
        colWholeTheme = 100
    };

    // The bits of field -8: working marks of the tree operations, never recorded or stored.
    // bitBeingDeleted: the delete of this theme's branch is running, so no other route deletes it.
    enum TemporaryBit { bitWillInsertAfterTakeChild = 0, bitDeleteGuard = 1, bitBeingDeleted = 2 };

    class TableData
    {
    public:
        QList<int> columnsWidth;
        QString header{QLatin1String("")};
    };

    explicit QuillItem(QuillData *owner);
    QuillItem();
    ~QuillItem();
    QuillItem(const QuillItem &) = delete;
    QuillItem &operator=(const QuillItem &) = delete;

    void reset();

    // Tells this theme from one made later at the same address.
    quint64 stamp() const { return m_stamp; }
    QuillData *owner() const { return m_owner; }
    QuillItem *parent() const { return m_parent; }

    // Rows of a tree view that shows the theme; opaque to the document.
    void *viewRow() const { return m_viewRow; }
    void setViewRow(void *row) { m_viewRow = row; }
    void *visualItem() const { return m_visualItem; }
    void setVisualItem(void *row) { m_visualItem = row; }

    QuillItem *mergeMatch() const { return m_mergeMatch; }
    void setMergeMatch(QuillItem *match) { m_mergeMatch = match; }

    // Integer fields
    int getInt(int field) const;
    // The whole stored word, flags included; 0 outside -14..-1.
    int rawInt(int field) const;
    void setIntUR(int field, int value);
    // setIntUR as an undo step stores a field: a changed date marks the document modified.
    void storeInt(int field, int value);
    void setInt(int field, int value);
    int getTemporaryInt(int bit) const;
    void setTemporaryBit(int bit, bool on);
    void willInsertAfterTakeChild(bool on);
    bool isCoded() const { return rawInt(colTypeFlags) & flagCoded; }
    bool isTrash() const { return rawInt(colTypeFlags) & flagTrash; }
    void setCoded(bool on);
    void setTrash(bool on);
    int getMarkLinkId() const { return m_ints[-colMarkLinkId - 1]; }
    bool isMark() const { return getMarkLinkId() > 0; }
    bool isLink() const { return getMarkLinkId() < 0; }

    // String columns
    QString getText(int column) const;
    void setTextUR(int column, const QString &text);
    void setText(int column, const QString &text, bool undo);

    // Navigation; nothing here records
    int childCount() const { return m_childCount; }
    QuillItem *child(int index) const;
    QuillItem *firstChild() const { return m_firstChild; }
    QuillItem *lastChild() const { return m_lastChild; }
    int siblingNumber() const;
    QuillItem *nextSibling() const { return m_next; }
    QuillItem *prevSibling() const;
    QuillItem *lastSibling() const;
    bool isAncestorOf(const QuillItem *p) const;
    QuillItem *findInBranch(const QuillItem *sought);
    // The theme after this one in a depth-first walk of the branch; null at its end.
    QuillItem *nextInBranch(const QuillItem *branch) const;
    QuillItem *findMark();
    static QuillItem *childByName(const QuillItem *theme, const QString &name);
    static QuillItem *findThemeByPath(QuillItem *start, const QString &path);

    // Children, without recording
    // As the first child, or right after `after`, which must be a child already.
    void insertUR(QuillItem *child, QuillItem *after = nullptr);
    void insertAt(int index, QuillItem *item);
    void takeUR(QuillItem *child);
    void moveUR(QuillItem *after);
    // The theme and all its descendants belong to the document, after a move between documents.
    void setBranchOwner(QuillData *owner);

    // Children, recording through the owner's undo unit
    void insert(QuillItem *child);
    void takeItem(QuillItem *child);
    void moveItem(QuillItem *after);
    // Starts loading what a move after `after` links.
    void prefetchNeighbours(const QuillItem *after) const;

    // Table record
    TableData *createTableData();
    TableData *tableData() const { return m_tableData.get(); }
    bool hasTableData() const { return m_tableData != nullptr; }
    QString tableHeader() const;
    void setTableHeader(const QString &header);
    QList<int> tableColumnsWidth() const;
    void setTableColumnsWidth(const QList<int> &widths);

    // How many undo actions point at this theme; while any does, it is not deleted.
    int actionReferences() const { return m_actionRefs; }
    // True when an undo action points at a theme of this branch.
    bool isBranchHeld() const;

private:
    friend class ThemeRef;

    static bool isIntField(int field) { return field >= -14 && field <= -1; }
    static int slot(int field) { return -field - 1; }

    // The sibling list: O(1) insert, take and neighbour steps.
    void linkChild(QuillItem *child, QuillItem *after);
    void unlinkChild(QuillItem *child);
    int indexOfChild(const QuillItem *child) const;
    void rememberCursor(const QuillItem *node, int index) const;
    bool canTakeAsChild(const QuillItem *child) const;
    void adoptBranch(QuillData *owner);

    quint64 m_stamp = 0;
    QuillData *m_owner = nullptr;
    QuillItem *m_parent = nullptr;
    QuillItem *m_firstChild = nullptr;
    QuillItem *m_lastChild = nullptr;
    QuillItem *m_prev = nullptr;
    QuillItem *m_next = nullptr;
    int m_childCount = 0;
    // Beside the links: a move counts references on the themes it links, so
    // that among many siblings it touches one cache line of each.
    int m_actionRefs = 0;
    // The last child looked up by index, so that walks by index stay linear.
    mutable const QuillItem *m_cursor = nullptr;
    mutable int m_cursorIndex = -1;
    void *m_viewRow = nullptr;
    void *m_visualItem = nullptr;
    std::unique_ptr<TableData> m_tableData;
    int m_ints[14] = {};
    QuillItem *m_mergeMatch = nullptr;
    QString m_texts[3];
};

Q_DECLARE_METATYPE(QuillItem *)
Q_DECLARE_METATYPE(QuillItem::Columns)

// Null-safe forms.
inline bool isMark(const QuillItem *theme)
{
    return theme && theme->isMark();
}
inline bool isLink(const QuillItem *theme)
{
    return theme && theme->isLink();
}
inline bool isNegativeId(int id)
{
    return id < 0;
}
