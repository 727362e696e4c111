/*
 * Paints the notice red in all three colour groups, so that losing focus or being disabled leaves
 * it red; auto-fill makes the background show.
 */
#include "autosavedialog.h"

#include <QPalette>

AutosaveDialog::AutosaveDialog(QWidget *parent)
    : QLabel(tr("Autosaving"), parent)
{
    setFixedSize(90, 40);
    QPalette colours = palette();
    const QBrush red(QColor(200, 0, 0), Qt::SolidPattern);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setBrush(group, backgroundRole(), red);
    setPalette(colours);
    setAutoFillBackground(true);
}
