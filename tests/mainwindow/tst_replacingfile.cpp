/*
 * Checks that a file is replaced as a whole: ReplacingFile writes to a temporary file beside the
 * target and renames it over the target at commit(). The calls run in the order open(), write() or
 * a WriteThroughBuffer ended by finish(), optionally setFileTimes(), then commit(). Each test
 * starts with a target that holds oldBytes in an otherwise empty folder, and mostly ends by
 * looking at the target's bytes and at what else lies in the folder. System call failures come
 * from InjectedFault, which acts while it is in scope, and remains of ended processes are staged
 * through the journal of LeftoverFiles.
 */
#include "qmrtest.h"

#include "checksums.h"
#include "filetesthelpers.h"
#include "injectedfault.h"
#include "leftoverfiles.h"
#include "replacingfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using QmrTest::InjectedFault;
using namespace SafetyTest;

// Lets a Step travel through the QVariant-based test table; it has to stand at global scope,
// before the first addColumn or QFETCH with that type.
Q_DECLARE_METATYPE(ReplacingFile::Step)

namespace {

// The two contents differ in length as well as text, 12 against 37 bytes, so a half-written target
// would match neither.
const QByteArray oldBytes = "old content\n";
const QByteArray newBytes = "new content, longer than the old one\n";

// Every file of the folder but the target.
QStringList othersThan(const QDir &folder, const QString &target)
{
    // By default hidden files are left out, and dangling links count as system files; both filters
    // are needed for such remains to show up.
    QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(target);
    return names;
}

// A process id that no process has.
const qint64 deadPid = 2147483647;

} // namespace

