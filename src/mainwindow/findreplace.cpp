/*
 * Runs find and replace for one main window: a request from the find dialog or a menu starts or
 * continues a search of the theme tree, and the outcome goes to the log and a closing report.
 * findReplace() opens a Call, which locks the document and brackets the edits, lets startSearch()
 * keep or replace m_search, and runs it directly or line by line through multiFind(). A paused
 * search outlives its call and holds theme pointers, so signals from the document drop it when
 * those themes go. Events are handled in the middle of a call, hence m_running keeps out a second
 * one and m_userBreak carries the wish to stop.
 */
#include "findreplace.h"

#include "diagnostics.h"
#include "findwindow.h"
#include "logdialog.h"
#include "multipleselection.h"
#include "quilldata.h"
#include "quillitem.h"
#include "textutils.h"
#include "treesearch.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QSet>

namespace {

const QChar tab = QLatin1Char('\t');
const QChar lineFeed = QLatin1Char('\n');
// A log window that is open during a long call gets the new lines this often.
const int visibleLogInterval = 1000;

// Whether every one of the themes is still in the document's tree. The
// themes are only compared, never followed: any of them may be gone.
bool allInTree(QuillData *doc, const QList<const QuillItem *> &themes)
{
    // Themes met on the walk are struck from the set, so duplicates count once and the walk ends
    // when nothing is missing. An empty list gives true even without a document; a null theme
    // gives false at once.
    QSet<const QuillItem *> missing;
    for (const QuillItem *theme : themes) {
        if (!theme)
            return false;
        missing.insert(theme);
    }
    QuillItem *root = doc ? doc->root() : nullptr;
    for (QuillItem *theme = root; theme && !missing.isEmpty(); theme = theme->nextInBranch(root))
        missing.remove(theme);
    return missing.isEmpty();
}

int countThemes(QuillItem *branch)
{
    int count = 0;
    for (QuillItem *theme = branch; theme; theme = theme->nextInBranch(branch))
        ++count;
    return count;
}

bool isRichOrHtml(const FindTextPane *pane)
{
    return pane && (pane->page() == FindTextPane::RichPage || pane->page() == FindTextPane::HtmlPage);
}

int findFlags(bool backwards, bool caseSensitive)
{
    // The two options are separate bits: backwards alone gives 1, case sensitivity alone 2, both
    // together 3.
    return (backwards ? 1 : 0) | (caseSensitive ? 2 : 0);
}

} // namespace

// One call of a search: the document locked, one undo series and one edit
// bracket around it, the window busy, and the events of the window handled
// between its steps.
class FindReplace::Call : public SearchCall
{
public:
    Call(FindReplace &owner, int command)
        : m_owner(owner)
        , m_command(command)
        , m_doc(owner.m_window.lockDocument())
    {
        // Without a document nothing more is set up. The destructor tests the same pointer and
        // skips the matching steps, but still calls unlockDocument() to pair with the
        // lockDocument() above.
        if (!m_doc)
            return;
        FindWindow &window = owner.m_window;
        // Remembered so that the destructor restores the earlier state: a window that was busy
        // before the call stays busy after it.
        m_wasBusy = window.isBusy();
        window.setBusy(true);
        m_doc->beginUndoSeries();
        m_doc->beginEditTree();
        window.storeMainText();
        owner.m_log.setDialog(window.findDialog(false));
        owner.m_running = true;
        // A break asked for before this call must not stop it.
        owner.m_userBreak = false;
        m_logPace.start();
    }

