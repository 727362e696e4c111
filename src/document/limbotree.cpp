#include "limbotree.h"

#include "action.h"
#include "diagnostics.h"
#include "documenthost.h"
#include "quilldata.h"
#include "quillitem.h"

#include <QPointer>

namespace {

// Deleted with the host object at the end of the application, too.
QPointer<QuillData> limbo;
int openSeries = 0;
bool sweepPending = false;
bool dropPending = false;

bool isReleased(const QuillItem *item)
{
    return item->getInt(QuillItem::colCursorPosition) == -1 && !item->isBranchHeld();
}

void sweepNow()
{
    QuillData *tree = limbo;
    QuillItem *root = tree ? tree->root() : nullptr;
    if (!root)
        return;
    for (QuillItem *theme = root->firstChild(); theme;) {
        QuillItem *next = theme->nextSibling();
        // Deleted directly: a released theme belongs to no document any more,
        // so there is no one to ask and no registry to tell.
        if (isReleased(theme))
            tree->destroyBranch(theme);
        theme = next;
    }
}

} // namespace

QuillData *existingLimboTree()
{
    return limbo;
}

void initLimboTree()
{
    assertReport(limbo.isNull(), 14002, QStringLiteral("initTree"));
    if (limbo)
        return;
    auto *tree = new QuillData(nullptr, documentHostObject(), nullptr);
    tree->setSystemThemesEnabled(false);
    limbo = tree;
}

QuillData *getLimboTree()
{
    if (!limbo)
        initLimboTree();
    return limbo;
}

bool isInLimboTree(const QuillItem *item)
{
    return item && limbo && limbo->root() && item->parent() == limbo->root();
}

void sweepLimboTree()
{
    if (!limbo)
        return;
    if (openSeries > 0) {
        sweepPending = true;
        return;
    }
    sweepPending = false;
    sweepNow();
}

void noteSeriesOpened()
{
    ++openSeries;
}

void noteSeriesClosed()
{
    if (openSeries > 0)
        --openSeries;
    if (openSeries > 0)
        return;
    if (dropPending) {
        dropPending = false;
        if (Action::liveCount() == 0) {
            dropLimboTree();
            return;
        }
    }
    if (sweepPending)
        sweepLimboTree();
}

int openSeriesCount()
{
    return openSeries;
}

void releaseTheme(QuillItem *item)
{
    // Themes under the limbo root have no other use of their cursor position.
    if (isInLimboTree(item))
        item->setIntUR(QuillItem::colCursorPosition, -1);
}

void dropLimboTree()
{
    QuillData *tree = limbo;
    if (!tree)
        return;
    // Like a sweep, this waits for the operation that runs to end.
    if (openSeries > 0) {
        dropPending = true;
        sweepPending = true;
        return;
    }
    dropPending = false;
    // No action is left, so nothing can point at a theme in the tree.
    if (tree->root() && tree->root()->firstChild())
        sweepNow();
    assertReport(!tree->root() || !tree->root()->firstChild(), 14001, QStringLiteral("Action"));
    limbo = nullptr;
    sweepPending = false;
    delete tree;
}
