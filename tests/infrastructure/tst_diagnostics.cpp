/*
 * Runs the report, assert and question helpers and compares what they show in a message box with
 * what they write to the System log. Most tests use the recording presenter and services in
 * QmrTest::env(), which init() clears first, so index 0 is the first box or log line of the
 * running test. The tests of real boxes take that presenter out, drive a QMessageBox from a timer
 * and put the presenter back before they compare. The last test starts this same executable again
 * with a flag, and main() then reports without creating an application.
 */
#include "qmrtest.h"

#include "applicationservices.h"
#include "diagnostics.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <functional>

namespace {

// A main window as the reports see it.
class HostWindow : public QMainWindow, public MainWindowHost
{
public:
    QString dataFilePath() const override { return path; }
    QString path;
};

// Splits a System-log line into its clock, context, title and text.
QStringList fields(const QString &line)
{
    // Empty parts are kept, so the title stays at index 2 even without a context:
    // "10:00:00\t\tError\tdisk full\n" gives the clock, an empty string, "Error" and "disk
    // full\n". The line feed stays on the last field.
    return line.split(QLatin1Char('\t'));
}

// Runs a function once the next modal box is up, and hands it the box.
void whenBoxShows(std::function<void(QMessageBox *)> act)
{
    // The timer fires in the next event loop to run, which is the box's own, so this has to be
    // called before the call that blocks. The function is copied into the lambda because the
    // parameter is gone by then.
    QTimer::singleShot(0, [act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A failure returns from the lambda, not from the test function that set it up.
        QVERIFY(box);
        act(box);
    });
}

} // namespace

class TestDiagnostics : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void checkMessages_data();
    void checkMessages();
    void passedChecksStaySilent();
    void reportWrappers_data();
    void reportWrappers();
    void reportLogsAfterTheBox();
    void silentReportShowsNoBox();
    void contextNamesTheDataFile();
    void questionLogsTheAnswer_data();
    void questionLogsTheAnswer();
    void traceWarningFollowsTheFlag();
    void realBoxesUseTheRightIcon_data();
    void realBoxesUseTheRightIcon();
    void realQuestionClosedWithEscapeIsNo();
    void realChoiceReturnsTheClickedButton();
    void reportWithoutApplicationDoesNotAbort();
};

void TestDiagnostics::checkMessages_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // Taken from the code under test, so the rows check where the warning is put and not how it is
    // worded.
    const QString warning = instabilityWarning();
    QTest::newRow("assert with code 0 and no tag")
        << 0 << "Assert" << QString("Assert 'A0' in \"\"\n" + warning);
    QTest::newRow("connect with label") << 1 << "Connect assert"
                                        << "Connect 'C99012' failed in FindLightDialog::FindLightDialog";
    // A null label counts as an empty one: the text still ends with "in " and its trailing space.
    QTest::newRow("connect without label") << 2 << "Connect assert" << "Connect 'C7' failed in ";
    QTest::newRow("null pointer") << 3 << "Error"
                                  << QString("Error 'P18003' in \"QuillData::load\".Pointer is NULL\n" + warning);
}

void TestDiagnostics::checkMessages()
{
    QFETCH(int, which);
    QFETCH(QString, title);
    QFETCH(QString, text);

    switch (which) {
    case 0: assertReport(false, 0, QString()); break;
    // The condition comes back as the result, so the helper can be wrapped around a connect()
    // call. A failed check returns false besides reporting.
    case 1: QCOMPARE(connectAssert(false, 99012, "FindLightDialog::FindLightDialog"), false); break;
    case 2: QCOMPARE(connectAssert(false, 7, nullptr), false); break;
    case 3: pointerAssert(nullptr, 18003, "QuillData::load"); break;
    }

    auto &boxes = QmrTest::env().presenter.boxes;
    // Has to come first: at(0) below needs an entry to exist.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).title, title);
    QCOMPARE(boxes.at(0).text, text);
    QCOMPARE(boxes.at(0).kind, int(ReportCriticalKind));
    // value(0) yields an empty string when nothing was logged, so the comparisons fail instead of
    // stopping the program.
    const QStringList logged = fields(QmrTest::env().services.syslog.value(0));
    QCOMPARE(logged.value(2), title);
    // Joining the rest with tabs restores a text that contains tabs itself. The log entry is the
    // text of the box plus one line feed.
    QCOMPARE(logged.mid(3).join('\t'), text + '\n');
}

void TestDiagnostics::passedChecksStaySilent()
{
    int object = 0;
    assertReport(true, 5, "x");
    QCOMPARE(connectAssert(true, 5, "x"), true);
    // The address of any object will do, as the check looks for null.
    pointerAssert(&object, 5, "x");
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QVERIFY(QmrTest::env().services.syslog.isEmpty());
}

