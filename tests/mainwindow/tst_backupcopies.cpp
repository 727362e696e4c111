/*
 * Runs BackupCopies on real files in a temporary folder and judges it by what is on the disk
 * afterwards: contents, file times, permissions and the full list of files, together with the
 * message boxes shown. The main copy lies in a folder of its own for each document path, and a
 * copy from an earlier day moves to a dated subfolder before it is replaced. Several tests first
 * make a backup to get that layout, then overwrite the copy and its time to play an older one, and
 * back up again. Times are set explicitly, so no result depends on the clock.
 */
#include "qmrtest.h"

#include "backupcopies.h"
#include "injectedfault.h"
#include "safetywindow.h"
#include "settingid.h"
#include "settings.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

using QmrTest::InjectedFault;
using namespace SafetyTest;

namespace {

// Mid-afternoon leaves room on both sides: an hour earlier is still 5 March, while a day earlier
// belongs to the folder 2024_03_04.
const QDateTime sourceTime(QDate(2024, 3, 5), QTime(15, 0));

// Must come after the file's contents are written, because writing stamps the current time.
// ReadWrite opens the file without truncating it, so the contents stay.
void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Every file below the folder, as relative paths.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden files are included so that a leftover temporary file with a dot name would show up
    // too. Folders are not listed, so an empty one goes unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order; sorting allows a direct comparison with an expected list.
    files.sort();
    return files;
}

} // namespace

