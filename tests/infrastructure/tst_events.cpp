/*
 * Checks how the program's own events are told apart, ordered, delivered and answered. Posted
 * events go to a Receiver, which notes each delivery so that a test can look at it after the event
 * itself is gone. Questions about a setting go to an editor instead, and an AnsweringWindow that
 * watches the editor fills in the answer from its settings. Posting only queues an event, so the
 * posting tests must run the queue or an event loop before they look at the deliveries.
 */
#include "qmrtest.h"

#include "answeringwindow.h"

#include "applicationservices.h"
#include "settingid.h"
#include "settings.h"
#include "userevent.h"

#include <QDialog>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Remembers every program event it is given, and whether a modal box was up then.
class Receiver : public QObject
{
public:
    // A copy of what matters about one event, because Qt deletes a posted event as soon as it has
    // been delivered.
    struct Delivery
    {
        QString kind;
        bool duringModal = false;
        // Stays null for every kind but "activate", and for an activate event that has no window.
        QWidget *widget = nullptr;
    };

    QList<Delivery> deliveries;

protected:
    // QObject::event() passes events of type QEvent::User and above to this handler, so the
    // Receiver needs no event filter.
    void customEvent(QEvent *event) override
    {
        Delivery delivery;
        delivery.kind = kindOf(event);
        // Has to be read during delivery: by the time a test checks the record, the box has been
        // closed again.
        delivery.duringModal = QApplication::activeModalWidget() != nullptr;
        if (auto *activate = dynamic_cast<ActivateEvent *>(event))
            delivery.widget = activate->widget();
        deliveries.append(delivery);
    }

private:
    // The events share one type number, so type() cannot tell them apart and the C++ class has to.
    // An unknown class becomes "other" instead of being dropped, so a stray event still shows up
    // in a comparison of the deliveries.
    static QString kindOf(QEvent *event)
    {
        if (dynamic_cast<ActivateEvent *>(event))
            return QStringLiteral("activate");
        if (dynamic_cast<CloseAllEvent *>(event))
            return QStringLiteral("closeAll");
        if (dynamic_cast<cet_UPDATE_FACE *>(event))
            return QStringLiteral("updateFace");
        if (dynamic_cast<cet_ON_SHOW *>(event))
            return QStringLiteral("onShow");
        if (dynamic_cast<cet_CORRECT_SHOW_DESCRIPTION *>(event))
            return QStringLiteral("correctShow");
        return QStringLiteral("other");
    }
};

using EventFactory = std::function<QEvent *()>;

} // namespace

// Lets a test data column hold the factory, since columns are stored by meta type. The macro has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(EventFactory)

class TestEvents : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the rows of a test through the slot of the same name with _data added, so the
    // two names have to change together.
    void everyEventCarriesTheUserType_data();
    void everyEventCarriesTheUserType();
    void postedEventsRunByPriority();
    void activateEventReachesAReceiverUnderAModalBox();
    void activateEventForgetsAWindowThatWentAway();
    void settingQuestionIsAnsweredByTheMainWindow();
    void unansweredQuestionKeepsTheDefault_data();
    void unansweredQuestionKeepsTheDefault();
    void questionWithoutStorageStoresNothing();
};