    ~Call() override
    {
        FindWindow &window = m_owner.m_window;
        if (m_doc) {
            m_owner.m_userBreak = false;
            m_owner.m_running = false;
            if (m_command == FindDialog::ReplaceAll)
                window.showDescription();
            // The waiting lines are handed over before showLog(), so the log of a Find All already
            // holds its last lines when it is brought up.
            m_owner.m_log.flush();
            if (m_command == FindDialog::FindAll || m_command == FindDialog::MultiFindAll) {
                if (FindDialog *dialog = window.findDialog(false))
                    dialog->showLog();
            }
            if (m_progressShown)
                window.hideProgress();
            // Closed in the reverse order of the constructor, the edit bracket inside the undo
            // series. m_changed is true only if some step called changed().
            m_doc->endEditTree(m_changed);
            m_doc->endUndoSeries();
            window.setBusy(m_wasBusy);
        }
        window.unlockDocument();
    }

    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

    FindWindow &window() override { return m_owner.m_window; }
    QuillData *document() override { return m_doc; }
    FindLog &log() override { return m_owner.m_log; }
    PlainTextCache &plainTexts() override { return m_owner.m_plainTexts; }
    bool isBroken() const override { return m_owner.m_userBreak; }
    void themeDone() override { ++m_progressValue; }
    void changed() override { m_changed = true; }

    // Returns false once the search has lost a theme it holds, and the caller must then stop using
    // it. Unless now is set, a call too soon after the last round skips the events: with an
    // interval of 100 ms, one made 40 ms later returns at once. An interval of 0 or less handles
    // events at each call.
    bool processEvents(bool now) override
    {
        if (!now && m_owner.m_eventInterval > 0 && m_pace.isValid() && m_pace.elapsed() < m_owner.m_eventInterval)
            return !m_owner.m_searchLost;
        m_pace.start();
        // QProgressBar ignores a value above its maximum, so the count is capped: 12 themes done
        // out of 10 show as 10.
        if (m_progress)
            m_progress->setValue(qMin(m_progressValue, m_progress->maximum()));
        FindDialog *dialog = m_owner.m_window.findDialog(false);
        if (dialog && dialog->logDialog()->isVisible() && m_logPace.elapsed() >= m_logInterval) {
            // A long log makes each taking-in slower: the search keeps to a tenth of its time for it.
            QElapsedTimer took;
            took.start();
            m_owner.m_log.flush();
            // A flush that took 300 ms puts the next one off for 3000 ms; one that took 50 ms
            // leaves the wait at the minimum of 1000 ms.
            m_logInterval = qMax<qint64>(visibleLogInterval, 10 * took.elapsed());
            m_logPace.start();
        }
        // Handling events lets the user change the tree. Looking for the held themes walks the
        // tree, so that is done only when these counts differ afterwards or a move has set
        // m_treeTouched.
        const Shape before = shape();
        QCoreApplication::processEvents();
        m_owner.m_window.closeItemNameEditBox();
        if (m_owner.m_treeTouched || shape() != before) {
            m_owner.m_treeTouched = false;
            if (m_owner.m_search && !m_owner.searchThemesInTree(m_doc))
                m_owner.m_searchLost = true;
        }
        return !m_owner.m_searchLost;
    }

    void showProgress(int maximum)
    {
        FindWindow &window = m_owner.m_window;
        m_progress = window.progressBar();
        if (m_progress) {
            m_progress->setMinimum(0);
            m_progress->setMaximum(maximum);
            m_progress->setValue(0);
        }
        window.showProgress();
        m_progressShown = true;
    }

    void hideProgress()
    {
        // A broken search hides the bar before its report. Clearing the flag keeps the destructor
        // from hiding it a second time, and the null pointer stops processEvents() from updating
        // it.
        if (m_progressShown)
            m_owner.m_window.hideProgress();
        m_progressShown = false;
        m_progress = nullptr;
    }

private:
    // What tells that the tree changed: its size and the undo history.
    struct Shape
    {
        int themes;
        int undoActions;
        int redoActions;
        bool operator!=(const Shape &other) const
        {
            return themes != other.themes || undoActions != other.undoActions || redoActions != other.redoActions;
        }
    };
    Shape shape() const
    {
        return {m_doc->itemCounter(), m_doc->getUndoActionCount(), m_doc->getRedoActionCount()};
    }

