// The rich editor's spelling: the live check of the word before the cursor
// and the whole-text pass of the spelling window. The marks are drawn over
// the text and are never part of the document: no undo step takes one away,
// no user's edit can be lost for one, and none is ever stored.

#include "correctedrichtextedit.h"

#include "applicationservices.h"
#include "spelldialog.h"
#include "textutils.h"

#include <QCoreApplication>
#include <QTextDocument>

namespace {

// The live check runs only in the editor with this object name; see isSpellActive.
const QLatin1String mainEditorName("MainRichTextEdit");
const QChar nameSeparator = QLatin1Char(',');

// Builds a mark for the characters from start up to start + length: grey text for a foreign word,
// a red wavy underline for an unknown one. The format belongs to the selection, and the cursor
// follows later edits of the document.
QTextEdit::ExtraSelection spellMark(QTextDocument *document, int start, int length, bool foreign)
{
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(document);
    mark.cursor.setPosition(start);
    mark.cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    if (foreign) {
        mark.format.setForeground(QBrush(Qt::lightGray, Qt::SolidPattern));
    } else {
        mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.format.setUnderlineColor(Qt::red);
    }
    return mark;
}

} // namespace

// Carries the next value of m_markState through the event queue to customEvent.
CorrectedRichTextEdit::SpellEvent::SpellEvent(int value)
    : QEvent(QEvent::User)
    , value(value)
{
}

CorrectedRichTextEdit::SpellEvent::~SpellEvent() = default;

// Other user events may arrive with the same type, so the cast decides which are ours, and values
// other than 0 and 1 are ignored.
void CorrectedRichTextEdit::customEvent(QEvent *event)
{
    const auto *spell = dynamic_cast<SpellEvent *>(event);
    if (!spell || (spell->value != 0 && spell->value != 1))
        return;
    // A mark taken away meanwhile leaves nothing to wait for.
    m_markState = spell->value == 1 && m_liveMark.cursor.isNull() ? 0 : spell->value;
}

bool CorrectedRichTextEdit::isSpellActive() const
{
    return objectName() == mainEditorName && !dictionaryWords().isEmpty();
}

// Splits the combo's text at the commas: "en,de" gives two names. With spelling switched off the
// list is empty, which is how the switch reaches the word and letter lookups below.
QStringList CorrectedRichTextEdit::currentDictionaryNames() const
{
    if (!m_spellEnabled || !m_dictionaryCombo)
        return QStringList();
    return m_dictionaryCombo->currentText().split(nameSeparator, Qt::SkipEmptyParts);
}

QSet<QString> CorrectedRichTextEdit::dictionaryWords() const
{
    return ::dictionaryWords(currentDictionaryNames());
}

QString CorrectedRichTextEdit::dictionaryLetters() const
{
    return ::dictionaryLetters(currentDictionaryNames());
}

// The names are read once, so that words and letters come from the same choice of dictionaries.
WordCheck CorrectedRichTextEdit::checkWord(const QString &word) const
{
    const QStringList names = currentDictionaryNames();
    return ::checkWord(word, ::dictionaryWords(names), ::dictionaryLetters(names));
}

// Returns the whole word around a position and moves *pos to its first letter. A null pos or a
// negative *pos means the character before the cursor. In "one two" with the cursor at 7, the
// search starts at 6 and gives "two" with *pos = 4. On a character that is no letter the result is
// empty and *pos keeps its value.
QString CorrectedRichTextEdit::wordAt(int *pos) const
{
    const QTextDocument *text = document();
    int n = pos ? *pos : -1;
    if (n < 0) {
        n = QTextEdit::textCursor().position() - 1;
        if (n < 0) {
            if (pos)
                *pos = 1;
            return QString();
        }
    }
    if (!isWordLetter(text->characterAt(n)))
        return QString();
    int start = n;
    while (start > 0 && isWordLetter(text->characterAt(start - 1)))
        --start;
    if (pos)
        *pos = start;
    QString word;
    for (int i = start; isWordLetter(text->characterAt(i)); ++i)
        word += text->characterAt(i);
    return word;
}

