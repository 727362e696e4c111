/*
 * Turns warnings, errors, failed checks and questions into a modal box and a line of the system
 * log. The reports end in showReport, which builds the line, shows the box through the current
 * presenter unless silent, and then logs. askYesNo takes its own path because the answer belongs
 * in its line. Installed application services supply the context of a line and receive it. The
 * presenter and the trace switch are shared by the whole process.
 */
#include "diagnostics.h"

#include "applicationservices.h"
#include "localclock.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTime>

#include <cstdio>

namespace {

// Gates traceWarning alone; the other reports ignore it.
bool traceEnabled = false;

// The context name is part of the lookup key, so it must match the translation files; a text
// without a translation comes back unchanged.
QString trApp(const char *text)
{
    return QCoreApplication::translate("QMRApplication", text);
}

// Widgets need a QApplication; without one a box would abort the process.
bool canShowBoxes()
{
    // The cast also gives null for a plain QCoreApplication and when there is no application
    // object at all.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

class MessageBoxPresenter : public MessagePresenter
{
public:
    void showMessage(const QString &title, const QString &text, int kind, QWidget *parent) override
    {
        if (!canShowBoxes())
            return;
        QMessageBox::Icon icon = QMessageBox::Warning;
        if (kind == ReportInformationKind)
            icon = QMessageBox::Information;
        else if (kind == ReportCriticalKind)
            icon = QMessageBox::Critical;
        // Made without standard buttons, so that the label stays "OK" in every language. As the
        // sole button it also answers Escape.
        QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
    }

    bool askYesNo(const QString &title, const QString &text, QWidget *parent) override
    {
        if (!canShowBoxes())
            return false;
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.exec();
        // Escape or the window's close button counts as No, because only the Yes button compares
        // equal here.
        return box.clickedButton() == box.button(QMessageBox::Yes);
    }

    int askChoice(const QString &title, const QString &text, const QString &detailedText, const QStringList &buttons,
                  int defaultIndex, int escapeIndex, QWidget *parent) override
    {
        if (!canShowBoxes())
            return escapeIndex;
        QMessageBox box(parent);
        if (!title.isEmpty())
            box.setWindowTitle(title);
        box.setText(text);
        box.setDetailedText(detailedText);
        QList<QPushButton *> made;
        for (const QString &label : buttons)
            made.append(box.addButton(label, QMessageBox::ActionRole));
        if (defaultIndex >= 0 && defaultIndex < made.size())
            box.setDefaultButton(made.at(defaultIndex));
        if (escapeIndex >= 0 && escapeIndex < made.size())
            box.setEscapeButton(made.at(escapeIndex));
        box.exec();
        // A box closed without one of these buttons gives index -1 and so escapeIndex, even when
        // that is out of range. With three buttons and escapeIndex 2, a click on the first returns
        // 0 and Escape returns 2.
        const int clicked = made.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
        return clicked >= 0 ? clicked : escapeIndex;
    }
};

MessageBoxPresenter defaultPresenter;
MessagePresenter *currentPresenter = &defaultPresenter;

QString reportContext(QWidget *parent)
{
    if (ApplicationServices *services = applicationServices())
        return services->messageContext(parent);
    return defaultMessageContext(parent);
}

// Four fields parted by tabs: time, context, title, text. There is no line end yet, because
// askYesNo still has its answer to add; each caller must finish the line.
QString logLineStart(const QString &title, const QString &text, QWidget *parent)
{
    return clockText(localLogTime().time()) + QLatin1Char('\t') + reportContext(parent) + QLatin1Char('\t') + title
           + QLatin1Char('\t') + text;
}

void appendToSystemLog(const QString &line)
{
    // Without services the line goes to stderr, but only in a process that cannot show boxes; in a
    // GUI process it is dropped.
    if (ApplicationServices *services = applicationServices())
        services->syslogAppend(line);
    else if (!canShowBoxes())
        std::fputs(line.toLocal8Bit().constData(), stderr);
}

QString whereText(const QString &where)
{
    return QStringLiteral(" in \"%1\"").arg(where);
}

} // namespace

MessagePresenter::~MessagePresenter() = default;

MessagePresenter *messagePresenter()
{
    return currentPresenter;
}

void setMessagePresenter(MessagePresenter *presenter)
{
    // Only the pointer is kept and nothing is deleted: the caller owns the presenter and must keep
    // it alive until another one is set.
    currentPresenter = presenter ? presenter : &defaultPresenter;
}

void showReport(const QString &title, const QString &text, QWidget *parent, bool silent, int kind)
{
    // Built before the box opens, so that the line carries the time of the report and not the time
    // the user closed the box. It is written only afterwards, since showMessage blocks.
    const QString line = logLineStart(title, text, parent) + QLatin1Char('\n');
    if (!silent)
        currentPresenter->showMessage(title, text, kind, parent);
    appendToSystemLog(line);
}

void showWarning(const QString &text, QWidget *parent, bool silent)
{
    showReport(trApp("Warning"), text, parent, silent, ReportWarningKind);
}

void showError(const QString &text, QWidget *parent, bool silent)
{
    showReport(trApp("Error"), text, parent, silent, ReportCriticalKind);
}

void showInformation(const QString &text, QWidget *parent, bool silent)
{
    showReport(trApp("Information"), text, parent, silent, ReportInformationKind);
}

void cannotDoIt(QWidget *parent)
{
    showReport(trApp("Message"), trApp("Cannot do it"), parent, false, ReportInformationKind);
}

QString instabilityWarning()
{
    return QCoreApplication::translate(
        "common", "Application Quillmere unstable!! \nSave current document in NEW file urgently, if you want to save "
                  "data.\nInformation in memory may be corrupted or lost. Save all unsaved documents of Quillmere");
}

void assertReport(bool ok, int code, const QString &where)
{
    // A failed check is reported and then returns; the caller runs on and must cope with the
    // failure itself.
    if (ok)
        return;
    // The last two values go in by one call, so that a "%" sequence inside the place name is not
    // taken for a placeholder. Code 5 and place Foo give: Assert 'A5' in "Foo", then the warning
    // on the next line.
    const QString text = trApp("Assert 'A%1'%2\n%3").arg(code).arg(whereText(where), instabilityWarning());
    showReport(trApp("Assert"), text, nullptr, false, ReportCriticalKind);
}

bool connectAssert(bool ok, int code, const char *label)
{
    if (!ok) {
        const QString in = QStringLiteral(" in ") + QString::fromUtf8(label ? label : "");
        const QString text = trApp("Connect 'C%1' failed%2").arg(code).arg(in);
        showReport(trApp("Connect assert"), text, nullptr, false, ReportCriticalKind);
    }
    // The result is passed through, so a caller can wrap a connect call and still test it.
    return ok;
}

void pointerAssert(const void *pointer, int code, const char *where)
{
    if (pointer)
        return;
    const QString text = trApp("Error 'P%1'%2.Pointer is NULL\n%3")
                             .arg(code)
                             .arg(whereText(QString::fromUtf8(where ? where : "")), instabilityWarning());
    showError(text, nullptr, false);
}

bool askYesNo(const QString &title, const QString &text, QWidget *parent)
{
    // As in showReport, the time and context are taken before the box blocks.
    QString line = logLineStart(title, text, parent);
    const bool yes = currentPresenter->askYesNo(title, text, parent);
    // The line end is part of the translated answer, so a translation that loses it would run two
    // log lines together.
    line += QLatin1Char('\t')
            + (yes ? QCoreApplication::translate("QApplication", " Answer was YES.\n")
                   : QCoreApplication::translate("QApplication", " Answer was NO.\n"));
    appendToSystemLog(line);
    return yes;
}

bool askQuestion(const QString &text, QWidget *parent)
{
    return askYesNo(QCoreApplication::translate("QApplication", "Question"), text, parent);
}

void traceWarning(const QString &text)
{
    // Silent, so a trace reaches the system log but never interrupts the user with a box.
    if (traceEnabled)
        showWarning(text, nullptr, true);
}

bool isTraceWarningEnabled()
{
    return traceEnabled;
}

void setTraceWarningEnabled(bool on)
{
    traceEnabled = on;
}

QString clockText(const QTime &time)
{
    // Pads each part to two digits: 9, 5 and 7 give "09:05:07". An invalid time has parts of -1
    // and gives "-01:-01:-01".
    return QString::asprintf("%2.2i:%2.2i:%2.2i", time.hour(), time.minute(), time.second());
}
