/*
 * Derives a scale factor from the font height, unless a valid nonzero coefficient is stored.
 */
#include "applicationservices.h"

#include "myregistry.h"

#include <QFontMetrics>
#include <QGuiApplication>

double fontFaceRate(const QFont &font)
{
    // Integer division rounds down to eighths: height 13 gives 1.0, height 16 gives 9 / 8 = 1.125.
    const int unit = QFontMetrics(font).height() * 8 / 13;
    return unit / 8.0;
}

// Unparsable, negative or too large values become 0, which computeFaceRate takes as "not set".
double faceRateCoefficient(const QVariant &stored)
{
    bool ok = false;
    const double coefficient = stored.toString().toDouble(&ok);
    return ok && coefficient >= 0 && coefficient <= largestFaceRateCoef ? coefficient : 0.0;
}

double computeFaceRate()
{
    const double stored = faceRateCoefficient(MyRegistry().value(QStringLiteral("FaceRateCoef"), 0));
    if (stored != 0)
        return stored;
    // Without a GUI application there is no font to measure.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 1.0;
    const double rate = fontFaceRate(QGuiApplication::font());
    return rate > 0 ? rate : 1.0;
}
