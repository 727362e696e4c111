/*
 * Drives the floating button through its life: built hidden, shown by activate() with a line
 * count, then dragged, or closed by a click or a key. Input goes in as mouse and key events, and
 * the outcome is read from the pressed signal, the visibility and the position. Pressing reports
 * the count given to activate() and hides the button, so a test activates the button before it
 * expects a press. ActivationCatcher records which window the button asks the application to bring
 * back.
 */
#include "qmrtest.h"

#include "reminderfloatingbutton.h"
#include "userevent.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>

namespace {

// Remembers the windows the button asks the application to activate.
class ActivationCatcher : public QObject
{
public:
    ActivationCatcher() { QCoreApplication::instance()->installEventFilter(this); }
    ~ActivationCatcher() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter on the application object is also handed events meant for other objects, so
        // this keeps just those sent to the application itself.
        if (watched == QCoreApplication::instance()) {
            if (auto *activate = dynamic_cast<ActivateEvent *>(event))
                widgets.append(activate->widget());
        }
        // Returning false lets the event go on to its receiver, so the catcher watches without
        // changing what happens.
        return false;
    }

    // Repeated requests are kept, in order of arrival, so a test can tell one request from two.
    // The widgets are not owned.
    QList<QWidget *> widgets;
};

// A mouse event at a screen position, as the window system would send it.
void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               const QPoint &screen)
{
    // Worked out anew for each event from where the widget is now: once a drag has moved the
    // button, the same screen point has another local position.
    const QPointF local = widget->mapFromGlobal(screen);
    QMouseEvent event(type, local, local, QPointF(screen), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class TestReminderFloatingButton : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void construction();
    void activate_data();
    void activate();
    void clicksAndDrags_data();
    void clicksAndDrags();
    void keys_data();
    void keys();
    void escapeInTheParentWindow();
};

void TestReminderFloatingButton::construction()
{
    ReminderFloatingButton button(nullptr);
    const Qt::WindowFlags flags = button.windowFlags();
    QVERIFY(flags.testFlag(Qt::Tool));
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!button.isModal());
    QVERIFY(button.isHidden());
    QCOMPARE(button.size(), QSize(32, 32));
    QVERIFY(button.countLabel()->isHidden());
    QVERIFY(!button.palette().brush(QPalette::Active, button.backgroundRole()).texture().isNull());

    button.move(30, 40);
    button.setSize(128, 64);
    QCOMPARE(button.geometry(), QRect(30, 40, 128, 64));
}

void TestReminderFloatingButton::activate_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("numberShown");

    QTest::newRow("a delay ran out") << 0 << false;
    QTest::newRow("one line") << 1 << true;
    QTest::newRow("many lines") << 57 << true;
}

void TestReminderFloatingButton::activate()
{
    QFETCH(int, count);
    QFETCH(bool, numberShown);

    ActivationCatcher catcher;
    QWidget window;
    window.show();
    // The window must be active before the button is shown, as it is the one the button has to
    // give back.
    QApplication::setActiveWindow(&window);
    // Declared after the window, so it is destroyed first and does not outlive the window it was
    // given.
    ReminderFloatingButton button(&window);
    button.activate(count);
    QVERIFY(button.isVisible());
    QCOMPARE(button.count(), count);
    QCOMPARE(button.countLabel()->isVisible(), numberShown);
    if (numberShown)
        QCOMPARE(button.countLabel()->text(), QString::number(count));
    QVERIFY(ReminderFloatingButton::shownButtons().contains(&button));

    // The application gets the window the user worked in back.
    QCoreApplication::processEvents();
    // One entry exactly: a second request, or one for the button itself, would fail here.
    QCOMPARE(catcher.widgets, QList<QWidget *>{&window});

    button.hide();
    QVERIFY(!ReminderFloatingButton::shownButtons().contains(&button));
}

