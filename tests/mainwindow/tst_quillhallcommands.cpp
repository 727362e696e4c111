// The main window's Leaf, timing, reminder and small commands on a real
// window: each command reaches its unit from the window's action, and the
// window's dialogs run through its dialog runner.

#include "applicationtestmain.h"
#include "qmrtest.h"

#include "descriptionstackedwidget.h"
#include "delaydlg.h"
#include "halltesthelpers.h"
#include "leaftesthelpers.h"
#include "leaf.h"
#include "linklistview.h"
#include "qmraction.h"
#include "qmrapplication.h"
#include "quilldata.h"
#include "quillhall.h"
#include "reminder.h"
#include "settingid.h"
#include "settingsdialog.h"
#include "symbolsdialog.h"
#include "tabletablehost.h"
#include "texteditwrapper.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTextCursor>

#include <memory>

namespace {

// Sends the pending deleteLater() events of all objects at once. Without this, a window closed
// inside a test would live on until an event loop got to it, and the Leaf counts checked right
// after a close could still include it.
void deleteClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The dialogs the window ran, by class, each answered with the next code (Rejected when none is left).
struct DialogLog
{
    // Class names in the order the dialogs were run, so a test can check both which dialogs came
    // up and that no other did.
    QStringList classes;
    // Filled only for a SettingsDialog, so its entries do not line up by index with classes once
    // other dialogs have run.
    QList<int> pages;
    // Consumed from the front, one code per dialog. An empty list means every dialog is cancelled.
    QList<int> answers;
    // Optional step that plays the user: it edits the dialog's fields before the answer is
    // returned. Empty means the dialog is left as the window set it up.
    std::function<void(QDialog &)> fill;

    // The returned function captures this log by address, so the log must stay in place for as
    // long as the window may call it. Answers and fill are read at call time, which lets a test
    // set them after the runner was installed.
    std::function<int(QDialog &)> runner()
    {
        return [this](QDialog &dialog) {
            classes.append(QString::fromLatin1(dialog.metaObject()->className()));
            // The page is noted before fill runs, so it is the page the window chose and not one a
            // test switched to.
            if (auto *settings = qobject_cast<SettingsDialog *>(&dialog))
                pages.append(settings->currentPage());
            if (fill)
                fill(dialog);
            return answers.isEmpty() ? int(QDialog::Rejected) : answers.takeFirst();
        };
    }
};

// The ways a theme can vanish under an open Leaf. The values travel through the test data as int,
// which needs no metatype registration for the enum.
enum ThemeGone { DeleteForGood, ClearDocument, AnnounceRemoval };

} // namespace

// Qt Test runs the private slots by itself: initTestCase() once, then init() and cleanup() around
// each test and around each row of a _data slot. Every row therefore starts with a new window and
// an empty dialog log.
class TestQuillhallCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandsOpenTheirDialogs_data();
    void commandsOpenTheirDialogs();
    void leafOpensOnTheCurrentThemeAndSavesBack();
    void themeGoneLeavesNoLeafPointingAtIt_data();
    void themeGoneLeavesNoLeafPointingAtIt();
    void settingsDialogRunsThroughTheRunner_data();
    void settingsDialogRunsThroughTheRunner();
    void delayReachesTheScheduler();
    void faceChangeRebuildsHiddenDialogs();
    void lockAndSoundReachTheReminder();

private:
    std::unique_ptr<Quillhall> m_window;
    DialogLog m_dialogs;
};

void TestQuillhallCommands::initTestCase()
{
    QVERIFY(qmrApp());
    // The window and reminder factories are registered before init(), so they are already in place
    // for anything it creates.
    QMRApplication::setMainWindowFactory(&Quillhall::create);
    installReminderFactory();
    QmrTest::env().clearRecords();
    qmrApp()->init();
}

void TestQuillhallCommands::init()
{
    QmrTest::env().clearRecords();
    // Assigned in place, so answers and fill from the previous row are gone before the new window
    // gets its runner.
    m_dialogs = DialogLog();
    m_window = std::make_unique<Quillhall>(QString(), 0, nullptr, "Main", Qt::Window);
    m_window->setDialogRunner(m_dialogs.runner());
}

