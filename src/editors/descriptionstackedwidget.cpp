/*
 * Keeps four editors in one stacked widget and sends each request to the one whose page is
 * current. Text comes in through setText(), which first rescues an unsaved edit, then fills the
 * page of the requested box and shows it; getEditorText() and getBrowserText() take it out again.
 * The shown kind is not stored anywhere: the tests compare currentWidget() with the pages, and the
 * dispatching methods build on those tests. The plain and rich editors share the TextEditWrapper
 * interface, while the table and the browser get branches of their own.
 */
#include "descriptionstackedwidget.h"

#include "diagnostics.h"
#include "qmr.h"
#include "quilldata.h"
#include "quillitem.h"
#include "settingid.h"
#include "settings.h"
#include "tabletable.h"
#include "tabletableobject.h"
#include "textbrowser.h"
#include "texteditwrapper.h"
#include "textutils.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTextDocument>

namespace {

const int minimumStackWidth = 100;

// A null menu is skipped, so showPage() can pass on what an editor's menu() returns without
// testing it.
void enableMenu(QMenu *menu, bool on)
{
    if (menu)
        menu->setEnabled(on);
}

} // namespace

const char *const DescriptionStackedWidget::plainEditorName = "MainPlainTextEditName";
const char *const DescriptionStackedWidget::browserName = "MainBrowser";
const char *const DescriptionStackedWidget::richEditorName = "MainRichTextEdit";
const char *const DescriptionStackedWidget::tableEditorName = "MainTableEdit";

// The default branch takes plain text and any unlisted code alike, so an unknown kind still gets a
// page.
int descriptionBoxOfTextType(int textType)
{
    switch (textType) {
    case TextRich:
        return BoxRich;
    case TextHtml:
        return BoxBrowser;
    case TextTable:
        return BoxTable;
    default:
        return BoxPlain;
    }
}

// BoxNone falls into the default with BoxPlain, so a box that was never chosen gives a plain
// theme.
int textTypeOfDescriptionBox(int box)
{
    switch (box) {
    case BoxBrowser:
        return TextHtml;
    case BoxRich:
        return TextRich;
    case BoxTable:
        return TextTable;
    default:
        return TextPlain;
    }
}

void rescueTextToClipboard(const QString &text)
{
    // On the clipboard first: it is there while the box is shown.
    QGuiApplication::clipboard()->setText(text);
    // The wording is also the lookup key of the translation: changing a letter here detaches any
    // translation made for it.
    showError(QCoreApplication::translate("DescriptionStackedWidget",
                                          "You lose data!!! This data from the editor of text will be send to "
                                          "clipboard. "),
              nullptr, false);
}

// The editors are built before any page is added, because plainPage(), richPage() and tablePage()
// ask them for their widgets.
DescriptionStackedWidget::DescriptionStackedWidget(QWidget *parent, QObject *owner)
    : QStackedWidget(parent)
{
    setMinimumWidth(minimumStackWidth);
    m_plainWrapper = std::make_unique<PlainTextEditWrapper>(this, plainEditorName, owner);
    m_plainWrapper->setText(QLatin1String(""), false);
    m_richWrapper = std::make_unique<RichTextEditWrapper>(this, richEditorName, 0, owner);
    m_richWrapper->setText(QLatin1String(""), false);
    m_tableEditor = std::make_unique<TableObject>(this, tableEditorName, owner);
    // A raw pointer is enough for the browser: it is itself a page, and the stack deletes it as
    // its Qt parent.
    m_browser = new TextBrowser(this, browserName, owner);
    // The order gives each page the index of its box code minus one: the browser has index 1 and
    // BoxBrowser is 2. The first page added becomes the current one, so the stack starts on the
    // plain editor.
    addWidget(plainPage());
    addWidget(m_browser);
    addWidget(richPage());
    addWidget(tablePage());
}

// The page objects go before the widgets: each takes its editor with it.
DescriptionStackedWidget::~DescriptionStackedWidget() = default;

QWidget *DescriptionStackedWidget::plainPage() const
{
    return m_plainWrapper->widget();
}

QWidget *DescriptionStackedWidget::richPage() const
{
    return m_richWrapper->widget();
}

QWidget *DescriptionStackedWidget::tablePage() const
{
    return m_tableEditor->widget();
}

