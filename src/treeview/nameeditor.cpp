#include "nameeditor.h"

#include "textutils.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Keys that would move the tree: the box keeps them.
bool isKeptKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

bool isReturnKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

NameEditor::NameEditor(QWidget *parent)
    : RealyLineEdit(parent)
{
}

void NameEditor::clearEditFlags()
{
    m_contextMenuOpening = false;
    m_finishing = false;
}

void NameEditor::setText(const QString &text)
{
    setProgrammaticText(text);
}

void NameEditor::finishEdit(bool accepted)
{
    if (m_finishing)
        return;
    m_finishing = true;
    if (!isHidden()) {
        if (accepted) {
            QString name = scrubControlChars(text());
            lineBreaksToBlanks(name);
            emit accept(name);
        } else {
            emit reject();
        }
        hide();
    }
    m_finishing = false;
}

bool NameEditor::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // A tree command bound to one of the box's own keys must not fire while a name is typed.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (isKeptKey(key) || isReturnKey(key) || key == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool press = event->type() == QEvent::KeyPress;
        if (isKeptKey(key))
            return true;
        if (press && key == Qt::Key_Escape) {
            finishEdit(false);
            return true;
        }
        if (isReturnKey(key)) {
            if (press)
                finishEdit(true);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            m_contextMenuOpening = true;
        break;
    case QEvent::FocusOut:
        // The context menu opens on the press on X11 and on the release
        // elsewhere; either way it takes the focus as a popup, and some
        // platforms make the open menu the active window too.
        if (m_contextMenuOpening || static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason
            || QApplication::activePopupWidget()) {
            m_contextMenuOpening = false;
            return false;
        }
        finishEdit(true);
        return true;
    default:
        break;
    }
    RealyLineEdit::event(event);
    return true;
}
