/*
 * Swaps between two 16 by 16 icons; until the first setState no icon shows and state() is false.
 */
#include "pixmapedlabel.h"

#include "iconfaces.h"

#include <QPixmap>

PixmapedLabel::PixmapedLabel()
    : QLabel(nullptr)
{
}

void PixmapedLabel::setState(bool ok)
{
    setPixmap(createPixmap(ok ? QStringLiteral(":/Correct") : QStringLiteral(":/ErrorSmall"), 1, 16, 16));
    m_state = ok;
}
