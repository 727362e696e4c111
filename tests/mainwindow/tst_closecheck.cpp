/*
 * Checks what happens to a document, its side files and its timing when the window is asked to
 * close, or when the session ends. Each test gets a new SafetyWindow on a real file in a temporary
 * folder, with one open Leaf window. Answers are put into the presenter's queues before
 * canCloseDocument() runs, because the questions are answered during the call. Afterwards the
 * tests compare the shown boxes, the recorded close steps, the closing state of the gate and the
 * files left on disk. closeForSessionEnd() takes the other way out, which asks nothing.
 */
#include "qmrtest.h"

#include "crashsave.h"
#include "injectedfault.h"
#include "safetywindow.h"
#include "settingid.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using QmrTest::InjectedFault;
using namespace SafetyTest;

namespace {

// The values are queued as plain numbers in choiceAnswers, so they have to match the order of the
// buttons in the save question.
enum SaveQuestionButton { Yes = 0, No = 1, Cancel = 2 };

const QString timingQuestion = "Timing is currently worked. It will be stopped. Continue close document?";

const QList<QmrTest::ShownBox> &boxes()
{
    return QmrTest::env().presenter.boxes;
}

QStringList boxTexts()
{
    QStringList texts;
    for (const QmrTest::ShownBox &box : boxes())
        texts.append(box.text);
    return texts;
}

} // namespace

