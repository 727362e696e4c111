/*
 * Drives the sideFiles object of a test window through naming, countdown, autosave, close, crash
 * save and session end, and judges the results by the files, message boxes, logs and reports left
 * behind. In most tests choose() comes first, because it creates the emergency and autosave files
 * that the later calls fill or remove. An edit then gives the document something to save, and
 * either ticks of nextSecond() or a direct call starts the writing. Bytes read back go through
 * topLevelThemes(), which loads them into a fresh document, so a file counts as good when it can
 * be opened again. Injected system call faults and the window's own writerResult produce the
 * failures.
 */
#include "qmrtest.h"

#include "crashsave.h"
#include "datafiletesthelpers.h"
#include "injectedfault.h"
#include "safetywindow.h"
#include "settingid.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

using QmrTest::InjectedFault;
using namespace SafetyTest;

namespace {

// The reference is to the live list of the test environment, so a box shown after one check is
// seen by the next call. Tests that expect a single box from a later step call clearRecords()
// first.
const QList<QmrTest::ShownBox> &boxes()
{
    return QmrTest::env().presenter.boxes;
}

// The top-level themes but the Trash of data-file bytes read back, with their texts.
QStringList topLevelThemes(const QByteArray &bytes)
{
    // The bytes are loaded into a document of their own, so nothing of the window under test can
    // leak into the result. A failed load gives one marker entry instead of an empty list, which
    // could pass for a document without themes.
    DataFileTest::Document loaded(DataFileTest::Kind::WithSettings);
    if (DataFileTest::loadBytes(*loaded, bytes, QStringLiteral("emergency.qmr"), 0, loaded->root(), true) != Loaded)
        return {QStringLiteral("<not loaded>")};
    QStringList themes;
    for (QuillItem *theme = loaded->root()->firstChild(); theme; theme = theme->nextSibling()) {
        // The Trash is known by its text, not by its name.
        if (theme->getText(QuillItem::colText) == QLatin1String(trashMarker))
            continue;
        // Name and text are joined by a colon: a theme named Theme with the text "changed" gives
        // "Theme:changed".
        themes.append(theme->getText(QuillItem::colName) + QLatin1Char(':') + theme->getText(QuillItem::colText));
    }
    return themes;
}

// Answers the password question with "pw" while it lives.
struct Password
{
    // The question is set for the whole program, not for one document. The destructor sets it to
    // null rather than to an earlier question, so two of these must not be nested.
    Password()
    {
        QuillData::setPasswordQuestion([](bool, const QString &, QWidget *) { return QStringLiteral("pw"); });
    }
    ~Password() { QuillData::setPasswordQuestion(nullptr); }
};

} // namespace

