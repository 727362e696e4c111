/*
 * Puts plain, rich and spelling editors behind one interface, each shown in a page with its
 * toolbar. The base class does nothing or answers with neutral values, and the subclasses replace
 * what their editor supports. For the plain and rich editors a change signal runs through
 * needTextChanged() and leaves as textChanged(). The rich and spelling constructors also measure
 * Qt's paragraph margin with a sample text.
 */
#include "texteditwrapper.h"

#include "editorservices.h"
#include "qmr.h"
#include "texttohtml.h"

#include <QTextBlockFormat>

namespace {

const QLatin1String measuringText("<p>1</p>");

// The margin Qt gives a default paragraph becomes the program's standard margin.
void measureDefaultParagraphMargin(CorrectedRichTextEdit *editor)
{
    editor->setText(measuringText, true);
    const QTextBlockFormat format = editor->textCursor().blockFormat();
    const double top = format.doubleProperty(QTextFormat::BlockTopMargin);
    const double bottom = format.doubleProperty(QTextFormat::BlockBottomMargin);
    // The larger margin counts, cut to a whole number: 12 and 12.5 give 12. A margin missing from
    // the format reads as 0.
    setDefaultParagraphMargin(int(qMax(top, bottom)));
    // The measuring text is the program's, no change of the user's.
    editor->setModified(false);
}

} // namespace

TextEditWrapper::TextEditWrapper(QWidget *parent, QWidget *editor, QWidget *toolbar)
{
    // With either one missing no page is made, and textEdit() gives null until setToolbar()
    // supplies both.
    if (editor && toolbar)
        m_page = new WidgetAndToolbar(parent, editor, toolbar);
}

TextEditWrapper::~TextEditWrapper() = default;

QWidget *TextEditWrapper::textEdit() const
{
    return m_page ? m_page->editor() : nullptr;
}

QWidget *TextEditWrapper::widget() const
{
    if (m_page)
        return m_page;
    return textEdit();
}

void TextEditWrapper::setScrollPosition(int)
{
}

void TextEditWrapper::setCursorPosition(int)
{
}

QString TextEditWrapper::text() const
{
    return QString();
}

void TextEditWrapper::setWaitingTime(int)
{
}

bool TextEditWrapper::isModified() const
{
    return false;
}

int TextEditWrapper::cursorBlockNumber() const
{
    return 0;
}

int TextEditWrapper::cursorPositionInBlock() const
{
    return 0;
}

bool TextEditWrapper::isCursorMoved() const
{
    return false;
}

bool TextEditWrapper::isTouched() const
{
    return false;
}

bool TextEditWrapper::isTextModified() const
{
    return false;
}

bool TextEditWrapper::isWaitingText() const
{
    return false;
}

QTextCursor TextEditWrapper::textCursor()
{
    return QTextCursor();
}

void TextEditWrapper::setTextCursor(const QTextCursor &)
{
}

void TextEditWrapper::setModified(bool)
{
}

QRect TextEditWrapper::editorGeometry() const
{
    const QWidget *editor = textEdit();
    return editor ? editor->geometry() : QRect();
}

void TextEditWrapper::replaceTextCursor(const QTextCursor &)
{
}

QString TextEditWrapper::selectedText()
{
    return QString();
}

QString TextEditWrapper::selectedHtml()
{
    return QString();
}

void TextEditWrapper::ensureCursorVisible()
{
}

bool TextEditWrapper::replaceSelection(const QString &)
{
    return false;
}

bool TextEditWrapper::replaceSelectionHtml(const QString &)
{
    return false;
}

int TextEditWrapper::scrollPosition() const
{
    // Minus one cannot be mistaken for a real position, as 0 could, which is the top.
    return -1;
}

// Builds a new page around the editor and toolbar, replacing the present page if there is one.
// Without both widgets nothing changes. A null parent means the place where the editor is now.
void TextEditWrapper::setToolbar(QWidget *editor, QWidget *toolbar, QWidget *parent)
{
    if (!editor || !toolbar)
        return;
    if (!parent)
        parent = editor->parentWidget();
    if (m_page) {
        // The editor and the toolbar outlive the page they leave.
        WidgetAndToolbar *old = m_page;
        // When the editor already sits in the old page, the parent found above is that page, which
        // is about to be deleted. The new page then goes where the old one was.
        if (parent == old)
            parent = old->parentWidget();
        for (QWidget *child : {old->editor(), old->toolbar()}) {
            // Deleting a widget deletes its children, so both must be moved out before the page
            // goes. A child that already has another parent is left there.
            if (child && child->parentWidget() == old)
                child->setParent(parent);
        }
        delete old;
    }
    m_page = new WidgetAndToolbar(parent, editor, toolbar);
}

void TextEditWrapper::setReadOnly(bool)
{
}

void TextEditWrapper::setOldStyleReadOnly(bool)
{
}

void TextEditWrapper::clear()
{
}

void TextEditWrapper::append(const QString &)
{
}

void TextEditWrapper::insert(const QString &)
{
}

void TextEditWrapper::setText(const QString &, bool)
{
}

