// The command that exchanges a mark with its link.

#include "quilldata.h"

#include "diagnostics.h"

void QuillData::menuExchangeMarkLink(QuillItem *theme)
{
    bool exchanged = false;
    if (getComplementForExchangeMarkLink(theme)) {
        beginEditTree();
        beginUndoSeries();
        exchanged = m_storage.exchangeMarkLink(theme, m_undoRedo);
        endUndoSeries();
        // A refused exchange changed nothing.
        endEditTree(exchanged);
    }
    if (!exchanged)
        cannotDoIt(mainWindow());
}
