/*
 * Reads and stores the widget style name and the code line limit through MyRegistry, and applies a
 * style or a font to the running QApplication. Storing a style and applying it are separate steps:
 * setMainStyle leaves the widgets alone and applyMainStyle writes nothing. The language functions
 * map between names and numbers without touching storage.
 */
#include "interfacestyle.h"

#include "iconfaces.h"
#include "myregistry.h"
#include "myvistaproxystyle.h"
#include "qmrapplication.h"
#include "settingid.h"
#include "settings.h"
#include "textutils.h"
#include "userevent.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QStyleFactory>

const char systemLanguageName[] = "system";
const char nativeLanguageName[] = "native";

namespace {

const char mainStyleKey[] = "MainStyle";
const char defaultStyleName[] = "default";
const char vistaVariantName[] = "windowsvistamod";
const char lineMaxSizeKey[] = "MainCppLineMaxSize";
const int defaultLineMaxSize = 500;
// The language numbers the settings page offers.
const int firstLanguage = 2;
const int lastLanguage = 359;

} // namespace

QString mainStyle()
{
    return MyRegistry().value(QLatin1String(mainStyleKey), QLatin1String(defaultStyleName)).toString();
}

void setMainStyle(const QString &name)
{
    MyRegistry().setValue(QLatin1String(mainStyleKey), name);
}

QStringList styleNames()
{
    return QStyleFactory::keys();
}

void applyMainStyle(const QString &name)
{
    if (name == QLatin1String(defaultStyleName))
        return;
    if (name.compare(QLatin1String(vistaVariantName), Qt::CaseInsensitive) == 0) {
        QApplication::setStyle(new MyVistaProxyStyle);
        return;
    }
    // The factory returns null for a name it does not know, and the current style then stays.
    // QApplication takes ownership of the style it is given.
    if (QStyle *style = QStyleFactory::create(name))
        QApplication::setStyle(style);
}

int mainCppLineMaxSize()
{
    bool ok = false;
    const int size = MyRegistry().value(QLatin1String(lineMaxSizeKey), defaultLineMaxSize).toInt(&ok);
    // Stored text that is no number, such as "abc", clears ok and gives 500; "80" gives 80.
    return ok ? size : defaultLineMaxSize;
}

int languageIndexFromName(const QString &name)
{
    if (name == QLatin1String(systemLanguageName))
        return 0;
    if (name == QLatin1String(nativeLanguageName))
        return 1;
    // Names are compared exactly, case included: "german" does not match "German" and falls
    // through to 0.
    for (int language = firstLanguage; language <= lastLanguage; ++language) {
        if (QLocale::languageToString(QLocale::Language(language)) == name)
            return language;
    }
    return 0;
}

QString languageNameFromIndex(int index)
{
    if (index == 0)
        return QLatin1String(systemLanguageName);
    if (index == 1)
        return QLatin1String(nativeLanguageName);
    return QLocale::languageToString(QLocale::Language(index));
}

void applySystemFont(const QFont &font)
{
    // The fonts are compared as strings; an equal one ends here, so nothing is stored and no event
    // is posted.
    if (fontToString(font) == fontToString(QApplication::font()))
        return;
    QApplication::setFont(font);
    QMRApplication *app = qmrApp();
    if (!app)
        return;
    if (const Settings *settings = app->settings()) {
        MyRegistry().setValue(defaultsStorageKey(settings->group(sidFontSystemData), settings->key(sidFontSystemData)),
                              fontToString(font));
    }
    // Posted, not sent: it is handled from the event loop later, and the event queue deletes it.
    QCoreApplication::postEvent(app, new cet_UPDATE_FACE);
}

QIcon makeApplicationIcon()
{
    return createScaledIcon(QStringLiteral(":/Icon16!"), QStringLiteral(":/Icon24!"), QStringLiteral(":/Icon32!"),
                            QStringLiteral(":/Icon64!"));
}

QIcon applicationIcon()
{
    // Kept by the application object: pixmaps must not outlive it.
    if (QMRApplication *app = qmrApp())
        return app->applicationIcon();
    return makeApplicationIcon();
}
