/*
 * Keeps the list of recent files and the application's window state in the registry, and carries a
 * record's geometry to and from a window. Values are clamped or replaced by defaults while they
 * are read, so later code can rely on their ranges. RecentFileList holds the records newest first
 * and moves them through readRecentFileRecord and writeRecentFileRecord; recordWindowState fills a
 * record from a window's measures, and applyRecordToWindow puts one back. The tree's width is
 * stored relative to the normal window width, so the two splitter functions must stay each other's
 * inverse.
 */
#include "recentfiles.h"

#include "keyaction.h"
#include "links.h"
#include "myregistry.h"
#include "qmraction.h"
#include "textutils.h"

#include <QFileInfo>
#include <QMenu>
#include <QRect>

namespace {

const QString recentsGroup = QStringLiteral("Recents");
const QString maxCountKey = QStringLiteral("Recents/Max count");
// The number follows directly and starts at 1, so the first record lies in Recents/recent1.
const QString recordGroupPrefix = QStringLiteral("Recents/recent");
const QString dataFileSuffix = QStringLiteral(".qmr");
const QString stateGroup = QStringLiteral("State");
const QString toolBarsGroupPrefix = QStringLiteral("State/Toolbars/");

const QString filePathKey = QStringLiteral("FilePath");
const QString currentThemePathKey = QStringLiteral("CurrentThemePath");
const QString dateTimeKey = QStringLiteral("DateTime");
const QString sizesKey = QStringLiteral("Sizes");
const QString positionKey = QStringLiteral("Position");
const QString wrapMainTextKey = QStringLiteral("WrapMainText");
const QString scrollPositionKey = QStringLiteral("ScrollDescriptionPosition");
const QString descriptionPositionKey = QStringLiteral("DescriptionPosition");
const QString maximizedKey = QStringLiteral("Maximized");
const QString wholeBranchKey = QStringLiteral("WholeBranche");

// Window coordinates and sizes beyond what a window system can place:
// the X protocol holds them in 16 bits.
const int largestCoordinate = 32767;
// -1 stands for "no size remembered".
int clampedSize(int value)
{
    // For example, -7 becomes -1 and 40000 becomes 32767, while 0 stays a valid size.
    return qBound(-1, value, largestCoordinate);
}
int clampedCoordinate(int value)
{
    // Negative values down to -32768 are kept, since a window can lie left of or above the main
    // screen.
    return qBound(-largestCoordinate - 1, value, largestCoordinate);
}

// A stored number; the default for anything that is not one.
int storedInt(const MyRegistry &registry, const QString &key, int defaultValue, bool *found = nullptr)
{
    bool ok = false;
    // Read as text, so spaces around the number do no harm, while an empty value or one like 12px
    // counts as not found. The found flag lets a caller tell a stored number from a default of the
    // same value.
    const int value = registry.value(key, QString()).toString().trimmed().toInt(&ok);
    if (found)
        *found = ok;
    return ok ? value : defaultValue;
}

// A stored pair; the fallback for a missing, malformed or 0,0 one.
QPoint storedPair(const MyRegistry &registry, const QString &key, const QPoint &fallback)
{
    const QPoint point = pointFromText(registry.value(key, QString()).toString());
    // Only a stored pair is clamped; the fallback is returned as given.
    return point.isNull() ? fallback : QPoint(clampedCoordinate(point.x()), clampedCoordinate(point.y()));
}

QSize storedSize(const MyRegistry &registry, const QString &key, const QSize &fallback)
{
    // The fallback travels as a point and is clamped along with stored values, so no result side
    // is below -1.
    const QPoint pair = storedPair(registry, key, sizeToPoint(fallback));
    return QSize(clampedSize(pair.x()), clampedSize(pair.y()));
}

QString pairText(const QPoint &point)
{
    return pointToText(point.x(), point.y());
}

QString pairText(const QSize &size)
{
    return pointToText(size.width(), size.height());
}

bool isSameFile(const RecentFileRecord &record, const QString &path)
{
    return isSamePath(record.FilePath, path);
}

} // namespace

