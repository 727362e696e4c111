#pragma once

// The registry of marks and links of one document: for every number, the mark
// theme and its link themes. It never writes a theme's number itself; it asks
// for the change with idChanged, which the document stores.

#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QuillData;
class QuillItem;
class UndoRedo;

class LinkNode
{
public:
    QuillItem *item = nullptr;
    LinkNode *next = nullptr;
};

class MarkRecord
{
public:
    explicit MarkRecord(int number) : id(number) {}
    ~MarkRecord();
    MarkRecord(const MarkRecord &) = delete;
    MarkRecord &operator=(const MarkRecord &) = delete;

    // A walk through the links in insertion order.
    LinkNode *firstLink();
    LinkNode *nextLink();

    int linkCount() const;
    bool hasLinks() const { return links != nullptr; }
    void appendLink(QuillItem *item);
    // At the index in the list (at the end when the index is past it).
    void insertLinkAt(QuillItem *item, int index);
    // The index of the theme's first node; -1 when it is not among the links.
    int linkIndex(const QuillItem *item) const;
    // Removes the first node of the theme; false when it is not among the links.
    bool removeLink(const QuillItem *item);
    LinkNode *findLink(const QuillItem *item) const;
    // Unlinks and returns the first link's theme; null without links.
    QuillItem *takeFirstLink();
    void deleteLinks();

    LinkNode *linkCursor = nullptr;
    int id;
    QuillItem *mark = nullptr;
    LinkNode *links = nullptr;

private:
    // Appending stays O(1) however many links a mark has.
    LinkNode *m_lastLink = nullptr;
};

class MLStorage : public QObject
{
    Q_OBJECT
public:
    explicit MLStorage(QuillData *document = nullptr);
    ~MLStorage() override;

    QuillData *document() const { return m_document; }
    UndoRedo *undoRedo() const { return m_undoRedo; }
    void setUndoRedo(UndoRedo *unit) { m_undoRedo = unit; }

    // Non-recording primitives; they emit nothing.
    MarkRecord *findMarkRecord(int number) const;
    QuillItem *markItem(int number) const;
    int insertUR(QuillItem *theme, int number);
    // A link put back at the place in its record's list that it had.
    int insertLinkUR(QuillItem *theme, int number, int position);
    void delUR(int number, QuillItem *theme);
    void replaceMarkItemUR(int number, QuillItem *oldTheme, QuillItem *newTheme);

    // Recording operations: one series on the unit (this registry's own when
    // null), whose primitive changes are actions while that unit records.
    int insert(QuillItem *theme, UndoRedo *unit, int number);
    void replaceMarkItem(int number, UndoRedo *unit, QuillItem *oldTheme, QuillItem *newTheme);
    void deleteEntry(int number, UndoRedo *unit, QuillItem *theme);
    void removeLinks(MarkRecord *record, UndoRedo *unit);
    bool changeLinkId(int oldNumber, UndoRedo *unit, QuillItem *link, int newNumber);

    // Queries
    LinkNode *findLinkNode(int number, const QuillItem *theme) const;
    QuillItem *nextLink(int number, QuillItem *theme) const;
    QuillItem *complementForExchange(int number, QuillItem *theme) const;
    QuillItem *singleLink(QuillItem *mark) const;
    QString identifier() const;
    quint32 identifierCrc() const;

    // The records in ascending order of number.
    MarkRecord *firstRecord() const;
    MarkRecord *nextRecord(const MarkRecord *record) const;
    int recordCount() const { return int(m_records.size()); }
    // Records up to this number keep their place when their mark goes (set by packing).
    int arrayCount() const { return m_arrayCount; }

    void clear(UndoRedo *unit, bool skipSnapshots);
    // Makes the target an exact copy of this registry; returns the size of the copy.
    int copyUR(MLStorage *target) const;

signals:
    void idChanged(QuillItem *theme, int number);
    void linkInserted(QuillItem *theme);

private:
    MarkRecord *recordAt(int number, bool create);
    UndoRedo *unitFor(UndoRedo *unit) const { return unit ? unit : m_undoRedo; }
    void freeRecords();

    UndoRedo *m_undoRedo = nullptr;
    std::map<int, std::unique_ptr<MarkRecord>> m_records;
    int m_arrayCount = 0;
    QuillData *m_document;
    bool m_destroying = false;
};
