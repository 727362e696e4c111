// The crash save and the end of a session by a signal, in a separate process
// that is crashed or signalled for real.

#include "qmrtest.h"

#include "datafiletesthelpers.h"
#include "hostprocess.h"
#include "safetywindow.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>

using namespace SafetyTest;

namespace {

// What a crashed host must have ended by.
const int crashTimeoutMs = 10000;

} // namespace

class TestCrashSave : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath("notes.qmr");
        QuillData::setPasswordQuestion([](bool, const QString &, QWidget *) { return QStringLiteral("pw"); });
        SafetyWindow window;
        window.add("Theme", "saved text");
        QuillItem *secret = window.add("Secret", "SECRET-ROOT");
        window.add("Inner", "SECRET-INNER", secret);
        window.doc->menuEncryptDecriptCurrent(secret);
        window.bindToSavedFile(m_path);
        QuillData::setPasswordQuestion(nullptr);
        m_saved = readAll(m_path);
        QVERIFY(!m_saved.contains("SECRET"));
    }
    void cleanup()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // A crash writes the prepared copy, bounded in time, with nothing of the
    // opened encrypted branch in the open; the next start is told where it is.
    void crash_data()
    {
        QTest::addColumn<int>("sent");  // 0: the host crashes by itself
        QTest::addColumn<QString>("crash");
        QTest::addColumn<int>("endedBy");
        QTest::newRow("SIGSEGV sent") << int(SIGSEGV) << QString() << int(SIGSEGV);
        QTest::newRow("SIGBUS sent") << int(SIGBUS) << QString() << int(SIGBUS);
        QTest::newRow("a fault of the program") << 0 << "fault" << int(SIGSEGV);
        QTest::newRow("an abort") << 0 << "abort" << int(SIGABRT);
    }
    void crash()
    {
        QFETCH(int, sent);
        QFETCH(QString, crash);
        QFETCH(int, endedBy);
        HostProcess host(m_dir.path());
        QProcessEnvironment extra;
        extra.insert("QMR_HOST_CRASH", crash);
        // A sanitizer reports the fault itself otherwise, and takes its time.
        extra.insert("ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_abort=0:detect_leaks=0");
        host.start("crash", {m_path}, extra);
        const QByteArray ready = host.waitForLine("ready ");
        QVERIFY2(!ready.isEmpty(), host.output.constData());
        const QString emergency = QFile::decodeName(ready.mid(6));
        QElapsedTimer ending;
        ending.start();
        if (sent)
            host.signal(sent);
        QVERIFY2(host.process.waitForFinished(crashTimeoutMs), "the crashed program ended within 10 seconds");
        QCOMPARE(host.process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(host.process.exitCode(), endedBy);

        const QByteArray saved = readAll(emergency);
        QVERIFY(checkCrcBytes(saved, nullptr));
        QVERIFY(saved.contains("changed before the crash"));
        QVERIFY(saved.contains("Leaf\nleaf text"));
        QVERIFY2(!saved.contains("SECRET"), "the encrypted branch is written closed, its Leaf text not at all");
        QCOMPARE(permissionBits(emergency), 0600);
        QCOMPARE(readAll(m_path), m_saved);

        // It loads, and the branch opens with its password to the edited text.
        DataFileTest::Document loaded(DataFileTest::Kind::WithSettings);
        QCOMPARE(DataFileTest::loadBytes(*loaded, saved, "emergency.qmr", 0, loaded->root(), true), int(Loaded));
        QCOMPARE(topLevelTheme(*loaded, "Theme")->getText(QuillItem::colText), QString("changed before the crash"));
        QCOMPARE(topLevelTheme(*loaded, "Leaf")->getText(QuillItem::colText), QString("leaf text"));
        QuillItem *secret = topLevelTheme(*loaded, "Secret");
        QVERIFY(secret && secret->isCoded());
        QCOMPARE(loaded->decodeBranchWithPassword(secret, "pw"), int(QuillData::DecodeDone));
        QCOMPARE(secret->firstChild()->getText(QuillItem::colText), QString("SECRET-EDITED"));

        const QByteArray report = readAll(host.dataHome() + "/safetyhost/emergency-save.log");
        QVERIFY2(report.contains(QFile::encodeName(emergency)), report.constData());
        QVERIFY(report.contains("Correct saving"));
    }

    // SIGTERM, SIGINT and SIGHUP close the windows as a close does, without
    // a question, and never over the document: its changes go to the
    // emergency file, which the next start names.
    void sessionEndedBySignal_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void sessionEndedBySignal()
    {
        QFETCH(int, signalNumber);
        QString emergency;
        {
            HostProcess host(m_dir.path());
            QProcessEnvironment extra;
            extra.insert("QMR_HOST_EDIT", "changed before the signal");
            host.start(QByteArray(), {m_path}, extra);
            const QString ready = host.waitForLogLine("ready ");
            QVERIFY2(!ready.isEmpty(), qPrintable(host.logLines().join('\n')));
            emergency = ready.mid(6);
            host.signal(signalNumber);
            QVERIFY(host.process.waitForFinished(HostProcess::startTimeoutMs));
            QCOMPARE(host.process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(host.process.exitCode(), 0);
            // From the window's start on (the first start of a home asks
            // where to keep the settings): no question, no box.
            const QStringList log = host.logLines();
            QCOMPARE(log.mid(log.indexOf(ready)), (QStringList{ready, "ended " + m_path}));
        }
        QCOMPARE(readAll(m_path), m_saved);
        const QByteArray saved = readAll(emergency);
        QVERIFY(checkCrcBytes(saved, nullptr));
        QVERIFY(saved.contains("changed before the signal"));
        QCOMPARE(permissionBits(emergency), 0600);
        QFile::remove(m_dir.filePath("host.log"));

        // The next start names the file, once.
        HostProcess next(m_dir.path());
        const QString report = next.dataHome() + "/Quillmere/Quillmere4/emergency-save.log";
        QVERIFY(readAll(report).contains(QFile::encodeName(emergency)));
        next.start(QByteArray(), {});
        QVERIFY(!next.waitForLogLine("box Log for crash saving: ").isEmpty());
        const QString shown = next.logLines().join('\n');
        QVERIFY2(shown.contains(QString("It save data to file \"%1\"").arg(emergency)), qPrintable(shown));
        next.signal(SIGTERM);
        QVERIFY(next.process.waitForFinished(HostProcess::startTimeoutMs));
        QVERIFY(!QFileInfo::exists(report));
        QVERIFY(QFileInfo::exists(emergency));
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_saved;
};

QMR_TEST_MAIN(TestCrashSave)
#include "tst_crashsave.moc"
