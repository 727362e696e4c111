/*
 * Drives the one application object of the program through start-up, its windows, the shared find
 * dialog data, fonts and icons, the system log, proxy arguments and file copying. The window
 * factory is replaced, so the application creates fake windows that write each request they get
 * into a journal, and tests compare that journal with the expected order. The application outlives
 * the single tests, and so do its log, proxy and first-start flag. Tests therefore clear or
 * restore what they use, and the first-start test has to run before another one opens files.
 */
#include "applicationtestmain.h"
#include "qmrtest.h"

#include "../infrastructure/keyactiontesthelpers.h"
#include "debuglog.h"
#include "filedownloader.h"
#include "finddialog.h"
#include "keyaction.h"
#include "correctedtextedit.h"
#include "qmraction.h"
#include "interfacestyle.h"
#include "logdialog.h"
#include "myregistry.h"
#include "qmrapplication.h"
#include "richtexteditbase.h"
#include "settings.h"
#include "singleinstance.h"
#include "textutils.h"
#include "userevent.h"

#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QNetworkProxy>
#include <QPointer>
#include <QPushButton>

#include <sys/stat.h>

namespace {

// What the fake windows were asked to do, in order.
QStringList journal;
// The application's own one-second tick runs all the time; the fake windows
// note ticks only while a test counts them, so that no other test depends on
// where the clock stands.
bool countTicks = false;
// The settings the fake windows have.
Settings *windowSettingsOfFakes = nullptr;

// Stands in for a main window: it does next to nothing but note the calls of the application in
// the journal, with its file name to tell the windows apart.
class FakeWindow : public QMainWindow, public ApplicationWindow
{
public:
    // The entry holds object name, load flags and file, so a window without a file gives "made
    // Main 0 " with a blank at the end.
    FakeWindow(const QString &fileName, int loadFlags, const char *objectName)
        : m_fileName(fileName)
    {
        setObjectName(QString::fromLatin1(objectName));
        journal.append(QStringLiteral("made %1 %2 %3").arg(objectName).arg(loadFlags).arg(fileName));
    }

    QString dataFilePath() const override { return m_fileName; }
    QWidget *widget() override { return this; }
    void showWindow() override { show(); }
    // The tick is noted before onTick runs, so whatever the callback does to other windows comes
    // after it in the journal.
    void nextSecond() override
    {
        if (!countTicks)
            return;
        journal.append(QStringLiteral("tick ") + m_fileName);
        if (onTick)
            onTick();
    }
    void updateActionIcons() override { journal.append(QStringLiteral("face ") + m_fileName); }
    // Null except while firstStartStoresTheDefaults() lends its own settings.
    Settings *windowSettings() override { return windowSettingsOfFakes; }
    // An agreed close takes the window off the application's list and hides it but does not delete
    // it; a pointer to it stays valid. A refusal leaves it listed.
    bool tryCloseWindow() override
    {
        journal.append(QStringLiteral("close ") + m_fileName);
        if (refuseClose)
            return false;
        qmrApp()->removeMainWindow(this);
        hide();
        return true;
    }
    void menuToggle() override { journal.append(QStringLiteral("toggle ") + m_fileName); }

    // Lets a test act in the middle of a tick, for example by closing a later window.
    std::function<void()> onTick;
    bool refuseClose = false;

private:
    QString m_fileName;
};

// A window with the slots that the application connects its find dialog to.
class FindingWindow : public FakeWindow
{
    Q_OBJECT
public:
    using FakeWindow::FakeWindow;

public slots:
    void findAction() { journal.append(QStringLiteral("findAction")); }
    void replaceAction() { journal.append(QStringLiteral("replaceAction")); }
    void menuBreakFindReplace() { journal.append(QStringLiteral("menuBreakFindReplace")); }
    void hideFindDialog() { journal.append(QStringLiteral("hideFindDialog")); }
    void findLogCleared() { journal.append(QStringLiteral("findLogCleared")); }
    // The flag is written as a number, so a true one ends the entry with 1.
    void goToFindLogLine(int line, bool current)
    {
        journal.append(QStringLiteral("goToFindLogLine %1 %2").arg(line).arg(current));
    }
    void noteFindLogLines(int from, int to)
    {
        journal.append(QStringLiteral("noteFindLogLines %1 %2").arg(from).arg(to));
    }
};

// The cast is unchecked and holds because the factories set here make nothing but FakeWindow or
// its subclass.
FakeWindow *fake(ApplicationWindow *window)
{
    return static_cast<FakeWindow *>(window);
}

QImage filled(const QColor &color)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The middle pixel stands for the whole icon, which is enough to tell a plainly filled picture
// from the built-in one.
QColor iconColor(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

// A hidden log holds its lines back as pending text and moves them into its box when shown.
// Joining both finds a line in either state.
QString logText(const LogDialog *log)
{
    return log->pendingText() + log->editBox()->toPlainText();
}

} // namespace

// Qt Test runs the slots in the order they are declared, and the first two depend on it: they look
// at the log and the first-start flag as start-up left them.
class TestQmrApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpReportsToTheSystemLog();
    void firstStartStoresTheDefaults();
    void systemLogShowsReportLines();
    void faceFolderReplacesAnIcon();
    void faceRateFollowsCoefficientOrFirstFont();
    void applicationIconAtEveryScale();
    void faceRateCoefficient_data();
    void faceRateCoefficient();
    void storedCounts_data();
    void storedCounts();
    void applySystemFontStoresAndRefreshes();
    void tickReachesWindowsInCreationOrder();
    void closingOrder_data();
    void closingOrder();
    void closeAllStopsAtTheFirstRefusal();
    void startWindows_data();
    void startWindows();
    void laterStartsAreHandledInOrder();
    void proxyPasswordIsNeverShown();
    void navigationKeysReachTheFocusWidget_data();
    void navigationKeysReachTheFocusWidget();
    void activateEvent();
    void findDialogOfEachWindow();
    void toggleMaximisedOfTheFocusWindow();
    void temporaryFolderIsPrivate();
    void dictionaryFiles();
    void copyFile_data();
    void copyFile();
    void copyFileFailures_data();
    void copyFileFailures();

private:
    QMRApplication *app() const { return qmrApp(); }
    ApplicationWindow *makeWindow(const QString &fileName);
    // A picture at this path replaces the built-in icon of the log.
    QString facePicture() const { return QmrTest::env().applicationFolder() + QStringLiteral("/face/Log.png"); }
};

