#pragma once

// One search over the names and texts of a range of themes: made when a
// request starts afresh, it keeps where it stands between the calls of
// "Find next" and "Replace", and is dropped when the search ends or its
// themes go. It walks the themes in tree order (marks followed, links not
// entered), compares the find text literally, and shows, logs or replaces
// each match.

#include "finddialog.h"

#include <QString>

class FindLog;
class FindTextPane;
class FindWindow;
class PlainTextCache;
class QuillData;
class QuillItem;

// What one call of the search works with, given by the window's search for
// the length of the call.
class SearchCall
{
public:
    virtual ~SearchCall();
    virtual FindWindow &window() = 0;
    virtual QuillData *document() = 0;
    virtual FindLog &log() = 0;
    virtual PlainTextCache &plainTexts() = 0;
    // Lets the window handle its pending events when they are due (with now,
    // at once); false when the search's themes went meanwhile.
    virtual bool processEvents(bool now) = 0;
    // The user asked to stop.
    virtual bool isBroken() const = 0;
    virtual void themeDone() = 0;
    // The search changed a name or a text.
    virtual void changed() = 0;
};

class TreeSearch
{
public:
    enum class Result {
        // A match is shown; the next call goes on from it.
        Paused,
        // Back at the start, or no theme is left in the range.
        Ended,
        Broken,
        // The walk would have started a second round.
        SearchLoop,
        // The themes of the search left the tree under it.
        Lost
    };

    // A fresh start at the start theme, in the branch of the scope root (the
    // root of the tree for all themes). Rich and HTML texts get their
    // editor's cursor at the start, or with backwards at the end.
    TreeSearch(const FindDialog::Paras &request, QuillItem *scopeRoot, QuillItem *start, SearchCall &call);

    const FindDialog::Paras &request() const { return m_request; }
    QuillItem *currentTheme() const { return m_current; }
    QuillItem *startTheme() const { return m_start; }
    QuillItem *scopeRoot() const { return m_scopeRoot; }
    bool isInNamePhase() const { return m_namePhase; }
    int savedCursor() const { return m_savedCursor; }
    // The match the last call showed is replaced before the next comparison.
    void setPendingReplace() { m_pendingReplace = true; }
    // Every theme the search refers to, for the check that they are still in the tree.
    QList<const QuillItem *> heldThemes() const;

    // One call: runs until a match is shown (commands 1, 2 and 3) or the search ends.
    Result run(SearchCall &call);
    // The end of the search: what waits to be written is written, and the
    // start theme is current again.
    void finish(SearchCall &call);

    int foundCount() const { return m_found; }
    int replacedCount() const { return m_replaced; }
    // Matches that a replace could not change: in tables, in read-only
    // pages, and where the editor could not select the match.
    int skippedCount() const { return m_skipped; }

private:
    bool isReplacing() const;
    // A replace leaves the Trash and closed encrypted branches as they are:
    // such a theme is not searched and its branch is not entered.
    bool isPassedOver(QuillItem *theme) const;
    bool searchesText(QuillItem *theme) const;
    QuillItem *nextThemeInScope(QuillData *doc) const;
    QuillItem *lastDescendant(QuillItem *theme) const;
    void enterTheme(QuillItem *theme);
    void loadSubject(QuillData *doc, PlainTextCache &plainTexts);
    int compare(int from) const;
    int nextFrom(int matchPosition, int insertedLength) const;
    void handleMatch(SearchCall &call, int position);
    void replaceStep(SearchCall &call);
    bool selectionIsMatch(const FindTextPane *pane) const;
    // Writes a plain text changed by a Replace All into its theme.
    void writeSubject(SearchCall &call);

    FindDialog::Paras m_request;
    QuillItem *m_scopeRoot;
    QuillItem *m_start;
    // Where the walk ends when it comes back: the start theme, or for a
    // replace that starts inside a branch it passes over, that branch.
    QuillItem *m_endTheme;
    QuillItem *m_passedOverBranch = nullptr;
    QuillItem *m_current;
    QuillData *m_doc;
    bool m_namePhase;
    bool m_wrapped = false;
    // The subject: the name or the plain text the comparisons run over.
    QString m_subject;
    bool m_subjectLoaded = false;
    // The next comparison starts at the subject's start (its end backwards).
    bool m_subjectStart = true;
    bool m_subjectChanged = false;
    // Where the next comparison starts, and the match last found.
    int m_from = 0;
    int m_matchPosition = -1;
    int m_savedCursor = 0;
    int m_found = 0;
    int m_replaced = 0;
    int m_skipped = 0;
    int m_matchNumber = 0;
    bool m_pendingReplace = false;
};
