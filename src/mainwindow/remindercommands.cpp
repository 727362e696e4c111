/*
 * Each dialog command here follows one path: make the dialog if its pointer is null, run it
 * through the host, then, if it was accepted and still exists, pass its values to the reminder
 * view, and finally release it if a deletion is pending. The host supplies the window, view,
 * settings and actions; apart from the window given to dialogs as parent, these are checked for
 * null before use. Editing tasks is a round trip: the theme is serialised to text, edited, and
 * stored back as one plain description. The countdown icon is driven by a view signal that the
 * delay command connects.
 */
#include "remindercommands.h"

#include "datafileformat.h"
#include "datedlg.h"
#include "delaydlg.h"
#include "delayicon.h"
#include "linklistview.h"
#include "newremindertaskdlg.h"
#include "qmr.h"
#include "qmraction.h"
#include "quilldata.h"
#include "quillitem.h"
#include "reminder.h"
#include "reminderclock.h"
#include "settingid.h"
#include "settings.h"

#include <QIcon>
#include <QPixmap>
#include <QTextStream>
#include <QWidget>

ReminderCommandsHost::~ReminderCommandsHost() = default;

namespace {

// The tag line of the branch's own theme, which the task text follows.
const QLatin1String rootTagStart("<!--0");

} // namespace

