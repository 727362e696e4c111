/*
 * Builds, empties and tears down the theme tree of a document and wraps changes to it in a nesting
 * depth, m_treeIsNotStable. An outermost beginEditTree asks for pending edit text; the matching
 * endEditTree runs a postponed history clear and then announces the change. Undo, redo and the
 * rebuild of an empty tree go through the same pair, so views hear of them the same way. One undo
 * unit is shared by the document and its registry, and its enabled state decides whether item
 * counter changes become actions. The reminder functions forward to two optional schedulers and do
 * nothing where those are absent.
 */
#include "quilldata.h"

#include "action.h"
#include "debuglog.h"
#include "diagnostics.h"
#include "documenthost.h"
#include "documentview.h"
#include "documentwindow.h"
#include "limbotree.h"
#include "reminderscheduler.h"
#include "settings.h"
#include "undoredo.h"

#include <QScopedValueRollback>
#include <QWidget>

namespace {

const char reminderThemeNameText[] = "__reminder";

// The signals carry themes and field codes, also through queued connections and signal spies.
bool registerMetaTypes()
{
    qRegisterMetaType<QuillItem *>();
    qRegisterMetaType<QuillItem::Columns>();
    return true;
}

const char settingsThemeNameText[] = "__settings";

} // namespace

// The order matters: the undo unit must exist before initPermanent, which discards its history and
// pauses it, and the registry gets the same unit so that both record into one history. The
// schedulers exist before applyReminderSettings, which would otherwise have nothing to set.
QuillData::QuillData(QWidget *mainWindow, QObject *parent, Settings *settings)
    : QObject(parent)
    , m_settings(settings)
    , m_mainWindow(mainWindow)
    , m_storage(this)
{
    // A function-local static runs the registration once per process, at the first document, and
    // later documents skip it.
    static const bool typesRegistered = registerMetaTypes();
    Q_UNUSED(typesRegistered)
    programStartDate();
    // The construction counts as an open edit.
    m_treeIsNotStable = 1;
    m_undoRedo = new UndoRedo(this);
    // Recording stays off through the whole construction, so creating the first themes leaves no
    // actions. Nothing here turns it on; that is left to setUndoRedoEnabled.
    m_undoRedo->setEnabled(false);
    m_storage.setUndoRedo(m_undoRedo);
    if (mainWindow) {
        // The companion gets no main window, which ends the recursion: it creates neither a
        // companion of its own nor schedulers, and isTrashEnabled is false for it.
        m_companion = new QuillData(nullptr, documentHostObject(), settings);
        m_companion->setSystemThemesEnabled(false);
    }
    m_settingsThemeEnabled = true;
    m_reminderThemeEnabled = true;
    // Only a document with a main window runs reminder tasks.
    if (mainWindow) {
        m_reminder = createReminderScheduler(mainWindow, settings, nullptr);
        if (m_reminder) {
            // The second scheduler is given a pointer to the first, so it is created after it and
            // has to be destroyed before it, as the destructor and clearAll do.
            m_dateReminder = createReminderScheduler(mainWindow, settings, m_reminder.get());
            m_reminder->setSoundFileName(QLatin1String(reminderSoundFile));
        }
        if (m_dateReminder)
            m_dateReminder->setSoundFileName(QLatin1String(reminderSoundFile));
    }
    m_reminderThemeName = QLatin1String(reminderThemeNameText);
    m_settingsThemeName = QLatin1String(settingsThemeNameText);
    initPermanent();
    // Until here the depth was at least 1, so the begin and end calls inside initPermanent never
    // reached 0 and sent neither storeEditBoxTextSignal nor dataChanged.
    --m_treeIsNotStable;
    if (settings)
        applyReminderSettings();
    // The registry only asks for a number change; this connection is what brings the request to
    // the document. Without it records and themes would disagree about their numbers.
    connectAssert(bool(connect(&m_storage, &MLStorage::idChanged, this, &QuillData::storageChangeId)), 18038,
                  "LinkListView022");
}