bool parseRecordSizes(const QString &text, RecentFileRecord *record)
{
    // For example, "800,600,250" and "800,600,250," are both accepted, while "800,600" is not.
    QStringList parts = text.split(QLatin1Char(','));
    // A comma after the third number is allowed.
    if (parts.size() == 4 && parts.last().trimmed().isEmpty())
        parts.removeLast();
    if (parts.size() != 3)
        return false;
    // The numbers are collected first, so a malformed text leaves the record exactly as it was.
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    record->width = clampedSize(numbers[0]);
    record->height = clampedSize(numbers[1]);
    // Unlike width and height, the tree width has no -1 for an unknown value: anything negative
    // becomes 0.
    record->treeWidth = qBound(0, numbers[2], largestCoordinate);
    return true;
}

// The keys are relative, so the caller must have opened the record's group. A missing or
// unreadable value leaves a usable default, which is why the result of parseRecordSizes can be
// ignored.
RecentFileRecord readRecentFileRecord(const MyRegistry &registry)
{
    RecentFileRecord record;
    record.FilePath = registry.value(filePathKey, QString()).toString();
    record.CurrentThemePath = registry.value(currentThemePathKey, QString()).toString();
    record.DateTime = dateTimeFromText(registry.value(dateTimeKey, QString()).toString());
    parseRecordSizes(registry.value(sizesKey, QString()).toString(), &record);
    const QString position = registry.value(positionKey, QString()).toString();
    // Read without storedPair because 0,0 is a valid window corner here. Only an absent position
    // keeps the record's own defaults.
    if (!position.isEmpty()) {
        const QPoint point = pointFromText(position);
        record.x = clampedCoordinate(point.x());
        record.y = clampedCoordinate(point.y());
    }
    record.WrapMainText = storedInt(registry, wrapMainTextKey, 1);
    // A text position is never before the text's start.
    record.ScrollDescriptionPosition = qMax(0, storedInt(registry, scrollPositionKey, 0));
    record.DescriptionPosition = qMax(0, storedInt(registry, descriptionPositionKey, 0));
    record.Maximized = storedInt(registry, maximizedKey, 0) != 0;
    record.WholeBranche = storedInt(registry, wholeBranchKey, 0) != 0;
    return record;
}

// Mirrors readRecentFileRecord key by key and needs the same open group. A changed format must be
// changed in both.
void writeRecentFileRecord(MyRegistry &registry, const RecentFileRecord &record)
{
    registry.setValue(filePathKey, record.FilePath);
    registry.setValue(currentThemePathKey, record.CurrentThemePath);
    registry.setValue(dateTimeKey, dateTimeText(record.DateTime));
    // The order is width, height, tree width, as parseRecordSizes expects it.
    registry.setValue(sizesKey, QStringLiteral("%1,%2,%3").arg(record.width).arg(record.height).arg(record.treeWidth));
    registry.setValue(positionKey, pointToText(record.x, record.y));
    registry.setValue(wrapMainTextKey, record.WrapMainText);
    registry.setValue(scrollPositionKey, record.ScrollDescriptionPosition);
    registry.setValue(descriptionPositionKey, record.DescriptionPosition);
    registry.setValue(maximizedKey, record.Maximized ? 1 : 0);
    registry.setValue(wholeBranchKey, record.WholeBranche ? 1 : 0);
}

void RecentFileList::read()
{
    MyRegistry registry;
    // Without a stored count, storedMaximum limits the search.
    const int count = storedInt(registry, maxCountKey, storedMaximum);
    if (count <= 0)
        return;
    for (int i = 1; i <= count; ++i) {
        registry.beginGroup(recordGroupPrefix + QString::number(i));
        const QString path = registry.value(filePathKey, QString()).toString();
        // The first record without a path ends the list, even if the count is higher. The group
        // has to be closed before leaving the loop, or later keys would be looked up inside it.
        if (path.isEmpty()) {
            registry.endGroup();
            break;
        }
        const QString existing = matchFileNameCase(path);
        // A file that no longer exists is skipped, and the search goes on with the next number.
        if (QFileInfo(existing).isFile()) {
            RecentFileRecord record = readRecentFileRecord(registry);
            // The path with the letter case found by matchFileNameCase replaces the stored one.
            record.FilePath = existing;
            m_records.append(record);
        }
        registry.endGroup();
    }
    m_maxCount = count;
}