// QTest runs init() and cleanup() around each test function and each data row, so every row starts
// with a new window and an empty folder. Just the folder path is shared between them.
class TestSideFiles : public QObject
{
    Q_OBJECT

private slots:
    // Leaves a window bound to notes.qmr, with one theme that holds "first text". No side files
    // are chosen yet, so that each test can prepare the folder before it calls choose().
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath("notes.qmr");
        m_window = SafetyTest::windowOnFile(m_path, "first text", &m_theme);
        m_window->settings.setIValue(sidmnAutosave, 1);
        m_window->settings.setIValue(sidmnAutosaveTime, 10);
        // The report goes to a subfolder, which keeps it out of the exact file lists that the
        // tests compare for m_dir.
        CrashSave::setReportPath(m_dir.filePath("report/emergency-save.log"));
    }
    void cleanup()
    {
        // The window goes first, while the folder with its files still exists. m_dir outlives the
        // single test, so its folder is emptied by removing and making it again under the same
        // path. The folder for unnamed documents lies elsewhere and is removed too, since a
        // leftover errorsave.!!!1 would shift the numbers the next row expects.
        m_window.reset();
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        QDir(SideFiles::unnamedFolder()).removeRecursively();
    }

    // Each side file takes the lowest free number from 1, counted apart for the two kinds. With
    // notes.qmr1, notes.qmr2 and notes.qmr.autosave1 taken, the emergency file gets 3 and the
    // autosave file gets 2.
    void names_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("emergency");
        QTest::addColumn<QString>("autosave");
        QTest::newRow("named") << true << QStringList() << "notes.qmr1" << "notes.qmr.autosave1";
        QTest::newRow("names taken") << true << QStringList{"notes.qmr1", "notes.qmr2", "notes.qmr.autosave1"}
                                     << "notes.qmr3" << "notes.qmr.autosave2";
        QTest::newRow("unnamed") << false << QStringList() << "errorsave.!!!1" << "errorsave.!!!.autosave1";
        QTest::newRow("second unnamed") << false << QStringList{"errorsave.!!!1", "errorsave.!!!.autosave1"}
                                        << "errorsave.!!!2" << "errorsave.!!!.autosave2";
    }
    void names()
    {
        QFETCH(bool, named);
        QFETCH(QStringList, taken);
        QFETCH(QString, emergency);
        QFETCH(QString, autosave);
        const QString folder = named ? m_dir.path() : SideFiles::unnamedFolder();
        QDir().mkpath(folder);
        for (const QString &name : taken)
            writeFile(folder + "/" + name, "someone's");
        // An empty path stands for a document without a name, which sends both files to the folder
        // for unnamed documents.
        m_window->sideFiles.choose(named ? m_path : QString());
        QCOMPARE(m_window->sideFiles.emergencyPath(), folder + "/" + emergency);
        QCOMPARE(m_window->sideFiles.autosavePath(), folder + "/" + autosave);
        // Both files exist as soon as the names are chosen, which reserves the names before there
        // is anything to write. Mode 0600 keeps the document's text from other users from the
        // first moment.
        QVERIFY(m_window->sideFiles.hasEmergencyFile());
        QCOMPARE(permissionBits(m_window->sideFiles.emergencyPath()), 0600);
        QCOMPARE(permissionBits(m_window->sideFiles.autosavePath()), 0600);
        if (!named) {
            // Never the current folder, which may be anyone's.
            QVERIFY(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)));
            QCOMPARE(permissionBits(folder), 0700);
        }
        // Files that were there before must keep their bytes: a taken name is passed over, not
        // opened for writing.
        for (const QString &name : taken)
            QCOMPARE(readAll(folder + "/" + name), QByteArray("someone's"));
        QVERIFY(boxes().isEmpty());
    }

    void newPairReplacesTheOld()
    {
        m_window->sideFiles.choose(m_path);
        const QString other = m_dir.filePath("other.qmr");
        // Choosing for another document removes the unused pair of the first, while notes.qmr
        // itself stays. The document other.qmr is not in the list because choosing side files does
        // not create it.
        m_window->sideFiles.choose(other);
        QCOMPARE(filesIn(m_dir.path()), (QStringList{"notes.qmr", "other.qmr.autosave1", "other.qmr1"}));
    }

    void noFreeName_data()
    {
        // The prefix decides which kind runs out of names. The prefix "notes.qmr" fills notes.qmr1
        // to notes.qmr99 and leaves the autosave names free, so exactly one box is due.
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("report");
        QTest::newRow("emergency file") << "notes.qmr" << "Cannot open error save data file \"%1\" for write";
        QTest::newRow("autosave file") << "notes.qmr.autosave" << "Cannot open file \"%1\"";
    }
    void noFreeName()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, report);
        // Numbers end at 99. With all of them taken the search gives up, and the box names the
        // last candidate, the one ending in 99.
        for (int n = 1; n <= 99; ++n)
            writeFile(m_dir.filePath(prefix + QString::number(n)), "taken");
        m_window->sideFiles.choose(m_path);
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(boxes().first().text, report.arg(m_dir.filePath(prefix + "99")));
    }

    // A document named relative to the current folder has its side files beside it.
    void relativeDocumentName()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath("docs")));
        const QString before = QDir::currentPath();
        // The name is given while m_dir is current, and the current folder changes to docs before
        // the side files are chosen. A path still taken as relative at that point would lead to
        // docs/docs, which the last check rules out.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        m_window->file.setFile("docs/notes.qmr", true);
        QVERIFY(QDir::setCurrent(m_dir.filePath("docs")));
        m_window->sideFiles.choose(m_window->file.path());
        m_window->edit(m_theme, "changed");
        const bool autosaved = m_window->sideFiles.autosave();
        // The current folder belongs to the whole process and is put back before the results are
        // checked, since a failing QVERIFY returns at once and would leave the later tests in
        // docs.
        QDir::setCurrent(before);
        QVERIFY(autosaved);
        QCOMPARE(filesIn(m_dir.filePath("docs")), (QStringList{"notes.qmr.autosave1", "notes.qmr1"}));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("docs/docs")));
    }

    void countdown_data()
    {
        QTest::addColumn<int>("autosaveOn");
        QTest::addColumn<int>("period");
        QTest::newRow("ten seconds") << 1 << 10;
        // A period of 3 is raised to the shortest one, 10, so this row must behave just like the
        // first.
        QTest::newRow("below the shortest period") << 1 << 3;
        QTest::newRow("autosave off") << 0 << 10;
    }
    void countdown()
    {
        QFETCH(int, autosaveOn);
        QFETCH(int, period);
        m_window->settings.setIValue(sidmnAutosave, autosaveOn);
        m_window->settings.setIValue(sidmnAutosaveTime, period);
        m_window->sideFiles.choose(m_path);
        // A tick before startCountdown() must do nothing.
        m_window->sideFiles.nextSecond();
        QVERIFY2(m_window->sideWrites.isEmpty(), "no countdown before the window is shown");
        m_window->sideFiles.startCountdown();
        m_window->edit(m_theme, "changed");
        // The write comes on the tick after the period has run out. For the periods 10 and 3 alike
        // due is max(period, 10) + 1 = 11: ticks 1 to 10 write nothing and the 11th writes.
        const int due = qMax(period, 10) + 1;
        for (int tick = 1; tick < due; ++tick) {
            m_window->sideFiles.nextSecond();
            QVERIFY2(m_window->sideWrites.isEmpty(), qPrintable(QString("tick %1").arg(tick)));
        }
        m_window->sideFiles.nextSecond();
        QCOMPARE(m_window->sideWrites.size(), 1);
        const QByteArray autosaved = readAll(m_window->sideFiles.autosavePath());
        // With autosave off the due tick still makes one side write, but it ends in the crash
        // copy. The autosave file stays empty and the state stays 1, because nothing on disk holds
        // the changes yet.
        if (!autosaveOn) {
            QCOMPARE(m_window->state, 1);
            QCOMPARE(autosaved, QByteArray());
            QVERIFY(m_window->sideFiles.hasCrashCopy());
            return;
        }
        QCOMPARE(m_window->state, 2);
        QCOMPARE(m_window->states.last(), 2);
        QVERIFY(checkCrcBytes(autosaved, nullptr));
        QCOMPARE(topLevelThemes(autosaved), QStringList{"Theme:changed"});
        // The notice is switched on once for the write and off again after it.
        QCOMPARE(m_window->notices, (QList<bool>{true, false}));
        QCOMPARE(filesIn(m_dir.path()), (QStringList{"notes.qmr", "notes.qmr.autosave1", "notes.qmr1"}));
        // Nothing pending: the countdown stays at 0.
        for (int tick = 0; tick < 30; ++tick)
            m_window->sideFiles.nextSecond();
        QCOMPARE(m_window->sideWrites.size(), 1);
        QCOMPARE(m_window->sideFiles.secondCounter(), 0);
    }

    void countdownWaitsForAWrite()
    {
        m_window->sideFiles.choose(m_path);
        m_window->sideFiles.startCountdown();
        m_window->edit(m_theme, "changed");
        m_window->busy = true;
        // Twenty ticks are more than the eleven a period needs, so a write has long been due. It
        // is held back while the window is busy, not dropped: the first tick after that writes
        // without a new period.
        for (int tick = 0; tick < 20; ++tick)
            m_window->sideFiles.nextSecond();
        QVERIFY(m_window->sideWrites.isEmpty());
        m_window->busy = false;
        m_window->sideFiles.nextSecond();
        QCOMPARE(m_window->sideWrites.size(), 1);
        QCOMPARE(m_window->state, 2);
    }

    // A failed autosave never shows "+ ", keeps the previous autosave file
    // and leaves no temporary file; the failure is reported.
    void failures_data()
    {
        // An empty call means that no system call is made to fail and writerResult alone causes
        // the failure. The pattern is a file name pattern for the paths the fault applies to,
        // while the report is a regular expression for the text of the box.
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("writerResult");
        QTest::addColumn<QString>("report");
        const QString folder = m_dir.path();
        // The temporary file stands beside the document and is named by eight digits, so the
        // report can be matched by its form alone. The folder is escaped because a dot in its path
        // would otherwise match any character.
        const QString temporary = QRegularExpression::escape(folder) + "/\\d{8}\\.txt";
        QTest::newRow("temporary file not created")
            << QByteArray("OPEN") << "*/[0-9]*.txt" << int(WriteDone) << "^Cannot create autosave file$";
        QTest::newRow("write") << QByteArray("WRITE") << "*.txt" << int(WriteDone)
                               << "^Error saving file " + temporary + "$";
        QTest::newRow("sync") << QByteArray("FSYNC") << "*.txt" << int(WriteDone)
                              << "^Error saving file " + temporary + "$";
        QTest::newRow("rename") << QByteArray("RENAME") << "*/notes.qmr.autosave1" << int(WriteDone)
                                << "^Error saving in temporary file \"" + QRegularExpression::escape(folder)
                                       + "/notes.qmr.autosave1\"$";
        QTest::newRow("writer failed") << QByteArray() << QString() << int(WriteErrorBit)
                                       << "^Error saving file " + temporary + "$";
        // Lost data has a text of its own. The expression ends at the line break and has no end
        // anchor, since more text may follow.
        QTest::newRow("writer lost data") << QByteArray() << QString() << int(WriteDataLost)
                                          << "^File " + temporary + " save with error\\.\n";
    }
    void failures()
    {
        QFETCH(QByteArray, call);
        QFETCH(QString, pattern);
        QFETCH(int, writerResult);
        QFETCH(QString, report);
        m_window->sideFiles.choose(m_path);
        m_window->sideFiles.startCountdown();
        m_window->edit(m_theme, "first autosave");
        QVERIFY(m_window->sideFiles.autosave());
        // The bytes of a good autosave are kept, to prove later that the failed ones did not touch
        // the file.
        const QByteArray previous = readAll(m_window->sideFiles.autosavePath());
        m_window->edit(m_theme, "lost in the failure");
        m_window->writerResult = writerResult;
        if (!call.isEmpty())
            QVERIFY2(QmrTest::faultShimLoaded(), "the test runs with the fault shim preloaded");
        {
            // The fault is held by a pointer because the writer rows have none. The block ends it
            // before the files are read back and before the autosave that must succeed again.
            std::unique_ptr<InjectedFault> fault;
            if (!call.isEmpty())
                fault = std::make_unique<InjectedFault>(call, pattern);
            // Twelve ticks are one more than the eleven a period takes, so each of the two loops
            // holds one failed attempt.
            for (int tick = 0; tick <= 11; ++tick)
                m_window->sideFiles.nextSecond();
            // The next period fails too: reported once, logged again.
            for (int tick = 0; tick <= 11; ++tick)
                m_window->sideFiles.nextSecond();
        }
        QCOMPARE(m_window->state, 1);
        QVERIFY(!m_window->states.contains(2));
        QCOMPARE(readAll(m_window->sideFiles.autosavePath()), previous);
        QCOMPARE(filesIn(m_dir.path()), (QStringList{"notes.qmr", "notes.qmr.autosave1", "notes.qmr1"}));
        // Two failures make one box but two log lines, so a lasting fault does not bring up a new
        // box every period.
        QCOMPARE(boxes().size(), 1);
        QVERIFY2(QRegularExpression(report).match(boxes().first().text).hasMatch(), qPrintable(boxes().first().text));
        // The first 20 characters are enough to find the lines and end before the digits of a
        // temporary file name, which may differ between the two attempts.
        QCOMPARE(DataFileTest::logLinesWith(boxes().first().text.left(20)), 2);

        // Once the fault is gone the next period autosaves again.
        m_window->writerResult = WriteDone;
        for (int tick = 0; tick <= 11; ++tick)
            m_window->sideFiles.nextSecond();
        QCOMPARE(m_window->state, 2);
        // The change made before the failures is still pending, so it reaches the file without
        // another edit.
        QCOMPARE(topLevelThemes(readAll(m_window->sideFiles.autosavePath())), QStringList{"Theme:lost in the failure"});
    }

    void noAutosaveFileName()
    {
        for (int n = 1; n <= 99; ++n)
            writeFile(m_dir.filePath("notes.qmr.autosave" + QString::number(n)), "taken");
        m_window->sideFiles.choose(m_path);
        // choose() has already reported the missing name. That box is dropped here, so the one
        // counted below comes from autosave() itself.
        QmrTest::env().clearRecords();
        m_window->edit(m_theme, "changed");
        QVERIFY(!m_window->sideFiles.autosave());
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(boxes().first().text, QString("Cannot create autosave file"));
    }

    // While a write stalls (the writer waits for an edit to end and lets
    // the ticks through), no second autosave starts, and a close is refused.
    void noSecondAutosaveWhileOneRuns()
    {
        m_window->sideFiles.choose(m_path);
        m_window->sideFiles.startCountdown();
        m_window->edit(m_theme, "changed");
        // Both flags start with the value that fails the test, so a callback that never runs
        // cannot pass for a refusal.
        bool innerAutosave = true;
        bool closeRefused = false;
        // The callback runs inside the outer autosave, so all its calls come in while that one is
        // unfinished. Thirty ticks are enough for two more periods of eleven, yet just the outer
        // write may be recorded.
        m_window->whileWriting = [&] {
            for (int tick = 0; tick < 30; ++tick)
                m_window->sideFiles.nextSecond();
            innerAutosave = m_window->sideFiles.autosave();
            closeRefused = !m_window->sideFiles.gate().beginClosing();
        };
        QVERIFY(m_window->sideFiles.autosave());
        QVERIFY(!innerAutosave);
        QVERIFY(closeRefused);
        QCOMPARE(m_window->sideWrites.size(), 1);
        // The gate must open again once the autosave has returned, or the window could not be
        // closed any more.
        QVERIFY(!m_window->sideFiles.gate().isAutosaveRunning());
        QVERIFY(m_window->sideFiles.gate().beginClosing());
    }

    void noAutosaveOnceClosing()
    {
        m_window->sideFiles.choose(m_path);
        m_window->edit(m_theme, "changed");
        // A granted beginClosing() shuts autosaving out from then on. The autosave file stays
        // empty, as choose() made it.
        QVERIFY(m_window->sideFiles.gate().beginClosing());
        QVERIFY(!m_window->sideFiles.autosave());
        QVERIFY(m_window->sideWrites.isEmpty());
        QCOMPARE(readAll(m_window->sideFiles.autosavePath()), QByteArray());
    }

    void closeRemovesBoth()
    {
        m_window->sideFiles.choose(m_path);
        m_window->edit(m_theme, "changed");
        QVERIFY(m_window->sideFiles.autosave());
        // No save has failed here, so both side files go, although the autosave file has content
        // and the document was not saved after the edit.
        m_window->sideFiles.removeAtClose();
        QCOMPARE(filesIn(m_dir.path()), QStringList{"notes.qmr"});
        QVERIFY(boxes().isEmpty());
    }

    // After a failed save the autosave file may hold the only copy of the
    // changes: the close keeps it and names it.
    void failedSaveKeepsTheAutosave()
    {
        QVERIFY2(QmrTest::faultShimLoaded(), "the test runs with the fault shim preloaded");
        m_window->sideFiles.choose(m_path);
        m_window->edit(m_theme, "autosaved changes");
        QVERIFY(m_window->sideFiles.autosave());
        {
            // Failing the rename onto the document makes the save fail at the point where the new
            // file would take the old one's place. The block ends the fault before the close is
            // tested.
            InjectedFault fault("RENAME", m_path);
            QCOMPARE(m_window->file.save(), DocumentFile::Outcome::Failed);
        }
        QVERIFY(m_window->sideFiles.lastSaveFailed());
        // The failed save may have shown its own box. It is dropped, so the single box below is
        // the one from the close.
        QmrTest::env().clearRecords();
        // The path is read before removeAtClose(), so the checks after it do not depend on what
        // sideFiles still answers.
        const QString autosave = m_window->sideFiles.autosavePath();
        m_window->sideFiles.removeAtClose();
        QCOMPARE(filesIn(m_dir.path()), (QStringList{"notes.qmr", "notes.qmr.autosave1"}));
        QCOMPARE(topLevelThemes(readAll(autosave)), QStringList{"Theme:autosaved changes"});
        QCOMPARE(boxes().size(), 1);
        QVERIFY(boxes().first().text.contains(autosave));
        // A second run of the close check finds nothing more to do.
        m_window->sideFiles.removeAtClose();
        QCOMPARE(boxes().size(), 1);
        QVERIFY(QFileInfo::exists(autosave));
    }

    void successfulSaveAfterAFailedOneRemovesIt()
    {
        m_window->sideFiles.choose(m_path);
        m_window->edit(m_theme, "changed");
        QVERIFY(m_window->sideFiles.autosave());
        // This reports a failed document write without making one fail, so no fault shim is
        // needed. The real save that follows must clear the failure, or the close would keep the
        // autosave file as in the test above.
        m_window->sideFiles.documentWritten(QByteArray(), false);
        m_window->setModifiedState(1);
        QCOMPARE(m_window->file.save(), DocumentFile::Outcome::Saved);
        m_window->sideFiles.removeAtClose();
        QCOMPARE(filesIn(m_dir.path()), QStringList{"notes.qmr"});
    }

    // The Leaf windows' texts follow the document as top-level themes, all
    // under one CRC line; an open encrypted branch stays enciphered.
    void emergencyContent()
    {
        // The password question is needed to encrypt the branch and again to open it, so the
        // answer stays in place for the whole test.
        Password password;
        QuillItem *secret = m_window->add("Secret", "SECRET-TEXT");
        m_window->add("Inner", "SECRET-INNER", secret);
        m_window->doc->menuEncryptDecriptCurrent(secret);
        // Closing and opening the branch makes its themes anew.
        secret = topLevelTheme(*m_window->doc, "Secret");
        QVERIFY(secret && m_window->doc->openCodedBranch(secret));
        QuillItem *inner = secret->firstChild();
        QVERIFY(inner);
        QCOMPARE(inner->getText(QuillItem::colText), QString("SECRET-INNER"));
        // Of the three leaves, the one on a theme inside the encrypted branch must be left out, as
        // its text would otherwise stand readable in the file. That leaves four themes: Theme,
        // Secret and two named Leaf.
        m_window->leaves = {{m_theme, "leaf # text\n<!--1-->looks like a tag"}, {inner, "SECRET-LEAF"},
                            {m_theme, "second leaf"}};
        const QByteArray content = m_window->sideFiles.emergencyContent(m_window->dataFileBytes());
        QVERIFY(checkCrcBytes(content, nullptr));
        // The search is for capitals, which the texts have and the branch name "Secret" has not.
        // The name may therefore stay readable.
        QVERIFY(!content.contains("SECRET"));
        const QStringList themes = topLevelThemes(content);
        QCOMPARE(themes.size(), 4);
        // A leaf's text is added as a theme of its own and does not replace the text of the theme
        // it belongs to.
        QCOMPARE(themes.at(0), QString("Theme:first text"));
        QVERIFY(themes.at(1).startsWith("Secret:"));
        // A space is put before the line that begins like a tag, so that loading takes it as text.
        QCOMPARE(themes.at(2), QString("Leaf:leaf # text\n <!--1-->looks like a tag"));
        QCOMPARE(themes.at(3), QString("Leaf:second leaf"));
    }

    void crashSave()
    {
        m_window->sideFiles.choose(m_path);
        m_window->edit(m_theme, "changed before the crash");
        m_window->leaves = {{m_theme, "leaf text"}};
        // The copy is prepared after the edit and the leaf are in place, and the saved file must
        // show both.
        m_window->sideFiles.prepareCrashSave();
        // A second live window shows that one call serves all windows, and that an unchanged one
        // adds neither a file nor a line in the report.
        SafetyWindow unchanged;
        unchanged.add("Other", "as saved");
        const QString otherPath = m_dir.filePath("other.qmr");
        unchanged.bindToSavedFile(otherPath);
        unchanged.sideFiles.choose(otherPath);
        const QString emergency = m_window->sideFiles.emergencyPath();

        CrashSave::saveAllOnCrash();
        const QByteArray saved = readAll(emergency);
        QVERIFY(checkCrcBytes(saved, nullptr));
        QCOMPARE(topLevelThemes(saved), (QStringList{"Theme:changed before the crash", "Leaf:leaf text"}));
        // An unchanged document has nothing to give: its empty file goes.
        QCOMPARE(filesIn(m_dir.path()), (QStringList{"notes.qmr", "notes.qmr.autosave1", "notes.qmr1", "other.qmr",
                                                      "other.qmr.autosave1"}));
        const QString report = CrashSave::takeReport();
        QVERIFY(report.contains("window of notes.qmr"));
        QVERIFY(report.contains(QString("It save data to file \"%1\"").arg(emergency)));
        QVERIFY(report.contains("Correct saving"));
        QVERIFY(!report.contains("other.qmr"));
        // Taking the report uses it up, so the user is not told twice of the same crash.
        QVERIFY(CrashSave::takeReport().isEmpty());
    }

    void sessionEnd()
    {
        m_window->sideFiles.choose(m_path);
        m_window->edit(m_theme, "autosaved");
        QVERIFY(m_window->sideFiles.autosave());
        m_window->edit(m_theme, "changed since");
        const QByteArray document = readAll(m_path);
        const QString emergency = m_window->sideFiles.emergencyPath();
        // The changes go to the emergency file, never to the document, which the user did not ask
        // to save. The autosave file is older than the emergency file by now and is removed.
        QVERIFY(m_window->sideFiles.saveForSessionEnd());
        QCOMPARE(readAll(m_path), document);
        QCOMPARE(topLevelThemes(readAll(emergency)), QStringList{"Theme:changed since"});
        QCOMPARE(permissionBits(emergency), 0600);
        QCOMPARE(filesIn(m_dir.path()), (QStringList{"notes.qmr", "notes.qmr1"}));
        QVERIFY(CrashSave::takeReport().contains(emergency));
        // No box is shown while the session ends. The report that names the file takes its place.
        QVERIFY(boxes().isEmpty());
        // The file is the user's now: a later run leaves it alone.
        m_window.reset();
        SafetyWindow next;
        next.sideFiles.choose(m_path);
        // Since notes.qmr1 is kept, the next window on the same document has to move on to number
        // 2.
        QCOMPARE(next.sideFiles.emergencyPath(), m_dir.filePath("notes.qmr2"));
        QVERIFY(QFileInfo::exists(emergency));
    }

    // An emergency save that fails is reported as failed, at the next
    // start; the document and the autosave file stay as they were.
    void emergencyFailures_data()
    {
        QTest::addColumn<bool>("sessionEnd");
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("left");
        // The two ways of saving leave different files on failure. Session end writes a temporary
        // file and renames it, so a failure leaves no emergency file. The crash save writes
        // straight into the notes.qmr1 that already exists, so that file remains and there is no
        // rename to fail.
        const QStringList withEmergency{"notes.qmr", "notes.qmr.autosave1", "notes.qmr1"};
        const QStringList withoutEmergency{"notes.qmr", "notes.qmr.autosave1"};
        QTest::newRow("session end, write") << true << QByteArray("WRITE") << "*/[0-9]*.txt" << withoutEmergency;
        QTest::newRow("session end, sync") << true << QByteArray("FSYNC") << "*/[0-9]*.txt" << withoutEmergency;
        QTest::newRow("session end, rename") << true << QByteArray("RENAME") << "*/notes.qmr1" << withoutEmergency;
        QTest::newRow("crash, write") << false << QByteArray("WRITE") << "*/notes.qmr1" << withEmergency;
        QTest::newRow("crash, sync") << false << QByteArray("FSYNC") << "*/notes.qmr1" << withEmergency;
    }
    void emergencyFailures()
    {
        QVERIFY2(QmrTest::faultShimLoaded(), "the test runs with the fault shim preloaded");
        QFETCH(bool, sessionEnd);
        QFETCH(QByteArray, call);
        QFETCH(QString, pattern);
        QFETCH(QStringList, left);
        m_window->sideFiles.choose(m_path);
        m_window->edit(m_theme, "autosaved changes");
        QVERIFY(m_window->sideFiles.autosave());
        m_window->edit(m_theme, "newest changes");
        // The crash rows need a copy prepared in advance; the session end rows run with it as
        // well.
        m_window->sideFiles.prepareCrashSave();
        const QString autosave = m_window->sideFiles.autosavePath();
        // The bytes of both files are taken before the fault, so the comparison afterwards shows
        // that a failing emergency save left them alone.
        const QByteArray document = readAll(m_path);
        const QByteArray autosaved = readAll(autosave);
        {
            InjectedFault fault(call, pattern);
            if (sessionEnd)
                QVERIFY(!m_window->sideFiles.saveForSessionEnd());
            else
                CrashSave::saveAllOnCrash();
        }
        QCOMPARE(readAll(m_path), document);
        QCOMPARE(readAll(autosave), autosaved);
        QCOMPARE(filesIn(m_dir.path()), left);
        const QString report = CrashSave::takeReport();
        QVERIFY2(report.contains("It save data with errors"), qPrintable(report));
        QVERIFY(!report.contains("Correct saving"));
        if (sessionEnd)
            QVERIFY2(report.contains(autosave), "the report names the autosave file that holds the changes");
        QVERIFY(boxes().isEmpty());
    }

private:
    // Declared before m_window and so destroyed after it, which keeps the folder in place as long
    // as a window may use it.
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<SafetyWindow> m_window;
    // Belongs to the document of m_window and is set by windowOnFile(), so it may be used from
    // init() until cleanup() and not beyond.
    QuillItem *m_theme = nullptr;
};

QMR_TEST_MAIN(TestSideFiles)
#include "tst_sidefiles.moc"