QuillData::~QuillData()
{
    // The actions point at themes of this tree: they go first.
    m_undoRedo->setEnabled(false);
    m_undoRedo->discardHistory();
    m_dateReminder.reset();
    m_reminder.reset();
    // Whatever tree is left goes with the document; nothing records it any
    // more. Themes that another document's actions hold wait in the limboTree,
    // which cannot hand its own themes to itself.
    if (QuillItem *root = m_root) {
        // The member is emptied before the themes are destroyed, so code that runs during their
        // destruction finds no root instead of a half-deleted tree.
        m_root = nullptr;
        if (this == existingLimboTree())
            destroyBranch(root);
        else
            destroyUnrecorded(root);
    }
    // The unit outlives the tree, because destroying themes may still reach it. With the pointer
    // null, the step counts below answer 0 and the state queries false.
    delete m_undoRedo;
    m_undoRedo = nullptr;
}

QWidget *QuillData::mainWindow() const
{
    return m_mainWindow;
}

DocumentWindow *QuillData::documentWindow() const
{
    return documentWindowOf(m_mainWindow);
}

void QuillData::setSystemThemesEnabled(bool on)
{
    m_settingsThemeEnabled = on;
    m_reminderThemeEnabled = on;
}

// Replaces whatever tree exists with a new root and, where enabled, a Trash. Called at depth 0,
// the depth goes 1, 2 with beginEditTree, 1 after endEditTree and back to 0 at the end. The inner
// pair therefore never counts as outermost and dataChanged is not sent; dataModified is held back
// only while loading or while clear has set m_clearing.
void QuillData::initPermanent()
{
    debugLog(QStringLiteral("QDinitPermanent 1"));
    ++m_treeIsNotStable;
    // Undo actions point at themes of the old tree; they go before it does.
    m_undoRedo->discardHistory();
    debugLog(QStringLiteral("QDinitPermanent 2"));
    if (QuillItem *oldRoot = m_root) {
        m_root = nullptr;
        // The history is gone, so the old tree goes without being recorded:
        // the registry whole, then the themes without recursion, so that a
        // deep tree cannot exhaust the stack.
        const RecordingPause pause(m_undoRedo);
        // The registry is emptied before the themes go, so that no record is left pointing at a
        // deleted mark or link.
        m_storage.clear(nullptr);
        destroyUnrecorded(oldRoot);
    }
    debugLog(QStringLiteral("QDinitPermanent 3"));
    emit cleared();
    beginEditTree();
    debugLog(QStringLiteral("QDinitPermanent 4"));
    // m_root is null at this point, which is what makes newItem install the new theme as the root
    // and restart the item counter at 1.
    QuillItem *root = newItem();
    assertReport(root != nullptr, 18001, QStringLiteral("1002"));
    debugLog(QStringLiteral("QDinitPermanent 5"));
    if (isTrashEnabled())
        createTrash();
    debugLog(QStringLiteral("QDinitPermanent 6"));
    emit internalUpdateTheme(m_root, QuillItem::colWholeTheme);
    endEditTree(true);
    // With no current view, the next view passed to setCurrentView counts as a change, even if it
    // is the one that was current before.
    m_currentView = nullptr;
    // Building the empty tree is no step of the user. A view that became
    // current meanwhile asked for a clear that this one does: the depth is
    // lowered below without endEditTree, which would leave it pending.
    m_clearHistoryAfterEdit = false;
    m_undoRedo->requestClear();
    debugLog(QStringLiteral("QDinitPermanent 7 - treeIsNotStable=%1").arg(m_treeIsNotStable));
    --m_treeIsNotStable;
    debugLog(QStringLiteral("QDinitPermanent 8 - treeIsNotStable=%1").arg(m_treeIsNotStable));
}

void QuillData::clear()
{
    // The flag silences dataChanged and dataModified during the rebuild. The rollback restores the
    // earlier value rather than false, so when clearAll calls this function the flag stays set
    // until clearAll itself returns.
    const QScopedValueRollback<bool> clearing(m_clearing, true);
    initPermanent();
}

