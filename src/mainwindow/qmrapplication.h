#pragma once

#include "applicationservices.h"
#include "applicationwindow.h"
#include "finddialog.h"
#include "recentfiles.h"
#include "stringlist.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <QVariant>

#include <memory>

class AdvicesDialog;
class UpdateDlg;
class FindLightDialog;
class LocalSettingsDataFile;
class LogDialog;
class QFile;
class Settings;
class SingleInstance;

// The application object: the main windows and the one-second tick that
// drives them, the application's settings, the System log, the translators,
// the interface face, and the services the lower layers reach through
// ApplicationServices.
class QMRApplication : public QApplication, public ApplicationServices
{
    Q_OBJECT
public:
    QMRApplication(int &argc, char **argv);
    ~QMRApplication() override;

    // How main windows are made; installed by the program before start-up.
    static void setMainWindowFactory(const MainWindowFactory &factory);
    static bool hasMainWindowFactory();

    // The start-up of the first start: language and translators, commands
    // and keys, settings, style, System log, face and the stored values.
    void init();
    // A line that start-up reports to the System log once it exists.
    void addStartupError(const QString &text);
    // The program's single instance: messages from later starts arrive
    // through it, and the first window becomes its activation window.
    void setSingleInstance(SingleInstance *instance);
    // Opens the windows of the command line (files in reverse order, proxy
    // arguments applied), or reopens the last files, or one empty window.
    void openStartWindows(const QStringList &arguments);

    // Each name in a new window, shown; true when any was opened.
    bool openFiles(const QStringList &files);
    // A new main window in the window list, not shown; null without a factory.
    ApplicationWindow *newMainWindow(const QString &fileName, int loadFlags, QWidget *parent,
                                     const char *objectName, Qt::WindowFlags flags);
    // A closing window leaves the list (it stays alive, hidden).
    void removeMainWindow(ApplicationWindow *window);
    QList<ApplicationWindow *> windowList() const { return m_windowList; }
    // Closes every window so that the recent-file order survives; false as
    // soon as one refuses.
    bool closeAllWindows();
    // The recent files that have a remembered window size, newest first.
    QStringList recentFiles() const;
    // The place of a file in the recent-file list, -1 when it is not there.
    int recentFileIndex(const QString &path) const;
    int recentsMaxCount() const { return m_recentsMaxCount; }
    // The window records per data file, newest first.
    RecentFileList &recentFileList() { return m_recents; }
    // The saved sizes and places of dialogs, logs and toolbars.
    AppStateRecord &appState() { return m_appState; }
    // Writes the keys, the recent files, the application state and the
    // stored values of the settings pages; done when the last window leaves.
    void saveState();
    // Brings the saved toolbar places into one consistent order.
    void arrangeToolBarStates();

    QString messageContext(const QWidget *widget) const override;
    void syslogAppend(const QString &line) override;
    int syslogLineCount() const override { return m_syslogLineCount; }
    double faceRate() const override;
    QDateTime recentFileTime(const QString &path) const override;
    double fontFaceRatio(const QFont &font) const;
    // Takes the current application font as the face font.
    void refreshFaceFont() const;
    // The face folder is read again and every window takes the new face.
    void updateFace();

    // Registers every command of the program with its default keys and
    // names the key groups; initKeyActions also applies the stored keys.
    static void registerKeyActions();
    static void initKeyActions();

    Settings *settings() const { return m_settings.get(); }
    LogDialog *syslog() const { return m_syslog; }
    QIcon applicationIcon();
    FindLightDialog *mainFindLightDialog();
    // The window's find dialog, made with the window as its parent on first
    // use; all dialogs edit the one shared request and histories.
    FindDialog *findDialog(ApplicationWindow *window);
    FindDialog::Paras &findParas() { return m_findParas; }
    StringList &findHistory() { return m_findHistory; }
    StringList &replaceHistory() { return m_replaceHistory; }
    void showAdvices(bool force);
    // The update check, made once and run modally each time.
    void showUpdateDialog();

    int languageIndex() const { return m_languageIndex; }
    int newLanguageIndex() const { return m_newLanguageIndex; }
    // Takes effect at the next start; returns the index in effect.
    int setNewLanguageIndex(int index);
    QLocale interfaceLocale() const { return m_locale; }
    int loadLastCount() const { return m_loadLastCount; }
    void setLoadLastCount(int count) { m_loadLastCount = count; }
    double faceRateCoef() const { return m_faceRateCoef; }
    void setFaceRateCoef(double coefficient) { m_faceRateCoef = coefficient; }
    int recentsCount() const { return m_recentsCount; }
    void setRecentsCount(int count) { m_recentsCount = count; }
    // The reminder sound switch of the saved state, which new windows take.
    bool reminderSoundOff() const { return m_appState.reminderSoundOff != 0; }
    void setReminderSoundOff(bool off) { m_appState.reminderSoundOff = off ? 1 : 0; }
    QFont faceFont() const { return m_faceFont; }
    bool isFirstStart() const { return m_firstStart; }
    bool showAdvicesPending() const { return m_showAdvicesPending; }
    QDir releaseFolder() const { return m_releaseFolder; }
    void setReleaseFolder(const QDir &folder) { m_releaseFolder = folder; }
    // The moment of the last System-log message.
    QDateTime lastSyslogTime() const { return m_lastSyslogTime; }

