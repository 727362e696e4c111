/*
 * Runs a find or replace over a range of themes as a search that can be resumed: each call of run
 * takes up the current theme, its name or text phase and the offset m_from from the members. A
 * theme's subject is loaded, compared from m_from, and a hit goes to handleMatch, which logs and
 * shows it. A replacement is only marked as pending and is carried out by replaceStep before the
 * next comparison. A Replace All collects its changes to a plain text in m_subject, and
 * writeSubject stores them once when the theme is left or the search finishes.
 */
#include "treesearch.h"

#include "findlog.h"
#include "findwindow.h"
#include "multipleselection.h"
#include "plaintextcache.h"
#include "pluginrun.h"
#include "quilldata.h"
#include "quillitem.h"
#include "textutils.h"

namespace {

// The find flags of the editors' own find.
const int findBackward = 1;
const int findCaseSensitively = 2;

bool isRichOrHtml(int page)
{
    return page == FindTextPane::RichPage || page == FindTextPane::HtmlPage;
}

} // namespace

SearchCall::~SearchCall() = default;

TreeSearch::TreeSearch(const FindDialog::Paras &request, QuillItem *scopeRoot, QuillItem *start, SearchCall &call)
    : m_request(request)
    , m_scopeRoot(scopeRoot)
    , m_start(start)
    , m_endTheme(start)
    , m_current(start)
    , m_doc(call.document())
    , m_namePhase(request.inName)
{
    // A replace that starts inside a branch it passes over leaves that whole
    // branch alone, and the walk ends when it comes back to the branch.
    for (QuillItem *up = start; up && isReplacing(); up = up->parent()) {
        // The loop goes on after a hit, so the outermost passed-over theme up to the scope root
        // wins. m_passedOverBranch is still null here, so only the document's protection decides.
        if (isPassedOver(up))
            m_endTheme = up;
        if (up == scopeRoot)
            break;
    }
    if (m_endTheme != start)
        m_passedOverBranch = m_endTheme;
    FindTextPane *pane = call.window().textPane();
    if (pane && isRichOrHtml(pane->page()))
        pane->moveCursorToEdge(request.backwards);
}

QList<const QuillItem *> TreeSearch::heldThemes() const
{
    // m_passedOverBranch needs no entry of its own: it is either null or the same theme as
    // m_endTheme.
    return {m_scopeRoot, m_start, m_current, m_endTheme};
}

bool TreeSearch::isReplacing() const
{
    return m_request.command == FindDialog::ReplaceNext || m_request.command == FindDialog::ReplaceAll;
}

bool TreeSearch::isPassedOver(QuillItem *theme) const
{
    if (!isReplacing())
        return false;
    return isProtectedFromBulkEdits(m_doc, theme) || (m_passedOverBranch && m_passedOverBranch->isAncestorOf(theme));
}

bool TreeSearch::searchesText(QuillItem *theme) const
{
    // A link's text is its mark's, searched where the mark stands.
    return m_request.inText && (!theme->isLink() || theme == m_start) && !isPassedOver(theme);
}

// Enters branches under the same conditions as the forward step: a link, a theme without children
// or a passed-over theme is its own last descendant.
QuillItem *TreeSearch::lastDescendant(QuillItem *theme) const
{
    while (!theme->isLink() && theme->lastChild() && !isPassedOver(theme))
        theme = theme->lastChild();
    return theme;
}

// Gives the theme after m_current in tree order, or null when there is none. With scope root R,
// its children A and B, and A1 under A, the walk goes R, A, A1, B, R forwards and R, B, A1, A, R
// backwards. Coming back to R is what lets run notice that the range has been passed once.
QuillItem *TreeSearch::nextThemeInScope(QuillData *doc) const
{
    QuillItem *theme = m_current;
    if (m_request.range == MultipleSelection::Theme)
        return theme;
    if (!m_request.backwards) {
        if (!theme->isLink() && theme->firstChild() && !isPassedOver(theme))
            return theme->firstChild();
        for (;;) {
            // Only true on the first pass, for a scope root that could not be entered; a climb
            // that reaches the scope root returns it below.
            if (theme == m_scopeRoot)
                return nullptr;
            if (QuillItem *sibling = theme->nextSibling())
                return sibling;
            QuillItem *parent = doc->findMark(theme->parent());
            if (!parent || parent == m_scopeRoot)
                return parent;
            theme = parent;
        }
    }
    if (theme == m_scopeRoot) {
        QuillItem *last = lastDescendant(theme);
        return last == theme ? nullptr : last;
    }
    if (QuillItem *sibling = theme->prevSibling())
        return lastDescendant(sibling);
    return doc->findMark(theme->parent());
}

// Resets the state kept per theme. writeSubject has to run first, because clearing
// m_subjectChanged here would drop replacements not yet written.
void TreeSearch::enterTheme(QuillItem *theme)
{
    m_current = theme;
    m_namePhase = m_request.inName;
    m_subjectLoaded = false;
    m_subjectStart = true;
    m_subjectChanged = false;
}

