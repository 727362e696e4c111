/*
 * Finds a main window's document services by its run-time type, without registration.
 */
#include "documentwindow.h"

#include <QWidget>

DocumentWindow::~DocumentWindow() = default;

DocumentWindow *documentWindowOf(QWidget *mainWindow)
{
    // A cross-cast between unrelated bases, so QWidget must be a complete type here; a null window
    // gives null.
    return dynamic_cast<DocumentWindow *>(mainWindow);
}
