#pragma once

// A main window as the lower layers see it until the program's own exists:
// it answers the settings questions of the widgets it watches from its own
// settings, as the main window's event filter does, and names a data file of
// the test's choice.

#include "applicationservices.h"
#include "settings.h"
#include "userevent.h"

#include <QMainWindow>

namespace QmrTest {

class AnsweringWindow : public QMainWindow, public MainWindowHost
{
public:
    QString dataFilePath() const override { return dataFile; }

    void watch(QObject *object) { object->installEventFilter(this); }

    Settings settings;
    QString dataFile;
    int questionsSeen = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (dynamic_cast<cet_SETTING_EVENT *>(event)) {
            customEvent(event);
            return true;
        }
        return QMainWindow::eventFilter(watched, event);
    }

    void customEvent(QEvent *event) override
    {
        if (auto *question = dynamic_cast<cet_DIGITS_SETTING_EVENT *>(event)) {
            ++questionsSeen;
            question->setValue(settings.iValue(question->settingId(), false));
        }
    }
};

} // namespace QmrTest
