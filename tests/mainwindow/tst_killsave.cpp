// A process that edits and saves a document of 10,000 themes in a loop is
// killed at random moments: the document must always be there, whole, as it
// was before the save under way or after it, and the files of the killed
// saves must not pile up.
//
// QMR_KILL_RUNS sets the number of kills (200 by default), QMR_KILL_SECONDS
// the time they may take at most (150); a longer run is made by hand.

#include "qmrtest.h"

#include "datafiletesthelpers.h"
#include "hostprocess.h"
#include "safetywindow.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

using namespace SafetyTest;

namespace {

const int defaultRuns = 200;
const int defaultSeconds = 150;
// With the 100 group themes and the marker, the document has at least 100 * 100 + 100 + 1 = 10,101
// themes.
const int themeGroups = 100;
const int themesPerGroup = 100;
// Kills come within this long after the load: several saves each time.
const int killWindowMs = 400;
const char markerPrefix[] = "iteration ";

// An unset variable, a text that is no number, zero and negative values all give the fallback.
int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Counts the themes of every level below root, without root itself.
int themeCount(QuillItem *root)
{
    int count = 0;
    for (QuillItem *theme = root->firstChild(); theme; theme = theme->nextInBranch(root))
        ++count;
    return count;
}

// The marker's iteration of the document file; -1 when it does not load whole.
int savedIteration(const QString &path, int expectedThemes, QString *problem)
{
    const QByteArray bytes = readAll(path);
    bool hasLine = false;
    // A file without a CRC line counts as damaged too, even if checkCrcBytes() accepts it.
    if (!checkCrcBytes(bytes, &hasLine) || !hasLine) {
        *problem = QStringLiteral("CRC line does not check out (%1 bytes)").arg(bytes.size());
        return -1;
    }
    DataFileTest::Document loaded(DataFileTest::Kind::WithSettings);
    if (loaded->loadData(path, loaded->root(), 0, nullptr, nullptr, true) != Loaded) {
        *problem = QStringLiteral("does not load");
        return -1;
    }
    // A document that loads but has lost or gained themes is not whole either.
    if (themeCount(loaded->root()) != expectedThemes) {
        *problem = QStringLiteral("%1 themes").arg(themeCount(loaded->root()));
        return -1;
    }
    // Only the top level is searched, because the marker is added without a parent.
    for (QuillItem *theme = loaded->root()->firstChild(); theme; theme = theme->nextSibling()) {
        // The prefix has 10 characters, so "iteration 37" is cut to "37" and gives 37.
        if (theme->getText(QuillItem::colName) == QLatin1String("Marker"))
            return theme->getText(QuillItem::colText).mid(int(qstrlen(markerPrefix))).toInt();
    }
    *problem = QStringLiteral("no marker");
    return -1;
}

// Returns the number of the last "saved N" line, or -1 if the process was killed before printing
// one. MultilineOption lets the anchors match at every line.
int lastSaved(const QByteArray &output)
{
    int last = -1;
    const QRegularExpression saved(QStringLiteral("^saved (\\d+)$"), QRegularExpression::MultilineOption);
    for (auto it = saved.globalMatch(QString::fromLatin1(output)); it.hasNext();)
        last = it.next().captured(1).toInt();
    return last;
}

int filesMatching(const QString &folder, const QString &pattern)
{
    // Hidden files are counted too. The filter matches anywhere in a name, so callers must anchor
    // their patterns.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(pattern)).size();
}

} // namespace