class TestBackupCopies : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so every row gets a fresh
    // document and settings. The backup folder is only named, not created: making it is part of
    // what is tested.
    void init()
    {
        QmrTest::env().clearRecords();
        QVERIFY(m_dir.isValid());
        m_backups = m_dir.filePath("backups");
        m_document = m_dir.filePath("notes.qmr");
        writeFile(m_document, "the document as it is now");
        setModified(m_document, sourceTime);
        m_settings = std::make_unique<Settings>();
        m_settings->setIValue(sidBackupEnable, 1);
        m_settings->setSValue(sidBackupDir, m_backups);
        m_settings->setIValue(sidBackupKeepNewestVersion, 1);
    }
    void cleanup()
    {
        // The QTemporaryDir object lives as long as the test class, so its folder is emptied by
        // removing it and making it again under the same path for the next init().
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void firstCopy()
    {
        BackupCopies backups(*m_settings, nullptr);
        QVERIFY(backups.backup(m_document));
        const QString copy = mainCopy();
        QCOMPARE(readAll(copy), QByteArray("the document as it is now"));
        // The copy takes over the document's own time, not the time of copying; later backups
        // compare against it to decide what to do.
        QCOMPARE(QFileInfo(copy).lastModified(), sourceTime);
        QCOMPARE(filesBelow(m_backups), QStringList{relative(copy)});
        // Only the user may read the copy or enter its folders, whatever permissions the document
        // itself has.
        QCOMPARE(permissionBits(copy), 0600);
        QCOMPARE(permissionBits(QFileInfo(copy).absolutePath()), 0700);
        QCOMPARE(permissionBits(m_backups), 0700);
        QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    }

    // What a backup does, by the time of the last copy against the
    // document file's own time.
    void rotation_data()
    {
        QTest::addColumn<QDateTime>("copyTime");
        QTest::addColumn<int>("keepNewest");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("dayFolder");
        // With the document at 15:00, this copy is from 14:00 on the same day. Here alone the
        // keepNewest setting matters: 1 replaces the copy, 0 leaves the first one of the day.
        const QDateTime earlierToday = sourceTime.addSecs(-3600);
        const QDateTime yesterday = sourceTime.addDays(-1);
        // Day 365 of its year against day 65 for the document: the row would fail if years were
        // ignored and only the day within the year compared.
        const QDateTime lastYear(QDate(2023, 12, 31), QTime(23, 59));
        QTest::newRow("unchanged since the copy") << sourceTime << 1 << false << QString();
        QTest::newRow("changed the same day, newest kept") << earlierToday << 1 << true << QString();
        QTest::newRow("changed the same day, first kept") << earlierToday << 0 << false << QString();
        QTest::newRow("first copy of a later day") << yesterday << 1 << true << "2024_03_04";
        QTest::newRow("first copy of a later day, first kept") << yesterday << 0 << true << "2024_03_04";
        QTest::newRow("first copy of a later year") << lastYear << 1 << true << "2023_12_31";
        // A copy dated 6 March is newer than the document of 5 March, so it is neither replaced
        // nor moved to a day folder.
        QTest::newRow("copy dated after the file") << sourceTime.addDays(1) << 1 << false << QString();
    }
    void rotation()
    {
        QFETCH(QDateTime, copyTime);
        QFETCH(int, keepNewest);
        QFETCH(bool, replaced);
        QFETCH(QString, dayFolder);
        m_settings->setIValue(sidBackupKeepNewestVersion, keepNewest);
        BackupCopies backups(*m_settings, nullptr);
        // This first backup only creates the folder and the file; the next lines turn its copy
        // into one made at copyTime, and the second backup is the one under test.
        QVERIFY(backups.backup(m_document));
        const QString copy = mainCopy();
        writeFile(copy, "the copy made before");
        setModified(copy, copyTime);

        QVERIFY(backups.backup(m_document));
        QCOMPARE(readAll(copy),
                 replaced ? QByteArray("the document as it is now") : QByteArray("the copy made before"));
        QCOMPARE(QFileInfo(copy).lastModified(), replaced ? sourceTime : copyTime);
        QStringList expected{relative(copy)};
        if (!dayFolder.isEmpty()) {
            const QString dayCopy = QFileInfo(copy).absolutePath() + "/" + dayFolder + "/notes.qmr";
            // Put in front because filesBelow() sorts: inside the same document folder,
            // "2024_03_04/notes.qmr" comes before "notes.qmr".
            expected.prepend(relative(dayCopy));
            QCOMPARE(readAll(dayCopy), QByteArray("the copy made before"));
            QCOMPARE(QFileInfo(dayCopy).lastModified(), copyTime);
        }
        QCOMPARE(filesBelow(m_backups), expected);
        QCOMPARE(readAll(m_document), QByteArray("the document as it is now"));
        QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    }

    void sameNameInOtherFolders()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath("other")));
        const QString other = m_dir.filePath("other/notes.qmr");
        writeFile(other, "another document of the same name");
        setModified(other, sourceTime);
        BackupCopies backups(*m_settings, nullptr);
        QVERIFY(backups.backup(m_document));
        QVERIFY(backups.backup(other));
        writeFile(m_document, "the first document changed");
        // Moving the document to 6 March makes its copy of 5 March one from an earlier day, so the
        // next backup must file it under 2024_03_05 without touching the other document's folder.
        setModified(m_document, sourceTime.addDays(1));
        QVERIFY(backups.backup(m_document));
        const QString otherCopy = m_backups + "/" + BackupCopies::documentFolderName(other) + "/notes.qmr";
        QVERIFY(otherCopy != mainCopy());
        QCOMPARE(readAll(otherCopy), QByteArray("another document of the same name"));
        QCOMPARE(readAll(mainCopy()), QByteArray("the first document changed"));
        QCOMPARE(readAll(QFileInfo(mainCopy()).absolutePath() + "/2024_03_05/notes.qmr"),
                 QByteArray("the document as it is now"));
        // Two main copies and one day copy.
        QCOMPARE(filesBelow(m_backups).size(), 3);
    }

    void nothingToCopy_data()
    {
        QTest::addColumn<int>("enabled");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("named");
        QTest::newRow("backups off") << 0 << "backups" << true;
        QTest::newRow("no backup folder") << 1 << "" << true;
        QTest::newRow("unnamed document") << 1 << "backups" << false;
    }
    // Having nothing to do counts as success: backup() returns true, shows no box and does not
    // even create the folder.
    void nothingToCopy()
    {
        QFETCH(int, enabled);
        QFETCH(QString, folder);
        QFETCH(bool, named);
        m_settings->setIValue(sidBackupEnable, enabled);
        // The column only says whether a folder is set. The real path cannot stand in the table,
        // since Qt Test calls the data function before init() has filled m_backups.
        m_settings->setSValue(sidBackupDir, folder.isEmpty() ? folder : m_backups);
        BackupCopies backups(*m_settings, nullptr);
        QVERIFY(backups.backup(named ? m_document : QString()));
        QVERIFY(!QFileInfo::exists(m_backups));
        QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    }

    // Nothing the backup folder held before is lost when a copy fails.
    void failures_data()
    {
        // Each row names the system call to fail, a pattern for the path it fails on, whether the
        // old copy is from the day before, and the message expected. In the message %1 is the
        // document, %2 the main copy and %3 the day copy.
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("laterDay");
        QTest::addColumn<QString>("report");
        // The patterns show the way a copy is made: the new contents go to a .txt file beside the
        // main copy, are synced, and then take the name notes.qmr by a rename. A failure at any of
        // these steps must leave the old copy in place.
        QTest::newRow("main copy not written")
            << QByteArray("WRITE") << "*/notes.qmr_*/*.txt" << false << "Cannot copy file \"%1\" to file \"%2\"";
        QTest::newRow("main copy not synced")
            << QByteArray("FSYNC") << "*/notes.qmr_*/*.txt" << false << "Cannot copy file \"%1\" to file \"%2\"";
        QTest::newRow("main copy not renamed")
            << QByteArray("RENAME") << "*/notes.qmr_*/notes.qmr" << false << "Cannot copy file \"%1\" to file \"%2\"";
        QTest::newRow("day copy not created")
            << QByteArray("OPEN") << "*/2024_03_04/*" << true << "Cannot write to file \"%3\"";
        // The source in this message is the main copy, not the document, because the day copy
        // preserves what the backup folder already held.
        QTest::newRow("day copy not written")
            << QByteArray("WRITE") << "*/2024_03_04/*" << true << "Cannot copy file \"%2\" to file \"%3\"";
        QTest::newRow("document file not readable")
            << QByteArray("OPEN") << "*/notes.qmr" << false << "Cannot open file \"%1\" for backup";
    }
    void failures()
    {
        QVERIFY2(QmrTest::faultShimLoaded(), "the test runs with the fault shim preloaded");
        QFETCH(QByteArray, call);
        QFETCH(QString, pattern);
        QFETCH(bool, laterDay);
        QFETCH(QString, report);
        BackupCopies backups(*m_settings, nullptr);
        QVERIFY(backups.backup(m_document));
        const QString copy = mainCopy();
        // A day earlier sends the backup through the day copy first; a minute earlier, 14:59 on
        // the same day, goes straight to replacing the main copy.
        const QDateTime copyTime = laterDay ? sourceTime.addDays(-1) : sourceTime.addSecs(-60);
        writeFile(copy, "the copy made before");
        setModified(copy, copyTime);
        const QStringList before = filesBelow(m_backups);
        // Starts as true so that the check for false proves that backup() itself reported the
        // failure.
        bool copied = true;
        {
            // The block limits the fault to this one backup; the checks below open files that
            // match some of the same patterns.
            InjectedFault fault(call, pattern);
            copied = backups.backup(m_document);
        }
        QVERIFY(!copied);
        QCOMPARE(readAll(copy), QByteArray("the copy made before"));
        QCOMPARE(QFileInfo(copy).lastModified(), copyTime);
        // The same list as before means that neither a temporary file nor a partial day copy stays
        // behind.
        QCOMPARE(filesBelow(m_backups), before);
        QCOMPARE(readAll(m_document), QByteArray("the document as it is now"));
        const QString dayCopy = QFileInfo(copy).absolutePath() + "/2024_03_04/notes.qmr";
        QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
        QCOMPARE(QmrTest::env().presenter.boxes.first().title, QString("Backup error"));
        QCOMPARE(QmrTest::env().presenter.boxes.first().kind, int(ReportCriticalKind));
        // Uses replace() because arg() fills the lowest placeholder present: in a text with only
        // %3, the first arg() would put the document's name there.
        QCOMPARE(QmrTest::env().presenter.boxes.first().text,
                 QString(report).replace("%1", m_document).replace("%2", copy).replace("%3", dayCopy));
    }

    void missingParentOfChosenFolder()
    {
        const QString folder = m_dir.filePath("no/such/parent/backups");
        m_settings->setSValue(sidBackupDir, folder);
        BackupCopies backups(*m_settings, nullptr);
        QVERIFY(!backups.backup(m_document));
        QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
        QCOMPARE(QmrTest::env().presenter.boxes.first().text, QString("Cannot create directory \"%1\"").arg(folder));
        // Checks the topmost missing folder, so not even a part of the path may have been created
        // for a folder the user chose.
        QVERIFY(!QFileInfo::exists(m_dir.filePath("no")));
    }

    // The factory folder lies in the user's data folder, made for the user alone.
    void factoryFolder()
    {
        // Fresh settings, in which only the switch is changed, so that the folder read below is
        // the default one.
        Settings settings;
        settings.setIValue(sidBackupEnable, 1);
        const QString folder = settings.sValue(sidBackupDir);
        const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QCOMPARE(folder, dataFolder + "/QMRBackup");
        // Without this, a folder left from earlier could pass the permission check. It also takes
        // away the parent of the backup folder, which backup() must then create, unlike the
        // missing parent of a chosen folder.
        QDir(dataFolder).removeRecursively();
        BackupCopies backups(settings, nullptr);
        QVERIFY(backups.backup(m_document));
        QCOMPARE(permissionBits(folder), 0700);
        QCOMPARE(filesBelow(folder), QStringList{BackupCopies::documentFolderName(m_document) + "/notes.qmr"});
        QDir(dataFolder).removeRecursively();
    }

    // Named relative to the current folder, the document is the file it was when it was opened.
    void relativeDocumentName()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath("docs")));
        writeFile(m_dir.filePath("docs/notes.qmr"), "the real document");
        SafetyTest::SafetyWindow window;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        window.file.setFile("docs/notes.qmr", true);
        // From here the relative name would mean docs/docs/notes.qmr, which does not exist; the
        // backup succeeds only if the window fixed the full path when the file was set.
        QVERIFY(QDir::setCurrent(m_dir.filePath("docs")));
        BackupCopies backups(*m_settings, nullptr);
        const bool copied = backups.backup(window.file.path());
        // Restored before the checks, as a failing QVERIFY leaves the function at once and the
        // current folder would stay inside the temporary one, which cleanup() removes.
        QDir::setCurrent(before);
        QVERIFY(copied);
        QCOMPARE(readAll(m_backups + "/" + BackupCopies::documentFolderName(m_dir.filePath("docs/notes.qmr"))
                         + "/notes.qmr"),
                 QByteArray("the real document"));
        QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    }

private:
    // The folder name comes from the document's path, not just its file name, so this holds for
    // m_document alone; other documents need their own documentFolderName().
    QString mainCopy() const
    {
        return m_backups + "/" + BackupCopies::documentFolderName(m_document) + "/notes.qmr";
    }
    QString relative(const QString &path) const { return QDir(m_backups).relativeFilePath(path); }

    QTemporaryDir m_dir;
    QString m_backups;
    QString m_document;
    std::unique_ptr<Settings> m_settings;
};

QMR_TEST_MAIN(TestBackupCopies)
#include "tst_backupcopies.moc"