    FindReplace &m_owner;
    const int m_command;
    QuillData *m_doc;
    bool m_wasBusy = false;
    bool m_changed = false;
    QElapsedTimer m_pace;
    QElapsedTimer m_logPace;
    qint64 m_logInterval = visibleLogInterval;
    QProgressBar *m_progress = nullptr;
    bool m_progressShown = false;
    int m_progressValue = 0;
};

FindReplace::FindReplace(FindWindow &window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
}

FindReplace::~FindReplace() = default;

void FindReplace::setDocument(QuillData *document)
{
    // The old document is disconnected first, so that its later signals cannot reset a search in
    // the new one. With a null document the state is still reset, and no signals are connected.
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    documentReset();
    if (!document)
        return;
    connectAssert(bool(connect(document, &QuillData::cleared, this, &FindReplace::documentReset)), 0,
                  "FindReplace cleared");
    connectAssert(bool(connect(document, &QuillData::beforeDeleteItem, this, &FindReplace::themeLeaving)), 0,
                  "FindReplace beforeDeleteItem");
    // The flag only asks processEvents() to look for the held themes once the events are done;
    // nothing is decided while the move is still under way.
    connectAssert(bool(connect(document, &QuillData::beforeMoveItem, this, [this] { m_treeTouched = true; })), 0,
                  "FindReplace beforeMoveItem");
}

void FindReplace::documentReset()
{
    // During a call the search may be in the middle of run(), with this slot called from its event
    // handling, so it must not be destroyed here. It is marked as lost, and the code that called
    // run() drops it.
    if (m_running) {
        m_searchLost = true;
    } else {
        m_search.reset();
        m_searchLost = false;
    }
    // The records and the current match point to themes of the old content, so all of them go,
    // along with lines that have not reached the window.
    m_log.clearRecords(true);
    m_plainTexts.clear();
}

void FindReplace::themeLeaving(QuillItem *theme)
{
    if (!m_search || !theme)
        return;
    const QList<const QuillItem *> held = m_search->heldThemes();
    // The subthemes go together with the theme, so the whole branch is compared with the held
    // themes. One hit is enough to give up the search.
    for (QuillItem *inBranch = theme; inBranch; inBranch = inBranch->nextInBranch(theme)) {
        if (!held.contains(inBranch))
            continue;
        if (m_running)
            m_searchLost = true;
        else
            m_search.reset();
        return;
    }
}

bool FindReplace::searchThemesInTree(QuillData *doc) const
{
    return m_search && allInTree(doc, m_search->heldThemes());
}

void FindReplace::findAction()
{
    if (FindDialog *dialog = m_window.findDialog(false))
        findReplace(*dialog->paras());
}

void FindReplace::replaceAction()
{
    // The request in the dialog's record carries its own command, so finding and replacing take
    // the same path.
    findAction();
}

void FindReplace::menuCommand(int command)
{
    const bool replace = command == FindDialog::ReplaceNext || command == FindDialog::ReplaceAll;
    FindDialog *dialog = m_window.findDialog(false);
    if (!dialog) {
        showFindDialog(replace);
        return;
    }
    // A copy, so that the menu's command does not replace the one in the record shared by the
    // dialogs.
    FindDialog::Paras request = *dialog->paras();
    const int check = FindDialog::checkParas(request);
    if (check != 0) {
        // Find Next answers an incomplete request by bringing up the dialog, where it can be
        // completed; the other commands only show a warning.
        if (command == FindDialog::FindNext)
            showFindDialog(false);
        else
            showWarning(check == 1 ? FindDialog::tr("Nothing to find") : FindDialog::tr("Nowhere to find"),
                        m_window.findWindowWidget());
        return;
    }
    request.command = command;
    findReplace(request);
}

void FindReplace::showFindDialog(bool replace)
{
    FindDialog *dialog = m_window.findDialog(true);
    if (!dialog)
        return;
    dialog->setReplaceMode(m_window.windowSettings(), replace);
    if (dialog->isHidden())
        dialog->show();
    else
        raiseAndActivate(dialog);
}