void TestQmrApplication::initTestCase()
{
    QVERIFY(app());
    // The stored settings are emptied before init() reads them; startUpReportsToTheSystemLog()
    // expects the message this causes.
    KeyTest::clearRegistry();
    // The parent and window flags are dropped, as the fakes have no use for them.
    QMRApplication::setMainWindowFactory(
        [](const QString &fileName, int loadFlags, QWidget *, const char *objectName, Qt::WindowFlags) {
            return new FakeWindow(fileName, loadFlags, objectName);
        });
    QmrTest::env().clearRecords();
    app()->init();
}

void TestQmrApplication::init()
{
    journal.clear();
    QmrTest::env().clearRecords();
}

void TestQmrApplication::cleanup()
{
    countTicks = false;
    // The loop works on a copy of the list, because deleting a window also takes it off the
    // application's list. The check after it confirms that.
    const QList<ApplicationWindow *> windows = app()->windowList();
    for (ApplicationWindow *window : windows)
        delete window->widget();
    QVERIFY(app()->windowList().isEmpty());
    // Removed here as well, so that a test that stopped early leaves no picture for the next one.
    QFile::remove(facePicture());
    // startWindows() hands over an instance that lives on its stack, so the application must not
    // keep the pointer.
    app()->setSingleInstance(nullptr);
}

ApplicationWindow *TestQmrApplication::makeWindow(const QString &fileName)
{
    return app()->newMainWindow(fileName, 0, nullptr, "Main", Qt::Window);
}

void TestQmrApplication::startUpReportsToTheSystemLog()
{
    // The test's settings store holds nothing yet: start-up says so, silently.
    QVERIFY(app()->syslog());
    QVERIFY(logText(app()->syslog()).contains(QLatin1String("Cannot open settings")));
    QVERIFY(!app()->syslog()->goToButton()->isEnabled());
    QVERIFY(!app()->syslog()->noteButton()->isEnabled());
    QVERIFY(app()->settings());
}

void TestQmrApplication::firstStartStoresTheDefaults()
{
    Settings settings;
    // The fakes hand out this local object, so the pointer is reset at the end of the test, before
    // the object goes.
    windowSettingsOfFakes = &settings;
    const QString key = defaultsStorageKey(settings.group(sidmnAutosaveTime), settings.key(sidmnAutosaveTime));
    QVERIFY(app()->isFirstStart());
    // With the key gone, a value found after openFiles() must have been written by it.
    MyRegistry().remove(key);
    QVERIFY(app()->openFiles({QStringLiteral("/a.qmr")}));
    QVERIFY(!app()->isFirstStart());
    QCOMPARE(MyRegistry().value(key).toString(), QString::number(settings.iValue(sidmnAutosaveTime, true)));

    // Only the first start writes them.
    MyRegistry().remove(key);
    QVERIFY(app()->openFiles({QStringLiteral("/b.qmr")}));
    QVERIFY(!MyRegistry().value(key).isValid());
    // An empty list opens nothing and reports false, which is why the journal below holds two
    // windows only.
    QVERIFY(!app()->openFiles(QStringList()));
    QCOMPARE(journal, QStringList({"made Main 0 /a.qmr", "made Main 0 /b.qmr"}));
    windowSettingsOfFakes = nullptr;
}

