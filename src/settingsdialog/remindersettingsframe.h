#pragma once

#include "settingsframe.h"

#include <QDateTime>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class ReminderScheduler;

// Page "Reminder": today's tasks at start, the sound file, the floating
// button and its size, and a Test that announces a task with the page's
// unsaved values.
class ReminderSettingsFrame : public SettingsFrame
{
    Q_OBJECT
public:
    ReminderSettingsFrame(Settings *settings, const QString &title, QWidget *parent,
                          const char *objectName = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ReminderSettingsFrame() override;

    void loadPage(int source) override;
    void storePage(bool asDefault, bool facePass) override;
    // Warns about a sound file that cannot be found and lets the dialog save all the same.
    bool checkPage() override;

    // The moment the Test task is due at; the system clock unless a test sets another.
    void setClock(std::function<QDateTime()> clock);
    // The table and the scheduler the Test made, null before the first Test.
    Settings *testSettings() const { return m_testSettings.get(); }
    ReminderScheduler *testReminder() const { return m_testReminder.get(); }

    QCheckBox *showTodayBox() const { return m_showToday; }
    QLineEdit *soundFileEdit() const { return m_soundFile; }
    QToolButton *selectButton() const { return m_select; }
    QCheckBox *spriteBox() const { return m_sprite; }
    QSpinBox *spriteWidthBox() const { return m_width; }
    QSpinBox *spriteHeightBox() const { return m_height; }
    QPushButton *testButton() const { return m_test; }

public slots:
    void setEnabledSprite(int state);
    void setSoundFileName();
    void onTest();

private:
    QCheckBox *m_showToday;
    QToolButton *m_select;
    QLineEdit *m_soundFile;
    QCheckBox *m_sprite;
    QSpinBox *m_width;
    QSpinBox *m_height;
    QPushButton *m_test;
    std::function<QDateTime()> m_clock;
    std::unique_ptr<Settings> m_testSettings;
    std::unique_ptr<ReminderScheduler> m_testReminder;
};