// Leaves the word at pos, if there is one, then skips to the next letter; -1 means no further
// word. characterCount() includes the closing paragraph separator, hence the + 1 in the tests:
// "one two" counts 8, so 0 leads to 4, and 4 leads to -1.
int CorrectedRichTextEdit::nextWordPosition(int pos) const
{
    const QTextDocument *text = document();
    const int count = text->characterCount();
    if (pos + 1 >= count)
        return -1;
    int p = pos;
    while (p < count && isWordLetter(text->characterAt(p)))
        ++p;
    while (p < count && !isWordLetter(text->characterAt(p)))
        ++p;
    return p + 1 < count ? p : -1;
}

// setExtraSelections replaces the whole list, so the live mark and the whole-text marks have to be
// handed over together each time.
void CorrectedRichTextEdit::showSpellMarks()
{
    QList<QTextEdit::ExtraSelection> marks = m_wholeTextMarks;
    if (!m_liveMark.cursor.isNull())
        marks.append(m_liveMark);
    setExtraSelections(marks);
}

// Draws the live mark unless one is already settled or text is selected. m_markState stays 0 until
// the posted event arrives, so the edit that is being handled finishes before the state turns to
// 1.
void CorrectedRichTextEdit::markCurrentWord(int start, int length)
{
    if (m_markState != 0 || QTextEdit::textCursor().hasSelection())
        return;
    m_liveMark = spellMark(document(), start, length, false);
    showSpellMarks();
    QCoreApplication::postEvent(this, new SpellEvent(1));
}

// Only collects the mark; spellAllWords shows the whole list once at its end.
void CorrectedRichTextEdit::markUnknownWord(int start, int length)
{
    m_wholeTextMarks.append(spellMark(document(), start, length, false));
}

void CorrectedRichTextEdit::markForeignWord(int start, int length)
{
    m_wholeTextMarks.append(spellMark(document(), start, length, true));
}

// A default ExtraSelection has a null cursor, which is the sign for "no live mark" in this class.
// The whole-text marks stay on view.
void CorrectedRichTextEdit::clearSpellUnderlineAtCursor()
{
    if (m_liveMark.cursor.isNull())
        return;
    m_liveMark = QTextEdit::ExtraSelection();
    m_markState = 0;
    showSpellMarks();
}

void CorrectedRichTextEdit::removeSpellMark()
{
    // Also before the event that makes the mark's state 1 has arrived.
    if (m_spellWindowMode || (m_markState != 1 && m_liveMark.cursor.isNull()))
        return;
    clearSpellUnderlineAtCursor();
    m_markedWord.clear();
}

// Takes away both kinds of marks and resets the state of the live check.
void CorrectedRichTextEdit::dropSpellMarks()
{
    m_liveMark = QTextEdit::ExtraSelection();
    m_wholeTextMarks.clear();
    m_markState = 0;
    m_markedWord.clear();
    setExtraSelections({});
}

void CorrectedRichTextEdit::spellCurrentWord()
{
    // The request to skip holds for one check and is used up here.
    if (m_skipNextSpellCheck) {
        m_skipNextSpellCheck = false;
        return;
    }
    if (m_spellWindowMode)
        return;
    int start = -1;
    const QString word = wordAt(&start);
    // The old mark has to go first: markCurrentWord draws nothing while m_markState is not 0.
    clearSpellUnderlineAtCursor();
    if (!word.isEmpty() && checkWord(word) == WordCheck::Unknown) {
        m_markedWord = word;
        markCurrentWord(start, m_markedWord.size());
        return;
    }
    m_markedWord.clear();
}

// Loads the kept text afresh, then walks it from word to word, collecting marks as it goes. The
// dictionaries are fetched once before the loop instead of once for each word.
void CorrectedRichTextEdit::spellAllWords()
{
    loadHtml(m_keptText);
    QTextCursor cursor = QTextEdit::textCursor();
    cursor.setPosition(0);
    setTextCursor(cursor);
    const QStringList names = currentDictionaryNames();
    const QSet<QString> words = ::dictionaryWords(names);
    const QString letters = ::dictionaryLetters(names);
    int lastMarked = -1;
    for (int pos = 0; pos >= 0; pos = nextWordPosition(pos)) {
        const QString word = wordAt(&pos);
        // Happens when the text begins with something other than a letter; nextWordPosition then
        // leads to the first word.
        if (word.isEmpty())
            continue;
        const WordCheck check = ::checkWord(word, words, letters);
        if (check == WordCheck::Unknown)
            markUnknownWord(pos, word.size());
        else if (check == WordCheck::Foreign)
            markForeignWord(pos, word.size());
        else
            continue;
        lastMarked = pos;
    }
    showSpellMarks();
    if (lastMarked >= 0) {
        // One past the first letter puts the cursor inside the last marked word, so a lookup of
        // the character before the cursor finds that word.
        cursor.setPosition(lastMarked + 1);
        setTextCursor(cursor);
    }
}