void TestQmrApplication::systemLogShowsReportLines()
{
    LogDialog *log = app()->syslog();
    // The log already has lines from start-up, so the count is compared with this one and not with
    // zero.
    const int lines = app()->syslogLineCount();
    const QDateTime before = QDateTime::currentDateTime();
    ApplicationWindow *window = makeWindow(QStringLiteral("/notes/a.qmr"));
    auto *field = new QLineEdit(window->widget());
    field->setObjectName(QStringLiteral("field"));

    showWarning(QStringLiteral("The disk is full"), field, true);
    QCOMPARE(app()->syslogLineCount(), lines + 1);
    QVERIFY(app()->lastSyslogTime() >= before);
    QVERIFY(log->isHidden());
    QVERIFY(log->pendingText().contains(QLatin1String("The disk is full")));
    // The report names its source: the object name of the widget, then the file of the window it
    // belongs to.
    QVERIFY(log->pendingText().contains(QLatin1String("field - /notes/a.qmr")));

    app()->syslogShow();
    QVERIFY(log->isVisible());
    QVERIFY(log->pendingText().isEmpty());
    QVERIFY(log->editBox()->toPlainText().contains(QLatin1String("The disk is full")));
    // With the log visible the line goes straight into the box, and a report without a source
    // widget is accepted too.
    showInformation(QStringLiteral("Saved"), nullptr, true);
    QVERIFY(log->editBox()->toPlainText().contains(QLatin1String("Saved")));
    app()->syslogHide();
    QVERIFY(log->isHidden());
}

void TestQmrApplication::faceFolderReplacesAnIcon()
{
    // Taken before the picture exists, to be compared at the end when it has been removed again.
    const QColor builtIn = iconColor(app()->syslog()->windowIcon());
    QVERIFY(QDir().mkpath(QFileInfo(facePicture()).path()));
    QVERIFY(filled(Qt::red).save(facePicture()));
    makeWindow(QStringLiteral("/a.qmr"));
    makeWindow(QStringLiteral("/b.qmr"));

    // This refresh comes through the event queue, the later one through a direct call; both must
    // read the folder anew.
    QCoreApplication::postEvent(app(), new cet_UPDATE_FACE);
    QCoreApplication::processEvents();
    QCOMPARE(iconColor(app()->syslog()->windowIcon()), QColor(Qt::red));
    // The first two entries are the "made" lines of the two windows and are skipped.
    QCOMPARE(journal.mid(2), QStringList({"face /a.qmr", "face /b.qmr"}));

    QVERIFY(QFile::remove(facePicture()));
    app()->updateFace();
    QCOMPARE(iconColor(app()->syslog()->windowIcon()), builtIn);
}

void TestQmrApplication::faceRateFollowsCoefficientOrFirstFont()
{
    const QFont original = QApplication::font();
    const double coefficient = app()->faceRateCoef();
    app()->setFaceRateCoef(1.25);
    QCOMPARE(app()->faceRate(), 1.25);
    // Zero means automatic: the rate then follows the face font instead of a fixed number.
    app()->setFaceRateCoef(0);
    const double automatic = app()->faceRate();
    QCOMPARE(automatic, fontFaceRate(app()->faceFont()));
    // The automatic rate is a multiple of one eighth: 1.125 * 8 = 9 leaves no remainder, while 1.1
    // * 8 = 8.8 would leave 0.8.
    QCOMPARE(std::fmod(automatic * 8, 1.0), 0.0);

    // The face font is taken once; a later application font changes no size.
    QFont large = original;
    large.setPixelSize(60);
    QApplication::setFont(large);
    QCOMPARE(app()->faceRate(), automatic);
    // The ratio compares a font's own rate with the rate in use, so it tells how much larger the
    // font is than the interface was scaled for.
    QCOMPARE(app()->fontFaceRatio(large), fontFaceRate(large) / automatic);
    QVERIFY(app()->fontFaceRatio(large) > 2);
    // Font and coefficient belong to the whole application and would change the sizes in later
    // tests.
    QApplication::setFont(original);
    app()->setFaceRateCoef(coefficient);
}

void TestQmrApplication::applicationIconAtEveryScale()
{
    const double coefficient = app()->faceRateCoef();
    // A coefficient of 1 makes the sizes below independent of the font of the machine. It is put
    // back before the checks, so a failing one cannot leave it changed.
    app()->setFaceRateCoef(1);
    const QIcon icon = makeApplicationIcon();
    app()->setFaceRateCoef(coefficient);
    QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(64, 64)}));
    QVERIFY(!applicationIcon().isNull());
    // Equal keys mean that both calls return the same icon and not two built separately.
    QCOMPARE(applicationIcon().cacheKey(), applicationIcon().cacheKey());
}

