/*
 * Tests the task editor in both directions: widgets set by a test must give the expected task
 * line, and a line in the list must fill the widgets. Editor holds a dialog together with the
 * Reminder it works on and finds widgets by object name, so renaming one in the dialog breaks the
 * lookup here. The slots share a clock fixed at one moment and a global record of message boxes.
 * Questions to the user are answered from a queue that a test fills beforehand.
 */
#include "qmrtest.h"

#include "datedlg.h"
#include "newremindertaskdlg.h"
#include "qmraction.h"
#include "reminder.h"
#include "remindertesthelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

namespace {

// The editor with the widgets found by their names.
struct Editor
{
    // Without an argument the editor starts with no rows. The dialog gets the address of the
    // reminder, so the two have to live together in this object.
    explicit Editor(const QString &text = QString())
        : reminder(nullptr, nullptr, nullptr)
        , dialog(text, &reminder, nullptr)
    {
    }

    // Finds a child of the dialog by object name and type, at any depth. A wrong name or type
    // gives null, and the warning tells which name was asked for; callers rely on the widget being
    // there.
    template<typename T = QWidget>
    T *w(const char *name) const
    {
        T *widget = dialog.findChild<T *>(QLatin1String(name));
        if (!widget)
            qWarning("no widget %s", name);
        return widget;
    }
    QSpinBox *spin(const char *name) const { return w<QSpinBox>(name); }
    QComboBox *combo(const char *name) const { return w<QComboBox>(name); }
    QAbstractButton *button(const char *name) const { return w<QAbstractButton>(name); }
    QListWidget *list() const { return w<QListWidget>("taskList"); }
    QStringList rows() const
    {
        QStringList lines;
        for (int i = 0; i < list()->count(); ++i)
            lines.append(list()->item(i)->text());
        return lines;
    }
    // click() toggles and signals as a user's click would, but does nothing on a disabled button,
    // so a test first has to choose the kind that enables a part.
    void click(const char *name) const { button(name)->click(); }
    // Clicks only when the state differs, since a click on a ticked checkbox would clear it.
    // Unlike setChecked(), this also emits clicked(), as a real click does.
    void check(const char *name, bool on = true) const
    {
        QAbstractButton *b = button(name);
        if (b->isChecked() != on)
            b->click();
    }

    // Declared before the dialog: members are built in this order and destroyed in reverse, so the
    // pointer handed to the dialog stays valid for its whole life.
    Reminder reminder;
    NewReminderTaskDlg dialog;
};

} // namespace

class TestNewReminderTaskDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ReminderTest::registerKeyActions(); }
    // Emptied before each slot and data row, so boxes.at(0) is a box of the running test.
    void init() { QmrTest::env().clearRecords(); }

    void construction();
    void tasksText_data();
    void tasksText();
    void widgetsToLine_data();
    void widgetsToLine();
    void lineToWidgets_data();
    void lineToWidgets();
    void commentedLine();
    void periodLineWithoutOffset();
    void quotesInTheMessage();
    void yearWithoutMonth();
    void lineWithErrors();
    void emptyList();
    void dataTagRow();
    void listCommands();
    void changeReplacesTheLine();
    void selectTaskLine_data();
    void selectTaskLine();
    void cancelAsksAfterChanges_data();
    void cancelAsksAfterChanges();
    void enterInTheMessageGoesToAdd();
    void currentTimeAndDate();
    void datePicker();
    void yearCombo();
    void heightIsKept();

private:
    // One clock for the whole test object. A slot that moves it has to put it back, since later
    // slots count on this date.
    ReminderTest::TestClock m_clock;  // Wednesday 10 April 2024, 10:15:30
};

