#pragma once

// The program's own events. All of them carry the type QEvent::User; a
// receiver tells them apart by class (dynamic_cast), never by the number.
// Posted events belong to Qt's queue once posted; a setting question lives on
// the asker's stack while it is sent.

#include <QEvent>
#include <QPointer>

class QObject;
class QWidget;

// The one type number every program event carries.
constexpr QEvent::Type programEventType = QEvent::User;

class UserEvent : public QEvent
{
public:
    UserEvent();
    ~UserEvent() override;
};

// Gives the focus back to the window the user worked in; posted with low priority.
class ActivateEvent : public UserEvent
{
public:
    explicit ActivateEvent(QWidget *widget);
    ~ActivateEvent() override;

    // Null when none was given, and when the window went away while the event waited.
    QWidget *widget() const;

private:
    QPointer<QWidget> m_widget;
};

// Closes every main window. Not a UserEvent, though of the same type number.
class CloseAllEvent : public QEvent
{
public:
    CloseAllEvent();
    ~CloseAllEvent() override;
};

class cet_UPDATE_FACE : public UserEvent
{
};

class cet_ON_SHOW : public UserEvent
{
};

class cet_ON_NORMAL : public UserEvent
{
};

class cet_FIND_DIALOG_EVENT : public UserEvent
{
};

class cet_CORRECT_SHOW_DESCRIPTION : public UserEvent
{
};

class cet_ENSURE_VISIBLE : public UserEvent
{
};

// A question for a setting value, asked by a widget that holds no Settings
// pointer. The answer goes into the asker's storage; without an answer the
// storage keeps the default the asker put there.
class cet_SETTING_EVENT : public UserEvent
{
public:
    explicit cet_SETTING_EVENT(int settingId);
    ~cet_SETTING_EVENT() override;

    virtual void setValue(int value) = 0;
    virtual void *valuePointer() const = 0;
    virtual int settingId() const;

private:
    int m_settingId;
};

class cet_DIGITS_SETTING_EVENT : public cet_SETTING_EVENT
{
public:
    // answer may be null: then the question is asked but nothing is stored.
    cet_DIGITS_SETTING_EVENT(int settingId, int *answer);

    void setValue(int value) override;
    void *valuePointer() const override;

private:
    int *m_answer;
};

// Asks for an int setting: the default goes into the answer first, then the
// question is sent at once to the asker itself, where the filter of the main
// window it lives in answers it. The default comes back when nobody answers.
int askIntSetting(QObject *asker, int settingId, int defaultValue = 0);
