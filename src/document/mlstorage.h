#pragma once

// The registry of marks and links of one document: for every number, the mark
// theme and its link themes. It never writes a theme's number itself; it asks
// for the change with idChanged, which the document stores.

#include <QList>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <vector>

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

// Keeps themes in place while a walk over records tells them their numbers:
// a theme told must not delete another that the walk still holds.
class HeldThemes
{
public:
    HeldThemes() = default;
    ~HeldThemes();
    HeldThemes(const HeldThemes &) = delete;
    HeldThemes &operator=(const HeldThemes &) = delete;

    void hold(QuillItem *theme);
    void holdRecord(const MarkRecord *record);

private:
    std::vector<QuillItem *> m_themes;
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

    // Drops every record, in a series on the unit but unrecorded.
    void clear(UndoRedo *unit);
    // Makes the target an exact copy of this registry; returns the size of the copy.
    int copyUR(MLStorage *target) const;

    // Packing, appending, merging and moving, and the exchange of a mark with its link
    // Renumbers the records 1 to n in order as array records; marks without
    // links and links without mark become ordinary themes, told in one box.
    // The registry's own change is not recorded; appendStorage records it.
    void pack();
    // The other registry's records follow this one's; then all are packed.
    // Under a recording unit the bulk operations record the change of every
    // registry of that unit's document, so that undo and redo restore it.
    void appendStorage(MLStorage *other, UndoRedo *unit);
    // Brings in the records of a registry filled from loaded text; with
    // placeholders each decrypted mark and link takes its placeholder's place.
    void mergeStorage(MLStorage *other, UndoRedo *unit, const QList<QuillItem *> *placeholders);
    // Hands all records to the target and is left empty; the themes keep their numbers.
    MLStorage *move(MLStorage *target, UndoRedo *unit);
    // The theme and its partner (a mark's only link, a link's mark) change
    // roles: the link becomes the mark with the content. Refused for the
    // Trash, under a closed encrypted theme and for a mark above its link.
    // The history of the themes' document is cleared: its steps no longer fit the tree.
    bool exchangeMarkLink(QuillItem *theme, UndoRedo *unit);
    // Never recorded; mark and link are swapped in the caller's variables.
    bool exchangeMarkLinkUR(QuillItem *&mark, QuillItem *&link);

signals:
    void idChanged(QuillItem *theme, int number);
    void linkInserted(QuillItem *theme);

private:
    MarkRecord *recordAt(int number, bool create);
    UndoRedo *unitFor(UndoRedo *unit) const { return unit ? unit : m_undoRedo; }
    void freeRecords();
    // The records in chain order, taken out of the registry.
    using RecordChain = std::vector<std::unique_ptr<MarkRecord>>;
    RecordChain takeRecords();
    void packChain(RecordChain chain);
    MarkRecord *recordAfter(int number) const;

    UndoRedo *m_undoRedo = nullptr;
    std::map<int, std::unique_ptr<MarkRecord>> m_records;
    int m_arrayCount = 0;
    QuillData *m_document;
    bool m_destroying = false;
};