void TestNewReminderTaskDlg::construction()
{
    Editor e;
    QCOMPARE(e.dialog.windowTitle(), QStringLiteral("Edit tasks"));
    QVERIFY(e.dialog.isModal());
    QVERIFY(e.w<QRadioButton>("single")->isChecked());
    QVERIFY(e.w<QRadioButton>("everyDay")->isChecked());
    QVERIFY(e.w<QCheckBox>("sound")->isChecked());
    QCOMPARE(e.spin("period")->minimum(), 1);
    QCOMPARE(e.spin("period")->maximum(), 999);
    QCOMPARE(e.spin("offset")->maximum(), 999);
    QCOMPARE(e.spin("everyDays")->maximum(), 365);
    QCOMPARE(e.spin("alarmHour")->maximum(), 23);
    QCOMPARE(e.spin("alarmMinute")->maximum(), 59);
    // Ten years from the present one plus "-" for none make 11 entries, and 12 months plus "-"
    // make 13. Days have no blank entry, so 31, and the from-year has none either, so 10.
    QCOMPARE(e.combo("dateYear")->count(), 11);
    QCOMPARE(e.combo("dateYear")->itemText(0), QStringLiteral("-"));
    QCOMPARE(e.combo("dateYear")->itemText(1), QStringLiteral("2024"));
    QCOMPARE(e.combo("dateYear")->itemText(10), QStringLiteral("2033"));
    QCOMPARE(e.combo("dateMonth")->count(), 13);
    QCOMPARE(e.combo("dateDay")->count(), 31);
    QCOMPARE(e.combo("fromYear")->count(), 10);
    // The from-date starts as today.
    QCOMPARE(e.combo("fromYear")->currentText(), QStringLiteral("2024"));
    QCOMPARE(e.combo("fromMonth")->currentText(), QStringLiteral("4"));
    QCOMPARE(e.combo("fromDay")->currentText(), QStringLiteral("10"));
    // Only the parts of the chosen kind can be edited.
    QVERIFY(e.w("alarmHour")->isEnabled());
    QVERIFY(!e.w("period")->isEnabled());
    QVERIFY(!e.w("dateYear")->isEnabled());
    QVERIFY(!e.w("weekday1")->isEnabled());
    QVERIFY(e.w("onlyWorkdays")->isEnabled());
    e.click("periodical");
    QVERIFY(!e.w("alarmHour")->isEnabled());
    QVERIFY(e.w("period")->isEnabled());
    QVERIFY(!e.w("startHour")->isEnabled());
    e.click("startTime");
    QVERIFY(e.w("startHour")->isEnabled());
    QVERIFY(!e.w("endHour")->isEnabled());
    e.click("weekly");
    QVERIFY(e.w("weekday7")->isEnabled());
    QVERIFY(e.w("weekend")->isEnabled());
    QVERIFY(!e.w("onlyWorkdays")->isEnabled());
    e.click("every");
    QVERIFY(e.w("everyDays")->isEnabled());
    QVERIFY(e.w("fromDay")->isEnabled());
    QVERIFY(!e.w("weekday7")->isEnabled());
}

// A row gives a text, the list rows it becomes and the text read back. Lines come back with a
// plain line feed after each, so a text without a final one gains it and CRLF is lost; an empty
// text stays empty.
void TestNewReminderTaskDlg::tasksText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("back");

    QTest::newRow("empty") << "" << QStringList() << "";
    QTest::newRow("final line feed adds no row") << "12:00\n13:00\n"
                                                 << QStringList{"12:00", "13:00"} << "12:00\n13:00\n";
    QTest::newRow("without final line feed") << "12:00\n13:00" << QStringList{"12:00", "13:00"} << "12:00\n13:00\n";
    QTest::newRow("CRLF") << "12:00\r\n13:00\r\n" << QStringList{"12:00", "13:00"} << "12:00\n13:00\n";
    QTest::newRow("empty lines are rows") << "12:00\n\n//x\n" << QStringList{"12:00", "", "//x"} << "12:00\n\n//x\n";
}

void TestNewReminderTaskDlg::tasksText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(QString, back);
    Editor e(QStringLiteral("old"));
    e.dialog.setTasksText(text);
    QCOMPARE(e.rows(), rows);
    QCOMPARE(e.list()->currentRow(), rows.isEmpty() ? -1 : 0);
    QCOMPARE(e.dialog.tasksText(), back);
}