void TestQmrApplication::faceRateCoefficient_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<double>("coefficient");

    QTest::newRow("automatic") << QVariant("0") << 0.0;
    QTest::newRow("one and a quarter") << QVariant("1.25") << 1.25;
    QTest::newRow("the largest the settings give") << QVariant("8") << 8.0;
    QTest::newRow("a number read back as a number") << QVariant(1.5) << 1.5;
    // This is a valid number, so it has to be refused by its size and not by the conversion.
    QTest::newRow("above the range: automatic") << QVariant("1e6") << 0.0;
    QTest::newRow("negative: automatic") << QVariant("-1") << 0.0;
    QTest::newRow("not a number: automatic") << QVariant("big") << 0.0;
    // Every ordered comparison with nan is false, so a check for "too small or too large" alone
    // would let it through.
    QTest::newRow("nan: automatic") << QVariant("nan") << 0.0;
    QTest::newRow("infinite: automatic") << QVariant("inf") << 0.0;
}

void TestQmrApplication::faceRateCoefficient()
{
    QFETCH(QVariant, stored);
    // The leading colons are needed: inside the class the plain name means this test slot, which
    // hides the function.
    QTEST(::faceRateCoefficient(stored), "coefficient");
}

// Counts that the settings page cannot give come into its ranges.
void TestQmrApplication::storedCounts_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("loadLast");
    QTest::addColumn<int>("recents");
    QTest::newRow("within the ranges") << QVariant("3") << 3 << 3;
    QTest::newRow("the largest") << QVariant("30") << 30 << 30;
    // The two counts have different limits, 99 and 30.
    QTest::newRow("above the ranges") << QVariant("2000000000") << 99 << 30;
    // The same value ends differently: -5 becomes 5 files to load but 0 recent ones.
    QTest::newRow("negative") << QVariant("-5") << 5 << 0;
    // Text falls back to a fixed value for each count, 0 and 10.
    QTest::newRow("not a number") << QVariant("all") << 0 << 10;
}

void TestQmrApplication::storedCounts()
{
    QFETCH(QVariant, stored);
    QTEST(storedLoadLastCount(stored), "loadLast");
    QTEST(storedRecentsCount(stored), "recents");
}

void TestQmrApplication::applySystemFontStoresAndRefreshes()
{
    const QFont original = QApplication::font();
    const QString key = defaultsStorageKey(app()->settings()->group(sidFontSystemData),
                                           app()->settings()->key(sidFontSystemData));
    // The key is spelled out because stored settings are found by it; a changed name would lose
    // the user's font.
    QCOMPARE(key, QStringLiteral("Defaults/Fonts/FontSystemData"));
    MyRegistry().remove(key);
    makeWindow(QStringLiteral("/a.qmr"));
    journal.clear();

    // Setting the font already in use must neither store it nor refresh the windows.
    applySystemFont(original);
    // The refresh arrives as an event, so without this the empty journal would prove nothing.
    QCoreApplication::processEvents();
    QVERIFY(journal.isEmpty());
    QVERIFY(!MyRegistry().value(key).isValid());

    QFont other = original;
    other.setPointSize(original.pointSize() + 3);
    applySystemFont(other);
    // The font and its stored value change at once; the windows hear of it only after the events
    // below.
    QCOMPARE(fontToString(QApplication::font()), fontToString(other));
    QCOMPARE(MyRegistry().value(key).toString(), fontToString(other));
    QCoreApplication::processEvents();
    QCOMPARE(journal, QStringList{"face /a.qmr"});
    QApplication::setFont(original);
}

void TestQmrApplication::tickReachesWindowsInCreationOrder()
{
    ApplicationWindow *first = makeWindow(QStringLiteral("/a.qmr"));
    ApplicationWindow *second = makeWindow(QStringLiteral("/b.qmr"));
    // Counts the signal that goes out beside the calls to the windows.
    QSignalSpy ticks(app(), &QMRApplication::nextSecondSignal);
    countTicks = true;
    journal.clear();
    app()->nextSecond();
    QCOMPARE(journal, QStringList({"tick /a.qmr", "tick /b.qmr"}));
    QCOMPARE(ticks.size(), 1);

    // A window that an earlier one closes during the tick is not ticked any more.
    fake(first)->onTick = [second] { second->tryCloseWindow(); };
    journal.clear();
    app()->nextSecond();
    QCOMPARE(journal, QStringList({"tick /a.qmr", "close /b.qmr"}));

    fake(first)->onTick = nullptr;
    // The closed window is no longer on the list, so cleanup() would not delete it.
    delete second->widget();
    delete first->widget();
    QVERIFY(app()->windowList().isEmpty());
    journal.clear();
    app()->nextSecond();
    QVERIFY(journal.isEmpty());
    // One signal for each of the three calls, also for the last one without any window.
    QCOMPARE(ticks.size(), 3);
}