void TestEvents::everyEventCarriesTheUserType_data()
{
    QTest::addColumn<EventFactory>("make");
    QTest::addColumn<bool>("isUserEvent");
    QTest::addColumn<bool>("isSettingEvent");

    QTest::newRow("ActivateEvent") << EventFactory([] { return new ActivateEvent(nullptr); }) << true << false;
    // The exception among the rows: it carries the same type number as the others without being a
    // UserEvent, so a cast to UserEvent misses it.
    QTest::newRow("CloseAllEvent") << EventFactory([] { return new CloseAllEvent; }) << false << false;
    QTest::newRow("cet_UPDATE_FACE") << EventFactory([] { return new cet_UPDATE_FACE; }) << true << false;
    QTest::newRow("cet_ON_SHOW") << EventFactory([] { return new cet_ON_SHOW; }) << true << false;
    QTest::newRow("cet_ON_NORMAL") << EventFactory([] { return new cet_ON_NORMAL; }) << true << false;
    QTest::newRow("cet_FIND_DIALOG_EVENT") << EventFactory([] { return new cet_FIND_DIALOG_EVENT; }) << true
                                           << false;
    QTest::newRow("cet_CORRECT_SHOW_DESCRIPTION")
        << EventFactory([] { return new cet_CORRECT_SHOW_DESCRIPTION; }) << true << false;
    QTest::newRow("cet_ENSURE_VISIBLE") << EventFactory([] { return new cet_ENSURE_VISIBLE; }) << true << false;
    // The null pointer is the place for the answer. The event is only built here and never sent,
    // so nothing is written through it.
    QTest::newRow("cet_DIGITS_SETTING_EVENT")
        << EventFactory([] { return new cet_DIGITS_SETTING_EVENT(sidDescriptionLengthNoWait, nullptr); }) << true
        << true;
}

void TestEvents::everyEventCarriesTheUserType()
{
    QFETCH(EventFactory, make);
    QFETCH(bool, isUserEvent);
    QFETCH(bool, isSettingEvent);

    // The event is never posted, so the test owns it and has to delete it. The table holds
    // factories rather than events so that each row gets a fresh one.
    const std::unique_ptr<QEvent> event(make());
    // 1000 is QEvent::User, the lowest number that Qt leaves to applications.
    QCOMPARE(int(event->type()), 1000);
    QCOMPARE(dynamic_cast<UserEvent *>(event.get()) != nullptr, isUserEvent);
    QCOMPARE(dynamic_cast<cet_SETTING_EVENT *>(event.get()) != nullptr, isSettingEvent);
}

void TestEvents::postedEventsRunByPriority()
{
    Receiver receiver;
    // Posted first but with priority -1, below the default of 0, so it has to come out last. The
    // three events after it share the default priority and keep the order in which they were
    // posted.
    QCoreApplication::postEvent(&receiver, new ActivateEvent(nullptr), -1);
    QCoreApplication::postEvent(&receiver, new cet_ON_SHOW);
    QCoreApplication::postEvent(&receiver, new CloseAllEvent);
    QCoreApplication::postEvent(&receiver, new cet_UPDATE_FACE);
    QVERIFY(receiver.deliveries.isEmpty());

    // Delivers what is queued for this receiver at once, without running an event loop.
    QCoreApplication::sendPostedEvents(&receiver);

    QStringList order;
    for (const Receiver::Delivery &delivery : qAsConst(receiver.deliveries))
        order << delivery.kind;
    QCOMPARE(order, QStringList({"onShow", "closeAll", "updateFace", "activate"}));
}

// Both timers fire inside the event loop of box.exec(): the first posts the event, the second
// waits for its arrival and then closes the box. The event is thus posted and delivered while the
// box is up.
void TestEvents::activateEventReachesAReceiverUnderAModalBox()
{
    Receiver receiver;
    QWidget window;
    QDialog box;
    box.setModal(true);
    QTimer::singleShot(0, [&] { QCoreApplication::postEvent(&receiver, new ActivateEvent(&window), -1); });
    QTimer::singleShot(0, [&] {
        // Keeps processing events while it waits, so the posted event can get through. Rejecting
        // the box before this wait would let the delivery happen without a modal box.
        QTRY_COMPARE(receiver.deliveries.size(), 1);
        box.reject();
    });
    box.exec();

    QCOMPARE(receiver.deliveries.size(), 1);
    QCOMPARE(receiver.deliveries.first().kind, QStringLiteral("activate"));
    QVERIFY(receiver.deliveries.first().duringModal);
    QCOMPARE(receiver.deliveries.first().widget, &window);
}