void TestNewReminderTaskDlg::widgetsToLine_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");

    // Times are written without leading zeros: hour 7 and minute 5 give 7:5.
    QTest::newRow("alarm") << 0 << "7:5 \"tea\"";
    QTest::newRow("alarm without sound") << 1 << "7:5 sound=0 \"tea\"";
    QTest::newRow("period with offset, start and end") << 2 << "period=20 offset=5 start=8:30 end=17:0 \"tea\"";
    QTest::newRow("date") << 3 << "7:5 date=3.5.2025 \"tea\"";
    QTest::newRow("day of every month") << 4 << "7:5 date=3 \"tea\"";
    QTest::newRow("weekly") << 5 << "7:5 weekly=2,4 \"tea\"";
    QTest::newRow("weekend") << 6 << "7:5 weekly=6,7 \"tea\"";
    // The test does not set the from-date; 10.4.2024 is today by the shared clock, the value the
    // widgets start with.
    QTest::newRow("every n days") << 7 << "7:5 daily=4 from=10.4.2024 \"tea\"";
    QTest::newRow("only workdays") << 8 << "7:5 weekly=1,2,3,4,5 \"tea\"";
    // The tab and the line feed become one space each, which keeps the task on a single line.
    QTest::newRow("control characters in the message") << 9 << "7:5 \"tea  time\"";
}

void TestNewReminderTaskDlg::widgetsToLine()
{
    QFETCH(int, kind);
    QFETCH(QString, line);
    Editor e;
    e.spin("alarmHour")->setValue(7);
    e.spin("alarmMinute")->setValue(5);
    e.w<QLineEdit>("message")->setText(QStringLiteral("tea"));
    switch (kind) {
    case 1:
        e.check("sound", false);
        break;
    case 2:
        e.click("periodical");
        e.spin("period")->setValue(20);
        e.spin("offset")->setValue(5);
        e.check("startTime");
        e.spin("startHour")->setValue(8);
        e.spin("startMinute")->setValue(30);
        e.check("endTime");
        e.spin("endHour")->setValue(17);
        break;
    case 3:
        e.click("date");
        e.combo("dateYear")->setCurrentText(QStringLiteral("2025"));
        e.combo("dateMonth")->setCurrentText(QStringLiteral("5"));
        e.combo("dateDay")->setCurrentText(QStringLiteral("3"));
        break;
    case 4:
        e.click("date");
        // Index 0 is "-" for both year and month, so only the day is left and the line says
        // date=3.
        e.combo("dateYear")->setCurrentIndex(0);
        e.combo("dateMonth")->setCurrentIndex(0);
        e.combo("dateDay")->setCurrentText(QStringLiteral("3"));
        break;
    case 5:
        e.click("weekly");
        e.check("weekday2");
        e.check("weekday4");
        break;
    case 6:
        e.click("weekly");
        e.click("workdays");
        // The second click replaces the days ticked by the first, so the line has 6,7 and not all
        // seven.
        e.click("weekend");
        break;
    case 7:
        e.click("every");
        e.spin("everyDays")->setValue(4);
        break;
    case 8:
        e.check("onlyWorkdays");
        break;
    case 9:
        e.w<QLineEdit>("message")->setText(QStringLiteral("tea\t\ntime"));
        break;
    default:
        break;
    }
    e.click("add");
    QCOMPARE(e.rows(), QStringList{line});
    QCOMPARE(e.dialog.windowTitle(), QStringLiteral("* Edit tasks"));
    // What the editor wrote the scheduler reads.
    QCOMPARE(e.reminder.setScheduler(line, QDate(2024, 4, 10), QTime(6, 0)), 0);
}

