#include "remindersound.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

class EffectPlayer : public ReminderSoundPlayer
{
public:
    void play(const QString &path) override
    {
        // Made on first use, so that a program that never rings opens no
        // audio device, and owned by the application, which it must not outlive.
        if (!m_effect)
            m_effect = new QSoundEffect(QCoreApplication::instance());
        const QUrl source = QUrl::fromLocalFile(path);
        if (m_effect->source() != source)
            m_effect->setSource(source);
        m_effect->play();
    }

private:
    QPointer<QSoundEffect> m_effect;
};

EffectPlayer effectPlayer;
ReminderSoundPlayer *installedPlayer = nullptr;

} // namespace

ReminderSoundPlayer::~ReminderSoundPlayer() = default;

ReminderSoundPlayer *reminderSoundPlayer()
{
    return installedPlayer ? installedPlayer : &effectPlayer;
}

void setReminderSoundPlayer(ReminderSoundPlayer *player)
{
    installedPlayer = player;
}
