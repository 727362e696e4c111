#pragma once

#include <QDialog>
#include <QPoint>

class QEvent;
class QHideEvent;
class QShowEvent;

// The base of every dialog of the program. It returns to where it was last
// hidden, and can be deleted by its owner even while it may be running.
class Dialog : public QDialog
{
    Q_OBJECT
public:
    Dialog(QWidget *parent, const char *objectName, bool modal, Qt::WindowFlags flags = Qt::WindowFlags());

    // Deletes the dialog when nothing can still be using it and returns true.
    // A visible modal dialog, or one that refuses to close, is only marked as
    // delete-pending (false): its owner asks again after exec returns.
    bool deleteIfPossible();
    bool isDeletePending() const { return m_deletePending; }

protected:
    // Always handled, whatever the widget handling says.
    bool event(QEvent *event) override;
    void customEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPoint m_lastPosition;
    bool m_deletePending = false;
};
