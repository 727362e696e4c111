#pragma once

#include "settingsframe.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QToolButton;

// Page "Main": the data character set, autosave, default theme names, the
// Trash and the decimal point of the window's settings, and the
// application's language, start files, recent files, face size, style and
// icon version.
class MainSettingsFrame : public SettingsFrame
{
    Q_OBJECT
public:
    MainSettingsFrame(Settings *settings, const QString &title, QWidget *parent, const char *objectName = nullptr,
                      Qt::WindowFlags flags = Qt::WindowFlags());

    void loadPage(int source) override;
    void storePage(bool asDefault, bool facePass) override;

    // The character sets offered: "System" (the locale's), then every
    // byte-oriented character set Qt has, sorted.
    static QStringList dataCharacterSets();
    // The name stored for a list entry: "System" stands for the locale's set.
    static QString storedCharacterSet(const QString &entry);
    // The style list: "default", Qt's styles, then "WindowsVistaMod".
    static QStringList styleNames();

    QComboBox *languageBox() const { return m_language; }
    QComboBox *dataLocaleBox() const { return m_dataLocale; }
    QCheckBox *autosaveBox() const { return m_autosave; }
    QSpinBox *autosavePeriodBox() const { return m_autosavePeriod; }
    QSpinBox *loadLastBox() const { return m_loadLast; }
    QCheckBox *defaultThemeNameBox() const { return m_defaultThemeName; }
    QCheckBox *trashBox() const { return m_trash; }
    QSpinBox *recentsBox() const { return m_recents; }
    QComboBox *decimalPointBox() const { return m_decimalPoint; }
    QDoubleSpinBox *faceSizeBox() const { return m_faceSize; }
    QComboBox *styleBox() const { return m_style; }
    QComboBox *versionBox() const { return m_version; }

public slots:
    void setEnabledAutosave(int state);
    void setDataLocale();
    void showSymbols();

private:
    void storeOrdinaryPass(bool asDefault);
    void storeFacePass();
    void selectDataLocale(const QString &name);

    QComboBox *m_language;
    QComboBox *m_dataLocale;
    QToolButton *m_symbols;
    QToolButton *m_setLocale;
    QCheckBox *m_autosave;
    QSpinBox *m_autosavePeriod;
    QSpinBox *m_loadLast;
    QCheckBox *m_defaultThemeName;
    QCheckBox *m_trash;
    QSpinBox *m_recents;
    QComboBox *m_decimalPoint;
    QDoubleSpinBox *m_faceSize;
    QComboBox *m_style;
    QComboBox *m_version;
};