void RecentFileList::write()
{
    MyRegistry registry;
    // The whole group is removed first; otherwise records with higher numbers from a longer list
    // would survive and be read again.
    registry.remove(recentsGroup);
    registry.setValue(maxCountKey, storedMaximum);
    for (int i = 1; i <= storedMaximum && !m_records.isEmpty(); ++i) {
        // Records are taken out of the list as they are written, so the list is not to be used as
        // the full set afterwards.
        const RecentFileRecord record = m_records.takeFirst();
        if (record.FilePath.isEmpty())
            continue;
        registry.beginGroup(recordGroupPrefix + QString::number(i));
        writeRecentFileRecord(registry, record);
        registry.endGroup();
    }
}

void RecentFileList::add(const RecentFileRecord &record)
{
    const QFileInfo info(record.FilePath);
    // Only existing files with the data suffix, in any letter case, are taken in; others are
    // ignored silently. The suffix is tested on the path as given, before links are resolved.
    if (!info.isFile() || !record.FilePath.endsWith(dataFileSuffix, Qt::CaseInsensitive))
        return;
    RecentFileRecord copy = record;
    // The canonical path resolves links and relative parts, so different ways to reach one file
    // end up as one entry.
    copy.FilePath = info.canonicalFilePath();
    // Removing the old entry before the new one goes in front keeps each file in the list once and
    // the newest first.
    remove(copy.FilePath);
    m_records.prepend(copy);
}

void RecentFileList::remove(const QString &path)
{
    const int index = indexOf(path);
    if (index >= 0)
        m_records.removeAt(index);
}

const RecentFileRecord *RecentFileList::find(const QString &path) const
{
    const int index = indexOf(path);
    // The pointer leads into the list itself, so it holds only until the list is next changed by
    // add, remove, read or write. Null means that the path is not listed.
    return index >= 0 ? &m_records.at(index) : nullptr;
}

int RecentFileList::indexOf(const QString &path) const
{
    for (int i = 0; i < m_records.size(); ++i) {
        // Compared through isSamePath and not as plain strings, so find and remove follow the same
        // rule for equal paths.
        if (isSameFile(m_records.at(i), path))
            return i;
    }
    return -1;
}

QStringList RecentFileList::recentFiles() const
{
    QStringList files;
    for (const RecentFileRecord &record : m_records) {
        // A record with -1 for width or height has no remembered size and is left out.
        if (record.width >= 0 && record.height >= 0)
            files.append(record.FilePath);
    }
    return files;
}

int recordedTreeWidth(int splitterFirst, int normalWidth, int currentWidth, bool maximized)
{
    // In a normal window the splitter's first part is already the width to remember.
    if (!maximized)
        return splitterFirst;
    if (currentWidth <= 0)
        return splitterFirst;
    // Scales the tree from the maximized to the normal width: with 800 normal, 1600 maximized and
    // a tree of 400, the result is 200. The product is formed before the division, as 400 / 1600
    // alone would be 0, and in 64 bits so that it cannot overflow.
    return int(qint64(normalWidth) * splitterFirst / currentWidth);
}

QList<int> maximizedSplitterSizes(int currentWidth, int treeWidth, int recordWidth)
{
    // A record of no width, or of a malformed size, gives no proportion.
    if (currentWidth <= 0 || recordWidth <= 0 || treeWidth < 0)
        return {};
    // Undoes the scaling of recordedTreeWidth: 1600 * 200 / 800 gives 400 for the tree and 1200
    // for the rest. A tree wider than its record is capped, so 900 of 800 gives 1600 and 0 and the
    // second part never turns negative.
    const qint64 first = qMin<qint64>(qint64(currentWidth) * treeWidth / recordWidth, currentWidth);
    return {int(first), currentWidth - int(first)};
}

