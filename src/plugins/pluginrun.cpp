#include "pluginrun.h"

#include "diagnostics.h"
#include "multipleselection.h"
#include "plugin.h"
#include "pluginsdialog.h"
#include "qmr.h"
#include "quilldata.h"
#include "quillitem.h"
#include "textutils.h"
#include "undoredo.h"

#include <QCoreApplication>
#include <QHash>

namespace {

const char runContext[] = "Quillhall";
const char deniedText[] = "Plugin denied for current theme";
const char resultTitle[] = "Result";
const char tooBigForUndo[] = "This run changes more than the undo history can hold (about %1 MB, %2 MB are free): it "
                             "cannot be undone, and the earlier changes can no longer be undone either.\n"
                             "Run it anyway?";
// What the undo history counts beside the characters (two bytes each): for
// a changed name or text (24 for an action, 8 for a text), for a new
// modification date (24 and 16), and at least for a copy made into a new
// theme (its insertion, number, name, text, dates, place and kind), so that
// a run the history cannot hold is always noticed.
const qint64 changeUndoCost = 32;
const qint64 dateUndoCost = 40;
const qint64 copyUndoCost = 320;

QString runText(const char *text)
{
    return QCoreApplication::translate(runContext, text);
}

// The window's view holds the document while the run works on it.
class DocumentLock
{
public:
    explicit DocumentLock(PluginRunWindow &window)
        : m_window(window)
        , m_doc(window.lockDocument())
    {
    }
    ~DocumentLock() { m_window.unlockDocument(); }
    DocumentLock(const DocumentLock &) = delete;
    DocumentLock &operator=(const DocumentLock &) = delete;

    QuillData *doc() const { return m_doc; }

private:
    PluginRunWindow &m_window;
    QuillData *m_doc;
};

// The theme a run starts from: the current theme, or for a run over several
// themes its mark or the root.
QuillItem *runTarget(QuillData *doc, QuillItem *current, int mode, const MultipleSelection &selection)
{
    if (!doc)
        return nullptr;
    if (mode == Multiple && selection.range == MultipleSelection::AllThemes)
        return doc->root();
    if (mode == Multiple)
        return doc->findMark(current);
    return current;
}

// One run of one plug-in; made for the run and dropped after it.
class PluginRun
{
public:
    PluginRun(PluginRunWindow &window, QuillData *doc, Plugin *plugin, bool inNewTheme)
        : m_window(window)
        , m_doc(doc)
        , m_plugin(plugin)
        , m_inNewTheme(inNewTheme)
        , m_pluginWindow(window.pluginWindow())
    {
    }

    void single();
    void selection();
    void multiple(const MultipleSelection &selection);

private:
    // A new first child of the parent named like the plug-in, of the source's text kind.
    QuillItem *insertResultTheme(QuillItem *parent, const QString &text, QuillItem *source);
    void takeKind(QuillItem *copy, QuillItem *source);
    // What a multiple run makes of one theme: a null text keeps what it has.
    struct Change
    {
        QString name;
        QString text;
    };
    enum class Pass { Plan, Apply };
    // Visits the range in tree order: a theme that the pass passes over is
    // not entered; on entering and on leaving a branch the copy parent follows.
    void walk(const MultipleSelection &selection, Pass pass);
    // True when the theme is passed over with its branch.
    bool isPassedOver(QuillItem *theme) const;
    void plan(QuillItem *theme, const MultipleSelection &selection);
    void apply(QuillItem *theme, const MultipleSelection &selection);
    QuillItem *skipResult(QuillItem *theme) const;
    // False when the undo history cannot hold the planned changes and the user does not want them anyway.
    bool roomForUndo() const;