void TestNewReminderTaskDlg::lineToWidgets_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");

    QTest::newRow("alarm") << "7:05 sound=0 \"tea\"" << "single 7:05 everyDay sound 0 message tea";
    QTest::newRow("period") << "period=20 offset=5 start=8:30 end=17:00 \"p\""
                            << "periodical 20/5 start 8:30 end 17:00 everyDay sound 1 message p";
    QTest::newRow("date") << "7:05 date=3.5.2025" << "single 7:05 date 2025-5-3 sound 1 message ";
    // Read ----12 as the blank year, a separator, the blank month, a separator and the day; a
    // blank is itself shown as "-".
    QTest::newRow("day of the month") << "7:05 date=12" << "single 7:05 date ----12 sound 1 message ";
    // 2040 lies past the ten listed years, so the dialog has to add it to the list to show it.
    QTest::newRow("a year beyond the list") << "7:05 date=3.5.2040" << "single 7:05 date 2040-5-3 sound 1 message ";
    // The digits stand for weekday1 to weekday7, so days 1 and 7 give 1000001.
    QTest::newRow("weekly") << "7:05 weekly=1,7" << "single 7:05 weekly 1000001 sound 1 message ";
    // A list of exactly the days 1 to 5 is shown as every day with the workdays box ticked, the
    // same state that writes such a line.
    QTest::newRow("workdays read as every day") << "7:05 weekly=1,2,3,4,5"
                                                << "single 7:05 everyDay workdays sound 1 message ";
    QTest::newRow("every n days") << "7:05 daily=3 from=1.2.2025"
                                  << "single 7:05 every 3 from 2025-2-1 sound 1 message ";
}

namespace {

// Describes the widgets in one string, so that a single comparison covers them. Only the fields of
// the chosen kinds go in: first single or periodical, then the day rule, then sound and message.
// An empty message leaves the space after the word, which the expected strings therefore have too.
// Minutes are padded to two digits and hours are not.
QString shownFields(const Editor &e)
{
    QStringList f;
    const auto clock = [](QSpinBox *h, QSpinBox *m) {
        return QStringLiteral("%1:%2").arg(h->value()).arg(m->value(), 2, 10, QLatin1Char('0'));
    };
    if (e.w<QRadioButton>("single")->isChecked()) {
        f << QStringLiteral("single") << clock(e.spin("alarmHour"), e.spin("alarmMinute"));
    } else {
        f << QStringLiteral("periodical %1/%2").arg(e.spin("period")->value()).arg(e.spin("offset")->value());
        if (e.w<QCheckBox>("startTime")->isChecked())
            f << QStringLiteral("start") << clock(e.spin("startHour"), e.spin("startMinute"));
        if (e.w<QCheckBox>("endTime")->isChecked())
            f << QStringLiteral("end") << clock(e.spin("endHour"), e.spin("endMinute"));
    }
    if (e.w<QRadioButton>("date")->isChecked()) {
        f << QStringLiteral("date %1-%2-%3")
                 .arg(e.combo("dateYear")->currentText(), e.combo("dateMonth")->currentText(),
                      e.combo("dateDay")->currentText());
    } else if (e.w<QRadioButton>("weekly")->isChecked()) {
        QString days;
        for (int i = 1; i <= 7; ++i)
            days += e.w<QCheckBox>(qPrintable(QStringLiteral("weekday%1").arg(i)))->isChecked() ? QLatin1Char('1')
                                                                                                : QLatin1Char('0');
        f << QStringLiteral("weekly") << days;
    } else if (e.w<QRadioButton>("every")->isChecked()) {
        f << QStringLiteral("every %1 from %2-%3-%4")
                 .arg(e.spin("everyDays")->value())
                 .arg(e.combo("fromYear")->currentText(), e.combo("fromMonth")->currentText(),
                      e.combo("fromDay")->currentText());
    } else {
        f << QStringLiteral("everyDay");
        if (e.w<QCheckBox>("onlyWorkdays")->isChecked())
            f << QStringLiteral("workdays");
    }
    f << QStringLiteral("sound %1").arg(e.w<QCheckBox>("sound")->isChecked() ? 1 : 0);
    f << QStringLiteral("message ") + e.w<QLineEdit>("message")->text();
    return f.join(QLatin1Char(' '));
}

} // namespace

void TestNewReminderTaskDlg::lineToWidgets()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);
    // The task stands in the second row, so its fields must come from the change of the current
    // row and not from opening the text.
    Editor e(QStringLiteral("12:00\n") + line);
    e.list()->setCurrentRow(1);
    QCOMPARE(shownFields(e), shown);
    QVERIFY(e.w<QTextBrowser>("errors")->toPlainText().isEmpty());
    // Written back unchanged, the line reads the same.
    e.click("change");
    QCOMPARE(e.list()->currentRow(), 1);
    QCOMPARE(e.rows().size(), 2);
    QCOMPARE(shownFields(e), shown);
}