// The host is kept by reference, so it has to outlive this object.
ReminderCommands::ReminderCommands(ReminderCommandsHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

// The dialogs are children of the window and go with it.
ReminderCommands::~ReminderCommands() = default;

NewReminderTaskDlg *ReminderCommands::taskDialog() const
{
    return m_taskDialog;
}

DelayDlg *ReminderCommands::delayDialog() const
{
    return m_delayDialog;
}

DateDlg *ReminderCommands::dateDialog() const
{
    return m_dateDialog;
}

// The pointer is cleared only when the deletion succeeded, so the next command builds a new
// dialog. If deletion isn't possible yet, the pointer stays and a later call tries again.
template <typename Dlg>
void ReminderCommands::releaseIfPending(QPointer<Dlg> &dialog)
{
    if (dialog && dialog->isDeletePending() && dialog->deleteIfPossible())
        dialog = nullptr;
}

QString ReminderCommands::currentTasksText()
{
    LinkListView *view = m_host.reminderView();
    QuillData *document = view ? view->quillData() : nullptr;
    QuillItem *theme = view ? view->existingReminderTheme() : nullptr;
    // Without a reminder theme there is nothing to write, and none is made for it.
    if (!document || !theme)
        return QString();
    QString written;
    {
        QTextStream stream(&written, QIODevice::WriteOnly | QIODevice::Text);
        QString codecName = QLatin1String(defaultDataCodecName);
        const bool serialising = document->isSerialising();
        // The previous flag is put back before the result is tested, so a failed write leaves the
        // document in the state it had.
        document->setSerialising(true);
        const int result = document->saveDataToStream(stream, theme, nullptr, WriteBranch, nullptr, nullptr,
                                                      QLatin1String(bufferFileName), nullptr, false, codecName,
                                                      false, false, false);
        document->setSerialising(serialising);
        stream.flush();
        // A result with only the references bit set still counts as success; any other bit gives
        // an empty text.
        if (result & ~WriteReferencesBit)
            return QString();
    }
    unescapeHashSigns(written);
    const int tag = written.indexOf(rootTagStart);
    if (tag < 0)
        return QString();
    // Everything up to the end of the theme's own tag line is cut: "<!--0 x\nCall\n" becomes
    // "Call\n". A tag line with nothing after it gives an empty text.
    const int lineEnd = written.indexOf(QLatin1Char('\n'), tag);
    return lineEnd < 0 ? QString() : written.mid(lineEnd + 1);
}

QString ReminderCommands::protectedTasksText(const QString &text)
{
    if (text.isEmpty())
        return text;
    // The first line has no newline before it, so it needs its own test. "<a\nb\n<c" becomes "
    // <a\nb\n <c".
    QString result = text;
    if (result.startsWith(QLatin1Char('<')))
        result.prepend(QLatin1Char(' '));
    result.replace(QLatin1String("\n<"), QLatin1String("\n <"));
    return result;
}

void ReminderCommands::menuNewReminderTask()
{
    EditReminderTask(QString());
}

void ReminderCommands::EditReminderTask(const QString &taskLine)
{
    LinkListView *view = m_host.reminderView();
    if (!view || !view->quillData())
        return;
    if (!m_taskDialog) {
        m_taskDialog =
            new NewReminderTaskDlg(QString(), dynamic_cast<Reminder *>(view->getReminder()), m_host.reminderWindow());
        m_taskDialog->installEventFilters(m_host.reminderWindow());
    }
    view->setTrackReminderTheme(false);
    // Recording stays off until the new text is stored, so the replacement makes no undo step. The
    // earlier state is restored afterwards, as it may already have been off.
    const bool recording = view->isUndoRedoEnabled();
    view->setUndoRedoEnabled(false);

    m_taskDialog->setTasksText(currentTasksText());
    m_taskDialog->selectTaskLine(taskLine);
    const int result = m_host.runDialog(*m_taskDialog);

    // The dialog may have gone with a face change while it ran.
    if (result == QDialog::Accepted && m_taskDialog && view->quillData()) {
        QuillData *document = view->quillData();
        view->setTrackReminderTheme(true);
        QuillItem *theme = view->reminderTheme();
        if (theme) {
            const QString text = protectedTasksText(m_taskDialog->tasksText());
            int answer = 1;
            // The edited text already contains the sub-themes, so leaving them in place would list
            // their tasks twice.
            while (QuillItem *child = theme->firstChild()) {
                if (!document->deleteItem(child, false, &answer))
                    break;
            }
            document->setItemDescription(theme, text, true);
            view->setModified(1);
            m_host.updateCaption();
        }
    }
    // This and the steps below also run after a cancel, which must end the suspended tracking too.
    view->setTrackReminderTheme(true);
    releaseIfPending(m_taskDialog);
    view->setUndoRedoEnabled(recording);
    view->reloadReminderTasks();
}

void ReminderCommands::menuDelay()
{
    LinkListView *view = m_host.reminderView();
    if (!m_delayDialog)
        m_delayDialog = new DelayDlg(m_host.reminderWindow());
    // Connected once only; a second connection would run the icon update twice for each signal.
    if (view && !m_delayIconConnected) {
        m_delayIconConnected = connectAssert(
            bool(connect(view, &LinkListView::needUpdateDelayIcon, this, &ReminderCommands::updateDelayIcon)), 89049,
            "menuDelay1");
    }
    if (m_host.runDialog(*m_delayDialog) == QDialog::Accepted && m_delayDialog) {
        const int minutes = m_delayDialog->delayMinutes();
        const QString text = m_delayDialog->delayText();
        if (QmrAction *action = m_host.reminderAction(QStringLiteral("DelayTask")))
            action->setBaseToolTip(tr("Delay text: ") + text);
        if (view)
            view->setReminderDelay(minutes, text);
    }
    releaseIfPending(m_delayDialog);
}

void ReminderCommands::menuReminderSoundOperation(bool off)
{
    m_host.rememberReminderSoundOff(off);
    if (Settings *settings = m_host.reminderSettings())
        settings->setIValue(sidAutoReminderSoundOff, off ? 1 : 0);
    if (LinkListView *view = m_host.reminderView())
        view->reminderSoundOperation(off);
    // Keeps the action's check mark in step when the switch is changed from elsewhere.
    if (QmrAction *action = m_host.reminderAction(QStringLiteral("ReminderSoundOff")))
        action->setChecked(off);
}

void ReminderCommands::menuTasksFromDate()
{
    if (!m_dateDialog)
        m_dateDialog = new DateDlg(m_host.reminderWindow());
    // The dialog may be reused, so the date of an earlier run is replaced by the current one.
    m_dateDialog->setSelectedDate(reminderNow().date());
    if (m_host.runDialog(*m_dateDialog) == QDialog::Accepted && m_dateDialog) {
        if (LinkListView *view = m_host.reminderView())
            view->tasksFromDate(m_dateDialog->selectedDate());
    }
    releaseIfPending(m_dateDialog);
}

// The action's icon changes on every call, the window's only while the number is above zero. The
// first call without a number after a countdown restores the program icon; further calls with zero
// leave the window alone.
void ReminderCommands::updateDelayIcon(int secondsLeft)
{
    if (secondsLeft != 0)
        m_delayIconShown = true;
    const int number = delayIconNumber(secondsLeft);
    const QIcon icon(delayIconPixmap(secondsLeft));
    if (QmrAction *action = m_host.reminderAction(QStringLiteral("DelayTask")))
        action->setIcon(icon);
    if (number > 0) {
        if (QWidget *window = m_host.reminderWindow())
            window->setWindowIcon(icon);
    } else if (m_delayIconShown) {
        m_host.restoreProgramIcon();
        m_delayIconShown = false;
    }
}

// The lock has no field of its own: the action's check mark is the state, and without the action
// the reminder counts as unlocked.
bool ReminderCommands::isReminderLocked() const
{
    const QmrAction *action = m_host.reminderAction(QStringLiteral("LockReminder"));
    return action && action->isChecked();
}
