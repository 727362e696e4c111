// The main window's file commands and recent files on real windows made by
// the application: open, save as, reopen with its save question, the
// Recents menu and the window state kept between runs.

#include "applicationtestmain.h"
#include "qmrtest.h"

#include "filetesthelpers.h"
#include "halltesthelpers.h"
#include "linklistview.h"
#include "operationswindow.h"
#include "qmraction.h"
#include "qmrapplication.h"
#include "qmrtoolbar.h"
#include "quilldata.h"
#include "quillhall.h"
#include "recentfiles.h"

#include <QFileInfo>
#include <QMenu>
#include <QSplitter>

namespace {

// Returns null both when the application makes no window and when its widget is not a Quillhall,
// so one check covers both. Without a path the window starts with no file of its own.
Quillhall *openWindow(const QString &path = QString())
{
    ApplicationWindow *window = qmrApp()->newMainWindow(path, 0, nullptr, "Main", Qt::Window);
    if (!window)
        return nullptr;
    window->showWindow();
    // The application hands out the outer window, while the commands, the tree and the document
    // are reached through the widget inside it.
    return dynamic_cast<Quillhall *>(window->widget());
}

// The names of the root's children but the Trash.
QStringList themeNames(Quillhall &window)
{
    QStringList names;
    QuillData *document = window.treeView()->quillData();
    QuillItem *root = document->root();
    for (int i = 0; i < root->childCount(); ++i) {
        // The Trash is told apart by its pointer and not by its name, so a theme that happens to
        // carry the same name would still be listed.
        if (root->child(i) != document->trashItem())
            names.append(root->child(i)->getText(QuillItem::colName));
    }
    return names;
}

// Looks only at the root's direct children and returns the first match, or null. Unlike
// themeNames() it does not leave out the Trash.
QuillItem *themeNamed(Quillhall &window, const QString &name)
{
    QuillItem *root = window.treeView()->quillData()->root();
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->getText(QuillItem::colName) == name)
            return root->child(i);
    }
    return nullptr;
}

// Resolves links and "." parts, so that two spellings of one file compare equal. Qt returns an
// empty string for a file that does not exist, so two missing files would compare equal as well.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Keeps the order of the list, newest first, which the tests compare. The paths are made canonical
// because the temporary folder may be reached through a link.
QStringList recentPaths()
{
    QStringList paths;
    for (const RecentFileRecord &record : qmrApp()->recentFileList().records())
        paths.append(QFileInfo(record.FilePath).canonicalFilePath());
    return paths;
}

} // namespace

// Each test makes its files with makeDataFile(), opens windows with openWindow() and queues the
// answers of dialogs and questions before it triggers a command. The application, its recent list
// and the recorded boxes are shared by the whole run, so init() and cleanup() bring them back to a
// known state around every data row.
class TestQuillhallFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveAsRenamesTheWindowAndItsRecentRecord();
    void openFileMakesANewWindow();
    void reopenOfAChangedDocumentAsks_data();
    void reopenOfAChangedDocumentAsks();
    void reopenLastFileWithoutRecentFileWarns();
    void recentsMenuOpensTheFile_data();
    void recentsMenuOpensTheFile();
    void windowStateSurvivesTheSettingsFile();
    void insertFileGoesIntoTheCurrentTheme_data();
    void insertFileGoesIntoTheCurrentTheme();

private:
    // A data file with the themes, written by a window of its own.
    QString makeDataFile(const QString &name, const QStringList &themes);

    // One folder serves the whole run, so files of earlier tests are still there when a later one
    // starts.
    QTemporaryDir m_dir;
    // Replaced before each test, so neither a queued path nor the log of shown dialogs passes from
    // one test to the next.
    std::unique_ptr<OperationsTest::ScriptedFileChooser> m_chooser;
};

void TestQuillhallFiles::initTestCase()
{
    QVERIFY(qmrApp());
    QVERIFY(m_dir.isValid());
    // openWindow() casts the widget to Quillhall, which holds because this factory makes the
    // application's main windows.
    QMRApplication::setMainWindowFactory(&Quillhall::create);
    qmrApp()->init();
}

