/*
 * Gives the window interface's destructor its one out-of-line definition.
 */
#include "applicationwindow.h"

ApplicationWindow::~ApplicationWindow() = default;
