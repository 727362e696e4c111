/*
 * Gives the settings dialog one place to reach the application, the owning main window and the
 * platform's choosers. Two file-level pointers hold what the setters installed; while one is null,
 * its getter answers with a built-in object, so a caller gets a usable pointer either way. The
 * host is found differently: by walking up the widget's parents on each call, so the result
 * depends on where the widget sits.
 */
#include "settingsdialogservices.h"

#include "filedialogs.h"

#include <QFont>
#include <QFontDialog>
#include <QWidget>

namespace {

// Until the application installs its own: the values live as long as the process.
class MemorySettingsDialogServices : public SettingsDialogServices
{
public:
    int languageIndex() const override { return m_language; }
    // Kept apart from m_language, so that languageIndex() goes on giving the start-up value: after
    // setNewLanguageIndex(2) it is still 0 here.
    void setNewLanguageIndex(int index) override { m_newLanguage = index; }
    int loadLastCount() const override { return m_loadLast; }
    void setLoadLastCount(int count) override { m_loadLast = count; }
    int recentsCount() const override { return m_recents; }
    void setRecentsCount(int count) override { m_recents = count; }
    double faceRateCoef() const override { return m_faceRate; }
    void setFaceRateCoef(double coefficient) override { m_faceRate = coefficient; }
    QString mainStyle() const override { return m_style; }
    void setMainStyle(const QString &style) override { m_style = style; }
    int faceVersion() const override { return m_faceVersion; }
    void setFaceVersion(int version) override { m_faceVersion = version; }
    void applySystemFont(const QFont &) override {}
    QSize settingsDialogSize() const override { return m_size; }
    QPoint settingsDialogPosition() const override { return m_position; }
    void setSettingsDialogGeometry(const QSize &size, const QPoint &position) override
    {
        m_size = size;
        m_position = position;
    }
    int keysCommandWidth() const override { return m_commandWidth; }
    int keysDescriptionWidth() const override { return m_descriptionWidth; }
    void setKeysColumnWidths(int commandWidth, int descriptionWidth) override
    {
        m_commandWidth = commandWidth;
        m_descriptionWidth = descriptionWidth;
    }

private:
    int m_language = 0;
    int m_newLanguage = 0;
    int m_loadLast = 0;
    int m_recents = 10;
    double m_faceRate = 0;
    QString m_style = QStringLiteral("default");
    int m_faceVersion = 3;
    QSize m_size{-1, -1};
    QPoint m_position{-1, -1};
    int m_commandWidth = -1;
    int m_descriptionWidth = -1;
};

class PlatformChooser : public SettingsChooser
{
public:
    QFont chooseFont(const QFont &initial, QWidget *parent, bool *ok) override
    {
        return QFontDialog::getFont(ok, initial, parent, QString(), QFontDialog::FontDialogOptions());
    }
    QString chooseOpenFile(QWidget *parent, const QString &caption, const QString &start,
                           const QString &filter) override
    {
        return askOpenFileName(parent, caption, start, filter);
    }
    QString chooseDirectory(QWidget *parent, const QString &caption, const QString &start) override
    {
        return askExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
    }
};

SettingsDialogServices *installedServices = nullptr;
SettingsChooser *installedChooser = nullptr;

} // namespace

SettingsDialogServices::~SettingsDialogServices() = default;
SettingsDialogHost::~SettingsDialogHost() = default;
SettingsChooser::~SettingsChooser() = default;

SettingsDialogServices *settingsDialogServices()
{
    // Built on the first call and kept to the end of the process, so values stored in it are found
    // again when an installed service is taken out with null.
    static MemorySettingsDialogServices builtIn;
    return installedServices ? installedServices : &builtIn;
}

void setSettingsDialogServices(SettingsDialogServices *services)
{
    // Just the pointer is kept and nothing here deletes it: the caller has to install null or
    // another service before destroying this one.
    installedServices = services;
}

SettingsDialogHost *settingsDialogHost(const QWidget *widget)
{
    // Parents are followed across window borders, so a page inside a dialog reaches the main
    // window that is the dialog's parent. A null widget skips the loop and gives null.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // SettingsDialogHost is not a QWidget, so a window that is both has to be found by a
        // run-time cast across its bases.
        if (auto *host = dynamic_cast<SettingsDialogHost *>(const_cast<QWidget *>(w)))
            return host;
    }
    return nullptr;
}

SettingsChooser *settingsChooser()
{
    static PlatformChooser platform;
    return installedChooser ? installedChooser : &platform;
}

void setSettingsChooser(SettingsChooser *chooser)
{
    installedChooser = chooser;
}