    PluginRunWindow &m_window;
    QuillData *m_doc;
    Plugin *m_plugin;
    const bool m_inNewTheme;
    QWidget *m_pluginWindow;
    // A multiple run into a new theme: the theme of the result, the parent of
    // the next copy, and the copy made last.
    QuillItem *m_start = nullptr;
    QuillItem *m_result = nullptr;
    QuillItem *m_copyParent = nullptr;
    QuillItem *m_lastCopy = nullptr;
    // The new names and texts, worked out before anything is stored, and how
    // much undo history storing them takes.
    QHash<QuillItem *, Change> m_changes;
    qint64 m_undoCost = 0;
};

void PluginRun::takeKind(QuillItem *copy, QuillItem *source)
{
    const int kind = m_doc->getThemeType(source);
    if (copy && kind != TextPlain)
        m_doc->setThemeType(copy, kind);
}

QuillItem *PluginRun::insertResultTheme(QuillItem *parent, const QString &text, QuillItem *source)
{
    QuillItem *made = m_doc->insertTopChild(parent, m_plugin->actionsData()->title, text);
    takeKind(made, source);
    return made;
}

void PluginRun::single()
{
    QuillItem *theme = m_window.currentTheme();
    if (!m_doc || !theme || !m_plugin->acceptsKind(m_doc->getThemeType(theme)))
        return;
    PluginEditor *editor = m_window.currentEditor();
    if (editor)
        m_window.storeMainText();
    m_doc->beginUndoSeries();
    const QString source = editor ? editor->text() : m_doc->getDescription(theme, false);
    const QString result = m_plugin->process(source, m_pluginWindow, theme);
    if (!result.isNull()) {
        if (m_inNewTheme) {
            m_window.setCurrentTheme(insertResultTheme(m_doc->findMark(theme), result, theme));
        } else if (editor) {
            editor->selectAll();
            editor->replaceSelectionHtml(result);
        } else {
            m_doc->setDescription(theme, result, true);
            m_window.showDescription();
        }
        m_window.treeDataModified();
    }
    m_doc->endUndoSeries();
}

void PluginRun::selection()
{
    QuillItem *theme = m_window.currentTheme();
    if (!m_doc || !theme || !m_plugin->acceptsKind(m_doc->getThemeType(theme)))
        return;
    PluginEditor *editor = m_window.currentEditor();
    if (!editor)
        return;
    m_doc->beginUndoSeries();
    const QString selected = editor->selectedHtml();
    const QString result = selected.isEmpty() ? QString() : m_plugin->process(selected, m_pluginWindow, theme);
    if (!result.isNull() && m_inNewTheme) {
        // Under the mark: a link holds no themes of its own.
        m_window.setCurrentTheme(insertResultTheme(m_doc->findMark(theme), result, theme));
        m_window.treeDataModified();
    } else if (!result.isNull()) {
        const int cursor = editor->cursorPosition();
        const int start = editor->selectionStart();
        assertReport(editor->replaceSelectionHtml(result), 93008, QStringLiteral("plSelection"));
        // A selection made backwards leaves the cursor at the start of what replaced it.
        if (cursor == start)
            editor->setCursorPosition(start);
    }
    m_doc->endUndoSeries();
}

QuillItem *PluginRun::skipResult(QuillItem *theme) const
{
    return theme && theme == m_result ? theme->nextSibling() : theme;
}

bool PluginRun::isPassedOver(QuillItem *theme) const
{
    if (isProtectedFromBulkEdits(m_doc, theme))
        return true;
    // Copies outside an encrypted branch would hold its plaintext in the clear.
    return m_inNewTheme && theme != m_start && m_doc->isCoded(theme);
}

void PluginRun::plan(QuillItem *theme, const MultipleSelection &selection)
{
    Change change;
    const QString name = getThemeName(theme);
    if (selection.inName) {
        const QString processed = m_plugin->process(name, m_pluginWindow, theme);
        if (!processed.isNull())
            change.name = m_doc->escapeSystemThemeName(scrubControlChars(processed));
    }
    QString text;
    if (!theme->isLink()) {
        text = m_doc->getDescription(theme, false);
        if (selection.inText && m_plugin->acceptsKind(m_doc->getThemeType(theme)))
            change.text = m_plugin->process(text, m_pluginWindow, theme);
    }
    if (m_inNewTheme) {
        m_undoCost += copyUndoCost + 2 * qint64((change.name.isNull() ? name : change.name).size()
                                               + (change.text.isNull() ? text : change.text).size());
    } else {
        if (!change.text.isNull()) {
            m_undoCost += changeUndoCost + 2 * qint64(text.size() + change.text.size());
            if (m_doc->getDateModification(theme) != currentLocalDate())
                m_undoCost += dateUndoCost;
        }
        if (!change.name.isNull())
            m_undoCost += changeUndoCost + 2 * qint64(name.size() + change.name.size());
    }
    if (m_inNewTheme || !change.name.isNull() || !change.text.isNull())
        m_changes.insert(theme, change);
}

void PluginRun::apply(QuillItem *theme, const MultipleSelection &selection)
{
    // The tree plug-ins work on the theme itself.
    if (!selection.inName && !selection.inText)
        m_plugin->process(QString(), m_pluginWindow, theme);
    const Change change = m_changes.value(theme);
    const QString name = getThemeName(theme);
    if (!m_inNewTheme) {
        if (!change.text.isNull())
            m_doc->setDescription(theme, change.text, true);
        if (!change.name.isNull() && change.name != name)
            m_doc->setThemeName(theme, change.name);
        return;
    }
    if (!m_result) {
        m_result = m_doc->insertTopChild(m_start, m_plugin->actionsData()->title, QLatin1String(""));
        m_copyParent = m_result;
    }
    const bool link = theme->isLink();
    const QString copyName = change.name.isNull() ? m_doc->escapeSystemThemeName(name) : change.name;
    QString copyText(QLatin1String(""));
    if (!link)
        copyText = change.text.isNull() ? m_doc->getDescription(theme, false) : change.text;
    m_lastCopy = m_doc->insertBottomChild(m_copyParent, copyName, copyText);
    if (!link)
        takeKind(m_lastCopy, theme);
}

void PluginRun::walk(const MultipleSelection &selection, Pass pass)
{
    QuillItem *theme = m_start;
    for (;;) {
        const bool entered = !isPassedOver(theme);
        if (entered && pass == Pass::Plan)
            plan(theme, selection);
        else if (entered)
            apply(theme, selection);
        if (selection.range == MultipleSelection::Theme)
            break;
        QuillItem *next = entered && !theme->isLink() ? skipResult(theme->firstChild()) : nullptr;
        if (next) {
            if (m_inNewTheme)
                m_copyParent = m_lastCopy;
            theme = next;
            continue;
        }
        // The next sibling, climbing through the parents up to the start.
        bool finished = false;
        while (!next && !finished) {
            if (theme == m_start) {
                finished = true;
            } else if ((next = skipResult(theme->nextSibling()))) {
                theme = next;
            } else {
                theme = m_doc->findMark(theme->parent());
                if (!theme) {
                    assertReport(false, 93009, QStringLiteral("plMultiple"));
                    finished = true;
                } else if (m_inNewTheme && m_copyParent) {
                    m_copyParent = m_copyParent->parent();
                }
            }
        }
        if (finished)
            break;
    }
}

bool PluginRun::roomForUndo() const
{
    const UndoRedo *undo = m_doc->undoRedo();
    if (!undo || !undo->isEnabled())
        return true;
    const qint64 room = undo->sizeLimit() - undo->undoStack().totalSize();
    if (m_undoCost <= room)
        return true;
    const double megabyte = 1024.0 * 1024.0;
    return askQuestion(runText(tooBigForUndo)
                           .arg(m_undoCost / megabyte, 0, 'f', 1)
                           .arg(qMax<qint64>(room, 0) / megabyte, 0, 'f', 1),
                       m_pluginWindow);
}

void PluginRun::multiple(const MultipleSelection &selection)
{
    m_window.storeMainText();
    // A rename still open is the user's own edit, not part of the run.
    m_window.closeItemNameEditBox();
    // Without a current theme only a run over all themes knows where to start.
    m_start = runTarget(m_doc, m_window.currentTheme(), Multiple, selection);
    if (!m_start)
        return;
    // Every new name and text is known before the first is stored, so that a
    // run the undo history cannot hold changes nothing unless the user wants it.
    if (selection.inName || selection.inText || m_inNewTheme) {
        walk(selection, Pass::Plan);
        if (!roomForUndo())
            return;
    }
    m_doc->beginEditTree();
    m_doc->beginUndoSeries();
    walk(selection, Pass::Apply);
    m_window.treeDataModified();
    m_window.showDescription();
    m_doc->endUndoSeries();
    m_doc->endEditTree(true);
}

// The Trash and every theme deleted into it: a run there would change what
// the user keeps only to be able to take it back.
bool isInTrash(const QuillData *doc, const QuillItem *theme)
{
    const QuillItem *trash = doc ? doc->trashItem() : nullptr;
    return trash && theme && (theme == trash || trash->isAncestorOf(theme));
}

} // namespace