// Only the pointer is kept, and applyFonts() reads through it later, so the settings must live as
// long as the stack uses them.
void DescriptionStackedWidget::setSettings(Settings *settings)
{
    m_settings = settings;
    m_plainWrapper->setSettings(settings);
    m_richWrapper->setSettings(settings);
    m_browser->setSettings(settings);
    m_tableEditor->setSettings(settings);
}

// The stack does not remember this font; a later applyFonts() replaces it with the one from the
// settings.
void DescriptionStackedWidget::setEditorsFont(const QFont &font)
{
    m_plainWrapper->setFont(font);
    m_richWrapper->setFont(font);
    m_tableEditor->setFont(font);
    m_browser->setFont(font);
}

// Without settings the fonts stay as they are.
void DescriptionStackedWidget::applyFonts(bool leaf)
{
    if (!m_settings)
        return;
    const QFont font = fontFromString(m_settings->sValue(leaf ? sidFontLeafWindowData : sidFontMainEditWidgetData));
    m_plainWrapper->setFont(font);
    m_richWrapper->setFont(font);
    m_browser->setFont(font);
    m_tableEditor->setFont(font);
}

// Reaches the three text pages and not the table. The value goes on unscaled, so converting it is
// left to the editors.
void DescriptionStackedWidget::setTabStopWidth(int tenths)
{
    m_plainWrapper->setTabStopWidth(tenths);
    m_richWrapper->setTabStopWidth(tenths);
    m_browser->setTabStopWidth(tenths);
}

// An event filter sees only what is sent to the very object it is installed on, so it goes on the
// inner editors and the table instead of the pages around them.
void DescriptionStackedWidget::installEditorsEventFilter(QObject *filter)
{
    m_plainWrapper->editor()->installEventFilter(filter);
    m_richWrapper->editor()->installEventFilter(filter);
    m_browser->installEventFilter(filter);
    m_tableEditor->table()->installEventFilter(filter);
}

// Each test checks current first, so that a null current widget can never match a page. If nothing
// matches, the failure is reported and the plain box is the fallback.
int DescriptionStackedWidget::currentDescriptionBox() const
{
    QWidget *current = currentWidget();
    if (current && current == plainPage())
        return BoxPlain;
    if (current && current == richPage())
        return BoxRich;
    if (current && current == m_browser)
        return BoxBrowser;
    if (current && current == tablePage())
        return BoxTable;
    assertReport(false, 22003, QStringLiteral("DescriptionStackedWidget::currentDescriptionBox"));
    return BoxPlain;
}

bool DescriptionStackedWidget::isEditBoxShown() const
{
    return currentWidget() && currentWidget() == plainPage();
}

bool DescriptionStackedWidget::isTextBrowserShown() const
{
    return currentWidget() && currentWidget() == m_browser;
}

bool DescriptionStackedWidget::isRichEditBoxShown() const
{
    return currentWidget() && currentWidget() == richPage();
}

bool DescriptionStackedWidget::isTableAsRowShown() const
{
    return currentWidget() && currentWidget() == tablePage();
}

// Null also stands for the table and the browser, so callers test the result and then go on to
// their branches for those pages. The stack keeps ownership.
TextEditWrapper *DescriptionStackedWidget::currentTextEditWrapper() const
{
    if (isEditBoxShown())
        return m_plainWrapper.get();
    if (isRichEditBoxShown())
        return m_richWrapper.get();
    return nullptr;
}

Table *DescriptionStackedWidget::currentTable() const
{
    return isTableAsRowShown() ? m_tableEditor->table() : nullptr;
}

// A page with a toolbar is unwrapped to the editor on it; the cast fails for any other page, which
// is returned as it is, as is null.
QWidget *DescriptionStackedWidget::currentEditorWidget() const
{
    QWidget *current = currentWidget();
    if (auto *page = qobject_cast<WidgetAndToolbar *>(current))
        return page->editor();
    return current;
}

// The page and the box must name the same editor, since the menus follow box and the stack follows
// page. At most one menu stays enabled: BoxRich gives off, on, off, and BoxBrowser turns all three
// off.
void DescriptionStackedWidget::showPage(QWidget *page, int box)
{
    enableMenu(m_plainWrapper->editor()->menu(), box == BoxPlain);
    enableMenu(m_richWrapper->editor()->menu(), box == BoxRich);
    enableMenu(m_tableEditor->table()->menu(), box == BoxTable);
    setCurrentWidget(page);
}