// Reads the name or text afresh but moves m_from only when m_subjectStart is set, so a resumed
// call sees the present text and still goes on after the last match.
void TreeSearch::loadSubject(QuillData *doc, PlainTextCache &plainTexts)
{
    if (m_namePhase) {
        m_subject = getThemeName(m_current);
    } else {
        m_subject = doc->getDescription(m_current, false);
        const int kind = doc->getThemeType(m_current);
        // Rich and HTML texts are compared as plain text, so match positions do not count markup.
        if (kind == TextRich || kind == TextHtml)
            m_subject = plainTexts.plainText(doc->findMark(m_current), m_subject);
    }
    m_subjectLoaded = true;
    if (m_subjectStart) {
        m_subjectStart = false;
        m_matchNumber = 0;
        // Backwards a subject of 10 characters starts at 9, and an empty one at -1, which compare
        // answers with no match.
        m_from = m_request.backwards ? m_subject.size() - 1 : 0;
    }
}

int TreeSearch::compare(int from) const
{
    const QString &text = m_request.findText;
    const Qt::CaseSensitivity cs = m_request.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // An empty find text would match at every offset without moving m_from on, and a Find All
    // would never leave the theme.
    if (text.isEmpty())
        return -1;
    // With 10 characters and a find text of 3 the last possible start is 7, so from 8 on there is
    // no match.
    if (!m_request.backwards)
        return from > m_subject.size() - text.size() ? -1 : m_subject.indexOf(text, from, cs);
    // A negative start would count from the end.
    return from < 0 ? -1 : m_subject.lastIndexOf(text, from, cs);
}

// For a 2-character match at 4 replaced by 3 characters, the next comparison starts at 7 forwards
// and at 2 backwards.
int TreeSearch::nextFrom(int matchPosition, int insertedLength) const
{
    // Backwards the next match ends where this one starts, so that neither
    // an overlap nor a replacement is ever found again; forwards it starts
    // after what stands there now.
    return m_request.backwards ? matchPosition - m_request.findText.size() : matchPosition + insertedLength;
}

TreeSearch::Result TreeSearch::run(SearchCall &call)
{
    QuillData *doc = call.document();
    m_doc = doc;
    const int command = m_request.command;
    // The theme's name or text may have changed since the last call.
    m_subjectLoaded = false;
    // Suppresses both the comparison and the change to the text phase for the current theme, then
    // is cleared when that theme is left.
    bool skipRestOfTheme = command == FindDialog::FindFromNextTheme;
    for (;;) {
        // Events come first because they may take the themes out of the tree; m_current must not
        // be touched after that.
        if (!call.processEvents(false))
            return Result::Lost;
        if (m_wrapped && m_current == m_endTheme)
            return Result::Ended;
        const bool searched = m_namePhase ? !isPassedOver(m_current) : searchesText(m_current);
        if (searched && !m_subjectLoaded)
            loadSubject(doc, call.plainTexts());
        // Needs the loaded subject, and comes before the stop check, so a replacement already
        // marked is still made.
        if (m_pendingReplace) {
            m_pendingReplace = false;
            replaceStep(call);
        }
        if (call.isBroken())
            return Result::Broken;

        int position = -1;
        if (searched && !skipRestOfTheme)
            position = compare(m_from);
        if (position >= 0) {
            ++m_found;
            ++m_matchNumber;
            handleMatch(call, position);
            if (command == FindDialog::FindAll || command == FindDialog::ReplaceAll)
                continue;
            return Result::Paused;
        }

        // The name is exhausted, so the same theme is taken again from the start of its text.
        if (!skipRestOfTheme && m_namePhase && searchesText(m_current)) {
            m_namePhase = false;
            m_subjectLoaded = false;
            m_subjectStart = true;
            continue;
        }
        skipRestOfTheme = false;
        writeSubject(call);
        call.themeDone();
        // In a range R with children A and B, a forward search from A visits A, B and R, sets
        // m_wrapped after R, and ends on reaching A again. Finishing the scope root a second time
        // means the end theme was never met.
        if (m_request.range == MultipleSelection::Theme || m_current == m_scopeRoot) {
            if (m_wrapped)
                return Result::SearchLoop;
            m_wrapped = true;
        }
        QuillItem *next = nextThemeInScope(doc);
        if (!next)
            return Result::Ended;
        enterTheme(next);
    }
}

