/*
 * Stacks the toolbar above the editor with no spacing between them; setLayout() makes both
 * children of the page.
 */
#include "widgetandtoolbar.h"

#include "qmyboxlayout.h"

WidgetAndToolbar::WidgetAndToolbar(QWidget *parent, QWidget *editor, QWidget *toolbar)
    : QWidget(parent)
    , m_toolbar(toolbar)
    , m_editor(editor)
{
    auto *layout = new QMyVBoxLayout(true);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(editor);
    setLayout(layout);
}
