#include "linklistview.h"

#include "diagnostics.h"
#include "documentwindow.h"
#include "quilldata.h"
#include "settings.h"
#include "undoredo.h"

namespace {

// The forwarding rule: only the outermost call that took the lock gives it back.
class DataLock
{
public:
    explicit DataLock(LinkListView *view)
        : m_view(view)
        , m_wasLocked(view->isDataLocked())
        , m_data(view->lockData())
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

} // namespace

LinkListView::LinkListView(QWidget *mainWindow, QuillData *data, QWidget *parent, Settings *settings)
    : QWidget(parent)
    , m_mainWindow(mainWindow)
    , m_settings(settings)
{
    if (!data) {
        m_ownData = new QuillData(mainWindow, this, settings);
        data = m_ownData;
    }
    m_data = data;
    DataLock lock(this);
    if (QuillData *document = lock.data()) {
        document->registerLLV(this);
        if (settings)
            connectAssert(bool(connect(settings, &Settings::invalidSettings, document, &QuillData::settingsError)),
                          18050, "LinkListView041");
    }
}

LinkListView::~LinkListView()
{
    {
        DataLock lock(this);
        if (QuillData *document = lock.data())
            document->unregisterLLV(this);
    }
    unlockDataIfLocked();
    delete m_ownData;
}

QuillData *LinkListView::lockData()
{
    if (!m_data || !m_data->root()) {
        m_lockFailed = true;
        return nullptr;
    }
    m_lockFailed = false;
    if (!m_dataLocked) {
        m_data->mutex().lock();
        m_dataLocked = true;
    }
    m_data->setCurrentView(this);
    return m_data;
}

void LinkListView::unlockData()
{
    m_dataLocked = false;
    if (m_data)
        m_data->mutex().unlock();
}

void LinkListView::unlockDataIfLocked()
{
    if (m_dataLocked)
        unlockData();
}

void LinkListView::setUndoRedoEnabled(bool on)
{
    DataLock lock(this);
    if (QuillData *document = lock.data())
        document->setUndoRedoEnabled(on);
}

void LinkListView::menuDeleteUndoRedo()
{
    DataLock lock(this);
    if (QuillData *document = lock.data())
        document->undoRedo()->clear();
}

void LinkListView::undo()
{
    undoRedoStep(Step::Undo);
}

void LinkListView::redo()
{
    undoRedoStep(Step::Redo);
}

void LinkListView::undoRedoStep(Step step)
{
    DataLock lock(this);
    QuillData *document = lock.data();
    if (!document)
        return;
    if (DocumentWindow *window = documentWindowOf(m_mainWindow)) {
        const QString leaves = window->flushLeafWindows(document->root(), DocumentWindow::LeafList);
        if (!leaves.isEmpty()
            && !askQuestion(tr("Need close leaves: %1.  It close leaves WITHOUT saving changes. Close leaves WITHOUT "
                               "saving changes?")
                                .arg(leaves),
                            m_mainWindow))
            return;
    }
    if (step == Step::Undo)
        document->undo();
    else
        document->redo();
}