void DescriptionStackedWidget::showEditBox()
{
    showPage(plainPage(), BoxPlain);
}

void DescriptionStackedWidget::showRichEditBox()
{
    showPage(richPage(), BoxRich);
}

void DescriptionStackedWidget::showTextBrowser()
{
    showPage(m_browser, BoxBrowser);
}

void DescriptionStackedWidget::showTableAsRow()
{
    showPage(tablePage(), BoxTable);
}

// Does not go through setText(): nothing is rescued and plain text is not converted, so html has
// to be markup already and a changed text is for the caller to store beforehand.
void DescriptionStackedWidget::showHtmlText(const QString &html)
{
    m_browser->setText(html, false);
    showTextBrowser();
}

void DescriptionStackedWidget::showEmptyRichText()
{
    setText(QLatin1String(""), BoxRich, false);
}

// Looks only at the page shown now, so it has to run before that page is refilled or left. It does
// not heed m_blocked.
void DescriptionStackedWidget::saveLostTextToClipboard()
{
    // The table's edits count as the editors' do: they are just as lost.
    QString lost;
    if (TextEditWrapper *wrapper = currentTextEditWrapper()) {
        if (!wrapper->isModified())
            return;
        lost = wrapper->text();
    } else if (isTableAsRowShown()) {
        // The state is a number: above zero means edited, and clearModified() puts it back to 0.
        if (m_tableEditor->table()->modifiedState() <= 0)
            return;
        lost = m_tableEditor->text();
    } else {
        return;
    }
    rescueTextToClipboard(lost);
}

// The rescue comes first because the switch may overwrite the edited text or change which page is
// current. A caller that has stored the text must also have cleared the modified mark, or the user
// gets the error box. internal matters only to the plain and rich editors.
void DescriptionStackedWidget::setText(const QString &text, int box, bool internal)
{
    saveLostTextToClipboard();
    switch (box) {
    case BoxNone:
    case BoxPlain:
        m_plainWrapper->setText(text, internal);
        // Every load of plain text turns this state off, so a caller that wants it on has to set
        // it after setText().
        m_plainWrapper->setOldStyleReadOnly(false);
        showEditBox();
        break;
    case BoxBrowser:
        // Text that looks like markup goes in unchanged and other text is turned into HTML first:
        // "<b>x</b>" stays as it is, "two words" is converted.
        m_browser->setText(Qt::mightBeRichText(text) ? text : m_richWrapper->plainTextToHtml(text), false);
        showTextBrowser();
        break;
    case BoxRich:
        m_richWrapper->setText(text, internal);
        showRichEditBox();
        break;
    case BoxTable:
        // The header is not set here; setDescriptionText() calls setTableHeader() before it gets
        // this far.
        m_tableEditor->setText(text);
        showTableAsRow();
        break;
    // For an unknown box the rescue has already run, but no text is loaded and the page stays.
    default:
        break;
    }
}

// An explicit box overrides the theme's own kind, and BoxNone asks for that kind: a TextHtml theme
// then goes to BoxBrowser. On either way to the table the header is set before the text. An item
// that is null or has no owner is reported and leaves the pane unchanged.
void DescriptionStackedWidget::setDescriptionText(QuillItem *item, int box)
{
    QuillData *document = item ? item->owner() : nullptr;
    if (!document) {
        assertReport(false, 22002, QStringLiteral("DescriptionStackedWidget::setDescriptionText"));
        return;
    }
    if (box == BoxNone) {
        const int type = document->getThemeType(item);
        box = descriptionBoxOfTextType(type);
        if (type == TextTable)
            setTableHeader(item);
    } else if (box == BoxTable) {
        setTableHeader(item);
    }
    setText(document->getDescription(item, false), box, false);
}

void DescriptionStackedWidget::setTableHeader(QuillItem *item)
{
    QuillData *document = item ? item->owner() : nullptr;
    if (!document) {
        assertReport(false, 22001, QStringLiteral("DescriptionStackedWidget::setTableHeader"));
        return;
    }
    // A theme that never was a table (its kind has just been switched) has
    // no stored layout yet: its columns start with their own widths.
    const QuillItem *mark = document->findMark(item);
    // A null mark counts as no stored layout; the test stops before hasTableData() is called on
    // it.
    const QList<int> widths = mark && mark->hasTableData() ? document->tableColumnsWidth(item) : QList<int>();
    m_tableEditor->setTableHeader(document->tableHeader(item), widths);
}

