/*
 * Carries a dialog's position from hideEvent to the next showEvent, and deletes the dialog at once
 * or leaves a mark for its owner to act on.
 */
#include "dialog.h"

#include <QHideEvent>
#include <QShowEvent>

Dialog::Dialog(QWidget *parent, const char *objectName, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(objectName ? QString::fromLatin1(objectName) : QString());
    setModal(modal);
}

bool Dialog::deleteIfPossible()
{
    // After a true result the object is gone, so it must have been made with new.
    if (!isVisible()) {
        delete this;
        return true;
    }
    // It may be inside its own exec.
    if (isModal()) {
        m_deletePending = true;
        return false;
    }
    close();
    if (!isVisible()) {
        delete this;
        return true;
    }
    m_deletePending = true;
    return false;
}

bool Dialog::event(QEvent *event)
{
    QWidget::event(event);
    return true;
}

void Dialog::customEvent(QEvent *)
{
}

void Dialog::showEvent(QShowEvent *event)
{
    if (!m_lastPosition.isNull())
        move(m_lastPosition);
    QDialog::showEvent(event);
}

void Dialog::hideEvent(QHideEvent *event)
{
    // The frame's corner, because move counts the window frame too; the corner of geometry() would
    // shift the dialog at each showing.
    m_lastPosition = frameGeometry().topLeft();
    QWidget::hideEvent(event);
}
