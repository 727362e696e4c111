#pragma once

#include "settingsframe.h"

#include <QVector>

class QComboBox;
class QStackedWidget;
class QToolButton;

// Page "Fonts": the system, tree, text and Leaf fonts, each held as the font
// of its sample until the dialog is saved.
class FontsSettingsFrame : public SettingsFrame
{
    Q_OBJECT
public:
    enum Sample { SystemSample, TreeSample, TextSample, LeafSample, SampleCount };

    FontsSettingsFrame(Settings *settings, const QString &title, QWidget *parent, const char *objectName = nullptr,
                       Qt::WindowFlags flags = Qt::WindowFlags());

    void loadPage(int source) override;
    void storePage(bool asDefault, bool facePass) override;

    QComboBox *sampleBox() const { return m_choice; }
    QWidget *sample(int index) const { return m_samples.value(index); }
    QStackedWidget *sampleStack() const { return m_stack; }
    QToolButton *selectFontButton() const { return m_select; }

public slots:
    void setFontPressed();

private:
    QComboBox *m_choice;
    QToolButton *m_select;
    QStackedWidget *m_stack;
    QVector<QWidget *> m_samples;
};
