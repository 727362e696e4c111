/*
 * Ties actions to registered commands and keeps each tooltip in step with the text and the primary
 * key. blankAction looks the command up, gives a new action its keys and shortcut context and
 * enters it in the command's list; the destructor takes it out again. A name that finds no command
 * yields one shared dummy instead. The setters change the QAction first and then rebuild the
 * tooltip from what it now holds.
 */
#include "qmraction.h"

#include "editorservices.h"
#include "iconfaces.h"
#include "keyaction.h"
#include "qmr.h"

#include <QCoreApplication>
#include <QIcon>

namespace {

// Made on the first call of dummyAction and shared by later ones, so what one caller sets on it
// the others see too.
QmrAction *sharedDummy = nullptr;

void destroyDummy()
{
    delete sharedDummy;
    // Null again, so that a later dummyAction call makes a new one instead of returning a dangling
    // pointer.
    sharedDummy = nullptr;
}

// The commands context by context, each in registration order.
template<typename Visit>
void forEachCommand(Visit visit)
{
    for (int context = 0; context < keyActionContextCount; ++context) {
        for (KeyAction *command : contextKeyActions(context))
            visit(command);
    }
}

} // namespace

QmrAction::QmrAction(const QString &text, QObject *parent)
    : QAction(text, parent)
{
    updateToolTip();
}

QmrAction::QmrAction(const QIcon &icon, const QString &text, QObject *parent)
    : QAction(icon, text, parent)
{
    updateToolTip();
}

QmrAction::QmrAction(const QString &text, QObject *parent, const QObject *receiver, const char *slot,
                     const QKeySequence &shortcut)
    : QmrAction(text, parent)
{
    // The delegated constructor has already built a tooltip without keys; only a given key needs
    // it built again.
    if (!shortcut.isEmpty())
        setShortcut(shortcut);
    connectTriggered(receiver, slot);
}

QmrAction::QmrAction(const QIcon &icon, const QString &text, QObject *parent, const QObject *receiver,
                     const char *slot, const QKeySequence &shortcut)
    : QmrAction(icon, text, parent)
{
    if (!shortcut.isEmpty())
        setShortcut(shortcut);
    connectTriggered(receiver, slot);
}

QmrAction::~QmrAction()
{
    // Only the command an action was made for lists it, and a command that
    // goes first clears the pointer: no other list needs a look.
    if (keyAction)
        keyAction->actions.removeAll(this);
}

bool QmrAction::connectTriggered(const QObject *receiver, const char *slot)
{
    // An action may be made without a receiver or slot: the constructors ignore this result and
    // leave it unconnected.
    if (!receiver || !slot)
        return false;
    return bool(connect(this, SIGNAL(triggered(bool)), receiver, slot));
}

void QmrAction::setText(const QString &text)
{
    QAction::setText(text);
    updateToolTip();
}

void QmrAction::setShortcut(const QKeySequence &shortcut)
{
    QAction::setShortcut(shortcut);
    updateToolTip();
}

void QmrAction::setShortcuts(const QList<QKeySequence> &shortcuts)
{
    QAction::setShortcuts(shortcuts);
    updateToolTip();
}

void QmrAction::setBaseToolTip(const QString &text)
{
    baseToolTipText = text;
    updateToolTip();
}

// Unlike setBaseToolTip this leaves the visible tooltip alone until the next updateToolTip.
void QmrAction::storeBaseToolTip(const QString &text)
{
    baseToolTipText = text;
}

QString QmrAction::baseToolTip() const
{
    return baseToolTipText.isEmpty() ? textWithoutAmpersand() : baseToolTipText;
}

QString QmrAction::textWithoutAmpersand() const
{
    return text().remove(QLatin1Char('&'));
}

void QmrAction::updateToolTip()
{
    // shortcut() is the first of the action's keys: with Ctrl+A and F5 set, only Ctrl+A is shown.
    // PortableText keeps the key names untranslated.
    const QKeySequence primary = shortcut();
    if (primary.isEmpty())
        setToolTip(baseToolTip());
    else
        setToolTip(toolTipWithKeys(baseToolTip(), primary.toString(QKeySequence::PortableText)));
}

void QmrAction::addToolTipWidget(QWidget *widget, const QString &text)
{
    if (keyAction)
        keyAction->addToolTipWidget(widget, text);
}

void QmrAction::setWidgetToolTip(QWidget *widget, const QString &text)
{
    if (keyAction)
        keyAction->setWidgetToolTip(widget, text);
}

void QmrAction::setIcon(const QString &resourceName)
{
    QAction::setIcon(createIcon(resourceName, 1));
}

QmrAction *dummyAction()
{
    if (!sharedDummy) {
        sharedDummy = new QmrAction(QString(), nullptr);
        // An action must not outlive the application object.
        qAddPostRoutine(destroyDummy);
    }
    return sharedDummy;
}

QmrAction *KeyAction::blankAction(const QString &name, const QString &description,
                                  const QList<QKeySequence> &keys, int context, QObject *parent)
{
    KeyAction *command = addKeyAction(name, description, keys, context, kagLookUpOnly, true);
    if (!command) {
        if (!silentLookups)
            assertReport(false, 0, QStringLiteral("KeyAction::blankAction"));
        QmrAction *dummy = dummyAction();
        // The member is public and the dummy is shared, so a command that a caller may have set on
        // it is cleared at each failed lookup.
        dummy->keyAction = nullptr;
        return dummy;
    }
    auto *action = new QmrAction(QString(), parent);
    action->keyAction = command;
    action->setShortcutContext(keyActionShortcutContext(context));
    // This is the class's own setter, so the tooltip is built here too. The text is still empty;
    // the caller's setText builds it again with the name.
    action->setShortcuts(command->currentKeys);
    // The list holds bare pointers. The destructor finds its way back through keyAction, so both
    // must be set together.
    command->actions.append(action);
    return action;
}

QmrAction *KeyAction::createAction(const QString &name, int context, QObject *parent)
{
    return blankAction(name, QString(), QList<QKeySequence>(), context, parent);
}

QmrAction *createAction(QObject *parent, const QString &name, int context)
{
    return KeyAction::blankAction(name, QString(), QList<QKeySequence>(), context, parent);
}

void deleteWidgetActions(QObject *widget)
{
    forEachCommand([widget](KeyAction *command) {
        for (int i = 0; i < command->actions.size(); ++i) {
            QmrAction *action = command->actions.at(i);
            if (action->parent() == widget) {
                // Taken out before the delete, whose destructor also removes the action from this
                // list. The break ends the walk, as the indexes have shifted.
                command->actions.removeAt(i);
                delete action;
                break;
            }
        }
    });
}

QString toolTipWithKeys(const QString &base, const QString &keyText)
{
    // The base is handed on as rich text, unescaped; only the key text is escaped.
    QString text = editorServices()->simplifyHtml(base + QStringLiteral("<br>"), false, false);
    if (!keyText.isEmpty()) {
        // A key such as "<" or "&" must show as itself in the rich-text tooltip.
        text += QStringLiteral(" <b>&lt;") + keyText.toHtmlEscaped() + QStringLiteral("&gt;</b>");
    }
    return text;
}