void TestQuillhallCommands::cleanup()
{
    m_window.reset();
    // Flushes what the destroyed window left for deferred deletion, so nothing of it is still
    // pending when the next test begins.
    deleteClosedWindows();
}

void TestQuillhallCommands::commandsOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("dialog");

    QTest::newRow("settings") << "Settings" << "SettingsDialog";
    QTest::newRow("briefly") << "Briefly" << "TextDialog";
    QTest::newRow("edit tasks") << "EditReminderShedule" << "NewReminderTaskDlg";
    QTest::newRow("delay") << "DelayTask" << "DelayDlg";
    QTest::newRow("tasks from date") << "TasksFromDate" << "DateDlg";
    QTest::newRow("about") << "About" << "AboutDialog";
}

// No answer is queued, so the runner returns Rejected and the command ends as if the user had
// cancelled. The exact list comparison also fails if a command opens a second dialog.
void TestQuillhallCommands::commandsOpenTheirDialogs()
{
    QFETCH(QString, command);
    QFETCH(QString, dialog);
    QmrAction *action = m_window->command(command);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    action->trigger();
    QCOMPARE(m_dialogs.classes, QStringList{dialog});
    // A cancelled dialog must not lead to a message box either.
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// After a face change a hidden dialog is made anew at its next use.
void TestQuillhallCommands::faceChangeRebuildsHiddenDialogs()
{
    m_window->command(QStringLiteral("Settings"))->trigger();
    m_window->command(QStringLiteral("DelayTask"))->trigger();
    // QPointer turns null when its object is destroyed, so the checks below can tell a deleted
    // dialog from one that is merely hidden.
    QPointer<SettingsDialog> settings = m_window->miscCommands().settingsDialog();
    QPointer<DelayDlg> delay = m_window->reminderCommands().delayDialog();
    QVERIFY(settings);
    QVERIFY(delay);
    QVERIFY(!settings->isVisible());

    m_window->updateActionIcons();
    // There is no deferred-delete flush here: both dialogs must already be destroyed when
    // updateActionIcons() returns.
    QVERIFY(!settings);
    QVERIFY(!delay);
    // The window must also have dropped its own pointer, or the next command would use a destroyed
    // dialog.
    QVERIFY(!m_window->miscCommands().settingsDialog());

    m_window->command(QStringLiteral("Settings"))->trigger();
    QVERIFY(m_window->miscCommands().settingsDialog());
    QCOMPARE(m_dialogs.classes, QStringList({"SettingsDialog", "DelayDlg", "SettingsDialog"}));
}

// The Leaf shows the current theme; what it saves lands in that theme and in
// the main editor showing it; its unsaved text is what the side files keep.
void TestQuillhallCommands::leafOpensOnTheCurrentThemeAndSavesBack()
{
    Quillhall &w = *m_window;
    QuillItem *a = addTheme(w, "a", "text a");
    // The second theme is the control: saving the Leaf of "a" must leave its text untouched.
    QuillItem *b = addTheme(w, "b", "text b");
    makeCurrent(w, a);
    QVERIFY(w.command("Leaf")->isEnabled());
    w.command("Leaf")->trigger();

    QCOMPARE(w.leafWindows().count(), 1);
    Leaf *leaf = w.leafWindows().list().leaves().value(0);
    QVERIFY(leaf);
    QCOMPARE(leaf->heldTheme(), a);
    QCOMPARE(leaf->text(), QString("text a"));
    // A Leaf that was only opened has nothing unsaved, so it adds no entry. The entry appears
    // after typing and goes away again after the save.
    QVERIFY(w.leafTexts().isEmpty());

    typeInto(leaf, " typed");
    QCOMPARE(w.leafTexts().size(), 1);
    QCOMPARE(w.leafTexts().first().theme, a);
    QCOMPARE(w.leafTexts().first().text, QString("text a typed"));

    leaf->menuSave();
    QCOMPARE(a->getText(QuillItem::colText), QString("text a typed"));
    QCOMPARE(b->getText(QuillItem::colText), QString("text b"));
    QCOMPARE(w.descriptionStack()->plainTextEditWrapper()->text(), QString("text a typed"));
    QVERIFY(w.leafTexts().isEmpty());
    QVERIFY(w.treeView()->getModified() != 0);

    // The one-second path of the data safety finds it through the window.
    QCOMPARE(w.flushLeafWindows(w.treeView()->quillData()->root(), DocumentWindow::LeafList), QString("1, "));
    // The text was saved above, so closing succeeds. The windows are counted only after the
    // deferred deletes have run.
    QVERIFY(w.closeLeafWindows());
    deleteClosedWindows();
    QCOMPARE(w.leafWindows().count(), 0);
}

void TestQuillhallCommands::themeGoneLeavesNoLeafPointingAtIt_data()
{
    QTest::addColumn<int>("how");

    QTest::newRow("deleted for good") << int(DeleteForGood);
    QTest::newRow("document cleared") << int(ClearDocument);
    QTest::newRow("tree announces the removal") << int(AnnounceRemoval);
}

void TestQuillhallCommands::themeGoneLeavesNoLeafPointingAtIt()
{
    QFETCH(int, how);
    const bool clearDocument = how == ClearDocument;
    Quillhall &w = *m_window;
    QuillItem *parent = addTheme(w, "parent", "text parent");
    QuillItem *child = addTheme(w, "child", "text child", parent);
    QuillItem *other = addTheme(w, "other", "text other");
    // One Leaf is opened on the theme that will go and one on a theme outside its branch, so the
    // test sees both that the first is dropped and that the second survives.
    for (QuillItem *theme : {child, other}) {
        makeCurrent(w, theme);
        w.command("Leaf")->trigger();
    }
    QCOMPARE(w.leafWindows().count(), 2);
    // Kept for comparing addresses only. The item may be destroyed by the steps below, so it must
    // not be dereferenced after them.
    const QuillItem *goneTheme = child;

    if (how == ClearDocument) {
        w.treeView()->clear();
    } else if (how == AnnounceRemoval) {
        // Called by name through the meta-object; invokeMethod() returns false if no method
        // matches. The parent is announced while the Leaf holds its child, so the window has to
        // look at the whole branch and not just at the item passed.
        QVERIFY(QMetaObject::invokeMethod(w.treeView(), "itemWillRemoved", Q_ARG(QuillItem *, parent)));
    } else {
        makeCurrent(w, parent);
        // Queued yes answers for the questions the deletion may ask, so that it goes through
        // without a user.
        QmrTest::env().presenter.yesNoAnswers << true << true << true;
        w.treeView()->menuDeleteNoTrash();
        QVERIFY(!w.treeView()->quillData()->findItem(parent));
    }
    deleteClosedWindows();

    for (Leaf *leaf : w.leafWindows().list().leaves()) {
        QVERIFY(leaf->heldTheme() != goneTheme);
        // With the whole document cleared, a Leaf still in the list may hold no theme at all, not
        // even the one from the other branch.
        QVERIFY(!clearDocument || !leaf->heldTheme());
    }
    if (!clearDocument) {
        QCOMPARE(w.leafWindows().count(), 1);
        QCOMPARE(w.leafWindows().list().leaves().value(0)->heldTheme(), other);
    } else {
        QCOMPARE(w.leafWindows().count(), 0);
    }
    // The Leaf numbers that remain still reach their windows.
    QCOMPARE(w.flushLeafWindows(w.treeView()->quillData()->root(), DocumentWindow::LeafList),
             clearDocument ? QString() : QString("1, "));
}

void TestQuillhallCommands::settingsDialogRunsThroughTheRunner_data()
{
    QTest::addColumn<bool>("fromTable");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("page");

    QTest::newRow("settings command, cancelled") << false << int(QDialog::Rejected) << 0;
    QTest::newRow("table header settings, cancelled")
        << true << int(QDialog::Rejected) << int(SettingsDialog::TablePage);
    QTest::newRow("table header settings, accepted")
        << true << int(QDialog::Accepted) << int(SettingsDialog::TablePage);
}

// The table's settings button and the "Settings" command run the one dialog
// of the window through its runner; an accepted dialog applies its pages.
void TestQuillhallCommands::settingsDialogRunsThroughTheRunner()
{
    QFETCH(bool, fromTable);
    QFETCH(int, answer);
    QFETCH(int, page);
    Quillhall &w = *m_window;
    m_dialogs.answers = {answer};
    if (fromTable) {
        auto *host = dynamic_cast<TableSettingsHost *>(&w);
        QVERIFY(host);
        // The host call returns true only for an accepted dialog, so the cancelled row expects
        // false and the accepted row true.
        QCOMPARE(host->execTableHeaderSettings(), answer == QDialog::Accepted);
    } else {
        w.command("Settings")->trigger();
    }
    QCOMPARE(m_dialogs.classes, QStringList{"SettingsDialog"});
    // The command opens page 0, while the table's button must land on TablePage.
    QCOMPARE(m_dialogs.pages, QList<int>{page});
    SettingsDialog *dialog = w.miscCommands().settingsDialog();
    QVERIFY(dialog);
    // The dialog outlives its run: after the command it is still there, hidden or not, as a child
    // of the window.
    QCOMPARE(dialog->parentWidget(), &w);
    // The dialog reaches the window as its host.
    QCOMPARE(settingsDialogHost(dialog), static_cast<SettingsDialogHost *>(&w));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillhallCommands::delayReachesTheScheduler()
{
    Quillhall &w = *m_window;
    auto *reminder = dynamic_cast<Reminder *>(w.treeView()->getReminder());
    QVERIFY(reminder);
    m_dialogs.answers = {int(QDialog::Accepted)};
    m_dialogs.fill = [](QDialog &dialog) {
        auto *delay = qobject_cast<DelayDlg *>(&dialog);
        QVERIFY(delay);
        delay->minutesBox()->setValue(7);
        delay->textEdit()->setText(QStringLiteral("tea"));
    };
    w.command("DelayTask")->trigger();

    QCOMPARE(m_dialogs.classes, QStringList{"DelayDlg"});
    // The dialog takes minutes and the reminder counts seconds: 7 entered becomes 420.
    QCOMPARE(reminder->delaySeconds(), 7 * 60);
    QVERIFY(w.command("DelayTask")->toolTip().contains(QStringLiteral("tea")));

    // A cancelled dialog leaves the running delay alone.
    m_dialogs.fill = nullptr;
    // The only queued answer was used up by the first run, so this one returns Rejected. The delay
    // must still read 420 seconds.
    w.command("DelayTask")->trigger();
    QCOMPARE(m_dialogs.classes.size(), 2);
    QCOMPARE(reminder->delaySeconds(), 7 * 60);
}

void TestQuillhallCommands::lockAndSoundReachTheReminder()
{
    Quillhall &w = *m_window;
    auto *reminder = dynamic_cast<Reminder *>(w.treeView()->getReminder());
    QVERIFY(reminder);
    // The lock is read through the base class, the view that code knowing only a DocumentWindow
    // has of it.
    const DocumentWindow &asDocumentWindow = w;

    QVERIFY(!asDocumentWindow.isReminderLocked());
    w.command("LockReminder")->setChecked(true);
    QVERIFY(asDocumentWindow.isReminderLocked());

    // Switching on and then off makes each pass a real change of the checked state, which is when
    // a checkable action emits toggled(). Each pass must reach the reminder, the stored setting
    // (1, then 0) and the application's own flag.
    for (bool off : {true, false}) {
        w.command("ReminderSoundOff")->setChecked(off);
        QCOMPARE(reminder->isSoundOff(), off);
        QCOMPARE(w.settings().iValue(sidAutoReminderSoundOff), off ? 1 : 0);
        QCOMPARE(qmrApp()->reminderSoundOff(), off);
    }
}

QMR_APPLICATION_TEST_MAIN(TestQuillhallCommands)
#include "tst_quillhallcommands.moc"
