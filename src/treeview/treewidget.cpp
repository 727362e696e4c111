#include "treewidget.h"

#include "keyaction.h"
#include "qmr.h"
#include "qmraction.h"
#include "treekeyactions.h"

namespace {

const char expandCommand[] = "ExpandTheme";

} // namespace

TreeWidget::TreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    // A tree made before the commands are registered (the settings file's
    // invisible tree at start-up) goes without the command.
    if (!findKeyAction(QLatin1String(expandCommand), kacBaseTree))
        return;
    QmrAction *action = createAction(this, QLatin1String(expandCommand), kacBaseTree);
    action->setText(tr("Expand"));
    action->setStatusTip(tr("Expand current theme"));
    connectAssert(bool(connect(action, &QAction::triggered, this, &TreeWidget::cmdExpand)), 18070,
                  "TreeWidget::TreeWidget");
    addAction(action);
    m_expandAction = action;
}

TreeWidget::~TreeWidget()
{
    deleteWidgetActions(this);
}

void TreeWidget::registerKeyActions()
{
    registerTreeWidgetKeyActions();
}

void TreeWidget::cmdExpand()
{
    if (QTreeWidgetItem *item = currentItem())
        item->setExpanded(true);
}
