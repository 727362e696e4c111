#pragma once

// What the theme table needs of the main window it belongs to: the settings
// dialog lives in a layer above the editors, so the main window implements
// this and the table finds it as its owner.

class TableSettingsHost
{
public:
    virtual ~TableSettingsHost();
    // Makes the window's settings dialog when it has none yet, shows it on
    // its table headers page, and stores and applies the pages when it is
    // accepted; true when it was accepted.
    virtual bool execTableHeaderSettings() = 0;
};
