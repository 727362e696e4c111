/*
 * Keeps the running program together: it brings up language, commands, settings and log, opens
 * main windows, and passes ticks, posted events and messages from later starts on to them. The
 * constructor only registers services and timers; init must follow before settings or the log can
 * be used, and openStartWindows comes after it. Windows come from an installed factory and are
 * tracked twice: one list holds those still in use, the other those made, so that a closed but
 * living window can still be deleted at the end. When the last listed window leaves, the state is
 * written. Messages from later starts are queued and handled in batches once the start windows are
 * open.
 */
#include "qmrapplication.h"

#include "advicesdialog.h"
#include "datafileformat.h"
#include "diagnostics.h"
#include "editorkeyactions.h"
#include "filedownloader.h"
#include "finddialog.h"
#include "findlightdialog.h"
#include "iconfaces.h"
#include "interfacestyle.h"
#include "keyaction.h"
#include "localsettingsdatafile.h"
#include "logdialog.h"
#include "mainwindowkeyactions.h"
#include "myregistry.h"
#include "qmr.h"
#include "qmraction.h"
#include "reminderkeyactions.h"
#include "settingid.h"
#include "settingranges.h"
#include "settings.h"
#include "settingsdialogkeyactions.h"
#include "updatedlg.h"
#include "shortcuts.h"
#include "singleinstance.h"
#include "tempfolder.h"
#include "textutils.h"
#include "toolbarstates.h"
#include "treekeyactions.h"
#include "userevent.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMap>


namespace {

// Set in the constructor and cleared at the end of the destructor's body; qmrApp hands it out.
QMRApplication *runningApplication = nullptr;
// Asks for a copy of the application font at the first use of the face rate.
bool faceFontChanged = true;

const QString proxyPrefix = QStringLiteral("proxy=");
// In capitals because startLoadFlags turns the file's suffix into capitals before comparing.
const QString dataFileSuffix = QStringLiteral("QMR");
const char mainWindowName[] = "Main";
// The running program opens the files of a later start after this pause, so
// that the event that brought them has finished.
const int messageDelayMs = 500;
const int tickMs = 1000;

const char languageKey[] = "Language";
const char loadLastKey[] = "LoadLast";
const char faceRateKey[] = "FaceRateCoef";
const char recentsKey[] = "Recents";
const char englishLanguageName[] = "English";
const int defaultRecentsCount = 10;

const char translationsFolder[] = "/tr";
const char qtTranslationPrefix[] = "qt_";
const char appTranslationPrefix[] = "QMR_";
const char dictionaryFolder[] = "/dic/";
const char dictionarySuffix[] = ".spell";
const char abbreviationSuffix[] = ".ab";
const char undefinedFolderPath[] = "1_/2__/3___/4____/5_____/6______/7_______/8________/efdv54q3dr45d5v59";

// copyFile takes a shorter block as the end of the file. 150000 bytes come as 64000, 64000 and
// 22000, and the third ends the loop; 128000 bytes need a third, empty read.
const qint64 copyBlockSize = 64000;

// The factory is a static inside the function, so it is made at first use and can be installed
// before any application object exists.
MainWindowFactory &windowFactory()
{
    static MainWindowFactory factory;
    return factory;
}

// Gathers each component's registration function in one value, which registerKeyActions hands over
// before it asks for the registration.
ComponentKeyActionRegistrations componentKeyActionRegistrations()
{
    ComponentKeyActionRegistrations registrations;
    registrations.reminderTask = registerReminderTaskKeyActions;
    registrations.plainEdit = registerPlainEditKeyActions;
    registrations.richEdit = registerRichEditKeyActions;
    registrations.findDialog = registerFindDialogKeyActions;
    registrations.treeView = registerLinkListViewKeyActions;
    registrations.treeWidget = registerTreeWidgetKeyActions;
    registrations.mainWindow = registerMainWindowKeyActions;
    registrations.baseTable = registerBaseTableKeyActions;
    registrations.table = registerTableKeyActions;
    registrations.leaf = registerLeafKeyActions;
    registrations.timing = registerTimingKeyActions;
    registrations.settingsDialog = registerSettingsDialogKeyActions;
    return registrations;
}

// A missing value or text that is no whole number, such as "abc", gives the default instead of the
// 0 that toInt would return.
int storedInt(const QVariant &stored, int defaultValue)
{
    bool ok = false;
    const int value = stored.toInt(&ok);
    return ok ? value : defaultValue;
}

} // namespace

