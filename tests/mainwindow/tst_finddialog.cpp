/*
 * Drives a FindDialog through its child widgets and checks what it leaves in the shared request,
 * the two histories, its log and its signals. A press on a command button reads the widgets into
 * the request behind the dialog's pointer, writes a request line to the log and emits findAction
 * or replaceAction, which signal spies count in place of a real search. An incomplete request ends
 * in a warning box instead, recorded by the test environment. The Shared struct holds the dialog
 * together with the objects it points to, so a test can look at the request directly after acting
 * on the dialog.
 */
#include "qmrtest.h"

#include "findtesthelpers.h"

#include "finddialog.h"
#include "logdialog.h"
#include "multipleselection.h"
#include "correctedtextedit.h"
#include "qmrapplication.h"
#include "richtexteditbase.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextDocument>

using FindTest::simplified;

namespace {

QStringList logLines(FindDialog &dialog)
{
    return FindTest::logLines(&dialog);
}

// The name must be the object name of an existing button: findChild gives null otherwise, and the
// tests use the result directly.
QPushButton *button(FindDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

// Takes the first button whose text matches exactly, or null, for a button that the test knows by
// its label and not by its object name.
QPushButton *buttonWithText(FindDialog &dialog, const QString &text)
{
    for (QPushButton *candidate : dialog.findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

template <typename Widget>
Widget *child(FindDialog &dialog, const char *name)
{
    return dialog.findChild<Widget *>(QLatin1String(name));
}

// Sends the event directly, so the dialog's handling runs at once and without an active window,
// which a real change of focus would need. The widget's actual focus does not change.
void focusOut(QWidget *widget)
{
    QFocusEvent event(QEvent::FocusOut);
    QApplication::sendEvent(widget, &event);
}

void focusIn(QWidget *widget)
{
    QFocusEvent event(QEvent::FocusIn);
    QApplication::sendEvent(widget, &event);
}

// Copies the history front to back, so the entry moved to the front last comes first and the whole
// can be compared with a plain list.
QStringList historyOf(const StringList &history)
{
    QStringList items;
    for (int i = 0; i < history.count(); ++i)
        items.append(history.at(i));
    return items;
}

// A dialog on the shared request and histories of a test, as the application gives them.
struct Shared
{
    // The dialog gets the addresses of the request and the histories, not copies, so what it
    // writes shows up in the members and what a test puts there is seen by the dialog.
    Shared()
        : dialog(nullptr, false, &window)
    {
        dialog.setParas(&paras);
        dialog.setHistories(&findHistory, &replaceHistory);
    }

    QWidget window;
    FindDialog::Paras paras;
    StringList findHistory;
    StringList replaceHistory;
    // Has to stay the last member: it is built after the window it is given and destroyed before
    // the window, request and histories it points to.
    FindDialog dialog;
};

} // namespace

class TestFindDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QMRApplication::initKeyActions(); }
    // Qt Test calls this before each test function and each data row, so the counts of recorded
    // boxes start at zero every time.
    void init() { QmrTest::env().clearRecords(); }

    void startsAsTheDialogSays();
    void commands_data();
    void commands();
    void incompleteRequestsWarn_data();
    void incompleteRequestsWarn();
    void readParasTakesTheWidgets();
    void replaceMode();
    void histories_data();
    void histories();
    void keys_data();
    void keys();
    void showAndHide();
    void eachDialogKeepsItsFields();
    void logWindowRemembersItsPlace();
};

void TestFindDialog::startsAsTheDialogSays()
{
    Shared s;
    FindDialog &dialog = s.dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Find & Replace"));
    QVERIFY(child<QCheckBox>(dialog, "writeToLogOpt")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "caseSensitiveOpt")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "backwardsOpt")->isChecked());
    QVERIFY(child<QCheckBox>(dialog, "inName")->isChecked());
    QVERIFY(child<QCheckBox>(dialog, "inText")->isChecked());
    QVERIFY(child<QRadioButton>(dialog, "ofAllThemes")->isChecked());
    QCOMPARE(child<QCheckBox>(dialog, "inText")->toolTip(), QStringLiteral("In texts"));
    QVERIFY(!dialog.isReplaceMode());
    // Outside replace mode the replace buttons are disabled, which is the state the dialog starts
    // in.
    QVERIFY(!button(dialog, "replaceAllButton")->isEnabled());
    QCOMPARE(dialog.logDialog()->windowTitle(), QStringLiteral("Find/Replace Log"));
    // The buttons of commands show the command's key.
    QVERIFY(button(dialog, "findNextButton")->toolTip().contains(QLatin1String("F3")));
    QVERIFY(button(dialog, "stopButton")->toolTip().contains(QLatin1String("Ctrl+F12")));
}

