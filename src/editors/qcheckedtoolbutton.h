#pragma once

// A tool button with a two-state flag of its owner's: the owner flips it and
// picks the icon that shows it.

#include <QToolButton>

class QCheckedToolButton : public QToolButton
{
public:
    QCheckedToolButton() = default;

    bool checkedState = false;
};