void TestDiagnostics::reportWrappers_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");

    QTest::newRow("warning") << 0 << "Warning" << "low disk" << int(ReportWarningKind);
    QTest::newRow("error") << 1 << "Error" << "low disk" << int(ReportCriticalKind);
    QTest::newRow("information") << 2 << "Information" << "low disk" << int(ReportInformationKind);
    // The one wrapper here without an argument: both its title and its text are fixed.
    QTest::newRow("cannot do it") << 3 << "Message" << "Cannot do it" << int(ReportInformationKind);
}

void TestDiagnostics::reportWrappers()
{
    QFETCH(int, which);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, kind);

    switch (which) {
    case 0: showWarning("low disk"); break;
    case 1: showError("low disk"); break;
    case 2: showInformation("low disk"); break;
    case 3: cannotDoIt(); break;
    }

    const auto &boxes = QmrTest::env().presenter.boxes;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).title, title);
    QCOMPARE(boxes.at(0).text, text);
    QCOMPARE(boxes.at(0).kind, kind);
    const QStringList logged = fields(QmrTest::env().services.syslog.value(0));
    QCOMPARE(logged.value(2), title);
    QCOMPARE(logged.value(3), text + '\n');
}

void TestDiagnostics::reportLogsAfterTheBox()
{
    showError("disk full");
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    // The presenter notes how long the log was when the box came up. Length 0 here and size 1
    // below prove the order: box first, log line second.
    QCOMPARE(QmrTest::env().presenter.logLengthAtBox.at(0), 0);
    QCOMPARE(QmrTest::env().services.syslog.size(), 1);
    const QString line = QmrTest::env().services.syslog.at(0);
    // The two tabs in a row enclose the empty context, since no widget was passed.
    QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\t\tError\tdisk full\n$").match(line).hasMatch(),
             qPrintable(line));
}

void TestDiagnostics::silentReportShowsNoBox()
{
    showWarning("quiet", nullptr, true);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QCOMPARE(fields(QmrTest::env().services.syslog.value(0)).value(2), QString("Warning"));
}

void TestDiagnostics::contextNamesTheDataFile()
{
    HostWindow window;
    window.path = "/home/u/notes.qmr";
    // Declared after the window so that it is destroyed first and leaves its parent. In the other
    // order the window would delete an object that lives on the stack.
    QWidget inner(&window);
    inner.setObjectName("treeView");
    QWidget alone;
    alone.setObjectName("alone");

    QCOMPARE(defaultMessageContext(nullptr), QString());
    QCOMPARE(defaultMessageContext(&inner), QString("treeView - /home/u/notes.qmr"));
    // Without a host window the file part is empty, but the separator stays.
    QCOMPARE(defaultMessageContext(&alone), QString("alone - "));

    // Silent, because just the context field of the log line matters here.
    showInformation("saved", &inner, true);
    QCOMPARE(fields(QmrTest::env().services.syslog.value(0)).value(1), QString("treeView - /home/u/notes.qmr"));
}

void TestDiagnostics::questionLogsTheAnswer_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("logged");
    QTest::newRow("yes") << true << " Answer was YES.\n";
    QTest::newRow("no") << false << " Answer was NO.\n";
}

void TestDiagnostics::questionLogsTheAnswer()
{
    QFETCH(bool, answer);
    QFETCH(QString, logged);
    // The answer must be queued before the question is asked, since the recording presenter
    // replies without waiting for a user.
    QmrTest::env().presenter.yesNoAnswers.enqueue(answer);
    QCOMPARE(askQuestion("Delete theme?"), answer);
    QCOMPARE(QmrTest::env().presenter.boxes.value(0).title, QString("Question"));
    const QStringList parts = fields(QmrTest::env().services.syslog.value(0));
    QCOMPARE(parts.value(2), QString("Question"));
    QCOMPARE(parts.value(3), QString("Delete theme?"));
    // The answer is a field of its own after the question, and the line feed comes after it, so
    // one question makes one log line.
    QCOMPARE(parts.value(4), logged);
}

void TestDiagnostics::traceWarningFollowsTheFlag()
{
    // The flag outlives a test, so its state is set here and not assumed.
    setTraceWarningEnabled(false);
    traceWarning("off");
    QVERIFY(QmrTest::env().services.syslog.isEmpty());
    setTraceWarningEnabled(true);
    traceWarning("on");
    // Switched off before the checks, because a failing check leaves the function at once and the
    // flag would stay on for later tests.
    setTraceWarningEnabled(false);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QCOMPARE(QmrTest::env().services.syslog.size(), 1);
    QCOMPARE(fields(QmrTest::env().services.syslog.at(0)).value(3), QString("on\n"));
}

