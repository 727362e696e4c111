#pragma once

// What the settings dialog needs of the layers above it. The application
// object keeps the values that live outside a window's Settings table and
// the dialog's remembered geometry; the main window that owns a dialog
// stores and shows its editor's text and applies what cannot wait for the
// next start. Both implement these interfaces; tests install fakes.

#include <QPoint>
#include <QSize>
#include <QString>

class QFont;
class QWidget;

class SettingsDialogServices
{
public:
    virtual ~SettingsDialogServices();

    // The interface language in effect since start-up, and the one asked for
    // the next start: 0 the system's, 1 none (native), 2 and up a Qt language.
    virtual int languageIndex() const = 0;
    virtual void setNewLanguageIndex(int index) = 0;
    virtual int loadLastCount() const = 0;
    virtual void setLoadLastCount(int count) = 0;
    virtual int recentsCount() const = 0;
    virtual void setRecentsCount(int count) = 0;
    // 0 means "Auto": the scale follows the application font.
    virtual double faceRateCoef() const = 0;
    virtual void setFaceRateCoef(double coefficient) = 0;
    virtual QString mainStyle() const = 0;
    virtual void setMainStyle(const QString &style) = 0;
    virtual int faceVersion() const = 0;
    virtual void setFaceVersion(int version) = 0;
    // Makes the font the application font when it differs, with everything
    // that follows from that.
    virtual void applySystemFont(const QFont &font) = 0;

    // The remembered geometry of the dialog and the keys page: negative
    // numbers mean none is remembered.
    virtual QSize settingsDialogSize() const = 0;
    virtual QPoint settingsDialogPosition() const = 0;
    virtual void setSettingsDialogGeometry(const QSize &size, const QPoint &position) = 0;
    virtual int keysCommandWidth() const = 0;
    virtual int keysDescriptionWidth() const = 0;
    virtual void setKeysColumnWidths(int commandWidth, int descriptionWidth) = 0;
};

// The installed services; a built-in one that keeps the values in memory when
// none is installed. Never null.
SettingsDialogServices *settingsDialogServices();
void setSettingsDialogServices(SettingsDialogServices *services);

// A main window as its settings dialog sees it.
class SettingsDialogHost
{
public:
    virtual ~SettingsDialogHost();

    // Before the pages are filled: the text shown in the editor goes into its theme.
    virtual void storeCurrentDescription() = 0;
    // After the pages were stored: the current theme's text is shown again,
    // so that text settings take effect in the editor.
    virtual void showCurrentDescription() = 0;
    // A new Trash choice, applied to the shown document at once.
    virtual void setTrashEnabled(bool enabled) = 0;
    // 1 marks the document modified.
    virtual void setDocumentModified(int state) = 0;
    // In every table theme of the document, the header set oldName becomes newName.
    virtual void renameTableHeader(const QString &oldName, const QString &newName) = 0;
};

// The nearest ancestor, starting from the widget itself, that is a settings
// dialog host; null for a dialog without a main window.
SettingsDialogHost *settingsDialogHost(const QWidget *widget);

// The platform's font, file and folder dialogs as the pages ask them; tests
// install a chooser that answers without a window.
class SettingsChooser
{
public:
    virtual ~SettingsChooser();
    // ok is false when the user cancelled; the font is then the initial one.
    virtual QFont chooseFont(const QFont &initial, QWidget *parent, bool *ok) = 0;
    // "" when cancelled.
    virtual QString chooseOpenFile(QWidget *parent, const QString &caption, const QString &start,
                                   const QString &filter) = 0;
    virtual QString chooseDirectory(QWidget *parent, const QString &caption, const QString &start) = 0;
};

// The installed chooser; the platform's dialogs when none is. Never null.
SettingsChooser *settingsChooser();
void setSettingsChooser(SettingsChooser *chooser);
