#pragma once

// The theme icons of the tree: 39 pixmaps built from 13 base pictures and two
// overlays (mark, link), one set for the whole program. A row remembers the
// type of the icon it shows, so that setting an unchanged icon costs nothing
// and a rebuilt set reaches every row on its next refresh.

#include <QSize>

class ColorLinkListViewItem;
class QFont;
class QPixmap;

// The icon types 0..38 and "no icon".
constexpr int themeIconCount = 39;
constexpr int noThemeIcon = -1;
// What pixmapType gives for a row whose icon is of no current type.
constexpr int unknownThemeIcon = 255;

// What the icon of a theme depends on.
struct ThemeIconFacts
{
    int markLinkNumber = 0;    // > 0 mark, < 0 link, 0 ordinary
    bool trash = false;        // the theme (for a link: its mark) is the Trash
    bool coded = false;        // its mark is the root of an encrypted branch
    bool closed = false;       // ... whose text is still enciphered
    int kind = 1;              // the text kind of its mark
    bool blank = false;        // the text is empty or only blanks
};

// The icon type for these facts (never noThemeIcon).
int themeIconType(const ThemeIconFacts &facts);

// (Re)builds the 39 pixmaps for the font; the first build arranges for them to
// be freed before the application object goes.
void createThemePixmaps(const QFont &font);
void freeThemePixmaps();
bool themePixmapsExist();
// Counts the builds, so that rows know whether their icon is of the current set.
int themePixmapGeneration();
// Null for a type outside 0..38 or before the first build.
const QPixmap *themePixmap(int type);
// The pixmap of a text kind (the low four bits of a type-and-flags word);
// null, with a report, for any other kind.
const QPixmap *getPixmapByType(int typeFlags);
bool pixmapsEqual(const QPixmap &a, const QPixmap &b);

// width ceil(8 x rate), height ceil(12 x rate), rate the font's face rate.
QSize iconSizeForFont(const QFont &font);
// The font's face rate divided by the interface scale.
double fontFaceRatio(const QFont &font);

// A type of -1 empties the row's icon; 0..38 sets that pixmap; any other
// value is reported and changes nothing.
void setPixmapUR(ColorLinkListViewItem *row, int type);
// The type of the row's icon; unknownThemeIcon when it is not of the current set.
int pixmapType(const ColorLinkListViewItem *row);
void setPixmapIfChanged(ColorLinkListViewItem *row, int type);
