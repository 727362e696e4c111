#pragma once

// The key commands of the reminder's task editor, registered once at start-up.

void registerReminderTaskKeyActions();
