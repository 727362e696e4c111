/*
 * Shows a log in a read-only rich text view and queues lines that arrive while the window is
 * hidden. appendMessage turns a message into HTML and adds it to the pending text; flushPending
 * moves that text into the view, at once for a window that is not hidden and otherwise from
 * showEvent. Line numbers are block numbers and can include the waiting lines, so the last line
 * has its number before the view holds it. Buttons and key actions share their slots, which emit
 * signals for the owner to act on. Hiding the window removes the marking colour.
 */
#include "logdialog.h"

#include "editorservices.h"
#include "iconfaces.h"
#include "keyaction.h"
#include "links.h"
#include "qmr.h"
#include "qmraction.h"
#include "qmyboxlayout.h"
#include "richtexteditbase.h"
#include "texttohtml.h"
#include "textutils.h"

#include <QColor>
#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// New lines of a log that asks for it; hiding the window takes it off again.
const QColor markColor = QColor(Qt::cyan);
const QColor unmarkedColor = QColor(Qt::white);
// hideEvent searches the view's HTML for this text, so it has to match the way the editor writes a
// background colour.
const QString markStyle = QStringLiteral("background-color:%1;");
// An empty line is a paragraph of its own, as the rich text engine writes
// one: a bare break would join whatever comes before it, or make two lines
// after a rich line.
const QString emptyLine = QStringLiteral("<p style=\"-qt-paragraph-type:empty;\"><br /></p>");
const QChar lineFeed = QLatin1Char('\n');

const int defaultWidth = 460;
const int defaultHeight = 312;

// The constructor's addCommand calls repeat these names, so a renamed row has to be renamed there
// too.
const KeyActionRow logRows[] = {
    {"LogClear", QT_TRANSLATE_NOOP("LogDialog", "Clear Log text"), kacLog, kagLogDialog, "Alt+C"},
    {"LogNote", QT_TRANSLATE_NOOP("LogDialog", "Note themes by selected lines"), kacLog, kagLogDialog, "Alt+N"},
    {"LogGoTo", QT_TRANSLATE_NOOP("LogDialog", "Go to cursor"), kacLog, kagLogDialog, "Alt+G"},
    {"LogSpecial", QT_TRANSLATE_NOOP("LogDialog", "Special action"), kacLog, kagLogDialog, "Alt+Z"},
};

} // namespace

void registerLogKeyActions()
{
    registerKeyActionRows("LogDialog", logRows);
}

