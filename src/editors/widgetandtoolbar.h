#pragma once

// The page that shows an editor under its toolbar.

#include <QPointer>
#include <QWidget>

class WidgetAndToolbar : public QWidget
{
    Q_OBJECT
public:
    // Both become children of the page.
    WidgetAndToolbar(QWidget *parent, QWidget *editor, QWidget *toolbar);

    QWidget *toolbar() const { return m_toolbar; }
    QWidget *editor() const { return m_editor; }

private:
    QPointer<QWidget> m_toolbar;
    QPointer<QWidget> m_editor;
};
