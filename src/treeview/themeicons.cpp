/*
 * Keeps one shared set of theme pixmaps and decides which of them a tree row shows. themeIconType
 * turns the facts about a theme into an index, and createThemePixmaps fills the set in that same
 * order from the recipe table. setPixmapUR gives a row its pixmap and records the type with the
 * set's generation; pixmapType compares that record with the present generation, so
 * setPixmapIfChanged skips rows that are up to date. Until the set is built, themePixmap gives
 * null and rows get an empty icon.
 */
#include "themeicons.h"

#include "applicationservices.h"
#include "colorlinklistviewitem.h"
#include "iconfaces.h"
#include "qmr.h"
#include "quillitem.h"
#include "textutils.h"

#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <array>
#include <cmath>

namespace {

enum Overlay { NoOverlay, MarkOverlay, LinkOverlay };

struct IconRecipe
{
    const char *base;
    Overlay overlay;
};

// Indexed by icon type. Each group of three is base, mark, link, except the
// blank plain group, which is base, link, mark.
const IconRecipe recipes[themeIconCount] = {
    {":/PlainTheme", NoOverlay},          {":/PlainTheme", MarkOverlay},
    {":/PlainTheme", LinkOverlay},        {":/SettingsTheme", NoOverlay},
    {":/SettingsTheme", MarkOverlay},     {":/SettingsTheme", LinkOverlay},
    {":/ReminderTheme", NoOverlay},       {":/ReminderTheme", MarkOverlay},
    {":/ReminderTheme", LinkOverlay},     {":/TrashTheme", NoOverlay},
    {":/TrashTheme", MarkOverlay},        {":/TrashTheme", LinkOverlay},
    {":/CodedTheme", NoOverlay},          {":/CodedTheme", MarkOverlay},
    {":/CodedTheme", LinkOverlay},        {":/CodedVisibleTheme", NoOverlay},
    {":/CodedVisibleTheme", MarkOverlay}, {":/CodedVisibleTheme", LinkOverlay},
    {":/PlainThemeEmpty", NoOverlay},     {":/PlainThemeEmpty", LinkOverlay},
    {":/PlainThemeEmpty", MarkOverlay},   {":/RichTheme", NoOverlay},
    {":/RichTheme", MarkOverlay},         {":/RichTheme", LinkOverlay},
    {":/HtmlTheme", NoOverlay},           {":/HtmlTheme", MarkOverlay},
    {":/HtmlTheme", LinkOverlay},         {":/TableTheme", NoOverlay},
    {":/TableTheme", MarkOverlay},        {":/TableTheme", LinkOverlay},
    {":/RichThemeEmpty", NoOverlay},      {":/RichThemeEmpty", MarkOverlay},
    {":/RichThemeEmpty", LinkOverlay},    {":/HtmlThemeEmpty", NoOverlay},
    {":/HtmlThemeEmpty", MarkOverlay},    {":/HtmlThemeEmpty", LinkOverlay},
    {":/TableThemeEmpty", NoOverlay},     {":/TableThemeEmpty", MarkOverlay},
    {":/TableThemeEmpty", LinkOverlay},
};

// The first type of each group.
enum GroupStart {
    // Each start is three times the group's place in recipes, for example 9 for the trash group in
    // place 3. Inserting a group there shifts every later start.
    PlainGroup = 0,
    TrashGroup = 9,
    ClosedCodedGroup = 12,
    OpenCodedGroup = 15,
    BlankPlainGroup = 18,
    RichGroup = 21,
    HtmlGroup = 24,
    TableGroup = 27,
    BlankRichGroup = 30,
    BlankHtmlGroup = 33,
    BlankTableGroup = 36
};

// The pictures are drawn for a cell of this size at scale 1.
const int pictureWidth = 8;
const int pictureHeight = 12;

struct PixmapSet
{
    std::array<QPixmap, themeIconCount> pixmaps;
    bool built = false;
    int generation = 0;
    bool freedAtExit = false;
};

PixmapSet &pixmapSet()
{
    // The set is made on first use and lives until the program ends, after the application object.
    // That is why freeThemePixmaps has to empty it earlier.
    static PixmapSet set;
    return set;
}

} // namespace

int themeIconType(const ThemeIconFacts &facts)
{
    const int n = facts.markLinkNumber;
    // Within a group: ordinary, mark, link.
    const int step = n > 0 ? 1 : n < 0 ? 2 : 0;
    // The order of the tests is the precedence: trash wins over coded, and coded over the text
    // kind. A link to the trash gives 9 + 2 = 11 even if its mark is coded.
    if (facts.trash)
        return TrashGroup + step;
    if (facts.coded)
        return (facts.closed ? ClosedCodedGroup : OpenCodedGroup) + step;
    // A blank HTML theme that is a mark gives 33 + 1 = 34. A blank plain one gives 18 + 2 = 20,
    // because its group has the other order.
    switch (facts.kind) {
    case TextHtml:
        return (facts.blank ? BlankHtmlGroup : HtmlGroup) + step;
    case TextTable:
        return (facts.blank ? BlankTableGroup : TableGroup) + step;
    case TextRich:
        return (facts.blank ? BlankRichGroup : RichGroup) + step;
    default:
        if (!facts.blank)
            return PlainGroup + step;
        // This group has its link before its mark.
        return BlankPlainGroup + (n > 0 ? 2 : n < 0 ? 1 : 0);
    }
}

