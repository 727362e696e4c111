/*
 * Scales the margins and spacing of box layouts by a rate taken from the application services, or
 * computed when there are none.
 */
#include "qmyboxlayout.h"

#include "applicationservices.h"

namespace {

// At a scale of 1.5 the margin is 7.5, cut to 7, and the spacing 4.5, cut to 4.
const double marginUnit = 5.0;
const double spacingUnit = 3.0;

template<typename Layout>
void applyScaledMetrics(Layout *layout, bool noMargins)
{
    // noMargins affects the margins only; the spacing is still scaled.
    const int margin = layoutMargin(noMargins);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(layoutSpacing());
}

} // namespace

double interfaceScale()
{
    if (const ApplicationServices *services = applicationServices())
        return services->faceRate();
    return computeFaceRate();
}

int layoutMargin(bool noMargins)
{
    return noMargins ? 0 : static_cast<int>(marginUnit * interfaceScale());
}

int layoutSpacing()
{
    return static_cast<int>(spacingUnit * interfaceScale());
}

QMyHBoxLayout::QMyHBoxLayout(bool noMargins)
{
    applyScaledMetrics(this, noMargins);
}

QMyVBoxLayout::QMyVBoxLayout(bool noMargins)
{
    applyScaledMetrics(this, noMargins);
}

QMyHBoxLayout *tightRow(std::initializer_list<QWidget *> widgets)
{
    // The row is returned without a parent: the caller has to install it in a widget or another
    // layout.
    auto *row = new QMyHBoxLayout(true);
    for (QWidget *widget : widgets)
        row->addWidget(widget);
    return row;
}