void TestNewReminderTaskDlg::commentedLine()
{
    Editor e(QStringLiteral("//12:00 \"Tea\""));
    // A line behind // is still read into the widgets, so a disabled task can be looked at and
    // edited.
    QCOMPARE(shownFields(e), QStringLiteral("single 12:00 everyDay sound 1 message Tea"));
    QCOMPARE(e.button("taskComment")->toolTip().contains(QLatin1String("Enable task")), true);
    // The button toggles: it takes the slashes away and then puts them back, while its tooltip
    // names the step that comes next.
    e.click("taskComment");
    QCOMPARE(e.rows(), QStringList{"12:00 \"Tea\""});
    QCOMPARE(e.button("taskComment")->toolTip().contains(QLatin1String("Disable task")), true);
    e.click("taskComment");
    QCOMPARE(e.rows(), QStringList{"//12:00 \"Tea\""});
    // The text is back as it was, yet the dialog counts as changed: the mark follows the edits and
    // does not compare texts.
    QVERIFY(e.dialog.isChanged());
}

void TestNewReminderTaskDlg::periodLineWithoutOffset()
{
    Editor e(QStringLiteral("period=30 offset=15 \"a\"\nperiod=30 \"b\""));
    QCOMPARE(e.spin("offset")->value(), 15);
    e.list()->setCurrentRow(1);
    // The 15 of the first line must not stay in the box when a line without an offset is chosen,
    // or Change would write it there. An offset of 0 is left out of the line.
    QCOMPARE(e.spin("offset")->value(), 0);
    e.click("change");
    QCOMPARE(e.rows().at(1), QStringLiteral("period=30 \"b\""));
}

void TestNewReminderTaskDlg::quotesInTheMessage()
{
    Editor e;
    e.w<QLineEdit>("message")->setText(QStringLiteral("say \"hi\""));
    e.click("add");
    // A quote inside the message is doubled, because a single one ends the message; the outer pair
    // encloses the whole.
    QCOMPARE(e.rows(), QStringList{"0:0 \"say \"\"hi\"\"\""});
    e.w<QLineEdit>("message")->clear();
    // The row is current already and selecting it again would emit no signal, so the handler is
    // called directly. The field was cleared before, so the text can come only from the line.
    e.dialog.onChangeCurrentRow(0);
    QCOMPARE(e.w<QLineEdit>("message")->text(), QStringLiteral("say \"hi\""));
}

void TestNewReminderTaskDlg::yearWithoutMonth()
{
    Editor e;
    e.click("date");
    e.combo("dateYear")->setCurrentText(QStringLiteral("2025"));
    e.combo("dateMonth")->setCurrentIndex(0);
    e.click("add");
    // Add refuses a year without a month: it reports the error, leaves the list as it was and sets
    // no changed mark.
    QCOMPARE(ReminderTest::countBoxes(QStringLiteral("Year must be BLANK")), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).title, QStringLiteral("Error"));
    QVERIFY(e.rows().isEmpty());
    QVERIFY(!e.dialog.isChanged());
}

void TestNewReminderTaskDlg::lineWithErrors()
{
    // The message ends the readable part of the line: sound=0 behind it is reported and has no
    // effect, so sound stays ticked below.
    Editor e(QStringLiteral("9:45 \"x\" sound=0"));
    QCOMPARE(e.w<QTextBrowser>("errors")->toPlainText(),
             QStringLiteral("Unnecessary symbol(s)\ncolumn 9 in \"9:45 \"x\" sound=0\"\n"));
    // What could be read is shown.
    QCOMPARE(shownFields(e), QStringLiteral("single 9:45 everyDay sound 1 message x"));
    e.dialog.setTasksText(QStringLiteral("9:45"));
    QVERIFY(e.w<QTextBrowser>("errors")->toPlainText().isEmpty());
}

