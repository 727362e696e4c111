// The system themes: the settings theme, rebuilt from the settings and
// applied back to them, and the reminder theme, whose tasks reach the
// schedulers. Both live in the companion document, out of the visible tree.

#include "quilldata.h"

#include "diagnostics.h"
#include "documentwindow.h"
#include "reminderscheduler.h"
#include "settings.h"
#include "stringtree.h"
#include "undoredo.h"

#include <QTime>

int QuillData::countBranchThemes(QuillItem *theme)
{
    int count = 0;
    // A link counts once; what it hides is not counted, like in the statistics.
    walkTree(theme, WalkLinkStartAlone, [&count](QuillItem *, int kind) {
        if (kind != WalkStart)
            ++count;
    });
    return count;
}

bool QuillData::takeCounted(QuillItem *theme)
{
    if (!theme || !theme->parent())
        return false;
    // The move is not recorded, so neither is the count: an undo of one
    // without the other would leave the counter wrong.
    for (int n = countBranchThemes(theme); n > 0; --n)
        decItemCounterUR();
    theme->parent()->takeUR(theme);
    return true;
}

bool QuillData::insertCounted(QuillItem *parent, QuillItem *theme)
{
    if (!parent || !theme || theme->parent())
        return false;
    for (int n = countBranchThemes(theme); n > 0; --n)
        incItemCounterUR();
    // The whole branch changes owner: its edits now record in this document.
    parent->insertUR(theme);
    return true;
}

void QuillData::fillSettingsTheme(QuillItem *theme, bool onlyDifferences)
{
    if (!m_settings || !theme)
        return;
    const std::unique_ptr<StringTree> tree = m_settings->toStringTree(onlyDifferences);
    const StringTree *first = tree ? tree->firstChild() : nullptr;
    if (!first)
        return;
    beginEditTree();
    beginUndoSeries();
    setDescription(theme, first->text, true);
    // Each group becomes the first child, so the groups end in reverse order.
    for (const StringTree *group = first->firstChild(); group; group = group->nextSibling()) {
        if (!group->text.isEmpty())
            createTopChild(theme, group->name, group->text);
    }
    endUndoSeries();
    endEditTree(true);
}

void QuillData::updateSettingsTheme(bool onlyDifferences)
{
    if (!m_settingsThemeEnabled || !m_settings || !m_companion || !m_companion->root() || !m_root)
        return;
    if (m_settingsThemeItem) {
        if (DocumentWindow *window = documentWindow()) {
            const QString open = window->flushLeafWindows(m_settingsThemeItem, DocumentWindow::LeafList);
            if (!open.isEmpty())
                showWarning(tr("Next Leaves: %1 will be closed").arg(open), nullptr, false);
            window->flushLeafWindows(m_settingsThemeItem, DocumentWindow::LeafClose);
        }
    }
    const RecordingPause pause(m_undoRedo);
    beginEditTree();
    if (QuillItem *old = m_settingsThemeItem) {
        m_settingsThemeItem = nullptr;
        m_companion->deleteForever(old, false);
    }
    QuillItem *theme = createTopChild(m_root, m_settingsThemeName, QString());
    m_settingsThemeItem = theme;
    fillSettingsTheme(theme, onlyDifferences);
    takeCounted(theme);
    m_companion->insertCounted(m_companion->root(), theme);
    emitDataModified(true);
    endEditTree(true);
}

void QuillData::logRefusedDocumentSettings(const QString &text) const
{
    for (const QStringRef &line : text.splitRef(QLatin1Char('\n'))) {
        const QString row = line.toString();
        int pos = 0;
        while (pos < row.size() && (row.at(pos) == QLatin1Char(' ') || row.at(pos) == QLatin1Char('\t')))
            ++pos;
        const int id = m_settings->idByKey(readSettingKey(row, pos));
        const SettingData *data = id ? m_settings->row(id) : nullptr;
        if (data && data->notInDocument == 1 && holdsPathOrCommand(id))
            showWarning(tr("The settings of the document may not set \"%1\": the line is not applied.").arg(data->key),
                        mainWindow(), true);
    }
}

bool QuillData::readSettingsTheme(QuillItem *theme, bool *ok)
{
    if (!m_settings || !theme || theme->isLink())
        return false;
    QString errors;
    bool allValid = true;
    bool replaced = false;
    beginUndoSeries();
    // The theme first, then its subthemes depth first; links are not entered.
    walkTree(theme, WalkPlain, [&](QuillItem *node, int kind) {
        if (kind != WalkTheme)
            return;
        QString text = getDescription(node, true);
        logRefusedDocumentSettings(text);
        bool valid = true;
        m_settings->parseSettingsText(text, &errors, &valid, true);
        allValid = allValid && valid;
        if (text != getDescription(node, false)) {
            beginEditTree();
            setDescription(node, text, true);
            endEditTree(true);
            replaced = true;
        }
    });
    endUndoSeries();
    if (replaced && !m_isLoad)
        emitDataModified(true);
    if (!allValid && ok)
        *ok = false;
    if (!errors.isEmpty())
        settingsError(errors);
    return allValid;
}

void QuillData::applySettingsTheme()
{
    if (m_settingsThemeItem)
        readSettingsTheme(m_settingsThemeItem, nullptr);
}

QString QuillData::reminderTaskText()
{
    // The theme lives in the companion, which answers for its texts.
    QuillData *home = m_reminderThemeItem->owner() ? m_reminderThemeItem->owner() : this;
    return home->branchText(m_reminderThemeItem);
}

bool QuillData::reloadReminderTasks()
{
    if (!m_reminderThemeItem || !m_reminder)
        return false;
    if (m_reminder->setScheduler(reminderTaskText(), currentLocalDate(), QTime::currentTime()) < 0) {
        showReport(tr("Reminder errors"), m_reminder->errorText(), mainWindow(), false, ReportCriticalKind);
        return false;
    }
    return true;
}

bool QuillData::tasksFromDate(const QDate &date)
{
    if (!m_reminderThemeItem || !m_dateReminder)
        return false;
    bool result = true;
    if (m_dateReminder->setScheduler(reminderTaskText(), date, QTime(0, 0)) < 0) {
        showReport(tr("Reminder errors"), m_dateReminder->errorText(), mainWindow(), false, ReportCriticalKind);
        result = false;
    }
    m_dateReminder->iterate();
    m_dateReminder->showReminderLog();
    m_dateReminder->clear(false);
    return result;
}