void FindReplace::windowClosing()
{
    // This only raises a flag: the running search learns of it through isBroken(), and multiFind()
    // also looks at it between lines.
    if (m_running)
        m_userBreak = true;
    if (FindDialog *dialog = m_window.findDialog(false))
        dialog->hideAll();
}

void FindReplace::menuBreakFindReplace()
{
    if (m_running)
        m_userBreak = true;
}

void FindReplace::menuOpenLogAction()
{
    if (FindDialog *dialog = m_window.findDialog(true))
        dialog->showLog();
}

void FindReplace::hideFindDialog()
{
    FindTextPane *pane = m_window.textPane();
    // The selection is cleared on the plain and rich pages alone; any other page keeps its own.
    if (pane && (pane->page() == FindTextPane::PlainPage || pane->page() == FindTextPane::RichPage))
        pane->clearSelection();
}

void FindReplace::findReplace(FindDialog::Paras request)
{
    // Only the break command acts on a running search.
    if (m_running)
        return;
    // Find All logs its matches whatever the request says. The request is passed by value, so the
    // dialog's record keeps its setting. The total starts at zero because multiFind() adds up its
    // passes in it.
    if (request.command == FindDialog::FindAll || request.command == FindDialog::MultiFindAll) {
        request.writeToLog = true;
        m_totalFound = 0;
    }
    // From here on every return runs the destructor of the call, which closes the undo series and
    // unlocks the document.
    Call call(*this, request.command);
    QuillData *doc = call.document();
    if (!doc || !doc->root())
        return;
    // A search left from an earlier call is checked before startSearch() follows its theme
    // pointers, since the tree may have changed in between.
    if (m_searchLost || (m_search && !searchThemesInTree(doc))) {
        m_search.reset();
        m_searchLost = false;
    }
    startSearch(request, call);
    // One round of events before the search, whatever the interval. If it costs the search a
    // theme, the object can be destroyed here because its run() has not been entered.
    if (!call.processEvents(true)) {
        m_search.reset();
        m_searchLost = false;
        return;
    }
    if (request.command == FindDialog::MultiFindAll) {
        multiFind(request, call);
        return;
    }
    if (request.command == FindDialog::ReplaceAll || request.command == FindDialog::FindAll) {
        int themes = 0;
        switch (request.range) {
        case MultipleSelection::Theme:
            themes = 1;
            break;
        case MultipleSelection::ThemeWithSubthemes:
            themes = countThemes(m_search->startTheme());
            break;
        case MultipleSelection::AllThemes:
            themes = countThemes(doc->root());
            break;
        default:
            assertReport(false, 93002, QStringLiteral("findReplace"));
            break;
        }
        call.showProgress(themes);
    }
    runSearch(call);
}

void FindReplace::startSearch(const FindDialog::Paras &request, Call &call)
{
    QuillData *doc = call.document();
    FindTextPane *pane = m_window.textPane();
    const int cursor = pane ? pane->cursorPosition() : 0;
    QuillItem *current = m_window.currentTheme();
    // The window's theme may be null or gone from the tree. The search then starts at the root,
    // which findReplace() has found not to be null.
    if (!current || !allInTree(doc, {current}))
        current = doc->root();
    QuillItem *scopeRoot = request.range == MultipleSelection::AllThemes ? doc->root() : current;
    if (m_search && m_search->request() == request) {
        // The paused search continues only from where it stopped: same request, same theme and an
        // unmoved cursor. In the name phase the cursor in the text does not matter.
        if ((cursor == m_search->savedCursor() || m_search->isInNamePhase()) && current == m_search->currentTheme()) {
            if (request.command == FindDialog::ReplaceNext || request.command == FindDialog::ReplaceAll)
                m_search->setPendingReplace();
            return;
        }
        // Another theme, or the cursor moved: a fresh start there, in the same branch when it holds the theme.
        if (request.range == MultipleSelection::ThemeWithSubthemes && m_search->scopeRoot()->isAncestorOf(current))
            scopeRoot = m_search->scopeRoot();
    }
    m_search = std::make_unique<TreeSearch>(request, scopeRoot, current, call);
}