void TestFindDialog::commands_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<bool>("replaceMode");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<QString>("replaceText");
    QTest::addColumn<QString>("signal");
    // The command that the press leaves in the shared request. The rows give it as a plain number,
    // so a change to the order of the command enum fails here.
    QTest::addColumn<int>("command");
    QTest::addColumn<QStringList>("log");
    // True for the commands that stop at a single match (1, 2 and 3), false for those that run
    // through to the end.
    QTest::addColumn<bool>("goesToMatch");

    QTest::newRow("find next") << "findNextButton" << false << "alpha" << "" << "find" << 1
                               << QStringList{"Find:\talpha"} << true;
    QTest::newRow("next theme") << "nextThemeButton" << false << "alpha" << "" << "find" << 2
                                << QStringList{"Find:\talpha"} << true;
    QTest::newRow("find all") << "findAllButton" << false << "alpha" << "" << "find" << 5
                              << QStringList{"Find:\talpha"} << false;
    // Replace mode is on and a replacement is given, yet the press emits the find signal and the
    // log shows no replacement. The find text holds a line feed, so its request takes two log
    // lines, one for a and one for b.
    QTest::newRow("multi-find: the find text alone")
        << "multiFindAllButton" << true << "a\nb" << "x" << "find" << 6 << QStringList{"Find:\ta", "b"} << false;
    QTest::newRow("replace") << "replaceButton" << true << "alpha" << "omega" << "replace" << 3
                             << QStringList{"Find:\talpha\tReplace:\tomega"} << true;
    QTest::newRow("replace all") << "replaceAllButton" << true << "alpha" << "omega" << "replace" << 4
                                 << QStringList{"Find:\talpha\tReplace:\tomega"} << false;
    // An empty replacement is a valid request that deletes the matches; the log line then leaves
    // out its Replace part.
    QTest::newRow("replace with an empty text")
        << "replaceAllButton" << true << "alpha" << "" << "replace" << 4 << QStringList{"Find:\talpha"} << false;
}

