/*
 * Holds the fixed table of plug-ins and the behaviour their base class shares. createPlugins fills
 * the table once and then registers a key action for each entry; until then pluginAt returns null
 * for every index. Around a run, prepare tests the refusals and starts the wait display, and
 * finish ends it. For a dialog, createIcon or makeIconLabel stores the label in the plug-in's
 * ActionsData, and addKindMarks later paints on that stored label, so it has to come after them.
 */
#include "plugin.h"

#include "applicationservices.h"
#include "caseplugins.h"
#include "formatplugins.h"
#include "htmlplugins.h"
#include "iconfaces.h"
#include "keyaction.h"
#include "quillitem.h"
#include "sortplugins.h"
#include "textutils.h"
#include "waitprogress.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace {

// Must match the list in createPlugins: a shorter list leaves null entries at the end, a longer
// one does not compile.
constexpr int pluginCount = 14;
// The order here is the order of kindList, and so of the marks from left to right on an icon.
const int kindBits[] = {TextPlain, TextRich, TextHtml, TextTable};

std::array<std::unique_ptr<Plugin>, pluginCount> &table()
{
    static std::array<std::unique_ptr<Plugin>, pluginCount> plugins;
    return plugins;
}

// The theme icons of the resources, as the tree shows the four kinds.
QPixmap themeIconOfKind(int kind)
{
    switch (kind) {
    case TextPlain:
        return createPixmap(QStringLiteral(":/PlainTheme"));
    case TextRich:
        return createPixmap(QStringLiteral(":/RichTheme"));
    case TextHtml:
        return createPixmap(QStringLiteral(":/HtmlTheme"));
    case TextTable:
        return createPixmap(QStringLiteral(":/TableTheme"));
    default:
        return QPixmap();
    }
}

// Never null, because setKindPixmapSource puts the default back when given null; kindPixmap
// therefore calls it unchecked.
Plugin::KindPixmapSource kindPixmapSource = themeIconOfKind;

// The refusals are translated in the plug-in's own context.
QString refusal(const QObject *plugin, const char *text)
{
    return QCoreApplication::translate(plugin->metaObject()->className(), text);
}

// These texts are also the lookup keys of their translations, so rewording one here loses its
// translation.
const char refusedMultiple[] = "It don't permit MULTIPLE action";
const char refusedSelection[] = "It don't permit SELECTION action";
const char refusedNewTheme[] = "It don't permit to create new theme(s)";

} // namespace

ActionsData::~ActionsData() = default;

int allThemeKinds()
{
    return TextPlain | TextRich | TextHtml | TextTable;
}

Plugin::Plugin(const QString &objectName, const QString &iconResource)
    : m_iconResource(iconResource)
{
    setObjectName(objectName);
}

Plugin::~Plugin() = default;

ActionsData *Plugin::actionsData()
{
    return m_data ? m_data.get() : &m_defaultData;
}

const ActionsData *Plugin::actionsData() const
{
    return m_data ? m_data.get() : &m_defaultData;
}

void Plugin::describe(const QString &title, const QString &category, const QString &toolTip, const QString &keyText,
                      const QString &help)
{
    // A repeated call replaces the record: pointers to the earlier one dangle, and iconLabel
    // starts out null again.
    m_data = std::make_unique<ActionsData>();
    m_data->title = title;
    m_data->category = category;
    m_data->toolTip = toolTip;
    m_data->keyText = keyText;
    m_data->help = help;
}

bool Plugin::acceptsKind(int kindSet) const
{
    // One common bit is enough: with m_kinds 1, the set 3 gives 3 & 1 & 15 = 1 and is accepted,
    // while 2 gives 0 and is not.
    return (kindSet & m_kinds & allThemeKinds()) != 0;
}

QList<int> Plugin::kindList(int kindSet)
{
    QList<int> kinds;
    for (const int bit : kindBits) {
        if (kindSet & bit)
            kinds.append(bit);
    }
    return kinds;
}

bool Plugin::prepare(int mode, const MultipleSelection &, bool inNewTheme, QString &message, QWidget *window)
{
    // A refused run must leave before beginWait, since runPlugin does not call finish after a
    // refusal and the wait would stay open.
    if (refuses(mode, inNewTheme, message))
        return false;
    beginWait(dynamic_cast<MainWindowHost *>(window));
    return true;
}

