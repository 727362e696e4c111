/*
 * Runs the reminder commands of a CommandsWindow against a clock that stands still, then checks
 * the tree view, the document, the scheduler, the actions and the icons. Before each test init()
 * builds a fresh clock and window, and cleanup() takes them down in reverse. A test that needs a
 * dialog puts a lambda in answerDialog, which looks at or fills the dialog and returns its result
 * code; a dialog with no lambda counts as cancelled. The command is then called directly, and the
 * test compares the state it left with values read beforehand or derived from the clock.
 */
#include "qmrtest.h"

#include "commandswindow.h"
#include "datedlg.h"
#include "delaydlg.h"
#include "delayicon.h"
#include "logdialog.h"
#include "newremindertaskdlg.h"
#include "reminder.h"
#include "reminderclock.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

using namespace CommandsTest;

namespace {

// Installs itself as the reminder clock on construction and takes itself out on destruction, so
// the object must outlive whatever asks it for the time. It never advances unless a test changes
// moment.
class TestReminderClock : public ReminderClock
{
public:
    TestReminderClock() { setReminderClock(this); }
    ~TestReminderClock() override { setReminderClock(nullptr); }
    // A copy's destructor would reset the installed clock to null while the original is still in
    // use.
    TestReminderClock(const TestReminderClock &) = delete;
    TestReminderClock &operator=(const TestReminderClock &) = delete;
    QDateTime now() const override { return moment; }
    // Public, so that tests can derive expected times from it. At 8:30 the 8:00 task of
    // tasksFromDate() is already past, while the tasks of the other tests are still to come.
    QDateTime moment{QDate(2026, 3, 9), QTime(8, 30, 0)};
};

// QIcon has no equality operator, so icons are compared as pixels. The common size and format keep
// a mere difference in storage from counting as a difference in the picture.
QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// For a slot with a _data partner Qt Test fills the table first, then runs the slot once per row,
// with init() and cleanup() around each row.
class TestReminderCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cancelledEditLeavesNoTheme();
    void acceptedEditWritesTheme();
    void editorGetsTextAndLine();
    void protectedText_data();
    void protectedText();
    void delayGoesToScheduler();
    void delayIcon_data();
    void delayIcon();
    void soundSwitch();
    void tasksFromDate_data();
    void tasksFromDate();
    void lockFollowsCommand();
    void deletedDialogIsMadeAgain_data();
    void deletedDialogIsMadeAgain();

private:
    // Gives null if the view's scheduler is not a Reminder. init() checks this once, so the tests
    // use the pointer without asking again.
    Reminder *mainReminder() { return dynamic_cast<Reminder *>(m_window->view->getReminder()); }

    // Declared before the window, so that the window is destroyed first even if cleanup() did not
    // run.
    std::unique_ptr<TestReminderClock> m_clock;
    std::unique_ptr<CommandsWindow> m_window;
};

void TestReminderCommands::initTestCase()
{
    installReminderFactory();
}

// The clock is installed before the window exists, so nothing in the window's start can see the
// real time. A failed check here makes Qt Test skip the test function itself.
void TestReminderCommands::init()
{
    QmrTest::env().clearRecords();
    m_clock = std::make_unique<TestReminderClock>();
    m_window = std::make_unique<CommandsWindow>();
    m_window->add(m_window->doc.root(), "notes", "some notes");
    m_window->start();
    QVERIFY(mainReminder());
}

// The clock goes last: the window, and closed windows still waiting for deletion, may ask for the
// time until they are gone.
void TestReminderCommands::cleanup()
{
    m_window.reset();
    deleteClosedWindows();
    m_clock.reset();
}