void TestNewReminderTaskDlg::emptyList()
{
    Editor e;
    // These commands need a current row. Add does not, which is how an empty list gets its first
    // line.
    for (const char *name : {"change", "taskDelete", "taskComment", "taskUp", "taskDown"})
        QVERIFY2(!e.w(name)->isEnabled(), name);
    QVERIFY(e.w("add")->isEnabled());
    e.click("add");
    QCOMPARE(e.rows().size(), 1);
    for (const char *name : {"change", "taskDelete", "taskComment"})
        QVERIFY2(e.w(name)->isEnabled(), name);
    for (const char *name : {"taskUp", "taskDown"})
        QVERIFY2(!e.w(name)->isEnabled(), name);
}

void TestNewReminderTaskDlg::dataTagRow()
{
    Editor e(QStringLiteral("12:00\n<!--0-->x\n13:00"));
    e.list()->setCurrentRow(1);
    // With the tagged row chosen all five commands are off, so it can be neither rewritten, moved
    // nor deleted.
    for (const char *name : {"change", "taskDelete", "taskComment", "taskUp", "taskDown"})
        QVERIFY2(!e.w(name)->isEnabled(), name);
    e.list()->setCurrentRow(2);
    QVERIFY(e.w("taskUp")->isEnabled());
    QVERIFY(!e.w("taskDown")->isEnabled());
}

void TestNewReminderTaskDlg::listCommands()
{
    // Single letters are no tasks, which shows that moving and deleting work on the text of a row
    // without having to read it.
    Editor e(QStringLiteral("a\nb\nc"));
    e.list()->setCurrentRow(0);
    QVERIFY(!e.w("taskUp")->isEnabled());
    QVERIFY(e.w("taskDown")->isEnabled());
    // The cursor goes with the moved row: "a" goes from 0 to 1 to 2 and back to 1, so the next
    // command acts on it again.
    e.click("taskDown");
    QCOMPARE(e.rows(), (QStringList{"b", "a", "c"}));
    QCOMPARE(e.list()->currentRow(), 1);
    e.click("taskDown");
    QCOMPARE(e.rows(), (QStringList{"b", "c", "a"}));
    QVERIFY(!e.w("taskDown")->isEnabled());
    e.click("taskUp");
    QCOMPARE(e.rows(), (QStringList{"b", "a", "c"}));
    e.click("taskDelete");
    QCOMPARE(e.rows(), (QStringList{"b", "c"}));
    QCOMPARE(e.list()->currentRow(), 1);
    QVERIFY(e.dialog.isChanged());

    // Added lines go in at the row of the cursor.
    e.list()->setCurrentRow(0);
    // Set after the row is chosen, since choosing a row loads the widgets from its line.
    e.spin("alarmHour")->setValue(6);
    e.click("add");
    QCOMPARE(e.rows(), (QStringList{"6:0 \"\"", "b", "c"}));
    QCOMPARE(e.list()->currentRow(), 0);
}

void TestNewReminderTaskDlg::changeReplacesTheLine()
{
    Editor e(QStringLiteral("8:00 \"a\"\n9:00 \"b\""));
    e.list()->setCurrentRow(1);
    e.spin("alarmMinute")->setValue(30);
    e.click("change");
    QCOMPARE(e.rows(), (QStringList{"8:00 \"a\"", "9:30 \"b\""}));
    QCOMPARE(e.list()->currentRow(), 1);
}

void TestNewReminderTaskDlg::selectTaskLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("warned");

    QTest::newRow("found") << "9:00 \"b\"" << 1 << false;
    // The row has four slashes in front and the searched line has none; the search ignores them,
    // so a disabled task is found.
    QTest::newRow("found disabled") << "10:00 \"c\"" << 2 << false;
    QTest::newRow("empty selects nothing") << "" << 0 << false;
    QTest::newRow("not found") << "11:00 \"gone\"" << 0 << true;
}