// Goes further than clear: the companion is emptied too and both schedulers are destroyed. They
// are not created again here, so afterwards the reminder functions of this document do nothing.
void QuillData::clearAll()
{
    const RecordingPause pause(m_undoRedo);
    m_undoRedo->discardHistory();
    const QScopedValueRollback<bool> clearing(m_clearing, true);
    clear();
    if (m_companion)
        m_companion->clearAll();
    // They lived in the companion, whose tree is gone.
    m_settingsThemeItem = nullptr;
    m_reminderThemeItem = nullptr;
    m_dateReminder.reset();
    m_reminder.reset();
}

void QuillData::registerLLV(DocumentView *view)
{
    if (!view)
        return;
    // Each view is listed once at most; a second registration is reported and ignored, as is the
    // removal of a view that is not listed.
    if (m_views.contains(view)) {
        assertReport(false, 0, QStringLiteral("registerLLV"));
        return;
    }
    m_views.append(view);
}

void QuillData::unregisterLLV(DocumentView *view)
{
    if (!view)
        return;
    if (!m_views.contains(view)) {
        assertReport(false, 0, QStringLiteral("unregisterLLV"));
        return;
    }
    m_views.removeAll(view);
    // A view that is gone cannot stay current.
    if (m_currentView == view)
        m_currentView = nullptr;
}

// Makes the view current and returns the undo unit in every case. Going from view A to B clears
// the history, passing A again does not, and null leaves the current view as it is.
UndoRedo *QuillData::setCurrentView(DocumentView *view)
{
    if (view && view != m_currentView) {
        m_currentView = view;
        // Undo never crosses from one view's edits into another's. While an
        // operation runs the clear waits for its end: its actions are still in use.
        if (m_treeIsNotStable > 0)
            m_clearHistoryAfterEdit = true;
        else
            m_undoRedo->requestClear();
    }
    return m_undoRedo;
}

// Every call needs a matching endEditTree. The signal goes out before the depth rises, so directly
// connected slots still see the tree as idle when they store the edited text; nested calls do not
// ask again.
void QuillData::beginEditTree()
{
    if (m_treeIsNotStable == 0)
        emit storeEditBoxTextSignal();
    ++m_treeIsNotStable;
}

// The flag of an inner call is not remembered: with two nested edits, an inner end with true sends
// dataModified at once, but dataChanged follows only if the outermost end also passes true. A call
// without an open edit is reported and leaves the depth at 0.
void QuillData::endEditTree(bool modified)
{
    if (m_treeIsNotStable == 0) {
        assertReport(false, 0, QStringLiteral("endEditTree()"));
        return;
    }
    --m_treeIsNotStable;
    // This comes before the test of the flag, so a postponed clear also runs when the edit changed
    // nothing. Resetting the flag first keeps it from running twice.
    if (m_treeIsNotStable == 0 && m_clearHistoryAfterEdit) {
        m_clearHistoryAfterEdit = false;
        m_undoRedo->requestClear();
    }
    if (!modified)
        return;
    if (m_treeIsNotStable == 0 && !m_isLoad && !m_clearing) {
        emit dataChanged();
        emit needUpdateStatusBar();
    }
    if (!m_isLoad && !m_clearing)
        emit dataModified(true);
}

void QuillData::emitDataChangedIfIdle()
{
    if (!m_isLoad && !m_clearing && m_treeIsNotStable == 0) {
        emit dataChanged();
        emit needUpdateStatusBar();
    }
}

void QuillData::emitDataModified(bool state)
{
    if (!m_isLoad && !m_clearing)
        emit dataModified(state);
}

void QuillData::undo()
{
    // Leaf windows are closed before the step runs, since it may change or remove the themes they
    // show, and without saving, so that their text is not written into the tree just before it is
    // rolled back.
    if (DocumentWindow *window = documentWindow())
        window->flushLeafWindows(m_root, DocumentWindow::LeafCloseWithoutSaving);
    // The raised depth protects the running step: if a view becomes current meanwhile,
    // setCurrentView postpones its clear instead of removing the actions in use. The closing call
    // passes true even when there was nothing to undo.
    beginEditTree();
    m_undoRedo->undo();
    endEditTree(true);
}

