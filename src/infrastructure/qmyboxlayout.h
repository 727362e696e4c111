#pragma once

// Box layouts whose margins and spacing follow the interface scale. The scale
// is read when a layout is made; later changes leave existing layouts alone.

#include <QBoxLayout>

#include <initializer_list>

// The interface scale of the running application (1.0 for a 13-pixel line),
// measured from the font when no application services are installed.
double interfaceScale();

// 0 with noMargins, else 5 pixels times the scale, truncated.
int layoutMargin(bool noMargins);
// 3 pixels times the scale, truncated.
int layoutSpacing();

class QMyHBoxLayout : public QHBoxLayout
{
public:
    explicit QMyHBoxLayout(bool noMargins = false);
};

class QMyVBoxLayout : public QVBoxLayout
{
public:
    explicit QMyVBoxLayout(bool noMargins = false);
};

// A row without margins holding the widgets side by side.
QMyHBoxLayout *tightRow(std::initializer_list<QWidget *> widgets);