void TestNewReminderTaskDlg::selectTaskLine()
{
    QFETCH(QString, line);
    QFETCH(int, row);
    QFETCH(bool, warned);
    Editor e(QStringLiteral("8:00 \"a\"\n9:00 \"b\"\n////10:00 \"c\""));
    e.dialog.selectTaskLine(line);
    QCOMPARE(e.list()->currentRow(), row);
    // A failed search is told later: no box may appear before the dialog itself is shown.
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    e.dialog.show();
    QCOMPARE(ReminderTest::countBoxes(QStringLiteral("Task\n\"%1\"\nnot found").arg(line)), warned ? 1 : 0);
    if (warned)
        QCOMPARE(QmrTest::env().presenter.boxes.at(0).title, QStringLiteral("Message"));
    // Warned once only.
    e.dialog.hide();
    e.dialog.show();
    QCOMPARE(QmrTest::env().presenter.boxes.size(), warned ? 1 : 0);
}

void TestNewReminderTaskDlg::cancelAsksAfterChanges_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");

    QTest::newRow("unchanged closes") << false << false << false << true;
    QTest::newRow("changed, keep editing") << true << false << true << false;
    QTest::newRow("changed, discard") << true << true << true << true;
}

void TestNewReminderTaskDlg::cancelAsksAfterChanges()
{
    QFETCH(bool, change);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);

    Editor e(QStringLiteral("8:00"));
    e.dialog.show();
    if (change)
        e.click("taskComment");
    QCOMPARE(e.dialog.windowTitle(), change ? QStringLiteral("* Edit tasks") : QStringLiteral("Edit tasks"));
    QSignalSpy rejected(&e.dialog, &QDialog::rejected);
    // Queued before the click, because the question is asked and answered inside it.
    QmrTest::env().presenter.yesNoAnswers.enqueue(answer);
    e.click("cancel");
    QCOMPARE(ReminderTest::countBoxes(QStringLiteral("Tasks are changed. All changes will be lost. Discard changes?")),
             asked ? 1 : 0);
    QCOMPARE(rejected.count(), closed ? 1 : 0);
    QCOMPARE(e.dialog.isVisible(), !closed);

    // Shown again, the editor starts unchanged.
    e.dialog.hide();
    e.dialog.show();
    QVERIFY(!e.dialog.isChanged());
    QCOMPARE(e.dialog.windowTitle(), QStringLiteral("Edit tasks"));
}

void TestNewReminderTaskDlg::enterInTheMessageGoesToAdd()
{
    Editor e;
    e.dialog.show();
    // hasFocus() is true only in the active window, so the dialog is made active before the focus
    // is tested.
    QApplication::setActiveWindow(&e.dialog);
    QLineEdit *message = e.w<QLineEdit>("message");
    QSignalSpy accepted(&e.dialog, &QDialog::accepted);
    QTest::keyClick(message, Qt::Key_Return);
    // Return in a line edit can trigger a dialog's default button; here it must neither close the
    // dialog nor add a line, only move the focus.
    QCOMPARE(accepted.count(), 0);
    QVERIFY(e.dialog.isVisible());
    QVERIFY(e.rows().isEmpty());
    QVERIFY(e.w("add")->hasFocus());
    // Space adds the line, and the focus moves on to "Store".
    QTest::keyClick(e.w("add"), Qt::Key_Space);
    QCOMPARE(e.rows().size(), 1);
    QVERIFY(e.w("store")->hasFocus());
}

void TestNewReminderTaskDlg::currentTimeAndDate()
{
    Editor e;
    // Moved after the editor was built, so that 2026 can come only from the buttons pressed below
    // and not from the starting values.
    m_clock.set(QDate(2026, 7, 9), QTime(18, 42, 5));
    e.click("alarmNow");
    e.click("periodical");
    e.check("startTime");
    e.check("endTime");
    e.click("startNow");
    e.click("endNow");
    e.click("date");
    e.click("dateNow");
    e.click("every");
    e.click("fromNow");
    QCOMPARE(e.spin("alarmHour")->value(), 18);
    QCOMPARE(e.spin("alarmMinute")->value(), 42);
    QCOMPARE(e.spin("startHour")->value(), 18);
    QCOMPARE(e.spin("endMinute")->value(), 42);
    QCOMPARE(e.combo("dateYear")->currentText(), QStringLiteral("2026"));
    QCOMPARE(e.combo("dateMonth")->currentText(), QStringLiteral("7"));
    QCOMPARE(e.combo("dateDay")->currentText(), QStringLiteral("9"));
    QCOMPARE(e.combo("fromYear")->currentText(), QStringLiteral("2026"));
    QCOMPARE(e.combo("fromMonth")->currentText(), QStringLiteral("7"));
    QCOMPARE(e.combo("fromDay")->currentText(), QStringLiteral("9"));
    // Back to the shared moment that datePicker() and yearCombo() expect.
    m_clock.set(QDate(2024, 4, 10), QTime(10, 15, 30));
}

