#pragma once

// How the reminder rings: one call per ring with the resolved sound file.
// The program plays it with Qt Multimedia; tests install a player that counts.

#include <QString>

class ReminderSoundPlayer
{
public:
    virtual ~ReminderSoundPlayer();
    // Starts playing and returns at once; path names an existing file.
    virtual void play(const QString &path) = 0;
};

// The installed player; the Qt Multimedia one when none is installed. Never null.
ReminderSoundPlayer *reminderSoundPlayer();
// The player stays owned by the caller; null restores the Qt Multimedia one.
void setReminderSoundPlayer(ReminderSoundPlayer *player);
