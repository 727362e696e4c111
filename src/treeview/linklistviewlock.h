#pragma once

// Guards of the tree view's topic files.

#include "linklistview.h"

// The document lock by the forwarding rule: only the holder that took the
// lock gives it back. A quiet hold takes the lock without making the view the
// document's current view, for the view's own upkeep of its rows.
class DataLock
{
public:
    explicit DataLock(LinkListView *view, bool quiet = false)
        : m_view(view)
        , m_wasLocked(view->isDataLocked())
        , m_data(view->holdData(quiet ? LinkListView::LockKind::Quiet : LinkListView::LockKind::Current))
    {
    }
    ~DataLock()
    {
        if (!m_wasLocked)
            m_view->unlockDataIfLocked();
    }
    DataLock(const DataLock &) = delete;
    DataLock &operator=(const DataLock &) = delete;

    QuillData *data() const { return m_data; }

private:
    LinkListView *m_view;
    bool m_wasLocked;
    QuillData *m_data;
};

// Rows are taken, moved or deleted meanwhile: the tree's own changes of the
// current row are not taken for the user's, and the current row is settled
// once the outermost guard ends.
class RowsInFlux
{
public:
    explicit RowsInFlux(LinkListView *view)
        : m_view(view)
    {
        ++m_view->m_rowsInFlux;
    }
    ~RowsInFlux()
    {
        if (--m_view->m_rowsInFlux == 0)
            m_view->settleCurrentRow();
    }
    RowsInFlux(const RowsInFlux &) = delete;
    RowsInFlux &operator=(const RowsInFlux &) = delete;

private:
    LinkListView *m_view;
};

// The view's upkeep of its rows: a quiet hold of the document while rows move.
class RowWork
{
public:
    explicit RowWork(LinkListView *view)
        : m_lock(view, true)
        , m_flux(view)
    {
    }

    QuillData *data() const { return m_lock.data(); }

private:
    DataLock m_lock;
    RowsInFlux m_flux;
};

// A call of the document under the lock by the forwarding rule; the neutral
// result without a document.
template <typename Result, typename Call>
Result forwardToDocument(LinkListView *view, Result neutral, Call call)
{
    DataLock lock(view);
    QuillData *document = lock.data();
    return document ? call(document) : neutral;
}

template <typename Call>
void forwardToDocument(LinkListView *view, Call call)
{
    DataLock lock(view);
    if (QuillData *document = lock.data())
        call(document);
}
