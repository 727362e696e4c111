/*
 * Shows the reminder settings as controls, copies them from and to the settings, and rehearses a
 * reminder with the values on screen. loadPage and storePage handle the same four settings, so a
 * new one has to be added to both, and to onTest if the rehearsal should respect it. onTest writes
 * the controls into a settings table of its own and drives a scheduler built on that table, so a
 * Test leaves the window's settings alone. Table and scheduler are made on the first Test and kept
 * for later ones.
 */
#include "remindersettingsframe.h"

#include "diagnostics.h"
#include "keyaction.h"
#include "qmyboxlayout.h"
#include "reminderscheduler.h"
#include "settings.h"
#include "settingsdialogservices.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

const int spriteIndent = 40;

} // namespace

// Reads no settings: the controls keep their initial values, with the two size boxes enabled,
// until loadPage runs.
ReminderSettingsFrame::ReminderSettingsFrame(Settings *settings, const QString &title, QWidget *parent,
                                             const char *objectName, Qt::WindowFlags flags)
    : SettingsFrame(settings, title, parent, objectName, flags)
    , m_showToday(new QCheckBox(tr("Show today tasks on start"), this))
    , m_select(createToolButton(QStringLiteral(":/Open"), 1.5, 24))
    , m_soundFile(new QLineEdit(this))
    , m_sprite(new QCheckBox(tr("Show sprite"), this))
    , m_width(createSpinBox(spriteSideRange, this))
    , m_height(createSpinBox(spriteSideRange, this))
    , m_test(new QPushButton(tr("Test"), this))
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    m_showToday->setToolTip(tr("Show today tasks on start"));
    m_sprite->setToolTip(tr("Show sprite"));
    connectAssert(bool(connect(m_sprite, &QCheckBox::stateChanged, this, &ReminderSettingsFrame::setEnabledSprite)),
                  3019, "SettingsDialog007");
    bindCommand(m_select, "SettingsSelectFile", kacSettingsReminder, tr("Select..."), this,
                &ReminderSettingsFrame::setSoundFileName, 3020, 0, "SettingsDialog008");
    bindCommand(m_test, "SettingsTest", kacSettingsReminder, tr("Test"), this, &ReminderSettingsFrame::onTest, 3021,
                0, "SettingsDialog011");

    auto *rows = new QMyVBoxLayout(true);
    rows->addWidget(m_showToday);
    auto *sound = new QMyHBoxLayout(true);
    sound->addWidget(createLabel(tr("Sound file")));
    sound->addStretch();
    sound->addWidget(m_select);
    rows->addLayout(sound);
    rows->addWidget(m_soundFile);
    rows->addWidget(m_sprite);
    auto *size = new QMyHBoxLayout(true);
    size->addSpacing(spriteIndent);
    size->addWidget(createLabel(tr("Sprite size")));
    size->addWidget(m_width);
    size->addWidget(new QLabel(QStringLiteral("X"), this));
    size->addWidget(m_height);
    size->addWidget(createLabel(tr("pixels")));
    rows->addLayout(size);
    auto *test = new QMyHBoxLayout(true);
    test->addStretch();
    test->addWidget(m_test);
    test->addStretch();
    rows->addLayout(test);
    createPageLayout(rows);
}

// Defined here, where ReminderScheduler is a complete type, because the header only declares it
// and unique_ptr needs the full type to delete it. Members die in reverse order, so the scheduler
// goes before the table it was given.
ReminderSettingsFrame::~ReminderSettingsFrame() = default;

