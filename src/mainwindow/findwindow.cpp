/*
 * Defines the two interfaces' virtual destructors out of line, both defaulted.
 */
#include "findwindow.h"

FindTextPane::~FindTextPane() = default;

FindWindow::~FindWindow() = default;
