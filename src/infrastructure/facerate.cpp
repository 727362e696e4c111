#include "applicationservices.h"

#include "myregistry.h"

#include <QFontMetrics>
#include <QGuiApplication>

double computeFaceRate()
{
    const double stored = MyRegistry().value(QStringLiteral("FaceRateCoef"), 0).toDouble();
    if (stored != 0)
        return stored;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 1.0;
    return fontFaceRate(QGuiApplication::font());
}

double fontFaceRate(const QFont &font)
{
    const int unit = QFontMetrics(font).height() * 8 / 13;
    return unit > 0 ? unit / 8.0 : 1.0;
}
