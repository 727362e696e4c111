#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QToolBar>

class QAction;
class QShowEvent;

// The placement of one toolbar as the main window keeps it. A blank state
// leaves everything to the toolbar: area 15 (any), no line, no position.
struct ToolBarState
{
    QString objectName;
    int area = 15;
    int line = -1;
    int position = -1;
    int visible = -1;       // 1 shown, 0 hidden, -1 leave as it is
    QRect geometry;
    int orientation = -1;   // Qt::Orientation
};

// A toolbar that records what it was given, so that its stretch widget can
// take the width the others leave, and that remembers the placement it was
// restored with until it is shown.
class QMRToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit QMRToolBar(const QString &title, QWidget *parent = nullptr);

    using QToolBar::addAction;
    // These record only when called through a QMRToolBar: QWidget's are not virtual.
    void addAction(QAction *action);
    void addActions(const QList<QAction *> &actions);
    QAction *addSeparator();
    QAction *insertSeparator(QAction *before);
    QAction *addWidget(QWidget *widget, bool stretch = false);
    QAction *insertWidget(QAction *before, QWidget *widget);

    void restoreState(const ToolBarState &state);
    void saveState(ToolBarState &state) const;

    int restoredArea() const { return m_area; }
    int restoredLine() const { return m_line; }
    int restoredPosition() const { return m_position; }

public slots:
    // Gives the stretch widget what the other widgets leave of width, never
    // less than its minimum width.
    void rewidth(int width);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
    int m_area = 15;
    int m_line = -1;
    int m_position = -1;
    // Guarded: a widget of the toolbar may be deleted while the toolbar lives on.
    QPointer<QWidget> m_stretchWidget;
    QList<QPointer<QAction>> m_ownActions;
};
