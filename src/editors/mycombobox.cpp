/*
 * Merges two signals of the combo into userSelectItem(), with m_activatedOnce choosing which one
 * speaks: hasActivated() for the first pick, hasCurrentTextChanged() from then on.
 */
#include "mycombobox.h"

#include "qmr.h"

#include <QKeyEvent>

MyComboBox::MyComboBox(QWidget *parent)
    : QComboBox(parent)
{
    connectAssert(bool(connect(this, &QComboBox::textActivated, this, &MyComboBox::hasActivated)), 0,
                  "MyComboBox activated");
    connectAssert(bool(connect(this, &QComboBox::currentTextChanged, this, &MyComboBox::hasCurrentTextChanged)), 0,
                  "MyComboBox currentTextChanged");
}

void MyComboBox::hasActivated()
{
    // Qt changes the text before it reports the activation, so the first pick passes
    // hasCurrentTextChanged() silently and is sent from here; a later pick that changed the text
    // was already sent there.
    if (m_activatedOnce)
        return;
    m_activatedOnce = true;
    emit userSelectItem(currentIndex());
}

void MyComboBox::hasCurrentTextChanged()
{
    if (m_activatedOnce)
        emit userSelectItem(currentIndex());
}

void MyComboBox::setCurrentTextExt(const QString &text)
{
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        setCurrentIndex(index);
    else
        setCurrentText(text);
}

void MyComboBox::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        setCurrentIndex(currentIndex());
        emit returnPressed();
    }
    QComboBox::keyReleaseEvent(event);
}