// Without a reminder theme, a cancelled edit makes none and changes nothing.
void TestReminderCommands::cancelledEditLeavesNoTheme()
{
    CommandsWindow &w = *m_window;
    w.view->setModified(0);
    const int steps = w.view->getUndoStepCount();
    // A start value that no editor would show, so a dialog that never ran is told apart from one
    // with empty text.
    QString shownText = "unset";
    // The lambda has to return a result code, so it can't use the QVERIFY macros. It reports
    // through its result instead: if recording were still on, it would accept, which the checks
    // below do not expect.
    w.answerDialog = [&](QDialog &dialog) {
        auto *tasks = qobject_cast<NewReminderTaskDlg *>(&dialog);
        shownText = tasks ? tasks->tasksText() : QString("not the task editor");
        // Recording is off while the editor is open.
        return w.view->isUndoRedoEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    w.reminderCommands.menuNewReminderTask();
    QCOMPARE(w.ranDialogs, QStringList{"NewReminderTaskDlg"});
    // Null and empty strings compare equal in Qt, so either passes.
    QCOMPARE(shownText, QString());
    QCOMPARE(w.view->existingReminderTheme(), nullptr);
    QCOMPARE(w.view->getModified(), 0);
    QVERIFY(w.view->isUndoRedoEnabled());
    QCOMPARE(w.view->getUndoStepCount(), steps);
}

// Accepting makes the theme with the editor's text, marks the document
// changed, and nothing of it is undoable; the scheduler plans the new tasks.
void TestReminderCommands::acceptedEditWritesTheme()
{
    CommandsWindow &w = *m_window;
    w.view->setModified(0);
    const int steps = w.view->getUndoStepCount();
    w.answerDialog = [](QDialog &dialog) {
        qobject_cast<NewReminderTaskDlg *>(&dialog)->setTasksText("9:00 \"Call Anna\"\n");
        return int(QDialog::Accepted);
    };
    // Read after setModified(0), so that a caption change caused by that reset is not counted as
    // the command's.
    const int captions = w.captions;
    w.reminderCommands.EditReminderTask(QString());

    QuillItem *theme = w.view->existingReminderTheme();
    QVERIFY(theme);
    QCOMPARE(theme->getText(QuillItem::colText), QString("9:00 \"Call Anna\"\n"));
    QCOMPARE(w.view->getModified(), 1);
    QCOMPARE(w.captions, captions + 1);
    QVERIFY(w.view->isUndoRedoEnabled());
    QCOMPARE(w.view->getUndoStepCount(), steps);
    QVERIFY(mainReminder()->errorText().isEmpty());
}

// The editor gets the theme's text and its sub-themes as written, "#" single,
// with the asked line selected; accepting replaces the sub-themes.
void TestReminderCommands::editorGetsTextAndLine()
{
    CommandsWindow &w = *m_window;
    // Unlike existingReminderTheme(), which gives null in a fresh document, this call yields a
    // theme there too.
    QuillItem *theme = w.view->reminderTheme();
    QVERIFY(theme);
    QVERIFY(w.doc.setItemDescription(theme, "10:00 \"Pay #5\"\n11:00 \"Lunch\"\n", false));
    w.add(theme, "old", "stray");
    // The theme's own text comes first, then an empty line, then the sub-theme as a tag line with
    // its title, followed by its text.
    QCOMPARE(w.reminderCommands.currentTasksText(),
             QString("10:00 \"Pay #5\"\n11:00 \"Lunch\"\n\n<!--1[|]-->old\nstray"));

    int selectedRow = -1;
    QString received;
    w.answerDialog = [&](QDialog &dialog) {
        auto *tasks = qobject_cast<NewReminderTaskDlg *>(&dialog);
        received = tasks->tasksText();
        selectedRow = dialog.findChild<QListWidget *>("taskList")->currentRow();
        tasks->setTasksText("12:00 \"Tea\"\n");
        return int(QDialog::Accepted);
    };
    w.reminderCommands.EditReminderTask("11:00 \"Lunch\"");

    // Only the start is compared, because the sub-theme's text follows the two tasks.
    QVERIFY2(received.startsWith("10:00 \"Pay #5\"\n11:00 \"Lunch\"\n"), qPrintable(received));
    // Rows count from 0, so the second task, 11:00, is row 1.
    QCOMPARE(selectedRow, 1);
    QCOMPARE(theme->getText(QuillItem::colText), QString("12:00 \"Tea\"\n"));
    // The sub-theme was part of the edited text; the new text has no tag line, so none remains.
    QCOMPARE(theme->childCount(), 0);
}

// A line that begins with "<" is stored with one space in front, whether it is the first line or a
// later one. A "<" further inside a line stays as it is.
void TestReminderCommands::protectedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("ordinary") << "9:00 \"a\"\n" << "9:00 \"a\"\n";
    QTest::newRow("first line a tag") << "<!--1-->\n9:00 \"a\"\n" << " <!--1-->\n9:00 \"a\"\n";
    QTest::newRow("later lines") << "9:00 \"a\"\n<b>\n<c>\n" << "9:00 \"a\"\n <b>\n <c>\n";
    QTest::newRow("inside a line") << "9:00 \"<a>\"\n" << "9:00 \"<a>\"\n";
}