void FindReplace::runSearch(Call &call)
{
    // Only Paused keeps m_search, so that the next equal request can continue it; the other
    // results all end with it reset.
    switch (m_search->run(call)) {
    case TreeSearch::Result::Paused:
        break;
    case TreeSearch::Result::Ended:
        endSearch(call, false, false);
        break;
    case TreeSearch::Result::Broken:
        call.hideProgress();
        // Written here because endSearch() adds its closing line only for a search that was not
        // broken.
        m_log.addLine(tr("User break find/replace action"));
        endSearch(call, true, false);
        break;
    case TreeSearch::Result::SearchLoop:
        searchLoop();
        break;
    case TreeSearch::Result::Lost:
        m_search.reset();
        m_searchLost = false;
        break;
    }
}

void FindReplace::searchLoop()
{
    m_search.reset();
    showError(tr("Search loop"), m_window.findWindowWidget());
}

QString FindReplace::additionEndSearchString(int command) const
{
    // Reads the counts from m_search except for MultiFindAll, so it must be called before the
    // search is reset. With 3 replaced and 2 skipped, the report reads "Return to start point, 3
    // replaced. 2 found where they cannot be replaced."
    switch (command) {
    case FindDialog::FindNext:
    case FindDialog::FindFromNextTheme:
    case FindDialog::FindAll:
        return tr("\n %1 found").arg(m_search->foundCount());
    case FindDialog::MultiFindAll:
        return tr("\n %1 found").arg(m_totalFound);
    case FindDialog::ReplaceNext:
    case FindDialog::ReplaceAll: {
        QString text = tr(", %1 replaced.").arg(m_search->replacedCount());
        if (m_search->skippedCount() > 0)
            text += tr(" %1 found where they cannot be replaced.").arg(m_search->skippedCount());
        return text;
    }
    default:
        assertReport(false, 93003, QStringLiteral("additionEndSearchString"));
        return QString();
    }
}

void FindReplace::endSearch(Call &call, bool broken, bool multi)
{
    m_search->finish(call);
    // A reference into the search itself, so m_search may be reset only after its last use below.
    const FindDialog::Paras &request = m_search->request();
    const QString report =
        (broken ? tr("User break find/replace action") : tr("Return to start point"))
        + additionEndSearchString(request.command);
    // A pass of multiFind() only adds to the total, and one report follows after the last pass;
    // the log still gets a closing line for each completed pass.
    if (multi)
        m_totalFound += m_search->foundCount();
    else
        showReport(tr("Search"), report, m_window.findWindowWidget(), false, ReportInformationKind);
    if (!broken && request.writeToLog) {
        QString line = report;
        m_log.addLine(QStringLiteral("--------") + lineBreaksToBlanks(line));
    }
    m_search.reset();
}

