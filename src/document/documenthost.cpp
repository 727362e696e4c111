#include "documenthost.h"

#include <QCoreApplication>
#include <QObject>

namespace {

QObject *host = nullptr;

void deleteHost()
{
    QObject *dying = host;
    host = nullptr;
    delete dying;
}

} // namespace

QObject *documentHostObject()
{
    if (!host) {
        host = new QObject;
        host->setObjectName(QStringLiteral("documentHost"));
        // Runs in the application object's destructor, after the main windows went.
        qAddPostRoutine(deleteHost);
    }
    return host;
}
