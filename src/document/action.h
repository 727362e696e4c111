#pragma once

// The undo actions: each one is one recorded change that can be made again
// (redo) and taken back (undo) through the non-recording primitives. A
// recording operation builds its action, calls redo() once and hands it over
// to UndoRedo::pushAction (pushOrDiscard below), which owns it from then on.

#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <memory>

class MLStorage;
class QuillData;
class QuillItem;
class UndoRedo;

// The unit tests only BeginAct and EndAct.
enum class ActionKind : int {
    EncodeQI = -2,
    BeginAct = -1,
    EndAct = 0,
    ReplaceMarkLinkAct = 1,
    InsertMarkLinkAct = 2,
    DeleteMarkLinkAct = 3,
    SaveBeforeActionMLStorage = 5,
    SaveAfterActionMLStorage = 6,
    ChangeIntFieldQI = 7,
    InsertQI = 8,
    TakeQI = 9,
    ChangeStringFieldQI = 10,
    DecItemCounterQD = 13,
    IncItemCounterQD = 14,
    MoveQI = 15
};

// A theme that an action points at. While any action holds a theme, nothing
// deletes it: the holding document sweeps only themes that no action holds.
class ThemeRef
{
public:
    explicit ThemeRef(QuillItem *item = nullptr);
    ~ThemeRef();
    ThemeRef(const ThemeRef &) = delete;
    ThemeRef &operator=(const ThemeRef &) = delete;

    QuillItem *get() const { return m_item; }
    void swap(ThemeRef &other) noexcept;

private:
    QuillItem *m_item;
};

class Action
{
public:
    // The last action of the process that goes takes the limboTree with it:
    // no action is left that could put one of its themes back.
    virtual ~Action();
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void dump(const QString &prefix) const;
    virtual bool isValid() const;

    ActionKind kind() const { return m_kind; }
    QString name() const { return m_name; }
    int serial() const { return m_serial; }
    int size() const { return m_size; }
    UndoRedo *undoRedo() const { return m_undoRedo; }
    bool isSeriesMarker() const { return m_kind == ActionKind::BeginAct || m_kind == ActionKind::EndAct; }

    // The actions alive in the process.
    static int liveCount();

protected:
    // ownSize: what the action adds to the base size; touched: the theme it
    // concerns, which becomes the unit's last touched item.
    Action(UndoRedo *unit, ActionKind kind, int ownSize, QuillItem *touched = nullptr);
    void noteTouched(QuillItem *focus, std::initializer_list<const QuillItem *> touched);

    ActionKind m_kind;
    QString m_name;
    int m_serial = 0;
    int m_size;
    UndoRedo *m_undoRedo;

private:
    friend class UndoRedo;
    // Pushed outside any series, so that it makes a step of its own.
    bool m_standaloneStep = false;
};

// Hands an action whose redo() already ran to the unit; it goes when the
// unit refuses it (or there is none), and the change stays made.
void pushOrDiscard(UndoRedo *unit, std::unique_ptr<Action> action);

class ReplaceMarkLinkAct : public Action
{
public:
    ReplaceMarkLinkAct(MLStorage *storage, int id, QuillItem *oldItem, QuillItem *newItem, UndoRedo *unit);
    void undo() override;
    void redo() override;
    QuillItem *oldItem() const { return m_oldItem.get(); }
    QuillItem *newItem() const { return m_newItem.get(); }

private:
    void exchange();

    ThemeRef m_oldItem;
    ThemeRef m_newItem;
    int m_id;
    MLStorage *m_storage;
};

class InsertMarkLinkAct : public Action
{
public:
    InsertMarkLinkAct(MLStorage *storage, QuillItem *item, int preferredId, int validId, UndoRedo *unit);
    void undo() override;
    void redo() override;
    int validId() const { return m_validId; }
    QuillItem *item() const { return m_item.get(); }

protected:
    InsertMarkLinkAct(ActionKind kind, MLStorage *storage, QuillItem *item, int preferredId, int validId,
                      UndoRedo *unit);
    void insertEntry();
    void removeEntry();

private:
    ThemeRef m_item;
    int m_preferredId;
    int m_validId;
    MLStorage *m_storage;
    // Where a removed link stood among its mark's links, so that it goes back there.
    int m_linkPosition = -1;
};