QString Plugin::finish(QWidget *)
{
    endWait();
    return QString();
}

bool Plugin::refuses(int mode, bool inNewTheme, QString &message) const
{
    // Both other settings refuse a selection run. SelectionAndNewTheme still lets a Multiple run
    // through when inNewTheme is false. The message is written only on a refusal.
    if (m_refusal == Refusal::None)
        return false;
    if (mode == Selection)
        message = refusal(this, refusedSelection);
    else if (m_refusal == Refusal::SelectionAndMultiple && mode == Multiple)
        message = refusal(this, refusedMultiple);
    else if (m_refusal == Refusal::SelectionAndNewTheme && inNewTheme)
        message = refusal(this, refusedNewTheme);
    else
        return false;
    return true;
}

void Plugin::createIcon(QWidget *parent, int width, int height, const QString &objectName)
{
    makeIconLabel(parent, createPixmap(m_iconResource, 1.0, width, height), objectName);
}

void Plugin::makeIconLabel(QWidget *parent, const QPixmap &pixmap, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setPixmap(pixmap);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setLineWidth(1);
    label->setMidLineWidth(0);
    // A QPointer, so it turns null once the label is deleted with its parent; addKindMarks tests
    // for that.
    actionsData()->iconLabel = label;
}

void Plugin::addKindMarks()
{
    QLabel *label = actionsData()->iconLabel;
    if (!label)
        return;
    // A copy is painted, so the label shows the marks only after setPixmap below.
    QPixmap painted = label->pixmap(Qt::ReturnByValue);
    if (painted.isNull())
        return;
    int x = 0;
    for (const int kind : kindList(m_kinds)) {
        const QPixmap mark = kindPixmap(kind);
        if (mark.isNull())
            continue;
        {
            // The block ends this painter before drawImageAt gets the same pixmap, as Qt allows
            // one active painter per device.
            QPainter painter(&painted);
            painter.fillRect(x, 0, mark.width(), mark.height(), Qt::yellow);
        }
        drawImageAt(&painted, mark.toImage(), x, 0);
        x += mark.width();
    }
    label->setPixmap(painted);
}

void Plugin::setKindPixmapSource(KindPixmapSource source)
{
    kindPixmapSource = source ? source : themeIconOfKind;
}

QPixmap Plugin::kindPixmap(int kind)
{
    return kindPixmapSource(kind);
}

int pluginTableSize()
{
    return pluginCount;
}

Plugin *pluginAt(int index)
{
    if (index < 0 || index >= pluginCount)
        return nullptr;
    return table()[size_t(index)].get();
}

void createPlugins()
{
    static bool created = false;
    if (created)
        return;
    // Set before the constructors run, so a nested call returns at once.
    created = true;
    auto &plugins = table();
    // The position in this list is the index that pluginAt takes, so reordering changes which
    // plug-in an index names.
    plugins = {std::make_unique<plSimpleFormat>(),       std::make_unique<plHTMLTextToText>(),
               std::make_unique<plReturnToParagraph>(),  std::make_unique<plFormatOldText>(),
               std::make_unique<plRus_Lat>(),            std::make_unique<plChangeCase>(),
               std::make_unique<plURLs>(),               std::make_unique<plURLsTag>(),
               std::make_unique<plSimpleSort>(),         std::make_unique<plSortChild>(),
               std::make_unique<plSortChildRev>(),       std::make_unique<plHTMLtoText>(),
               std::make_unique<plHTMLTextToHTMLList>(), std::make_unique<plHTMLListToHTMLText>()};
    // Needs the filled table, because null entries are skipped without a key.
    registerPluginKeys();
}

void registerPluginKeys()
{
    for (int i = 0; i < pluginCount; ++i) {
        const Plugin *plugin = pluginAt(i);
        if (!plugin)
            continue;
        const ActionsData *data = plugin->actionsData();
        // An empty key text still gives the command its one (empty) key.
        const QList<QKeySequence> keys{QKeySequence::fromString(data->keyText, QKeySequence::NativeText)};
        const QString description = QCoreApplication::translate("Plugin", "Plugin \"%1\"").arg(data->title);
        KeyAction::addKeyAction(plugin->objectName(), description, keys, kacPlugins, kagPluginsDialog, true);
    }
}