void QuillData::redo()
{
    if (DocumentWindow *window = documentWindow())
        window->flushLeafWindows(m_root, DocumentWindow::LeafCloseWithoutSaving);
    beginEditTree();
    m_undoRedo->redo();
    endEditTree(true);
}

void QuillData::beginUndoSeries()
{
    ::beginUndoSeries(m_undoRedo, false);
}

void QuillData::endUndoSeries()
{
    ::endUndoSeries(m_undoRedo, false);
}

int QuillData::getUndoStepCount() const
{
    return m_undoRedo ? m_undoRedo->undoSteps() : 0;
}

int QuillData::getUndoActionCount() const
{
    return m_undoRedo ? m_undoRedo->undoActions() : 0;
}

int QuillData::getRedoStepCount() const
{
    return m_undoRedo ? m_undoRedo->redoSteps() : 0;
}

int QuillData::getRedoActionCount() const
{
    return m_undoRedo ? m_undoRedo->redoActions() : 0;
}

bool QuillData::isUndoRedoIdle() const
{
    return m_undoRedo && m_undoRedo->isIdle();
}

bool QuillData::isUndoRedoEnabled() const
{
    return m_undoRedo && m_undoRedo->isEnabled();
}

void QuillData::setUndoRedoEnabled(bool on)
{
    if (m_undoRedo)
        m_undoRedo->setEnabled(on);
}

QuillItem *QuillData::lastTouchedItem() const
{
    return m_undoRedo ? m_undoRedo->lastTouchedItem() : nullptr;
}

void QuillData::setLastTouchedItem(QuillItem *item)
{
    if (m_undoRedo)
        m_undoRedo->setLastTouchedItem(item);
}

bool QuillData::isRecording() const
{
    return isUndoRedoEnabled();
}

// A theme without a parent, or null, yields the root, so the root is its own first and last
// sibling.
QuillItem *QuillData::firstSibling(const QuillItem *item) const
{
    if (!item || !item->parent())
        return m_root;
    return item->parent()->firstChild();
}

QuillItem *QuillData::lastSibling(const QuillItem *item) const
{
    if (!item || !item->parent())
        return m_root;
    return item->parent()->lastChild();
}

// The new theme belongs to this document but has no place in the tree yet, unless it becomes the
// root; the caller has to insert it. It is counted here already, before any insertion.
QuillItem *QuillData::newItem()
{
    auto *item = new QuillItem(this);
    item->setTextUR(QuillItem::colName, QStringLiteral("/"));
    item->setTextUR(QuillItem::colText, QString());
    setDateCreation(item, currentLocalDate());
    if (!m_root) {
        m_root = item;
        // The count is set, not raised, so a rebuilt tree does not continue from the total of the
        // old one.
        m_itemCounter = 1;
    } else {
        incItemCounter();
    }
    return item;
}

int QuillData::incItemCounter()
{
    if (!isRecording())
        return incItemCounterUR();
    auto action = std::make_unique<IncItemCounterQD>(this, m_undoRedo);
    // The action makes the change itself and is handed to the unit only afterwards. The counter is
    // read in between, because the move leaves the local pointer null and the unit may discard the
    // action.
    action->redo();
    const int counter = action->counter();
    pushOrDiscard(m_undoRedo, std::move(action));
    return counter;
}

int QuillData::decItemCounter()
{
    if (!isRecording())
        return decItemCounterUR();
    auto action = std::make_unique<DecItemCounterQD>(this, m_undoRedo);
    action->redo();
    const int counter = action->counter();
    pushOrDiscard(m_undoRedo, std::move(action));
    return counter;
}

