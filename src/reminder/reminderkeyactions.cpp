/*
 * Holds the table of the task editor's key commands, each with a translatable title and a key
 * sequence, and hands it to the shared key action registry under the editor's translation context.
 */
#include "reminderkeyactions.h"

#include "keyaction.h"

#include <QtGlobal>

namespace {

const KeyActionRow reminderTaskRows[] = {
    {"ReminderTaskUp", QT_TRANSLATE_NOOP("NewReminderTaskDlg", "Move Reminder task up"), kacReminder, kagReminder,
     "Ctrl+Up"},
    {"ReminderTaskDown", QT_TRANSLATE_NOOP("NewReminderTaskDlg", "Move Reminder task down"), kacReminder,
     kagReminder, "Ctrl+Down"},
    {"ReminderTaskComment", QT_TRANSLATE_NOOP("NewReminderTaskDlg", "Comment Reminder task"), kacReminder,
     kagReminder, "/"},
};

} // namespace

void registerReminderTaskKeyActions()
{
    registerKeyActionRows("NewReminderTaskDlg", reminderTaskRows);
}