void TestFindDialog::commands()
{
    QFETCH(QString, buttonName);
    QFETCH(bool, replaceMode);
    QFETCH(QString, findText);
    QFETCH(QString, replaceText);
    QFETCH(QString, signal);
    QFETCH(bool, goesToMatch);
    Shared s;
    FindDialog &dialog = s.dialog;
    // The mode is set before the fields are filled, because switching it changes the replace
    // field: on fills it from the history, off empties it.
    dialog.setReplaceMode(nullptr, replaceMode);
    dialog.findField()->setPlainText(findText);
    dialog.replaceField()->setPlainText(replaceText);
    QSignalSpy finds(&dialog, &FindDialog::findAction);
    QSignalSpy replaces(&dialog, &FindDialog::replaceAction);
    QSignalSpy goTo(&dialog, &FindDialog::needGoToLine);

    button(dialog, buttonName.toLatin1().constData())->click();
    QCOMPARE(finds.count(), signal == QLatin1String("find") ? 1 : 0);
    QCOMPARE(replaces.count(), signal == QLatin1String("replace") ? 1 : 0);
    QTEST(s.paras.command, "command");
    QCOMPARE(s.paras.findText, findText);
    QFETCH(QStringList, log);
    // Both sides are compared with simplified white space, so the tab in the expected line counts
    // as one blank.
    QCOMPARE(logLines(dialog), simplified(log));
    QCOMPARE(goTo.count(), goesToMatch ? 1 : 0);
    // Line -1 with true asks for the current match instead of a match on a given log line.
    if (goesToMatch)
        QCOMPARE(goTo.first(), QList<QVariant>({-1, true}));

    // The same request again writes no new request line.
    button(dialog, buttonName.toLatin1().constData())->click();
    QCOMPARE(logLines(dialog), simplified(log));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestFindDialog::incompleteRequestsWarn_data()
{
    QTest::addColumn<QString>("findText");
    // Sets both the name and the text box in the test, so false leaves no place to search at all.
    QTest::addColumn<bool>("inNames");
    QTest::addColumn<QString>("warning");

    QTest::newRow("nothing to find") << "" << true << "Nothing to find";
    QTest::newRow("nowhere to find") << "alpha" << false << "Nowhere to find";
}

void TestFindDialog::incompleteRequestsWarn()
{
    QFETCH(QString, findText);
    QFETCH(bool, inNames);
    Shared s;
    FindDialog &dialog = s.dialog;
    dialog.findField()->setPlainText(findText);
    child<QCheckBox>(dialog, "inName")->setChecked(inNames);
    child<QCheckBox>(dialog, "inText")->setChecked(inNames);
    QSignalSpy finds(&dialog, &FindDialog::findAction);
    button(dialog, "findAllButton")->click();
    // The request is checked before anything goes out: no signal, one warning box, and no request
    // line in the log.
    QCOMPARE(finds.count(), 0);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.first().title, QStringLiteral("Warning"));
    QTEST(QmrTest::env().presenter.boxes.first().text, "warning");
    QVERIFY(logLines(dialog).isEmpty());
}

void TestFindDialog::readParasTakesTheWidgets()
{
    Shared s;
    FindDialog &dialog = s.dialog;
    child<QCheckBox>(dialog, "caseSensitiveOpt")->setChecked(true);
    child<QCheckBox>(dialog, "backwardsOpt")->setChecked(true);
    child<QCheckBox>(dialog, "writeToLogOpt")->setChecked(false);
    // The text box is left alone and keeps its initial tick, which is why the expected request has
    // inText set.
    child<QCheckBox>(dialog, "inName")->setChecked(false);
    child<QRadioButton>(dialog, "ofThemeWithSubthemes")->setChecked(true);
    dialog.findField()->setPlainText(QStringLiteral("a\nb"));
    dialog.readParas();
    // The arguments are backwards, case-sensitive and write-to-log, then the command and the two
    // texts. The command is still the FindNext of a fresh request, since reading the widgets does
    // not choose a command.
    FindDialog::Paras expected(true, true, false, FindDialog::FindNext, QStringLiteral("a\nb"), QString());
    expected.inName = false;
    expected.inText = true;
    expected.range = MultipleSelection::ThemeWithSubthemes;
    QVERIFY(s.paras == expected);
    // Ticking this radio button unticks the one for subthemes. Only the range differs from the
    // expected request now, so the inequality below shows that the comparison takes the range into
    // account.
    child<QRadioButton>(dialog, "ofTheme")->setChecked(true);
    dialog.readParas();
    QCOMPARE(s.paras.range, int(MultipleSelection::Theme));
    QVERIFY(s.paras != expected);
    // Reading the request leaves the whole find field selected. QTextCursor gives a paragraph
    // break in a selection as U+2029, not as a line feed.
    QCOMPARE(dialog.findField()->textCursor().selectedText(), QStringLiteral("a\u2029b"));
}