void FindReplace::multiFind(const FindDialog::Paras &request, Call &call)
{
    const QString &lines = request.findText;
    const QString userBreak = tr("User break find/replace action");
    int offset = 0;
    bool broken = false;
    // Each line that is not empty becomes one pass. For "cat\n\ndog" the first pass takes offsets
    // 0 to 2 and sets offset to 4, the line feed there is skipped, and the second takes "dog" from
    // 5. Offset then becomes 9, past the size of 8, and the loop ends.
    while (offset < lines.size()) {
        while (offset < lines.size() && lines.at(offset) == lineFeed)
            ++offset;
        // Reached when only line feeds were left, as after "cat" in "cat\n\n". With "cat\n" the
        // outer loop ends first and this line is not logged.
        if (offset >= lines.size()) {
            m_log.addLine(tr("Nothing to do"));
            break;
        }
        int end = lines.indexOf(lineFeed, offset);
        if (end < 0)
            end = lines.size();
        FindDialog::Paras pass = request;
        pass.command = FindDialog::FindAll;
        pass.findText = lines.mid(offset, end - offset);
        offset = end + 1;
        if (m_userBreak) {
            m_log.addLine(userBreak);
            broken = true;
            break;
        }
        m_log.addLine(QStringLiteral("Find:") + tab + pass.findText);
        // Drops the search that findReplace() started with the whole text, so that startSearch()
        // makes a new one for this line.
        m_search.reset();
        startSearch(pass, call);
        const TreeSearch::Result result = m_search->run(call);
        if (result == TreeSearch::Result::Ended) {
            endSearch(call, false, true);
            continue;
        }
        if (result == TreeSearch::Result::Broken) {
            m_log.addLine(userBreak);
            endSearch(call, true, true);
            broken = true;
            break;
        }
        if (result == TreeSearch::Result::SearchLoop) {
            searchLoop();
            return;
        }
        // What remains is a lost or paused search: the series stops here, without a closing
        // report.
        m_search.reset();
        m_searchLost = false;
        return;
    }
    const QString report = (broken ? userBreak : tr("Return to start point")) + tr("\n %1 found").arg(m_totalFound);
    showReport(tr("Search"), report, m_window.findWindowWidget(), false, ReportInformationKind);
}

void FindReplace::goToFindLogLine(int line, bool current)
{
    if (m_running)
        return;
    // The current match always has an address, but its theme is null until something is found, so
    // both the record and its theme are tested.
    const FindLogRecord *record = current ? &m_log.current() : m_log.recordAtLine(line);
    if (record && record->theme)
        goToRecord(*record);
}

void FindReplace::goToRecord(const FindLogRecord &record)
{
    QuillData *doc = m_window.lockDocument();
    // The theme may have been deleted since it was logged, so it is looked up in the tree before
    // anything follows the pointer.
    if (doc && allInTree(doc, {record.theme})) {
        m_window.setCurrentTheme(record.theme);
        raiseAndActivate(m_window.findWindowWidget());
        if (record.inText) {
            m_window.focusEditor();
            if (FindTextPane *pane = m_window.textPane()) {
                // The match number counts from the edge where the search began, so the cursor goes
                // there first: match 2 of a backwards search is the second from the end.
                if (isRichOrHtml(pane))
                    pane->moveCursorToEdge(record.backwards);
                pane->selectFoundText(record.position, record.searchText.size(), record.matchNumber,
                                      findFlags(record.backwards, record.caseSensitive), record.searchText);
            }
        } else {
            m_window.focusTree();
            m_window.editThemeName(record.theme, record.position, record.searchText.size(), true);
        }
    }
    m_window.unlockDocument();
}

void FindReplace::noteFindLogLines(int from, int to, bool current)
{
    if (m_running)
        return;
    QList<QuillItem *> themes;
    for (int line = qMin(from, to); line <= qMax(from, to); ++line) {
        const FindLogRecord *record = current ? &m_log.current() : m_log.recordAtLine(line);
        if (record && record->theme)
            themes.append(record->theme);
    }
    if (themes.isEmpty())
        return;
    QuillData *doc = m_window.lockDocument();
    // One walk finds all themes that still exist, instead of one walk for each. The set drops
    // duplicates, so equal sizes mean that all were found and the walk can stop.
    QSet<const QuillItem *> wanted(themes.cbegin(), themes.cend());
    QSet<const QuillItem *> live;
    QuillItem *root = doc ? doc->root() : nullptr;
    for (QuillItem *theme = root; theme && live.size() < wanted.size(); theme = theme->nextInBranch(root)) {
        if (wanted.contains(theme))
            live.insert(theme);
    }
    for (QuillItem *theme : themes) {
        if (live.contains(theme))
            m_window.markTheme(theme);
    }
    m_window.unlockDocument();
}

void FindReplace::findLogCleared()
{
    // The current match is kept, so going to it still works after the log has been emptied.
    m_log.clearRecords(false);
}
