#pragma once

// The base of the settings pages: a title, the two reset buttons, and the
// three operations the dialog runs on every page: fill the controls from the
// settings, store them back, and check whether they may be stored.

#include "qmr.h"
#include "qmraction.h"
#include "settingranges.h"

#include <QAbstractButton>
#include <QFrame>
#include <QString>


class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class Settings;
class SettingsDialogHost;

// Where loadPage takes the values from.
enum SettingsSource { CurrentValues = 0, FactoryValues = 1, DefaultValues = 2 };

class SettingsFrame : public QFrame
{
    Q_OBJECT
public:
    SettingsFrame(Settings *settings, const QString &title, QWidget *parent, const char *objectName = nullptr,
                  Qt::WindowFlags flags = Qt::WindowFlags());
    ~SettingsFrame() override;

    QString title() const { return m_title; }
    Settings *settings() const { return m_settings; }

    virtual void loadPage(int source) = 0;
    // With asDefault the values become the defaults, in the table and in the
    // storage. facePass serves the Main page only.
    virtual void storePage(bool asDefault, bool facePass) = 0;
    virtual bool checkPage() { return true; }

    // True when the in-memory value changed. With asDefault the value is
    // written under "Defaults/" in every case.
    bool storeIValue(int id, int value, bool asDefault);
    bool storeSValue(int id, const QString &text, bool asDefault);
    bool storePValue(int id, int first, int second, bool asDefault);

    QToolButton *factoryButton() const { return m_factoryButton; }
    QToolButton *defaultButton() const { return m_defaultButton; }

public slots:
    void setAsFactory();
    void setAsDefault();

protected:
    // The main window the dialog belongs to, or null.
    SettingsDialogHost *host() const;

    int intSetting(int id, int source) const;
    QString textSetting(int id, int source) const;
    QPoint pairSetting(int id, int source) const;

    // The page title in the page's font, 2 points larger and bold.
    QLabel *createHeading();
    // A stretch, the default button and the factory button.
    QHBoxLayout *createResetRow();
    // The arrangement most pages share: heading, rows, stretch, reset row.
    QVBoxLayout *createPageLayout(QLayout *rows);
    QToolButton *createToolButton(const QString &icon, double pixmapScale, int iconSide);
    // A label of the page; an empty tool tip repeats the text.
    QLabel *createLabel(const QString &text, const QString &toolTip = QString());

    // A command of the page: its button and its registered action run the
    // slot alike, and the button's tool tip shows the action's keys.
    template<typename Page>
    void bindCommand(QAbstractButton *button, const char *actionName, int context, const QString &toolTip,
                     Page *page, void (Page::*slot)(), int buttonCheck, int actionCheck, const char *tag)
    {
        QmrAction *action = addPageAction(actionName, context, button, toolTip);
        connectAssert(bool(connect(button, &QAbstractButton::released, page, slot)), buttonCheck, tag);
        connectAssert(bool(connect(action, &QAction::triggered, page, slot)), actionCheck, tag);
    }
    QmrAction *addPageAction(const char *actionName, int context, QWidget *toolTipWidget, const QString &toolTip);

private:
    QString m_title;
    Settings *m_settings;
    QToolButton *m_factoryButton = nullptr;
    QToolButton *m_defaultButton = nullptr;
};

// The line edit's text with every control character 1 to 31 made a blank.
QString scrubbedText(const QLineEdit *edit);

// Spin boxes that correct an entry outside their range to the nearest valid value.
QSpinBox *createSpinBox(const IntRange &range, QWidget *parent = nullptr);
QDoubleSpinBox *createDoubleSpinBox(const RealRange &range, double step, QWidget *parent = nullptr);

// The interface scale that icon and spacing sizes are multiplied by.
double pageScale();
// side x the interface scale, truncated.
int scaledSide(int side);
