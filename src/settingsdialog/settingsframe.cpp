/*
 * Carries what the settings pages have in common: reading a value from one of three sources,
 * storing it back, and building the controls. Reading goes through intSetting, textSetting and
 * pairSetting, which take the source that loadPage was given; the reset buttons call the same
 * loadPage with factory or default values. Writing goes through the store functions, which leave
 * the table alone when they find the value unchanged and, for defaults, write the persistent
 * storage first. A page's constructor has to place the reset buttons through createResetRow or
 * createPageLayout.
 */
#include "settingsframe.h"

#include "iconfaces.h"
#include "keyaction.h"
#include "myregistry.h"
#include "qmyboxlayout.h"
#include "settings.h"
#include "settingsdialogservices.h"
#include "textutils.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

namespace {

// The group of the values the program keeps up to date itself: never stored as defaults.
const char autoUpdateGroupSource[] = "Auto update. No Change.";
const int headingGrowth = 2;
const int headingWeight = 75;
const int resetIconSide = 16;

bool writesDefaults(const Settings *settings, int id)
{
    // The group is compared in its translated form, so the name must come from the same "Settings"
    // translation context for the match to succeed.
    return settings->group(id) != QCoreApplication::translate("Settings", autoUpdateGroupSource);
}

void writeDefault(const Settings *settings, int id, const QVariant &value)
{
    MyRegistry registry;
    registry.setValue(defaultsStorageKey(settings->group(id), settings->key(id)), value);
}

} // namespace

