#pragma once

// A main window as the application object drives it. The main window class
// implements it; the application makes its windows through the factory the
// program installs, so that it never depends on how a window is built.

#include "applicationservices.h"

#include <QString>
#include <Qt>

#include <functional>

class Settings;
class QWidget;

class ApplicationWindow : public MainWindowHost
{
public:
    ~ApplicationWindow() override;

    // The window itself; the application deletes it at the end of the run.
    virtual QWidget *widget() = 0;
    // Shows the window; its first show loads the start file it was made with.
    virtual void showWindow() = 0;
    // Called every second, for every window in creation order.
    virtual void nextSecond() = 0;
    // The face changed: icons and sizes are made again.
    virtual void updateActionIcons() = 0;
    // The window's own settings; null for a window without any.
    virtual Settings *windowSettings() = 0;
    // Asks the window to close (it may ask the user); false when it stays open.
    virtual bool tryCloseWindow() = 0;
    // Switches the window between maximised and normal.
    virtual void menuToggle() = 0;
};

// Makes a main window for a start file (empty for a new document) with the
// reader's load flags; the window is not shown yet.
using MainWindowFactory = std::function<ApplicationWindow *(const QString &fileName, int loadFlags,
                                                            QWidget *parent, const char *objectName,
                                                            Qt::WindowFlags flags)>;