class DeleteMarkLinkAct : public InsertMarkLinkAct
{
public:
    DeleteMarkLinkAct(int validId, MLStorage *storage, QuillItem *item, UndoRedo *unit);
    void undo() override;
    void redo() override;
};

class ChangeIntFieldQI : public Action
{
public:
    ChangeIntFieldQI(QuillItem *item, int column, int oldValue, int newValue, UndoRedo *unit);
    void undo() override;
    void redo() override;

private:
    void store(int value);

    int m_column;
    int m_oldValue;
    int m_newValue;
    ThemeRef m_item;
};

class ChangeStringFieldQI : public Action
{
public:
    ChangeStringFieldQI(QuillItem *item, int column, const QString &oldText, const QString &newText, UndoRedo *unit);
    void undo() override;
    void redo() override;

private:
    void store(const QString &text);

    int m_column;
    QString m_oldText;
    QString m_newText;
    ThemeRef m_item;
};

class InsertQI : public Action
{
public:
    InsertQI(QuillItem *item, QuillItem *parent, UndoRedo *unit);
    void undo() override;
    void redo() override;

private:
    ThemeRef m_parent;
    ThemeRef m_item;
};

class TakeQI : public Action
{
public:
    TakeQI(QuillItem *item, UndoRedo *unit);
    void undo() override;
    void redo() override;

private:
    ThemeRef m_prevSibling;
    ThemeRef m_parent;
    ThemeRef m_item;
};

class IncItemCounterQD : public Action
{
public:
    IncItemCounterQD(QuillData *document, UndoRedo *unit);
    void undo() override;
    void redo() override;
    int counter() const { return m_counter; }

protected:
    IncItemCounterQD(ActionKind kind, QuillData *document, UndoRedo *unit);
    void increment();
    void decrement();

private:
    QuillData *m_document;
    int m_counter = 0;
};

class DecItemCounterQD : public IncItemCounterQD
{
public:
    DecItemCounterQD(QuillData *document, UndoRedo *unit);
    void undo() override;
    void redo() override;
};

class MoveQI : public Action
{
public:
    // The two middle pointers are not used: the action takes the old place itself.
    MoveQI(QuillItem *item, QuillItem *ignoredParent, QuillItem *ignoredPrevious, QuillItem *target, UndoRedo *unit);
    void undo() override;
    void redo() override;

private:
    ThemeRef m_oldParent;
    ThemeRef m_oldPrevSibling;
    ThemeRef m_target;
    ThemeRef m_item;
};

// The series markers fingerprint the marks and links when they are made, for
// a check after an undo or redo that only the debug log shows. With the debug
// log off the fingerprint is not taken and the check is skipped.
class SeriesMarker : public Action
{
public:
    int seriesLength() const { return m_seriesLength; }
    quint32 checksum() const { return m_checksum; }
    bool isChecksumTaken() const { return m_checksumTaken; }

protected:
    SeriesMarker(UndoRedo *unit, ActionKind kind);
    void checkChecksum(const char *where) const;

    int m_seriesLength = 0;
    quint32 m_checksum = 0;
    bool m_checksumTaken = false;
};

class BeginAct : public SeriesMarker
{
public:
    explicit BeginAct(UndoRedo *unit);
    void undo() override;
    void redo() override;
    void setSeriesLength(int length) { m_seriesLength = length; }
};

class EndAct : public SeriesMarker
{
public:
    EndAct(int seriesLength, UndoRedo *unit);
    void undo() override;
    void redo() override;
};

class SaveBeforeActionMLStorage : public Action
{
public:
    SaveBeforeActionMLStorage(MLStorage *storage, UndoRedo *unit);
    ~SaveBeforeActionMLStorage() override;
    void undo() override;
    void redo() override;

protected:
    SaveBeforeActionMLStorage(ActionKind kind, MLStorage *storage, UndoRedo *unit);
    void restore();

private:
    std::unique_ptr<MLStorage> m_snapshot;
    MLStorage *m_storage;
};

class SaveAfterActionMLStorage : public SaveBeforeActionMLStorage
{
public:
    SaveAfterActionMLStorage(MLStorage *storage, UndoRedo *unit);
    void undo() override;
    void redo() override;
};
