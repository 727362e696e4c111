/*
 * Builds the program's events and asks for settings through them. A setting question carries a
 * pointer to the asker's variable, and whoever handles the event answers by writing through it
 * with setValue.
 */
#include "userevent.h"

#include <QCoreApplication>
#include <QWidget>

UserEvent::UserEvent()
    : QEvent(programEventType)
{
}

UserEvent::~UserEvent() = default;

ActivateEvent::ActivateEvent(QWidget *widget)
    : m_widget(widget)
{
}

ActivateEvent::~ActivateEvent() = default;

QWidget *ActivateEvent::widget() const
{
    return m_widget.data();
}

CloseAllEvent::CloseAllEvent()
    : QEvent(programEventType)
{
}

CloseAllEvent::~CloseAllEvent() = default;

cet_SETTING_EVENT::cet_SETTING_EVENT(int settingId)
    : m_settingId(settingId)
{
}

cet_SETTING_EVENT::~cet_SETTING_EVENT() = default;

int cet_SETTING_EVENT::settingId() const
{
    return m_settingId;
}

cet_DIGITS_SETTING_EVENT::cet_DIGITS_SETTING_EVENT(int settingId, int *answer)
    : cet_SETTING_EVENT(settingId)
    , m_answer(answer)
{
}

void cet_DIGITS_SETTING_EVENT::setValue(int value)
{
    if (m_answer)
        *m_answer = value;
}

void *cet_DIGITS_SETTING_EVENT::valuePointer() const
{
    return m_answer;
}

int askIntSetting(QObject *asker, int settingId, int defaultValue)
{
    int answer = defaultValue;
    if (!asker)
        return answer;
    // Both the event and the answer live on this stack frame. That works because sendEvent returns
    // only after handling; a posted event would outlive them.
    cet_DIGITS_SETTING_EVENT question(settingId, &answer);
    QCoreApplication::sendEvent(asker, &question);
    return answer;
}
