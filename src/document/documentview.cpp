/*
 * Holds the destructor that lets a view be deleted through this interface.
 */
#include "documentview.h"

DocumentView::~DocumentView() = default;