// Switching off takes the live mark away at once. Switching on checks nothing yet; the next edit
// or cursor move does.
void CorrectedRichTextEdit::menuSpellToggle()
{
    if (m_commandsLocked)
        return;
    m_spellEnabled = !m_spellEnabled;
    if (!m_spellEnabled)
        clearSpellUnderlineAtCursor();
    updateToggleActions();
}

// Hands the current text, font and size to the spelling window on every call, also when it is
// already open; an open window is then brought to the front.
void CorrectedRichTextEdit::menuSpellAll()
{
    if (!m_spellDialog)
        m_spellDialog = std::make_unique<SpellDialog>(this);
    QString title = tr("Spell check");
    if (const MainWindowHost *host = ownerHost()) {
        const auto *window = dynamic_cast<const QWidget *>(host);
        title = host->currentThemeName() + QLatin1String(" - ") + (window ? window->windowTitle() : QString())
            + QLatin1String(" - ") + tr("Spell check");
    }
    m_spellDialog->setWindowTitle(title);
    m_spellDialog->setSpellText(text());
    m_spellDialog->setFont(font());
    m_spellDialog->setEditorMinimumSize(width(), height());
    if (m_spellDialog->isHidden())
        m_spellDialog->show();
    else
        raiseAndActivate(m_spellDialog.get());
}

void CorrectedRichTextEdit::gotoDict()
{
    if (m_dictionaryCombo)
        m_dictionaryCombo->setFocus(Qt::OtherFocusReason);
}

// The index is ignored, because the dictionaries are read from the combo's text.
void CorrectedRichTextEdit::dictChanged(int)
{
    m_markedWord.clear();
    if (m_spellWindowMode)
        spellAllWords();
    else
        spellCurrentWord();
}

void CorrectedRichTextEdit::updateDictionaryCombo()
{
    if (!m_dictionaryCombo)
        return;
    const QStringList names = spellDictionaryNames();
    // An unchanged list leaves the combo alone, along with whatever the user has chosen in it.
    if (names == m_dictionaryCombo->itemTexts)
        return;
    const QString current = m_dictionaryCombo->currentText();
    // Clearing and refilling would otherwise emit change signals for choices the user did not
    // make.
    const QSignalBlocker quiet(m_dictionaryCombo.data());
    m_dictionaryCombo->clear();
    m_dictionaryCombo->addItems(names);
    m_dictionaryCombo->itemTexts = names;
    m_dictionaryCombo->setCurrentTextExt(current);
}

SpellDialog *CorrectedRichTextEdit::spellDialog() const
{
    return m_spellDialog.get();
}

// Checks the word at the cursor when the length of the text has changed. Replacing one character
// by another leaves the count equal and starts no check here.
void CorrectedRichTextEdit::spellAfterTextChange()
{
    if (m_formattingInProgress || m_spellWindowMode || m_markState != 0)
        return;
    const int count = document()->characterCount();
    // The comparison of numbers comes first, since isSpellActive has to fetch the dictionary
    // words.
    if (count == m_lastCharCount || !isSpellActive())
        return;
    m_lastCharCount = count;
    // Remembering the position as well keeps spellAfterCursorMove from checking the same edit a
    // second time.
    m_lastCursorPosition = QTextEdit::textCursor().position();
    spellCurrentWord();
}

// The counterpart for moves without an edit. A pending request to skip is left standing here, for
// spellCurrentWord to use up.
void CorrectedRichTextEdit::spellAfterCursorMove()
{
    if (m_formattingInProgress || m_spellWindowMode || m_markState != 0 || m_skipNextSpellCheck)
        return;
    const int position = QTextEdit::textCursor().position();
    if (position == m_lastCursorPosition || !isSpellActive())
        return;
    m_lastCharCount = document()->characterCount();
    m_lastCursorPosition = position;
    spellCurrentWord();
}