void TestQmrApplication::closingOrder_data()
{
    QTest::addColumn<QList<int>>("places");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<QList<int>>("order");

    // Files A, B, C in windows 0, 1, 2; the recent list reads C, A, B.
    QTest::newRow("oldest recent file first") << QList<int>{1, 2, 0} << 10 << QList<int>{1, 0, 2};
    // -1 marks a file that is not listed: windows 0 and 2 come first, then window 1.
    QTest::newRow("files not in the list first, in window order")
        << QList<int>{-1, 0, -1} << 10 << QList<int>{0, 2, 1};
    // With 10 records the places run from 0 to 9, so 10 is treated like -1 and window 1 goes
    // first.
    QTest::newRow("a place beyond the kept records counts as not listed")
        << QList<int>{0, 10} << 10 << QList<int>{1, 0};
    // Place 1 goes first; the two windows sharing place 0 follow in window order.
    QTest::newRow("two windows on one file are both closed")
        << QList<int>{0, 1, 0} << 10 << QList<int>{1, 0, 2};
    QTest::newRow("no windows") << QList<int>() << 10 << QList<int>();
}

void TestQmrApplication::closingOrder()
{
    QFETCH(QList<int>, places);
    QFETCH(int, maxCount);
    QTEST(::closingOrder(places, maxCount), "order");
}

void TestQmrApplication::closeAllStopsAtTheFirstRefusal()
{
    makeWindow(QStringLiteral("/a.qmr"));
    ApplicationWindow *second = makeWindow(QStringLiteral("/b.qmr"));
    makeWindow(QStringLiteral("/c.qmr"));
    fake(second)->refuseClose = true;
    journal.clear();
    QVERIFY(!app()->closeAllWindows());
    // The third window is not even asked once the second has refused.
    QCOMPARE(journal, QStringList({"close /a.qmr", "close /b.qmr"}));
    QCOMPARE(app()->windowList().size(), 2);

    fake(second)->refuseClose = false;
    journal.clear();
    QCoreApplication::postEvent(app(), new CloseAllEvent);
    QCoreApplication::processEvents();
    // The first window was closed in the earlier round and left the list, so it is not asked
    // again.
    QCOMPARE(journal, QStringList({"close /b.qmr", "close /c.qmr"}));
    QVERIFY(app()->windowList().isEmpty());
}

void TestQmrApplication::startWindows_data()
{
    QTest::addColumn<QStringList>("arguments");
    // %w stands for the current folder.
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("proxy");

    QTest::newRow("no arguments: one empty window") << QStringList() << QStringList{"made Main 0 "} << "";
    // The last argument is made first. The text file gets load flag 1024, the qmr file 0.
    QTest::newRow("files from the last to the first")
        << QStringList{"a.qmr", "/abs/b.txt"} << QStringList{"made Main 1024 /abs/b.txt", "made Main 0 %w/a.qmr"}
        << "";
    // The path becomes absolute and loses its "./" part, but keeps the case of its suffix, which
    // still counts as a qmr file.
    QTest::newRow("relative path with a folder, suffix in capitals")
        << QStringList{"docs/./x.QMR"} << QStringList{"made Main 0 %w/docs/x.QMR"} << "";
    QTest::newRow("proxy with files") << QStringList{"proxy=127.0.0.1:3128", "a.qmr"}
                                      << QStringList{"made Main 0 %w/a.qmr"} << "127.0.0.1:3128";
    // The proxy argument is taken out before the files are counted, and with nothing left one
    // empty window opens.
    QTest::newRow("proxy only: as no arguments")
        << QStringList{"proxy=127.0.0.2:8080"} << QStringList{"made Main 0 "} << "127.0.0.2:8080";
    // The first of the two is in force at the end, and the second is recognised in capitals too;
    // otherwise it would be taken for a file.
    QTest::newRow("two proxies only: as no arguments")
        << QStringList{"proxy=127.0.0.3:1", "PROXY=127.0.0.4:2"} << QStringList{"made Main 0 "} << "127.0.0.3:1";
}