void TestEvents::activateEventForgetsAWindowThatWentAway()
{
    Receiver receiver;
    auto *window = new QWidget;
    QCoreApplication::postEvent(&receiver, new ActivateEvent(window), -1);
    // The event is still queued at this point and was built with this pointer. It must report null
    // on delivery, not the address of the deleted widget.
    delete window;

    QCoreApplication::sendPostedEvents(&receiver);

    QCOMPARE(receiver.deliveries.size(), 1);
    QCOMPARE(receiver.deliveries.first().widget, static_cast<QWidget *>(nullptr));
}

void TestEvents::settingQuestionIsAnsweredByTheMainWindow()
{
    QmrTest::AnsweringWindow window;
    auto *editor = new QPlainTextEdit(&window);
    window.setCentralWidget(editor);
    // Being a child of the window is not enough to get an answer; the window has to be told to
    // watch the editor.
    window.watch(editor);
    window.settings.setIValue(sidDescriptionLengthNoWait, 4321);

    QCOMPARE(askIntSetting(editor, sidDescriptionLengthNoWait), 4321);
    QCOMPARE(window.questionsSeen, 1);

    // Consumed by the window's filter: the editor itself never sees it.
    int answer = -5;
    // sendEvent() delivers at once and takes no ownership, so the event can live on the stack and
    // the answer is there when the call returns. The -5 in answer differs from the stored 4321,
    // which makes an untouched variable visible.
    cet_DIGITS_SETTING_EVENT question(sidDescriptionLengthNoWait, &answer);
    QVERIFY(QCoreApplication::sendEvent(editor, &question));
    QCOMPARE(answer, 4321);
}

void TestEvents::unansweredQuestionKeepsTheDefault_data()
{
    QTest::addColumn<int>("defaultValue");
    // Two different defaults show that the result is the value passed in, not a fixed fallback.
    QTest::newRow("the editors' default") << 0;
    QTest::newRow("another default") << 77;
}

void TestEvents::unansweredQuestionKeepsTheDefault()
{
    QFETCH(int, defaultValue);
    QmrTest::AnsweringWindow window;
    // Differs from both defaults, so an answer given by the window by mistake could not pass for a
    // default.
    window.settings.setIValue(sidDescriptionLengthNoWait, 4321);
    QPlainTextEdit outsider;
    auto *unwatched = new QPlainTextEdit(&window);

    // Three ways to get no answer: an editor outside the window, a child that the window does not
    // watch, and no editor at all. In each case the caller's default comes back and the window
    // counts no question.
    QCOMPARE(askIntSetting(&outsider, sidDescriptionLengthNoWait, defaultValue), defaultValue);
    QCOMPARE(askIntSetting(unwatched, sidDescriptionLengthNoWait, defaultValue), defaultValue);
    QCOMPARE(askIntSetting(nullptr, sidDescriptionLengthNoWait, defaultValue), defaultValue);
    QCOMPARE(window.questionsSeen, 0);
}

void TestEvents::questionWithoutStorageStoresNothing()
{
    QmrTest::AnsweringWindow window;
    auto *editor = new QPlainTextEdit(&window);
    window.watch(editor);

    // With a null pointer there is nowhere to put the answer. The window must still see the
    // question, count it, and leave the pointer and the setting id as they were.
    cet_DIGITS_SETTING_EVENT question(sidDescriptionLengthNoWait, nullptr);
    QCoreApplication::sendEvent(editor, &question);

    QCOMPARE(window.questionsSeen, 1);
    QCOMPARE(question.valuePointer(), static_cast<void *>(nullptr));
    QCOMPARE(question.settingId(), int(sidDescriptionLengthNoWait));
}

// The moc file is included below because a class with Q_OBJECT is defined in this source file
// rather than in a header.
QMR_TEST_MAIN(TestEvents)
#include "tst_events.moc"
