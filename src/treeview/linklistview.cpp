#include "linklistview.h"

#include "debuglog.h"
#include "diagnostics.h"
#include "documentwindow.h"
#include "quilldata.h"
#include "settings.h"
#include "undoredo.h"

#include <QMutexLocker>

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
    // Only the mutex: a view that merely comes or goes becomes no current
    // view, which would clear another view's history.
    QMutexLocker locker(&m_data->mutex());
    m_data->registerLLV(this);
    if (settings)
        connectAssert(bool(connect(settings, &Settings::invalidSettings, m_data, &QuillData::settingsError)), 18050,
                      "LinkListView041");
}

LinkListView::~LinkListView()
{
    unlockDataIfLocked();
    {
        // Also without a root: the document must not keep a pointer to this view.
        QMutexLocker locker(&m_data->mutex());
        m_data->unregisterLLV(this);
    }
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

int LinkListView::loadData(const QString &fileName, QuillItem *theme, int flags, QProgressBar *progressBar,
                           QuillItem *other, bool silent)
{
    DataLock lock(this);
    QuillData *document = lock.data();
    if (!document)
        return 0;
    debugLog(QStringLiteral("LinkListView::loadData %1").arg(fileName));
    return document->loadData(fileName, theme, flags, progressBar, other, silent);
}

int LinkListView::saveDataToFile(const QString &path, int flags)
{
    DataLock lock(this);
    QuillData *document = lock.data();
    return document ? document->saveDataToFile(path, flags) : -1;
}

QString LinkListView::getThemePath(const QuillItem *theme, bool topLevelAlone)
{
    DataLock lock(this);
    QuillData *document = lock.data();
    return document ? document->getThemePath(theme, topLevelAlone) : QString();
}

void LinkListView::menuDeleteUndoRedo()
{
    DataLock lock(this);
    // An operation that is still open may hold themes of the history: the
    // clear waits for its end.
    if (QuillData *document = lock.data())
        document->undoRedo()->requestClear();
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
