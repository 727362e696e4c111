#pragma once

// The widget style, the interface language and the program icon, with the
// small storage keys that belong to them.

#include <QString>
#include <QStringList>

class QFont;
class QIcon;

// "MainStyle": the style name applied at start ("default" leaves Qt's own).
QString mainStyle();
void setMainStyle(const QString &name);
QStringList styleNames();
// "default" keeps the style; "WindowsVistaMod" (any case) the branch-drawing
// variant; another name the factory's style of that name when it has one.
void applyMainStyle(const QString &name);

// The longest line of the branch-as-code text ("MainCppLineMaxSize").
int mainCppLineMaxSize();

// 0 is "system" (the system's language), 1 "native" (no translation), other
// values Qt's language numbers; an unknown name gives 0.
int languageIndexFromName(const QString &name);
QString languageNameFromIndex(int index);
extern const char systemLanguageName[];
extern const char nativeLanguageName[];

// Makes the font the application font and stores it as the default of the
// system font; windows refresh their face once it changed.
void applySystemFont(const QFont &font);

// The program icon at every scale, made once per run.
QIcon applicationIcon();
QIcon makeApplicationIcon();
