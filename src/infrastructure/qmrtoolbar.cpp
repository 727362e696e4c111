/*
 * Records the actions, separators and widgets given to it, so that rewidth can add up the widths
 * of the widgets behind them and size the stretch widget. It also carries a placement:
 * restoreState only stores it, and saveState hands it back as long as the toolbar has not been
 * shown, and reports the live orientation and geometry afterwards.
 */
#include "qmrtoolbar.h"

#include <QAction>
#include <QShowEvent>

QMRToolBar::QMRToolBar(const QString &title, QWidget *parent)
    : QToolBar(title, parent)
{
}

void QMRToolBar::addAction(QAction *action)
{
    QToolBar::addAction(action);
    m_ownActions.append(action);
}

void QMRToolBar::addActions(const QList<QAction *> &actions)
{
    for (QAction *action : actions)
        addAction(action);
}

QAction *QMRToolBar::addSeparator()
{
    QAction *separator = QToolBar::addSeparator();
    m_ownActions.append(separator);
    return separator;
}

QAction *QMRToolBar::insertSeparator(QAction *before)
{
    QAction *separator = QToolBar::insertSeparator(before);
    m_ownActions.append(separator);
    return separator;
}

QAction *QMRToolBar::addWidget(QWidget *widget, bool stretch)
{
    QAction *action = QToolBar::addWidget(widget);
    m_ownActions.append(action);
    // The last widget added with stretch wins; an earlier one then counts among the others.
    if (stretch)
        m_stretchWidget = widget;
    return action;
}

QAction *QMRToolBar::insertWidget(QAction *before, QWidget *widget)
{
    QAction *action = QToolBar::insertWidget(before, widget);
    m_ownActions.append(action);
    return action;
}

void QMRToolBar::rewidth(int width)
{
    if (!m_stretchWidget)
        return;
    int others = 0;
    for (const QPointer<QAction> &action : qAsConst(m_ownActions)) {
        // An action deleted meanwhile reads as null and adds no width.
        QWidget *widget = action ? widgetForAction(action) : nullptr;
        if (widget && widget != m_stretchWidget)
            others += widget->width();
    }
    // With a width of 500, others taking 380 and a minimum width of 150, the maximum becomes 150,
    // not 120.
    m_stretchWidget->setMaximumWidth(qMax(width - others, m_stretchWidget->minimumWidth()));
}

void QMRToolBar::showEvent(QShowEvent *event)
{
    // Stays true when the toolbar is hidden again, so saveState goes on reporting the live
    // geometry.
    m_shown = true;
    QToolBar::showEvent(event);
}

void QMRToolBar::restoreState(const ToolBarState &state)
{
    m_area = state.area;
    m_line = state.line;
    m_position = state.position;
}

void QMRToolBar::saveState(ToolBarState &state) const
{
    // Once shown, area, line and position in state stay as the caller passed them.
    if (m_shown) {
        state.orientation = orientation();
        state.geometry = geometry();
    } else {
        // Never placed by the user in this run: keep the placement it was restored with.
        state.area = m_area;
        state.line = m_line;
        state.position = m_position;
    }
    state.visible = isVisible() ? 1 : 0;
    state.objectName = objectName();
}
