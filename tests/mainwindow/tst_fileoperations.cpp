/*
 * Drives the file commands of a window through menuFileOperation() and checks what they leave on
 * disk and in the window. A scripted chooser and queued answers stand in for the user, so a test
 * queues its replies first, runs the command, then reads back files, message boxes, the journal
 * and the window's state. Around every data row, init() rebuilds a scratch folder, a document file
 * and a window, and cleanup() takes the window down again. Saved bytes are compared with golden
 * files in the source tree, and failing disk calls are injected to see that a broken save leaves
 * the former file in place.
 */
#include "qmrtest.h"

#include "applicationservices.h"
#include "datafiletesthelpers.h"
#include "injectedfault.h"
#include "operationswindow.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>

using QmrTest::InjectedFault;
using namespace OperationsTest;
using SafetyTest::filesIn;
using SafetyTest::readAll;
using SafetyTest::writeFile;

namespace {

// Held as int because QTest checks the type of a streamed value against its column, and the "kind"
// column is int.
const int reportError = ReportCriticalKind;
const int reportWarning = ReportWarningKind;

// The answers of the save question before a reopen.
enum SaveQuestionButton { Yes = 0, No = 1, Cancel = 2 };

// The document of the tests: plain and rich themes, a hidden part and a
// link in a small branch to a mark outside it, dated,
// so that what is written of it stays the same from day to day.
const QByteArray fixtureBody = "<!--|FormatVersion=15-->\n"
                               "<!--|DataLocale=\"UTF-8\"-->\n"
                               "<!--0[01.05.2024]-->/\n"
                               "<!--1[01.05.2024]-->Trash\n"
                               "<!--SYSTEM=Trash-->\n"
                               "<!--1[01.05.2024]-->Notes\n"
                               "Plain words \xC3\xA4\xC3\xB6\xC3\xBC\n"
                               "<!--2mark1[01.05.2024]-->Source\n"
                               "shared text\n"
                               "<!--1[01.05.2024]-->Branch\n"
                               "Branch text\n"
                               "<!--2[02.05.2024]-->Leaf one\n"
                               "First <hidden>secret </hidden>leaf\n"
                               "<!--2[03.05.2024](type=rich)-->Leaf two\n"
                               "<html><head></head><body><p>Second <b>leaf</b></p></body></html>\n"
                               "<!--2link1[04.05.2024]-->Link one";

// QMR_SOURCE_DIR has to be a string literal macro, as it is pasted to the rest of the path at
// compile time. The path leads into the source tree, so an update run changes the golden files
// there.
QString goldenFile(const QString &name)
{
    return QStringLiteral(QMR_SOURCE_DIR "/tests/mainwindow/golden/") + name;
}

// A written file against its golden file; QMR_UPDATE_GOLDEN=1 writes the golden file instead.
bool matchesGolden(const QByteArray &bytes, const QString &golden)
{
    // The value reads as 0 when the variable is unset or not a number, so comparing is the
    // default. An update run returns true without comparing. Where rows share a golden file, as
    // three do with saveas.qmr, the last one to run decides its content, and only a following
    // normal run shows that they agree.
    if (qEnvironmentVariableIntValue("QMR_UPDATE_GOLDEN")) {
        writeFile(goldenFile(golden), bytes);
        return true;
    }
    return bytes == readAll(goldenFile(golden));
}

// Joins the filters into one string, so that a row can state the whole list in a single column and
// the comparison covers the order too. The order matters because the save tests pick a format by
// its index.
QString filterList(const QStringList &filters)
{
    return filters.join(QStringLiteral(";;"));
}

} // namespace

