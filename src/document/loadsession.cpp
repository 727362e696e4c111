/*
 * Claims the first Trash theme of a load, flags later claims for renaming and drops pointers to
 * destroyed themes.
 */
#include "loadsession.h"

bool LoadSession::takeTrash(QuillItem *theme)
{
    if (m_trashFound) {
        renameBits |= RenamedTrash;
        return false;
    }
    m_trashFound = true;
    m_trash = theme;
    return true;
}

void LoadSession::forget(const QuillItem *theme)
{
    for (LoadSession *session = this; session; session = session->outer) {
        session->m_destroyed.insert(theme);
        // m_trashFound stays true, so a later claim is still refused after this theme is gone.
        if (session->m_trash == theme)
            session->m_trash = nullptr;
        if (session->foundSettings == theme)
            session->foundSettings = nullptr;
        if (session->foundReminder == theme)
            session->foundReminder = nullptr;
    }
}

void LoadSession::watchDestroyed()
{
    m_destroyed.clear();
}