void TestQmrApplication::startWindows()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, made);
    QFETCH(QString, proxy);
    // The current folder is known only at run time, so the rows carry a mark for it.
    made.replaceInStrings(QStringLiteral("%w"), QDir::currentPath());
    // The download proxy is shared by the whole program, so the one from the row before is
    // removed.
    FileDownloader::setDownloadProxy(QString(), QString(), QString(), 0);

    SingleInstance instance(QStringLiteral("Single Test 1"));
    app()->setSingleInstance(&instance);
    app()->openStartWindows(arguments);
    QCOMPARE(journal, made);
    QCOMPARE(app()->windowList().size(), made.size());
    // The window made first, which is the last argument's, is the one a later start brings to the
    // front.
    QCOMPARE(instance.activationWindow(), app()->windowList().first()->widget());
    for (ApplicationWindow *window : app()->windowList())
        QVERIFY(window->widget()->isVisible());
    const QNetworkProxy downloads = FileDownloader::downloadProxy();
    // The port is written only with a host, so that no proxy at all compares equal to the empty
    // column.
    QCOMPARE(downloads.hostName().isEmpty() ? QString()
                                            : downloads.hostName() + QLatin1Char(':') + QString::number(downloads.port()),
             proxy);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQmrApplication::laterStartsAreHandledInOrder()
{
    app()->openStartWindows({QStringLiteral("/start.qmr")});
    journal.clear();
    app()->myMessageReceived(QStringList{"/m1.qmr", "/m0.txt"});
    app()->myMessageReceived(QStringList{"proxy=127.0.0.1:3128"});
    app()->myMessageReceived(QStringList{"relative.qmr"});
    app()->myMessageReceived(QStringList());
    // Nothing is opened while the messages wait for their half second.
    QVERIFY(journal.isEmpty());
    // Within a message the files open from first to last, unlike at start-up. The two unnamed
    // windows come from the message with only a proxy and from the empty one; the relative path
    // opens nothing and is reported in the log instead.
    QTRY_COMPARE(journal, QStringList({"made Main 0 /m1.qmr", "made Main 1024 /m0.txt", "made Main 0 ", "made Main 0 "}));
    QVERIFY(logText(app()->syslog()).contains(QLatin1String("relative.qmr")));
    QCOMPARE(FileDownloader::downloadProxy().hostName(), QStringLiteral("127.0.0.1"));
}

void TestQmrApplication::proxyPasswordIsNeverShown()
{
    // An old log is removed, so that the search for the password below reads only what this test
    // causes.
    QFile::remove(QmrTest::env().applicationFolder() + QStringLiteral("/debug.log"));
    setDebugLogActive(true);
    // Nothing follows the "@", so there is no host to use.
    applyProxyArgument(QStringLiteral("proxy=user:secret@"));
    // Here the port is not a number.
    applyProxyArgument(QStringLiteral("PROXY=user:secret@host:port"));
    app()->myMessageReceived(QStringList{"proxy=user:secret@"});
    // Two boxes appear at once, but the message waits before it is handled, so the third needs
    // time.
    QTRY_COMPARE(QmrTest::env().presenter.boxes.size(), 3);
    setDebugLogActive(false);

    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    QCOMPARE(boxes.at(0).title, QStringLiteral("Error"));
    // The user name and the rest of the argument stay readable; only the password becomes stars.
    QCOMPARE(boxes.at(0).text, QStringLiteral("Error in proxy parameter proxy=user:***@"));
    QCOMPARE(boxes.at(1).text, QStringLiteral("Error in proxy parameter PROXY=user:***@host:port"));
    QCOMPARE(boxes.at(2).text, boxes.at(0).text);
    QVERIFY(!logText(app()->syslog()).contains(QLatin1String("secret")));
    QFile debugLog(QmrTest::env().applicationFolder() + QStringLiteral("/debug.log"));
    if (debugLog.open(QIODevice::ReadOnly))
        QVERIFY(!debugLog.readAll().contains("secret"));

    // A good one works, password and all.
    applyProxyArgument(QStringLiteral("proxy=user:secret@127.0.0.1:3128"));
    // Still three boxes: the good argument raised no error.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 3);
    QCOMPARE(FileDownloader::downloadProxy().password(), QStringLiteral("secret"));
}

void TestQmrApplication::navigationKeysReachTheFocusWidget_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<int>("key");

    // The slots are called by name, so a renamed one is noticed when the test runs and not by the
    // compiler.
    QTest::newRow("Home") << QByteArray("gotoHome") << int(Qt::Key_Home);
    QTest::newRow("End") << QByteArray("gotoEnd") << int(Qt::Key_End);
    QTest::newRow("PageUp") << QByteArray("gotoPageUp") << int(Qt::Key_PageUp);
    QTest::newRow("PageDown") << QByteArray("gotoPageDown") << int(Qt::Key_PageDown);
}

class KeyRecorder : public QObject
{
public:
    QList<int> keys;
    // Returning false lets the key go on to the watched widget, so recording does not change what
    // happens.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        return false;
    }
};

void TestQmrApplication::navigationKeysReachTheFocusWidget()
{
    QFETCH(QByteArray, slot);
    QFETCH(int, key);

    QWidget window;
    auto *field = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    KeyRecorder recorder;
    field->installEventFilter(&recorder);
    QVERIFY(QMetaObject::invokeMethod(app(), slot.constData(), Qt::DirectConnection));
    // The slot has already run by now, but it only posts the key; the field gets it when the
    // events are processed.
    QVERIFY(recorder.keys.isEmpty());
    QTRY_COMPARE(recorder.keys, QList<int>{key});
}

