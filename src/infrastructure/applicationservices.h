#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

class FindLightDialog;
class QFont;
class QProgressBar;
class QVariant;
class QWidget;

// What the infrastructure needs of the application object. The application
// (src/mainwindow) implements it and installs itself; tests install a fake.
class ApplicationServices
{
public:
    ApplicationServices();
    virtual ~ApplicationServices();

    // "" for a null widget; else the object name, " - " and the data file of
    // the nearest main window.
    virtual QString messageContext(const QWidget *widget) const = 0;
    // A line for the System log; dropped while there is no System log window.
    virtual void syslogAppend(const QString &line) = 0;
    // The interface scale factor that layouts, windows and icons multiply by.
    virtual double faceRate() const = 0;
    // How many lines the System log has taken so far, so that a caller can tell
    // whether any arrived while it worked.
    virtual int syslogLineCount() const { return 0; }
    // When the main window last recorded this data file in the recent-files
    // list; invalid when it did not.
    virtual QDateTime recentFileTime(const QString &) const { return QDateTime(); }

    // The application's one light find dialog, made on first use. Each call
    // first drops the connections an earlier caller made to its signals, so
    // that the editor asking for it connects its own.
    FindLightDialog *mainFindLightDialog();

private:
    std::unique_ptr<FindLightDialog> m_findLightDialog;
};

// The installed services, or null before the application exists and after it is gone.
ApplicationServices *applicationServices();
void setApplicationServices(ApplicationServices *services);

// A main window as the lower layers see it: the main window class implements
// it, so that widgets can find the data file of the window they live in.
class MainWindowHost
{
public:
    virtual ~MainWindowHost();
    virtual QString dataFilePath() const = 0;
    // The name of the theme the window shows; "" when it shows none.
    virtual QString currentThemeName() const { return QString(); }

    // The status-bar progress bar, null when the window has none. Its
    // container shows it at the bar's width and hides it at width 0.
    virtual QProgressBar *progressBar() const { return nullptr; }
    virtual void showProgress() {}
    virtual void hideProgress() {}
};

// The nearest ancestor, starting from the parent, that is a main window.
MainWindowHost *parentQuillhall(const QWidget *widget);

// The context of a report as the application gives it; usable without an application object.
QString defaultMessageContext(const QWidget *widget);

// The face unit of a font: its line height in steps of 1/8, 13 pixels giving 1.
double fontFaceRate(const QFont &font);
// The largest face coefficient the settings page offers; 0 means automatic.
constexpr double largestFaceRateCoef = 8.0;
// The stored "FaceRateCoef" as a coefficient: one that is no number or lies
// outside 0 to largestFaceRateCoef, which would blow every size up or make it
// vanish, is 0, automatic.
double faceRateCoefficient(const QVariant &stored);
// The interface scale: the stored "FaceRateCoef" when not 0, else the face
// unit of the application font.
double computeFaceRate();

// Where debug.log, settings.qmr and the face, dic and tr folders live: the
// folder of the executable unless a test or a portable start points elsewhere.
QString applicationFolder();
void setApplicationFolder(const QString &folder);