QString QuillData::getItemDescription(QuillItem *theme, bool withEditorText)
{
    if (!theme)
        return QString();
    if (withEditorText && !theme->isLink()) {
        // The signal works as a question: a directly connected slot may put the editor's text into
        // this member before emit returns. Null means nobody answered and the stored text is used,
        // while an empty but non-null string is an answer, so a text just emptied in the editor
        // does not come back. Links are not asked about.
        m_editedDescription = QString();
        emit needEditedDescription(theme);
        if (!m_editedDescription.isNull())
            return m_editedDescription;
    }
    return theme->getText(QuillItem::colText);
}

bool QuillData::isTrashEnabled() const
{
    return m_settings && m_mainWindow && m_settings->iValue(sidTrashEnable) != 0;
}

QString QuillData::quotedPictureDirName() const
{
    const QString name = m_settings ? m_settings->sValue(sidDescriptionPictureDirName) : QString();
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The picture folder lies inside the data file's folder: a name from a file
// may not point anywhere else.
bool QuillData::isSafePictureDirName(const QString &name)
{
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    // A leading slash or backslash would make the path absolute, and a colon in second place names
    // a drive, as in C:\pics.
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    // Whole path parts are compared after both separators are made equal: pics\..\other is
    // refused, while a..b is an ordinary name. An empty name passes.
    return !parts.contains(QStringLiteral(".."));
}

bool QuillData::setPictureDirName(const QString &quotedName)
{
    // The name must arrive in the quotes that quotedPictureDirName puts around it. On every false
    // result the stored setting stays unchanged.
    if (quotedName.isEmpty() || !quotedName.startsWith(QLatin1Char('"')) || !quotedName.endsWith(QLatin1Char('"')))
        return false;
    const QString name = quotedName.mid(1, quotedName.size() - 2);
    if (!isSafePictureDirName(name)) {
        showWarning(tr("The picture folder \"%1\" of the data file is not used: it must lie inside the folder of "
                       "the data file.")
                        .arg(name),
                    m_mainWindow, true);
        return false;
    }
    if (m_settings)
        m_settings->setSValue(sidDescriptionPictureDirName, name);
    return true;
}

// A tick that finds the reminder locked or an edit open is dropped, not queued; the next call
// tries again. This keeps reminder tasks from running on a tree that is halfway through a change.
void QuillData::timer1000()
{
    if (!m_mainWindow)
        return;
    if (DocumentWindow *window = documentWindow()) {
        if (window->isReminderLocked())
            return;
    }
    if (m_treeIsNotStable != 0)
        return;
    if (m_reminder)
        m_reminder->iterate();
}

void QuillData::showReminderLog()
{
    if (m_reminder)
        m_reminder->showReminderLog();
}

void QuillData::menuAllTodayTasks()
{
    if (!m_reminder)
        return;
    m_reminder->todayAllTask();
    m_reminder->showReminderLog();
}

void QuillData::setReminderDelay(int minutes, const QString &text)
{
    if (m_reminder)
        m_reminder->setDelay(minutes, text);
}

// Reaches the running schedulers only. The stored setting is not written, so a later
// applyReminderSettings puts its value back in force.
void QuillData::setReminderSoundOff(bool off)
{
    if (m_reminder)
        m_reminder->setSoundOff(off);
    if (m_dateReminder)
        m_dateReminder->setSoundOff(off);
}

void QuillData::applyReminderSettings()
{
    if (!m_settings)
        return;
    const bool soundOff = m_settings->iValue(sidAutoReminderSoundOff) != 0;
    const QPoint position = m_settings->pValue(sidAutoReminderSpritePosition);
    // Either scheduler may be missing, as both are in a document without a main window, so each
    // pointer is tested inside the loop.
    for (ReminderScheduler *scheduler : {m_reminder.get(), m_dateReminder.get()}) {
        if (scheduler) {
            scheduler->setSoundOff(soundOff);
            scheduler->setSpritePosition(position);
        }
    }
}

void QuillData::installReminderEventFilter(QObject *filter)
{
    if (m_reminder)
        m_reminder->installEventFilters(filter);
    if (m_dateReminder)
        m_dateReminder->installEventFilters(filter);
}

void QuillData::settingsError(const QString &text)
{
    showReport(tr("Errors in settings"), text, m_mainWindow, false, ReportCriticalKind);
}