void createThemePixmaps(const QFont &font)
{
    PixmapSet &set = pixmapSet();
    const double rate = fontFaceRatio(font);
    const QPixmap linkPixmap = createPixmap(QStringLiteral(":/LinkTheme"), rate, pictureWidth, pictureHeight);
    const QPixmap markPixmap = createPixmap(QStringLiteral(":/MarkTheme"), rate, pictureWidth, pictureHeight);
    // Two null pixmaps have equal cache keys, so the check reports when both overlays are null.
    assertReport(!pixmapsEqual(linkPixmap, markPixmap), 0, QStringLiteral("linkp,markp"));
    const QImage linkImage = linkPixmap.toImage();
    const QImage markImage = markPixmap.toImage();
    QPixmap base;
    const char *baseName = nullptr;
    for (int type = 0; type < themeIconCount; ++type) {
        const IconRecipe &recipe = recipes[type];
        // A base picture is made again only when the name changes, which gives 13 calls instead of
        // 39. This relies on recipes keeping equal names next to each other.
        if (!baseName || qstrcmp(baseName, recipe.base) != 0) {
            baseName = recipe.base;
            base = createPixmap(QLatin1String(recipe.base), rate, pictureWidth, pictureHeight);
        }
        // The copy has its own pixels and cache key, so the overlay stays out of the base that the
        // next recipes of the group use.
        QPixmap pixmap = base.copy();
        if (recipe.overlay != NoOverlay && !pixmap.isNull())
            drawImageAt(&pixmap, recipe.overlay == MarkOverlay ? markImage : linkImage, 0, 0);
        set.pixmaps[type] = pixmap;
    }
    assertReport(!pixmapsEqual(set.pixmaps[TrashGroup + 1], set.pixmaps[TrashGroup + 2]), 0, QStringLiteral("trash"));
    set.built = true;
    // Raising the number makes the records of rows with older pixmaps out of date, without
    // visiting those rows.
    ++set.generation;
    // Pixmaps must go while the application object still exists.
    if (!set.freedAtExit) {
        // The flag keeps a later rebuild from registering the routine again.
        set.freedAtExit = true;
        qAddPostRoutine(freeThemePixmaps);
    }
}

void freeThemePixmaps()
{
    PixmapSet &set = pixmapSet();
    if (!set.built)
        return;
    for (QPixmap &pixmap : set.pixmaps)
        pixmap = QPixmap();
    // The generation is left alone, so the next build still gets a number no row has recorded.
    set.built = false;
}

bool themePixmapsExist()
{
    return pixmapSet().built;
}

int themePixmapGeneration()
{
    return pixmapSet().generation;
}

const QPixmap *themePixmap(int type)
{
    // The pointer leads into the shared set: a rebuild changes the pixmap behind it, and freeing
    // empties it. Callers that need it longer should copy the pixmap.
    PixmapSet &set = pixmapSet();
    if (!set.built || type < 0 || type >= themeIconCount)
        return nullptr;
    return &set.pixmaps[size_t(type)];
}

const QPixmap *getPixmapByType(int typeFlags)
{
    switch (typeFlags & textTypeMask) {
    case TextPlain:
        return themePixmap(PlainGroup);
    case TextRich:
        return themePixmap(RichGroup);
    case TextHtml:
        return themePixmap(HtmlGroup);
    case TextTable:
        return themePixmap(TableGroup);
    default:
        assertReport(false, 24018, QStringLiteral("getPixmapByType"));
        return nullptr;
    }
}

bool pixmapsEqual(const QPixmap &a, const QPixmap &b)
{
    // Equal keys mean shared pixmap data, not equal looks; two separately made pixmaps of one
    // picture count as different.
    return a.cacheKey() == b.cacheKey();
}

namespace {

// A font too small to have a face unit counts as the unit itself.
double usableFaceRate(const QFont &font)
{
    const double rate = fontFaceRate(font);
    return rate > 0 ? rate : 1.0;
}

} // namespace

QSize iconSizeForFont(const QFont &font)
{
    const double rate = usableFaceRate(font);
    // Rounding up keeps the picture from being cut: a rate of 1.3 gives 10.4 by 15.6 and so a size
    // of 11 by 16.
    return QSize(int(std::ceil(pictureWidth * rate)), int(std::ceil(pictureHeight * rate)));
}

double fontFaceRatio(const QFont &font)
{
    const ApplicationServices *services = applicationServices();
    const double scale = services ? services->faceRate() : computeFaceRate();
    // A font rate of 1.5 at an interface scale of 1.25 gives 1.2. A scale of zero or less is left
    // out of the division.
    return scale > 0 ? usableFaceRate(font) / scale : usableFaceRate(font);
}

void setPixmapUR(ColorLinkListViewItem *row, int type)
{
    if (!row)
        return;
    if (type == noThemeIcon) {
        row->setIcon(0, QIcon());
        row->setIconRecord(noThemeIcon, themePixmapGeneration());
        return;
    }
    const QPixmap *pixmap = themePixmap(type);
    if (type < 0 || type >= themeIconCount) {
        assertReport(false, 24001, QStringLiteral("setPixmapUR"));
        return;
    }
    // Before the first build the row gets an empty icon but keeps its type. The build raises the
    // generation, so the next setPixmapIfChanged fills the icon in.
    row->setIcon(0, pixmap ? QIcon(*pixmap) : QIcon());
    row->setIconRecord(type, themePixmapGeneration());
}

int pixmapType(const ColorLinkListViewItem *row)
{
    if (!row)
        return unknownThemeIcon;
    const int type = row->iconTypeRecord();
    // An empty icon does not depend on the pixmaps, so it stays current whatever the generation.
    if (type == noThemeIcon)
        return noThemeIcon;
    return row->iconGenerationRecord() == themePixmapGeneration() ? type : unknownThemeIcon;
}

void setPixmapIfChanged(ColorLinkListViewItem *row, int type)
{
    // After a rebuild pixmapType gives 255, which differs from the types 0 to 38, so the icon is
    // set again even if the type is the same.
    if (row && pixmapType(row) != type)
        setPixmapUR(row, type);
}
