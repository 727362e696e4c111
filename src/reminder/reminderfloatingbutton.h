#pragma once

// The small frameless window that announces due reminder tasks with the
// number of new log lines on it. A click, Enter, Return or Escape closes it
// and opens the log; a drag of more than 20 pixels moves it instead.

#include "dialog.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QEvent;
class QHideEvent;
class QKeyEvent;
class QLabel;
class QObject;
class QShowEvent;

class ReminderFloatingButton : public Dialog
{
    Q_OBJECT
public:
    // Made with the window that is active at that moment as parent.
    explicit ReminderFloatingButton(QWidget *parent);
    ~ReminderFloatingButton() override;

    // Keeps the top-left corner.
    void setSize(int width, int height);

    int count() const { return m_count; }
    QLabel *countLabel() const { return m_countLabel; }
    QWidget *parentWindow() const { return m_parentWindow; }

    // The buttons now shown, so that a main window's Escape can close them all.
    static QList<ReminderFloatingButton *> shownButtons();

signals:
    void pressed(int count);

public slots:
    void gotoLog();
    void activate(int count);
    void activate();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_mayBePushButton = false;
    QRect m_pressGeometry;
    QPoint m_anchor;
    QPointer<QWidget> m_parentWindow;
    QPointer<QWidget> m_activatedWindow;
    QLabel *m_countLabel = nullptr;
    int m_count = 0;
};