// The callable must not be empty, as onTest calls it without a check.
void ReminderSettingsFrame::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void ReminderSettingsFrame::loadPage(int source)
{
    m_showToday->setChecked(intSetting(sidReminderShowAllTaskOnStart, source) != 0);
    const bool sprite = intSetting(sidReminderSpriteWindow, source) != 0;
    m_sprite->setChecked(sprite);
    // setChecked emits stateChanged only on a real change. A new page loading a stored 0 gets no
    // signal, and without this call the size boxes would stay enabled.
    setEnabledSprite(sprite ? Qt::Checked : Qt::Unchecked);
    m_soundFile->setText(textSetting(sidReminderSoundFile, source));
    const QPoint size = pairSetting(sidReminderSpriteWindowSize, source);
    // A stored size of 10 by 5000 shows as 64 by 2000, and the next storePage writes those clamped
    // numbers.
    m_width->setValue(spriteSideRange.clamp(size.x()));
    m_height->setValue(spriteSideRange.clamp(size.y()));
}

void ReminderSettingsFrame::setEnabledSprite(int state)
{
    m_width->setEnabled(state == Qt::Checked);
    m_height->setEnabled(state == Qt::Checked);
}

// The size is stored even while the sprite is switched off, so it is still there when the sprite
// is switched on again. The face pass flag is ignored.
void ReminderSettingsFrame::storePage(bool asDefault, bool)
{
    storeIValue(sidReminderShowAllTaskOnStart, m_showToday->isChecked() ? 1 : 0, asDefault);
    storeIValue(sidReminderSpriteWindow, m_sprite->isChecked() ? 1 : 0, asDefault);
    storeSValue(sidReminderSoundFile, scrubbedText(m_soundFile), asDefault);
    storePValue(sidReminderSpriteWindowSize, m_width->value(), m_height->value(), asDefault);
}

void ReminderSettingsFrame::setSoundFileName()
{
    const QString chosen = settingsChooser()->chooseOpenFile(this, tr("Open sound file"),
                                                             resolveExistingFile(scrubbedText(m_soundFile)),
                                                             tr("Sound files") + QStringLiteral(" (*.wav)"));
    // An empty answer means nothing was chosen and leaves the typed path as it is.
    if (!chosen.isEmpty())
        m_soundFile->setText(chosen);
}

bool ReminderSettingsFrame::checkPage()
{
    const QString sound = scrubbedText(m_soundFile);
    // An empty field passes silently; only a name that resolves to no file brings the warning.
    if (!sound.isEmpty() && resolveExistingFile(sound).isEmpty())
        showWarning(tr("Sound file doesn't exist"), this, false);
    return true;
}

void ReminderSettingsFrame::onTest()
{
    if (!m_testReminder) {
        m_testSettings = std::make_unique<Settings>();
        m_testReminder = createReminderScheduler(this, m_testSettings.get(), nullptr);
        // The table stays but the scheduler is still null, so the next press tries again with a
        // fresh table.
        if (!m_testReminder)
            return;
        // The log shows above the settings dialog, which runs modally.
        m_testReminder->setLogModal(true);
    }
    // The scheduler is reused between presses, so what the last Test planned has to go first.
    m_testReminder->clear(true);

    m_testSettings->setIValue(sidReminderShowAllTaskOnStart, m_showToday->isChecked() ? 1 : 0);
    m_testSettings->setSValue(sidReminderSoundFile, scrubbedText(m_soundFile));
    m_testSettings->setIValue(sidReminderSpriteWindow, m_sprite->isChecked() ? 1 : 0);
    m_testSettings->setPValue(sidReminderSpriteWindowSize, m_width->value(), m_height->value());

    // The clock is read once, so the task's text, date and time agree even when the minute or the
    // day changes meanwhile. At 9:05 the text is 9:5 "Test", as the numbers are not padded.
    const QDateTime now = m_clock();
    const QString task = tr("%1:%2 \"Test\"").arg(now.time().hour()).arg(now.time().minute());
    // Planned from yesterday, the task of this minute counts as due.
    m_testReminder->setScheduler(task, now.date().addDays(-1), now.time());
    if (m_testSettings->iValue(sidReminderShowAllTaskOnStart) != 0)
        m_testReminder->todayAllTask();
    m_testReminder->iterate();
}