void TestReminderCommands::protectedText()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(ReminderCommands::protectedTasksText(text), stored);
}

void TestReminderCommands::delayGoesToScheduler()
{
    CommandsWindow &w = *m_window;
    w.answerDialog = [](QDialog &dialog) {
        auto *delay = qobject_cast<DelayDlg *>(&dialog);
        delay->minutesBox()->setValue(15);
        delay->textEdit()->setText("tea");
        return int(QDialog::Accepted);
    };
    w.reminderCommands.menuDelay();
    QCOMPARE(w.ranDialogs, QStringList{"DelayDlg"});
    QCOMPARE(mainReminder()->delaySeconds(), 15 * 60);
    // 15 minutes are 900 seconds, so the end is exactly 8:45. The comparison can be exact only
    // because the clock stands still.
    QCOMPARE(mainReminder()->delayEnd(), m_clock->moment.addSecs(15 * 60));
    QVERIFY(w.actions.value("DelayTask")->toolTip().contains("Delay text: tea"));

    // The countdown reaches the window's icons through the tree view.
    emit w.view->needUpdateDelayIcon(45);
    // The signal carried 45, not the 900 seconds set in the dialog, so a match shows that the icon
    // followed the signal.
    QCOMPARE(imageOf(w.windowIcon()), imageOf(QIcon(delayIconPixmap(45))));

    // A cancelled dialog leaves the running delay alone.
    w.answerDialog = nullptr;
    w.reminderCommands.menuDelay();
    QCOMPARE(mainReminder()->delaySeconds(), 15 * 60);
}

// Up to a minute the number is in seconds, so 60 stays 60. Above that it is in minutes: 90 seconds
// give 2, and 7200 seconds, which are 120 minutes, stop at 99.
void TestReminderCommands::delayIcon_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("number");
    QTest::newRow("90 seconds") << 90 << 2;
    QTest::newRow("45 seconds") << 45 << 45;
    QTest::newRow("a minute") << 60 << 60;
    QTest::newRow("two hours") << 7200 << 99;
}

// The number on the command and the window while a delay runs; the program
// icon comes back once it has run out.
void TestReminderCommands::delayIcon()
{
    QFETCH(int, seconds);
    QFETCH(int, number);
    CommandsWindow &w = *m_window;
    // The expected pictures below come from delayIconPixmap() itself, so this is the line that
    // ties the number to the table.
    QCOMPARE(delayIconNumber(seconds), number);
    w.reminderCommands.updateDelayIcon(seconds);
    const QImage expected = imageOf(QIcon(delayIconPixmap(seconds)));
    QCOMPARE(imageOf(w.actions.value("DelayTask")->icon()), expected);
    QCOMPARE(imageOf(w.windowIcon()), expected);
    QVERIFY(w.reminderCommands.isDelayIconShown());
    QCOMPARE(w.programIconsRestored, 0);

    w.reminderCommands.updateDelayIcon(0);
    QCOMPARE(w.programIconsRestored, 1);
    QVERIFY(!w.reminderCommands.isDelayIconShown());
    // The command keeps the delay icon for 0; the program icon returns on the window only.
    QCOMPARE(imageOf(w.actions.value("DelayTask")->icon()), imageOf(QIcon(delayIconPixmap(0))));
    // A face change asks again with 0: nothing more to restore.
    w.reminderCommands.updateDelayIcon(0);
    QCOMPARE(w.programIconsRestored, 1);
}