void TestQuillhallFiles::init()
{
    QmrTest::env().clearRecords();
    m_chooser = std::make_unique<OperationsTest::ScriptedFileChooser>();
    // The list is asked again on each pass because a removal shifts the records. The loop ends
    // once the removals have emptied it.
    while (!qmrApp()->recentFileList().records().isEmpty())
        qmrApp()->recentFileList().remove(qmrApp()->recentFileList().records().first().FilePath);
}

void TestQuillhallFiles::cleanup()
{
    // Works on a copy of the list, since deleting a widget also takes its window off the
    // application's list: openFileMakesANewWindow() counts a single window after makeDataFile()
    // has deleted its writer.
    const QList<ApplicationWindow *> windows = qmrApp()->windowList();
    for (ApplicationWindow *window : windows)
        delete window->widget();
    // The chooser goes after the windows, so it is still in place while they are being destroyed.
    m_chooser.reset();
}

// Goes through a real window and its save command, so the file has the format the application
// itself writes. The save also leaves the file at the head of the recent list, and several tests
// build on that.
QString TestQuillhallFiles::makeDataFile(const QString &name, const QStringList &themes)
{
    const QString path = m_dir.filePath(name);
    // Data rows reuse the same names. With the old file gone, the check below can only succeed
    // when this save wrote one.
    QFile::remove(path);
    Quillhall *writer = openWindow();
    for (const QString &theme : themes)
        addTheme(*writer, theme, theme + QStringLiteral(" text"));
    m_chooser->choose(path);
    writer->menuSaveAsFile();
    delete writer;
    // Only a warning, because QVERIFY returns without a value and so cannot be used in a function
    // that returns a path.
    if (!QFileInfo(path).isFile())
        qWarning("the data file %s was not written", qPrintable(path));
    // Forgets the boxes and dialogs of the preparation, so that a test counts only its own from
    // zero. The recent list is left as it is.
    QmrTest::env().clearRecords();
    m_chooser->shown.clear();
    return path;
}

void TestQuillhallFiles::saveAsRenamesTheWindowAndItsRecentRecord()
{
    Quillhall *window = openWindow();
    QVERIFY(window);
    addTheme(*window, QStringLiteral("Kept"), QStringLiteral("a note"));
    QVERIFY(window->command(QStringLiteral("SaveFileAs"))->isEnabled());

    // A name without the suffix gets it; the caption and the recent list follow.
    m_chooser->choose(m_dir.filePath(QStringLiteral("first")));
    window->command(QStringLiteral("SaveFileAs"))->trigger();
    const QString first = m_dir.filePath(QStringLiteral("first.qmr"));
    QVERIFY(QFileInfo(first).isFile());
    QCOMPARE(m_chooser->shown.size(), 1);
    QVERIFY(m_chooser->shown.first().save);
    QCOMPARE(window->dataFilePath(), first);
    QCOMPARE(window->windowTitle(), QStringLiteral("first.qmr - QMR"));
    QCOMPARE(recentPaths(), QStringList{canonical(first)});

    // A change, then a second name: the new name leads the list, saved; the old file keeps the first state.
    addTheme(*window, QStringLiteral("Later"), QStringLiteral("more"));
    // Set by hand, so the star in the caption does not depend on whether addTheme() marks the
    // document as changed.
    window->setModifiedState(1);
    QCOMPARE(window->windowTitle(), QStringLiteral("* first.qmr - QMR"));
    const QString second = m_dir.filePath(QStringLiteral("second.qmr"));
    m_chooser->choose(second);
    window->menuSaveAsFile();
    QCOMPARE(window->dataFilePath(), second);
    QCOMPARE(window->windowTitle(), QStringLiteral("second.qmr - QMR"));
    QCOMPARE(recentPaths(), QStringList({canonical(second), canonical(first)}));
    // The save dialogs of this window start where it was saved.
    QCOMPARE(window->dialogFolder(), QDir(m_dir.path()).absolutePath());

    // New windows read both files from the disk, so the comparison shows what was saved and not
    // what the first window holds in memory.
    Quillhall *check = openWindow(first);
    QCOMPARE(themeNames(*check), QStringList{"Kept"});
    Quillhall *checkSecond = openWindow(second);
    QCOMPARE(themeNames(*checkSecond), QStringList({"Kept", "Later"}));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillhallFiles::openFileMakesANewWindow()
{
    const QString path = makeDataFile(QStringLiteral("open.qmr"), {"One", "Two"});
    Quillhall *window = openWindow();
    // A theme of its own lets the end of the test tell that this window was neither reused nor
    // overwritten by the opened file.
    addTheme(*window, QStringLiteral("Mine"), QString());
    QVERIFY(window->command(QStringLiteral("FileOpen"))->isEnabled());

    // A cancelled dialog opens nothing; a window without a file starts it in the last file's folder.
    window->command(QStringLiteral("FileOpen"))->trigger();
    QCOMPARE(qmrApp()->windowList().size(), 1);
    QCOMPARE(m_chooser->shown.first().folder, QDir(m_dir.path()).absolutePath());

    m_chooser->choose(path);
    window->command(QStringLiteral("FileOpen"))->trigger();
    QCOMPARE(qmrApp()->windowList().size(), 2);
    QCOMPARE(m_chooser->shown.size(), 2);
    QVERIFY(!m_chooser->shown.last().save);
    // The new window is expected at the end of the list, behind the one that asked.
    auto *opened = dynamic_cast<Quillhall *>(qmrApp()->windowList().last()->widget());
    QVERIFY(opened && opened != window);
    QCOMPARE(opened->dataFilePath(), path);
    QCOMPARE(themeNames(*opened), QStringList({"One", "Two"}));
    QCOMPARE(opened->windowTitle(), QStringLiteral("open.qmr - QMR"));
    // The window that asked keeps its own document.
    QCOMPARE(themeNames(*window), QStringList{"Mine"});
    QVERIFY(window->dataFilePath().isEmpty());
}

// The answer is the position of the choice: 0 for yes, 1 for no, 2 for cancel. The themes in the
// last column are those in the window's own file afterwards, not those shown in the window.
void TestQuillhallFiles::reopenOfAChangedDocumentAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QStringList>("savedThemes");

    QTest::newRow("yes saves, then loads") << 0 << true << QStringList({"Old", "Edit"});
    QTest::newRow("no loads without saving") << 1 << true << QStringList{"Old"};
    QTest::newRow("cancel keeps the document") << 2 << false << QStringList{"Old"};
}

