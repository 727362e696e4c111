/*
 * Fills a dialog with one plain text editor obtained from the editor services and watches that
 * editor's events to close on Escape. The constructor installs the dialog's filter before the
 * parent's, because Qt asks the filter installed last first.
 */
#include "editordialog.h"

#include "editorservices.h"
#include "plaintexteditbase.h"
#include "qmyboxlayout.h"

#include <QKeyEvent>

EditorDialog::EditorDialog(QWidget *parent, bool modal, Qt::WindowFlags flags)
    : Dialog(parent, nullptr, modal, flags)
    , m_editor(editorServices()->createPlainTextEdit(this, "editBox"))
{
    auto *layout = new QMyVBoxLayout;
    layout->addWidget(m_editor);
    setLayout(layout);
    m_editor->setFocus();
    m_editor->installEventFilter(this);
    // After this dialog, so that the owner sees the editor's events first.
    installEditorEventFilter(parent);
}

void EditorDialog::setLineWrap(bool wrap)
{
    m_editor->setLineWrap(wrap);
}

void EditorDialog::setReadOnly(bool readOnly)
{
    m_editor->setReadOnly(readOnly);
}

void EditorDialog::installEditorEventFilter(QObject *filter)
{
    // A dialog without a parent passes null here.
    if (filter)
        m_editor->installEventFilter(filter);
}

bool EditorDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the key from the editor. An earlier filter that consumes Escape keeps
    // the dialog open, as this code is then not reached.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
