/*
 * Holds the process-wide pointer to the installed services and the folder override, and finds the
 * main window a widget lives in. The services pointer is not owned: whoever installs an object
 * must install null before destroying it.
 */
#include "applicationservices.h"

#include "findlightdialog.h"

#include <QCoreApplication>
#include <QWidget>

namespace {
ApplicationServices *installedServices = nullptr;
QString folderOverride;
}

ApplicationServices::ApplicationServices() = default;
ApplicationServices::~ApplicationServices() = default;

FindLightDialog *ApplicationServices::mainFindLightDialog()
{
    if (!m_findLightDialog) {
        m_findLightDialog = std::make_unique<FindLightDialog>();
    } else {
        QObject::disconnect(m_findLightDialog.get(), &FindLightDialog::find, nullptr, nullptr);
        QObject::disconnect(m_findLightDialog.get(), &FindLightDialog::replace, nullptr, nullptr);
    }
    return m_findLightDialog.get();
}
MainWindowHost::~MainWindowHost() = default;

ApplicationServices *applicationServices()
{
    return installedServices;
}

void setApplicationServices(ApplicationServices *services)
{
    installedServices = services;
}

MainWindowHost *parentQuillhall(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        // MainWindowHost is no QWidget, so only a dynamic_cast can tell whether an ancestor also
        // implements it.
        if (auto *host = dynamic_cast<MainWindowHost *>(w))
            return host;
    }
    return nullptr;
}

QString defaultMessageContext(const QWidget *widget)
{
    if (!widget)
        return QString();
    QString context = widget->objectName() + QStringLiteral(" - ");
    // The widget itself may be the main window, and parentQuillhall() starts one level above it.
    // Without any host the context ends after " - ".
    const MainWindowHost *host = dynamic_cast<const MainWindowHost *>(widget);
    if (!host)
        host = parentQuillhall(widget);
    if (host)
        context += host->dataFilePath();
    return context;
}

QString applicationFolder()
{
    if (!folderOverride.isEmpty())
        return folderOverride;
    return QCoreApplication::applicationDirPath();
}

void setApplicationFolder(const QString &folder)
{
    // An empty folder removes the override and brings back the executable's folder.
    folderOverride = folder;
}
