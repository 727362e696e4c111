/*
 * Turns the seconds left into a number of at most two digits and draws it on the delay picture.
 */
#include "delayicon.h"

#include "iconfaces.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

namespace {

const int maxIconNumber = 99;

} // namespace

int delayIconNumber(int secondsLeft)
{
    if (secondsLeft <= 0)
        return 0;
    if (secondsLeft <= 60)
        return secondsLeft;
    // Rounds up: 61 to 120 seconds give 2, and 121 give 3. From 5881 seconds on the result stays
    // 99.
    return qMin((secondsLeft - 1) / 60 + 1, maxIconNumber);
}

QPixmap delayIconPixmap(int secondsLeft)
{
    QPixmap picture = createPixmap(QStringLiteral(":/ReminderDelay"), 1.0, 16, 16);
    if (picture.isNull())
        return picture;
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setFont(QApplication::font());
    // The painter counts in logical units, so the pixel size is divided by the ratio.
    const QRect whole(QPoint(0, 0), picture.size() / picture.devicePixelRatio());
    painter.drawText(whole, Qt::AlignCenter, QString::number(delayIconNumber(secondsLeft)));
    return picture;
}
