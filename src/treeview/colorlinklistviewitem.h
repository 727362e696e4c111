#pragma once

// A row of the tree view: it shows one theme of the document, or it is a
// placeholder child that only makes its parent row show an expand arrow until
// the real child rows are made. The row does not own its theme; it tells its
// view when it shows another theme or goes, so that the view's index from
// theme to row never holds a row that is gone.

#include <QList>
#include <QMetaType>
#include <QTreeWidgetItem>

class LinkListView;
class QTreeWidget;
class QuillItem;

class ColorLinkListViewItem : public QTreeWidgetItem
{
public:
    enum RowKind { OrdinaryRow = 0, PlaceholderRow = 1 };

    // A top-level row of the view (the root row).
    ColorLinkListViewItem(QTreeWidget *view, int type = 0);
    // A child row, appended to the parent.
    ColorLinkListViewItem(QTreeWidgetItem *parent, int type = 0);
    // A row of the view that is put in place later (insertChild).
    explicit ColorLinkListViewItem(LinkListView *view, int type = 0);
    ~ColorLinkListViewItem() override;
    ColorLinkListViewItem(const ColorLinkListViewItem &) = delete;
    ColorLinkListViewItem &operator=(const ColorLinkListViewItem &) = delete;

    LinkListView *listView() const { return m_view; }
    QuillItem *quillItem() const { return m_theme; }
    void setQuillItem(QuillItem *theme);
    int itemType() const { return m_itemType; }
    void setItemType(int kind) { m_itemType = kind; }
    bool isPlaceholder() const { return m_itemType == PlaceholderRow; }

    bool isLink() const;
    bool isMark() const;
    int getMarkLinkId() const;

    ColorLinkListViewItem *parentItem() const;
    // Null for an index outside the children or a child of another item type.
    ColorLinkListViewItem *childAt(int index) const;
    // Unless noValidate, the children are first brought in line with the
    // document (mode 2); null when that refuses or without children.
    ColorLinkListViewItem *firstChild(bool noValidate = false);
    ColorLinkListViewItem *lastChild() const;
    ColorLinkListViewItem *lastSibling() const;
    ColorLinkListViewItem *prevSibling() const;
    ColorLinkListViewItem *nextSibling() const;
    // The row holds real child rows (not just a placeholder).
    bool hasChildRows() const;

    // Mark and link rows that only hold a placeholder are no candidates for
    // showing the mark's children.
    bool isContentsOwnerCandidate() const;
    bool isContentsOwner();
    // A mark or link row below a row of the same mark group.
    bool isInLinkCycle() const;
    // Validates the other row first (mode 1).
    bool isAncestorOf(const ColorLinkListViewItem *row) const;

    void setTextIfChanged(int column, const QString &text);

    // Red marking with one saved foreground shared by all rows.
    void setColored(bool on);
    bool isColored() const { return m_colored; }

    // The expanded state of the row and of its expanded branch.
    void saveExpandedState();
    void restoreExpandedState();
    bool savedExpanded() const { return m_savedExpanded; }

    // Moves the row to a smaller index among its siblings; the current row
    // and the expanded rows of its branch stay as they were.
    void moveToIndex(int index);
    void removeChildRow(ColorLinkListViewItem *row);
    void setWillInsertAfterTakeChild(bool on);
    bool willInsertAfterTakeChild() const { return m_willInsertAfterTakeChild; }

    // The icon type shown and the pixmap set it came from.
    void setIconRecord(int type, int generation);
    int iconTypeRecord() const { return m_iconType; }
    int iconGenerationRecord() const { return m_iconGeneration; }
    void setPixmapUR(int type);
    void setPixmapIfChanged(int type);

private:
    // The checks of a sibling step: a row outside any tree, a top-level row the tree does not list.
    struct SiblingChecks
    {
        int outsideCode;
        const char *outsideTag;
        int unlistedCode;
        const char *unlistedTag;
    };
    ColorLinkListViewItem *siblingAt(int step, const SiblingChecks &checks) const;
    void init();

    LinkListView *m_view = nullptr;
    QuillItem *m_theme = nullptr;
    int m_itemType = OrdinaryRow;
    bool m_colored = false;
    bool m_savedExpanded = false;
    bool m_willInsertAfterTakeChild = false;
    int m_iconType = -1;
    int m_iconGeneration = 0;
};

Q_DECLARE_METATYPE(ColorLinkListViewItem *)

// Null-safe reads of a row that may be absent.
inline QuillItem *themeOfRow(const ColorLinkListViewItem *row)
{
    return row ? row->quillItem() : nullptr;
}

// The row as a tree view row, or null for another item type.
ColorLinkListViewItem *asRow(QTreeWidgetItem *item);

// The theme lists of the view and the document.
void addToItemList(QList<QuillItem *> &list, QuillItem *theme);
int removeFromItemList(QList<QuillItem *> &list, QuillItem *theme);
void clearItemList(QList<QuillItem *> &list);
void clearItemListChecked(QList<QuillItem *> *list);

// The theme is the row's theme or the theme of one of the row's ancestors.
bool isInOwnBranch(const ColorLinkListViewItem *row, const QuillItem *theme);
bool isRowInBranch(const ColorLinkListViewItem *row, const ColorLinkListViewItem *otherRow);