void TestQmrApplication::findDialogOfEachWindow()
{
    // The plain fakes lack the slots that a find dialog is connected to, so this test uses the
    // subclass and puts the usual factory back at its end.
    QMRApplication::setMainWindowFactory(
        [](const QString &fileName, int loadFlags, QWidget *, const char *objectName, Qt::WindowFlags) {
            return new FindingWindow(fileName, loadFlags, objectName);
        });
    ApplicationWindow *first = makeWindow(QStringLiteral("/notes/a.qmr"));
    ApplicationWindow *second = makeWindow(QStringLiteral("/notes/b.qmr"));
    QmrAction *logCommand = createAction(first->widget(), QStringLiteral("LogOfSearch"), kacMainWindow);
    // Switched off first, so that its being enabled below is the work of findDialog().
    logCommand->setEnabled(false);

    FindDialog *dialog = app()->findDialog(first);
    QVERIFY(dialog);
    QCOMPARE(app()->findDialog(first), dialog);
    QCOMPARE(dialog->parentWidget(), first->widget());
    QVERIFY(logCommand->isEnabled());
    FindDialog *other = app()->findDialog(second);
    QVERIFY(other && other != dialog);
    // One request and one history for all windows.
    QCOMPARE(dialog->paras(), &app()->findParas());
    QCOMPARE(other->paras(), &app()->findParas());
    dialog->findField()->setPlainText(QStringLiteral("alpha"));
    // Leaving the field is what puts its text into the history; sending the event does that
    // without moving the real focus.
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(dialog->findField(), &leave);
    QCOMPARE(app()->findHistory().count(), 1);
    // The other window's dialog fetches the text from the history, which shows that both use the
    // same one.
    other->findChild<QPushButton *>(QStringLiteral("leftFindButton"))->click();
    QCOMPARE(other->findField()->toPlainText(), QStringLiteral("alpha"));

    // The dialog's signals reach the window's slots.
    journal.clear();
    dialog->findChild<QPushButton *>(QStringLiteral("findNextButton"))->click();
    emit dialog->replaceAction();
    dialog->findChild<QPushButton *>(QStringLiteral("stopButton"))->click();
    emit dialog->hided();
    dialog->logDialog()->clearButton()->click();
    emit dialog->needNote(3, 1);
    // Six triggers give seven entries, because finding the next match also moves the mark in the
    // log. The last entry keeps the order of its numbers, 3 before 1.
    QCOMPARE(journal, QStringList({"findAction", "goToFindLogLine -1 1", "replaceAction", "menuBreakFindReplace",
                                   "hideFindDialog", "findLogCleared", "noteFindLogLines 3 1"}));
    QCOMPARE(app()->findParas().findText, QStringLiteral("alpha"));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());

    QMRApplication::setMainWindowFactory(
        [](const QString &fileName, int loadFlags, QWidget *, const char *objectName, Qt::WindowFlags) {
            return new FakeWindow(fileName, loadFlags, objectName);
        });
}

void TestQmrApplication::activateEvent()
{
    // An event without a window must pass without effect.
    QCoreApplication::postEvent(app(), new ActivateEvent(nullptr));
    QCoreApplication::processEvents();

    QWidget window;
    window.show();
    QCoreApplication::postEvent(app(), new ActivateEvent(&window));
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), &window);
}

void TestQmrApplication::toggleMaximisedOfTheFocusWindow()
{
    QDialog dialog;
    auto *button = new QPushButton(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    button->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), button);
    // The command looks for the window of the focus widget. A dialog is no ApplicationWindow and
    // is maximised or restored directly.
    app()->menuToggleAction();
    QVERIFY(dialog.isMaximized());
    app()->menuToggleAction();
    QVERIFY(!dialog.isMaximized());

    // A main window does it its own way.
    ApplicationWindow *window = makeWindow(QStringLiteral("/a.qmr"));
    auto *field = new QLineEdit(window->widget());
    fake(window)->setCentralWidget(field);
    window->showWindow();
    QApplication::setActiveWindow(window->widget());
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    journal.clear();
    app()->menuToggleAction();
    // The main window gets its menuToggle() called instead of being resized by the application.
    QCOMPARE(journal, QStringList{"toggle /a.qmr"});
}

void TestQmrApplication::temporaryFolderIsPrivate()
{
    const QDir folder = QMRApplication::programTempDir();
    QVERIFY(folder.exists());
    // Later calls return the folder made by the first one.
    QCOMPARE(QMRApplication::programTempDir().path(), folder.path());
    QCOMPARE(QFileInfo(folder.path()).path(), QDir::tempPath());
    // The name must not be the fixed one, which another user or program could already have taken.
    QVERIFY(folder.dirName() != QLatin1String("QMRTemp"));
    struct stat status{};
    QCOMPARE(::stat(QFile::encodeName(folder.path()).constData(), &status), 0);
    // The mask drops the file type bits and keeps the permissions; 0700 gives access to the owner
    // alone.
    QCOMPARE(status.st_mode & 07777, mode_t(0700));
    QVERIFY(!QMRApplication::undefinedDir().exists());
}