void TestReminderFloatingButton::clicksAndDrags_data()
{
    QTest::addColumn<QList<QPoint>>("moves");  // pointer steps from the press, with the left button held
    QTest::addColumn<bool>("opensLog");
    QTest::addColumn<QPoint>("moved");

    QTest::newRow("click") << QList<QPoint>{} << true << QPoint(0, 0);
    // The distance is the sum of both axes: 10 + 10 = 20 stays a click, while 15 + 6 = 21 in the
    // next row starts a drag.
    QTest::newRow("20 pixels is still a click") << QList<QPoint>{{10, 10}} << true << QPoint(0, 0);
    QTest::newRow("21 pixels is a drag") << QList<QPoint>{{15, 6}} << false << QPoint(15, 6);
    // After a move the distance counts from the place last moved to. (30, 0) moves the button,
    // (40, 0) is 10 further and does not, (61, 0) is 31 further and does, and the last step of 10
    // upwards is left out.
    QTest::newRow("drag in steps of more than 20")
        << QList<QPoint>{{30, 0}, {40, 0}, {61, 0}, {61, -10}} << false << QPoint(61, 0);
    // The pointer travels 12, 20 and 27 pixels between steps, yet is at most 19 from the press.
    // Distance from the press decides, not the path covered.
    QTest::newRow("back and forth within reach") << QList<QPoint>{{12, 0}, {-8, 0}, {0, 19}} << true << QPoint(0, 0);
}

void TestReminderFloatingButton::clicksAndDrags()
{
    QFETCH(QList<QPoint>, moves);
    QFETCH(bool, opensLog);
    QFETCH(QPoint, moved);

    ReminderFloatingButton button(nullptr);
    button.move(200, 150);
    button.activate(3);
    QSignalSpy pressed(&button, &ReminderFloatingButton::pressed);
    const QPoint start = button.geometry().topLeft() + QPoint(10, 10);

    sendMouse(&button, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
    // A move carries no button of its own, just the held one, as Qt reports a real drag.
    for (const QPoint &step : moves)
        sendMouse(&button, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, start + step);
    sendMouse(&button, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
              start + (moves.isEmpty() ? QPoint() : moves.last()));

    QCOMPARE(pressed.count(), opensLog ? 1 : 0);
    if (opensLog)
        QCOMPARE(pressed.at(0).at(0).toInt(), 3);
    // A click hides the button, while a drag leaves it on screen at its new place.
    QCOMPARE(button.isVisible(), !opensLog);
    QCOMPARE(button.pos(), QPoint(200, 150) + moved);
}

void TestReminderFloatingButton::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("opensLog");

    QTest::newRow("Return") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
    QTest::newRow("a letter") << int(Qt::Key_A) << false;
}

void TestReminderFloatingButton::keys()
{
    QFETCH(int, key);
    QFETCH(bool, opensLog);

    ReminderFloatingButton button(nullptr);
    button.activate(2);
    QSignalSpy pressed(&button, &ReminderFloatingButton::pressed);
    QSignalSpy finished(&button, &QDialog::finished);
    QTest::keyClick(&button, Qt::Key(key));
    QCOMPARE(pressed.count(), opensLog ? 1 : 0);
    // The keys that open the log also finish the dialog, once each; a letter does neither and
    // leaves it shown.
    QCOMPARE(finished.count(), opensLog ? 1 : 0);
    QCOMPARE(button.isHidden(), opensLog);
}

void TestReminderFloatingButton::escapeInTheParentWindow()
{
    QWidget window;
    window.show();
    ReminderFloatingButton button(&window);
    QCOMPARE(button.parentWindow(), &window);
    QSignalSpy pressed(&button, &ReminderFloatingButton::pressed);

    // Hidden, it leaves the window's keys alone.
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(pressed.count(), 0);

    button.activate(1);
    QTest::keyClick(&window, Qt::Key_A);
    QCOMPARE(pressed.count(), 0);
    // Just the press is sent, with no release, so the press alone must trigger the button.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &escape);
    QCOMPARE(pressed.count(), 1);
    QVERIFY(button.isHidden());

    // The button is hidden again, so a second Escape in the window must not report a second press.
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(pressed.count(), 1);
}

QMR_TEST_MAIN(TestReminderFloatingButton)
#include "tst_reminderfloatingbutton.moc"
