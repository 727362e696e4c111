/*
 * Checks how a document keeps its settings theme and its reminder theme in a companion document,
 * and how those themes reach the Settings object and the two reminder schedulers. The tests act on
 * QuillData and then read back recorded scheduler calls, window flushes, shown boxes and log
 * lines. Boxes and log live in the shared QmrTest::env(), so init() empties it ahead of the tests,
 * and TasksFixture empties it once more after loading its file. A document keeps the schedulers it
 * was created with, so the kind of reminder must be installed before the fixture is built.
 */
#include "qmrtest.h"

#include "datafiletesthelpers.h"
#include "recordingreminder.h"
#include "stringtree.h"

#include <QSignalSpy>

using namespace DocTest;

namespace {

// The group names of the settings tree that have lines, in the tree's order.
QStringList settingsGroups(const Settings &settings, bool onlyDifferences)
{
    // The walk starts two levels below the returned root, where the groups are. The root must have
    // a first child, because it is followed without a check.
    QStringList groups;
    // The group pointers point into this tree, so it has to stay alive until the loop has copied
    // the names.
    const std::unique_ptr<StringTree> tree = settings.toStringTree(onlyDifferences);
    for (const StringTree *group = tree->firstChild()->firstChild(); group; group = group->nextSibling()) {
        if (!group->text.isEmpty())
            groups.append(group->name);
    }
    return groups;
}

// Takes the list by value, so the reversal works on a copy and the caller's list keeps its order.
QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

// A scheduler that finds an error in every task text.
class RefusingReminder : public RecordingReminder
{
public:
    using RecordingReminder::RecordingReminder;
    // Records the call through the base class first and then reports failure with -1. A test can
    // therefore see both that the scheduler was asked and how the document reacts to the refusal.
    int setScheduler(const QString &taskText, const QDate &date, const QTime &time, bool flag) override
    {
        RecordingReminder::setScheduler(taskText, date, time, flag);
        return -1;
    }
    QString errorText() const override { return QStringLiteral("no task reads"); }
};

// Replaces the kind that initTestCase() installed. The caller has to go back to
// installRecordingReminders(), or later tests would get refusing schedulers.
void installRefusingReminders()
{
    installRecordingReminders<RefusingReminder>();
}

// A window's document whose file had a reminder theme with a subtheme.
struct TasksFixture
{
    // Loads the file, looks up the two schedulers and then forgets what loading recorded, so that
    // a test compares just the calls it causes itself.
    TasksFixture()
    {
        // The number in a marker is the depth. R holds __reminder and A, and __reminder holds
        // "more"; "task one" is the text of __reminder and "task two" that of its subtheme.
        const QByteArray file = DataFileTest::withCrcLine("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n"
                                                          "<!--0[01.03.2020]-->R\n<!--1-->__reminder\ntask one"
                                                          "\n<!--2-->more\ntask two\n<!--1-->A");
        loaded = DataFileTest::loadBytes(*doc, file, QStringLiteral("tasks.qmr"));
        // The cast gives null if the document has another kind of scheduler, hence the checks
        // before the calls are cleared.
        reminder = dynamic_cast<RecordingReminder *>(doc->reminder());
        dateReminder = dynamic_cast<RecordingReminder *>(doc->dateReminder());
        if (reminder)
            reminder->calls.clear();
        if (dateReminder)
            dateReminder->calls.clear();
        QmrTest::env().clearRecords();
    }

    DataFileTest::Document doc{DataFileTest::Kind::OfWindow};
    int loaded = 0;
    RecordingReminder *reminder = nullptr;
    RecordingReminder *dateReminder = nullptr;
};

// What the scheduler should receive from the fixture's file: the text of the reminder theme, then
// that of its subtheme, joined by a line break.
const QString taskText = QStringLiteral("task one\ntask two");

int countBoxes(const QString &fragment)
{
    // A box with the fragment in both its text and its title counts once, as the two tests are
    // joined before the 1 is added.
    int count = 0;
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        count += box.text.contains(fragment) || box.title.contains(fragment) ? 1 : 0;
    return count;
}

} // namespace