// A relative name is taken from the current folder and its dots are resolved: "../b.qmr" started
// in /home/a becomes /home/b.qmr. Symbolic links stay as they are.
QString absoluteStartPath(const QString &fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

bool isProxyArgument(const QString &argument)
{
    return argument.startsWith(proxyPrefix, Qt::CaseInsensitive);
}

void applyProxyArgument(const QString &argument)
{
    // Cut by length, not by text, because the prefix may have been typed in any case.
    const QString proxy = argument.mid(proxyPrefix.size());
    // A true result means that the parameter was refused. The message repeats the prefix as it was
    // typed but passes the rest through the masking.
    if (applyProxyParameter(proxy)) {
        showError(QMRApplication::tr("Error in proxy parameter %1")
                      .arg(argument.left(proxyPrefix.size()) + maskProxyParameter(proxy)));
    }
}

int startLoadFlags(const QString &fileName)
{
    // Only the part after the last dot counts: "notes.txt.qmr" gives 0, while "notes.qmr.txt" and
    // a name without a dot give LoadAnyText.
    return QFileInfo(fileName).suffix().toUpper() == dataFileSuffix ? 0 : int(LoadAnyText);
}

// Example with maxCount 10 and places 2, -1, 0, 2: window 1 has no place and goes first, then
// windows 0 and 3 from place 2, then window 2 from place 0, giving 1, 0, 3, 2.
QList<int> closingOrder(const QList<int> &recentIndexes, int maxCount)
{
    QList<int> order;
    // The map keeps its places sorted, so walking it backwards gives the largest place, the oldest
    // file, first.
    QMap<int, QList<int>> byPlace;
    for (int window = 0; window < recentIndexes.size(); ++window) {
        const int place = recentIndexes.at(window);
        if (place >= 0 && place < maxCount)
            byPlace[place].append(window);
        else
            order.append(window);
    }
    // Two windows on one file share a place; both are closed.
    for (auto place = byPlace.constEnd(); place != byPlace.constBegin();) {
        // The iterator starts behind the last entry, so it must step back before it is read.
        --place;
        order += place.value();
    }
    return order;
}

QMRApplication::QMRApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_localSettingsFile(std::make_unique<LocalSettingsDataFile>())
{
    // Nothing is registered yet: look-ups before the registration stay quiet.
    KeyAction::silentLookups = true;
    setOrganizationName(QString::fromLatin1(registryOrganization));
    setApplicationName(QString::fromLatin1(registryApplication));
    runningApplication = this;
    setApplicationServices(this);
    // Before the first setting is read: the choice of storage may read the file.
    setLocalSettingsFile(m_localSettingsFile.get());

    // The tick is started here but can arrive only when events are processed; with no windows
    // listed it just emits the signal.
    connect(&m_timer, &QTimer::timeout, this, &QMRApplication::nextSecond);
    m_timer.start(tickMs);
    // Single shot: the pause is started anew for each batch of messages.
    m_messageTimer.setSingleShot(true);
    connect(&m_messageTimer, &QTimer::timeout, this, QOverload<>::of(&QMRApplication::myMessageReceived));
}

// Windows go first, while the log, the settings and the services still exist for their
// destructors. Each deletion also calls forgetWindow, which needs the lists of this object alive.
QMRApplication::~QMRApplication()
{
    // The guarded pointers turn null when a window was already deleted, perhaps with its parent,
    // and deleting null does nothing.
    const QList<QPointer<QWidget>> windows = m_madeWindows;
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    m_windowList.clear();
    if (m_initialised)
        delete m_syslog;
    // From here a late syslogAppend only counts its line instead of reaching a deleted dialog.
    m_syslog = nullptr;
    m_advicesDialog.reset();
    m_lightFindDialog.reset();
    setLocalSettingsFile(nullptr);
    setApplicationServices(nullptr);
    runningApplication = nullptr;
}

void QMRApplication::setMainWindowFactory(const MainWindowFactory &factory)
{
    windowFactory() = factory;
}

bool QMRApplication::hasMainWindowFactory()
{
    return bool(windowFactory());
}

int storedLoadLastCount(const QVariant &stored)
{
    // Widened to 64 bits before the sign is dropped, because the smallest int has no positive
    // counterpart in 32 bits. A stored -3 gives 3, if the maximum allows it.
    const qint64 loadLast = qAbs(qint64(storedInt(stored, 0)));
    return int(qMin<qint64>(loadLast, loadLastCountRange.maximum));
}

int storedRecentsCount(const QVariant &stored)
{
    // The default is put in for unreadable values first and then clamped like a stored number.
    return recentsCountRange.clamp(storedInt(stored, defaultRecentsCount));
}

void QMRApplication::addStartupError(const QString &text)
{
    // Each text ends with a line break, which is where reportStartupErrors cuts the collected
    // string apart.
    m_startupErrors += text + QLatin1Char('\n');
}

void QMRApplication::setSingleInstance(SingleInstance *instance)
{
    // The former instance is cut off first, so that its messages no longer reach this object.
    // Passing null just detaches it.
    if (m_singleInstance)
        disconnect(m_singleInstance, nullptr, this, nullptr);
    m_singleInstance = instance;
    if (!instance)
        return;
    connect(instance, &SingleInstance::messageReceived, this,
            QOverload<const QStringList &>::of(&QMRApplication::myMessageReceived));
    connect(instance, &SingleInstance::messageRejected, this,
            [](const QString &reason) { showWarning(reason, nullptr, true); });
}

// The order matters: translators before the lasting texts are made, commands before their stored
// keys, settings before the log that receives them, and the log before the collected errors are
// reported.
void QMRApplication::init()
{
    KeyAction::silentLookups = true;

    const QString systemLanguage = QLocale::languageToString(QLocale::system().language());
    QString languageName = systemLanguage;
    if (settingsStorageExists())
        languageName = MyRegistry().value(QLatin1String(languageKey), QLatin1String(systemLanguageName)).toString();
    else
        m_startupErrors += tr("Cannot open settings\n");
    m_languageIndex = languageIndexFromName(languageName);
    // Both indexes start equal; saveState stores the language only if the settings have changed
    // the new one since.
    m_newLanguageIndex = m_languageIndex;
    loadTranslators(languageName);

    registerKeyActions();
    // Asked before the settings exist: making them stores their defaults.
    const bool defaultsStored = !MyRegistry()
                                     .value(defaultsStorageKey(QString(), Settings::keyName(sidmnDataLocale)), QString())
                                     .toString()
                                     .isEmpty();
    m_settings = std::make_unique<Settings>();
    // From now on the departure of the last window saves the state; before this there would be no
    // settings worth writing.
    m_initialised = true;
    applyMainStyle(mainStyle());
    createSystemLog();
    m_lastSyslogTime = QDateTime::currentDateTime();
    // A stored default for the data locale shows that an earlier start got this far, so this is
    // not the first one.
    if (defaultsStored)
        m_firstStart = false;
    // Read before updateFace, since faceRate answers from the stored coefficient.
    readStoredValues();
    updateFace();
    m_showAdvicesPending = advicesAreDue();
    reportStartupErrors();
    // Stored keys are applied last, over the defaults that registerKeyActions set up.
    loadShortcuts();
}

void QMRApplication::readStoredValues()
{
    MyRegistry registry;
    // Numbers the settings page cannot give are brought into its ranges.
    m_loadLastCount = storedLoadLastCount(registry.value(QLatin1String(loadLastKey), 0));
    m_faceRateCoef = faceRateCoefficient(registry.value(QLatin1String(faceRateKey), 0));
    m_recentsCount = storedRecentsCount(registry.value(QLatin1String(recentsKey), defaultRecentsCount));
    m_recents.read();
    // Kept apart from m_recentsCount, the number on the settings page: closeAllWindows works with
    // the size the list has in this run.
    m_recentsMaxCount = m_recents.maxCount();
    m_appState.read();
}

void QMRApplication::saveState()
{
    saveShortcuts();
    m_recents.write();
    MyRegistry registry;
    storeAdvicesVersion();
    arrangeToolBarStates();
    m_appState.write();
    if (m_newLanguageIndex != m_languageIndex) {
        // Index 0 stands for the system language. It is stored as no value at all, which init
        // reads back as the system language.
        if (m_newLanguageIndex == 0)
            registry.remove(QLatin1String(languageKey));
        else
            registry.setValue(QLatin1String(languageKey), languageNameFromIndex(m_newLanguageIndex));
    }
    registry.setValue(QLatin1String(loadLastKey), m_loadLastCount);
    // Written as text with up to six significant digits and a point whatever the locale, so 1.25
    // becomes "1.25".
    registry.setValue(QLatin1String(faceRateKey), QString::number(m_faceRateCoef, 'g', 6));
    registry.setValue(QLatin1String(recentsKey), m_recentsCount);
    saveSettingsStorage();
}

void QMRApplication::reportStartupErrors()
{
    const QStringList lines = m_startupErrors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        showWarning(line, nullptr, true);
    // Emptied so that a second call does not report the same lines again.
    m_startupErrors.clear();
}

// Tries the wanted language, then English, then the native texts, and stops as soon as both
// translators are loaded. What an earlier pass found is kept: if French has only Qt's file, the
// program's own texts are looked for in English next. The native language needs no files, so the
// loop always ends there.
void QMRApplication::loadTranslators(QString languageName)
{
    bool qtLoaded = false;
    bool appLoaded = false;
    for (;;) {
        // Set afresh in each pass, so the locale finally belongs to the last language tried; the
        // native language uses the English one.
        m_locale = QLocale(QLocale::English, QLocale::AnyCountry);
        if (languageName == QLatin1String(nativeLanguageName))
            return;
        if (languageName == QLatin1String(systemLanguageName))
            languageName = QLocale::languageToString(QLocale::system().language());
        // Built anew in each pass because the language's own folder is appended below. Qt's file
        // is looked for in the common folder, the program's in the language folder.
        QString folder = applicationFolder() + QLatin1String(translationsFolder);
        // The language index doubles as the QLocale::Language number, so French gives the name
        // "fr_FR".
        m_locale = QLocale(QLocale::Language(languageIndexFromName(languageName)), QLocale::AnyCountry);
        const QString localeName = m_locale.name();
        if (!qtLoaded)
            qtLoaded = loadQtTranslator(folder, localeName);
        folder += QLatin1Char('/') + languageName;
        if (!appLoaded
            && m_appTranslator.load(QLatin1String(appTranslationPrefix) + localeName, folder, QLatin1String(""))) {
            installTranslator(&m_appTranslator);
            appLoaded = true;
        }
        if (qtLoaded && appLoaded)
            return;
        languageName = languageName == QLatin1String(englishLanguageName) ? QLatin1String(nativeLanguageName)
                                                                          : QLatin1String(englishLanguageName);
    }
}

// Returns false without installing anything when neither place has the file, so loadTranslators
// asks again with its next language.
bool QMRApplication::loadQtTranslator(const QString &folder, const QString &localeName)
{
    const QString fileName = QLatin1String(qtTranslationPrefix) + localeName;
    // Qt's own texts come with Qt on Linux; a copy beside the program wins.
    if (!m_qtTranslator.load(fileName, folder, QLatin1String(""))
        && !m_qtTranslator.load(fileName, QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        return false;
    installTranslator(&m_qtTranslator);
    return true;
}

void QMRApplication::registerKeyActions()
{
    // Must precede registerAllKeyActions, which relies on the components' functions being known.
    setComponentKeyActionRegistrations(componentKeyActionRegistrations());
    // Registration begins here, so look-ups need not stay quiet any longer.
    KeyAction::silentLookups = false;
    registerAllKeyActions();
    initGroupNames();
}

void QMRApplication::initKeyActions()
{
    registerKeyActions();
    loadShortcuts();
}

void QMRApplication::createSystemLog()
{
    // Has no parent and is held by a plain pointer; the destructor deletes it.
    m_syslog = new LogDialog(tr("System log"), m_settings.get(), QString(), -1, -1, QString());
    m_syslog->setNavigationEnabled(false);
    m_syslog->setWindowIcon(createScaledIcon(QStringLiteral(":/Log")));
}

int QMRApplication::setNewLanguageIndex(int index)
{
    m_newLanguageIndex = index;
    return m_languageIndex;
}

// Goes through three choices, each used only when the one before gave nothing: files of the
// command line, the last files, an empty window. Proxy arguments are applied while the names are
// collected, so they are in force before any file opens.
void QMRApplication::openStartWindows(const QStringList &arguments)
{
    QStringList startFiles;
    // Walks backwards, which also holds for proxies: of two, the one written first is applied
    // last.
    for (int i = arguments.size() - 1; i >= 0; --i) {
        const QString &argument = arguments.at(i);
        if (isProxyArgument(argument))
            applyProxyArgument(argument);
        else
            startFiles.append(absoluteStartPath(argument));
    }
    // Proxy arguments alone, however many, start the program as no arguments would.
    bool opened = !startFiles.isEmpty() && openFiles(startFiles);
    if (!opened)
        opened = openFiles(lastFilesToReopen());
    if (!opened) {
        if (ApplicationWindow *window = openEmptyWindow()) {
            if (m_singleInstance)
                m_singleInstance->setActivationWindow(window->widget());
        }
    }
    assertReport(bool(connect(this, SIGNAL(lastWindowClosed()), this, SLOT(quit()))), 9001, QStringLiteral("main"));
    // Lets through the messages that myMessageReceived has been holding back.
    m_started = true;
}

QStringList QMRApplication::lastFilesToReopen() const
{
    const QStringList names = recentFiles();
    QStringList files;
    // With a count of 3 and recent files A, B, C, D, newest first, this gives C, B, A, so the
    // newest opens last. A count of 0 gives an empty list, and openStartWindows goes on to an
    // empty window.
    for (int i = qMin(m_loadLastCount, names.size()) - 1; i >= 0; --i)
        files.append(names.at(i));
    return files;
}

QStringList QMRApplication::recentFiles() const
{
    return m_recents.recentFiles();
}

int QMRApplication::recentFileIndex(const QString &path) const
{
    return m_recents.indexOf(path);
}

QDateTime QMRApplication::recentFileTime(const QString &path) const
{
    const RecentFileRecord *record = m_recents.find(path);
    // A file without a record gives an invalid date, which callers can test with isValid.
    return record ? record->DateTime : QDateTime();
}

bool QMRApplication::openFiles(const QStringList &files)
{
    // Nothing to open also ends the first-start state, so default settings are then not written
    // from a window.
    if (files.isEmpty()) {
        m_firstStart = false;
        return false;
    }
    ApplicationWindow *last = nullptr;
    for (const QString &name : files) {
        ApplicationWindow *window = openStartFile(name);
        if (!window)
            continue;
        // Only the first window made becomes the activation window; later ones leave it alone.
        if (!last && m_singleInstance)
            m_singleInstance->setActivationWindow(window->widget());
        last = window;
    }
    if (m_firstStart) {
        m_firstStart = false;
        // On a first start the settings of the last opened window are stored as the defaults.
        if (last && last->windowSettings())
            last->windowSettings()->saveAllDefaultToRegistry();
    }
    return true;
}

ApplicationWindow *QMRApplication::openWindow(const QString &fileName, int loadFlags)
{
    ApplicationWindow *window = newMainWindow(fileName, loadFlags, nullptr, mainWindowName, Qt::Window);
    if (window)
        window->showWindow();
    return window;
}

ApplicationWindow *QMRApplication::openStartFile(const QString &fileName)
{
    return openWindow(fileName, startLoadFlags(fileName));
}

ApplicationWindow *QMRApplication::openEmptyWindow()
{
    return openWindow(QString(), 0);
}

// The one place where windows enter the records. A window made elsewhere would get no tick, would
// not be closed by closeAllWindows and would not be deleted by the destructor.
ApplicationWindow *QMRApplication::newMainWindow(const QString &fileName, int loadFlags, QWidget *parent,
                                                 const char *objectName, Qt::WindowFlags flags)
{
    const MainWindowFactory &factory = windowFactory();
    if (!factory)
        return nullptr;
    ApplicationWindow *window = factory(fileName, loadFlags, parent, objectName, flags);
    if (!window)
        return nullptr;
    QWidget *widget = window->widget();
    m_windowList.append(window);
    m_madeWindows.append(widget);
    // Lets forgetWindow find the window by address when the widget can no longer be asked.
    m_windowOfWidget.insert(widget, window);
    connect(widget, &QObject::destroyed, this, &QMRApplication::forgetWindow);
    return window;
}

void QMRApplication::arrangeToolBarStates()
{
    ::arrangeToolBarStates(m_appState.toolBars);
}

void QMRApplication::removeMainWindow(ApplicationWindow *window)
{
    // A second call for the same window removes nothing, so the state is not saved twice.
    const bool wasListed = m_windowList.removeAll(window) > 0;
    if (wasListed && m_windowList.isEmpty() && m_initialised)
        saveState();
}

void QMRApplication::forgetWindow(const QObject *widget)
{
    // The window is half destroyed here: it is found by its address alone.
    m_windowList.removeAll(m_windowOfWidget.take(widget));
}

ApplicationWindow *QMRApplication::windowOf(const QWidget *widget) const
{
    for (ApplicationWindow *window : m_windowList) {
        if (window->widget() == widget)
            return window;
    }
    return nullptr;
}

// A refusal stops the round: windows closed so far stay closed, and the rest are not asked.
bool QMRApplication::closeAllWindows()
{
    // Closing changes m_windowList, while the computed order refers to positions in this copy.
    const QList<ApplicationWindow *> windows = m_windowList;
    QList<int> places;
    for (ApplicationWindow *window : windows)
        places.append(recentFileIndex(window->dataFilePath()));
    const QList<int> order = closingOrder(places, m_recentsMaxCount);
    for (const int index : order) {
        ApplicationWindow *window = windows.at(index);
        // A window closed meanwhile by another one's close is not asked again.
        if (m_windowList.contains(window) && !window->tryCloseWindow())
            return false;
    }
    return true;
}

QString QMRApplication::messageContext(const QWidget *widget) const
{
    return defaultMessageContext(widget);
}

void QMRApplication::syslogAppend(const QString &line)
{
    // Time and count advance even while there is no log dialog to take the line.
    m_lastSyslogTime = QDateTime::currentDateTime();
    ++m_syslogLineCount;
    if (m_syslog)
        m_syslog->appendMessage(line, 0);
}

void QMRApplication::syslogShow()
{
    if (!m_syslog)
        return;
    m_syslog->show();
    raiseAndActivate(m_syslog);
}

void QMRApplication::syslogHide()
{
    if (m_syslog)
        m_syslog->hide();
}

void QMRApplication::refreshFaceFont() const
{
    // The font member is mutable because the constant faceRate calls this at its first use. The
    // copy then stays as it is until the next explicit call.
    m_faceFont = font();
    faceFontChanged = false;
}

double QMRApplication::faceRate() const
{
    if (faceFontChanged)
        refreshFaceFont();
    // A stored coefficient other than 0 wins; 0 asks for the rate of the font. The result is never
    // 0, so fontFaceRatio can divide by it.
    if (m_faceRateCoef != 0)
        return m_faceRateCoef;
    const double rate = fontFaceRate(m_faceFont);
    return rate > 0 ? rate : 1.0;
}

double QMRApplication::fontFaceRatio(const QFont &font) const
{
    // A font rate of 1.5 against a face rate of 1.25 gives 1.2.
    return fontFaceRate(font) / faceRate();
}

void QMRApplication::updateFace()
{
    // The faces must be loaded before the icons below are made from them.
    loadFaces();
    // The System log is a window too: its icon takes the face like the others.
    if (m_syslog)
        m_syslog->setWindowIcon(createScaledIcon(QStringLiteral(":/Log")));
    const QList<ApplicationWindow *> windows = m_windowList;
    for (ApplicationWindow *window : windows) {
        window->updateActionIcons();
        window->widget()->update();
    }
}

QIcon QMRApplication::applicationIcon()
{
    if (m_applicationIcon.isNull())
        m_applicationIcon = makeApplicationIcon();
    return m_applicationIcon;
}

FindLightDialog *QMRApplication::mainFindLightDialog()
{
    if (!m_lightFindDialog)
        m_lightFindDialog = std::make_unique<FindLightDialog>();
    else
        m_lightFindDialog->disconnect();
    return m_lightFindDialog.get();
}

// Each window has at most one such dialog, but requests and histories live in this object and are
// only lent to it by pointer.
FindDialog *QMRApplication::findDialog(ApplicationWindow *window)
{
    QWidget *widget = window ? window->widget() : nullptr;
    if (!widget)
        return nullptr;
    // The pairs of windows that left the list go; their dialogs go with the windows.
    for (int i = m_findDialogs.size() - 1; i >= 0; --i) {
        const FindDialogPair &pair = m_findDialogs.at(i);
        // Running from the end keeps the indexes still to be visited valid after a removal.
        if (!pair.window || !pair.dialog || !windowOf(pair.window))
            m_findDialogs.removeAt(i);
    }
    for (const FindDialogPair &pair : qAsConst(m_findDialogs)) {
        if (pair.dialog->parentWidget() == widget)
            return pair.dialog;
    }
    auto *dialog = new FindDialog(window->windowSettings(), false, widget);
    dialog->setHistories(&m_findHistory, &m_replaceHistory);
    dialog->setParas(&m_findParas);
    // The window is known here only as a QWidget, so its slots are connected by name. A renamed
    // slot still compiles and shows only at run time, when connect fails and connectAssert gets
    // the code and label.
    const struct
    {
        const char *signal;
        const char *slot;
        int code;
        const char *label;
    } connections[] = {
        {SIGNAL(findAction()), SLOT(findAction()), 9543, "a164"},
        {SIGNAL(stopAction()), SLOT(menuBreakFindReplace()), 9544, "a165"},
        {SIGNAL(replaceAction()), SLOT(replaceAction()), 9545, "a166"},
        {SIGNAL(hided()), SLOT(hideFindDialog()), 9546, "a167"},
        {SIGNAL(logCleared()), SLOT(findLogCleared()), 9547, "a168"},
        {SIGNAL(needGoToLine(int,bool)), SLOT(goToFindLogLine(int,bool)), 9548, "a169"},
        {SIGNAL(needNote(int,int)), SLOT(noteFindLogLines(int,int)), 9550, "a1691"},
    };
    for (const auto &connection : connections)
        connectAssert(bool(connect(dialog, connection.signal, widget, connection.slot)), connection.code,
                      connection.label);
    dialog->installFilters(this);
    // The window's own command for the log works once there is a log.
    if (KeyAction *command = findKeyAction(QStringLiteral("LogOfSearch"), kacMainWindow)) {
        // The command is shared by the main windows, so only the action belonging to this window
        // is enabled.
        for (QmrAction *action : qAsConst(command->actions)) {
            if (action->parent() == widget)
                action->setEnabled(true);
        }
    }
    m_findDialogs.append({widget, dialog});
    return dialog;
}

void QMRApplication::showAdvices(bool force)
{
    if (!m_showAdvicesPending && !force)
        return;
    if (!m_advicesDialog)
        m_advicesDialog = std::make_unique<AdvicesDialog>();
    else if (m_advicesDialog->isVisible()) {
        raiseAndActivate(m_advicesDialog.get());
        return;
    }
    // Cleared once the dialog is really shown, so later unforced calls do nothing.
    m_showAdvicesPending = false;
    m_advicesDialog->show();
}

void QMRApplication::showUpdateDialog()
{
    if (!m_updateDialog)
        m_updateDialog = std::make_unique<UpdateDlg>();
    m_updateDialog->exec();
}

void QMRApplication::nextSecond()
{
    // A tick may close windows and change the list, so the loop runs over a copy and checks the
    // live list before each call.
    const QList<ApplicationWindow *> windows = m_windowList;
    for (ApplicationWindow *window : windows) {
        // A window that an earlier one closed is not ticked.
        if (m_windowList.contains(window))
            window->nextSecond();
    }
    emit nextSecondSignal();
}

void QMRApplication::myMessageReceived(const QStringList &arguments)
{
    m_pendingMessages.append(arguments);
    // A running pause is not restarted: messages at 0 and 300 ms are both handled 500 ms after the
    // first.
    if (!m_messageTimer.isActive())
        m_messageTimer.start(messageDelayMs);
}

void QMRApplication::myMessageReceived()
{
    // A message that comes while start-up still runs waits for its windows.
    if (!m_started) {
        m_messageTimer.start(messageDelayMs);
        return;
    }
    // Taken out before handling, so a message that arrives while these are worked on starts a
    // batch of its own.
    const QList<QStringList> messages = m_pendingMessages;
    m_pendingMessages.clear();
    for (const QStringList &message : messages)
        handleMessage(message);
}

void QMRApplication::handleMessage(const QStringList &arguments)
{
    bool hadFiles = false;
    for (const QString &argument : arguments) {
        if (isProxyArgument(argument)) {
            applyProxyArgument(argument);
            continue;
        }
        // Set before the name is checked: a refused name still counts as a file, so no empty
        // window opens for it. A message with only proxies, or with nothing, does open one.
        hadFiles = true;
        // Later starts send absolute names; another name means another sender.
        if (!QDir::isAbsolutePath(argument)) {
            showWarning(tr("A file name that is not absolute came from another start: %1").arg(argument), nullptr,
                        true);
            continue;
        }
        openStartFile(argument);
    }
    if (!hadFiles)
        openEmptyWindow();
}

void QMRApplication::postNavigationKey(int key)
{
    QWidget *target = focusWidget();
    if (!target)
        target = activeWindow();
    // The event queue takes ownership of the event, so it must be made with new and not deleted
    // here.
    if (target)
        postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(), false, 1));
}

void QMRApplication::gotoHome()
{
    postNavigationKey(Qt::Key_Home);
}

void QMRApplication::gotoEnd()
{
    postNavigationKey(Qt::Key_End);
}

void QMRApplication::gotoPageUp()
{
    postNavigationKey(Qt::Key_PageUp);
}

void QMRApplication::gotoPageDown()
{
    postNavigationKey(Qt::Key_PageDown);
}

// Main windows decide themselves what toggling means; other windows switch between maximised and
// normal size.
void QMRApplication::menuToggleAction()
{
    QWidget *window = nearestDialogOrMainWindow(focusWidget());
    if (!window)
        return;
    if (ApplicationWindow *mainWindow = windowOf(window)) {
        mainWindow->menuToggle();
        return;
    }
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

void QMRApplication::customEvent(QEvent *event)
{
    // The events are told apart by their class, not by their type number. The base class gets the
    // event afterwards in every case.
    if (dynamic_cast<cet_UPDATE_FACE *>(event)) {
        updateFace();
    } else if (auto *activate = dynamic_cast<ActivateEvent *>(event)) {
        if (QWidget *widget = activate->widget()) {
            setActiveWindow(widget);
            widget->raise();
        }
    } else if (dynamic_cast<CloseAllEvent *>(event)) {
        closeAllWindows();
    }
    QApplication::customEvent(event);
}

QDir QMRApplication::programTempDir()
{
    return ::programTempDir();
}

QDir QMRApplication::undefinedDir()
{
    return QDir(QDir::rootPath() + QLatin1String(undefinedFolderPath));
}

QString QMRApplication::spellFilePath(const QString &name)
{
    return applicationFolder() + QLatin1String(dictionaryFolder) + name + QLatin1String(dictionarySuffix);
}

QString QMRApplication::abbreviationFilePath(const QString &name)
{
    return applicationFolder() + QLatin1String(dictionaryFolder) + name + QLatin1String(abbreviationSuffix);
}

QStringList QMRApplication::spellDictionaryNames()
{
    const QDir folder(applicationFolder() + QLatin1String(dictionaryFolder));
    if (!folder.exists())
        return QStringList();
    const QString suffix = QLatin1String(dictionarySuffix);
    QStringList names{QString()};
    const QStringList files = folder.entryList({QLatin1Char('*') + suffix}, QDir::Files, QDir::Unsorted);
    // The suffix is cut off, so "english.spell" is listed as "english", the form spellFilePath
    // expects. The order is whatever the file system gives.
    for (const QString &file : files)
        names.append(file.left(file.size() - suffix.size()));
    return names;
}

// Both files are closed again on every way out. After -100 the target may hold a part of the copy,
// and after -55 its content is complete.
int QMRApplication::copyFile(QFile &source, QFile &target)
{
    // Files given open are closed first, so that each is opened in the needed mode and from its
    // beginning.
    if (source.isOpen())
        source.close();
    if (target.isOpen())
        target.close();
    // Taken before the copy reads the source, which may touch its access time.
    const QFileInfo sourceInfo(source.fileName());
    const QDateTime lastRead = sourceInfo.lastRead();
    const QDateTime lastModified = sourceInfo.lastModified();
    if (!source.open(QIODevice::ReadOnly))
        return -1;
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        source.close();
        return -2;
    }
    for (;;) {
        const QByteArray block = source.read(copyBlockSize);
        if (block.isEmpty())
            break;
        // A write that takes fewer bytes than offered counts as a failure, too.
        if (target.write(block) != block.size()) {
            source.close();
            target.close();
            return -100;
        }
        if (block.size() < copyBlockSize)
            break;
    }
    // A read that failed ended the loop like the end of the file did.
    if (source.error() != QFileDevice::NoError) {
        source.close();
        target.close();
        return -100;
    }
    // The last blocks reach the disk only here: a full disk shows now.
    if (!target.flush()) {
        source.close();
        target.close();
        return -100;
    }
    // The times are set while the target is still open, as setFileTime requires, and after the
    // flush, since later writing would change them again. If the access time cannot be set, the
    // modification time is not tried.
    const bool timesCopied = target.setFileTime(lastRead, QFileDevice::FileAccessTime)
                             && target.setFileTime(lastModified, QFileDevice::FileModificationTime);
    source.close();
    target.close();
    return timesCopied ? 0 : -55;
}

QMRApplication *qmrApp()
{
    return runningApplication;
}