class TestReplacingFile : public QObject
{
    Q_OBJECT

private slots:
    // The target exists before every row; a test that wants none removes it itself.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_target = m_dir.filePath(QStringLiteral("notes.qmr"));
        writeFile(m_target, oldBytes);
    }
    // The folder itself is removed and made again under the same path, so m_dir stays usable and
    // files, links and changed modes do not reach the next test.
    void cleanup()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // The naming goes through the table as an int, because Step is the only enum declared as a
    // metatype here.
    void replacesTheTarget_data()
    {
        QTest::addColumn<int>("naming");
        QTest::newRow("numbered") << int(ReplacingFile::Naming::Numbered);
        QTest::newRow("random") << int(ReplacingFile::Naming::Random);
    }
    void replacesTheTarget()
    {
        QFETCH(int, naming);
        ReplacingFile file(m_target);
        QVERIFY(file.open(ReplacingFile::Naming(naming), ReplacingFile::Access::LikeTarget));
        const QString temporary = file.temporaryPath();
        QVERIFY(QFileInfo::exists(temporary));
        // With nothing but the target in the folder, number 1 is free. A random name can be
        // checked only by its form, eight digits and ".txt".
        if (naming == int(ReplacingFile::Naming::Numbered))
            QCOMPARE(temporary, m_target + QStringLiteral(".1"));
        else
            QVERIFY(QFileInfo(temporary).fileName().contains(QRegularExpression(QStringLiteral("^\\d{8}\\.txt$"))));
        QVERIFY(file.write(newBytes));
        // Until the commit the target keeps its old bytes.
        QCOMPARE(readAll(m_target), oldBytes);
        QVERIFY(file.commit());
        QCOMPARE(readAll(m_target), newBytes);
        // The rename used up the temporary file, so nothing but the target is left.
        QCOMPARE(othersThan(QDir(m_dir.path()), QStringLiteral("notes.qmr")), QStringList());
    }

    // Numbers 1 and 2 are taken, so 3 is chosen, and the two files in the way must keep their
    // content.
    void firstFreeNumber()
    {
        writeFile(m_target + QStringLiteral(".1"), "one");
        writeFile(m_target + QStringLiteral(".2"), "two");
        ReplacingFile file(m_target);
        QVERIFY(file.open(ReplacingFile::Naming::Numbered, ReplacingFile::Access::LikeTarget));
        QCOMPARE(file.temporaryPath(), m_target + QStringLiteral(".3"));
        QVERIFY(file.write(newBytes) && file.commit());
        QCOMPARE(readAll(m_target + QStringLiteral(".1")), QByteArray("one"));
        QCOMPARE(readAll(m_target + QStringLiteral(".2")), QByteArray("two"));
    }

    // With every candidate taken, open() fails in the Create step and temporaryPath() stays at the
    // last name tried, ".99". That file belongs to someone else, so it must not have been emptied.
    void noFreeNumber()
    {
        for (int n = 1; n <= ReplacingFile::numberedCandidates; ++n)
            writeFile(m_target + QLatin1Char('.') + QString::number(n), "taken");
        ReplacingFile file(m_target);
        QVERIFY(!file.open(ReplacingFile::Naming::Numbered, ReplacingFile::Access::LikeTarget));
        QCOMPARE(file.failedStep(), ReplacingFile::Step::Create);
        QCOMPARE(file.temporaryPath(), m_target + QStringLiteral(".99"));
        QCOMPARE(readAll(m_target + QStringLiteral(".99")), QByteArray("taken"));
    }

    // A name that exists in any form is taken: a link planted there never
    // gets the file it points to opened, let alone emptied.
    void plantedLinkIsNotFollowed()
    {
        const QString victim = m_dir.filePath(QStringLiteral("victim"));
        writeFile(victim, "precious");
        QVERIFY(QFile::link(victim, m_target + QStringLiteral(".1")));
        // This link dangles. A check with QFileInfo::exists() follows links and would call the
        // name free, so the name has to be claimed by a creation that fails on anything already
        // there.
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("nowhere")), m_target + QStringLiteral(".2")));
        ReplacingFile file(m_target);
        QVERIFY(file.open(ReplacingFile::Naming::Numbered, ReplacingFile::Access::LikeTarget));
        QCOMPARE(file.temporaryPath(), m_target + QStringLiteral(".3"));
        QVERIFY(file.write(newBytes) && file.commit());
        QCOMPARE(readAll(victim), QByteArray("precious"));
        // Creating through the dangling link would have made this file.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("nowhere"))));
    }

    void rollbackKeepsTheTarget()
    {
        {
            // The inner block ends the object's life before the checks, since it is the destructor
            // that has to remove the temporary file.
            ReplacingFile file(m_target);
            QVERIFY(file.open(ReplacingFile::Naming::Numbered, ReplacingFile::Access::LikeTarget));
            QVERIFY(file.write(newBytes));
            // Destroyed without a commit.
        }
        QCOMPARE(readAll(m_target), oldBytes);
        QCOMPARE(othersThan(QDir(m_dir.path()), QStringLiteral("notes.qmr")), QStringList());
    }

    void permissions_data()
    {
        QTest::addColumn<int>("targetMode");  // -1: no target yet
        QTest::addColumn<int>("access");
        QTest::addColumn<int>("expected");
        // The umask can be read only by setting it, so it is set to 0 and put back at once.
        const int mask = ::umask(0);
        ::umask(mode_t(mask));
        // Private gives 0600 whatever the target's mode was; LikeTarget takes over the mode of an
        // existing target.
        QTest::newRow("private") << 0644 << int(ReplacingFile::Access::Private) << 0600;
        QTest::newRow("private new file") << -1 << int(ReplacingFile::Access::Private) << 0600;
        QTest::newRow("like a private target") << 0600 << int(ReplacingFile::Access::LikeTarget) << 0600;
        // Under a umask of 022, plain creation with 0660 would give 0640, so the full mode must be
        // set apart from the creation.
        QTest::newRow("like a group target") << 0660 << int(ReplacingFile::Access::LikeTarget) << 0660;
        // Without a target to copy from, the usual rule for new files applies: a umask of 022
        // gives 0644.
        QTest::newRow("new file") << -1 << int(ReplacingFile::Access::LikeTarget) << (0666 & ~mask);
    }
    void permissions()
    {
        QFETCH(int, targetMode);
        QFETCH(int, access);
        QFETCH(int, expected);
        if (targetMode < 0)
            QVERIFY(QFile::remove(m_target));
        else
            QCOMPARE(::chmod(QFile::encodeName(m_target).constData(), mode_t(targetMode)), 0);
        ReplacingFile file(m_target);
        QVERIFY(file.open(ReplacingFile::Naming::Numbered, ReplacingFile::Access(access)));
        // Already while it is written.
        QCOMPARE(permissionBits(file.temporaryPath()), expected);
        QVERIFY(file.write(newBytes) && file.commit());
        QCOMPARE(permissionBits(m_target), expected);
    }

    // Renaming over the link's own path would turn the link into a plain file and leave the real
    // one with its old bytes. The link must stay a link while the file behind it changes.
    void linkTargetReplacesTheFileItPointsTo()
    {
        const QString link = m_dir.filePath(QStringLiteral("link.qmr"));
        QVERIFY(QFile::link(m_target, link));
        ReplacingFile file(link);
        QVERIFY(file.open(ReplacingFile::Naming::Numbered, ReplacingFile::Access::LikeTarget));
        QVERIFY(file.write(newBytes) && file.commit());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(m_target), newBytes);
    }

    void fileTimes()
    {
        // Three days back, so it can't be mistaken for the time of the write itself. The read time
        // differs by a minute, so swapped arguments would show.
        const QDateTime modified = QDateTime::currentDateTime().addDays(-3).addMSecs(-250);
        const QDateTime read = modified.addSecs(60);
        ReplacingFile file(m_target);
        QVERIFY(file.open(ReplacingFile::Naming::Random, ReplacingFile::Access::Private));
        QVERIFY(file.write(newBytes));
        // Comes after the write, because writing sets the modification time anew.
        QVERIFY(file.setFileTimes(read, modified));
        QVERIFY(file.commit());
        QCOMPARE(QFileInfo(m_target).lastModified(), modified);
        // The content is not read back in this test, as reading may move the access time.
        QCOMPARE(QFileInfo(m_target).lastRead(), read);
    }

    // What a writer writes into the buffer is what the file holds, however
    // it writes: in small pieces, in many large ones, or going back over
    // what it wrote.
    void writeThrough_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("summing");
        // The rows amount to 10 bytes, 4,000,000 in pieces of 100, 15,000,000 in pieces of
        // 3,000,000, 3,000,000 with the overwrite, and 40,000 without a sum.
        QTest::newRow("one small piece") << 1 << 10 << false << true;
        QTest::newRow("several megabytes in small pieces") << 40000 << 100 << false << true;
        QTest::newRow("large pieces") << 5 << 3000000 << false << true;
        QTest::newRow("going back over the start") << 3000 << 1000 << true << true;
        QTest::newRow("not summing, as for a text without CRC line") << 40 << 1000 << false << false;
    }
    void writeThrough()
    {
        QFETCH(int, pieces);
        QFETCH(int, pieceSize);
        QFETCH(bool, overwrite);
        QFETCH(bool, summing);
        ReplacingFile file(m_target);
        QVERIFY(file.open(ReplacingFile::Naming::Numbered, ReplacingFile::Access::LikeTarget));
        WriteThroughBuffer buffer(file, summing);
        // The letter changes with each piece, so lost or swapped neighbours would show in the
        // final comparison.
        for (int i = 0; i < pieces; ++i)
            QCOMPARE(buffer.write(QByteArray(pieceSize, char('a' + i % 26))), qint64(pieceSize));
        // The 13 characters replace bytes 5 to 17 of the first piece and leave the size alone.
        // Then "end" is appended, so the file must take both a change at its start and growth at
        // its end.
        if (overwrite) {
            QVERIFY(buffer.seek(5));
            buffer.write("written again");
            QVERIFY(buffer.seek(buffer.size()));
            buffer.write("end");
        }
        // The running CRC stands only for bytes that were all appended.
        quint32 crc = 0;
        QCOMPARE(buffer.checksumSoFar(&crc), summing && !overwrite);
        // The running sum must equal one computed in a single pass over the whole text.
        if (summing && !overwrite)
            QCOMPARE(crc, crc32(buffer.data().constData(), buffer.size()));
        // Must come before commit(): it completes the file, and its result tells whether all the
        // text got there.
        QVERIFY(buffer.finish());
        QVERIFY(file.commit());
        QCOMPARE(readAll(m_target), buffer.data());
    }

    void writeThroughFailure()
    {
        // Without the preloaded shim the injected fault would have no effect and the calls would
        // simply succeed.
        QVERIFY2(QmrTest::faultShimLoaded(), "the test runs with the fault shim preloaded");
        ReplacingFile file(m_target);
        QVERIFY(file.open(ReplacingFile::Naming::Numbered, ReplacingFile::Access::LikeTarget));
        bool finished = true;
        {
            // The limit of 1,500,000 bytes falls inside the second of the four pieces. The results
            // of the single writes are not looked at; finish() has to report the failure.
            InjectedFault fault("WRITE", "*/notes.qmr.*", 1500000);
            WriteThroughBuffer buffer(file);
            for (int i = 0; i < 4; ++i)
                buffer.write(QByteArray(1000000, 'x'));
            finished = buffer.finish();
            // The writer's text stays whole in memory.
            QCOMPARE(buffer.size(), qint64(4000000));
        }
        QVERIFY(!finished);
        QCOMPARE(file.failedStep(), ReplacingFile::Step::Write);
        QCOMPARE(readAll(m_target), oldBytes);
        // The file object is still alive here, so the temporary file was removed on the failure
        // itself and not by the destructor.
        QCOMPARE(othersThan(QDir(m_dir.path()), QStringLiteral("notes.qmr")), QStringList());
    }

    void failures_data()
    {
        // Each cell must have exactly its column's type. A bare literal is stored as a QString and
        // a plain 0 as an int, hence the explicit QByteArray and qint64.
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<ReplacingFile::Step>("step");
        QTest::addColumn<bool>("replaced");
        // The pattern chooses the path that fails: with ".*" at the end it matches the temporary
        // file, without it the target as the rename's destination.
        QTest::newRow("create") << QByteArray("OPEN") << "*/notes.qmr.*" << qint64(0) << ReplacingFile::Step::Create
                                << false;
        QTest::newRow("first write") << QByteArray("WRITE") << "*/notes.qmr.*" << qint64(0)
                                     << ReplacingFile::Step::Write << false;
        // Only 10 of the 37 new bytes fit, so the write stops partway.
        QTest::newRow("disk full after 10 bytes")
            << QByteArray("WRITE") << "*/notes.qmr.*" << qint64(10) << ReplacingFile::Step::Write << false;
        QTest::newRow("sync") << QByteArray("FSYNC") << "*/notes.qmr.*" << qint64(0) << ReplacingFile::Step::Sync
                              << false;
        QTest::newRow("rename") << QByteArray("RENAME") << "*/notes.qmr" << qint64(0) << ReplacingFile::Step::Rename
                                << false;
        // The file is in place by then; what is not sure is only the folder's entry.
        QTest::newRow("folder sync") << QByteArray("FSYNC") << m_dir.path() << qint64(0)
                                     << ReplacingFile::Step::SyncFolder << true;
    }
    void failures()
    {
        QVERIFY2(QmrTest::faultShimLoaded(), "the test runs with the fault shim preloaded");
        QFETCH(QByteArray, call);
        QFETCH(QString, pattern);
        QFETCH(qint64, after);
        QFETCH(ReplacingFile::Step, step);
        QFETCH(bool, replaced);
        ReplacingFile file(m_target);
        bool done = false;
        {
            // The fault ends with this block, so it can't disturb the checks that read the files.
            // The chain stops at the first call that fails, and failedStep() must name that step.
            InjectedFault fault(call, pattern, after);
            done = file.open(ReplacingFile::Naming::Numbered, ReplacingFile::Access::LikeTarget)
                   && file.write(newBytes) && file.commit();
        }
        QVERIFY(!done);
        QCOMPARE(file.failedStep(), step);
        QVERIFY(!file.errorString().isEmpty());
        // After a failed folder sync the rename has already happened, so the new bytes stay
        // although commit() reports failure.
        QCOMPARE(readAll(m_target), replaced ? newBytes : oldBytes);
        QCOMPARE(othersThan(QDir(m_dir.path()), QStringLiteral("notes.qmr")), QStringList());
    }

    // A dead run's temporary file or empty side file may go, but a side file with data has to be
    // kept.
    void leftoversOfDeadRuns_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("removed");
        QTest::newRow("temporary file") << "T" << QByteArray("half a save") << true;
        QTest::newRow("empty side file") << "S" << QByteArray() << true;
        QTest::newRow("side file with data") << "S" << QByteArray("saved at a crash") << false;
    }
    void leftoversOfDeadRuns()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(bool, removed);
        const QString left = m_target + QStringLiteral(".1");
        writeFile(left, content);
        // Looks like a numbered temporary file but is not in the journal, so it must be left
        // alone.
        const QString usersOwn = m_target + QStringLiteral(".2");
        writeFile(usersOwn, "a copy the user made");
        QVERIFY(QDir().mkpath(QFileInfo(LeftoverFiles::journalPath()).absolutePath()));
        {
            QFile journal(LeftoverFiles::journalPath());
            QVERIFY(journal.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // One line holds the process id, the kind and the path. Percent-encoding keeps spaces
            // and line breaks in a path from splitting the entry. The block closes the journal
            // before open() has to read it.
            journal.write(QByteArray::number(deadPid) + ' ' + kind.toLatin1() + ' '
                          + QFile::encodeName(left).toPercentEncoding() + '\n');
        }
        ReplacingFile file(m_target);
        QVERIFY(file.open(ReplacingFile::Naming::Numbered, ReplacingFile::Access::LikeTarget));
        // Once the leftover is removed, number 1 is free again. If it is kept, 1 and 2 are both
        // taken and the save uses 3.
        QCOMPARE(file.temporaryPath(), removed ? left : m_target + QStringLiteral(".3"));
        QVERIFY(file.write(newBytes) && file.commit());
        QCOMPARE(readAll(usersOwn), QByteArray("a copy the user made"));
        QCOMPARE(QFileInfo::exists(left), !removed);
        // The journal forgets the dead run's file and this save's own.
        QVERIFY(!QFileInfo::exists(LeftoverFiles::journalPath()));
    }

    // The first file's entry belongs to a process that is still running, this one, so the second
    // open() must not clear it away as a leftover and moves on to number 2.
    void liveFilesAreKept()
    {
        ReplacingFile first(m_target);
        QVERIFY(first.open(ReplacingFile::Naming::Numbered, ReplacingFile::Access::LikeTarget));
        ReplacingFile second(m_target);
        QVERIFY(second.open(ReplacingFile::Naming::Numbered, ReplacingFile::Access::LikeTarget));
        QCOMPARE(second.temporaryPath(), m_target + QStringLiteral(".2"));
        QVERIFY(QFileInfo::exists(first.temporaryPath()));
        // Both commits succeed and the later one wins. The first writes oldBytes, so the final
        // comparison tells which came last.
        QVERIFY(first.write(oldBytes) && first.commit());
        QVERIFY(second.write(newBytes) && second.commit());
        QCOMPARE(readAll(m_target), newBytes);
    }

private:
    // One folder serves the whole run; init() and cleanup() renew its content, not this object.
    QTemporaryDir m_dir;
    QString m_target;
};

QMR_TEST_MAIN(TestReplacingFile)
#include "tst_replacingfile.moc"