void TextEditWrapper::setText(const QString &text)
{
    // The short form counts as a text that is not internal; SpellTextEditWrapper's short form does
    // the opposite.
    setText(text, false);
}

void TextEditWrapper::toggleLineWrap()
{
}

void TextEditWrapper::setLineWrap(bool)
{
}

void TextEditWrapper::ensureTextVisible()
{
}

void TextEditWrapper::selectAll()
{
}

void TextEditWrapper::copy()
{
}

void TextEditWrapper::cut()
{
}

void TextEditWrapper::paste()
{
}

void TextEditWrapper::needTextChanged()
{
    emit textChanged();
}

PlainTextEditWrapper::PlainTextEditWrapper(QWidget *parent, const char *name, QObject *owner)
{
    takeEditor(new CorrectedTextEdit(parent, name, false, owner));
    assertReport(bool(connect(m_editor.data(), &CorrectedTextEdit::textChangedTRUE, this,
                              &TextEditWrapper::needTextChanged)),
                 12001, QStringLiteral("PlainTextEdit"));
}

bool PlainTextEditWrapper::selectRange(int position, int length)
{
    QTextCursor cursor = textCursor();
    // characterCount() includes the closing paragraph mark, so the last valid position is one
    // less: "abc" counts 4, and a position of 10 becomes 3. An empty document still counts 1,
    // which gives 0.
    cursor.setPosition(qBound(0, position, cursor.document()->characterCount() - 1));
    // False when the text ends before length characters, but what was reached is still selected:
    // in "abc", position 1 and length 5 select "bc".
    const bool moved = cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, length);
    setTextCursor(cursor);
    ensureCursorVisible();
    return moved;
}

RichTextEditWrapper::RichTextEditWrapper(QWidget *parent, const char *name, int waitingTime, QObject *owner)
{
    auto *editor = new CorrectedRichTextEdit(parent, name, waitingTime, owner);
    // Measured before the signal is connected below, so the sample text sends no textChanged() to
    // the wrapper's users.
    measureDefaultParagraphMargin(editor);
    editor->setCommandsLocked(false);
    takeEditor(editor);
    assertReport(bool(connect(editor, &RichTextEditBase::textChangedTRUE, this, &TextEditWrapper::needTextChanged)),
                 22004, QStringLiteral("RichTextEdit"));
}

QString RichTextEditWrapper::selectedHtml()
{
    return m_editor->selectedHtml();
}

void RichTextEditWrapper::ensureCursorVisible()
{
    m_editor->ensureCursorVisible();
}

bool RichTextEditWrapper::replaceSelectionHtml(const QString &text)
{
    return m_editor->replaceSelectionHtml(text);
}

bool RichTextEditWrapper::findText(const QString &text, int count, int findFlags)
{
    if (count <= 0)
        return false;
    // The search runs in the text the user sees, also one that still waits.
    m_editor->ensureTextVisible();
    bool found = false;
    // Each search goes on from the match before it, so a count of 2 ends on the second match. On
    // false the cursor may already have moved to an earlier match.
    for (int i = 0; i < count; ++i)
        found = m_editor->find(text, QTextDocument::FindFlags(findFlags));
    if (!found)
        return false;
    ensureCursorVisible();
    return true;
}

QString RichTextEditWrapper::plainTextToHtml(const QString &text) const
{
    return textToHtml(text, m_editor->settings(), -1, true, Qt::white, -1);
}

void RichTextEditWrapper::pastePlain()
{
    m_editor->pastePlain();
}

void RichTextEditWrapper::pastePlainAsHtml()
{
    m_editor->pastePlainAsHtml();
}

SpellTextEditWrapper::SpellTextEditWrapper(QWidget *parent, const char *name)
    : m_editor(new CorrectedRichTextEdit(parent, name, 0, nullptr))
{
    measureDefaultParagraphMargin(m_editor);
    m_editor->setCommandsLocked(true);
    // With a null parent the page is placed under the editor's present parent, the one this
    // constructor was given.
    setToolbar(m_editor, m_editor->toolBar(), nullptr);
}

SpellTextEditWrapper::~SpellTextEditWrapper()
{
    delete m_editor.data();
}

void SpellTextEditWrapper::spellAllWords()
{
    m_editor->spellAllWords();
}

QString SpellTextEditWrapper::text() const
{
    return m_editor->text();
}

QTextCursor SpellTextEditWrapper::textCursor()
{
    return m_editor->textCursor();
}

QRect SpellTextEditWrapper::editorGeometry() const
{
    return m_editor->geometry();
}

void SpellTextEditWrapper::setText(const QString &text, bool internal)
{
    m_editor->setText(text, internal);
}

void SpellTextEditWrapper::setText(const QString &text)
{
    // Texts given in the short form are passed as internal, unlike in the base class.
    setText(text, true);
}

void SpellTextEditWrapper::toggleLineWrap()
{
    m_editor->toggleLineWrap();
}

void SpellTextEditWrapper::setLineWrap(bool wrap)
{
    m_editor->setLineWrap(wrap);
}