SettingsFrame::SettingsFrame(Settings *settings, const QString &title, QWidget *parent, const char *objectName,
                             Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , m_title(title)
    , m_settings(settings)
{
    if (objectName)
        setObjectName(QLatin1String(objectName));
    setFrameShape(QFrame::StyledPanel);

    m_factoryButton = createToolButton(QStringLiteral(":/HomeFactory"), 1, resetIconSide);
    m_factoryButton->setObjectName(QStringLiteral("factoryButton"));
    // This only connects the slots. The pure virtual loadPage behind them runs later, when a
    // button or key is used, and by then the derived page is complete.
    bindCommand(m_factoryButton, "SettingsReturnToFactory", kacSettings, tr("Reset to Factory Settings"), this,
                &SettingsFrame::setAsFactory, 3001, 6063, "SettingsDialog0131");
    m_defaultButton = createToolButton(QStringLiteral(":/Home"), 1, resetIconSide);
    m_defaultButton->setObjectName(QStringLiteral("defaultButton"));
    bindCommand(m_defaultButton, "SettingsReturnToDefault", kacSettings, tr("Reset to Default Settings"), this,
                &SettingsFrame::setAsDefault, 3028, 6064, "SettingsDialog0131");
}

SettingsFrame::~SettingsFrame()
{
    // This runs before QWidget's destructor deletes the child widgets, so the buttons that the
    // actions were bound to still exist here.
    deleteWidgetActions(this);
}

void SettingsFrame::setAsFactory()
{
    loadPage(FactoryValues);
}

void SettingsFrame::setAsDefault()
{
    loadPage(DefaultValues);
}

SettingsDialogHost *SettingsFrame::host() const
{
    return settingsDialogHost(this);
}

int SettingsFrame::intSetting(int id, int source) const
{
    // The flag is true for DefaultValues and false for CurrentValues, so one call serves both.
    return source == FactoryValues ? m_settings->factoryIValue(id) : m_settings->iValue(id, source == DefaultValues);
}

QString SettingsFrame::textSetting(int id, int source) const
{
    return source == FactoryValues ? m_settings->factorySValue(id) : m_settings->sValue(id, source == DefaultValues);
}

QPoint SettingsFrame::pairSetting(int id, int source) const
{
    return source == FactoryValues ? m_settings->factoryPValue(id) : m_settings->pValue(id, source == DefaultValues);
}

bool SettingsFrame::storeIValue(int id, int value, bool asDefault)
{
    // Done before the comparison below, so that the stored default is written even when the table
    // already holds the value.
    if (asDefault && writesDefaults(m_settings, id))
        writeDefault(m_settings, id, value);
    const SettingData *row = m_settings->row(id);
    if (!row || row->kind() != SettingKind::Int)
        return true;
    if (row->iValue(asDefault) == value)
        return false;
    m_settings->setIValue(id, value, asDefault);
    return true;
}

bool SettingsFrame::storeSValue(int id, const QString &text, bool asDefault)
{
    if (asDefault && writesDefaults(m_settings, id))
        writeDefault(m_settings, id, text);
    const SettingData *row = m_settings->row(id);
    if (!row)
        return true;
    // Only these two kinds are compared as text; a row of another kind goes on to setSValue and
    // counts as changed.
    if ((row->kind() == SettingKind::String || row->kind() == SettingKind::List) && row->sValue(asDefault) == text)
        return false;
    m_settings->setSValue(id, text, asDefault);
    return true;
}

bool SettingsFrame::storePValue(int id, int first, int second, bool asDefault)
{
    if (asDefault && writesDefaults(m_settings, id))
        writeDefault(m_settings, id, pointToText(first, second));
    const SettingData *row = m_settings->row(id);
    if (!row || row->kind() != SettingKind::Pair)
        return true;
    if (row->pValue(asDefault) == QPoint(first, second))
        return false;
    m_settings->setPValue(id, first, second, asDefault);
    return true;
}

QLabel *SettingsFrame::createHeading()
{
    auto *heading = new QLabel(m_title, this);
    heading->setObjectName(QStringLiteral("heading"));
    // A copy, so the page's own font stays as it is: a 9 point page gets an 11 point heading.
    QFont font = this->font();
    font.setPointSize(font.pointSize() + headingGrowth);
    font.setWeight(headingWeight);
    heading->setFont(font);
    return heading;
}

QHBoxLayout *SettingsFrame::createResetRow()
{
    auto *row = new QMyHBoxLayout(true);
    row->addStretch();
    row->addWidget(m_defaultButton);
    row->addWidget(m_factoryButton);
    return row;
}

QVBoxLayout *SettingsFrame::createPageLayout(QLayout *rows)
{
    auto *layout = new QMyVBoxLayout;
    layout->addWidget(createHeading());
    layout->addLayout(rows);
    layout->addStretch();
    layout->addLayout(createResetRow());
    // QWidget takes a layout only once, so a page either calls this or sets a layout of its own,
    // not both.
    setLayout(layout);
    return layout;
}

QToolButton *SettingsFrame::createToolButton(const QString &icon, double pixmapScale, int iconSide)
{
    auto *button = new QToolButton(this);
    button->setIcon(QIcon(createPixmap(icon, pixmapScale, resetIconSide, resetIconSide)));
    const int side = scaledSide(iconSide);
    button->setIconSize(QSize(side, side));
    button->setAutoRaise(true);
    return button;
}

QLabel *SettingsFrame::createLabel(const QString &text, const QString &toolTip)
{
    auto *label = new QLabel(text, this);
    label->setToolTip(toolTip.isEmpty() ? text : toolTip);
    return label;
}

QmrAction *SettingsFrame::addPageAction(const char *actionName, int context, QWidget *toolTipWidget,
                                        const QString &toolTip)
{
    QmrAction *action = KeyAction::createAction(QLatin1String(actionName), context, this);
    action->addToolTipWidget(toolTipWidget, toolTip);
    // Qt considers an action's shortcut only once the action belongs to a widget; here the page is
    // that widget.
    addAction(action);
    return action;
}

QString scrubbedText(const QLineEdit *edit)
{
    return edit ? scrubControlChars(edit->text()) : QString();
}

QSpinBox *createSpinBox(const IntRange &range, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setRange(range.minimum, range.maximum);
    // With a range of 5 to 50, a typed 3 becomes 5 when editing ends; Qt's default mode would
    // bring back the previous value instead.
    box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return box;
}

QDoubleSpinBox *createDoubleSpinBox(const RealRange &range, double step, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(range.minimum, range.maximum);
    box->setSingleStep(step);
    box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return box;
}

double pageScale()
{
    return interfaceScale();
}

int scaledSide(int side)
{
    // The cast cuts the fraction off: 16 at a scale of 1.3 is 20.8 and gives 20.
    return static_cast<int>(side * pageScale());
}