class TestQuillDataSystem : public QObject
{
    Q_OBJECT

private slots:
    // Runs once ahead of the tests, so the documents they create get schedulers that record.
    void initTestCase() { installRecordingReminders(); }
    void init() { QmrTest::env().clearRecords(); }

    void settingsThemeLivesInTheCompanion_data();
    void settingsThemeLivesInTheCompanion();
    void rebuildClosesItsLeaves_data();
    void rebuildClosesItsLeaves();
    void settingsErrorsAreReportedOnce();
    void documentCannotSetProgramsOrFolders();
    void appliedFromTheCompanion();
    void countedMovesBetweenDocuments();
    void noReminderThemeNoTasks();
    void reloadReminderTasks();
    void tasksFromDate();
    void reminderErrorsAreReported();
    void deletedReminderThemeClearsTheScheduler();
};

void TestQuillDataSystem::settingsThemeLivesInTheCompanion_data()
{
    QTest::addColumn<bool>("onlyDifferences");
    QTest::newRow("all settings") << false;
    QTest::newRow("only differences") << true;
}

// Builds the settings theme twice and checks that it lands in the companion, while the document's
// own tree, counter and undo history stay as they were.
void TestQuillDataSystem::settingsThemeLivesInTheCompanion()
{
    QFETCH(bool, onlyDifferences);
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    QuillData *companion = doc.companion();
    QVERIFY(companion);
    fixture.settings.setIValue(sidDescriptionTab, 70);
    doc.createTopChild(doc.root(), QStringLiteral("user theme"), QString());
    // Both baselines are read after the user theme exists, so its creation cannot blur the
    // comparison with the values after the two builds.
    const int counter = doc.itemCounter();
    const int steps = doc.getUndoStepCount();
    QSignalSpy modified(&doc, &QuillData::dataModified);
    // Called twice on purpose: the second build has to replace the first theme, not add a second
    // one beside it.
    doc.updateSettingsTheme(onlyDifferences);
    doc.updateSettingsTheme(onlyDifferences);
    QuillItem *theme = doc.settingsThemeItem();
    QVERIFY(theme);
    QCOMPARE(shape(doc.root()), QString("user theme,Trash"));
    QCOMPARE(companion->root()->childCount(), 1);
    QCOMPARE(companion->root()->firstChild(), theme);
    QCOMPARE(name(theme), QString("__settings"));
    // Each group is a subtheme, made in front of the one before it.
    QCOMPARE(childNames(theme), reversed(settingsGroups(fixture.settings, onlyDifferences)));
    // With all settings the theme has text of its own; with only the differences its text is empty
    // and the content sits in the groups.
    QVERIFY(theme->getText(QuillItem::colText).isEmpty() == onlyDifferences);
    // A failing QCOMPARE inside the lambda leaves just the lambda, but the test is still marked as
    // failed.
    walk(theme, [companion](QuillItem *node, int) { QCOMPARE(node->owner(), companion); });
    QCOMPARE(doc.itemCounter(), counter);
    // One for the companion's root, one for the settings theme and one for each group: three
    // groups would give 5. A count left over from the first build would make it larger.
    QCOMPARE(companion->itemCounter(), 1 + 1 + theme->childCount());
    QCOMPARE(doc.getUndoStepCount(), steps);
    QVERIFY(doc.isUndoRedoEnabled());
    QVERIFY(modified.count() >= 2);
    QCOMPARE(checkConsistency(&doc), QString());
    QCOMPARE(checkConsistency(companion), QString());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillDataSystem::rebuildClosesItsLeaves_data()
{
    QTest::addColumn<QString>("openLeaves");
    QTest::addColumn<int>("warnings");
    // The list ends with its separator, which is why the expected warning has two spaces between
    // "5," and "will".
    QTest::newRow("a Leaf window is open") << "2, 5, " << 1;
    QTest::newRow("none is open") << "" << 0;
}

void TestQuillDataSystem::rebuildClosesItsLeaves()
{
    QFETCH(QString, openLeaves);
    QFETCH(int, warnings);
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    doc.updateSettingsTheme(true);
    // Kept as an address to compare with. It is not dereferenced after the rebuild, which may have
    // deleted the theme.
    QuillItem *old = doc.settingsThemeItem();
    // Drops what the first build asked of the window, so that the two entries checked below belong
    // to the rebuild.
    fixture.window.flushes.clear();
    fixture.window.openLeaves = openLeaves;
    doc.updateSettingsTheme(true);
    // The window is asked for its open leaves before it is told to close them, since the warning
    // names them. Both requests are made even if none is open; just the box is left out.
    QCOMPARE(fixture.window.flushes.size(), 2);
    QCOMPARE(fixture.window.flushes.at(0), qMakePair(old, int(DocumentWindow::LeafList)));
    QCOMPARE(fixture.window.flushes.at(1), qMakePair(old, int(DocumentWindow::LeafClose)));
    QCOMPARE(QmrTest::env().presenter.boxes.size(), warnings);
    if (warnings)
        QCOMPARE(QmrTest::env().presenter.boxes.at(0).text, QString("Next Leaves: 2, 5,  will be closed"));
}

// Reads a settings theme with one good and two unknown keys, then reads it again after the unknown
// ones were commented out.
void TestQuillDataSystem::settingsErrorsAreReportedOnce()
{
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    QuillItem *theme = appendTheme(doc, doc.root(), QStringLiteral("__settings"));
    theme->setTextUR(QuillItem::colText, QStringLiteral("mnAutosave = 0\nnoSuchKey = 1\n"));
    QuillItem *group = appendTheme(doc, theme, QStringLiteral("group"));
    group->setTextUR(QuillItem::colText, QStringLiteral("anotherUnknown = 2\n"));
    QuillItem *hidden = appendTheme(doc, theme, QStringLiteral("link"));
    // A positive number makes a theme a mark and the same number negated makes a link to it, so
    // "link" shows what "group" holds.
    registerAs(doc, group, 1);
    registerAs(doc, hidden, -1);
    QSignalSpy modified(&doc, &QuillData::dataModified);
    bool ok = true;
    QVERIFY(!doc.readSettingsTheme(theme, &ok));
    QVERIFY(!ok);
    // The known key is applied although unknown ones follow it; an error does not undo the good
    // lines.
    QCOMPARE(fixture.settings.iValue(sidmnAutosave), 0);
    // Refused lines are commented out in place, and one box tells them all.
    QCOMPARE(theme->getText(QuillItem::colText), QString("mnAutosave = 0\n//noSuchKey = 1\n"));
    QCOMPARE(group->getText(QuillItem::colText), QString("//anotherUnknown = 2\n"));
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    const QmrTest::ShownBox &box = QmrTest::env().presenter.boxes.at(0);
    QCOMPARE(box.title, QString("Errors in settings"));
    QCOMPARE(box.kind, int(ReportCriticalKind));
    QCOMPARE(box.text, QString("Unknown setting identifire \"noSuchKey\"\n"
                               "Unknown setting identifire \"anotherUnknown\"\n"));
    QVERIFY(modified.count() >= 1);

    // A link is a theme of its own: its mark's lines are not read a second time.
    QmrTest::env().clearRecords();
    // The refused lines now start with "//" and are skipped, so the same theme reads without an
    // error and without a box.
    ok = true;
    QVERIFY(doc.readSettingsTheme(theme, &ok));
    QVERIFY(ok);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    // Handing over the link itself is refused, although its mark has readable lines.
    QVERIFY(!doc.readSettingsTheme(hidden, &ok));
}

// A document may carry settings but must not choose a program to run or a folder to write to. Such
// lines are skipped without counting as errors.
void TestQuillDataSystem::documentCannotSetProgramsOrFolders()
{
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    // The current values are read first, so the test does not depend on what the defaults are.
    const QString editor = fixture.settings.sValue(sidDescriptionExternalEditorPath);
    const QString backup = fixture.settings.sValue(sidBackupDir);
    QuillItem *theme = appendTheme(doc, doc.root(), QStringLiteral("__settings"));
    // The second key is indented, so the protection has to hold after leading blanks too. The
    // third is an ordinary key and shows that reading goes on past the protected ones.
    const QString text = QStringLiteral("DescriptionExternalEditorPath = \"/bin/sh\"\n"
                                        "  BackupDir = \"/tmp/elsewhere\"\n"
                                        "DescriptionTab = 40\n");
    theme->setTextUR(QuillItem::colText, text);
    bool ok = true;
    QVERIFY(doc.readSettingsTheme(theme, &ok));
    QVERIFY(ok);
    QCOMPARE(fixture.settings.sValue(sidDescriptionExternalEditorPath), editor);
    QCOMPARE(fixture.settings.sValue(sidBackupDir), backup);
    QCOMPARE(fixture.settings.iValue(sidDescriptionTab), 40);
    // Unlike unknown keys, the protected lines are not commented out: the text stays exactly as
    // written.
    QCOMPARE(theme->getText(QuillItem::colText), text);
    // Told in the System log only.
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    const QStringList &log = QmrTest::env().services.syslog;
    QCOMPARE(log.size(), 2);
    QVERIFY(log.at(0).contains(QLatin1String("\"DescriptionExternalEditorPath\"")));
    QVERIFY(log.at(1).contains(QLatin1String("\"BackupDir\"")));
}

void TestQuillDataSystem::appliedFromTheCompanion()
{
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    doc.updateSettingsTheme(true);
    QuillItem *theme = doc.settingsThemeItem();
    // The text is set through the companion, the theme's owner. The document then has to find the
    // theme there by itself, as applySettingsTheme() gets no argument.
    doc.companion()->setDescription(theme, QStringLiteral("DescriptionTab = 55\n"), false);
    doc.applySettingsTheme();
    QCOMPARE(fixture.settings.iValue(sidDescriptionTab), 55);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// Moves a branch from one document to another and follows both item counters, including the calls
// that must be refused.
void TestQuillDataSystem::countedMovesBetweenDocuments()
{
    QuillData from(nullptr, nullptr, nullptr);
    QuillData to(nullptr, nullptr, nullptr);
    buildShape(from, from.root(), QStringLiteral("X(x1(deep),x2),Y"));
    from.setUndoRedoEnabled(true);
    QuillItem *x = findByName(from, QStringLiteral("X"));
    const int fromCounter = from.itemCounter();
    const int toCounter = to.itemCounter();
    QVERIFY(from.takeCounted(x));
    // The branch has four themes: X, x1, deep and x2. The same 4 has to turn up in the other
    // document's counter.
    QCOMPARE(from.itemCounter(), fromCounter - 4);
    // Between the two calls the branch hangs in neither tree. That is why a second take fails, and
    // why insertCounted() accepts it later.
    QCOMPARE(x->parent(), static_cast<QuillItem *>(nullptr));
    QVERIFY(!from.takeCounted(x));
    QVERIFY(!to.insertCounted(nullptr, x));
    QVERIFY(to.insertCounted(to.root(), x));
    QCOMPARE(to.itemCounter(), toCounter + 4);
    QCOMPARE(shape(to.root()), QString("X(x1(deep),x2)"));
    QCOMPARE(shape(from.root()), QString("Y"));
    QCOMPARE(checkConsistency(&to), QString());
    // The branch already has a parent here, so inserting it again is refused; otherwise it would
    // be counted twice.
    QVERIFY(!to.insertCounted(to.root(), x));
    // Neither the moves nor the counts are recorded, also while the document records.
    QCOMPARE(from.getUndoStepCount(), 0);
    QCOMPARE(to.getUndoStepCount(), 0);
}

void TestQuillDataSystem::noReminderThemeNoTasks()
{
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    auto *reminder = dynamic_cast<RecordingReminder *>(doc.reminder());
    auto *dateReminder = dynamic_cast<RecordingReminder *>(doc.dateReminder());
    // The pointers are used right below, so a null one has to end the test here.
    QVERIFY(reminder && dateReminder);
    reminder->calls.clear();
    dateReminder->calls.clear();
    // Without a reminder theme both calls answer false, and that is no error: no scheduler is
    // touched, no box appears and nothing is logged.
    QVERIFY(!doc.reloadReminderTasks());
    QVERIFY(!doc.tasksFromDate(QDate(2024, 3, 1)));
    QVERIFY(reminder->calls.isEmpty());
    QVERIFY(dateReminder->calls.isEmpty());
    QCOMPARE(countBoxes(QStringLiteral("Reminder errors")), 0);
    QVERIFY(QmrTest::env().services.syslog.isEmpty());
}

void TestQuillDataSystem::reloadReminderTasks()
{
    TasksFixture fixture;
    QCOMPARE(fixture.loaded, 1);
    QVERIFY(fixture.reminder);
    QVERIFY(fixture.doc->reloadReminderTasks());
    QCOMPARE(fixture.reminder->taskText(), taskText);
    QCOMPARE(fixture.reminder->calls.size(), 1);
    // Only the beginning is compared, because the rest of the entry is the time of the call.
    QVERIFY(fixture.reminder->calls.at(0).startsWith(
        QStringLiteral("setScheduler %1 ").arg(currentLocalDate().toString(Qt::ISODate))));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillDataSystem::tasksFromDate()
{
    TasksFixture fixture;
    QVERIFY(fixture.doc->tasksFromDate(QDate(2024, 3, 1)));
    // The second scheduler runs the day once, shows it and forgets the tasks, keeping its log.
    QCOMPARE(fixture.dateReminder->calls,
             QStringList({"setScheduler 2024-03-01 00:00:00", "iterate", "showReminderLog", "clear 0"}));
    // The document's main scheduler must stay out of this, or looking at another day would disturb
    // its own tasks.
    QVERIFY(fixture.reminder->calls.isEmpty());
}

void TestQuillDataSystem::reminderErrorsAreReported()
{
    // The schedulers are made with the fixture, so the refusing kind is installed just around its
    // creation. It is put back before the first check, because a failing check returns at once and
    // would leave it to later tests.
    installRefusingReminders();
    TasksFixture fixture;
    installRecordingReminders();
    QVERIFY(!fixture.doc->reloadReminderTasks());
    QVERIFY(!fixture.doc->tasksFromDate(QDate(2024, 3, 1)));
    // One box for each of the two calls.
    QCOMPARE(countBoxes(QStringLiteral("Reminder errors")), 2);
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).text, QString("no task reads"));
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).kind, int(ReportCriticalKind));
    // The day runs all the same.
    QCOMPARE(fixture.dateReminder->calls.mid(1), QStringList({"iterate", "showReminderLog", "clear 0"}));
}

void TestQuillDataSystem::deletedReminderThemeClearsTheScheduler()
{
    TasksFixture fixture;
    QuillData &doc = *fixture.doc;
    doc.setUndoRedoEnabled(true);
    QuillItem *theme = doc.reminderThemeItem();
    QVERIFY(theme);
    const int counter = doc.itemCounter();
    // The call goes to the document although the theme lives in the companion, so the document has
    // to pass it on.
    QVERIFY(doc.deleteForever(theme, false));
    // The companion deletes and counts it; the document's own counter and history stay.
    QCOMPARE(doc.itemCounter(), counter);
    // Only the companion's root is left in its count.
    QCOMPARE(doc.companion()->itemCounter(), 1);
    QCOMPARE(doc.getUndoStepCount(), 0);
    QCOMPARE(doc.reminderThemeItem(), static_cast<QuillItem *>(nullptr));
    QCOMPARE(fixture.reminder->calls, QStringList({"clear 1"}));
    QCOMPARE(doc.companion()->root()->childCount(), 0);
    QVERIFY(!doc.reloadReminderTasks());
    QCOMPARE(checkConsistency(doc.companion()), QString());
}

QMR_TEST_MAIN(TestQuillDataSystem)
#include "tst_quilldatasystem.moc"
