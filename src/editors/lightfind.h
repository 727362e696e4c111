#pragma once

// The light find and replace of the text editors: the search of the
// application's light find dialog in an editor's text.

#include "findlightdialog.h"
#include "qmr.h"

#include <QObject>
#include <QPointer>
#include <QTextCursor>
#include <QWidget>

class QString;

// Selects the next occurrence of wanted after the cursor's position, the
// cursor ending behind it: text is the plain text of the cursor's document,
// the search case-sensitive and without a wrap to the start. False, with the
// cursor unchanged, when there is none.
bool selectNextOccurrence(QTextCursor &cursor, const QString &text, const QString &wanted);

// The light find of one editor. Edit has the public slots lightFindNext()
// and lightReplaceCurrent(), which the dialog's find() and replace() reach,
// and textCursor() (which shows a waiting text first), setTextCursor(),
// toPlainText(), selectedText() and replaceSelection().
template <typename Edit>
class LightFinder
{
public:
    // The check codes of the dialog's connections: the two for finding,
    // then the two for replacing.
    LightFinder(Edit *edit, int firstCheckCode)
        : m_edit(edit)
        , m_firstCheckCode(firstCheckCode)
    {
    }

    void open(bool replaceMode)
    {
        FindLightDialog *dialog = mainFindLightDialog();
        m_dialog = dialog;
        if (!dialog)
            return;
        const int code = m_firstCheckCode + (replaceMode ? 2 : 0);
        connectAssert(bool(QObject::connect(dialog, &FindLightDialog::find, m_edit, &Edit::lightFindNext)), code,
                      "lightFind");
        connectAssert(bool(QObject::connect(dialog, &FindLightDialog::replace, m_edit, &Edit::lightReplaceCurrent)),
                      code + 1, "lightFind2");
        dialog->setReplaceMode(replaceMode);
        // Shown again, so that it comes up with the replace field.
        if (replaceMode)
            dialog->hide();
        dialog->show();
    }

    void findNext()
    {
        if (!m_dialog || m_dialog->findText().isEmpty()) {
            open(false);
            return;
        }
        QTextCursor cursor = m_edit->textCursor();
        const bool found = selectNextOccurrence(cursor, m_edit->toPlainText(), m_dialog->findText());
        m_edit->window()->activateWindow();
        if (found)
            m_edit->setTextCursor(cursor);
    }

    void replaceCurrent()
    {
        if (!m_dialog || !m_dialog->isReplaceMode() || m_dialog->findText().isEmpty()) {
            open(true);
            return;
        }
        m_edit->window()->activateWindow();
        if (m_edit->selectedText() == m_dialog->findText())
            m_edit->replaceSelection(m_dialog->replaceText());
        findNext();
    }

private:
    Edit *m_edit;
    int m_firstCheckCode;
    QPointer<FindLightDialog> m_dialog;
};
