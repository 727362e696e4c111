/*
 * Drives a DocumentFile through saves, loads, exports and the questions before a close, on real
 * files in a temporary folder, and checks the bytes on disk, the modified state, the boxes shown
 * and the files left behind. init() stores the bytes of a two-theme window as notes.qmr and then
 * edits the window, so memory and disk differ when a test starts. Answers are queued at the
 * presenter before the call that asks, and a failing system call lasts as long as its
 * InjectedFault object. The public members of SafetyWindow both steer a run (writerResult,
 * saveAsTarget, whileWriting) and count what happened in it.
 */
#include "qmrtest.h"

#include "datafiletesthelpers.h"
#include "injectedfault.h"
#include "replacingfile.h"
#include "safetywindow.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using QmrTest::InjectedFault;
using namespace SafetyTest;

namespace {

// The report kinds are held as plain int because they travel through int table columns and are
// compared with the int kind of a recorded box.
const int reportError = ReportCriticalKind;
const int reportWarning = ReportWarningKind;
// The kind expected on the box that asks about a damaged file. It sets a question with several
// buttons apart from the two report kinds above.
const int choiceBox = -2;

// Answers of the save question and of the question about a damaged file.
enum SaveQuestionButton { Yes = 0, No = 1, Cancel = 2 };
// The values are queued as answers, so they have to follow the order of the buttons. For the save
// question settleChanges() checks that order: Yes, No, Cancel, with escape at index 2.
enum DamagedFileButton { SaveAsButton = 0, ReplaceButton = 1, CancelButton = 2 };

} // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each test function, so a
// row cannot see the files or the window of the row before it.
class TestDocumentFile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Box counts in the tests start from here; a box left over from an earlier row would break
        // the checks for exactly one box or none.
        QmrTest::env().clearRecords();
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("notes.qmr"));
        m_window = std::make_unique<SafetyWindow>();
        m_first = m_window->add(QStringLiteral("First"), QStringLiteral("first text"));
        m_window->add(QStringLiteral("Second"), QStringLiteral("second # text"));
        // Taken before the edit below. Tests compare the file with these bytes to prove that an
        // operation left the disk alone.
        m_oldBytes = m_window->dataFileBytes();
        writeFile(m_path, m_oldBytes);
        m_window->file.setFile(m_path, true);
        // The edit must follow the write: the file says "first text" and the window "edited text",
        // so a save that wrote nothing could not pass for a successful one.
        m_window->edit(m_first, QStringLiteral("edited text"));
    }
    void cleanup()
    {
        // The window goes first, while the file it is bound to still exists.
        m_window.reset();
        // m_dir lives as long as the test object, so its folder is emptied by removing it and
        // making it again under the same path.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void saveReplacesTheFile()
    {
        QCOMPARE(m_window->file.save(), DocumentFile::Outcome::Saved);
        const QByteArray saved = readAll(m_path);
        // The window is serialised again after the save, so this compares the whole file, CRC line
        // included, with what the edited document should give.
        QCOMPARE(saved, m_window->dataFileBytes());
        QVERIFY(checkCrcBytes(saved, nullptr));
        QCOMPARE(m_window->state, 0);
        // The editor is stored before anything and again after the backup.
        QCOMPARE(m_window->stores, 2);
        // One flush against two stores: the second store, after the backup, does not flush the
        // leaf again.
        QCOMPARE(m_window->leafFlushes, 1);
        QCOMPARE(m_window->backups, 1);
        QCOMPARE(m_window->recents, QStringList{m_path});
        QCOMPARE(m_window->writes, QStringList{"saved"});
        // The writer reports under the temporary file's name.
        QCOMPARE(m_window->writtenNames, QStringList{m_path + ".1"});
        // The exact listing shows that notes.qmr.1 was renamed over the target and not copied,
        // which would have left it behind.
        QCOMPARE(filesIn(m_dir.path()), QStringList{"notes.qmr"});
        QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
        QVERIFY(!m_window->busy);
    }

    // Whatever step fails, the old file keeps its bytes, the document stays
    // modified, the report names the failure and no temporary file stays.
    void saveFailures_data()
    {
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<int>("writerResult");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("report");
        // The first numbered candidate is free in a folder that holds just notes.qmr, so reports
        // about the temporary file have to name ".1".
        const QString temporary = m_dir.filePath("notes.qmr.1");
        const QString path = m_dir.filePath("notes.qmr");
        // The pattern with a dot and star after the name hits the temporary file and spares
        // notes.qmr itself. An error while creating or filling the temporary file is reported
        // under the temporary name.
        QTest::newRow("temporary file not created")
            << QByteArray("OPEN") << "*/notes.qmr.*" << qint64(0) << int(WriteDone) << reportError
            << QString("Cannot open file \"%1\" for write").arg(temporary);
        QTest::newRow("first write") << QByteArray("WRITE") << "*/notes.qmr.*" << qint64(0) << int(WriteDone)
                                     << reportError << QString("Error saving file %1").arg(temporary);
        // With 0 the very first write fails; with 100 the failure comes once part of the file is
        // out, so a partly filled temporary file has to be removed too.
        QTest::newRow("disk full half way") << QByteArray("WRITE") << "*/notes.qmr.*" << qint64(100) << int(WriteDone)
                                            << reportError << QString("Error saving file %1").arg(temporary);
        QTest::newRow("sync") << QByteArray("FSYNC") << "*/notes.qmr.*" << qint64(0) << int(WriteDone) << reportError
                              << QString("Error saving file %1").arg(temporary);
        // The rename is matched by its target, hence the pattern without a number. By then the
        // temporary file is complete, and the report is a warning that names the document's own
        // path.
        QTest::newRow("rename") << QByteArray("RENAME") << "*/notes.qmr" << qint64(0) << int(WriteDone)
                                << reportWarning
                                << QString("Error saving file %1. Cannot rename temporary file").arg(path);
        // An empty call means that no system call is made to fail. The failure comes from the
        // writer's result, which the test sets on the window.
        QTest::newRow("writer failed") << QByteArray() << QString() << qint64(0) << int(WriteErrorBit) << reportError
                                       << QString("Error saving file %1").arg(temporary);
        QTest::newRow("writer lost data")
            << QByteArray() << QString() << qint64(0) << int(WriteDataLost) << reportWarning
            << QString("File %1 save with error.\nAutosave file contain last valid copy of data.\nProgram will delete "
                       "autosave file when terminate.")
                   .arg(temporary);
    }
    void saveFailures()
    {
        QFETCH(QByteArray, call);
        QFETCH(QString, pattern);
        QFETCH(qint64, after);
        QFETCH(int, writerResult);
        QFETCH(int, kind);
        QFETCH(QString, report);
        // Without the preloaded shim the fault would not strike and the save would succeed, so
        // this stops with the real reason instead of a puzzling mismatch further down.
        if (!call.isEmpty())
            QVERIFY2(QmrTest::faultShimLoaded(), "the test runs with the fault shim preloaded");
        m_window->writerResult = writerResult;
        // Starts as the opposite of what is expected, so the comparison below holds only if save()
        // really returned Failed.
        DocumentFile::Outcome outcome = DocumentFile::Outcome::Saved;
        {
            // The fault must end with this block: the checks below open and list the same files
            // and need working system calls.
            std::unique_ptr<InjectedFault> fault;
            if (!call.isEmpty())
                fault = std::make_unique<InjectedFault>(call, pattern, after);
            outcome = m_window->file.save();
        }
        QCOMPARE(outcome, DocumentFile::Outcome::Failed);
        QCOMPARE(readAll(m_path), m_oldBytes);
        // The state has to remain 1, or a later close would drop the edit without asking.
        QCOMPARE(m_window->state, 1);
        QCOMPARE(m_window->writes, QStringList{"failed"});
        QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
        QCOMPARE(QmrTest::env().presenter.boxes.first().kind, kind);
        QCOMPARE(QmrTest::env().presenter.boxes.first().text, report);
        QCOMPARE(filesIn(m_dir.path()), QStringList{"notes.qmr"});
        QVERIFY(!m_window->busy);
    }

    // With each numbered candidate taken, the save has to give up instead of writing over a file
    // that belongs to someone else.
    void noFreeTemporaryName()
    {
        // Counts from 1 up to and including numberedCandidates. The report below names ".99", the
        // last name tried, so a change of that constant changes the expected text as well.
        for (int n = 1; n <= ReplacingFile::numberedCandidates; ++n)
            writeFile(m_path + QLatin1Char('.') + QString::number(n), "someone's");
        QCOMPARE(m_window->file.save(), DocumentFile::Outcome::Failed);
        QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
        QCOMPARE(QmrTest::env().presenter.boxes.first().text,
                 QString("Cannot open file \"%1.99\" for write").arg(m_path));
        QCOMPARE(readAll(m_path), m_oldBytes);
        QCOMPARE(readAll(m_path + ".99"), QByteArray("someone's"));
        // No backup was made, so the temporary file is opened before the backup step and a save
        // that cannot start has no side effect there.
        QCOMPARE(m_window->backups, 0);
    }

    // Two reasons to ask for a name: the document has no path at all, or it has one but its text
    // is marked as foreign, so a plain save must not turn that file into a data file.
    void noFileOfItsOwnAsksForAName_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("foreign");
        QTest::newRow("unnamed") << false << false;
        QTest::newRow("any text") << true << true;
    }
    void noFileOfItsOwnAsksForAName()
    {
        QFETCH(bool, named);
        QFETCH(bool, foreign);
        m_window->file.setFile(named ? m_path : QString(), named);
        m_window->file.setForeignText(foreign);
        // saveAsTarget is still unset, which stands for a cancelled save as. The state checked
        // below must stay 1, since nothing was written.
        QCOMPARE(m_window->file.save(), DocumentFile::Outcome::Cancelled);
        QCOMPARE(m_window->saveAsRuns, 1);
        QCOMPARE(readAll(m_path), m_oldBytes);
        QCOMPARE(m_window->state, 1);

        // The same save with a name given: the document moves to the new path and loses its
        // foreign mark, while the old file keeps its bytes.
        m_window->saveAsTarget = m_dir.filePath("other.qmr");
        QCOMPARE(m_window->file.save(), DocumentFile::Outcome::Saved);
        QCOMPARE(m_window->file.path(), m_window->saveAsTarget);
        QVERIFY(!m_window->file.isForeignText());
        QCOMPARE(readAll(m_path), m_oldBytes);
        QCOMPARE(readAll(m_window->saveAsTarget), m_window->dataFileBytes());
    }

    // A file that did not load completely is not overwritten by a plain save
    // without asking: the tree in memory may lack what could not be read.
    void damagedFileIsNotOverwrittenWithoutAsking_data()
    {
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<int>("saveAsRuns");
        QTest::addColumn<bool>("crcFromLoad");
        // Two sources of the CRC, three kinds of damage and three answers give 18 rows. The source
        // is varied because the verdict on the file must be the same whether the load passes its
        // CRC on or the file is read again.
        for (const bool fromLoad : {false, true}) {
            const char *source = fromLoad ? "the load's CRC" : "the file read again";
            for (const char *damage : {"wrong CRC", "CRC line cut off", "load failed"}) {
                QTest::addRow("%s, cancelled, %s", damage, source)
                    << QByteArray(damage) << int(CancelButton) << false << 0 << fromLoad;
                // Save as runs once but has no target here, so it ends without a write: the file
                // stays and the window still counts as loaded with errors.
                QTest::addRow("%s, save as, %s", damage, source)
                    << QByteArray(damage) << int(SaveAsButton) << false << 1 << fromLoad;
                QTest::addRow("%s, replaced, %s", damage, source)
                    << QByteArray(damage) << int(ReplaceButton) << true << 0 << fromLoad;
            }
        }
    }
    void damagedFileIsNotOverwrittenWithoutAsking()
    {
        QFETCH(QByteArray, damage);
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        QFETCH(int, saveAsRuns);
        QFETCH(bool, crcFromLoad);
        // Each damage starts from sound bytes. The first changes letters but not the length, the
        // second cuts exactly the CRC line, and the third leaves a header with no theme after it.
        QByteArray bytes = m_oldBytes;
        if (damage == "wrong CRC")
            bytes.replace("first text", "first TEXT");
        else if (damage == "CRC line cut off")
            bytes.chop(crcLineLength);
        else
            bytes = "<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\nno theme follows";
        writeFile(m_path, bytes);
        // A window of its own, because the document has to come from the load and not from the
        // themes that init() added.
        SafetyWindow window;
        window.crcFromLoad = crcFromLoad;
        window.file.load(m_path, 0, true);
        QVERIFY(window.file.loadedWithErrors());
        QCOMPARE(window.file.path(), m_path);
        // Nothing was edited since the load, so the modified state is set by hand.
        window.setModifiedState(1);
        // Loading a damaged file shows a report of its own. It is cleared so that the single box
        // counted below is the question asked by the save.
        QmrTest::env().clearRecords();
        QmrTest::env().presenter.choiceAnswers.enqueue(answer);
        window.file.save();
        QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
        QCOMPARE(QmrTest::env().presenter.boxes.first().kind, choiceBox);
        QVERIFY(QmrTest::env().presenter.boxes.first().text.contains(m_path));
        QCOMPARE(window.saveAsRuns, saveAsRuns);
        // One comparison serves both directions: for a cancelled row the bytes must be equal, for
        // a replaced row they must differ.
        QCOMPARE(readAll(m_path) == bytes, !replaced);
        QCOMPARE(window.file.loadedWithErrors(), !replaced);
        if (!replaced)
            return;
        // Once replaced, the file is the document's like any other.
        window.setModifiedState(1);
        QmrTest::env().clearRecords();
        QCOMPARE(window.file.save(), DocumentFile::Outcome::Saved);
        QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    }

    void soundFileSavesWithoutAsking_data()
    {
        QTest::addColumn<bool>("crcFromLoad");
        QTest::newRow("the file read again") << false;
        QTest::newRow("the load's CRC") << true;
    }
    // The counterpart of the damaged rows: a file whose CRC fits must not bring up the question,
    // from whichever source the CRC is taken.
    void soundFileSavesWithoutAsking()
    {
        QFETCH(bool, crcFromLoad);
        SafetyWindow window;
        window.crcFromLoad = crcFromLoad;
        QCOMPARE(window.file.load(m_path, 0, true), int(Loaded));
        QVERIFY(!window.file.loadedWithErrors());
        // The load marks the window busy while it fills the document, which is what makes a save
        // during that time refusable.
        QVERIFY(window.loadedWhileBusy);
        window.setModifiedState(1);
        QmrTest::env().clearRecords();
        QCOMPARE(window.file.save(), DocumentFile::Outcome::Saved);
        QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    }

    // Files that cannot be read, are damaged or name a character set the
    // system does not know: the reader's message, and the file on disk as it was.
    void filesThatDoNotLoadStayUntouched_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("named");
        // A null byte array means "use the sound bytes", here with an open that fails. The next
        // row passes an empty but not null array, which means a file of zero length.
        QTest::newRow("cannot be read") << QByteArray() << QByteArray("OPEN") << int(LoadNothingRead)
                                        << "Cannot open file \"%1\"" << false;
        QTest::newRow("empty") << QByteArray("") << QByteArray() << int(LoadNothingRead)
                               << "Error reading file \"%1\"" << false;
        QTest::newRow("wrong CRC") << QByteArray("tampered") << QByteArray() << int(Loaded)
                                   << "The file \"%1\" is damaged or edited outside of Quillmere ver. 2.3 or later."
                                   << true;
        QTest::newRow("unknown character set")
            << QByteArray("<!--|FormatVersion=15-->\n<!--|DataLocale=\"No-Such-Set-9\"-->\n<!--0-->\n<!--1-->A\nx")
            << QByteArray() << int(LoadNothingRead) << QString() << false;
    }
    void filesThatDoNotLoadStayUntouched()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, fault);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(bool, named);
        // "tampered" is a marker and not file content. It stands for the sound bytes with one word
        // changed, so the CRC line no longer fits.
        if (bytes == "tampered") {
            bytes = m_oldBytes;
            // isNull() and not isEmpty() decides here: QByteArray("") is empty without being null,
            // so the row "empty" skips this branch and writes a file of length zero.
            bytes.replace("second", "SECOND");
        } else if (bytes.isNull()) {
            bytes = m_oldBytes;
        }
        writeFile(m_path, bytes);
        // The time is kept as well as the bytes, because a rewrite with equal content would
        // otherwise go unnoticed.
        const QDateTime modified = QFileInfo(m_path).lastModified();
        DataFileTest::CodecAnswers codecs;
        SafetyWindow window;
        QmrTest::env().clearRecords();
        int loaded = 0;
        {
            // The injected open failure covers the load alone; the final checks have to open the
            // same path.
            std::unique_ptr<InjectedFault> injected;
            if (!fault.isEmpty()) {
                QVERIFY2(QmrTest::faultShimLoaded(), "the test runs with the fault shim preloaded");
                injected = std::make_unique<InjectedFault>(fault, m_path);
            }
            loaded = window.file.load(m_path, 0, true);
        }
        QCOMPARE(loaded, result);
        if (message.isEmpty()) {
            // The character set is asked for; no answer is no load.
            QCOMPARE(codecs.asked.size(), 1);
        } else {
            QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
            QCOMPARE(QmrTest::env().presenter.boxes.first().text, message.arg(m_path));
        }
        // Only a load that gave a document binds the window to the path. After the others the path
        // is empty, so the save below has no file of its own to write.
        QCOMPARE(window.file.path(), named ? m_path : QString());
        QCOMPARE(window.file.loadedWithErrors(), named);
        // Whatever is done next with the window, the file stays as it was.
        window.setModifiedState(1);
        // No answer is queued. For the wrong CRC the path is still set, so it is the question
        // about the damaged file that has to hold this save back.
        window.file.save();
        QCOMPARE(readAll(m_path), bytes);
        QCOMPARE(QFileInfo(m_path).lastModified(), modified);
        QCOMPARE(filesIn(m_dir.path()), QStringList{"notes.qmr"});
    }

    // Before a reopen or a close replaces the document: true means it may go on.
    void settleChanges_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("saved");
        // An answer of -1 queues nothing, since an unchanged document must not ask. A "No" below
        // goes on without a save, so goesOn and saved are separate columns.
        QTest::newRow("unchanged") << 0 << -1 << QByteArray() << true << true << false;
        QTest::newRow("not saved") << 1 << int(No) << QByteArray() << true << true << false;
        QTest::newRow("cancelled") << 1 << int(Cancel) << QByteArray() << true << false << false;
        QTest::newRow("saved") << 1 << int(Yes) << QByteArray() << true << true << true;
        QTest::newRow("autosaved, saved") << 2 << int(Yes) << QByteArray() << true << true << true;
        // A Yes is not enough to go on: if the save then fails or its save as is cancelled, the
        // changes exist only in memory and the document must not be replaced.
        QTest::newRow("save failed") << 1 << int(Yes) << QByteArray("RENAME") << true << false << false;
        QTest::newRow("save as cancelled") << 1 << int(Yes) << QByteArray() << false << false << false;
    }
    void settleChanges()
    {
        QFETCH(int, state);
        QFETCH(int, answer);
        QFETCH(QByteArray, fault);
        QFETCH(bool, named);
        QFETCH(bool, goesOn);
        QFETCH(bool, saved);
        if (!named)
            m_window->file.setFile(QString(), false);
        m_window->setModifiedState(state);
        if (answer >= 0)
            QmrTest::env().presenter.choiceAnswers.enqueue(answer);
        bool settled = false;
        {
            std::unique_ptr<InjectedFault> injected;
            if (!fault.isEmpty()) {
                QVERIFY2(QmrTest::faultShimLoaded(), "the test runs with the fault shim preloaded");
                injected = std::make_unique<InjectedFault>(fault, m_path);
            }
            settled = m_window->file.settleChanges();
        }
        QCOMPARE(settled, goesOn);
        const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
        if (state == 0) {
            QVERIFY(boxes.isEmpty());
        } else {
            // The question is taken as the first box and the boxes are not counted, because a
            // failed save adds its report after it.
            QCOMPARE(boxes.first().title, QString("Warning"));
            QCOMPARE(boxes.first().text, QString("Current file \"%1\" was changed.Save?").arg(named ? m_path : ""));
            QCOMPARE(boxes.first().buttons, (QStringList{"Yes", "No", "Cancel"}));
            QCOMPARE(boxes.first().escapeIndex, int(Cancel));
        }
        QCOMPARE(readAll(m_path) == m_oldBytes, !saved);
        // After "No" the result is true, yet the state stays 1: settleChanges() lets the caller go
        // on but does not pretend that the changes were stored.
        QCOMPARE(m_window->state == 0, saved || state == 0);
    }

    // Nothing writes the document while a write of it runs: not a save that
    // a close lets through, not a save as, not a load.
    void noSecondWriteWhileOneRuns()
    {
        // One variable carries the verdict on both inner attempts. It starts as Saved, and a
        // writeTo() that is not refused sets it back to Saved, so only two refusals leave Refused.
        DocumentFile::Outcome inner = DocumentFile::Outcome::Saved;
        bool busyMeanwhile = false;
        // The hook runs inside the outer save() below, so the locals it holds by reference are
        // still alive when it is called.
        m_window->whileWriting = [this, &inner, &busyMeanwhile] {
            busyMeanwhile = m_window->file.isBusy() && m_window->busy;
            // Modified again and with a Yes waiting, the inner save has no other reason to stop
            // than the write that is running.
            m_window->setModifiedState(1);
            QmrTest::env().presenter.choiceAnswers.enqueue(Yes);
            inner = m_window->file.save();
            DocumentFile::WriteRequest request;
            if (m_window->file.writeTo(m_dir.filePath("copy.qmr"), request) != DocumentFile::Outcome::Refused)
                inner = DocumentFile::Outcome::Saved;
        };
        QCOMPARE(m_window->file.save(), DocumentFile::Outcome::Saved);
        QVERIFY(busyMeanwhile);
        QCOMPARE(inner, DocumentFile::Outcome::Refused);
        QCOMPARE(m_window->writtenNames.size(), 1);
        QVERIFY(!QFileInfo::exists(m_dir.filePath("copy.qmr")));
        QVERIFY(!m_window->file.isBusy());
    }

    // Here the window itself is busy with no write running. The store count of 0 shows that the
    // refusal comes before the editor's text is touched.
    void busyWindowRefusesSaves()
    {
        m_window->busy = true;
        QCOMPARE(m_window->file.save(), DocumentFile::Outcome::Refused);
        QCOMPARE(readAll(m_path), m_oldBytes);
        QCOMPARE(m_window->stores, 0);
    }

    // A document named relative to the current folder stays the file it
    // was, wherever the current folder goes afterwards.
    void relativeNameStaysTheSameFile()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath("docs")));
        const QString real = m_dir.filePath("docs/notes.qmr");
        writeFile(real, m_oldBytes);
        const QString before = QDir::currentPath();
        // The current folder matters twice: the name is given while it is m_dir, then it moves
        // into docs. Resolved only at the save, "docs/notes.qmr" would mean docs/docs/notes.qmr,
        // which the last check rules out.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        m_window->file.setFile(QStringLiteral("docs/notes.qmr"), true);
        QVERIFY(QDir::setCurrent(m_dir.filePath("docs")));
        const DocumentFile::Outcome outcome = m_window->file.save();
        // Restored before the comparisons, since a failed QCOMPARE returns at once and would leave
        // the process in a folder that cleanup() removes.
        QDir::setCurrent(before);
        QCOMPARE(outcome, DocumentFile::Outcome::Saved);
        QCOMPARE(m_window->file.path(), real);
        QCOMPARE(m_window->file.displayName(), QString("notes.qmr"));
        QCOMPARE(readAll(real), m_window->dataFileBytes());
        QVERIFY(!QFileInfo::exists(m_dir.filePath("docs/docs")));
    }

    // writeTo() shares the way through a temporary file with save() but must not adopt the target:
    // path, modified state and the record of finished saves stay as they were.
    void exportsLeaveTheWindowAsItWas()
    {
        const QString page = m_dir.filePath("page.htm");
        DocumentFile::WriteRequest request;
        request.flags = WriteHtml;
        request.appendCrc = false;
        QCOMPARE(m_window->file.writeTo(page, request), DocumentFile::Outcome::Saved);
        QVERIFY(readAll(page).contains("edited text"));
        QCOMPARE(m_window->file.path(), m_path);
        QCOMPARE(m_window->state, 1);
        QVERIFY(m_window->writes.isEmpty());
        QCOMPARE(filesIn(m_dir.path()), (QStringList{"notes.qmr", "page.htm"}));
    }

    // The question about marked themes comes once the temporary file
    // exists; a No writes nothing and leaves nothing behind.
    void declinedWriteLeavesNothing()
    {
        const QString branch = m_dir.filePath("branch.qmr");
        DocumentFile::WriteRequest request;
        request.flags = WriteBranch;
        bool temporaryExisted = false;
        // beforeWrite runs between the creation of the temporary file and the writer. Returning
        // false gives Cancelled, and the temporary file has to go again.
        request.beforeWrite = [&] {
            temporaryExisted = QFileInfo::exists(branch + ".1");
            return false;
        };
        QCOMPARE(m_window->file.writeTo(branch, request), DocumentFile::Outcome::Cancelled);
        QVERIFY(temporaryExisted);
        QCOMPARE(filesIn(m_dir.path()), QStringList{"notes.qmr"});
        QVERIFY(m_window->writtenNames.isEmpty());
    }

    // An export reports a failed rename with the plain text and the target's name, unlike save(),
    // whose report adds the sentence about renaming. An existing page must survive it.
    void exportRenameFailureNamesTheTarget()
    {
        QVERIFY2(QmrTest::faultShimLoaded(), "the test runs with the fault shim preloaded");
        const QString page = m_dir.filePath("page.htm");
        writeFile(page, "old page");
        DocumentFile::WriteRequest request;
        request.flags = WriteHtml;
        request.appendCrc = false;
        DocumentFile::Outcome outcome = DocumentFile::Outcome::Saved;
        {
            InjectedFault fault("RENAME", page);
            outcome = m_window->file.writeTo(page, request);
        }
        QCOMPARE(outcome, DocumentFile::Outcome::Failed);
        QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
        QCOMPARE(QmrTest::env().presenter.boxes.first().text, QString("Error saving file %1").arg(page));
        QCOMPARE(readAll(page), QByteArray("old page"));
        QCOMPARE(filesIn(m_dir.path()), (QStringList{"notes.qmr", "page.htm"}));
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    // Held by pointer so that init() can build a new window for each row and cleanup() can destroy
    // it before the folder goes.
    std::unique_ptr<SafetyWindow> m_window;
    // A theme in the document of m_window, set anew by init() together with the window.
    QuillItem *m_first = nullptr;
    QByteArray m_oldBytes;
};

QMR_TEST_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