void TestDiagnostics::realBoxesUseTheRightIcon_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("icon");
    QTest::newRow("information") << 1 << int(QMessageBox::Information);
    QTest::newRow("critical") << 3 << int(QMessageBox::Critical);
    QTest::newRow("warning") << 2 << int(QMessageBox::Warning);
    // Kinds outside 1 to 3 fall back to the warning icon; 0 and 7 try both sides of that range.
    QTest::newRow("kind 0 warns") << 0 << int(QMessageBox::Warning);
    QTest::newRow("other kind warns") << 7 << int(QMessageBox::Warning);
}

void TestDiagnostics::realBoxesUseTheRightIcon()
{
    QFETCH(int, kind);
    QFETCH(int, icon);
    // Null selects the real message boxes in place of the recording presenter.
    setMessagePresenter(nullptr);
    // No icon has the value -1, so the comparison fails if the box never came up.
    int seenIcon = -1;
    QStringList seenButtons;
    // Capturing locals by reference works because showReport() does not return until the box is
    // closed.
    whenBoxShows([&](QMessageBox *box) {
        seenIcon = box->icon();
        for (QAbstractButton *button : box->buttons())
            seenButtons << button->text();
        // The click ends the box's event loop; without it showReport() would wait forever.
        box->buttons().value(0)->click();
    });
    showReport("Title", "Text", nullptr, false, kind);
    // Put back before the comparisons, as a failing one returns early and later tests would then
    // open real boxes.
    setMessagePresenter(&QmrTest::env().presenter);
    QCOMPARE(seenIcon, icon);
    QCOMPARE(seenButtons, QStringList{"OK"});
    QCOMPARE(QmrTest::env().services.syslog.size(), 1);
}

void TestDiagnostics::realQuestionClosedWithEscapeIsNo()
{
    setMessagePresenter(nullptr);
    // Escape has to count as No, so that dismissing a question never confirms it.
    whenBoxShows([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
    const bool answer = askQuestion("Really?");
    setMessagePresenter(&QmrTest::env().presenter);
    QCOMPARE(answer, false);
    QVERIFY(QmrTest::env().services.syslog.value(0).endsWith("\t Answer was NO.\n"));
}

void TestDiagnostics::realChoiceReturnsTheClickedButton()
{
    setMessagePresenter(nullptr);
    QStringList titles;
    whenBoxShows([&titles](QMessageBox *box) {
        titles.append(box->windowTitle());
        // The button is found by its text, since the order in buttons() need not be the order of
        // the choices.
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == "Local")
                button->click();
        }
    });
    // The result is the index in the list, so "Local" gives 1. messagePresenter() returns a usable
    // presenter even after null was set.
    const int chosen = messagePresenter()->askChoice("Storage", "Select", "details", {"System", "Local", "No settings"},
                                                     0, 0, nullptr);
    whenBoxShows([&titles](QMessageBox *box) {
        titles.append(box->windowTitle());
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // The same choices closed with Escape give 0. The title is empty this time, and the last check
    // makes sure that "Storage" does not linger from the first box.
    const int escaped = messagePresenter()->askChoice(QString(), "Select", "details",
                                                      {"System", "Local", "No settings"}, 0, 0, nullptr);
    setMessagePresenter(&QmrTest::env().presenter);
    QCOMPARE(chosen, 1);
    QCOMPARE(escaped, 0);
    QCOMPARE(titles.size(), 2);
    QCOMPARE(titles.at(0), QString("Storage"));
    QVERIFY(titles.at(1) != QLatin1String("Storage"));
}

void TestDiagnostics::reportWithoutApplicationDoesNotAbort()
{
    QProcess child;
    // A separate process is needed because this one already has a QApplication.
    child.start(QCoreApplication::applicationFilePath(), {"--report-without-application"});
    QVERIFY(child.waitForFinished(30000));
    // A crash or an abort would show up as CrashExit.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // Code 0 also proves that the question was answered No, since main() returns 1 for Yes.
    QCOMPARE(child.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(child.readAllStandardError());
    QVERIFY2(err.contains("Assert 'A6042'"), qPrintable(err));
}

int main(int argc, char **argv)
{
    // Must stay ahead of everything below, which sets up the application that this run has to do
    // without.
    if (argc == 2 && qstrcmp(argv[1], "--report-without-application") == 0) {
        // Reports from static objects or at exit come when no application exists.
        assertReport(false, 6042, "~SettingData");
        showWarning("late");
        return askQuestion("anyone?") ? 1 : 0;
    }
    QmrTest::prepareProcess();
    // Qt reads this attribute while the application is constructed, so it is set before that.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication app(argc, argv);
    // Created after the application and therefore destroyed before it.
    QmrTest::Environment environment;
    TestDiagnostics tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_diagnostics.moc"