void TestQmrApplication::dictionaryFiles()
{
    const QString folder = QmrTest::env().applicationFolder() + QStringLiteral("/dic");
    // Leftovers of an earlier run go first, because the next check expects no folder and so an
    // empty list.
    QDir(folder).removeRecursively();
    QCOMPARE(QMRApplication::spellDictionaryNames(), QStringList());
    // A folder with the right suffix is a trap: only files may be listed.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub.spell")));
    for (const char *name : {"en_GB.spell", "de.spell", "de.ab", "readme.txt"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QStringList names = QMRApplication::spellDictionaryNames();
    // Once there are dictionaries, an empty name stands before them. The rest is sorted here since
    // its order is not part of the check.
    QCOMPARE(names.first(), QString());
    names.sort();
    QCOMPARE(names, QStringList({"", "de", "en_GB"}));
    QCOMPARE(QMRApplication::spellFilePath(QStringLiteral("de")), folder + QStringLiteral("/de.spell"));
    QCOMPARE(QMRApplication::abbreviationFilePath(QStringLiteral("de")), folder + QStringLiteral("/de.ab"));
    QDir(folder).removeRecursively();
}

void TestQmrApplication::copyFile_data()
{
    QTest::addColumn<int>("size");

    QTest::newRow("empty") << 0;
    QTest::newRow("small") << 10;
    QTest::newRow("one whole block") << 64000;
    // One byte more than a block must start a second round that copies just this byte.
    QTest::newRow("a block and a byte") << 64001;
    // Three whole blocks of 64000 and a rest of 8000.
    QTest::newRow("several blocks") << 200000;
}

void TestQmrApplication::copyFile()
{
    QFETCH(int, size);
    QByteArray bytes(size, Qt::Uninitialized);
    // The term i / 251 keeps the blocks apart: i * 7 alone repeats every 256 bytes, and 64000 is
    // 250 * 256, so all blocks would be equal and a repeated or swapped one would go unseen.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    QFile source(QmrTest::env().tempPath(QStringLiteral("source.qmr")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(bytes);
    // The bytes have to be in the file before its times are set, or writing them later would
    // change the modification time again.
    QVERIFY(source.flush());
    const QDateTime modified(QDate(2001, 2, 3), QTime(4, 5, 6));
    const QDateTime read(QDate(2002, 3, 4), QTime(5, 6, 7));
    QVERIFY(source.setFileTime(modified, QFileDevice::FileModificationTime));
    QVERIFY(source.setFileTime(read, QFileDevice::FileAccessTime));
    QFile target(QmrTest::env().tempPath(QStringLiteral("target.qmr")));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("old and longer content than some copies");

    // Both files are handed over still open for writing, and the target already has content. A
    // copy that did not cut it off would show in the empty and small rows.
    QCOMPARE(QMRApplication::copyFile(source, target), 0);
    QVERIFY(!source.isOpen());
    QVERIFY(!target.isOpen());
    // Before the check reads the copy and so touches its access time.
    QCOMPARE(QFileInfo(target.fileName()).lastModified(), modified);
    QCOMPARE(QFileInfo(target.fileName()).lastRead(), read);
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), bytes);
}

void TestQmrApplication::copyFileFailures_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("result");

    QTest::newRow("missing source") << "missing.qmr" << "target.qmr" << -1;
    QTest::newRow("target in a missing folder") << "source.qmr" << "nowhere/target.qmr" << -2;
    // On Linux this device can be opened, but writing to it fails for lack of space, so the error
    // arises during the copy and not before it.
    QTest::newRow("full disk") << "source.qmr" << "/dev/full" << -100;
}

void TestQmrApplication::copyFileFailures()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    // A target left by another row would spoil the last check, which expects none to exist.
    QFile::remove(QmrTest::env().tempPath(QStringLiteral("target.qmr")));
    QFile sourceFile(QmrTest::env().tempPath(source));
    if (source == QLatin1String("source.qmr")) {
        QVERIFY(sourceFile.open(QIODevice::WriteOnly));
        sourceFile.write("some text that does not fit");
        sourceFile.close();
    }
    // An absolute path such as the device is used as it stands; the others lie in the temporary
    // folder.
    QFile targetFile(target.startsWith(QLatin1Char('/')) ? target : QmrTest::env().tempPath(target));
    QTEST(QMRApplication::copyFile(sourceFile, targetFile), "result");
    QVERIFY(!sourceFile.isOpen());
    QVERIFY(!targetFile.isOpen());
    // With a missing source the copy must fail before it creates a target.
    if (source != QLatin1String("source.qmr"))
        QVERIFY(!targetFile.exists());
}

QMR_APPLICATION_TEST_MAIN(TestQmrApplication)

#include "tst_qmrapplication.moc"
