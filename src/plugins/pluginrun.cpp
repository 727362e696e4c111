#include "pluginrun.h"

#include "diagnostics.h"
#include "multipleselection.h"
#include "plugin.h"
#include "pluginsdialog.h"
#include "qmr.h"
#include "quilldata.h"
#include "quillitem.h"
#include "textutils.h"

#include <QCoreApplication>

namespace {

const char runContext[] = "Quillhall";
const char deniedText[] = "Plugin denied for current theme";
const char resultTitle[] = "Result";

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
    // Processes and stores or copies one theme; false when it is passed over with its branch.
    bool visit(QuillItem *theme, const MultipleSelection &selection);
    QuillItem *skipResult(QuillItem *theme) const;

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

bool PluginRun::visit(QuillItem *theme, const MultipleSelection &selection)
{
    if (isProtectedFromPlugins(m_doc, theme))
        return false;
    // Copies outside an encrypted branch would hold its plaintext in the clear.
    if (m_inNewTheme && theme != m_start && m_doc->isCoded(theme))
        return false;
    const QString name = getThemeName(theme);
    QString newName;
    if (selection.inName) {
        const QString processed = m_plugin->process(name, m_pluginWindow, theme);
        if (!processed.isNull())
            newName = scrubControlChars(processed);
    }
    const bool link = theme->isLink();
    QString text;
    QString newText;
    if (!link) {
        text = m_doc->getDescription(theme, false);
        if (selection.inText && m_plugin->acceptsKind(m_doc->getThemeType(theme)))
            newText = m_plugin->process(text, m_pluginWindow, theme);
    }
    // The tree plug-ins work on the theme itself.
    if (!selection.inName && !selection.inText)
        m_plugin->process(QString(), m_pluginWindow, theme);

    if (!m_inNewTheme) {
        if (!newText.isNull())
            m_doc->setDescription(theme, newText, true);
        if (!newName.isNull()) {
            const QString escaped = m_doc->escapeSystemThemeName(newName);
            if (escaped != name)
                m_doc->setThemeName(theme, escaped);
        }
        return true;
    }
    if (!m_result) {
        m_result = m_doc->insertTopChild(m_start, m_plugin->actionsData()->title, QLatin1String(""));
        m_copyParent = m_result;
    }
    const QString copyName = m_doc->escapeSystemThemeName(newName.isNull() ? name : newName);
    const QString copyText = link ? QString(QLatin1String("")) : (newText.isNull() ? text : newText);
    m_lastCopy = m_doc->insertBottomChild(m_copyParent, copyName, copyText);
    if (!link)
        takeKind(m_lastCopy, theme);
    return true;
}

void PluginRun::multiple(const MultipleSelection &selection)
{
    m_window.storeMainText();
    // A rename still open is the user's own edit, not part of the run.
    m_window.closeItemNameEditBox();
    QuillItem *current = m_window.currentTheme();
    if (!m_doc || !current)
        return;
    m_start = selection.range == MultipleSelection::AllThemes ? m_doc->root() : m_doc->findMark(current);
    if (!m_start)
        return;
    m_doc->beginEditTree();
    m_doc->beginUndoSeries();
    QuillItem *theme = m_start;
    for (;;) {
        const bool entered = visit(theme, selection);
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
    m_window.treeDataModified();
    m_window.showDescription();
    m_doc->endUndoSeries();
    m_doc->endEditTree(true);
}

QString runText(const char *text)
{
    return QCoreApplication::translate(runContext, text);
}

// The theme a run starts from, as far as it is known before the plug-in prepares.
QuillItem *runTarget(QuillData *doc, QuillItem *current, int mode, const MultipleSelection &selection)
{
    if (!doc || !current)
        return nullptr;
    if (mode == Multiple)
        return selection.range == MultipleSelection::AllThemes ? doc->root() : doc->findMark(current);
    return current;
}

} // namespace

PluginEditor::~PluginEditor() = default;

PluginRunWindow::~PluginRunWindow() = default;

bool isProtectedFromPlugins(QuillData *doc, QuillItem *theme)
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
        if (isProtectedFromPlugins(lock.doc(), target)) {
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
