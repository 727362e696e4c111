/*
 * Lists the commands of the settings dialog with their titles, contexts and preset keys, and
 * registers them in one call. The dialog and its pages refer to a command by its name and context,
 * so renaming a row means changing its callers too. Alt+S appears twice, once for the Keys page
 * and once for the Main page, which works because their contexts differ. Rows under kacSettings
 * belong to the dialog as a whole, and no page's key repeats one of theirs.
 */
#include "settingsdialogkeyactions.h"

#include "keyaction.h"

#include <QtGlobal>

namespace {

// Each page has a context of its own, so that one key can serve two pages.
const KeyActionRow settingsDialogRows[] = {
    {"SettingsReturnToFactory", QT_TRANSLATE_NOOP("SettingsDialog", "Return Factory settings"), kacSettings,
     kagSettingsDialog, "Ctrl+Alt+F"},
    {"SettingsReturnToDefault", QT_TRANSLATE_NOOP("SettingsDialog", "Return Default settings"), kacSettings,
     kagSettingsDialog, "Ctrl+Alt+D"},
    {"SettingsSaveDifferences", QT_TRANSLATE_NOOP("SettingsDialog", "Save differences from default to file"),
     kacSettings, kagSettingsDialog, "Alt+1"},
    {"SettingsSaveAllToFile", QT_TRANSLATE_NOOP("SettingsDialog", "Save all settings to file"), kacSettings,
     kagSettingsDialog, "Alt+2"},
    {"SettingsSaveAllAsDefault", QT_TRANSLATE_NOOP("SettingsDialog", "Save all as default. No change file"),
     kacSettings, kagSettingsDialog, "Alt+3"},
    {"SettingsSelectFile", QT_TRANSLATE_NOOP("SettingsDialog", "Select file"), kacSettingsReminder,
     kagSettingsDialog, "Alt+F"},
    {"SettingsTest", QT_TRANSLATE_NOOP("SettingsDialog", "Test command"), kacSettingsReminder, kagSettingsDialog,
     "Alt+T"},
    {"SettingsSetKeySequences", QT_TRANSLATE_NOOP("SettingsDialog", "Set key sequences"), kacSettingsKeys,
     kagSettingsDialog, "Alt+S"},
    {"SettingsResetKeySequences", QT_TRANSLATE_NOOP("SettingsDialog", "Reset key sequences to factory value"),
     kacSettingsKeys, kagSettingsDialog, "Alt+R"},
    {"SettingsTableOfSymbols", QT_TRANSLATE_NOOP("SettingsDialog", "Table of symbols"), kacSettingsMain,
     kagSettingsDialog, "Alt+S"},
    {"SettingsSetCharacterSet", QT_TRANSLATE_NOOP("SettingsDialog", "Set data character set for current document"),
     kacSettingsMain, kagSettingsDialog, "Alt+C"},
    {"SettingsSelectFont", QT_TRANSLATE_NOOP("SettingsDialog", "Select font"), kacSettingsFonts, kagSettingsDialog,
     "Alt+Shift+F"},
    {"SettingsSelectDirectory", QT_TRANSLATE_NOOP("SettingsDialog", "Select directory"), kacSettingsBackup,
     kagSettingsDialog, "Alt+D"},
};

} // namespace

// Belongs before the first SettingsDialog is built, since its constructor creates actions by these
// names.
void registerSettingsDialogKeyActions()
{
    // The first argument is the same translation context the titles are marked with above; keep
    // the two equal.
    registerKeyActionRows("SettingsDialog", settingsDialogRows);
}
