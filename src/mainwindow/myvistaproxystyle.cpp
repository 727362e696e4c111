#include "myvistaproxystyle.h"

#include <QStyleFactory>

namespace {
// There is no "windowsvista" style on Linux: the proxy then stands over the
// desktop's own style, which is what the variant was meant to keep.
const char baseStyleName[] = "windowsvista";
const char classicStyleName[] = "windows";
}

MyVistaProxyStyle::MyVistaProxyStyle()
    : QProxyStyle(QStyleFactory::create(QLatin1String(baseStyleName)))
    , m_classic(QStyleFactory::create(QLatin1String(classicStyleName)))
{
}

MyVistaProxyStyle::~MyVistaProxyStyle() = default;

void MyVistaProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                      const QWidget *widget) const
{
    if (element == PE_IndicatorBranch && m_classic) {
        m_classic->drawPrimitive(element, option, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
