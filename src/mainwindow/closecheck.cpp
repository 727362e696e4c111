#include "closecheck.h"

#include "diagnostics.h"
#include "savemessages.h"
#include "sidefiles.h"

CloseCheckHost::~CloseCheckHost() = default;

CloseCheck::CloseCheck(CloseCheckHost &host, SideFiles &sideFiles)
    : m_host(host)
    , m_sideFiles(sideFiles)
{
}

bool CloseCheck::canCloseDocument()
{
    // Refused silently, like a close during an autosave: the user can close
    // again once the operation has ended.
    if (m_host.isBusyForClose())
        return false;
    m_host.saveToolBars();
    m_host.rememberRecentFile();
    if (!m_sideFiles.gate().beginClosing())
        return false;
    if (!m_host.finishRename())
        return refuse();
    m_host.storeEditedText();
    if (!m_host.closeLeafWindows())
        return refuse();
    if (m_host.isTimingRunning()) {
        if (!askQuestion(SaveMessages::windowText("Timing is currently worked. It will be stopped. Continue close "
                                                  "document?"),
                         m_host.closeWindow()))
            return refuse();
        m_host.stopTiming();
    }
    if (!m_host.settleChanges())
        return refuse();
    // Once more: a save under a new name changed what the record holds.
    m_host.rememberRecentFile();
    m_host.hideFindDialog();
    m_sideFiles.removeAtClose(true);
    // The closing flag stays: no autosave starts any more.
    return true;
}

void CloseCheck::closeForSessionEnd()
{
    m_sideFiles.gate().beginClosing();
    m_host.saveToolBars();
    m_host.rememberRecentFile();
    m_host.finishRename();
    m_host.storeEditedText();
    // Its last line belongs to the document that is kept.
    if (m_host.isTimingRunning())
        m_host.stopTiming();
    if (m_host.modifiedState() != 0)
        m_sideFiles.saveForSessionEnd();
    else
        m_sideFiles.removeAtClose(false);
    m_host.dropLeafWindows();
    m_host.hideFindDialog();
}

bool CloseCheck::refuse()
{
    m_sideFiles.gate().cancelClosing();
    return false;
}
