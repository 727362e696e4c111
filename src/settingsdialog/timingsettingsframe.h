#pragma once

#include "settingsframe.h"

#include <QVector>

class CorrectedTextEdit;
class QComboBox;
class QStackedWidget;

// Page "Timing": the texts timing writes at start, pause and stop. The
// editors hold them as typed; the settings keep them escaped, one line each.
class TimingSettingsFrame : public SettingsFrame
{
    Q_OBJECT
public:
    enum Text { StartText, PauseText, StopText, TextCount };

    TimingSettingsFrame(Settings *settings, const QString &title, QWidget *parent, const char *objectName = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags());

    void loadPage(int source) override;
    void storePage(bool asDefault, bool facePass) override;

    QComboBox *textBox() const { return m_choice; }
    QStackedWidget *editorStack() const { return m_stack; }
    CorrectedTextEdit *editor(int index) const { return m_editors.value(index); }

private:
    QComboBox *m_choice;
    QStackedWidget *m_stack;
    QVector<CorrectedTextEdit *> m_editors;
};