void TestQuillhallFiles::reopenOfAChangedDocumentAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    QFETCH(QStringList, savedThemes);

    const QString own = makeDataFile(QStringLiteral("own.qmr"), {"Old"});
    const QString other = makeDataFile(QStringLiteral("other.qmr"), {"Other"});
    Quillhall *window = openWindow(own);
    addTheme(*window, QStringLiteral("Edit"), QString());
    window->setModifiedState(1);

    // Both answers are queued before the trigger, because the command runs through the question
    // and the dialog before it returns. On cancel the chosen path is left unused.
    QmrTest::env().presenter.choiceAnswers.enqueue(answer);
    m_chooser->choose(other);
    window->command(QStringLiteral("FileReopen"))->trigger();

    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().kind, -2);
    QVERIFY2(boxes.first().text.contains(QStringLiteral("own.qmr")), qPrintable(boxes.first().text));
    // The dialog comes only after the question let the reopen go on.
    QCOMPARE(m_chooser->shown.size(), replaced ? 1 : 0);

    QCOMPARE(window->dataFilePath(), replaced ? other : own);
    QCOMPARE(themeNames(*window), replaced ? QStringList{"Other"} : QStringList({"Old", "Edit"}));
    QCOMPARE(window->modifiedState(), replaced ? 0 : 1);
    QCOMPARE(window->windowTitle(),
             replaced ? QStringLiteral("other.qmr - QMR") : QStringLiteral("* own.qmr - QMR"));

    // Reads the file from the disk again. "Edit" is there only after yes; after cancel it lives on
    // in the first window alone.
    Quillhall *check = openWindow(own);
    QCOMPARE(themeNames(*check), savedThemes);
}

// Starts with the empty recent list that init() leaves, so the first trigger has nothing to load
// and must keep the document.
void TestQuillhallFiles::reopenLastFileWithoutRecentFileWarns()
{
    Quillhall *window = openWindow();
    addTheme(*window, QStringLiteral("Stays"), QString());
    window->command(QStringLiteral("FileReopenLast"))->trigger();
    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("No last file"));
    QCOMPARE(themeNames(*window), QStringList{"Stays"});

    // With a recent file the command loads it without a dialog.
    const QString path = makeDataFile(QStringLiteral("last.qmr"), {"Last"});
    // Marks the document unchanged, so that no save question comes between the command and the
    // load.
    window->setModifiedState(0);
    window->command(QStringLiteral("FileReopenLast"))->trigger();
    QVERIFY(m_chooser->shown.isEmpty());
    QCOMPARE(window->dataFilePath(), path);
    QCOMPARE(themeNames(*window), QStringList{"Last"});
}

