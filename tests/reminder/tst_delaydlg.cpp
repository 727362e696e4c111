/*
 * Checks the delay dialog and the countdown number drawn on its icon. The dialog tests build a
 * DelayDlg without a parent, drive its widgets by keys, setters and clicks, and read the outcome
 * back through delayMinutes() and delayText(). The icon tests call free functions with a number of
 * seconds. Qt Test runs a slot once per row of the slot that has the same name with _data at the
 * end.
 */
#include "qmrtest.h"

#include "delaydlg.h"
#include "delayicon.h"
#include "iconfaces.h"

#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

class TestDelayDlg : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void minutesLimits_data();
    void minutesLimits();
    void textWithControlCharacters();
    void buttons();
    void keepsItsValues();
    void iconNumber_data();
    void iconNumber();
    void iconPicture();
};

void TestDelayDlg::construction()
{
    DelayDlg dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Set delay"));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.delayMinutes(), 0);
    QCOMPARE(dialog.delayText(), QStringLiteral("Delay is out"));
    QCOMPARE(dialog.okButton()->toolTip(), QStringLiteral("Save to the tree"));
    QCOMPARE(dialog.cancelButton()->toolTip(), QStringLiteral("Cancel"));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
}

void TestDelayDlg::minutesLimits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("minutes");

    QTest::newRow("no delay") << "0" << 0;
    QTest::newRow("five minutes") << "5" << 5;
    QTest::newRow("the last value") << "1000" << 1000;
    // The box judges the keys as they come: "100" stands, a further 1 would make 1001, above the
    // maximum, so that key is dropped and 100 remains.
    QTest::newRow("a digit beyond the last value is refused") << "1001" << 100;
    QTest::newRow("a minus cannot be typed") << "-5" << 5;
}

void TestDelayDlg::minutesLimits()
{
    QFETCH(QString, typed);
    QFETCH(int, minutes);
    DelayDlg dialog(nullptr);
    QSpinBox *box = dialog.minutesBox();
    QCOMPARE(box->minimum(), 0);
    QCOMPARE(box->maximum(), 1000);
    QCOMPARE(box->correctionMode(), QAbstractSpinBox::CorrectToNearestValue);
    // Selected first, the old value is replaced by the typed digits and not extended; Return then
    // commits the text as the value.
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(dialog.delayMinutes(), minutes);
    box->setValue(1000);
    box->stepUp();
    QCOMPARE(dialog.delayMinutes(), 1000);
}

void TestDelayDlg::textWithControlCharacters()
{
    DelayDlg dialog(nullptr);
    dialog.textEdit()->setText(QStringLiteral("tea\tis\nready"));
    QCOMPARE(dialog.delayText(), QStringLiteral("tea is ready"));
}

void TestDelayDlg::buttons()
{
    DelayDlg dialog(nullptr);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    dialog.okButton()->click();
    // takeFirst() empties the spy, so the second check cannot read the result of the first click.
    QCOMPARE(finished.takeFirst().at(0).toInt(), int(QDialog::Accepted));
    dialog.show();
    dialog.cancelButton()->click();
    QCOMPARE(finished.takeFirst().at(0).toInt(), int(QDialog::Rejected));
}

void TestDelayDlg::keepsItsValues()
{
    DelayDlg dialog(nullptr);
    dialog.show();
    dialog.minutesBox()->setValue(15);
    dialog.textEdit()->setText(QStringLiteral("call back"));
    dialog.okButton()->click();
    dialog.show();
    QCOMPARE(dialog.delayMinutes(), 15);
    QCOMPARE(dialog.delayText(), QStringLiteral("call back"));
    // Shown, the minutes are all selected so that typing replaces them.
    QCOMPARE(dialog.minutesBox()->findChild<QLineEdit *>()->selectedText(), QStringLiteral("15"));
}

// Up to 60 the number is the seconds left; above that it is minutes, rounded up and capped at 99.
// So 61 seconds give 2, and 5941 seconds round up to 100 minutes but show 99.
void TestDelayDlg::iconNumber_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("number");

    QTest::newRow("run out") << 0 << 0;
    QTest::newRow("one second") << 1 << 1;
    QTest::newRow("45 seconds") << 45 << 45;
    QTest::newRow("a minute") << 60 << 60;
    QTest::newRow("a minute and a second") << 61 << 2;
    QTest::newRow("90 seconds") << 90 << 2;
    QTest::newRow("two minutes") << 120 << 2;
    QTest::newRow("98 minutes") << 98 * 60 << 98;
    QTest::newRow("99 minutes and a second") << 99 * 60 + 1 << 99;
    QTest::newRow("two hours") << 7200 << 99;
    QTest::newRow("1000 minutes") << 60000 << 99;
}

void TestDelayDlg::iconNumber()
{
    QFETCH(int, seconds);
    QFETCH(int, number);
    QCOMPARE(delayIconNumber(seconds), number);
}

void TestDelayDlg::iconPicture()
{
    const QImage plain = createPixmap(QStringLiteral(":/ReminderDelay"), 1.0, 16, 16).toImage();
    const QImage withNumber = delayIconPixmap(300).toImage();
    QVERIFY(!plain.isNull());
    QCOMPARE(withNumber.size(), plain.size());
    QVERIFY(withNumber != plain);
    // 300 seconds are drawn as 5 and 45 seconds as 45, so the two pictures must differ.
    QVERIFY(delayIconPixmap(300).toImage() != delayIconPixmap(45).toImage());
}

QMR_TEST_MAIN(TestDelayDlg)
#include "tst_delaydlg.moc"