void DescriptionStackedWidget::forcedAppendPlainText(const QString &line)
{
    if (TextEditWrapper *wrapper = currentTextEditWrapper()) {
        wrapper->append(line);
    } else if (isTableAsRowShown()) {
        m_tableEditor->append(line);
    } else if (isTextBrowserShown()) {
        // The browser shows a text it cannot change: its owner appends to the theme.
        emit appendTextToSource(line);
    } else if (currentWidget()) {
        assertReport(false, 22005, QStringLiteral("forcedAppendPlainText"));
    }
}

// The browser is refused because what it shows may be the output of plainTextToHtml() and not the
// theme's own text.
bool DescriptionStackedWidget::getEditorText(QString &out) const
{
    if (TextEditWrapper *wrapper = currentTextEditWrapper()) {
        out = wrapper->text();
        return true;
    }
    if (isTableAsRowShown()) {
        out = m_tableEditor->text();
        return true;
    }
    return false;
}

bool DescriptionStackedWidget::getBrowserText(QString &out) const
{
    if (!isTextBrowserShown())
        return false;
    out = m_browser->waitingText();
    return true;
}

// On a text page both conditions are needed: an editor may give back a text that differs from the
// stored one though nobody touched it. For the table a changed layout is enough, even with equal
// text. The browser never counts as changed.
bool DescriptionStackedWidget::isTextChanged(QuillItem *item) const
{
    QuillData *document = item ? item->owner() : nullptr;
    if (m_blocked || !document)
        return false;
    if (TextEditWrapper *wrapper = currentTextEditWrapper())
        return document->descriptionDiffers(item, wrapper->text()) && wrapper->isTouched();
    if (isTableAsRowShown())
        return document->descriptionDiffers(item, m_tableEditor->text())
               || document->tableLayoutChanged(item, m_tableEditor->table());
    return false;
}

// Goes by the editors' own marks and compares nothing with the theme, so the answer can differ
// from isTextChanged().
bool DescriptionStackedWidget::isModified() const
{
    if (m_blocked)
        return false;
    if (TextEditWrapper *wrapper = currentTextEditWrapper())
        return wrapper->isTextModified();
    if (isTableAsRowShown())
        return m_tableEditor->table()->modifiedState() > 0;
    return false;
}

void DescriptionStackedWidget::clearModified()
{
    if (m_blocked)
        return;
    if (TextEditWrapper *wrapper = currentTextEditWrapper())
        wrapper->setModified(false);
    else if (isTableAsRowShown())
        m_tableEditor->table()->setModifiedState(0);
}

// Unlike clearModified(), this works while blocked too, and it leaves the table's state alone.
void DescriptionStackedWidget::setModified(bool modified)
{
    if (TextEditWrapper *wrapper = currentTextEditWrapper())
        wrapper->setModified(modified);
}

// Counts from 0. Without a current cell the table's row is negative, and qMax() turns that into 0,
// the same answer as for the first row.
int DescriptionStackedWidget::cursorLine() const
{
    if (m_blocked)
        return 0;
    if (TextEditWrapper *wrapper = currentTextEditWrapper())
        return wrapper->cursorBlockNumber();
    if (Table *table = currentTable())
        return qMax(0, table->currentRow());
    return 0;
}

int DescriptionStackedWidget::cursorColumn() const
{
    if (m_blocked)
        return 0;
    if (TextEditWrapper *wrapper = currentTextEditWrapper())
        return wrapper->cursorPositionInBlock();
    if (Table *table = currentTable())
        return qMax(0, table->currentColumn());
    return 0;
}

// Gives 0 when blocked or when the editor is not a scroll area, and 100 when there is nothing to
// scroll.
int DescriptionStackedWidget::scrollPercent() const
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(currentEditorWidget());
    if (m_blocked || !area)
        return 0;
    const QScrollBar *bar = area->verticalScrollBar();
    // The scroll area hides the bar's container when the text fits.
    if (!bar || !bar->isVisibleTo(area) || !bar->isEnabled())
        return 100;
    // With a range of 0 to 300, a page step of 99 and the value 100, span is 400 and the result is
    // 200 * 100 / 400 = 50. The top gives 25 and the bottom 100. The added 1 keeps the divisor
    // above zero when range and page step are both 0.
    const int span = bar->maximum() - bar->minimum() + bar->pageStep() + 1;
    return (bar->value() - bar->minimum() + bar->pageStep() + 1) * 100 / span;
}

