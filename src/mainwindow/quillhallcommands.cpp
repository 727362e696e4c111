/*
 * Passes most of the window's slots straight on to four member units: m_leaves, m_timingCmds,
 * m_reminderCmds and m_misc. initCommandUnits() hands the tree's document and the timing object to
 * the units that need them, so it has to run before their commands are used. releaseCommandUnits()
 * is its counterpart and cuts the signals that end in this window. A few small jobs, such as the
 * program icon, the trash switch and the way dialogs and delayed calls are run, are done here
 * directly.
 */
#include "quillhall.h"

#include "descriptionstackedwidget.h"
#include "interfacestyle.h"
#include "leaf.h"
#include "linklistview.h"
#include "qmraction.h"
#include "qmrapplication.h"
#include "quilldata.h"
#include "reminderscheduler.h"
#include "settingsdialog.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

// ---- The command units: the Leaf windows, the timing, the reminder and the small commands

void Quillhall::initCommandUnits()
{
    // The document is reached through m_tree, so the tree must exist by now. Both units receive
    // the same pointer.
    QuillData *document = m_tree->quillData();
    m_leaves.setDocument(document);
    m_timingCmds.setDocument(document);
    m_timingCmds.setTiming(m_timing);
    connectChecked(command(QStringLiteral("Settings")), SIGNAL(triggered()), this, SLOT(menuSettings()), 0,
                   "Settings");
}

// Signals from the children the base class deletes must not reach the units
// after they have gone.
void Quillhall::releaseCommandUnits()
{
    // Each pointer is tested, so a window with some parts missing can be released too. A null
    // signal and a null slot match every connection from that sender to this window; its
    // connections to other receivers stay.
    for (QObject *sender : std::initializer_list<QObject *>{m_tree, m_stack, m_timing}) {
        if (sender)
            disconnect(sender, nullptr, this, nullptr);
    }
    // The document and the reminder are found through the tree, so the tree must still be alive
    // here.
    if (QuillData *document = m_tree ? m_tree->quillData() : nullptr)
        disconnect(document, nullptr, this, nullptr);
    if (auto *reminder = m_tree ? dynamic_cast<QObject *>(m_tree->getReminder()) : nullptr)
        disconnect(reminder, nullptr, this, nullptr);
}

int Quillhall::runDialog(QDialog &dialog)
{
    // When m_dialogRunner is set it takes the place of exec(), and its return value is the
    // dialog's result for the caller.
    if (m_dialogRunner)
        return m_dialogRunner(dialog);
    return dialog.exec();
}

void Quillhall::runLater(int msecs, std::function<void()> call)
{
    // The window is the context: a closed and deleted window runs nothing.
    QTimer::singleShot(msecs, this, std::move(call));
}

// ---- Leaf windows

QRect Quillhall::descriptionGeometry()
{
    return m_stack->geometry();
}

int Quillhall::shownDescriptionBox()
{
    return m_stack->currentDescriptionBox();
}

void Quillhall::menuLeaf()
{
    m_leaves.menuLeaf();
}

void Quillhall::beforeDeletingTheme(QuillItem *theme)
{
    m_leaves.beforeDeletingTheme(theme);
}

// ---- Timing

void Quillhall::appendTimingString(const QString &line)
{
    m_timingCmds.appendTimingString(line);
}

void Quillhall::appendTextToROSource(const QString &line)
{
    m_timingCmds.appendTextToROSource(line);
}

void Quillhall::setTimingEnabled(bool on)
{
    m_timingCmds.setTimingEnabled(on);
}

// ---- Reminder

void Quillhall::menuReminderSoundOperation(bool off)
{
    m_reminderCmds.menuReminderSoundOperation(off);
}

void Quillhall::menuNewReminderTask()
{
    m_reminderCmds.menuNewReminderTask();
}

void Quillhall::EditReminderTask(const QString &text)
{
    m_reminderCmds.EditReminderTask(text);
}

void Quillhall::menuTasksFromDate()
{
    m_reminderCmds.menuTasksFromDate();
}

void Quillhall::menuDelay()
{
    m_reminderCmds.menuDelay();
}

void Quillhall::updateDelayIcon(int secondsLeft)
{
    m_reminderCmds.updateDelayIcon(secondsLeft);
}

void Quillhall::rememberReminderSoundOff(bool off)
{
    // Without an application object the value is dropped, because the window keeps no copy here.
    if (QMRApplication *app = qmrApp())
        app->setReminderSoundOff(off);
}

void Quillhall::restoreProgramIcon()
{
    setWindowIcon(applicationIcon());
}

// ---- Settings dialog and the small commands

SettingsDialog *Quillhall::initSettingsDialog()
{
    return m_misc.initSettingsDialog();
}

bool Quillhall::execSettingsDialog(int page)
{
    return m_misc.execSettingsDialog(page);
}

void Quillhall::applySettings()
{
    m_misc.applySettings();
}

bool Quillhall::execTableHeaderSettings()
{
    return execSettingsDialog(SettingsDialog::TablePage);
}

void Quillhall::setTrashEnabled(bool enabled)
{
    m_tree->setTrashEnabled(enabled);
}

void Quillhall::renameTableHeader(const QString &oldName, const QString &newName)
{
    m_misc.renameTableHeader(oldName, newName);
}

void Quillhall::menuSettings()
{
    m_misc.menuSettings();
}

void Quillhall::menuSymbols()
{
    m_misc.menuSymbols();
}

void Quillhall::menuReadme()
{
    m_misc.menuReadme();
}

void Quillhall::menuClearTrash()
{
    m_misc.menuClearTrash();
}

void Quillhall::menuInformation()
{
    m_misc.menuInformation();
}

void Quillhall::gotoHome()
{
    m_misc.gotoHome();
}
