// A first start of the program for the tests of later starts: the real
// start-up, with main windows that write what they were opened on to the file
// named by QMR_HOST_LOG, and message boxes written there instead of shown.

#include "applicationwindow.h"
#include "diagnostics.h"
#include "filedownloader.h"
#include "hostlog.h"
#include "qmrapplication.h"
#include "startup.h"

#include <QFile>
#include <QMainWindow>
#include <QNetworkProxy>
#include <QTimer>

namespace {

using HostLog::writeLine;

QString proxyState()
{
    const QNetworkProxy proxy = FileDownloader::downloadProxy();
    if (proxy.hostName().isEmpty())
        return QStringLiteral("none");
    return QStringLiteral("%1:%2 user=%3 password=%4")
        .arg(proxy.hostName())
        .arg(proxy.port())
        .arg(proxy.user(), proxy.password().isEmpty() ? QStringLiteral("none") : QStringLiteral("given"));
}

class RecordingWindow : public QMainWindow, public ApplicationWindow
{
public:
    RecordingWindow(const QString &fileName, int loadFlags, const char *objectName, Qt::WindowFlags flags)
        : QMainWindow(nullptr, flags)
        , m_fileName(fileName)
        , m_loadFlags(loadFlags)
    {
        setObjectName(QString::fromLatin1(objectName));
    }

    QString dataFilePath() const override { return m_fileName; }
    QWidget *widget() override { return this; }
    void showWindow() override
    {
        writeLine(QStringLiteral("window %1 flags=%2 file=%3 proxy=%4")
                      .arg(objectName())
                      .arg(m_loadFlags)
                      .arg(m_fileName, proxyState()));
        show();
        // Said once the event loop runs, so that a test's later starts never
        // wait for the rest of the start-up.
        QTimer::singleShot(0, [] {
            QFile ready(qEnvironmentVariable("QMR_HOST_LOG") + QStringLiteral(".ready"));
            ready.open(QIODevice::WriteOnly);
        });
    }
    void nextSecond() override {}
    void updateActionIcons() override {}
    Settings *windowSettings() override { return nullptr; }
    bool tryCloseWindow() override { return close(); }
    void menuToggle() override {}

private:
    QString m_fileName;
    int m_loadFlags;
};

} // namespace

int main(int argc, char **argv)
{
    static HostLog::RecordingPresenter presenter;
    setMessagePresenter(&presenter);
    QMRApplication::setMainWindowFactory(
        [](const QString &fileName, int loadFlags, QWidget *, const char *objectName, Qt::WindowFlags flags) {
            return new RecordingWindow(fileName, loadFlags, objectName, flags);
        });
    return runProgram(argc, argv);
}