void recordWindowState(RecentFileRecord *record, const QRect &normalGeometry, bool maximized, int currentWidth,
                       int splitterFirst, bool wholeBranch, int pageScrollPosition)
{
    // Geometry comes from the normal state even if the window is maximized, so a later return to
    // normal size has something to go back to.
    record->width = normalGeometry.width();
    record->height = normalGeometry.height();
    // For a single theme the record's scroll value is left as it is; only the whole branch page
    // supplies its own here.
    if (wholeBranch)
        record->ScrollDescriptionPosition = pageScrollPosition;
    record->WholeBranche = wholeBranch;
    record->x = normalGeometry.x();
    record->y = normalGeometry.y();
    record->Maximized = maximized;
    record->treeWidth = recordedTreeWidth(splitterFirst, normalGeometry.width(), currentWidth, maximized);
}

RecordedWindow::~RecordedWindow() = default;

void applyRecordToWindow(RecordedWindow &window, const RecentFileRecord *record, bool keepGeometry,
                         RecentFileRecord *windowRecord)
{
    // Without a record the window still gets its tree view part, with null, and windowRecord is
    // not changed. A maximized window stays maximized.
    if (!record) {
        window.applyTreeViewPart(nullptr);
        if (!window.isWindowMaximized())
            window.restoreNormalGeometry();
        return;
    }
    *windowRecord = *record;
    window.applyTreeViewPart(record);
    if (window.isWindowMaximized()) {
        // The sizes are computed while the window still has its maximized width. An empty list
        // means that the record gives no proportion, and the splitter is then left alone.
        const QList<int> sizes = maximizedSplitterSizes(window.windowWidth(), record->treeWidth, record->width);
        if (!sizes.isEmpty())
            window.setSplitterSizes(sizes);
        // keepGeometry leaves the maximized state as it is and ends the work here, before the
        // whole branch step too.
        if (keepGeometry)
            return;
        if (!record->Maximized)
            window.setWindowMaximized(false);
    } else {
        // The normal geometry is set before maximizing, so the window has a size to return to
        // later.
        window.restoreNormalGeometry();
        if (keepGeometry)
            return;
        window.setWindowMaximized(record->Maximized);
    }
    // Comes last, when the window has its final state.
    if (record->WholeBranche)
        window.showWholeBranch();
}

QList<QAction *> fillRecentsMenu(QMenu *menu, const QStringList &files)
{
    // The menu is filled each time it opens: the entries of the last time go.
    menu->clear();
    QList<QAction *> actions;
    for (int i = 0; i < files.size(); ++i) {
        // Names count from 1, so the first file gets Recents1; the name identifies the action,
        // while the path is what the menu shows.
        QmrAction *action =
            KeyAction::createAction(QStringLiteral("Recents%1").arg(i + 1), kacMainWindow, menu);
        action->setText(files.at(i));
        menu->addAction(action);
        actions.append(action);
    }
    // In the order of the files, so an action's index is also its file's index.
    return actions;
}

QStringList recentsMenuFiles(const QList<RecentFileRecord> &records, int recentsCount)
{
    QStringList files;
    // Takes the records from the front, thus the newest, and does not ask for a remembered size as
    // recentFiles() does.
    for (const RecentFileRecord &record : records) {
        files.append(record.FilePath);
        if (files.size() >= recentsCount)
            break;
    }
    return files;
}

QStringList storedToolBarNames()
{
    // Each name serves both as the registry group and as the tool bar's object name, so renaming
    // one loses its stored state.
    return {QStringLiteral("File"), QStringLiteral("View"), QStringLiteral("Edit"), QStringLiteral("Reminder"),
            QStringLiteral("Timing")};
}

