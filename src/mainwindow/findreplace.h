#pragma once

// Find and replace over the tree of one main window: its find and replace
// commands, the search they run, the records of the find log and going back
// to a match. The main window owns one and forwards its slots to it.
//
// A search call runs on the GUI thread and lets the window handle its events
// now and then, so that the break command can stop it at any time. While a
// call runs the window is busy, every other search command is ignored, and
// the search checks after each round of events that its themes are still in
// the tree. Between calls the search and the log records hold plain
// references to themes; each is checked against the tree before it is used,
// and a reset of the document drops them all.

#include "finddialog.h"
#include "findlog.h"
#include "plaintextcache.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <memory>

class FindWindow;
class QuillData;
class QuillItem;
class TreeSearch;

class FindReplace : public QObject
{
    Q_OBJECT
public:
    explicit FindReplace(FindWindow &window, QObject *parent = nullptr);
    ~FindReplace() override;

    // The document the window shows; its reset drops the search and the records.
    void setDocument(QuillData *document);
    // Events are handled at most this often during a call; 0: at every step.
    void setEventInterval(int milliseconds) { m_eventInterval = milliseconds; }

    bool isRunning() const { return m_running; }
    bool hasSearch() const { return m_search != nullptr; }
    FindLog &log() { return m_log; }
    const FindLog &log() const { return m_log; }

    // Runs one call of the request.
    void findReplace(FindDialog::Paras request);
    // A menu command with the request that any window's dialog read last;
    // an incomplete one shows the dialog or a warning instead.
    void menuCommand(int command);
    void showFindDialog(bool replace);
    // The window closes: its dialog and log window hide, a running search stops.
    void windowClosing();

public slots:
    void findAction();
    void replaceAction();
    void menuBreakFindReplace();
    void menuOpenLogAction();
    void hideFindDialog();
    void goToFindLogLine(int line, bool current = false);
    void noteFindLogLines(int from, int to, bool current = false);
    void findLogCleared();

private:
    class Call;

    void startSearch(const FindDialog::Paras &request, Call &call);
    void runSearch(Call &call);
    void multiFind(const FindDialog::Paras &request, Call &call);
    // Shows or adds up the report of the search and drops it.
    void endSearch(Call &call, bool broken, bool multi);
    QString additionEndSearchString(int command) const;
    void searchLoop();
    void documentReset();
    void themeLeaving(QuillItem *theme);
    // The themes of the search are all still in the tree.
    bool searchThemesInTree(QuillData *doc) const;
    void goToRecord(const FindLogRecord &record);

    FindWindow &m_window;
    QPointer<QuillData> m_document;
    std::unique_ptr<TreeSearch> m_search;
    FindLog m_log;
    PlainTextCache m_plainTexts;
    bool m_running = false;
    bool m_userBreak = false;
    // Set when the tree may have changed under a running call.
    bool m_treeTouched = false;
    // The themes of the search went while it ran; it is dropped once the call ends.
    bool m_searchLost = false;
    int m_totalFound = 0;
    int m_eventInterval = 25;
};