void TreeSearch::handleMatch(SearchCall &call, int position)
{
    const int length = m_request.findText.size();
    QuillData *doc = call.document();
    FindLogRecord record;
    record.theme = m_current;
    record.position = position;
    record.backwards = m_request.backwards;
    record.searchText = m_request.findText;
    record.matchNumber = m_matchNumber;
    record.inText = !m_namePhase;
    record.caseSensitive = m_request.caseSensitive;
    const bool table = !m_namePhase && doc->getThemeType(m_current) == TextTable;
    call.log().addMatch(record, doc, m_subject, table, m_request.writeToLog);
    m_matchPosition = position;
    // Assumes the match stays as it is; replaceStep sets m_from again if it replaces the match, so
    // a skipped one is simply stepped over.
    m_from = nextFrom(position, length);
    if (m_request.command == FindDialog::FindAll)
        return;

    FindWindow &window = call.window();
    if (window.currentTheme() != m_current) {
        window.setCurrentTheme(m_current);
        FindTextPane *pane = window.textPane();
        if (pane && isRichOrHtml(pane->page()))
            pane->moveCursorToEdge(m_request.backwards);
    }
    raiseAndActivate(window.findWindowWidget());
    if (m_namePhase) {
        window.focusTree();
        window.editThemeName(m_current, position, length, m_request.command != FindDialog::ReplaceAll);
    } else {
        window.focusEditor();
        FindTextPane *pane = window.textPane();
        // A Replace All on a plain page changes m_subject and not the editor, so it needs no
        // selection there.
        const bool plainReplaceAll =
            m_request.command == FindDialog::ReplaceAll && pane && pane->page() == FindTextPane::PlainPage;
        if (pane && !plainReplaceAll) {
            const int flags = (m_request.backwards ? findBackward : 0)
                              | (m_request.caseSensitive ? findCaseSensitively : 0);
            pane->selectFoundText(position, length, 1, flags, m_request.findText);
        }
        m_savedCursor = pane ? pane->cursorPosition() : m_from;
    }
    // Replace All confirms its own matches; a single replace waits until setPendingReplace is
    // called.
    if (m_request.command == FindDialog::ReplaceAll)
        m_pendingReplace = true;
}

bool TreeSearch::selectionIsMatch(const FindTextPane *pane) const
{
    const Qt::CaseSensitivity cs = m_request.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return pane->selectionStart() == m_matchPosition
           && QString::compare(pane->selectedText(), m_request.findText, cs) == 0;
}

void TreeSearch::replaceStep(SearchCall &call)
{
    QuillData *doc = call.document();
    FindWindow &window = call.window();
    const QString &replacement = m_request.replaceText;
    const int length = m_request.findText.size();
    // The subject may have been reloaded since the match was found. A 3-character match at 8 no
    // longer fits a text of 10, so it is counted as skipped.
    if (m_matchPosition < 0 || m_matchPosition + length > m_subject.size()) {
        ++m_skipped;
        return;
    }
    if (m_namePhase) {
        m_subject.replace(m_matchPosition, length, replacement);
        doc->setThemeName(m_current, doc->escapeSystemThemeName(scrubControlChars(m_subject)));
    } else {
        FindTextPane *pane = window.textPane();
        const int page = pane ? pane->page() : 0;
        const bool inEditor = page == FindTextPane::RichPage
                              || (page == FindTextPane::PlainPage && m_request.command == FindDialog::ReplaceNext);
        const bool plainTheme = doc->getThemeType(m_current) == TextPlain;
        if (inEditor) {
            // Only the match itself: the editor's own find may have selected
            // another place, or nothing where the match spans paragraphs.
            if (!selectionIsMatch(pane) || !pane->replaceSelection(replacement)) {
                ++m_skipped;
                return;
            }
            // Replacing 3 characters by 5 moves a saved cursor from 7 to 9.
            m_savedCursor += replacement.size() - length;
            // Backwards the editor looks for the next match before the replacement.
            pane->setCursorPosition(m_request.backwards ? m_matchPosition : m_savedCursor);
            // Keeps the subject in step with the editor, since the next comparison runs over
            // m_subject without reloading it.
            m_subject.replace(m_matchPosition, length, replacement);
            window.storeCurrentDescription();
        } else if (plainTheme && m_request.command == FindDialog::ReplaceAll) {
            m_subject.replace(m_matchPosition, length, replacement);
            m_subjectChanged = true;
        } else {
            ++m_skipped;
            return;
        }
    }
    ++m_replaced;
    m_from = nextFrom(m_matchPosition, replacement.size());
    // Changes collected in m_subject are reported later by writeSubject, once for the theme.
    if (!m_subjectChanged) {
        call.changed();
        window.treeDataModified();
    }
}

void TreeSearch::writeSubject(SearchCall &call)
{
    if (!m_subjectChanged)
        return;
    m_subjectChanged = false;
    QuillData *doc = call.document();
    // Replacing a word by itself leaves the text equal, so the document is neither written nor
    // reported as changed.
    if (doc->getDescription(m_current, false) == m_subject)
        return;
    doc->setDescription(m_current, m_subject, true);
    call.changed();
    FindWindow &window = call.window();
    if (window.currentTheme() == m_current)
        window.showDescription();
    window.treeDataModified();
}

void TreeSearch::finish(SearchCall &call)
{
    // A stopped Replace All may still hold changes for the theme it was in, so they are written
    // before the start theme is shown.
    writeSubject(call);
    m_matchNumber = 0;
    m_wrapped = false;
    FindWindow &window = call.window();
    if (window.currentTheme() != m_start)
        window.setCurrentTheme(m_start);
}
