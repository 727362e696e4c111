#pragma once

// The key commands of the settings dialog and its pages, registered once at
// start-up.

void registerSettingsDialogKeyActions();