PluginEditor::~PluginEditor() = default;

PluginRunWindow::~PluginRunWindow() = default;

bool isProtectedFromBulkEdits(QuillData *doc, QuillItem *theme)
{
    return doc && theme && (doc->isTrash(theme) || doc->isCodedText(theme));
}

void runPlugin(PluginRunWindow &window, int index, int mode, const MultipleSelection &selection, bool inNewTheme)
{
    Plugin *plugin = pluginAt(index);
    if (!plugin) {
        assertReport(false, 93007, QStringLiteral("plParseAndDo"));
        return;
    }
    {
        // Refused like the Leaf command, before the plug-in asks anything.
        DocumentLock lock(window);
        QuillItem *target = runTarget(lock.doc(), window.currentTheme(), mode, selection);
        if (isProtectedFromBulkEdits(lock.doc(), target) || isInTrash(lock.doc(), target)) {
            showWarning(runText(deniedText), window.pluginWindow());
            return;
        }
    }
    // A selection run shows only the wait cursor.
    QWidget *preparedWindow = mode == Selection ? nullptr : window.pluginWindow();
    QString message;
    if (!plugin->prepare(mode, selection, inNewTheme, message, preparedWindow)) {
        if (!message.isEmpty())
            showWarning(message);
        return;
    }
    {
        DocumentLock lock(window);
        PluginRun run(window, lock.doc(), plugin, inNewTheme);
        switch (mode) {
        case Single:
            run.single();
            break;
        case Selection:
            run.selection();
            break;
        case Multiple:
            run.multiple(selection);
            break;
        default:
            assertReport(false, 93007, QStringLiteral("plParseAndDo"));
            break;
        }
    }
    const QString result = plugin->finish(preparedWindow);
    if (!result.isEmpty())
        showReport(runText(resultTitle), result, nullptr, false, 1);
}

void plParseAndDo(PluginRunWindow &window, const PluginsDialog &dialog)
{
    const int mode = dialog.actionDiapazon();
    const MultipleSelection selection = mode == Multiple ? dialog.rangeWidget()->state() : MultipleSelection();
    runPlugin(window, dialog.chosenIndex(), mode, selection, dialog.inNewTheme());
}
