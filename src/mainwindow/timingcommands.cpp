/*
 * Picks the theme that serves as the timing log and writes the timing's lines to it.
 * setTimingEnabled() takes the view's current theme, and appendTimingString() looks that theme up
 * again before it writes. The document's dataChanged signal leads to the same check, so a deleted
 * log theme is noticed even between two lines. Two flags explain a line without a place: m_logLost
 * after a reported loss, m_dropLines while a cleared document stops the timing.
 */
#include "timingcommands.h"

#include "descriptionstackedwidget.h"
#include "diagnostics.h"
#include "linklistview.h"
#include "qmr.h"
#include "quilldata.h"
#include "quillitem.h"
#include "settingid.h"
#include "settings.h"
#include "timing.h"

#include <QAction>

TimingCommandsHost::~TimingCommandsHost() = default;

TimingCommands::TimingCommands(TimingCommandsHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

TimingCommands::~TimingCommands() = default;

void TimingCommands::setTiming(Timing *timing)
{
    m_timing = timing;
}

Timing *TimingCommands::timing() const
{
    return m_timing;
}

void TimingCommands::setDocument(QuillData *document)
{
    if (m_document == document)
        return;
    // Otherwise a change or clear of the former document would still act on the log theme of the
    // new one.
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_logTheme = nullptr;
    m_document = document;
    if (document) {
        connect(document, &QuillData::dataChanged, this, &TimingCommands::checkLogTheme);
        connect(document, &QuillData::cleared, this, &TimingCommands::documentCleared);
    }
}

QuillItem *TimingCommands::logTheme()
{
    if (m_logTheme && (!m_document || !m_document->findItem(m_logTheme)))
        m_logTheme = nullptr;
    return m_logTheme;
}

bool TimingCommands::isTimingRunning() const
{
    return m_timing && m_timing->isWorking();
}

void TimingCommands::stopTiming()
{
    // Unchecking the command switches the timing off; a run without it is stopped directly.
    QAction *enable = m_timing ? m_timing->enableAction() : nullptr;
    if (enable && enable->isChecked())
        enable->setChecked(false);
    else if (m_timing && m_timing->isWorking())
        m_timing->disableTiming();
    // Cleared only after the stop, during which the total of the run can still be written to the
    // log.
    m_logTheme = nullptr;
}

void TimingCommands::setTimingEnabled(bool enabled)
{
    m_logLost = false;
    if (!enabled) {
        m_logTheme = nullptr;
        return;
    }
    LinkListView *view = m_host.timingView();
    QuillItem *current = view ? view->currentTheme() : nullptr;
    // Without a view current is null too, so the view is not used in the second test.
    if (!current || view->getThemeType(current) != TextPlain) {
        showWarning(tr("Current theme is no plain text theme, so will no Log for Timing."), m_host.timingWindow());
        m_logTheme = nullptr;
        return;
    }
    m_logTheme = current;
    const Settings *settings = m_host.timingSettings();
    // Warns only when all three are empty; one filled string is enough for the normal report. The
    // log theme is set in either case.
    const bool stringsEmpty = settings && settings->sValue(sidtmPauseString).isEmpty()
                              && settings->sValue(sidtmStartString).isEmpty()
                              && settings->sValue(sidtmStopString).isEmpty();
    if (stringsEmpty)
        showWarning(tr("Strings for Timing is empty in Settings. Nothing will be written on timing Log theme "
                       "(current theme)."),
                    m_host.timingWindow());
    else
        showReport(tr("Timing is enabled"), tr("Timing is enabled now! Current theme will be used as Timing Log"),
                   m_host.timingWindow(), false, ReportInformationKind);
}

void TimingCommands::appendTimingString(const QString &line)
{
    if (line.isEmpty() || m_dropLines)
        return;
    // Has to run before logTheme(), which clears a stale pointer silently; the warning about the
    // lost log would then not appear.
    checkLogTheme();
    QuillItem *theme = logTheme();
    if (theme && theme == m_host.shownMark() && m_host.timingStack()) {
        m_host.timingStack()->forcedAppendPlainText(line);
        return;
    }
    LinkListView *view = m_host.timingView();
    if (theme && view) {
        view->appendTextToSource(theme, line);
        return;
    }
    // The user was told when the log went.
    if (m_logLost)
        return;
    assertReport(false, 93016, QStringLiteral("appendTimingString2"));
}

void TimingCommands::appendTextToROSource(const QString &text)
{
    QuillItem *theme = logTheme();
    LinkListView *view = m_host.timingView();
    if (theme && view)
        view->appendTextToSource(theme, text);
}

void TimingCommands::checkLogTheme()
{
    // The left side must be read first, since logTheme() sets the pointer to null when the theme
    // is gone. The next check finds null already, so a loss is reported once.
    if (m_logTheme && !logTheme())
        logThemeGone();
}

void TimingCommands::documentCleared()
{
    // The themes are gone already: the total of a running timing has no place left.
    m_logTheme = nullptr;
    m_logLost = false;
    // Stopping can send a last line to appendTimingString(), which would otherwise end in its
    // assertReport.
    m_dropLines = true;
    stopTiming();
    m_dropLines = false;
}

void TimingCommands::logThemeGone()
{
    // Keeps later lines of this run from raising the assertReport; the next switch of the timing
    // resets it.
    m_logLost = true;
    showWarning(tr("The timing log theme was deleted. Timing goes on without a log."), m_host.timingWindow());
}
