#pragma once

// What the program remembers between runs: per data file the look of its
// window when it was last closed, as a list newest first, and the sizes and
// places of the application's dialogs and toolbars. Both are read at start
// and written when the last main window closes.

#include "qmrtoolbar.h"
#include "recentfilerecord.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

class MyRegistry;
class QAction;
class QMenu;
class QRect;

class RecentFileList
{
public:
    // At most this many records are written; the reader's default too.
    static const int storedMaximum = 50;

    // Reads the list from the storage group "Recents"; records of files
    // that are gone are skipped.
    void read();
    // Writes the list (the newest storedMaximum) and empties it of what was written.
    void write();
    // A copy of the record at the front, the file's older record removed;
    // nothing for a file that does not exist or is no data file.
    void add(const RecentFileRecord &record);
    void remove(const QString &path);
    // The file's record, or null.
    const RecentFileRecord *find(const QString &path) const;
    // The place of the file's record, -1 when it has none.
    int indexOf(const QString &path) const;
    // The files whose record has a window size, newest first: those a start may reopen.
    QStringList recentFiles() const;
    const QList<RecentFileRecord> &records() const { return m_records; }
    // The number of groups the last read looked at.
    int maxCount() const { return m_maxCount; }

private:
    QList<RecentFileRecord> m_records;
    int m_maxCount = storedMaximum;
};

// One record as the storage holds it, and back.
RecentFileRecord readRecentFileRecord(const MyRegistry &registry);
void writeRecentFileRecord(MyRegistry &registry, const RecentFileRecord &record);
// "Sizes": width, height and tree width; false (and nothing changed) unless
// the text holds three integers separated by commas.
bool parseRecordSizes(const QString &text, RecentFileRecord *record);

// The tree width a window records: the splitter's first size, scaled to the
// normal width when the window is maximised.
int recordedTreeWidth(int splitterFirst, int normalWidth, int currentWidth, bool maximized);
// The splitter of a maximised window of currentWidth for a record; empty
// (keep the split as it is) when the record has no usable width.
QList<int> maximizedSplitterSizes(int currentWidth, int treeWidth, int recordWidth);
// A window's part of its record: its normal geometry, maximised state, tree
// width (scaled to the normal width when maximised) and, in whole-branch
// mode, the scroll position of the page.
void recordWindowState(RecentFileRecord *record, const QRect &normalGeometry, bool maximized, int currentWidth,
                       int splitterFirst, bool wholeBranch, int pageScrollPosition);
// What applying a record asks of its main window.
class RecordedWindow
{
public:
    virtual ~RecordedWindow();
    virtual bool isWindowMaximized() const = 0;
    virtual int windowWidth() const = 0;
    // The main splitter's sizes, followed by what a move of it does.
    virtual void setSplitterSizes(const QList<int> &sizes) = 0;
    virtual void restoreNormalGeometry() = 0;
    virtual void setWindowMaximized(bool maximized) = 0;
    virtual void showWholeBranch() = 0;
    // The tree view's part: settings 1 and 5, the current theme, the text
    // positions; with null, the view's defaults.
    virtual void applyTreeViewPart(const RecentFileRecord *record) = 0;
};
// Applies a file's record (or none) to its window; the window keeps a copy
// of it. With keepGeometry the window keeps its maximised state.
void applyRecordToWindow(RecordedWindow &window, const RecentFileRecord *record, bool keepGeometry,
                         RecentFileRecord *windowRecord);

// Empties the Recents submenu and fills it with the commands "Recents1",
// "Recents2", ... (so that each entry can carry a key), each with a file as
// its text, newest first. The menu owns them and deletes them at its next
// fill; they are returned for their triggered() to be connected.
QList<QAction *> fillRecentsMenu(QMenu *menu, const QStringList &files);
// The files the Recents menu lists: newest first, up to the recents count,
// but the newest always when there is one.
QStringList recentsMenuFiles(const QList<RecentFileRecord> &records, int recentsCount);

// The saved sizes and places of the application's dialogs and log windows,
// the reminder's sound and button, and the toolbars.
struct AppStateRecord
{
    int reminderSoundOff = 0;
    QPoint reminderSpritePosition{100, 100};
    QSize pluginsDlgSize{330, 370};
    QString pluginsDlgDiapazon;
    QSize findLogSize{400, 200};
    QSize reminderLogSize{-1, -1};
    int reminderTaskDlgHeight = -1;
    QPoint findLogPosition{0, 0};
    QSize settingsDialogSize{-1, -1};
    QPoint settingsDialogPosition{-1, -1};
    int keysDescriptionSize = -1;
    int keysCommandSize = -1;
    int showModificationDate = 0;
    QList<ToolBarState> toolBars;

    // Reads the group "State"; what is missing or malformed keeps its fallback.
    void read();
    // Writes the group "State", the toolbars in list order.
    void write() const;
};

// The object names of the toolbars whose states are kept.
QStringList storedToolBarNames();