// Only a window with neither a file nor a change is reused; either of the two sends the file to a
// new window.
void TestQuillhallFiles::recentsMenuOpensTheFile_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("inNewWindow");

    QTest::newRow("empty window takes it") << false << false << false;
    QTest::newRow("changed window keeps its document") << false << true << true;
    QTest::newRow("window with a file keeps it") << true << false << true;
}

void TestQuillhallFiles::recentsMenuOpensTheFile()
{
    QFETCH(bool, named);
    QFETCH(bool, modified);
    QFETCH(bool, inNewWindow);

    const QString older = makeDataFile(QStringLiteral("older.qmr"), {"Older"});
    const QString wanted = makeDataFile(QStringLiteral("wanted.qmr"), {"Wanted"});
    const QString own = named ? makeDataFile(QStringLiteral("mine.qmr"), {"Mine"}) : QString();
    // Saving "mine" put it on the list, and the test wants to start from the two other files.
    qmrApp()->recentFileList().remove(own);
    // The newest first: "wanted" is the second entry.
    RecentFileRecord record;
    // Both files are listed already, with "wanted" in front as the last one saved. Adding "older"
    // again moves it to the head.
    record.FilePath = older;
    qmrApp()->recentFileList().add(record);
    QCOMPARE(recentPaths().first(), canonical(older));

    Quillhall *window = openWindow(own);
    if (modified) {
        addTheme(*window, QStringLiteral("Mine"), QString());
        window->setModifiedState(1);
    }
    const QStringList before = themeNames(*window);

    QMenu *menu = window->recentsMenu();
    // Raises the menu's signal by name, so the entries are filled in without showing a menu on the
    // screen.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QStringList entries;
    for (QAction *action : menu->actions())
        entries.append(canonical(action->text()));
    // Positions are compared with each other and not with fixed numbers, since opening the
    // window's own file may add an entry. A missing "wanted" gives -1 and fails the check too.
    const int olderAt = entries.indexOf(canonical(older));
    QVERIFY2(olderAt >= 0 && olderAt < entries.indexOf(canonical(wanted)), qPrintable(entries.join(QLatin1Char(','))));
    // Opened again, the menu holds each file once.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QCOMPARE(menu->actions().size(), entries.size());
    QAction *entry = nullptr;
    // The entry is looked up after the second filling, because filling the menu again deletes the
    // earlier actions.
    for (QAction *action : menu->actions()) {
        if (canonical(action->text()) == canonical(wanted))
            entry = action;
    }
    QVERIFY(entry);
    entry->trigger();

    QCOMPARE(qmrApp()->windowList().size(), inNewWindow ? 2 : 1);
    auto *opened = dynamic_cast<Quillhall *>(qmrApp()->windowList().last()->widget());
    QCOMPARE(canonical(opened->dataFilePath()), canonical(wanted));
    QCOMPARE(themeNames(*opened), QStringList{"Wanted"});
    if (inNewWindow) {
        QCOMPARE(themeNames(*window), before);
        QCOMPARE(window->dataFilePath(), own);
    }
    QVERIFY(m_chooser->shown.isEmpty());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillhallFiles::windowStateSurvivesTheSettingsFile()
{
    QmrTest::env().resetSettings();
    const QString path = makeDataFile(QStringLiteral("state.qmr"), {"First", "Second", "Third"});
    // Windows opened from now on start with the modification date, so the switch below has a known
    // direction: from 1 to 0.
    qmrApp()->appState().showModificationDate = 1;
    Quillhall *window = openWindow(path);
    QVERIFY(window->showModificationDate());
    // The status bar's date switched to the creation date stays so for the next window.
    window->menuDateViewChange();
    window->resize(720, 460);
    window->splitter()->setSizes({190, 530});
    LinkListView *tree = window->treeView();
    QuillItem *third = themeNamed(*window, QStringLiteral("Third"));
    QVERIFY(third);
    tree->setCurrentItem(tree->validateItem(third, LinkListView::MakeRow));
    // The geometry and the tree width are read back instead of assuming 720 x 460 and 190, as the
    // window system or the layout may adjust what was asked for.
    const QRect normal = window->normalGeometry();
    const int treeWidth = window->splitter()->sizes().value(0);
    QList<ToolBarState> &bars = qmrApp()->appState().toolBars;
    // The reference points into the application's state. Emptied first, it holds only what
    // saveToolBars() puts there, and later only what read() brings back.
    bars.clear();
    window->saveToolBars();
    QVERIFY(!bars.isEmpty());
    const QString firstBar = bars.first().objectName;

    // The last window's close writes the list and the state into the settings file.
    QVERIFY(window->close());
    QVERIFY(qmrApp()->windowList().isEmpty());
    // Writing the list empties it in memory, so the records found below can only come from the
    // settings.
    QVERIFY(qmrApp()->recentFileList().records().isEmpty());
    bars.clear();

    RecentFileList &list = qmrApp()->recentFileList();
    list.read();
    qmrApp()->appState().read();
    const RecentFileRecord *record = list.find(path);
    QVERIFY(record);
    QCOMPARE(QSize(record->width, record->height), normal.size());
    QCOMPARE(record->treeWidth, treeWidth);
    QVERIFY2(record->CurrentThemePath.size() > 0, "the current theme is recorded");
    QVERIFY(!bars.isEmpty());
    QCOMPARE(bars.first().objectName, firstBar);
    QCOMPARE(qmrApp()->appState().showModificationDate, 0);

    // The next window on the file takes that state back.
    Quillhall *again = openWindow(path);
    QCOMPARE(again->size(), normal.size());
    QCOMPARE(again->splitter()->sizes().value(0), treeWidth);
    QVERIFY(!again->showModificationDate());
    QCOMPARE(again->treeView()->currentTheme()->getText(QuillItem::colName), QStringLiteral("Third"));
    QCOMPARE(recentPaths().first(), canonical(path));
    // Closed, the window left the list but lives on.
    delete window;
}

QMR_APPLICATION_TEST_MAIN(TestQuillhallFiles)
void TestQuillhallFiles::insertFileGoesIntoTheCurrentTheme_data()
{
    QTest::addColumn<bool>("nested");
    QTest::newRow("a theme under the root") << false;
    QTest::newRow("a theme deeper in the tree") << true;
}

// The tree's root is closed during the load, which moves the current row up
// to it: the themes still go where the user stood.
void TestQuillhallFiles::insertFileGoesIntoTheCurrentTheme()
{
    QFETCH(bool, nested);
    const QString path = makeDataFile(QStringLiteral("insert.qmr"), {"One", "Two"});
    Quillhall *window = openWindow();
    QuillItem *parent = addTheme(*window, QStringLiteral("Parent"), QString());
    // Without nesting the target is "Parent" itself; with it the target is "Deep", one level
    // further down.
    QuillItem *target = nested ? addTheme(*window, QStringLiteral("Deep"), QString(), parent) : parent;
    makeCurrent(*window, target);
    QCOMPARE(window->treeView()->currentTheme(), target);

    m_chooser->choose(path);
    // The yes answer is queued beside the chosen file because this command asks for both before it
    // inserts.
    QmrTest::env().presenter.yesNoAnswers.enqueue(true);
    window->command(QStringLiteral("FileInsertIn"))->trigger();
    // The question names the theme the user stood on.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.first().text.contains(target->getText(QuillItem::colName)));
    // The file's root comes in as a child of the theme, with the file's themes under it.
    QCOMPARE(target->childCount(), 1);
    QuillItem *inserted = target->child(0);
    QCOMPARE(inserted->getText(QuillItem::colName), QStringLiteral("/"));
    QStringList names;
    for (int i = 0; i < inserted->childCount(); ++i)
        names.append(inserted->child(i)->getText(QuillItem::colName));
    QCOMPARE(names, QStringList({"One", "Two"}));
    // Still only "Parent" under the root: nothing from the file was added at the top level.
    QCOMPARE(themeNames(*window), QStringList{"Parent"});
}

#include "tst_quillhallfiles.moc"
