#include "qmrapplication.h"

#include "editorkeyactions.h"
#include "keyaction.h"
#include "localsettingsdatafile.h"
#include "mainwindowkeyactions.h"
#include "myregistry.h"
#include "reminderkeyactions.h"
#include "settingsdialogkeyactions.h"
#include "shortcuts.h"
#include "treekeyactions.h"

namespace {
QMRApplication *runningApplication = nullptr;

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
}

QMRApplication::~QMRApplication()
{
    setLocalSettingsFile(nullptr);
    setApplicationServices(nullptr);
    runningApplication = nullptr;
}

QString QMRApplication::messageContext(const QWidget *widget) const
{
    return defaultMessageContext(widget);
}

void QMRApplication::syslogAppend(const QString &line)
{
    m_lastSyslogTime = QDateTime::currentDateTime();
    // The System log window comes with the log window; until then the line is dropped.
    Q_UNUSED(line)
}

double QMRApplication::faceRate() const
{
    return computeFaceRate();
}

void QMRApplication::initKeyActions()
{
    setComponentKeyActionRegistrations(componentKeyActionRegistrations());
    KeyAction::silentLookups = false;
    registerAllKeyActions();
    initGroupNames();
    loadShortcuts();
}

QMRApplication *qmrApp()
{
    return runningApplication;
}
