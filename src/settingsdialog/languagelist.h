#pragma once

// The items of the language list of the Main settings page: "system", then
// "native", then every language Qt knows, each marked with whether Qt's own
// translation ("qt_") and the program's ("QMR_") are installed for it. The
// item's index is the language number the application takes. Built once per
// process: the installed translations do not change while the program runs.

#include <QStringList>

// Where the translations are looked for: the application's "tr" folder, and
// for Qt's own also the folder Qt installs its translations in.
QString programTranslationFolder();
QStringList qtTranslationFolders();

const QStringList &languageListItems();

// The same list built anew, for a test that installs translations first.
QStringList buildLanguageListItems();