    static QDir programTempDir();
    // A folder that never exists, standing for no folder chosen.
    static QDir undefinedDir();
    static QString spellFilePath(const QString &name);
    static QString abbreviationFilePath(const QString &name);
    // "" first (no dictionary), then the dictionaries of the "dic" folder;
    // empty without that folder.
    static QStringList spellDictionaryNames();
    // 0 done, -55 done but the times were not copied, -1 the source cannot
    // be opened, -2 the target cannot be opened, -100 the copy failed.
    static int copyFile(QFile &source, QFile &target);

signals:
    void nextSecondSignal();

public slots:
    void nextSecond();
    // A message of a later start; handled half a second later, with every
    // message that came meanwhile, in order.
    void myMessageReceived(const QStringList &arguments);
    void myMessageReceived();
    void gotoHome();
    void gotoEnd();
    void gotoPageUp();
    void gotoPageDown();
    void menuToggleAction();
    void syslogShow();
    void syslogHide();

protected:
    void customEvent(QEvent *event) override;

private:
    void loadTranslators(QString languageName);
    bool loadQtTranslator(const QString &folder, const QString &localeName);
    void readStoredValues();
    void reportStartupErrors();
    void createSystemLog();
    void handleMessage(const QStringList &arguments);
    ApplicationWindow *openWindow(const QString &fileName, int loadFlags);
    ApplicationWindow *openStartFile(const QString &fileName);
    ApplicationWindow *openEmptyWindow();
    QStringList lastFilesToReopen() const;
    ApplicationWindow *windowOf(const QWidget *widget) const;
    void forgetWindow(const QObject *widget);
    void postNavigationKey(int key);

    QTimer m_timer;
    QDir m_releaseFolder;
    QLocale m_locale;
    QList<QStringList> m_pendingMessages;
    QTimer m_messageTimer;
    std::unique_ptr<Settings> m_settings;
    QList<ApplicationWindow *> m_windowList;
    // Every window made, closed ones too: they are deleted with the application.
    QList<QPointer<QWidget>> m_madeWindows;
    QHash<const QObject *, ApplicationWindow *> m_windowOfWidget;
    QPointer<SingleInstance> m_singleInstance;
    bool m_initialised = false;
    bool m_started = false;
    LogDialog *m_syslog = nullptr;
    int m_syslogLineCount = 0;
    QDateTime m_lastSyslogTime;
    QString m_startupErrors;
    int m_languageIndex = 0;
    int m_loadLastCount = 0;
    double m_faceRateCoef = 1.0;
    int m_recentsCount = 10;
    int m_recentsMaxCount = RecentFileList::storedMaximum;
    RecentFileList m_recents;
    AppStateRecord m_appState;
    int m_newLanguageIndex = 0;
    QTranslator m_qtTranslator;
    QTranslator m_appTranslator;
    bool m_showAdvicesPending = false;
    std::unique_ptr<AdvicesDialog> m_advicesDialog;
    std::unique_ptr<UpdateDlg> m_updateDialog;
    bool m_firstStart = true;
    mutable QFont m_faceFont;
    std::unique_ptr<FindLightDialog> m_lightFindDialog;
    FindDialog::Paras m_findParas;
    StringList m_findHistory;
    StringList m_replaceHistory;
    // Each window's find dialog; the dialog goes with its window.
    struct FindDialogPair
    {
        QPointer<QWidget> window;
        QPointer<FindDialog> dialog;
    };
    QList<FindDialogPair> m_findDialogs;
    QIcon m_applicationIcon;
    // The portable settings store reads and writes "settings.qmr" through it.
    std::unique_ptr<LocalSettingsDataFile> m_localSettingsFile;
};

// The running application object, or null before it exists and after it is gone.
QMRApplication *qmrApp();

// "proxy=" in any case begins a proxy argument of the command line.
bool isProxyArgument(const QString &argument);
// Sets the download proxy; a malformed one is reported with its password masked.
void applyProxyArgument(const QString &argument);
// The stored "LoadLast" and "Recents" within the ranges the settings page offers.
int storedLoadLastCount(const QVariant &stored);
int storedRecentsCount(const QVariant &stored);
// A start file as an absolute path, so that the window, its side files and
// its backups do not depend on the folder the program was started in.
QString absoluteStartPath(const QString &fileName);
// The reader's flags for a start file: a file without the suffix ".qmr" is read as any text.
int startLoadFlags(const QString &fileName);
// The order in which "Close all" closes the windows, given for each window
// the place of its file in the recent-file list (newest first; -1 when it is
// not there): windows without a place below maxCount first, in window order,
// then the others from the oldest recent file to the newest, so that the
// closes, each moving its file to the front, leave the list as it was.
QList<int> closingOrder(const QList<int> &recentIndexes, int maxCount);