LogDialog::LogDialog(const QString &title, Settings *settings, const QString &userButtonText, int width,
                     int height, const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : Dialog(parent, nullptr, false, flags | Qt::Window)
    , m_settings(settings)
{
    setWindowIcon(createScaledIcon(QStringLiteral(":/Reminder")));

    m_editBox = editorServices()->createRichTextEdit(this, "editBox");
    m_editBox->setNoLinkOnDoubleClick(true);
    m_editBox->setSettings(settings);
    m_editBox->setLineWrap(true);
    m_editBox->setText(text, false);
    m_editBox->setFocus();
    m_editBox->setReadOnly(true);
    setWindowTitle(title);

    connectAssert(bool(connect(m_editBox, &RichTextEditBase::doubleClicked, this, &LogDialog::onDoubleClickOnLog)),
                  0, "LogDialog doubleClicked");
    connectAssert(bool(connect(m_editBox, &RichTextEditBase::midButtonReleased, this,
                               &LogDialog::onMidButtonReleased)),
                  0, "LogDialog midButtonReleased");

    m_clearButton = new QPushButton(tr("Clear"), this);
    m_wrapButton = new QPushButton(tr("Unwrap"), this);
    m_goToButton = new QPushButton(tr("Go to"), this);
    m_noteButton = new QPushButton(tr("Note selection"), this);
    m_userButton = new QPushButton(userButtonText, this);
    m_userButton->setVisible(!userButtonText.isEmpty());

    m_wrapKeyAction = findKeyAction(QStringLiteral("WrapUnwrap"), kacWidget);
    if (m_wrapKeyAction)
        m_wrapKeyAction->addToolTipWidget(m_wrapButton, tr("Unwrap"));

    connectAssert(bool(connect(m_clearButton, &QPushButton::pressed, this, &LogDialog::clearText)), 0,
                  "LogDialog clear");
    connectAssert(bool(connect(m_goToButton, &QPushButton::released, this, &LogDialog::goToPressed)), 0,
                  "LogDialog go to");
    connectAssert(bool(connect(m_noteButton, &QPushButton::released, this, &LogDialog::noteSel)), 0,
                  "LogDialog note");
    connectAssert(bool(connect(m_userButton, &QPushButton::released, this, &LogDialog::onUserButton)), 0,
                  "LogDialog user button");
    // The button only asks the editor to toggle. Its caption changes when the editor reports back
    // through wordWrapToggled, so it also follows a toggle made another way.
    connectAssert(bool(connect(m_wrapButton, &QPushButton::pressed, m_editBox, &RichTextEditBase::toggleLineWrap)),
                  0, "LogDialog wrap");
    connectAssert(bool(connect(m_editBox, &RichTextEditBase::wordWrapToggled, this,
                               &LogDialog::textWordWrapToggled)),
                  0, "LogDialog wordWrapToggled");
    connectAssert(bool(connect(m_editBox, &RichTextEditBase::textChangedTRUE, this, &LogDialog::textChanged)), 0,
                  "LogDialog textChangedTRUE");

    auto *buttons = new QMyHBoxLayout(true);
    buttons->addWidget(m_userButton);
    buttons->addStretch();
    buttons->addWidget(m_wrapButton);
    buttons->addWidget(m_goToButton);
    buttons->addWidget(m_noteButton);
    buttons->addWidget(m_clearButton);
    auto *layout = new QMyVBoxLayout(false);
    layout->addWidget(m_editBox);
    layout->addLayout(buttons);
    setLayout(layout);

    addCommand("LogClear", &LogDialog::clearText, m_clearButton, tr("Clear"));
    addCommand("LogNote", &LogDialog::noteSel, m_noteButton, tr("Note themes by selected lines"));
    addCommand("LogGoTo", &LogDialog::goToPressed, m_goToButton, tr("Go to cursor"));
    addCommand("LogSpecial", &LogDialog::onUserButton, m_userButton, userButtonText);

    // One negative value replaces both: 600 by -1 becomes 460 by 312.
    if (width < 0 || height < 0) {
        width = defaultWidth;
        height = defaultHeight;
    }
    resize(width, height);
}

LogDialog::~LogDialog()
{
    deleteWidgetActions(this);
}

// Gives a button's slot a key action as well, so both ways run the same code, and lists the action
// on the button's tooltip.
void LogDialog::addCommand(const char *name, void (LogDialog::*slot)(), QPushButton *button, const QString &toolTip)
{
    QmrAction *action = createAction(this, QLatin1String(name), kacLog);
    connectAssert(bool(connect(action, &QAction::triggered, this, slot)), 0, name);
    action->addToolTipWidget(button, toolTip);
    addAction(action);
}

void LogDialog::appendMessage(const QString &text, int mode)
{
    // Mode 1 forces rich text, 0 lets Qt judge by the content, and any other value means plain
    // text: "<b>x</b>" is rich under 0 but plain under 2.
    const bool rich = mode == 1 || (mode == 0 && Qt::mightBeRichText(text));
    const QColor &color = m_markNewLines ? markColor : unmarkedColor;
    QString line;
    if (rich) {
        line = editorServices()->htmlWithBackColor(text, color);
    } else {
        QString plain = text;
        // Only one closing line feed is dropped, so "a\n\n" keeps one.
        if (plain.endsWith(lineFeed))
            plain.chop(1);
        // A log line shows its TABs and blanks as they are.
        line = textToParagraphs(textToHtml(plain, m_settings, 0, false, color, 0), 0, color, 0, true);
    }
    if (line.isEmpty())
        line = emptyLine;

    // Lines for a shown window are queued too, so there is a single way into the view and the
    // order is kept.
    m_pendingText += line;
    ++m_pendingCount;
    // A minimised window is not hidden in this sense, so its lines go into the view straight away.
    if (!isHidden())
        flushPending();
}

// Returns false when nothing was waiting, and then leaves the cursor and the scroll position
// alone.
bool LogDialog::flushPending()
{
    if (m_pendingText.isEmpty())
        return false;
    // Only the new lines: setting the whole view again would cost each line
    // the time of the whole log.
    m_editBox->appendBlocks(editorServices()->htmlLinesToBlocks(m_pendingText));
    // Moving the cursor to the end brings the newest line into sight; a selection in the view does
    // not outlast this.
    QTextCursor cursor = m_editBox->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_editBox->setTextCursor(cursor);
    m_editBox->ensureCursorVisible();
    clearPending();
    return true;
}

// The counters describe m_pendingText and have to be reset with it: an old m_countedLength would
// make lineNumber skip the start of the next batch.
void LogDialog::clearPending()
{
    m_pendingText.clear();
    m_pendingCount = 0;
    m_countedLength = 0;
    m_countedBlocks = 0;
}

// An empty QTextDocument still has one block. Counting it as zero gives the first waiting line the
// number 0.
int LogDialog::viewLineCount() const
{
    const QTextDocument *document = m_editBox->document();
    return document->isEmpty() ? 0 : document->blockCount();
}

// Returns a number counted from zero: the cursor's block, or with last the final block, waiting
// lines included. Ten blocks in the view and three waiting give 10 + 3 - 1 = 12.
int LogDialog::lineNumber(bool last)
{
    if (!last)
        return m_editBox->textCursor().blockNumber();
    if (m_pendingText.isEmpty())
        return m_editBox->document()->blockCount() - 1;
    // Waiting lines go below those of the view. A line may take several
    // blocks, so they are counted as the view will take them; each line
    // starts a block of its own, so only the lines not yet counted are read.
    if (m_countedLength < m_pendingText.size()) {
        // A scratch document parses just the uncounted tail: with 300 of 450 characters already
        // counted, the last 150 are read and their blocks added to the sum.
        QTextDocument lines;
        lines.setHtml(editorServices()->htmlLinesToBlocks(m_pendingText.mid(m_countedLength)));
        m_countedBlocks += lines.blockCount();
        m_countedLength = m_pendingText.size();
    }
    return viewLineCount() + m_countedBlocks - 1;
}

void LogDialog::setNavigationEnabled(bool on)
{
    m_goToButton->setEnabled(on);
    m_noteButton->setEnabled(on);
}

// Key events go to the widget with the focus, often the editor, so filtering the window alone
// would miss them.
void LogDialog::installEventFilters(QObject *filter)
{
    m_editBox->installEventFilter(filter);
    installEventFilter(filter);
}

// Replaces what the view holds; lines still waiting stay queued and come after the new text at the
// next flush.
void LogDialog::setText(const QString &text, bool plain)
{
    if (plain)
        m_editBox->setPlainText(text);
    else
        m_editBox->setHtml(text);
}

// Clears the marking of the block at the cursor, in the block format and on its characters. The
// read-only state is lifted for the edit, then put back along with the cursor position.
void LogDialog::unmarkCurrentLine()
{
    const bool readOnly = m_editBox->isReadOnlyRequested();
    const int position = m_editBox->textCursor().position();
    m_editBox->setReadOnly(false);

    QTextCursor cursor = m_editBox->textCursor();
    QTextBlockFormat block = cursor.blockFormat();
    block.clearBackground();
    cursor.setBlockFormat(block);
    // The selection spans the block from start to end, so that the colour reaches the whole line
    // and not just the word at the cursor.
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    m_editBox->setTextCursor(cursor);
    m_editBox->applyBackColor(unmarkedColor);

    m_editBox->setCursorPosition(position);
    m_editBox->setReadOnly(readOnly);
}

void LogDialog::clearText()
{
    m_editBox->clear();
    emit cleared();
}

void LogDialog::goToPressed()
{
    emit needGoToLine(lineNumber(false), false);
}

void LogDialog::noteSel()
{
    QTextCursor cursor = m_editBox->textCursor();
    if (!cursor.hasSelection())
        return;
    const int position = cursor.position();
    const int anchor = cursor.anchor();
    const int startl = lineNumber(false);
    cursor.setPosition(anchor);
    m_editBox->setTextCursor(cursor);
    const int endl = lineNumber(false);
    // The cursor now stands at the old anchor; moving to the old position while keeping the anchor
    // rebuilds the selection in its first direction.
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    m_editBox->setTextCursor(cursor);
    emit needNote(startl, endl);
}

void LogDialog::onUserButton()
{
    emit userButtonReleased();
}

// The caption names what the next press will do, so wrapped text offers "Unwrap".
void LogDialog::textWordWrapToggled(bool wrapped)
{
    const QString text = wrapped ? tr("Unwrap") : tr("Wrap");
    m_wrapButton->setText(text);
    // Listed again so that a later change of keys keeps the new text.
    if (m_wrapKeyAction)
        m_wrapKeyAction->addToolTipWidget(m_wrapButton, text);
}

void LogDialog::textChanged()
{
}

// Showing a hidden log also brings in its waiting lines, through showEvent, before the window is
// raised.
void LogDialog::popup()
{
    if (isHidden())
        show();
    raiseAndActivate(this);
}

// Does nothing while the "Go to" button is disabled or hidden. A link or picture under the cursor
// takes precedence over going to the line; without a window, a relative file link has no data
// folder to be resolved against.
void LogDialog::onDoubleClickOnLog()
{
    if (!m_goToButton->isEnabled() || m_goToButton->isHidden())
        return;
    if (openUrlAt(nullptr, m_editBox->textCursor()))
        return;
    goToPressed();
}

void LogDialog::onMidButtonReleased(Qt::KeyboardModifiers modifiers)
{
    if (modifiers != Qt::NoModifier)
        return;
    // wordCharFormat moves the cursor it gets. This is a copy, so the view's cursor stays on the
    // line that unmarkCurrentLine will work on.
    QTextCursor cursor = m_editBox->textCursor();
    const QTextCharFormat format = wordCharFormat(cursor);
    // A format without a background reports black here, so an unmarked word does not match.
    if (colorToHex(format.background().color()) == colorToHex(markColor))
        unmarkCurrentLine();
}

void LogDialog::moveEvent(QMoveEvent *event)
{
    Dialog::moveEvent(event);
    emit needSaveState();
}

void LogDialog::resizeEvent(QResizeEvent *event)
{
    Dialog::resizeEvent(event);
    emit needSaveState();
}

void LogDialog::showEvent(QShowEvent *event)
{
    // The window no longer counts as hidden, and the lines that waited go in before the base class
    // handles the event.
    flushPending();
    Dialog::showEvent(event);
}

void LogDialog::hideEvent(QHideEvent *event)
{
    // A minimised window still counts as visible and keeps its marking.
    if (!isVisible()) {
        const QString marking = markStyle.arg(colorToHex(markColor));
        QString html = m_editBox->text();
        // Setting the whole text again takes time that grows with the log and disturbs the cursor,
        // so it is done only when a marking is found, and the position is restored afterwards.
        if (html.contains(marking, Qt::CaseInsensitive)) {
            const int position = m_editBox->textCursor().position();
            html.remove(marking, Qt::CaseInsensitive);
            m_editBox->setText(html, false);
            m_editBox->setCursorPosition(position);
        }
    }
    Dialog::hideEvent(event);
    emit hided();
}