void TestFindDialog::replaceMode()
{
    Shared s;
    FindDialog &dialog = s.dialog;
    // The entry moved to the front last is the newest, and it is the one that replace mode puts
    // into the field.
    s.replaceHistory.moveToFront(QStringLiteral("older"));
    s.replaceHistory.moveToFront(QStringLiteral("newest"));
    dialog.setReplaceMode(nullptr, true);
    QVERIFY(button(dialog, "replaceButton")->isEnabled());
    QVERIFY(dialog.replaceField()->isEnabled());
    QCOMPARE(dialog.replaceField()->toPlainText(), QStringLiteral("newest"));

    // Without replace mode the replace commands do nothing, also by their keys.
    dialog.setReplaceMode(nullptr, false);
    QVERIFY(dialog.replaceField()->toPlainText().isEmpty());
    QVERIFY(!button(dialog, "leftReplaceButton")->isEnabled());
    dialog.findField()->setPlainText(QStringLiteral("alpha"));
    QSignalSpy replaces(&dialog, &FindDialog::replaceAction);
    // Called directly, since a disabled button would not react to a click and the test would not
    // reach the check inside these methods.
    dialog.replaceAllPressed();
    dialog.replacePressed();
    QCOMPARE(replaces.count(), 0);
    // The refused commands did not even read the widgets: the request has its first command and an
    // empty find text although the field holds alpha.
    QCOMPARE(s.paras.command, int(FindDialog::FindNext));
    QVERIFY(s.paras.findText.isEmpty());
}

void TestFindDialog::histories_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("typed");
    // One button press for each character, < for the left button to an older entry and > for the
    // right button to a newer one.
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QString>("shown");

    const QStringList three = {"third", "second", "first"};
    // The field text differs from the current entry, so the first press only brings that entry
    // back: edited, third. When the field already shows third, the same press goes on to second.
    QTest::newRow("< restores the current entry first") << three << "edited" << "<" << "third";
    QTest::newRow("then goes to older entries") << three << "edited" << "<<<" << "first";
    QTest::newRow("not beyond the oldest") << three << "third" << "<<<<" << "first";
    // The field goes from third to second and first, then back to second.
    QTest::newRow("> back to newer ones") << three << "third" << "<<>" << "second";
    QTest::newRow("not beyond the newest") << three << "third" << ">>" << "third";
    QTest::newRow("an empty history changes nothing") << QStringList() << "typed" << "<>" << "typed";
}

void TestFindDialog::histories()
{
    QFETCH(QStringList, history);
    QFETCH(QString, typed);
    QFETCH(QString, presses);
    Shared s;
    // Filled from the oldest entry to the newest, because each one goes to the front; the history
    // then has the order of the test data.
    for (int i = history.size() - 1; i >= 0; --i)
        s.findHistory.moveToFront(history.at(i));
    // The constructor of Shared handed the histories over while they were empty, so they are given
    // again once filled.
    s.dialog.setHistories(&s.findHistory, &s.replaceHistory);
    s.dialog.findField()->setPlainText(typed);
    for (const QChar press : presses)
        button(s.dialog, press == QLatin1Char('<') ? "leftFindButton" : "rightFindButton")->click();
    QTEST(s.dialog.findField()->toPlainText(), "shown");
}

void TestFindDialog::keys_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("findShown");
    QTest::addColumn<bool>("closed");

    QTest::newRow("the history key on the find field") << "findText" << int(Qt::Key_Left) << int(Qt::AltModifier)
                                                        << "older" << false;
    // The same key on a widget that is no text field must leave the find field at newer.
    QTest::newRow("the history key on an option box changes no field")
        << "caseSensitiveOpt" << int(Qt::Key_Left) << int(Qt::AltModifier) << "newer" << false;
    QTest::newRow("Escape closes") << "findText" << int(Qt::Key_Escape) << int(Qt::NoModifier) << "newer" << true;
}

