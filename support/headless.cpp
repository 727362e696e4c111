/*
 * Stands in for the user and the main window wherever the program would ask or report something.
 * Messages and log lines are dropped, questions get their refusing answer at once, and the window
 * reports no open leaf texts and no reminder lock. The document's own questions go through
 * callbacks instead, so cancelDocumentQuestions must run before a document can ask one.
 */
#include "headless.h"

#include "dirtreeoptions.h"
#include "quilldata.h"

namespace Headless {

void ClosedBoxes::showMessage(const QString &, const QString &, int, QWidget *)
{
}

bool ClosedBoxes::askYesNo(const QString &, const QString &, QWidget *)
{
    return false;
}

int ClosedBoxes::askChoice(const QString &, const QString &, const QString &, const QStringList &, int,
                           int escapeIndex, QWidget *)
{
    return escapeIndex;
}

QString SilentApplication::messageContext(const QWidget *) const
{
    return QString();
}

void SilentApplication::syslogAppend(const QString &)
{
}

double SilentApplication::faceRate() const
{
    return 1.0;
}

QString Window::flushLeafWindows(QuillItem *, int)
{
    return QString();
}

bool Window::isReminderLocked() const
{
    return false;
}

void Window::setWindowUpdatesEnabled(QWidget *, bool)
{
}

void cancelDocumentQuestions()
{
    // These setters are static, so they are not tied to one document. An empty string refuses the
    // first two questions, false the last two.
    QuillData::setCodecQuestion([](const QString &, const QString &, QWidget *) { return QString(); });
    QuillData::setPasswordQuestion([](bool, const QString &, QWidget *) { return QString(); });
    QuillData::setListenQuestion([](const QString &, QuillData::ListenChoice &) { return false; });
    QuillData::setDirTreeQuestion([](DirTreeOptions &, QWidget *) { return false; });
}

} // namespace Headless
