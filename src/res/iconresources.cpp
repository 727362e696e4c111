/*
 * Registers the compiled-in icons on the first call only.
 */
#include "iconresources.h"

#include <QtGlobal>

void initIconResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Q_INIT_RESOURCE(icons);
}