void TestReminderCommands::soundSwitch()
{
    CommandsWindow &w = *m_window;
    // On and then off, so the second pass shows that each place also follows the switch back.
    for (bool off : {true, false}) {
        w.reminderCommands.menuReminderSoundOperation(off);
        QCOMPARE(w.soundOffRemembered.last(), off);
        QCOMPARE(w.settings.iValue(sidAutoReminderSoundOff), off ? 1 : 0);
        QCOMPARE(mainReminder()->isSoundOff(), off);
        // The document's date reminder is a scheduler of its own and has to be switched along with
        // the view's.
        QCOMPARE(dynamic_cast<Reminder *>(w.doc.dateReminder())->isSoundOff(), off);
        QCOMPARE(w.actions.value("ReminderSoundOff")->isChecked(), off);
    }
}

void TestReminderCommands::tasksFromDate_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("cancelled") << false;
    QTest::newRow("today chosen") << true;
}

// The calendar opens on the reminder's today; only an accepted date replays
// the tasks, into the log.
void TestReminderCommands::tasksFromDate()
{
    QFETCH(bool, accepted);
    CommandsWindow &w = *m_window;
    QuillItem *theme = w.view->reminderTheme();
    QVERIFY(w.doc.setItemDescription(theme, "8:00 \"Standup\"\n", false));
    // The text was set directly in the document, so the scheduler is told to read the tasks again.
    QVERIFY(w.view->reloadReminderTasks());
    QDate shownDate;
    w.answerDialog = [&](QDialog &dialog) {
        shownDate = qobject_cast<DateDlg *>(&dialog)->selectedDate();
        return accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    // Hidden beforehand, so that a visible log afterwards can only come from the command.
    mainReminder()->logDialog()->hide();
    w.reminderCommands.menuTasksFromDate();
    QCOMPARE(shownDate, m_clock->moment.date());
    QCOMPARE(mainReminder()->logDialog()->isVisible(), accepted);
}

void TestReminderCommands::lockFollowsCommand()
{
    CommandsWindow &w = *m_window;
    QVERIFY(!w.reminderCommands.isReminderLocked());
    w.actions.value("LockReminder")->setChecked(true);
    QVERIFY(w.reminderCommands.isReminderLocked());
    // The document window must report the same lock as the command object.
    QVERIFY(w.doc.documentWindow()->isReminderLocked());
}

void TestReminderCommands::deletedDialogIsMadeAgain_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("task editor") << "tasks";
    QTest::newRow("delay") << "delay";
    QTest::newRow("date") << "date";
}

// A face change marks a running dialog for deletion: it goes after it
// returns, and the next use makes a new one.
void TestReminderCommands::deletedDialogIsMadeAgain()
{
    QFETCH(QString, command);
    CommandsWindow &w = *m_window;
    const auto run = [&] {
        if (command == "tasks")
            w.reminderCommands.menuNewReminderTask();
        else if (command == "delay")
            w.reminderCommands.menuDelay();
        else
            w.reminderCommands.menuTasksFromDate();
    };
    // The return type is spelled out so that all three accessors come back as QDialog pointers.
    const auto current = [&]() -> QDialog * {
        if (command == "tasks")
            return w.reminderCommands.taskDialog();
        if (command == "delay")
            return w.reminderCommands.delayDialog();
        return w.reminderCommands.dateDialog();
    };
    run();
    // QPointer turns null by itself when the dialog is deleted, which lets the test see the
    // deletion without touching freed memory.
    QPointer<QDialog> first = current();
    QVERIFY(first);
    run();
    QCOMPARE(current(), first.data());

    // Made modal and visible, the dialog looks to deleteIfPossible() like one still running, so
    // deletion has to wait until the command has returned.
    w.answerDialog = [](QDialog &dialog) {
        dialog.setModal(true);
        dialog.show();
        const bool deleted = static_cast<Dialog &>(dialog).deleteIfPossible();
        dialog.hide();
        return deleted ? -1 : int(QDialog::Rejected);
    };
    run();
    QVERIFY(!first);
    QCOMPARE(current(), nullptr);
    w.answerDialog = nullptr;
    run();
    QVERIFY(current());
}

// The Q_OBJECT class is defined in a source file, so its moc output has to be included after it.
QMR_TEST_MAIN(TestReminderCommands)
#include "tst_remindercommands.moc"