// Every run continues from the file the previous one left, so the iteration number grows over the
// whole test and a step backwards means lost work.
class TestKillSave : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSaving()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("notes.qmr");
        int expectedThemes = 0;
        {
            // The block destroys the window before the first host process starts to work on the
            // same file.
            SafetyWindow window;
            window.add("Marker", QLatin1String(markerPrefix) + "0");
            for (int group = 0; group < themeGroups; ++group) {
                QuillItem *parent = window.add(QString("Group %1").arg(group), "a group of themes");
                for (int i = 0; i < themesPerGroup; ++i)
                    window.add(QString("Theme %1.%2").arg(group).arg(i),
                               QString("The text of theme %1 of group %2, long enough to be a note.").arg(i).arg(group),
                               parent);
            }
            window.bindToSavedFile(path);
            expectedThemes = themeCount(window.doc->root());
        }
        QVERIFY(expectedThemes > themeGroups * themesPerGroup);

        const int runs = environmentNumber("QMR_KILL_RUNS", defaultRuns);
        const int seconds = environmentNumber("QMR_KILL_SECONDS", defaultSeconds);
        QElapsedTimer elapsed;
        elapsed.start();
        int done = 0;
        int saves = 0;
        int losses = 0;
        int corruptions = 0;
        int piles = 0;
        int iteration = 0;
        QStringList failures;
        // The time is checked only between runs, so the last one may go slightly over the limit.
        for (int run = 0; run < runs && elapsed.elapsed() < seconds * 1000LL; ++run) {
            // The seed comes from the run number, so the one in a failure message gives the same
            // delay again, though not exactly the same point in the save.
            const quint32 seed = quint32(run + 1);
            QRandomGenerator random(seed);
            HostProcess host(dir.path());
            host.start("kill-loop", {path});
            // Waiting for the load makes the kill fall into the edit and save loop.
            QVERIFY2(!host.waitForLine("loaded").isEmpty(), qPrintable(QString("seed %1: no load").arg(seed)));
            QTest::qWait(int(random.bounded(killWindowMs)));
            // SIGKILL cannot be caught, so the process gets no chance to finish a write or remove
            // its files.
            host.signal(SIGKILL);
            const int printed = lastSaved(host.finishedOutput());
            ++done;
            // Before the save under way, or after it.
            const int before = printed >= 0 ? printed : iteration;
            // Adds only what this run reported: with iteration at 40 and "saved 43" as the last
            // line, 3 saves.
            if (printed >= 0)
                saves += printed - iteration;
            QString problem;
            // -2 means a missing file, -1 a damaged one. If 43 was the last save reported, 43 and
            // 44 are both right, 42 is a loss and 45 was never saved.
            const int found = QFileInfo::exists(path) ? savedIteration(path, expectedThemes, &problem) : -2;
            if (found == -2) {
                ++losses;
                failures.append(QString("seed %1: the document is gone").arg(seed));
            } else if (found < 0) {
                ++corruptions;
                failures.append(QString("seed %1: %2").arg(seed).arg(problem));
            } else if (found < before) {
                ++losses;
                failures.append(QString("seed %1: iteration %2 after %3 was saved").arg(seed).arg(found).arg(before));
            } else if (found > before + 1) {
                ++corruptions;
                failures.append(QString("seed %1: iteration %2, never saved").arg(seed).arg(found));
            }
            // After a damaged or missing file the last good number stays as the base.
            if (found >= 0)
                iteration = found;
            // What the killed run left: at most its own temporary and side files.
            const int temporaries = filesMatching(dir.path(), "^notes\\.qmr\\.\\d+$");
            // The patterns exclude each other: "notes.qmr.12" is temporary, "notes.qmr12"
            // emergency and "notes.qmr.autosave12" autosave.
            const int emergencyFiles = filesMatching(dir.path(), "^notes\\.qmr\\d+$");
            const int autosaveFiles = filesMatching(dir.path(), "^notes\\.qmr\\.autosave\\d+$");
            // The folder is kept for all runs, so a second file of one kind shows that leftovers
            // of an earlier run remain.
            if (temporaries > 1 || emergencyFiles > 1 || autosaveFiles > 1) {
                ++piles;
                failures.append(QString("seed %1: %2 temporary, %3 emergency, %4 autosave files")
                                    .arg(seed)
                                    .arg(temporaries)
                                    .arg(emergencyFiles)
                                    .arg(autosaveFiles));
            }
        }
        qInfo("kill test: %d runs of %d, %d saves, %d losses, %d corruptions, %d piles of files, %lld s", done, runs,
              saves, losses, corruptions, piles, elapsed.elapsed() / 1000);
        // Failures are collected and checked only here, so one bad run does not hide the results
        // of the others.
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QVERIFY(done > 0);
        // Without a single reported save, the kills would have proved nothing about saving.
        QVERIFY2(saves > 0, "the kills came while the document was saved");
    }
};

QMR_TEST_MAIN(TestKillSave)
#include "tst_killsave.moc"