class TestFileOperations : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before every data row, not just once per test function, so rows cannot see
    // each other's files or window state.
    void init()
    {
        // The environment outlives the windows, so what the row before recorded in it has to go
        // first.
        QmrTest::env().clearRecords();
        QVERIFY(m_dir.isValid());
        // This removes the folder itself along with its content; the mkpath() calls below bring it
        // back as the parent of the two subfolders. The path stays the same for the whole run.
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.filePath("docs")));
        QVERIFY(QDir().mkpath(m_dir.filePath("exports")));
        m_path = m_dir.filePath("docs/notes.qmr");
        // The exact bytes are kept, checksum line included, so that tests can later show that the
        // document's file was not written.
        m_fixture = DataFileTest::withCrcLine(fixtureBody);
        writeFile(m_path, m_fixture);
        m_window = std::make_unique<OperationsWindow>();
        // Not "System": the written bytes must not depend on the machine.
        m_window->settings.setSValue(sidmnDataLocale, "ISO-8859-1");
        QCOMPARE(m_window->file.load(m_path, 0, true), int(Loaded));
        // The two folders differ on purpose: the start folder of a dialog then tells which of the
        // two settings it was taken from.
        m_window->documentFolderPath = m_dir.filePath("docs");
        m_window->dialogFolderPath = m_dir.filePath("exports");
        // Points into the tree of this window's document. Once a reopen has cleared that document,
        // it must not be used any more.
        m_branch = SafetyTest::topLevelTheme(*m_window->doc, "Branch");
        QVERIFY(m_branch);
        // Starting as modified makes both outcomes visible: a save that takes the file over brings
        // the state to 0, while an export, a failure or a cancelled dialog has to leave it at 1.
        m_window->setModifiedState(1);
        // Comes last, so that entries made by the load above do not count as work of the command
        // under test.
        m_window->journal.clear();
        m_chooser = std::make_unique<ScriptedFileChooser>();
    }
    // Runs after a failed row as well. The queued codec answers belong to the test object and not
    // to the window, so answers a row did not use are dropped here, or the next row would get
    // them.
    void cleanup()
    {
        m_codecAnswers.answers.clear();
        m_chooser.reset();
        m_window.reset();
    }

    // What each command's dialog offers, where it starts, and that a
    // cancelled dialog leaves the window and the disk as they were.
    void dialogs_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("filters");
        // The position in this list is the filter index used in saveModes_data(): 0 is the
        // ordinary format with its suffix, 3 is HTML with the tree, 7 is the ordinary format under
        // any name.
        const QString saveFilters =
            "Ordinar format (*.qmr);;Tree structure (*.qmr);;Tree structure without last leaves (*.qmr);;"
            "Simple HTML [4.0] (*.htm *.html);;Simple HTML [4.0] without tree (*.htm *.html);;"
            "Palm [MIME 1.0] (*.txt);;Only text (*);;Ordinar format (*)";
        const QString openFilters =
            "Ordinar format (*.qmr);;Ordinar format (*);;Files of DIR command [MS DOS] (*);;Any text (*)";
        // The data function runs before init() has rebuilt the folders, but only their paths are
        // needed here, and m_dir has had its path since it was constructed.
        const QString exports = m_dir.filePath("exports");
        const QString docs = m_dir.filePath("docs");
        // Inserting offers no DIR listing filter, unlike the reopen and open rows below.
        QTest::newRow("insert") << 1 << false << "Open file" << docs
                                << "Ordinar format (*.qmr);;Ordinar format (*);;Any text (*)";
        // For a save, the "folder" column holds the folder and the suggested name together:
        // notes.qmr in exports gives exports/notes, without the suffix.
        QTest::newRow("save as") << 2 << true << "Save file as" << exports + "/notes" << saveFilters;
        QTest::newRow("branch") << 3 << true << "Save theme \"Branch\" in file" << exports + "/Branch" << saveFilters;
        QTest::newRow("reopen") << 4 << false << "Open file" << docs << openFilters;
        QTest::newRow("open") << 5 << false << "Open file" << docs << openFilters;
        // The first release save starts in the document folder.
        QTest::newRow("release") << 7 << true << "Save theme \"Branch\" in file" << docs + "/Branch"
                                 << "Simple HTML [4.0] without tree (*.htm *.html)";
        QTest::newRow("without hidden") << 8 << true << "Save theme \"Branch\" in file" << exports + "/Branch"
                                        << saveFilters;
        QTest::newRow("resolve links") << 9 << true << "Save theme \"Branch\" in file" << exports + "/Branch"
                                       << saveFilters;
        // Without the three leading tree-keeping formats the list is shorter, so the same index
        // means another format here than in the other save dialogs.
        QTest::newRow("only text") << 10 << true << "Save theme \"Branch\" in file" << exports + "/Branch"
                                   << "Simple HTML [4.0] (*.htm *.html);;Simple HTML [4.0] without tree (*.htm "
                                      "*.html);;Palm [MIME 1.0] (*.txt);;Only text (*);;Ordinar format (*)";
        // Merging takes only files in the data format with its usual suffix, so there is a single
        // filter.
        QTest::newRow("merge") << 11 << false << "Open file" << docs << "Ordinar format (*.qmr)";
        QTest::newRow("merge current") << 12 << false << "Open file" << docs << "Ordinar format (*.qmr)";
    }
    void dialogs()
    {
        QFETCH(int, mode);
        QFETCH(bool, save);
        QFETCH(QString, caption);
        QFETCH(QString, folder);
        QFETCH(QString, filters);
        // The branch captions and suggested names, such as exports/Branch, come from the current
        // theme.
        m_window->current = m_branch;
        // Lets the insert and merge rows past their question, which is asked before the dialog is
        // shown.
        QmrTest::env().presenter.yesNoAnswers.enqueue(true);
        // For the reopen row: init() left the document modified, so the save question comes first,
        // and No lets the command go on to its dialog.
        QmrTest::env().presenter.choiceAnswers.enqueue(No);
        const QString outlineBefore = outline(m_window->doc->root());
        // No choice was scripted, so the chooser behaves like a dialog the user cancelled.
        m_window->operations.menuFileOperation(mode);
        QCOMPARE(m_chooser->shown.size(), 1);
        const ShownFileDialog dialog = m_chooser->shown.first();
        QCOMPARE(dialog.save, save);
        QCOMPARE(dialog.caption, caption);
        QCOMPARE(dialog.folder, folder);
        QCOMPARE(filterList(dialog.filters), filters);
        QCOMPARE(readAll(m_path), m_fixture);
        QCOMPARE(filesIn(m_dir.filePath("exports")), QStringList());
        QCOMPARE(outline(m_window->doc->root()), outlineBefore);
        QCOMPARE(m_window->file.path(), m_path);
        // Also holds for the reopen row: having answered No does not give up the changes as long
        // as no file has been chosen.
        QCOMPARE(m_window->state, 1);
        QVERIFY(m_window->opened.isEmpty());
        // A "clear" entry would mean that the document was emptied before the dialog had been
        // answered.
        QVERIFY(!m_window->journal.contains("clear"));
    }

    // Each save mode with each kind of format writes what its golden file
    // holds; only "Save file as" in the data-file format takes the file over.
    void saveModes_data()
    {
        // "filter" is the index into the list the dialog shows for that mode. "typed" is the name
        // entered and "written" the name expected on disk. "crc" says whether the result carries a
        // valid checksum, and "adopted" whether the window goes on working with the new file.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("golden");
        QTest::addColumn<bool>("crc");
        QTest::addColumn<bool>("adopted");
        QTest::newRow("save as, ordinary") << 2 << 0 << "copy" << "copy.qmr" << "saveas.qmr" << true << true;
        // The filter for any name adds no suffix, so "copy" stays "copy", while filter 0 in the
        // row above turns it into "copy.qmr". The bytes are the same for both.
        QTest::newRow("save as, ordinary of any name") << 2 << 7 << "copy" << "copy" << "saveas.qmr" << true << true;
        // The suffix is recognised whatever its case; otherwise the result would be
        // "copy.QMR.qmr".
        QTest::newRow("save as, suffix in other case")
            << 2 << 0 << "copy.QMR" << "copy.QMR" << "saveas.qmr" << true << true;
        // The tree formats write the name as typed although their filter shows *.qmr. The result
        // has a checksum, yet it is an export: the window keeps its own file.
        QTest::newRow("tree structure") << 2 << 1 << "tree" << "tree" << "tree.qmr" << true << false;
        QTest::newRow("tree without last leaves")
            << 2 << 2 << "leaves" << "leaves" << "treewithoutleaves.qmr" << false << false;
        QTest::newRow("html keeps its suffix") << 2 << 3 << "page.HTML" << "page.HTML" << "page.htm" << false << false;
        QTest::newRow("html gets its suffix") << 2 << 3 << "page" << "page.htm" << "page.htm" << false << false;
        QTest::newRow("html without tree") << 2 << 4 << "flat" << "flat.htm" << "pagewithouttree.htm" << false
                                           << false;
        QTest::newRow("palm") << 2 << 5 << "palm" << "palm.txt" << "palm.txt" << false << false;
        QTest::newRow("only text") << 2 << 6 << "text" << "text" << "onlytext.txt" << false << false;
        QTest::newRow("branch") << 3 << 0 << "branch" << "branch.qmr" << "branch.qmr" << true << false;
        QTest::newRow("branch as html") << 3 << 3 << "branch" << "branch.htm" << "branch.htm" << false << false;
        QTest::newRow("branch without hidden parts")
            << 8 << 0 << "hidden" << "hidden.qmr" << "branchwithouthidden.qmr" << true << false;
        // Resolving has an effect here because the theme behind the link, Source, lies under Notes
        // and so outside the saved branch.
        QTest::newRow("branch with links resolved")
            << 9 << 0 << "resolved" << "resolved.qmr" << "branchresolved.qmr" << true << false;
        // Filter 0 is HTML without the tree here, the only filter of the release dialog, so the
        // suffix becomes .htm.
        QTest::newRow("release page") << 7 << 0 << "release" << "release.htm" << "release.htm" << false << false;
        // Indexes count in the shorter list of mode 10: 0 and 1 are the HTML formats, 2 is Palm, 3
        // is plain text and 4 is the ordinary format under any name, used in the next row.
        QTest::newRow("only the current text, palm")
            << 10 << 2 << "current" << "current.txt" << "currenttext.txt" << false << false;
        QTest::newRow("only the current text, ordinary")
            << 10 << 4 << "current" << "current" << "currenttext.qmr" << true << false;
    }
    void saveModes()
    {
        QFETCH(int, mode);
        QFETCH(int, filter);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, golden);
        QFETCH(bool, crc);
        QFETCH(bool, adopted);
        m_window->current = m_branch;
        m_chooser->choose(m_dir.filePath("exports/" + typed), filter);
        m_window->operations.menuFileOperation(mode);
        const QString target = m_dir.filePath("exports/" + written);
        // Comparing the whole folder listing also shows that no temporary file stayed behind and
        // that the suffix rule gave exactly this name.
        QCOMPARE(filesIn(m_dir.filePath("exports")), QStringList{written});
        const QByteArray bytes = readAll(target);
        QVERIFY2(matchesGolden(bytes, golden), qPrintable(golden));
        QCOMPARE(checkCrcBytes(bytes, nullptr), crc);
        QCOMPARE(readAll(m_path), m_fixture);
        QCOMPARE(m_window->file.path(), adopted ? target : m_path);
        // An export does not count as saving the document, so its changes stay pending and the
        // state stays 1.
        QCOMPARE(m_window->state, adopted ? 0 : 1);
        QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
        QCOMPARE(m_window->leafFlushes, 1);
        QVERIFY(m_window->stores >= 1);
        // With mode 2, formats that are not adopted, such as HTML, enter the recent list as well;
        // the other save modes add nothing to it.
        QCOMPARE(m_window->recents, mode == 2 ? QStringList{target} : QStringList());
        QVERIFY(!m_window->busy);
    }

    // Adopting a file moves the dialog folder in both rows, but the document folder follows only
    // if it was the current directory. A document folder set elsewhere stays as it was.
    void adoptedFileMovesTheFolders_data()
    {
        QTest::addColumn<bool>("documentFolderIsCurrent");
        QTest::newRow("document folder elsewhere") << false;
        QTest::newRow("document folder is the current folder") << true;
    }
    void adoptedFileMovesTheFolders()
    {
        QFETCH(bool, documentFolderIsCurrent);
        // init() points the document folder at docs, so only this row needs to change it.
        if (documentFolderIsCurrent)
            m_window->documentFolderPath = QDir::currentPath();
        const QString before = m_window->documentFolderPath;
        QVERIFY(QDir().mkpath(m_dir.filePath("elsewhere")));
        // The folder is a third one, neither docs nor exports, so that a move cannot be mistaken
        // for a value set in init().
        m_chooser->choose(m_dir.filePath("elsewhere/moved"), 0);
        m_window->operations.menuFileOperation(SaveAsMode);
        QCOMPARE(m_window->file.path(), m_dir.filePath("elsewhere/moved.qmr"));
        QCOMPARE(m_window->dialogFolderPath, m_dir.filePath("elsewhere"));
        QCOMPARE(m_window->documentFolderPath, documentFolderIsCurrent ? m_dir.filePath("elsewhere") : before);
        QVERIFY(!m_window->file.isForeignText());
    }

    // A name given without a dialog is written as it stands, in the data-file format.
    void givenNameSavesWithoutDialog()
    {
        // No suffix is added to a name passed in: "given" stays "given", whereas "copy" typed into
        // the dialog with filter 0 becomes "copy.qmr".
        const QString target = m_dir.filePath("exports/given");
        m_window->operations.menuFileOperation(SaveAsMode, target);
        QVERIFY(m_chooser->shown.isEmpty());
        // The golden file is compared directly and not through matchesGolden(), so an update run
        // does not rewrite it from here.
        QCOMPARE(readAll(target), readAll(goldenFile("saveas.qmr")));
        QCOMPARE(m_window->file.path(), target);
        QCOMPARE(m_window->state, 0);
    }

    // Whatever step of an export or a "Save file as" fails, the file that
    // was there keeps its bytes, the window keeps its file, the report is
    // the save's, and no temporary file is left.
    void saveFailures_data()
    {
        // Rows with a "call" make that system call fail on files matching "pattern". Rows with an
        // empty call let the disk work and take the failure from "writerResult" instead.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<int>("writerResult");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("report");
        const QString target = m_dir.filePath("exports/copy.qmr");
        // The save writes to a neighbour of the target and renames it over the target at the end.
        // That is why the old copy can survive a failure at any step before.
        const QString temporary = target + ".1";
        const QString lost = "File %1 save with error.\nAutosave file contain last valid copy of data.\nProgram "
                             "will delete autosave file when terminate.";
        // Both modes must fail alike: 2 would adopt the file and 3 only exports the branch.
        for (const int mode : {2, 3}) {
            const QByteArray name = mode == 2 ? "save as, " : "branch, ";
            QTest::newRow(name + "temporary file not created")
                << mode << QByteArray("OPEN") << "*/copy.qmr.*" << qint64(0) << int(WriteDone) << reportError
                << QString("Cannot open file \"%1\" for write").arg(temporary);
            // The 60 lets the first part of the data through, so the failure leaves a partly
            // written temporary file that has to be removed.
            QTest::newRow(name + "disk full half way")
                << mode << QByteArray("WRITE") << "*/copy.qmr.*" << qint64(60) << int(WriteDone) << reportError
                << QString("Error saving file %1").arg(temporary);
            // Everything has been written at this point, but a failed sync must still stop the
            // rename, as the data may not have reached the disk.
            QTest::newRow(name + "sync") << mode << QByteArray("FSYNC") << "*/copy.qmr.*" << qint64(0)
                                         << int(WriteDone) << reportError
                                         << QString("Error saving file %1").arg(temporary);
            // The pattern has no trailing part, since the rename is matched by its target,
            // copy.qmr. The report names the target too, and as a warning, while the steps before
            // it name the temporary file.
            QTest::newRow(name + "rename") << mode << QByteArray("RENAME") << "*/copy.qmr" << qint64(0)
                                           << int(WriteDone) << reportWarning
                                           << QString("Error saving file %1").arg(target);
            QTest::newRow(name + "writer failed") << mode << QByteArray() << QString() << qint64(0)
                                                  << int(WriteErrorBit) << reportError
                                                  << QString("Error saving file %1").arg(temporary);
            // Lost data is reported with its own text and as a warning, but the old file is kept
            // here too.
            QTest::newRow(name + "writer lost data") << mode << QByteArray() << QString() << qint64(0)
                                                     << int(WriteDataLost) << reportWarning << lost.arg(temporary);
        }
    }
    void saveFailures()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, call);
        QFETCH(QString, pattern);
        QFETCH(qint64, after);
        QFETCH(int, writerResult);
        QFETCH(int, kind);
        QFETCH(QString, report);
        // Without the preloaded shim no call would fail and the save would succeed, so the row
        // stops with a clear message instead of confusing comparisons later.
        if (!call.isEmpty())
            QVERIFY2(QmrTest::faultShimLoaded(), "the test runs with the fault shim preloaded");
        const QString target = m_dir.filePath("exports/copy.qmr");
        // Known content under the target name makes overwriting, truncating or deleting it visible
        // in the first check below.
        writeFile(target, "old copy");
        m_window->current = m_branch;
        // Set in all rows: WriteDone leaves the writer's result good, so in those rows the
        // injected call is the only failure.
        m_window->writerResult = writerResult;
        m_chooser->choose(target, 0);
        {
            // The inner scope ends the fault before the checks start, so that it can only hit the
            // command itself. The pointer stays null in rows without a call.
            std::unique_ptr<InjectedFault> fault;
            if (!call.isEmpty())
                fault = std::make_unique<InjectedFault>(call, pattern, after);
            m_window->operations.menuFileOperation(mode);
        }
        QCOMPARE(readAll(target), QByteArray("old copy"));
        // The listing would show copy.qmr.1 if the failed save had not removed it.
        QCOMPARE(filesIn(m_dir.filePath("exports")), QStringList{"copy.qmr"});
        // Exactly one box: a failure must not be reported a second time by a caller further up.
        QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
        QCOMPARE(QmrTest::env().presenter.boxes.first().kind, kind);
        QCOMPARE(QmrTest::env().presenter.boxes.first().text, report);
        QCOMPARE(m_window->file.path(), m_path);
        QCOMPARE(m_window->state, 1);
        QCOMPARE(readAll(m_path), m_fixture);
        // A busy flag left set on a failure path would make the window refuse file commands from
        // then on, as busyWindowRefusesFileCommands() shows.
        QVERIFY(!m_window->busy);
    }

    // The branch saves that may write the marked themes ask first; a No
    // writes nothing and leaves nothing behind.
    void markedThemes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("answer");
        QTest::newRow("branch, yes") << 3 << true << true;
        QTest::newRow("branch, no") << 3 << true << false;
        // From here on only No is tried, since the modes share the outcome that nothing is
        // written.
        QTest::newRow("release, no") << 7 << true << false;
        QTest::newRow("resolved links, no") << 9 << true << false;
        QTest::newRow("only text, no") << 10 << true << false;
        QTest::newRow("save as never asks") << 2 << false << false;
        QTest::newRow("without hidden never asks") << 8 << false << false;
    }
    void markedThemes()
    {
        QFETCH(int, mode);
        QFETCH(bool, asks);
        QFETCH(bool, answer);
        m_window->current = m_branch;
        // One marked theme lies in the current branch and one outside it, while Leaf two is in the
        // branch but not marked. The saved file thereby tells whether the marks or the branch
        // decided its content.
        m_window->marked = {m_branch->firstChild(), SafetyTest::topLevelTheme(*m_window->doc, "Notes")};
        // Queued even for the modes that must not ask; there it goes unused, and the box count
        // shows that no question came.
        QmrTest::env().presenter.yesNoAnswers.enqueue(answer);
        const QString target = m_dir.filePath("exports/marked.qmr");
        // Index 4 is the ordinary format in the shorter list of mode 10. In the other lists 0 is
        // the first filter, which for mode 7 is HTML without the tree.
        m_chooser->choose(m_dir.filePath("exports/marked"), mode == 7 ? 0 : mode == 10 ? 4 : 0);
        m_window->operations.menuFileOperation(mode);
        const QList<QmrTest::ShownBox> boxes = QmrTest::env().presenter.boxes;
        QCOMPARE(boxes.size(), asks ? 1 : 0);
        if (asks)
            QCOMPARE(boxes.first().text, QString("Save marked theme(s)?"));
        const QStringList written = filesIn(m_dir.filePath("exports"));
        // A No gives up the whole save; it does not fall back to saving the branch.
        QCOMPARE(written.isEmpty(), asks && !answer);
        if (asks && answer) {
            const QByteArray bytes = readAll(target);
            QVERIFY(bytes.contains("Leaf one"));
            QVERIFY(bytes.contains("Notes"));
            QVERIFY(!bytes.contains("Leaf two"));
        }
    }

    // Release saves remember their folder for the next one, in any window.
    void releaseFolderIsRemembered()
    {
        m_window->current = m_branch;
        QVERIFY(QDir().mkpath(m_dir.filePath("site")));
        m_chooser->choose(m_dir.filePath("site/page"));
        m_window->operations.menuFileOperation(SaveReleaseMode);
        QCOMPARE(m_window->releaseFolderPath, m_dir.filePath("site"));
        // This second run is only there to see where its dialog starts, now that a release has
        // been saved in site.
        m_window->operations.menuFileOperation(SaveReleaseMode);
        QCOMPARE(m_chooser->shown.size(), 2);
        QCOMPARE(m_chooser->shown.at(1).folder, m_dir.filePath("site/Branch"));
        // Exports of other kinds leave it.
        m_chooser->choose(m_dir.filePath("exports/other"), 3);
        // Saving a branch into exports moves other folders at most; the release folder is kept
        // apart from them.
        m_window->operations.menuFileOperation(SaveBranchMode);
        QCOMPARE(m_window->releaseFolderPath, m_dir.filePath("site"));
    }

    // The name comes from the current theme, then from its parent if it has none, and for the root
    // from the document's file. The suffix is cut at the last dot, as the chosen format brings its
    // own.
    void suggestedBranchName_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("named theme") << "Leaf one" << "Leaf one";
        QTest::newRow("unnamed theme takes its parent's name") << "" << "Branch";
        QTest::newRow("root takes the file's name without suffix") << "/" << "notes";
        // Only the last dot counts: "v1.2 notes.txt" loses ".txt" and keeps the dot in "v1.2".
        QTest::newRow("everything from the last dot on is cut") << "v1.2 notes.txt" << "v1.2 notes";
    }
    void suggestedBranchName()
    {
        QFETCH(QString, theme);
        QFETCH(QString, suggested);
        // "/" is the name of the root theme in the fixture and selects the root here.
        if (theme == "/") {
            m_window->current = m_window->doc->root();
        } else if (theme == "Leaf one") {
            m_window->current = m_branch->firstChild();
        } else {
            // Added below Branch, so that the theme with an empty name has a parent whose name can
            // be suggested.
            m_window->current = m_window->add(theme, "text", m_branch);
        }
        m_window->operations.menuFileOperation(SaveBranchMode);
        QCOMPARE(m_chooser->shown.size(), 1);
        QCOMPARE(m_chooser->shown.first().folder, m_dir.filePath("exports/") + suggested);
    }

    // "Save file as" suggests the document's own name without its suffix,
    // whatever dots the folders above it have.
    void saveAsSuggestsTheFileName()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath("v1.2")));
        // The file name has no dot but its folder has one. Cutting the whole path at its last dot
        // would leave ".../v1" and lose the name.
        const QString path = m_dir.filePath("v1.2/notes");
        writeFile(path, m_fixture);
        // Only binds the window to the path; the command needs the name and not the content.
        m_window->file.setFile(path, true);
        m_window->operations.menuFileOperation(SaveAsMode);
        QCOMPARE(m_chooser->shown.size(), 1);
        // The name is taken from the file, but the folder from the dialog folder, which init() set
        // to exports.
        QCOMPARE(m_chooser->shown.first().folder, m_dir.filePath("exports/notes"));
    }

    // Reopening replaces the document by the file's, bound to it as the
    // format says; the old document is let go of before it is cleared.
    void reopen_data()
    {
        // Filters count as in the reopen dialog: 0 and 1 are the data format, 2 is a DIR listing,
        // 3 is any text. "named" says whether fileName() gives the path or stays empty, and an
        // empty "firstTheme" asks only for some theme below the root.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("firstTheme");
        const QByteArray data = DataFileTest::withCrcLine("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n"
                                                          "<!--0[01.05.2024]-->/\n<!--1[01.05.2024]-->Other\n"
                                                          "other text");
        QTest::newRow("data file") << 0 << data << true << false << 0 << "Other";
        QTest::newRow("data file of any name") << 1 << data << true << false << 0 << "Other";
        // A listing is turned into a tree of its own, so the document counts as modified at once
        // and has no file name, although path() still gives the listing.
        QTest::newRow("DIR listing") << 2
                                     << QByteArray(" Directory of C:\\WORK\n\n"
                                                   "05.01.2024  10:00             1 234 readme.txt\n")
                                     << false << false << 1 << "";
        // Any text is unmodified after loading, but marked as foreign, which keeps "Save file"
        // from writing the data format over it.
        QTest::newRow("any text") << 3 << QByteArray("just a text\nof two lines\n") << false << true << 0 << "";
    }
    void reopen()
    {
        QFETCH(int, filter);
        QFETCH(QByteArray, content);
        QFETCH(bool, named);
        QFETCH(bool, foreign);
        QFETCH(int, state);
        QFETCH(QString, firstTheme);
        const QString other = m_dir.filePath("exports/other.qmr");
        writeFile(other, content);
        // An unmodified document skips the save question, which reopenOfChangedDocument() covers.
        m_window->setModifiedState(0);
        // Needed by the rows that ask for a character set; what the others leave in the queue is
        // dropped in cleanup().
        m_codecAnswers.answers.enqueue("ISO-8859-1");
        m_chooser->choose(other, filter);
        m_window->operations.menuFileOperation(ReopenMode);
        // Letting go comes before clearing, so that nothing still refers to themes about to
        // vanish. value() gives an empty string for a missing entry, so a short journal fails the
        // comparison and does not end in an assertion.
        QCOMPARE(m_window->journal.value(0), QString("release"));
        QCOMPARE(m_window->journal.value(1), QString("clear"));
        QVERIFY(m_window->journal.contains("load"));
        QVERIFY(m_window->journal.indexOf("record before") < m_window->journal.indexOf("load"));
        QVERIFY(m_window->journal.indexOf("load") < m_window->journal.indexOf("record after"));
        QCOMPARE(m_window->journal.last(), QString("status bar"));
        // Branch exists only in the fixture, so its absence shows that the old tree was replaced
        // and not added to.
        QVERIFY(!SafetyTest::topLevelTheme(*m_window->doc, "Branch"));
        if (!firstTheme.isEmpty())
            QVERIFY(SafetyTest::topLevelTheme(*m_window->doc, firstTheme));
        else
            QVERIFY(m_window->doc->root()->firstChild());
        QCOMPARE(m_window->file.path(), other);
        // path() is where the content came from, fileName() is what the document is bound to. Only
        // the data format sets both.
        QCOMPARE(m_window->file.fileName(), named ? other : QString());
        QCOMPARE(m_window->file.isForeignText(), foreign);
        QCOMPARE(m_window->state, state);
        // Reopening moves both folders without a condition, unlike an adopted save, which moves
        // the document folder only if it was the current directory.
        QCOMPARE(m_window->documentFolderPath, m_dir.filePath("exports"));
        QCOMPARE(m_window->dialogFolderPath, m_dir.filePath("exports"));
        QCOMPARE(readAll(other), content);
        QCOMPARE(readAll(m_path), m_fixture);
    }

    // The old document is already gone when the read fails, so the window must not keep the old
    // name: a later save would put an empty document over the old file. It ends unnamed and
    // unmodified, and no file is created under the missing name.
    void reopenOfAnUnreadableFileLeavesAnUnnamedDocument()
    {
        m_window->setModifiedState(0);
        m_window->operations.menuFileOperation(ReopenMode, m_dir.filePath("exports/missing.qmr"));
        QVERIFY(m_window->file.path().isEmpty());
        QVERIFY(m_window->file.fileName().isEmpty());
        QCOMPARE(m_window->state, 0);
        QVERIFY(!QFileInfo::exists(m_dir.filePath("exports/missing.qmr")));
    }

    // A file that loads with a wrong checksum is not saved over without a question.
    void reopenedDamagedFileAsksBeforeItIsReplaced()
    {
        QByteArray damaged = m_fixture;
        // Changes one letter after the checksum was computed, so the checksum line no longer
        // matches while the structure stays readable.
        damaged.replace("Branch text", "Branch test");
        const QString other = m_dir.filePath("exports/damaged.qmr");
        writeFile(other, damaged);
        m_window->setModifiedState(0);
        m_window->operations.menuFileOperation(ReopenMode, other);
        // The window is bound to the damaged file all the same; loadedWithErrors() is what makes
        // the next save ask.
        QCOMPARE(m_window->file.path(), other);
        QVERIFY(m_window->file.loadedWithErrors());
        // Drops the boxes shown while loading, so that the count below covers the question of
        // save() alone. It comes before the answer is queued.
        QmrTest::env().clearRecords();
        QmrTest::env().presenter.choiceAnswers.enqueue(2);
        // Gives save() changes to write, so that the question stands between them and the damaged
        // file.
        m_window->setModifiedState(1);
        QCOMPARE(m_window->file.save(), DocumentFile::Outcome::Cancelled);
        QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
        QCOMPARE(readAll(other), damaged);
    }

    // A reopen of a changed document goes on only once the changes are
    // saved or given up; a failed or cancelled save keeps the tree.
    void reopenOfChangedDocument_data()
    {
        // "releases" false makes the window refuse to let go of the document. No question is
        // expected in that row, hence the answer -1, for which nothing is queued.
        QTest::addColumn<bool>("releases");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("changes given up") << true << int(No) << QByteArray() << true;
        QTest::newRow("saved first") << true << int(Yes) << QByteArray() << true;
        QTest::newRow("cancelled") << true << int(Cancel) << QByteArray() << false;
        // The answer is Yes, but the save fails at its rename. Going on from there would lose the
        // changes, so the reopen must stop.
        QTest::newRow("save failed") << true << int(Yes) << QByteArray("RENAME") << false;
        QTest::newRow("a Leaf window refused") << false << -1 << QByteArray() << false;
    }
    void reopenOfChangedDocument()
    {
        QFETCH(bool, releases);
        QFETCH(int, answer);
        QFETCH(QByteArray, fault);
        QFETCH(bool, replaced);
        if (!fault.isEmpty())
            QVERIFY2(QmrTest::faultShimLoaded(), "the test runs with the fault shim preloaded");
        m_window->releases = releases;
        // The edit gives the tree a text the file does not have, so that the checks can tell kept
        // changes from a reloaded document.
        m_window->edit(SafetyTest::topLevelTheme(*m_window->doc, "Notes"), "changed notes");
        if (answer >= 0)
            QmrTest::env().presenter.choiceAnswers.enqueue(answer);
        const QString other = m_dir.filePath("exports/other.qmr");
        writeFile(other, m_fixture);
        {
            std::unique_ptr<InjectedFault> injected;
            if (!fault.isEmpty())
                injected = std::make_unique<InjectedFault>(fault, m_path);
            m_window->operations.menuFileOperation(ReopenMode, other);
        }
        // The "clear" entry marks the point after which the old tree cannot be brought back, so it
        // may appear only in rows that replace the document.
        QCOMPARE(m_window->journal.contains("clear"), replaced);
        if (replaced) {
            QCOMPARE(m_window->file.path(), other);
            QCOMPARE(m_window->state, 0);
            return;
        }
        QCOMPARE(m_window->file.path(), m_path);
        QCOMPARE(m_window->state, 1);
        QCOMPARE(m_window->doc->getDescription(SafetyTest::topLevelTheme(*m_window->doc, "Notes"), false),
                 QString("changed notes"));
        // The document's file keeps its old bytes after the failed save too, and the listing below
        // shows no temporary file next to it.
        QCOMPARE(readAll(m_path), m_fixture);
        QCOMPARE(filesIn(m_dir.filePath("docs")), QStringList{"notes.qmr"});
    }

    // Inserting reads the file under the current theme; merging reads it
    // under a detached theme and merges that into the tree or the theme.
    void insertAndMerge_data()
    {
        // In an outline each theme has a line, indented by one space per level below the top one;
        // the root has none. So " /" under Branch is a child of Branch, and "  Extra" a child of
        // that.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("outline");
        // Inserting brings in the root of the file as a theme of its own, with Extra below it. The
        // merge rows drop that level and put Extra straight into the target.
        QTest::newRow("insert") << 1 << "It insert new file in theme \"Branch\""
                                << "Trash\nNotes\n Source\nBranch\n /\n  Extra\n Leaf one\n Leaf two\n Link one\n";
        // The target is the root whatever theme is current, as the question shows by naming "/"
        // although Branch is current.
        QTest::newRow("merge into the tree")
            << 11 << "It merge new file in theme \"/\""
            << "Extra\nTrash\nNotes\n Source\nBranch\n Leaf one\n Leaf two\n Link one\n";
        QTest::newRow("merge into the theme")
            << 12 << "It merge new file in theme \"Branch\""
            << "Trash\nNotes\n Source\nBranch\n Extra\n Leaf one\n Leaf two\n Link one\n";
    }
    void insertAndMerge()
    {
        QFETCH(int, mode);
        QFETCH(QString, question);
        // This column variable hides the helper outline(), which is why the call below is
        // qualified with its namespace.
        QFETCH(QString, outline);
        const QString extra = m_dir.filePath("exports/extra.qmr");
        writeFile(extra, DataFileTest::withCrcLine("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n"
                                                   "<!--0[01.05.2024]-->/\n<!--1[01.05.2024]-->Extra\nextra text"));
        m_window->current = m_branch;
        // Starts unmodified, so that the state 1 checked later comes from the command.
        m_window->setModifiedState(0);
        QmrTest::env().presenter.yesNoAnswers.enqueue(true);
        m_chooser->choose(extra);
        m_window->operations.menuFileOperation(mode);
        QCOMPARE(QmrTest::env().presenter.boxes.value(0).text, question);
        QCOMPARE(OperationsTest::outline(m_window->doc->root()), outline);
        QCOMPARE(m_window->state, 1);
        // The new themes come from another file, but the document stays bound to its own.
        QCOMPARE(m_window->file.path(), m_path);
        QCOMPARE(m_window->journal.last(), QString("status bar"));
        QVERIFY(m_window->journal.contains("load finished"));
        QVERIFY(!m_window->busy);
    }

    // Covers the three commands that add a file to the tree; each has to ask before it shows a
    // dialog.
    void declinedInsertChangesNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("insert") << 1;
        QTest::newRow("merge") << 11;
        QTest::newRow("merge into the theme") << 12;
    }
    void declinedInsertChangesNothing()
    {
        QFETCH(int, mode);
        m_window->setModifiedState(0);
        const QString before = outline(m_window->doc->root());
        QmrTest::env().presenter.yesNoAnswers.enqueue(false);
        // A readable file is ready to be chosen, so a command that ignored the No would really
        // change the tree.
        m_chooser->choose(m_path);
        m_window->operations.menuFileOperation(mode);
        // The question comes before the dialog, so after a No the user is not asked for a file
        // either.
        QVERIFY(m_chooser->shown.isEmpty());
        QCOMPARE(outline(m_window->doc->root()), before);
        QCOMPARE(m_window->state, 0);
    }

    // A merge of a file that cannot be read drops the detached theme again.
    void failedMergeLeavesTheTree()
    {
        m_window->current = m_branch;
        const QString before = outline(m_window->doc->root());
        QmrTest::env().presenter.yesNoAnswers.enqueue(true);
        // Nothing exists under this name, so the read fails only after the detached theme has been
        // made for it.
        m_chooser->choose(m_dir.filePath("exports/missing.qmr"));
        m_window->operations.menuFileOperation(MergeCurrentMode);
        QVERIFY(m_window->journal.contains("delete forever"));
        // The entry may hold more than these words, and contains() on a list compares whole
        // entries, so the journal is joined into one string to search for a part.
        QVERIFY(!m_window->journal.join('|').contains("merge into"));
        QCOMPARE(outline(m_window->doc->root()), before);
    }

    // A data file inserted into a document read as any text leaves it a
    // text that "Save file" must not overwrite with the data format.
    void insertKeepsAnyTextForeign()
    {
        const QString text = m_dir.filePath("exports/plain.txt");
        writeFile(text, "a plain text\n");
        // Filter 3 of the reopen dialog is any text, which makes the document foreign.
        m_chooser->choose(text, 3);
        m_codecAnswers.answers.enqueue("ISO-8859-1");
        m_window->setModifiedState(0);
        m_window->operations.menuFileOperation(ReopenMode);
        QVERIFY(m_window->file.isForeignText());
        QmrTest::env().presenter.yesNoAnswers.enqueue(true);
        m_chooser->choose(m_path, 0);
        m_window->operations.menuFileOperation(AppendFileMode);
        // The inserted file is in the data format, but that must not clear the mark: the document
        // is still bound to plain.txt.
        QVERIFY(m_window->file.isForeignText());
        // For a foreign text the save goes over to "Save file as" and does not write, so the run
        // is counted once and plain.txt keeps its bytes.
        m_window->file.save();
        QCOMPARE(m_window->saveAsRuns, 1);
        QCOMPARE(readAll(text), QByteArray("a plain text\n"));
    }

    // The filter picked in the dialog decides the load flags handed to the new window; the data
    // format passes 0.
    void openInNewWindow_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("loadFlags");
        QTest::newRow("data file") << 0 << 0;
        QTest::newRow("DIR listing") << 2 << int(LoadDirListing);
        QTest::newRow("any text") << 3 << int(LoadAnyText);
    }
    void openInNewWindow()
    {
        QFETCH(int, filter);
        QFETCH(int, loadFlags);
        // The file is never created: the request to open it is only recorded here, so nothing
        // reads it.
        const QString other = m_dir.filePath("exports/other.qmr");
        m_chooser->choose(other, filter);
        m_window->operations.menuFileOperation(OpenMode);
        QCOMPARE(m_window->opened, QStringList{QString("Main %1 %2").arg(other).arg(loadFlags)});
        // An empty journal shows that the new window was requested without touching the document
        // of this one.
        QVERIFY(m_window->journal.isEmpty());
        QCOMPARE(m_window->file.path(), m_path);
        QCOMPARE(m_window->state, 1);
    }

    // The key help comes only from the program's data folder: a file of
    // that name in the current folder is not opened.
    void keyHelp()
    {
        QTemporaryDir current;
        QVERIFY(current.isValid());
        // A decoy in the current folder: if the lookup went there, the command would open it and
        // show no dialog.
        writeFile(current.filePath("keyhelp.qmr"), m_fixture);
        const QString previous = QDir::currentPath();
        QDir::setCurrent(current.path());
        // A guard is needed because a failing QVERIFY or QCOMPARE returns from the function at
        // once, and the changed current folder would then reach later tests.
        auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
        const QString dataFolder = QmrTest::env().applicationFolder();
        // A copy left in the data folder would be found and hide the case without help. The result
        // is ignored, since normally there is no such file.
        QFile::remove(dataFolder + "/keyhelp.qmr");

        // A window of its own with no document loaded. Its dialogs are recorded by m_chooser as
        // well, so the counts below run on across the windows of this test.
        OperationsWindow withoutHelp;
        withoutHelp.documentFolderPath = m_dir.filePath("docs");
        withoutHelp.operations.menuFileOperation(KeyHelpMode);
        QVERIFY(withoutHelp.opened.isEmpty());
        QCOMPARE(m_chooser->shown.size(), 1);
        QCOMPARE(m_chooser->shown.first().filters, QStringList{"Key help (keyhelp.qmr)"});
        // The dialog starts in the data folder although the document folder was set to docs just
        // above.
        QCOMPARE(m_chooser->shown.first().folder, dataFolder);
        QCOMPARE(m_chooser->shown.first().caption, QString("Open file"));

        // Once chosen, the window opens that file without asking again.
        const QString chosen = m_dir.filePath("exports/keyhelp.qmr");
        writeFile(chosen, m_fixture);
        m_chooser->choose(chosen);
        withoutHelp.operations.menuFileOperation(KeyHelpMode);
        withoutHelp.operations.menuFileOperation(KeyHelpMode);
        // Three runs so far have shown two dialogs: the first was cancelled, the second gave the
        // file, and the third used the remembered choice.
        QCOMPARE(m_chooser->shown.size(), 2);
        QCOMPARE(withoutHelp.opened, QStringList({"KeyHelp " + chosen + " 0", "KeyHelp " + chosen + " 0"}));

        writeFile(dataFolder + "/keyhelp.qmr", m_fixture);
        // The data folder lies outside m_dir, so init() would not remove this file, and it has to
        // go on failed checks too.
        auto removeHelp = qScopeGuard([&] { QFile::remove(dataFolder + "/keyhelp.qmr"); });
        // A new window is needed, since the one above remembers its chosen file and would not show
        // that the data folder was searched.
        OperationsWindow withHelp;
        withHelp.operations.menuFileOperation(KeyHelpMode);
        QCOMPARE(withHelp.opened, QStringList{"KeyHelp " + dataFolder + "/keyhelp.qmr 0"});
        QCOMPARE(m_chooser->shown.size(), 2);
    }

    // While a load or a write runs, a file command would work on a document in between.
    void busyWindowRefusesFileCommands()
    {
        // Set by hand in place of a running load or write.
        m_window->busy = true;
        // Relies on the modes being consecutive numbers; one added beyond MergeCurrentMode needs a
        // new upper end here. A file name is passed along, so commands that would skip the dialog
        // are covered as well.
        for (int mode = AppendFileMode; mode <= MergeCurrentMode; ++mode)
            m_window->operations.menuFileOperation(mode, m_dir.filePath("exports/any.qmr"));
        QVERIFY(m_chooser->shown.isEmpty());
        QVERIFY(m_window->opened.isEmpty());
        QVERIFY(m_window->journal.isEmpty());
        QCOMPARE(filesIn(m_dir.filePath("exports")), QStringList());
        QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    }

private:
    // One folder for the whole run, emptied by init() and deleted with the test object.
    QTemporaryDir m_dir;
    QString m_path;
    // What init() wrote to m_path, for comparing with the file afterwards.
    QByteArray m_fixture;
    std::unique_ptr<OperationsWindow> m_window;
    std::unique_ptr<ScriptedFileChooser> m_chooser;
    // Never a blocking question about a character set.
    DataFileTest::CodecAnswers m_codecAnswers;
    // Not owned; set anew by init() for each window.
    QuillItem *m_branch = nullptr;
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file; without
// it the class's meta-object code would be missing when linking.
QMR_TEST_MAIN(TestFileOperations)
#include "tst_fileoperations.moc"
