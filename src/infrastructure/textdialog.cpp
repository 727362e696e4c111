/*
 * Fills the inherited dialog's editor with one text and sizes it for the interface scale.
 */
#include "textdialog.h"

#include "plaintexteditbase.h"
#include "qmyboxlayout.h"

namespace {
// Sizes for a scale of 1: at 1.5 the editor is at least 225 by 150.
const double minimumEditorWidth = 150.0;
const double minimumEditorHeight = 100.0;
}

TextDialog::TextDialog(const QString &title, const QString &text, bool modal, QWidget *parent,
                       Qt::WindowFlags flags)
    : EditorDialog(parent, modal, flags)
{
    setWindowTitle(title);
    const double scale = interfaceScale();
    editor()->setMinimumSize(qRound(minimumEditorWidth * scale), qRound(minimumEditorHeight * scale));
    editor()->setText(text, false);
    editor()->setReadOnly(true);
    editor()->setLineWrap(true);
}