void TestFindDialog::keys()
{
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Shared s;
    s.findHistory.moveToFront(QStringLiteral("older"));
    s.findHistory.moveToFront(QStringLiteral("newer"));
    s.dialog.show();
    s.dialog.findField()->setPlainText(QStringLiteral("newer"));
    // The target may be a text field or an option box, so it is looked up by name as a plain
    // QWidget.
    QWidget *widget = s.dialog.findChild<QWidget *>(target);
    QVERIFY(widget);
    QTest::keyClick(widget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTEST(s.dialog.findField()->toPlainText(), "findShown");
    QTEST(!s.dialog.isVisible(), "closed");
}

void TestFindDialog::showAndHide()
{
    Shared s;
    FindDialog &dialog = s.dialog;
    dialog.setReplaceMode(nullptr, true);
    // Set to something other than NoCommand, so that the reset done by showing the dialog can be
    // seen.
    s.paras.command = FindDialog::ReplaceAll;
    dialog.findField()->setPlainText(QStringLiteral("alpha"));
    dialog.show();
    QCOMPARE(s.paras.command, int(FindDialog::NoCommand));
    QCOMPARE(dialog.findField()->textCursor().selectedText(), QStringLiteral("alpha"));

    // Ctrl+Tab goes to the replace field and back, selecting what each holds.
    dialog.replaceField()->setPlainText(QStringLiteral("omega"));
    QTest::keyClick(dialog.findField(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(dialog.replaceField()->textCursor().selectedText(), QStringLiteral("omega"));
    QVERIFY(!dialog.findField()->textCursor().hasSelection());
    QTest::keyClick(dialog.replaceField(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(dialog.findField()->textCursor().selectedText(), QStringLiteral("alpha"));

    // Leaving a field puts its text in front of its history; an empty find text never goes there.
    focusIn(dialog.findField());
    focusOut(dialog.findField());
    // At this point omega is in front. Leaving the field again when it is empty puts an empty
    // entry before it, because replacing with nothing is a valid choice; an empty find text is
    // not.
    focusOut(dialog.replaceField());
    dialog.replaceField()->setPlainText(QString());
    focusOut(dialog.replaceField());
    dialog.findField()->setPlainText(QString());
    focusOut(dialog.findField());
    QCOMPARE(historyOf(s.findHistory), QStringList({"alpha"}));
    QCOMPARE(historyOf(s.replaceHistory), QStringList({"", "omega"}));

    // Hiding reads the request and tells the window.
    dialog.findField()->setPlainText(QStringLiteral("beta"));
    dialog.logDialog()->show();
    QSignalSpy hided(&dialog, &FindDialog::hided);
    // Takes the text beta into the request although no button was pressed, and closes the log
    // window together with the dialog.
    dialog.hideAll();
    QCOMPARE(hided.count(), 1);
    QCOMPARE(s.paras.findText, QStringLiteral("beta"));
    QVERIFY(!dialog.logDialog()->isVisible());
}

void TestFindDialog::eachDialogKeepsItsFields()
{
    Shared s;
    // Both dialogs point to one request and one pair of histories. Typing in either changes only
    // its own field; the request takes the text of the dialog that read its widgets last.
    FindDialog other(nullptr, false, &s.window);
    other.setParas(&s.paras);
    other.setHistories(&s.findHistory, &s.replaceHistory);
    s.dialog.findField()->setPlainText(QStringLiteral("first"));
    other.findField()->setPlainText(QStringLiteral("second"));
    s.dialog.readParas();
    QCOMPARE(s.paras.findText, QStringLiteral("first"));
    QCOMPARE(other.findField()->toPlainText(), QStringLiteral("second"));
    other.readParas();
    QCOMPARE(s.paras.findText, QStringLiteral("second"));
    QCOMPARE(s.dialog.paras(), other.paras());
}

void TestFindDialog::logWindowRemembersItsPlace()
{
    // The log window takes its size from this shared state when it is made, so the state must be
    // set before Shared builds the dialog.
    findLogState().size = QSize(420, 230);
    Shared s;
    LogDialog *log = s.dialog.logDialog();
    QCOMPARE(log->size(), QSize(420, 230));
    // Shown first, because Qt holds back the resize event of a hidden widget until it is shown,
    // and the shared state has to follow the new size at once.
    s.dialog.showLog();
    log->resize(500, 260);
    QCOMPARE(findLogState().size, QSize(500, 260));
    s.dialog.addLogLine(QStringLiteral("a line"));
    QCOMPARE(logLines(s.dialog), QStringList({"a line"}));
    QSignalSpy cleared(&s.dialog, &FindDialog::logCleared);
    log->clearButton()->click();
    QCOMPARE(cleared.count(), 1);
    QVERIFY(buttonWithText(s.dialog, QStringLiteral("Log ...")));
}

// The test class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after
// it.
QMR_TEST_MAIN(TestFindDialog)

#include "tst_finddialog.moc"
