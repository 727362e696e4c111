#pragma once

// What the settings dialog tests share: the application and main window as
// the dialog sees them, choosers that answer without a window, the commands
// the pages take their actions from, and the stored user defaults.

#include "editorkeyactions.h"
#include "keyaction.h"
#include "myregistry.h"
#include "qmrtest.h"
#include "settings.h"
#include "settingsdialog.h"
#include "settingsdialogkeyactions.h"
#include "settingsdialogservices.h"

#include <QFile>
#include <QFont>
#include <QQueue>
#include <QSettings>
#include <QWidget>

#include <memory>

namespace SettingsDialogTest {

class FakeServices : public SettingsDialogServices
{
public:
    int languageIndex() const override { return language; }
    void setNewLanguageIndex(int index) override { newLanguage = index; }
    int loadLastCount() const override { return loadLast; }
    void setLoadLastCount(int count) override { loadLast = count; }
    int recentsCount() const override { return recents; }
    void setRecentsCount(int count) override { recents = count; }
    double faceRateCoef() const override { return faceRate; }
    void setFaceRateCoef(double coefficient) override
    {
        faceRate = coefficient;
        ++faceRateWrites;
    }
    QString mainStyle() const override { return style; }
    void setMainStyle(const QString &name) override { style = name; }
    int faceVersion() const override { return version; }
    void setFaceVersion(int value) override { version = value; }
    void applySystemFont(const QFont &font) override { appliedFonts.append(font); }
    QSize settingsDialogSize() const override { return size; }
    QPoint settingsDialogPosition() const override { return position; }
    void setSettingsDialogGeometry(const QSize &s, const QPoint &p) override
    {
        size = s;
        position = p;
    }
    int keysCommandWidth() const override { return commandWidth; }
    int keysDescriptionWidth() const override { return descriptionWidth; }
    void setKeysColumnWidths(int command, int description) override
    {
        commandWidth = command;
        descriptionWidth = description;
    }

    int language = 0;
    int newLanguage = -1;
    int loadLast = 0;
    int recents = 10;
    double faceRate = 0;
    int faceRateWrites = 0;
    QString style = QStringLiteral("default");
    int version = 3;
    QList<QFont> appliedFonts;
    QSize size{-1, -1};
    QPoint position{-1, -1};
    int commandWidth = -1;
    int descriptionWidth = -1;
};

// A main window that records what its dialog asks of it.
class FakeHost : public QWidget, public SettingsDialogHost
{
public:
    void storeCurrentDescription() override { calls.append(QStringLiteral("store")); }
    void showCurrentDescription() override { calls.append(QStringLiteral("show")); }
    void setTrashEnabled(bool enabled) override { calls.append(QStringLiteral("trash %1").arg(enabled)); }
    void setDocumentModified(int state) override { calls.append(QStringLiteral("modified %1").arg(state)); }
    void renameTableHeader(const QString &oldName, const QString &newName) override
    {
        calls.append(QStringLiteral("rename %1>%2").arg(oldName, newName));
    }

    QStringList calls;
};

// Answers the font, file and folder dialogs from queues and records each question.
class FakeChooser : public SettingsChooser
{
public:
    QFont chooseFont(const QFont &initial, QWidget *, bool *ok) override
    {
        questions.append(QStringLiteral("font ") + initial.family());
        *ok = !fonts.isEmpty();
        return fonts.isEmpty() ? initial : fonts.dequeue();
    }
    QString chooseOpenFile(QWidget *, const QString &caption, const QString &start, const QString &filter) override
    {
        questions.append(QStringLiteral("file %1|%2|%3").arg(caption, start, filter));
        return paths.isEmpty() ? QString() : paths.dequeue();
    }
    QString chooseDirectory(QWidget *, const QString &caption, const QString &start) override
    {
        questions.append(QStringLiteral("folder %1|%2").arg(caption, start));
        return paths.isEmpty() ? QString() : paths.dequeue();
    }

    QQueue<QFont> fonts;
    QQueue<QString> paths;
    QStringList questions;
};

// The commands the dialog and its pages make their actions from.
inline void registerDialogCommands()
{
    if (!findKeyAction(QStringLiteral("SettingsReturnToFactory"), kacSettings)) {
        // The pages hold the program's editors, which take their commands
        // too, "ExternalEditor" as the main window registers it.
        ComponentKeyActionRegistrations components;
        components.plainEdit = registerPlainEditKeyActions;
        components.richEdit = registerRichEditKeyActions;
        components.baseTable = registerBaseTableKeyActions;
        components.settingsDialog = registerSettingsDialogKeyActions;
        setComponentKeyActionRegistrations(components);
        registerAllKeyActions();
        KeyAction::addKeyAction(QStringLiteral("ExternalEditor"), QStringLiteral("Show text on external editor"),
                                {QKeySequence(QStringLiteral("Alt+E"))}, kacPlainEdit, kagTextEditor, true);
        initGroupNames();
    }
}

// A stored value as the settings file holds it; null when the key is missing.
inline QVariant stored(const QString &key)
{
    return MyRegistry().value(key);
}

inline void removeStored(const QString &key)
{
    MyRegistry().remove(key);
}

// A table whose backup folder exists, so that no page warns.
inline void useExistingBackupFolder(Settings &settings)
{
    settings.setSValue(sidBackupDir, QmrTest::env().applicationFolder());
}

// The dialog as the main window opens it: filled from the current values and shown.
inline std::unique_ptr<SettingsDialog> openedDialog(Settings &settings, QWidget *host = nullptr)
{
    useExistingBackupFolder(settings);
    auto dialog = std::make_unique<SettingsDialog>(&settings, host, true);
    dialog->loadAllPages();
    dialog->show();
    return dialog;
}

// Installs the fakes for one test and takes them away again.
struct Fixture
{
    Fixture()
    {
        registerDialogCommands();
        setSettingsDialogServices(&services);
        setSettingsChooser(&chooser);
        QmrTest::env().clearRecords();
        // The factory sound file lies in the application folder, as installed.
        QFile sound(QmrTest::env().applicationFolder() + QStringLiteral("/reminder.wav"));
        sound.open(QIODevice::WriteOnly);
    }
    ~Fixture()
    {
        setSettingsChooser(nullptr);
        setSettingsDialogServices(nullptr);
    }

    FakeServices services;
    FakeChooser chooser;
};

inline QStringList boxTexts()
{
    QStringList texts;
    for (const QmrTest::ShownBox &box : qAsConst(QmrTest::env().presenter.boxes))
        texts.append(box.title + QStringLiteral(": ") + box.text);
    return texts;
}

} // namespace SettingsDialogTest
