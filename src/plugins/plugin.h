#pragma once

// The built-in plug-ins: the base every one of them derives from, the record
// that describes a plug-in's command, and the fixed registry of the fourteen,
// whose index names a plug-in everywhere. Nothing is ever loaded at run time.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QList>

#include <memory>

class MultipleSelection;
class QLabel;
class QPixmap;
class QuillItem;
class QWidget;

// The kind of a run. Stored by name in the saved state of the plug-ins dialog.
enum ActionDiapazon : int { Single = 0, Selection = 1, Multiple = 2 };

// What a plug-in's command looks like: menu entry, category, help and keys.
class ActionsData
{
public:
    virtual ~ActionsData();

    QString title{QStringLiteral("NULL")};
    // "/"-separated path of the dialog's submenus.
    QString category;
    QString help{QLatin1String("")};
    // The icon of the dialog built last; it belongs to that dialog.
    QPointer<QLabel> iconLabel;
    QString toolTip{QLatin1String("")};
    // The default shortcut, portable key text; never translated.
    QString keyText{QLatin1String("")};
};

// Every text kind a plug-in can accept: plain, rich, read-only HTML and table.
int allThemeKinds();

class Plugin : public QObject
{
    Q_OBJECT
public:
    ~Plugin() override;

    // The own record, or the default one ("NULL") when there is none.
    ActionsData *actionsData();
    const ActionsData *actionsData() const;
    int kinds() const { return m_kinds; }
    // Whether any of the kind bits is accepted.
    bool acceptsKind(int kindSet) const;
    // The bits of the set among plain, rich, HTML and table, in that order.
    static QList<int> kindList(int kindSet);

    // Called once before a run; false refuses it, with the reason in message
    // (an empty message shows nothing). window is the main window or null.
    virtual bool prepare(int mode, const MultipleSelection &selection, bool inNewTheme, QString &message,
                         QWidget *window);
    // Called once after a run that was prepared; a non-empty result is shown.
    virtual QString finish(QWidget *window);
    // The new text, or a null text when nothing is to be stored. theme is the
    // theme the text belongs to; the tree plug-ins work on it directly.
    virtual QString process(QString text, QWidget *window, QuillItem *theme) = 0;

    // The icon label of the dialog: the plug-in's picture at width x height.
    void createIcon(QWidget *parent, int width, int height, const QString &objectName);
    void makeIconLabel(QWidget *parent, const QPixmap &pixmap, const QString &objectName);
    // Paints the pictures of the accepted text kinds into the icon's top-left corner.
    void addKindMarks();
    QString iconResource() const { return m_iconResource; }

    // The tree view's picture of a text kind (1, 2, 4 or 8); a null pixmap
    // for none. The tree view installs its pictures; until then the theme
    // icons of the resources serve.
    using KindPixmapSource = QPixmap (*)(int kind);
    static void setKindPixmapSource(KindPixmapSource source);
    static QPixmap kindPixmap(int kind);

protected:
    Plugin(const QString &objectName, const QString &iconResource);
    // Fills the own record; the texts arrive translated.
    void describe(const QString &title, const QString &category, const QString &toolTip, const QString &keyText,
                  const QString &help);
    void setKinds(int kindSet) { m_kinds = kindSet; }
    // The runs a plug-in refuses, checked before anything else of a run.
    enum class Refusal { None, SelectionAndMultiple, SelectionAndNewTheme };
    void setRefusal(Refusal refusal) { m_refusal = refusal; }

private:
    ActionsData m_defaultData;
    std::unique_ptr<ActionsData> m_data;
    // True with the reason in message when the plug-in refuses the run.
    bool refuses(int mode, bool inNewTheme, QString &message) const;

    int m_kinds = 1;
    Refusal m_refusal = Refusal::None;
    QString m_iconResource;
};

// The registry: made once at start-up and kept until the program ends.
int pluginTableSize();
// The plug-in at the index, or null outside the table or before createPlugins.
Plugin *pluginAt(int index);
// The first call makes the fourteen plug-ins and registers their keys; later calls do nothing.
void createPlugins();
void registerPluginKeys();