// Put the value back with setScrollPosition() while the same page is shown, since that method also
// acts on the current page.
int DescriptionStackedWidget::scrollPosition() const
{
    if (m_blocked)
        return 0;
    if (TextEditWrapper *wrapper = currentTextEditWrapper())
        return wrapper->scrollPosition();
    if (Table *table = currentTable())
        return table->scrollPosition();
    return m_browser ? m_browser->scrollPosition() : 0;
}

void DescriptionStackedWidget::setCursorPosition(int position)
{
    if (TextEditWrapper *wrapper = currentTextEditWrapper())
        wrapper->setCursorPosition(position);
    else if (isTableAsRowShown())
        m_tableEditor->setCursorPosition(position);
}

void DescriptionStackedWidget::setScrollPosition(int value)
{
    if (TextEditWrapper *wrapper = currentTextEditWrapper())
        wrapper->setScrollPosition(value);
    else if (isTextBrowserShown())
        m_browser->setScrollPosition(value);
    else if (isTableAsRowShown())
        m_tableEditor->setScrollPosition(value);
}

// The plain editor and the table select by position, while the rich editor and the browser search
// for the text again. A position counted in markup would not fit what they display: in
// "<b>cat</b>" the word starts at 3, on the screen at 0.
bool DescriptionStackedWidget::selectFoundText(int position, int length, int count, int findFlags,
                                               const QString &text)
{
    if (isRichEditBoxShown())
        return m_richWrapper->findText(text, count, findFlags);
    if (isEditBoxShown())
        return m_plainWrapper->selectRange(position, length);
    if (isTableAsRowShown())
        return m_tableEditor->selectText(position, length);
    if (isTextBrowserShown())
        return m_browser->findText(text, count, QTextDocument::FindFlags(findFlags));
    return false;
}

void DescriptionStackedWidget::undo()
{
    if (isEditBoxShown())
        m_plainWrapper->undo();
    else if (isRichEditBoxShown())
        m_richWrapper->undo();
}

void DescriptionStackedWidget::redo()
{
    if (isEditBoxShown())
        m_plainWrapper->redo();
    else if (isRichEditBoxShown())
        m_richWrapper->redo();
}

void DescriptionStackedWidget::selectAll()
{
    if (TextEditWrapper *wrapper = currentTextEditWrapper())
        wrapper->selectAll();
    else if (isTextBrowserShown())
        m_browser->selectAll();
}

// A toggle keeps the editors equal only if they were equal before, so switching one of them alone
// elsewhere would leave it opposite to the others.
void DescriptionStackedWidget::toggleLineWrap()
{
    // All three switch together, so that they keep one state whatever is shown.
    m_plainWrapper->toggleLineWrap();
    m_browser->toggleLineWrap();
    m_richWrapper->toggleLineWrap();
}

void DescriptionStackedWidget::editTextByExternalEditor()
{
    if (isEditBoxShown())
        m_plainWrapper->editor()->editTextByExternalEditor();
}

// Hidden pages are updated as well, so they need no refresh when they are shown later.
void DescriptionStackedWidget::updateFace()
{
    m_richWrapper->editor()->updateFace();
    m_plainWrapper->editor()->updateFace();
    m_tableEditor->table()->updateIcons();
}

// The focus goes to the editor itself, because a page may be only a container with a toolbar. The
// browser is its own page and is served by the last branch.
void DescriptionStackedWidget::focusCurrentEditor()
{
    if (TextEditWrapper *wrapper = currentTextEditWrapper())
        wrapper->textEdit()->setFocus(Qt::OtherFocusReason);
    else if (Table *table = currentTable())
        table->setFocus(Qt::OtherFocusReason);
    else if (QWidget *current = currentWidget())
        current->setFocus(Qt::OtherFocusReason);
}

// The stack has no use for keys itself, so it hands the focus on to the editor.
void DescriptionStackedWidget::focusInEvent(QFocusEvent *event)
{
    QStackedWidget::focusInEvent(event);
    focusCurrentEditor();
}
