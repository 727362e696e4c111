/*
 * Passes textChanged on as userTextChanged unless setProgrammaticText is running.
 */
#include "realylineedit.h"

#include "qmr.h"

RealyLineEdit::RealyLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connectAssert(bool(connect(this, &QLineEdit::textChanged, this,
                               [this](const QString &text) {
                                   if (!isProgrammaticChange())
                                       emit userTextChanged(text);
                               })),
                  0, "RealyLineEdit");
}

void RealyLineEdit::setProgrammaticText(const QString &text)
{
    // A depth, not a flag: a textChanged handler may call this again, and the guard must hold
    // until the outer call ends.
    ++m_programmaticDepth;
    QLineEdit::setText(text);
    --m_programmaticDepth;
}
