#pragma once

// The safety host program (safetyhost.cpp) run as a separate process, with a
// home, a data folder and a runtime folder of its own under a folder of the
// test: what it prints, what it logs, and how it ends.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <csignal>

namespace SafetyTest {

class HostProcess
{
public:
    // How long a start of the host may take, also in a sanitizer build.
    static const int startTimeoutMs = 60000;

    explicit HostProcess(const QString &folder)
        : m_folder(folder)
    {
        QDir().mkpath(home());
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~HostProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QString home() const { return m_folder + QStringLiteral("/home"); }
    QString dataHome() const { return home() + QStringLiteral("/data"); }
    QString runtime() const { return m_folder + QStringLiteral("/run"); }
    QString logPath() const { return m_folder + QStringLiteral("/host.log"); }

    // mode: QMR_SAFETY_MODE, empty for the real start-up.
    void start(const QByteArray &mode, const QStringList &arguments, const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("TMPDIR"), home());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QMR_HOST_LOG"), logPath());
        env.remove(QStringLiteral("QMR_SAFETY_MODE"));
        if (!mode.isEmpty())
            env.insert(QStringLiteral("QMR_SAFETY_MODE"), QString::fromLatin1(mode));
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        output.clear();
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_folder);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(QMR_SAFETY_HOST), arguments);
    }

    // The first line the host printed that starts with the prefix; empty
    // when the host ended or did not print it in time.
    QByteArray waitForLine(const QByteArray &prefix, int timeoutMs = startTimeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            output += process.readAllStandardOutput();
            for (const QByteArray &line : output.split('\n')) {
                if (line.startsWith(prefix) && output.contains(line + '\n'))
                    return line;
            }
            if (process.state() == QProcess::NotRunning || waited.elapsed() > timeoutMs)
                return QByteArray();
            process.waitForReadyRead(100);
        }
    }

    // The first line of the host log that starts with the prefix, waited for.
    QString waitForLogLine(const QString &prefix, int timeoutMs = startTimeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            for (const QString &line : logLines()) {
                if (line.startsWith(prefix))
                    return line;
            }
            if (process.state() == QProcess::NotRunning || waited.elapsed() > timeoutMs)
                return QString();
            process.waitForFinished(50);
        }
    }

    QStringList logLines() const
    {
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void signal(int signalNumber) { ::kill(pid_t(process.processId()), signalNumber); }

    // Everything printed until the end.
    QByteArray finishedOutput()
    {
        process.waitForFinished();
        output += process.readAllStandardOutput();
        return output;
    }

    QProcess process;
    QByteArray output;

private:
    QString m_folder;
};

} // namespace SafetyTest