void AppStateRecord::read()
{
    MyRegistry registry;
    registry.beginGroup(stateGroup);
    reminderSoundOff = storedInt(registry, QStringLiteral("ReminderSoundOff"), 0);
    reminderSpritePosition = storedPair(registry, QStringLiteral("ReminderSpritePosition"), QPoint(100, 100));
    // The field's present value is the fallback, so a missing setting keeps what the record held
    // before. The two plain switches fall back to 0, the sprite position to 100,100 and the
    // plugins text to empty instead.
    pluginsDlgSize = storedSize(registry, QStringLiteral("PluginsDlgSize"), pluginsDlgSize);
    pluginsDlgDiapazon = registry.value(QStringLiteral("PluginsDlgDiapazon"), QString()).toString();
    findLogSize = storedSize(registry, QStringLiteral("FindLogSize"), findLogSize);
    reminderLogSize = storedSize(registry, QStringLiteral("ReminderLogSize"), reminderLogSize);
    reminderTaskDlgHeight =
        clampedSize(storedInt(registry, QStringLiteral("ReminderTaskDlgHeight"), reminderTaskDlgHeight));
    findLogPosition = storedPair(registry, QStringLiteral("FindLogPosition"), findLogPosition);
    settingsDialogSize = storedSize(registry, QStringLiteral("SettingsDialogSize"), settingsDialogSize);
    settingsDialogPosition = storedPair(registry, QStringLiteral("SettingsDialogPosition"), settingsDialogPosition);
    keysDescriptionSize = clampedSize(storedInt(registry, QStringLiteral("KeysDescriptionSize"), keysDescriptionSize));
    keysCommandSize = clampedSize(storedInt(registry, QStringLiteral("KeysCommandSize"), keysCommandSize));
    showModificationDate = storedInt(registry, QStringLiteral("ShowModificationDate"), 0);
    registry.endGroup();

    // The list is rebuilt from the registry alone, so a second read does not double the entries.
    toolBars.clear();
    for (const QString &name : storedToolBarNames()) {
        // The prefix holds the full path from State on, so the State group must have been closed
        // before.
        registry.beginGroup(toolBarsGroupPrefix + name);
        bool area = false;
        bool visible = false;
        bool line = false;
        bool position = false;
        ToolBarState state;
        state.objectName = name;
        state.area = storedInt(registry, QStringLiteral("Area"), 15, &area);
        state.visible = storedInt(registry, QStringLiteral("Visible"), -1, &visible);
        state.line = storedInt(registry, QStringLiteral("Line"), -1, &line);
        state.position = storedInt(registry, QStringLiteral("Position"), -1, &position);
        registry.endGroup();
        // A tool bar counts only if all four numbers were found. The defaults above therefore
        // never reach the list, and a stored -1 is still told apart from a missing value.
        if (area && visible && line && position)
            toolBars.append(state);
    }
}

void AppStateRecord::write() const
{
    // Writes the same keys and pair format that read() expects; a new field has to be added to
    // both.
    MyRegistry registry;
    registry.beginGroup(stateGroup);
    registry.setValue(QStringLiteral("ReminderSoundOff"), reminderSoundOff);
    registry.setValue(QStringLiteral("ReminderSpritePosition"), pairText(reminderSpritePosition));
    registry.setValue(QStringLiteral("PluginsDlgSize"), pairText(pluginsDlgSize));
    registry.setValue(QStringLiteral("PluginsDlgDiapazon"), pluginsDlgDiapazon);
    registry.setValue(QStringLiteral("FindLogSize"), pairText(findLogSize));
    registry.setValue(QStringLiteral("ReminderLogSize"), pairText(reminderLogSize));
    registry.setValue(QStringLiteral("ReminderTaskDlgHeight"), reminderTaskDlgHeight);
    registry.setValue(QStringLiteral("FindLogPosition"), pairText(findLogPosition));
    registry.setValue(QStringLiteral("SettingsDialogSize"), pairText(settingsDialogSize));
    registry.setValue(QStringLiteral("SettingsDialogPosition"), pairText(settingsDialogPosition));
    registry.setValue(QStringLiteral("KeysDescriptionSize"), keysDescriptionSize);
    registry.setValue(QStringLiteral("KeysCommandSize"), keysCommandSize);
    registry.setValue(QStringLiteral("ShowModificationDate"), showModificationDate);
    registry.endGroup();
    // Only the tool bars in the list are written, each to its own group. Stored groups of others
    // are left as they are, and read() looks only for the names in storedToolBarNames().
    for (const ToolBarState &state : toolBars) {
        registry.beginGroup(toolBarsGroupPrefix + state.objectName);
        registry.setValue(QStringLiteral("Area"), state.area);
        registry.setValue(QStringLiteral("Visible"), state.visible);
        registry.setValue(QStringLiteral("Line"), state.line);
        registry.setValue(QStringLiteral("Position"), state.position);
        registry.endGroup();
    }
}
