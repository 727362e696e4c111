#include "qmrapplication.h"

#include "myregistry.h"

namespace {
QMRApplication *runningApplication = nullptr;
}

QMRApplication::QMRApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setOrganizationName(QString::fromLatin1(registryOrganization));
    setApplicationName(QString::fromLatin1(registryApplication));
    runningApplication = this;
    setApplicationServices(this);
}

QMRApplication::~QMRApplication()
{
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

QMRApplication *qmrApp()
{
    return runningApplication;
}
