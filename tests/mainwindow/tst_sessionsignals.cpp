/*
 * Checks two stages of ending a session on a signal: SessionSignals passes a raised signal on
 * through the event loop, and SessionEnd ends the windows and then quits. The two are tested
 * apart, so the second test calls request() itself. It uses two small window classes: one takes
 * part in session ends and writes to a list shared with the test, the other does not and is simply
 * closed.
 */
#include "qmrtest.h"

#include "applicationwindow.h"
#include "sessionsignals.h"

#include <QSignalSpy>
#include <QWidget>

#include <csignal>

namespace {

// A main window that records how its session ended.
class EndingWindow : public QWidget, public ApplicationWindow, public SessionEndWindow
{
public:
    EndingWindow(const QString &name, QStringList &record)
        : m_name(name)
        , m_record(record)
    {
    }

    QString dataFilePath() const override { return m_name; }
    QWidget *widget() override { return this; }
    void showWindow() override {}
    void nextSecond() override {}
    void updateActionIcons() override {}
    Settings *windowSettings() override { return nullptr; }
    bool tryCloseWindow() override { return false; }
    void menuToggle() override {}

    bool isSessionEndDeferred() const override { return deferred; }
    void endSession() override { m_record.append(m_name + QStringLiteral(" ended")); }

    bool deferred = false;

private:
    QString m_name;
    // A reference, so the list must be declared before the windows and outlive them.
    QStringList &m_record;
};

// A window that knows nothing of session ends: it is closed.
class PlainWindow : public QWidget, public ApplicationWindow
{
public:
    QString dataFilePath() const override { return QString(); }
    QWidget *widget() override { return this; }
    void showWindow() override { show(); }
    void nextSecond() override {}
    void updateActionIcons() override {}
    Settings *windowSettings() override { return nullptr; }
    bool tryCloseWindow() override { return false; }
    void menuToggle() override {}
};

} // namespace

class TestSessionSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalsReachTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalsReachTheEventLoop()
    {
        QFETCH(int, signalNumber);
        SessionSignals caught;
        // Must hold before the signal is raised: uncaught, each of the three would end the test
        // process.
        QVERIFY(caught.isCatching());
        QSignalSpy received(&caught, &SessionSignals::received);
        // The handler only writes into the pipe: nothing reaches the program before the event loop runs.
        QCOMPARE(::raise(signalNumber), 0);
        QVERIFY(received.isEmpty());
        QVERIFY(received.wait());
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toInt(), signalNumber);
    }

    // Each window's session ends once none is busy; the event loop ends after them.
    void endWaitsForBusyWindows()
    {
        QStringList record;
        EndingWindow first(QStringLiteral("first"), record);
        EndingWindow second(QStringLiteral("second"), record);
        PlainWindow plain;
        plain.show();
        int quits = 0;
        // The windows are listed by a function, and quitting is only counted, so the test goes on
        // afterwards.
        SessionEnd end([&] { return QList<ApplicationWindow *>{&first, &plain, &second}; }, [&] { ++quits; });
        second.deferred = true;
        // The busy window is the last in the list, yet the first has not ended either: all are
        // asked before one is touched.
        QVERIFY(!end.request());
        QVERIFY(record.isEmpty());
        QVERIFY(plain.isVisible());
        QCOMPARE(quits, 0);

        second.deferred = false;
        QVERIFY(end.request());
        QCOMPARE(record, (QStringList{"first ended", "second ended"}));
        // Closed although its tryCloseWindow() returns false.
        QVERIFY(!plain.isVisible());
        QCOMPARE(quits, 1);
        // A second signal finds the session ended.
        QVERIFY(!end.request());
        QCOMPARE(quits, 1);
    }
};

QMR_TEST_MAIN(TestSessionSignals)
#include "tst_sessionsignals.moc"
