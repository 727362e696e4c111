#pragma once

#include "dialog.h"

class PlainTextEditBase;

// A dialog that only shows a text in a plain editor: Escape in the editor
// closes it. The parent watches the editor's events too, before the dialog.
class EditorDialog : public Dialog
{
    Q_OBJECT
public:
    EditorDialog(QWidget *parent, bool modal, Qt::WindowFlags flags);

    void setLineWrap(bool wrap);
    void setReadOnly(bool readOnly);
    void installEditorEventFilter(QObject *filter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    PlainTextEditBase *editor() const { return m_editor; }

private:
    PlainTextEditBase *m_editor;
};
