/*
 * Checks the recent files, the toolbar states and the application state by writing them to the
 * settings and reading them into a fresh object, so that a value left in memory cannot hide a lost
 * one. The arithmetic for splitters, window state and menu entries is called directly with plain
 * values. Applying a record runs against a JournalWindow, which logs the calls as text so that
 * their order can be compared. The settings outlive a single test, so init() clears both groups
 * before each data row, and a test stores its groups before it calls read().
 */
#include "qmrtest.h"

#include "filetesthelpers.h"
#include "myregistry.h"
#include "qmrapplication.h"
#include "recentfiles.h"
#include "toolbarstates.h"

#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>

using SafetyTest::writeFile;

namespace {

// Both branches are removed whole. Otherwise the fifty records written by one test would still be
// read by the next, which may store only two.
void clearStored()
{
    MyRegistry registry;
    registry.remove(QStringLiteral("Recents"));
    registry.remove(QStringLiteral("State"));
}

// A stored record group with the given keys.
void storeGroup(int number, const QMap<QString, QString> &values)
{
    MyRegistry registry;
    // Records are numbered from 1. The group stays open for the life of this local registry
    // object, so the keys below land inside it.
    registry.beginGroup(QStringLiteral("Recents/recent%1").arg(number));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        registry.setValue(it.key(), it.value());
}

// "Name area line position", or with "@x,y" the geometry of a shown
// horizontal toolbar of 100 x 25 there, unplaced; "@-" an unplaced one without geometry.
QList<ToolBarState> toolBarStates(const QString &text)
{
    // The text must not be empty: splitting it would still give one item, and that item has no
    // second part to read. arrangedToolBars() therefore handles the empty case itself.
    QList<ToolBarState> states;
    for (const QString &item : text.split(QLatin1Char('|'))) {
        const QStringList parts = item.split(QLatin1Char(' '));
        ToolBarState state;
        state.objectName = parts.at(0);
        if (parts.at(1).startsWith(QLatin1Char('@'))) {
            if (parts.at(1) != QLatin1String("@-")) {
                const QStringList xy = parts.at(1).mid(1).split(QLatin1Char(','));
                state.geometry = QRect(xy.at(0).toInt(), xy.at(1).toInt(), 100, 25);
                state.orientation = Qt::Horizontal;
            }
        } else {
            state.area = parts.at(1).toInt();
            state.line = parts.at(2).toInt();
            state.position = parts.at(3).toInt();
        }
        states.append(state);
    }
    return states;
}

// Writes the placement only and leaves the geometry out, so a toolbar given by its geometry shows
// up here with the place it was assigned.
QString toolBarText(const QList<ToolBarState> &states)
{
    QStringList items;
    for (const ToolBarState &state : states)
        items.append(
            QStringLiteral("%1 %2 %3 %4").arg(state.objectName).arg(state.area).arg(state.line).arg(state.position));
    return items.join(QLatin1Char('|'));
}

// A missing key reads as an empty string, just like a key stored empty. The check that no
// fifty-first record was written relies on this.
QString stored(const QString &key)
{
    return MyRegistry().value(key).toString();
}

// A window that writes down what applying a record does to it.
class JournalWindow : public RecordedWindow
{
public:
    // The two questions are answered from fields the test sets beforehand. The window itself never
    // changes them.
    bool isWindowMaximized() const override { return maximized; }
    int windowWidth() const override { return width; }
    // value() gives 0 for an entry that is not there, so a short list is logged instead of
    // failing.
    void setSplitterSizes(const QList<int> &sizes) override
    {
        journal.append(QStringLiteral("splitter %1,%2").arg(sizes.value(0)).arg(sizes.value(1)));
    }
    void restoreNormalGeometry() override { journal.append(QStringLiteral("normal geometry")); }
    // Only logs the request and leaves the field alone, so isWindowMaximized() keeps giving the
    // state the test began with.
    void setWindowMaximized(bool on) override { journal.append(on ? "maximize" : "normalize"); }
    void showWholeBranch() override { journal.append(QStringLiteral("whole branch")); }
    // Tells a missing record from a present one: null stands for the defaults, and a record is
    // logged with its theme path.
    void applyTreeViewPart(const RecentFileRecord *record) override
    {
        journal.append(record ? QStringLiteral("tree view ") + record->CurrentThemePath : "tree view defaults");
    }

