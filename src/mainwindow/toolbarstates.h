#pragma once

// The saved places of the toolbars, brought into one consistent order before
// they are written and before a window places its toolbars: every state gets
// an area, a line and a position; states of toolbars that were shown are
// placed from their geometry, beside those that kept a place.

#include "qmrtoolbar.h"

#include <QList>

void arrangeToolBarStates(QList<ToolBarState> &states);
