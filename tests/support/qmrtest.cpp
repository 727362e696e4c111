#include "qmrtest.h"

#include "myregistry.h"

#include <QDesktopServices>
#include <QDir>
#include <QSettings>

#include <cstdlib>
#include <unistd.h>

namespace QmrTest {

namespace {
Environment *currentEnvironment = nullptr;
// Global because the exit handler is a plain function pointer and its lambda can capture nothing.
QString processHome;
}

void ScriptedPresenter::showMessage(const QString &title, const QString &text, int kind, QWidget *)
{
    ShownBox box;
    box.title = title;
    box.text = text;
    box.kind = kind;
    boxes.append(box);
    // Stays index for index with boxes: if two lines were logged before the first box, entry 0 is
    // 2.
    logLengthAtBox.append(env().services.syslog.size());
}

bool ScriptedPresenter::askYesNo(const QString &title, const QString &text, QWidget *)
{
    ShownBox box;
    box.title = title;
    box.text = text;
    box.kind = -1;
    boxes.append(box);
    logLengthAtBox.append(env().services.syslog.size());
    return yesNoAnswers.isEmpty() ? false : yesNoAnswers.dequeue();
}

int ScriptedPresenter::askChoice(const QString &title, const QString &text, const QString &detailedText,
                                 const QStringList &buttons, int defaultIndex, int escapeIndex, QWidget *)
{
    ShownBox box;
    box.title = title;
    box.text = text;
    box.kind = -2;
    box.buttons = buttons;
    box.detailedText = detailedText;
    box.defaultIndex = defaultIndex;
    box.escapeIndex = escapeIndex;
    boxes.append(box);
    logLengthAtBox.append(env().services.syslog.size());
    // The queued answer is returned as it stands, without a check against the number of buttons.
    return choiceAnswers.isEmpty() ? escapeIndex : choiceAnswers.dequeue();
}

QString FakeApplicationServices::messageContext(const QWidget *widget) const
{
    return defaultMessageContext(widget);
}

void FakeApplicationServices::syslogAppend(const QString &line)
{
    syslog.append(line);
}

UrlCatcher::UrlCatcher(const QStringList &schemes)
    : m_schemes(schemes)
{
    // Qt calls the handler by its name as a string, so open must remain an invokable slot.
    for (const QString &scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlCatcher::~UrlCatcher()
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlCatcher::open(const QUrl &url)
{
    opened.append(url);
}

Environment::Environment()
{
    currentEnvironment = this;
    setMessagePresenter(&presenter);
    setApplicationServices(&services);
    ::setApplicationFolder(applicationFolder());
    resetSettings();
}

Environment::~Environment()
{
    // The members outlive this body, so the global pointers are cleared while presenter and
    // services still exist.
    resetSettingsStorage();
    setApplicationServices(nullptr);
    setMessagePresenter(nullptr);
    currentEnvironment = nullptr;
}

void Environment::resetSettings()
{
    // A new number gives a new folder, settings1, then settings2, so values written before a reset
    // are not found again.
    ++m_settingsGeneration;
    QDir().mkpath(settingsFolder());
    // The path only affects QSettings objects created later, so it is set before the store is
    // chosen anew.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder());
    resetSettingsStorage();
    presetSettingsStorage(StorageMode::System);
}

void Environment::clearRecords()
{
    presenter.boxes.clear();
    presenter.logLengthAtBox.clear();
    presenter.yesNoAnswers.clear();
    presenter.choiceAnswers.clear();
    services.syslog.clear();
}

QString Environment::settingsFolder() const
{
    return m_dir.path() + QStringLiteral("/settings%1").arg(m_settingsGeneration);
}

QString Environment::applicationFolder() const
{
    const QString folder = m_dir.path() + QStringLiteral("/app");
    QDir().mkpath(folder);
    return folder;
}

QString Environment::tempPath(const QString &name) const
{
    return m_dir.path() + QLatin1Char('/') + name;
}

Environment &env()
{
    Q_ASSERT(currentEnvironment);
    return *currentEnvironment;
}

void prepareProcess()
{
    // A home of our own, so that no test reads or writes the user's settings.
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty())
        base = "/tmp";
    QByteArray home = base + "/qmrtest-XXXXXX";
    // mkdtemp overwrites the six X in place, so home holds the real folder name from here on.
    if (!mkdtemp(home.data()))
        std::abort();
    processHome = QString::fromLocal8Bit(home);
    const QByteArray runtime = home + "/runtime";
    QDir().mkpath(QString::fromLocal8Bit(runtime));
    QFile::setPermissions(QString::fromLocal8Bit(runtime),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_CACHE_HOME", home + "/cache");
    qputenv("XDG_RUNTIME_DIR", runtime);
    // Later temporary folders, such as the one an Environment holds, then lie inside the home and
    // go with it at exit.
    qputenv("TMPDIR", home);
    // A platform already chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::atexit([] { QDir(processHome).removeRecursively(); });
}

} // namespace QmrTest