void TestNewReminderTaskDlg::datePicker()
{
    Editor e;
    e.click("every");
    QDate offered;
    // Queued before the click, as the click does not return until the picker is closed. The timer
    // fires while the picker waits for the user, notes the offered date and answers in the user's
    // place.
    QTimer::singleShot(0, &e.dialog, [&e, &offered] {
        DateDlg *picker = e.dialog.dateDialog();
        offered = picker->selectedDate();
        picker->setSelectedDate(QDate(2027, 12, 31));
        picker->accept();
    });
    e.click("fromPick");
    QCOMPARE(offered, QDate(2024, 4, 10));
    QCOMPARE(e.combo("fromYear")->currentText(), QStringLiteral("2027"));
    QCOMPARE(e.combo("fromMonth")->currentText(), QStringLiteral("12"));
    QCOMPARE(e.combo("fromDay")->currentText(), QStringLiteral("31"));

    // A date row without a month opens on today; cancelled, it changes nothing.
    e.click("date");
    QTimer::singleShot(0, &e.dialog, [&e, &offered] {
        offered = e.dialog.dateDialog()->selectedDate();
        e.dialog.dateDialog()->reject();
    });
    e.click("datePick");
    // Today, and not the 31 December 2027 picked before: the picker's date is set anew on opening.
    QCOMPARE(offered, QDate(2024, 4, 10));
    QCOMPARE(e.combo("dateMonth")->currentText(), QStringLiteral("-"));
}

void TestNewReminderTaskDlg::yearCombo()
{
    Editor e;
    QComboBox *years = e.combo("dateYear");
    // A year outside the list is added for as long as it is shown: 2040 turns 11 entries into 12,
    // and choosing 2026 brings them back to 11. Year 0 means none and selects "-" where the last
    // argument says that the list has that entry.
    e.dialog.setYearCombo(years, 2040, true);
    QCOMPARE(years->count(), 12);
    QCOMPARE(years->currentText(), QStringLiteral("2040"));
    e.dialog.setYearCombo(years, 2026, true);
    QCOMPARE(years->count(), 11);
    QCOMPARE(years->currentText(), QStringLiteral("2026"));
    e.dialog.setYearCombo(years, 0, true);
    QCOMPARE(years->currentText(), QStringLiteral("-"));
    QComboBox *from = e.combo("fromYear");
    e.dialog.setYearCombo(from, 2001, false);
    QCOMPARE(from->count(), 11);
    QCOMPARE(from->currentText(), QStringLiteral("2001"));
    e.dialog.setYearCombo(from, 0, false);
    QCOMPARE(from->count(), 10);
}

void TestNewReminderTaskDlg::heightIsKept()
{
    // Set before the editor is built, since the dialog takes its height from this state.
    reminderWindowState().taskDialogHeight = 900;
    {
        Editor e;
        QCOMPARE(e.dialog.height(), 900);
        QCOMPARE(e.dialog.minimumWidth(), e.dialog.maximumWidth());
        e.dialog.show();
        e.dialog.resize(e.dialog.width(), 950);
        QCoreApplication::processEvents();
        QCOMPARE(reminderWindowState().taskDialogHeight, 950);
    }
    // The inner block has ended the dialog, so it can no longer write to the state, which is put
    // back to its defaults here.
    reminderWindowState() = ReminderWindowState();
}

QMR_TEST_MAIN(TestNewReminderTaskDlg)
#include "tst_newremindertaskdlg.moc"
