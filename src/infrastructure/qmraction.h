#pragma once

// The program's QAction: made by the key-action registry for a registered
// command, so that its shortcuts follow the command's keys, and showing the
// primary key in its tooltip in one fixed form.

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QString>

class KeyAction;
class QIcon;
class QObject;
class QWidget;

class QmrAction : public QAction
{
public:
    // Actions without a command, for code that builds them by hand.
    QmrAction(const QString &text, QObject *parent);
    QmrAction(const QIcon &icon, const QString &text, QObject *parent);
    QmrAction(const QString &text, QObject *parent, const QObject *receiver, const char *slot,
              const QKeySequence &shortcut = QKeySequence());
    QmrAction(const QIcon &icon, const QString &text, QObject *parent, const QObject *receiver, const char *slot,
              const QKeySequence &shortcut = QKeySequence());
    ~QmrAction() override;

    // slot is a slot signature as SLOT() gives it.
    bool connectTriggered(const QObject *receiver, const char *slot);

    // QAction's setters are not virtual: call these so that the tooltip follows.
    void setText(const QString &text);
    void setShortcut(const QKeySequence &shortcut);
    void setShortcuts(const QList<QKeySequence> &shortcuts);

    void setBaseToolTip(const QString &text);
    void storeBaseToolTip(const QString &text);
    // The stored base text, or the action's text without "&".
    QString baseToolTip() const;
    QString textWithoutAmpersand() const;
    void updateToolTip();

    // Forwarded to the command; nothing for an action without one.
    void addToolTipWidget(QWidget *widget, const QString &text);
    void setWidgetToolTip(QWidget *widget, const QString &text);

    using QAction::setIcon;
    // The icon of that resource name at scale 1.
    void setIcon(const QString &resourceName);

    KeyAction *keyAction = nullptr;
    QString baseToolTipText;
};

// The one action handed out for names that are not registered. It has no
// parent, no command and no shortcut, so it never fires by a key.
QmrAction *dummyAction();

// An action of the registered command for the parent; never null.
QmrAction *createAction(QObject *parent, const QString &name, int context);

// For every command, the first of its actions whose parent is the widget is
// deleted; called by the destructors of widgets that take registered actions.
void deleteWidgetActions(QObject *widget);

// The base text and "<br>" simplified as rich text, then the keys in bold
// angle brackets when there are any.
QString toolTipWithKeys(const QString &base, const QString &keyText);