class TestCloseCheck : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath("notes.qmr");
        m_window = SafetyTest::windowOnFile(m_path, "saved text", &m_theme);
        // Ties the side files to the document. They lie beside it: notes.qmr1 is the emergency
        // file and notes.qmr.autosave1 the autosave file.
        m_window->sideFiles.choose(m_path);
        m_window->leaves = {{m_theme, "leaf"}};
        // The report gets a folder of its own, apart from the document and its side files, whose
        // names the tests compare as a full list.
        CrashSave::setReportPath(m_dir.filePath("report/emergency-save.log"));
    }
    void cleanup()
    {
        // The window goes first, while its files still exist. Taking the report keeps it from
        // reaching the next test. The folder is then emptied by removing it and made again under
        // the same path, because m_dir lives as long as the test object.
        m_window.reset();
        CrashSave::takeReport();
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void cases_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("timing");
        QTest::addColumn<QList<bool>>("yesNo");      // the timing question
        QTest::addColumn<QList<int>>("choices");     // the save question
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("timingStopped");
        QTest::addColumn<bool>("saved");
        // %1 is filled in by cases() with the path, or with nothing for an unnamed document.
        const QString save = "Current file \"%1\" was changed.Save?";
        QTest::newRow("unchanged, unnamed") << false << false << false << QList<bool>() << QList<int>() << true
                                            << QStringList() << false << false;
        QTest::newRow("unchanged") << true << false << false << QList<bool>() << QList<int>() << true
                                   << QStringList() << false << false;
        QTest::newRow("changed, not saved") << true << true << false << QList<bool>() << QList<int>{No} << true
                                            << QStringList{save} << false << false;
        QTest::newRow("changed, saved") << true << true << false << QList<bool>() << QList<int>{Yes} << true
                                        << QStringList{save} << false << true;
        QTest::newRow("changed, cancelled") << true << true << false << QList<bool>() << QList<int>{Cancel} << false
                                            << QStringList{save} << false << false;
        // Without a name, Yes leads to a save under a new name. When that is cancelled nothing is
        // saved, and the window has to stay.
        QTest::newRow("changed, save as cancelled")
            << false << true << false << QList<bool>() << QList<int>{Yes} << false << QStringList{save} << false
            << false;
        QTest::newRow("timing, stays") << true << false << true << QList<bool>{false} << QList<int>() << false
                                       << QStringList{timingQuestion} << false << false;
        QTest::newRow("timing, stopped") << true << false << true << QList<bool>{true} << QList<int>() << true
                                         << QStringList{timingQuestion} << true << false;
        // The timing question comes before the save question. A cancel at the second one does not
        // start the timing again.
        QTest::newRow("timing stopped, then cancelled")
            << true << true << true << QList<bool>{true} << QList<int>{Cancel} << false
            << QStringList{timingQuestion, save} << true << false;
    }
    void cases()
    {
        QFETCH(bool, named);
        QFETCH(bool, modified);
        QFETCH(bool, timing);
        QFETCH(QList<bool>, yesNo);
        QFETCH(QList<int>, choices);
        QFETCH(bool, closes);
        QFETCH(QStringList, asked);
        QFETCH(bool, timingStopped);
        QFETCH(bool, saved);
        if (!named) {
            // Both the document and the side files have to lose the name, since each of them was
            // given the path in init().
            m_window->file.setFile(QString(), false);
            m_window->sideFiles.choose(QString());
        }
        if (modified)
            m_window->edit(m_theme, "changed text");
        m_window->timingRuns = timing;
        for (bool answer : yesNo)
            QmrTest::env().presenter.yesNoAnswers.enqueue(answer);
        for (int answer : choices)
            QmrTest::env().presenter.choiceAnswers.enqueue(answer);
        // Taken before the check, so that the paths are those of the open document whatever a
        // close does to the side files.
        const QString emergency = m_window->sideFiles.emergencyPath();
        const QString autosave = m_window->sideFiles.autosavePath();

        QCOMPARE(m_window->closeCheck.canCloseDocument(), closes);
        QStringList expectedTexts;
        // The timing question has no %1, so arg() gives it back unchanged and both kinds of text
        // can go through the same line.
        for (const QString &text : asked)
            expectedTexts.append(text.arg(named ? m_path : QString()));
        QCOMPARE(boxTexts(), expectedTexts);
        QCOMPARE(m_window->sideFiles.gate().isClosing(), closes);
        // The Leaf windows close before any question; a refusal keeps what was done.
        QVERIFY(m_window->leaves.isEmpty());
        // Timing runs on only if it ran before and was not stopped: the row "timing, stays" gives
        // true, "timing, stopped" gives false.
        QCOMPARE(m_window->timingRuns, timing && !timingStopped);
        QCOMPARE(readAll(m_path).contains("changed text"), saved);
        // Both side files exist as long as the window stays, even for an unchanged document. A
        // close removes them, also when the user chose not to save.
        QCOMPARE(QFileInfo::exists(emergency), !closes);
        QCOMPARE(QFileInfo::exists(autosave), !closes);
        // The recent files depend on the name alone: a cancelled close of a named document leaves
        // an entry too.
        QCOMPARE(m_window->recents.isEmpty(), !named);
        // The find dialog is the last step, so it may close only once nothing can refuse any more.
        if (closes)
            QCOMPARE(m_window->closeSteps.last(), QString("find dialog"));
        else
            QVERIFY(!m_window->closeSteps.contains("find dialog"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("refusing");
        QTest::newRow("rename refuses") << "rename";
        QTest::newRow("a Leaf window refuses") << "Leaf window";
    }
    void refusals()
    {
        QFETCH(QString, refusing);
        m_window->edit(m_theme, "changed text");
        // Each row makes just one of the two steps refuse, so a failure points to that step.
        m_window->renameFinishes = refusing != "rename";
        m_window->leavesClose = refusing != "Leaf window";
        QVERIFY(!m_window->closeCheck.canCloseDocument());
        // The document is changed, yet no save question appears: both refusals come before it.
        QVERIFY(boxes().isEmpty());
        QVERIFY(!m_window->sideFiles.gate().isClosing());
        QVERIFY(QFileInfo::exists(m_window->sideFiles.emergencyPath()));
        // Usable as before: the autosave still runs.
        QVERIFY(m_window->sideFiles.autosave());
    }

    void refusedDuringAnAutosave()
    {
        m_window->edit(m_theme, "changed text");
        // Starts as true so that the test also fails if the hook is never called during the write.
        bool closed = true;
        m_window->whileWriting = [&] { closed = m_window->closeCheck.canCloseDocument(); };
        QVERIFY(m_window->sideFiles.autosave());
        QVERIFY(!closed);
        QVERIFY(boxes().isEmpty());
        QVERIFY(!m_window->sideFiles.gate().isClosing());
        // The check gets as far as the toolbars and stops before the rename step. The autosave it
        // interrupted still has to succeed.
        QVERIFY(m_window->closeSteps.contains("toolbars"));
        QVERIFY(!m_window->closeSteps.contains("rename"));
    }

    // A close that the window manager sends while a save writes asks
    // nothing and saves nothing: the save goes on and the window stays.
    void refusedDuringASave()
    {
        m_window->edit(m_theme, "changed text");
        bool closed = true;
        m_window->whileWriting = [&] {
            // If the save question were asked by mistake, this Yes would lead to a second save.
            // The empty box list and the single written name rule that out.
            QmrTest::env().presenter.choiceAnswers.enqueue(Yes);
            closed = m_window->closeCheck.canCloseDocument();
        };
        QCOMPARE(m_window->file.save(), DocumentFile::Outcome::Saved);
        QVERIFY(!closed);
        QVERIFY(boxes().isEmpty());
        // A running save refuses before the first step, unlike an autosave, which lets the
        // toolbars step pass.
        QVERIFY(m_window->closeSteps.isEmpty());
        QCOMPARE(m_window->writtenNames.size(), 1);
        QVERIFY(QFileInfo::exists(m_window->sideFiles.emergencyPath()));
        // Once the save is over, the same window can close.
        QVERIFY(m_window->closeCheck.canCloseDocument());
    }

    void refusedWhileBusy()
    {
        m_window->edit(m_theme, "changed text");
        m_window->busy = true;
        QVERIFY(!m_window->closeCheck.canCloseDocument());
        QVERIFY(boxes().isEmpty());
        // A busy window refuses before any step, so the Leaf windows and the toolbars are left
        // alone.
        QVERIFY(m_window->closeSteps.isEmpty());
    }

    // After a failed save the changes may live only in the autosave file:
    // closing without saving keeps it, and says where it is.
    void autosaveKeptAfterAFailedSave()
    {
        // The failing save depends on the preloaded shim, so without it the test stops here with a
        // clear message.
        QVERIFY2(QmrTest::faultShimLoaded(), "the test runs with the fault shim preloaded");
        m_window->edit(m_theme, "changed text");
        QVERIFY(m_window->sideFiles.autosave());
        const QString autosave = m_window->sideFiles.autosavePath();
        const QByteArray document = readAll(m_path);
        {
            // The fault lasts to the end of this block and covers both attempts to close. The
            // second can still succeed because No needs no save.
            InjectedFault fault("FSYNC", m_path + ".*");
            // Yes, and the save fails: the window stays.
            QmrTest::env().presenter.choiceAnswers.enqueue(Yes);
            QVERIFY(!m_window->closeCheck.canCloseDocument());
            // A failed save must leave the old document complete, byte for byte.
            QCOMPARE(readAll(m_path), document);
            QVERIFY(QFileInfo::exists(autosave));
            // No: the window closes, the autosave file stays.
            QmrTest::env().presenter.choiceAnswers.enqueue(No);
            QVERIFY(m_window->closeCheck.canCloseDocument());
        }
        // The emergency file is gone as after any other close. Only the autosave file is kept, in
        // contrast to the row "changed, not saved" above.
        QCOMPARE(filesIn(m_dir.path()), (QStringList{"notes.qmr", "notes.qmr.autosave1"}));
        QVERIFY(readAll(autosave).contains("changed text"));
        // The first attempt shows the save question and the error, the second the save question
        // again and then the notice with the path of the autosave file.
        QCOMPARE(boxes().size(), 4);
        QCOMPARE(boxes().at(1).text, QString("Error saving file %1.1").arg(m_path));
        QVERIFY(boxes().last().text.contains(autosave));
    }

    // A signal ends the session: nothing is asked, the document file stays
    // as it was, and the changes wait in the emergency file.
    void sessionEnd_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::newRow("changed") << true;
        QTest::newRow("unchanged") << false;
    }
    void sessionEnd()
    {
        QFETCH(bool, modified);
        if (modified)
            m_window->edit(m_theme, "changed text");
        // Running timing would bring up a question in the normal check. Here it must be stopped
        // without one.
        m_window->timingRuns = true;
        const QByteArray document = readAll(m_path);
        const QString emergency = m_window->sideFiles.emergencyPath();
        m_window->closeCheck.closeForSessionEnd();
        QVERIFY(boxes().isEmpty());
        QCOMPARE(readAll(m_path), document);
        QVERIFY(!m_window->timingRuns);
        QVERIFY(m_window->leaves.isEmpty());
        QVERIFY(m_window->sideFiles.gate().isClosing());
        // The emergency file stays only if there is something to rescue. An unchanged document
        // leaves nothing beside it.
        const QStringList left = modified ? QStringList{"notes.qmr", "notes.qmr1"} : QStringList{"notes.qmr"};
        QCOMPARE(filesIn(m_dir.path()), left);
        const QString report = CrashSave::takeReport();
        // The report names the emergency file exactly when that file was kept.
        QCOMPARE(report.contains(emergency), modified);
        if (!modified)
            return;
        const QByteArray saved = readAll(emergency);
        // The rescued file has to be complete, with a checksum that matches its content.
        QVERIFY(checkCrcBytes(saved, nullptr));
        QVERIFY(saved.contains("changed text"));
        // The text of the open Leaf window must be in the file too, so it has to be taken over
        // before the emergency file is written.
        QVERIFY(saved.contains("Leaf\nleaf"));
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<SafetyWindow> m_window;
    // Set by windowOnFile in every init(). It goes with the current m_window and must not be used
    // after cleanup() has reset that.
    QuillItem *m_theme = nullptr;
};

QMR_TEST_MAIN(TestCloseCheck)
#include "tst_closecheck.moc"