    bool maximized = false;
    // The current width that a record's splitter is scaled to: 200 of 800 becomes 300 of 1200.
    int width = 1200;
    QStringList journal;
};

} // namespace

class TestRecentFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QMRApplication::registerKeyActions(); }
    void init()
    {
        clearStored();
        QVERIFY(m_dir.isValid());
    }

    void recordsRoundTrip()
    {
        RecentFileRecord record;
        record.FilePath = file("notes.qmr");
        // Has no seconds, because the stored text ends with the minutes and a time with seconds
        // would not come back equal.
        record.DateTime = QDateTime(QDate(2024, 5, 3), QTime(14, 7));
        record.WholeBranche = true;
        record.width = 800;
        record.height = 600;
        record.treeWidth = 200;
        // A negative position is a legal one, for a window partly off the left edge, and has to
        // survive the trip.
        record.x = -20;
        record.y = 35;
        record.WrapMainText = 0;
        record.Maximized = true;
        record.CurrentThemePath = QStringLiteral("0/2/1");
        record.ScrollDescriptionPosition = 77;
        record.DescriptionPosition = 1234;
        RecentFileRecord older;
        older.FilePath = file("older.qmr");
        RecentFileList list;
        // Each add puts its record in front, so "older" goes in first to end up as the second
        // group.
        list.add(older);
        list.add(record);
        list.write();
        // Writing hands the records over to the settings and leaves the list in memory empty.
        QVERIFY(list.records().isEmpty());

        QCOMPARE(stored("Recents/Max count"), QString("50"));
        // Width, height and tree width share one key, in that order. The position is packed in the
        // same way.
        QCOMPARE(stored("Recents/recent1/Sizes"), QString("800,600,200"));
        QCOMPARE(stored("Recents/recent1/Position"), QString("-20,35"));
        QCOMPARE(stored("Recents/recent1/DateTime"), QString("3.05.2024 14:07"));
        QCOMPARE(stored("Recents/recent1/Maximized"), QString("1"));
        QCOMPARE(stored("Recents/recent2/FilePath"), file("older.qmr"));

        RecentFileList read;
        read.read();
        QCOMPARE(read.records().size(), 2);
        const RecentFileRecord back = read.records().first();
        QCOMPARE(back.FilePath, record.FilePath);
        QCOMPARE(back.DateTime, record.DateTime);
        QCOMPARE(back.WholeBranche, true);
        QCOMPARE(back.width, 800);
        QCOMPARE(back.height, 600);
        QCOMPARE(back.treeWidth, 200);
        QCOMPARE(back.x, -20);
        QCOMPARE(back.y, 35);
        QCOMPARE(back.WrapMainText, 0);
        QCOMPARE(back.Maximized, true);
        QCOMPARE(back.CurrentThemePath, QString("0/2/1"));
        QCOMPARE(back.ScrollDescriptionPosition, 77);
        QCOMPARE(back.DescriptionPosition, 1234);
        // A record without a window size is listed but not reopened at start.
        QCOMPARE(read.recentFiles(), QStringList{record.FilePath});
    }

    // A group whose file is gone is skipped; an empty path ends the list.
    void readingSkipsMissingFilesAndStopsAtAnEmptyPath()
    {
        // Groups 1, 3 and 5 name files that exist, while 2 names one that was never made. Group 5
        // shows that reading really stops at the empty path of group 4 and does not merely skip
        // it.
        storeGroup(1, {{"FilePath", file("one.qmr")}});
        storeGroup(2, {{"FilePath", m_dir.filePath("gone.qmr")}});
        storeGroup(3, {{"FilePath", file("three.qmr")}});
        storeGroup(4, {{"FilePath", ""}});
        storeGroup(5, {{"FilePath", file("five.qmr")}});
        RecentFileList list;
        list.read();
        QStringList paths;
        for (const RecentFileRecord &record : list.records())
            paths.append(QFileInfo(record.FilePath).fileName());
        QCOMPARE(paths, QStringList({"one.qmr", "three.qmr"}));
    }

    // Sixty stored records are read when the stored count says so, and written back as fifty.
    void atMostFiftyAreWritten()
    {
        RecentFileList list;
        // Counts down so that file1 is added last and leads the list; file50 then lands in group
        // 50.
        for (int i = 60; i >= 1; --i) {
            RecentFileRecord record;
            record.FilePath = file(QStringLiteral("file%1.qmr").arg(i));
            list.add(record);
        }
        // Adding has no limit of its own; the fifty apply when the list is written.
        QCOMPARE(list.records().size(), 60);
        list.write();
        // The fifty written records left the list, and the ten beyond the limit stay in memory.
        QCOMPARE(list.records().size(), 10);
        QCOMPARE(stored("Recents/recent50/FilePath"), file("file50.qmr"));
        QVERIFY(stored("Recents/recent51/FilePath").isEmpty());
        // Raises the stored count and adds the ten groups that write() left out, so that all sixty
        // can be read.
        MyRegistry().setValue("Recents/Max count", 60);
        for (int i = 51; i <= 60; ++i)
            storeGroup(i, {{"FilePath", file(QStringLiteral("file%1.qmr").arg(i))}});
        RecentFileList read;
        read.read();
        QCOMPARE(read.records().size(), 60);
        QCOMPARE(read.maxCount(), 60);
    }

    // Zero and negative counts are numbers and allow no record at all. Text that is no number
    // falls back to the default count, which is large enough for both stored files.
    void malformedCountsReadNothingOrTheDefault_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("records");
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-4" << 0;
        QTest::newRow("not a number") << "many" << 2;
    }
    void malformedCountsReadNothingOrTheDefault()
    {
        QFETCH(QString, count);
        QFETCH(int, records);
        storeGroup(1, {{"FilePath", file("one.qmr")}});
        storeGroup(2, {{"FilePath", file("two.qmr")}});
        MyRegistry().setValue("Recents/Max count", count);
        RecentFileList list;
        list.read();
        QCOMPARE(list.records().size(), records);
    }

    // What a stored record gives, however it was spoilt.
    void storedRecord_data()
    {
        // The expected text lists width, height, tree width, x, y and WrapMainText. The numbers
        // column is also stored under the two text positions, which are checked apart from it.
        QTest::addColumn<QString>("sizes");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three numbers") << "800,600,200" << "10,20" << "5" << "800 600 200 10 20 5";
        QTest::newRow("comma after the third") << "800,600,200," << "" << "5" << "800 600 200 -1 -1 5";
        QTest::newRow("two numbers change nothing") << "800,600" << "" << "5" << "-1 -1 100 -1 -1 5";
        QTest::newRow("four numbers change nothing") << "800,600,200,5" << "" << "5" << "-1 -1 100 -1 -1 5";
        // Sizes that are no numbers keep the defaults -1 -1 100, while a position that is no
        // number becomes 0 0. Only an empty position keeps -1 -1. WrapMainText falls back to 1.
        QTest::newRow("not numbers") << "wide,high,tree" << "x" << "x" << "-1 -1 100 0 0 1";
        QTest::newRow("width 0") << "0,0,100" << "" << "5" << "0 0 100 -1 -1 5";
        // A negative width or height becomes -1 and a negative tree width 0, but WrapMainText
        // keeps its -9.
        QTest::newRow("negative sizes") << "-500,-3,-90" << "" << "-9" << "-1 -1 0 -1 -1 -9";
        // Sizes are cut to 32767 and positions to the range from -32768 to 32767, each number on
        // its own.
        QTest::newRow("beyond any screen")
            << "99999999,70000,2147483647" << "-99999999,99999999" << "5" << "32767 32767 32767 -32768 32767 5";
    }
    void storedRecord()
    {
        QFETCH(QString, sizes);
        QFETCH(QString, position);
        QFETCH(QString, numbers);
        QFETCH(QString, expected);
        storeGroup(1, {{"FilePath", file("one.qmr")},
                       {"Sizes", sizes},
                       {"Position", position},
                       {"WrapMainText", numbers},
                       {"ScrollDescriptionPosition", numbers},
                       {"DescriptionPosition", numbers}});
        RecentFileList list;
        list.read();
        QCOMPARE(list.records().size(), 1);
        const RecentFileRecord record = list.records().first();
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(record.width)
                     .arg(record.height)
                     .arg(record.treeWidth)
                     .arg(record.x)
                     .arg(record.y)
                     .arg(record.WrapMainText),
                 expected);
        // A text position is never before the text.
        QVERIFY(record.ScrollDescriptionPosition >= 0);
        // The row with -9 is the one that matters here, since the same text is taken unchanged for
        // WrapMainText.
        QVERIFY(record.DescriptionPosition >= 0);
    }

    // The splitter of a maximised window keeps the record's proportion;
    // a record of no width, or of a malformed size, keeps the split as it is.
    void maximizedSplitter_data()
    {
        QTest::addColumn<int>("currentWidth");
        QTest::addColumn<int>("treeWidth");
        QTest::addColumn<int>("recordWidth");
        QTest::addColumn<QList<int>>("sizes");
        // 1200 * 200 / 800 gives 300 for the tree, and the remaining 900 go to the other side. An
        // empty list in the rows below means that the splitter is not to be touched.
        QTest::newRow("scaled") << 1200 << 200 << 800 << QList<int>{300, 900};
        QTest::newRow("record of width 0") << 1200 << 100 << 0 << QList<int>();
        QTest::newRow("malformed size") << 1200 << 100 << -1 << QList<int>();
        QTest::newRow("negative tree width") << 1200 << -50 << 800 << QList<int>();
        // 1200 * 2000 / 800 would be 3000, so the tree is cut to the window's 1200 and the other
        // side gets 0.
        QTest::newRow("tree wider than the window") << 1200 << 2000 << 800 << QList<int>{1200, 0};
        // The product 30000 * 32767 is 983010000 and is divided by 1 only, so it is the cut to the
        // window's width that brings it down to 30000.
        QTest::newRow("no overflow") << 30000 << 32767 << 1 << QList<int>{30000, 0};
    }
    void maximizedSplitter()
    {
        QFETCH(int, currentWidth);
        QFETCH(int, treeWidth);
        QFETCH(int, recordWidth);
        QFETCH(QList<int>, sizes);
        QCOMPARE(maximizedSplitterSizes(currentWidth, treeWidth, recordWidth), sizes);
    }

    // The way back from maximizedSplitterSizes(): 300 * 800 / 1200 gives 200, the width the tree
    // has in the normal window. With a current width of 0 there is nothing to divide by, and the
    // splitter's value is taken as it is.
    void recordedTreeWidth_data()
    {
        QTest::addColumn<int>("splitterFirst");
        QTest::addColumn<int>("normalWidth");
        QTest::addColumn<int>("currentWidth");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<int>("treeWidth");
        QTest::newRow("normal window") << 250 << 800 << 800 << false << 250;
        QTest::newRow("maximised, scaled to the normal width") << 300 << 800 << 1200 << true << 200;
        QTest::newRow("maximised window of no width") << 300 << 800 << 0 << true << 300;
    }
    void recordedTreeWidth()
    {
        QFETCH(int, splitterFirst);
        QFETCH(int, normalWidth);
        QFETCH(int, currentWidth);
        QFETCH(bool, maximized);
        QFETCH(int, treeWidth);
        // The leading colons are needed, because inside the class the name means this test slot,
        // which hides the free function.
        QCOMPARE(::recordedTreeWidth(splitterFirst, normalWidth, currentWidth, maximized), treeWidth);
    }

    // Each file once, newest first; data files that exist only; on Linux
    // names that differ in case are different files.
    void adding()
    {
        RecentFileList list;
        const auto add = [&list](const QString &path) {
            RecentFileRecord record;
            record.FilePath = path;
            list.add(record);
        };
        // The first two give Notes, notes. The page and the missing file are refused, and UPPER
        // goes in front, so the suffix is matched whatever its case. The last path is notes.qmr
        // again under another spelling, which moves it to the head instead of adding it twice.
        add(file("notes.qmr"));
        add(file("Notes.qmr"));
        add(file("page.htm"));
        add(m_dir.filePath("missing.qmr"));
        add(file("UPPER.QMR"));
        add(m_dir.path() + "/./notes.qmr");
        QStringList names;
        for (const RecentFileRecord &record : list.records())
            names.append(QFileInfo(record.FilePath).fileName());
        QCOMPARE(names, QStringList({"notes.qmr", "UPPER.QMR", "Notes.qmr"}));
        // The path is stored in its plain form, without the "/./" it was added with.
        QCOMPARE(list.records().first().FilePath, file("notes.qmr"));
        QCOMPARE(list.indexOf(file("Notes.qmr")), 2);
        QVERIFY(list.find(file("notes.qmr")));
        // No file of this name was made, and the lookup must not settle for one that differs only
        // in case.
        QVERIFY(!list.find(m_dir.filePath("NOTES.qmr")));
        list.remove(file("UPPER.QMR"));
        QCOMPARE(list.records().size(), 2);
    }

    void recentsMenu_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::newRow("count below the list") << 5 << 3 << 3;
        QTest::newRow("count above the list") << 2 << 10 << 2;
        // The count is raised to at least one, but never beyond the records there are, so an empty
        // list still shows nothing.
        QTest::newRow("count 0 still shows the newest") << 3 << 0 << 1;
        QTest::newRow("empty list") << 0 << 10 << 0;
    }
    void recentsMenu()
    {
        QFETCH(int, records);
        QFETCH(int, count);
        QFETCH(int, shown);
        QList<RecentFileRecord> list;
        for (int i = 0; i < records; ++i) {
            RecentFileRecord record;
            // These files do not exist. recentsMenuFiles() works on the records it is given, and
            // dropping missing files is left to the reading and adding of the list.
            record.FilePath = QStringLiteral("/f%1.qmr").arg(i);
            list.append(record);
        }
        const QStringList files = recentsMenuFiles(list, count);
        QCOMPARE(files.size(), shown);
        if (shown)
            QCOMPARE(files.first(), QString("/f0.qmr"));
    }

    void arrangedToolBars_data()
    {
        QTest::addColumn<QString>("states");
        QTest::addColumn<QString>("arranged");
        QTest::newRow("placed ones grouped by area, by line and position")
            << "File 4 0 1|Edit 8 0 0|View 4 0 0|Timing 4 1 0" << "View 4 0 0|File 4 0 1|Timing 4 1 0|Edit 8 0 0";
        QTest::newRow("gaps in the positions closed") << "File 4 0 7|View 4 0 9|Edit 4 1 2"
                                                    << "File 4 0 0|View 4 0 1|Edit 4 1 0";
        QTest::newRow("an unplaced one without geometry is dropped") << "File 4 0 0|View @-" << "File 4 0 0";
        QTest::newRow("shown ones placed by their geometry")
            << "Timing @0,700|Edit @0,30|View @120,0|File @0,0" << "View 4 0 0|File 4 0 1|Edit 4 1 0|Timing 8 0 0";
        QTest::newRow("a shown one beside a placed one") << "File 4 0 0|View @0,40" << "File 4 0 0|View 4 0 1";
        QTest::newRow("nothing") << "" << "";
    }
    void arrangedToolBars()
    {
        QFETCH(QString, states);
        QFETCH(QString, arranged);
        // An empty text stands for an empty list, which toolBarStates() cannot parse.
        QList<ToolBarState> list = states.isEmpty() ? QList<ToolBarState>() : toolBarStates(states);
        arrangeToolBarStates(list);
        QCOMPARE(toolBarText(list), arranged);
        // Arranged states stay as they are.
        arrangeToolBarStates(list);
        QCOMPARE(toolBarText(list), arranged);
    }

    void applyingARecord_data()
    {
        QTest::addColumn<bool>("hasRecord");
        QTest::addColumn<bool>("windowMaximized");
        QTest::addColumn<QString>("sizes");
        QTest::addColumn<bool>("recordMaximized");
        QTest::addColumn<bool>("keepGeometry");
        QTest::addColumn<QString>("journal");
        // The tree view part is applied first in every row, with or without a record. The normal
        // geometry is restored only for a window that is not maximised.
        QTest::newRow("no record") << false << false << "" << false << false
                                   << "tree view defaults|normal geometry";
        QTest::newRow("no record, maximised") << false << true << "" << false << false << "tree view defaults";
        // The maximised state is changed only where record and window differ: here it is switched
        // on, two rows further it is switched off, and where both are maximised nothing is logged.
        QTest::newRow("normal window") << true << false << "800,600,200" << true << false
                                       << "tree view 0/1|normal geometry|maximize|whole branch";
        // Keeping the geometry holds back the maximising and the whole branch, although the record
        // asks for both; the tree view and the normal geometry are still applied.
        QTest::newRow("normal window keeps its geometry")
            << true << false << "800,600,200" << true << true << "tree view 0/1|normal geometry";
        QTest::newRow("maximised window, splitter scaled")
            << true << true << "800,600,200" << false << false
            << "tree view 0/1|splitter 300,900|normalize|whole branch";
        // A width of 0 gives no splitter sizes, so the split stays as it is while the rest of the
        // record is applied.
        QTest::newRow("maximised window, record of width 0")
            << true << true << "0,0,100" << true << false << "tree view 0/1|whole branch";
        QTest::newRow("maximised window, malformed size")
            << true << true << "800,600" << true << true << "tree view 0/1";
    }
    void applyingARecord()
    {
        QFETCH(bool, hasRecord);
        QFETCH(bool, windowMaximized);
        QFETCH(QString, sizes);
        QFETCH(bool, recordMaximized);
        QFETCH(bool, keepGeometry);
        QFETCH(QString, journal);
        RecentFileRecord record;
        record.CurrentThemePath = QStringLiteral("0/1");
        record.WholeBranche = true;
        record.Maximized = recordMaximized;
        // Uses the same text form as the stored key. An empty or incomplete text leaves the
        // record's sizes at their defaults, which is how the rows without a usable size come
        // about.
        parseRecordSizes(sizes, &record);
        JournalWindow window;
        window.maximized = windowMaximized;
        // Receives the record that was applied. With no record it must stay as it was made, with
        // an empty theme path.
        RecentFileRecord kept;
        applyRecordToWindow(window, hasRecord ? &record : nullptr, keepGeometry, &kept);
        QCOMPARE(window.journal.join('|'), journal);
        QCOMPARE(kept.CurrentThemePath, hasRecord ? QString("0/1") : QString());
    }

    void windowState_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("wholeBranch");
        QTest::addColumn<QString>("expected");
        QTest::newRow("normal") << false << false << "800 600 10 20 250 0 0 7";
        // 250 * 800 / 1200 is 166.67 and is cut to 166, not rounded.
        QTest::newRow("maximised: the tree scaled to the normal width") << true << false << "800 600 10 20 166 1 0 7";
        // The scroll position comes from the page, 95, only when the whole branch is shown.
        // Otherwise the 7 already in the record is left alone.
        QTest::newRow("whole branch: the page's scroll position") << false << true << "800 600 10 20 250 0 1 95";
    }
    void windowState()
    {
        QFETCH(bool, maximized);
        QFETCH(bool, wholeBranch);
        QFETCH(QString, expected);
        RecentFileRecord record;
        record.ScrollDescriptionPosition = 7;
        // The current width is 1200 in all rows, also for the normal window, so it is the
        // maximised flag and not a difference in width that decides about the scaling.
        recordWindowState(&record, QRect(10, 20, 800, 600), maximized, 1200, 250, wholeBranch, 95);
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                     .arg(record.width)
                     .arg(record.height)
                     .arg(record.x)
                     .arg(record.y)
                     .arg(record.treeWidth)
                     .arg(record.Maximized)
                     .arg(record.WholeBranche)
                     .arg(record.ScrollDescriptionPosition),
                 expected);
    }

    // One command per file, each with its own key; opening the menu again
    // replaces the entries instead of piling them up.
    void recentsMenuCommands()
    {
        QMenu menu;
        const QList<QAction *> first = fillRecentsMenu(&menu, {"/a.qmr", "/b.qmr", "/c.qmr"});
        QCOMPARE(first.size(), 3);
        QStringList texts;
        for (QAction *action : menu.actions())
            texts.append(action->text());
        QCOMPARE(texts, QStringList({"/a.qmr", "/b.qmr", "/c.qmr"}));
        // The keys follow the place in the menu, counted from 1, and not the file.
        QCOMPARE(first.at(0)->shortcut(), QKeySequence("Ctrl+Alt+1"));
        QCOMPARE(first.at(2)->shortcut(), QKeySequence("Ctrl+Alt+3"));
        // A QPointer turns null when its object is deleted, which shows that filling the menu
        // again destroys the old actions and does not just take them out. The pointers in the
        // first list must not be used after that.
        QPointer<QAction> old = first.at(1);
        const QList<QAction *> second = fillRecentsMenu(&menu, {"/b.qmr"});
        QCOMPARE(menu.actions().size(), 1);
        QCOMPARE(second.first()->text(), QString("/b.qmr"));
        QVERIFY(old.isNull());
    }

    void stateRoundTrip()
    {
        AppStateRecord state;
        state.reminderSoundOff = 1;
        state.reminderSpritePosition = {640, 20};
        state.pluginsDlgSize = {500, 410};
        state.pluginsDlgDiapazon = QStringLiteral("Multiple");
        state.findLogSize = {700, 300};
        state.reminderLogSize = {460, 312};
        state.reminderTaskDlgHeight = 280;
        state.findLogPosition = {30, 40};
        state.settingsDialogSize = {900, 700};
        state.settingsDialogPosition = {5, 6};
        state.keysDescriptionSize = 250;
        state.keysCommandSize = 120;
        state.showModificationDate = 1;
        ToolBarState toolBar;
        toolBar.objectName = QStringLiteral("Edit");
        toolBar.area = 8;
        // A hidden toolbar is stored like a shown one, so its place is still known when it is
        // shown again.
        toolBar.visible = 0;
        toolBar.line = 1;
        toolBar.position = 2;
        state.toolBars = {toolBar};
        state.write();
        QCOMPARE(stored("State/PluginsDlgSize"), QString("500,410"));
        // Each toolbar has a group under its object name, so that name has to be unique and stay
        // the same between runs.
        QCOMPARE(stored("State/Toolbars/Edit/Area"), QString("8"));

        AppStateRecord back;
        back.read();
        QCOMPARE(back.reminderSoundOff, 1);
        QCOMPARE(back.reminderSpritePosition, QPoint(640, 20));
        QCOMPARE(back.pluginsDlgSize, QSize(500, 410));
        QCOMPARE(back.pluginsDlgDiapazon, QString("Multiple"));
        QCOMPARE(back.findLogSize, QSize(700, 300));
        QCOMPARE(back.reminderLogSize, QSize(460, 312));
        QCOMPARE(back.reminderTaskDlgHeight, 280);
        QCOMPARE(back.findLogPosition, QPoint(30, 40));
        QCOMPARE(back.settingsDialogSize, QSize(900, 700));
        QCOMPARE(back.settingsDialogPosition, QPoint(5, 6));
        QCOMPARE(back.keysDescriptionSize, 250);
        QCOMPARE(back.keysCommandSize, 120);
        QCOMPARE(back.showModificationDate, 1);
        QCOMPARE(back.toolBars.size(), 1);
        QCOMPARE(back.toolBars.first().objectName, QString("Edit"));
        QCOMPARE(back.toolBars.first().area, 8);
        QCOMPARE(back.toolBars.first().visible, 0);
        QCOMPARE(back.toolBars.first().line, 1);
        QCOMPARE(back.toolBars.first().position, 2);
    }

    // What is missing, malformed or 0,0 keeps its fallback, and sizes stay
    // within what a window system can show.
    void malformedState()
    {
        MyRegistry registry;
        registry.setValue("State/ReminderSoundOff", "loud");
        // Stored as 0,0 this position gives way to its fallback of 100,100. The position of the
        // find log below has 0,0 as its fallback, so there the result looks the same.
        registry.setValue("State/ReminderSpritePosition", "0,0");
        registry.setValue("State/PluginsDlgSize", "big");
        registry.setValue("State/FindLogSize", "0,0");
        registry.setValue("State/FindLogPosition", "0,0");
        // The two halves are limited separately: the negative width becomes -1 and the height is
        // cut to 32767.
        registry.setValue("State/ReminderLogSize", "-90000,5000000");
        registry.setValue("State/ReminderTaskDlgHeight", "tall");
        registry.setValue("State/KeysCommandSize", "99999999");
        // File has no position and View has a line that is no number. One such key is enough to
        // drop the whole toolbar.
        registry.setValue("State/Toolbars/File/Area", "4");
        registry.setValue("State/Toolbars/File/Visible", "1");
        registry.setValue("State/Toolbars/File/Line", "0");
        registry.setValue("State/Toolbars/View/Area", "4");
        registry.setValue("State/Toolbars/View/Visible", "1");
        registry.setValue("State/Toolbars/View/Line", "x");
        registry.setValue("State/Toolbars/View/Position", "0");
        AppStateRecord state;
        state.read();
        QCOMPARE(state.reminderSoundOff, 0);
        QCOMPARE(state.reminderSpritePosition, QPoint(100, 100));
        QCOMPARE(state.pluginsDlgSize, QSize(330, 370));
        QCOMPARE(state.findLogSize, QSize(400, 200));
        QCOMPARE(state.findLogPosition, QPoint(0, 0));
        QCOMPARE(state.reminderLogSize, QSize(-1, 32767));
        QCOMPARE(state.reminderTaskDlgHeight, -1);
        QCOMPARE(state.keysCommandSize, 32767);
        // This key was never stored, so the value is the fallback for a missing one.
        QCOMPARE(state.showModificationDate, 0);
        // A group with a missing or non-numeric key is no toolbar state.
        QVERIFY(state.toolBars.isEmpty());
    }

private:
    // An existing file of the name in the test's folder.
    QString file(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        // A file left by an earlier test is used again. Its content does not matter, since these
        // tests need the file only to exist.
        if (!QFileInfo::exists(path))
            writeFile(path, "x");
        return path;
    }

    // Shared by all tests, so a name that stands for a missing file, such as gone.qmr or
    // missing.qmr, must never be passed to file() anywhere in this class.
    QTemporaryDir m_dir;
};

QMR_TEST_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
