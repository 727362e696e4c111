#pragma once

// The program's rich text editor. Its text goes in and out as HTML: a theme's
// text is loaded with setText and read back with text(), the body of the
// document simplified by the HTML optimiser, with picture paths relative to
// the data file's folder. Long texts and texts with pictures are laid out
// only after a short wait. The editor keeps its own flags for modified,
// touched, cursor moved and scroll moved, has a read-only mode in which the
// user can still move, select and copy, and carries the rich commands:
// character formatting, block layout, the paste variants, the light find and
// replace, a "Rich" menu and a toolbar for its wrapper to show.

#include "lightfind.h"
#include "mycombobox.h"
#include "richtexteditbase.h"
#include "spelldictionaries.h"
#include "textplacement.h"

#include <QList>
#include <QStringList>
#include <QPoint>
#include <QEvent>
#include <QPointer>
#include <QTextCharFormat>
#include <QTimer>

#include <initializer_list>
#include <memory>

class MainWindowHost;
class RichTextFontPropertyDialog;
class RichTextImageURLDialog;
class RichTextFormatPropertyDialog;
class RichTextURLPropertyDialog;
class SpellDialog;

class QContextMenuEvent;
class QMenu;
class QMimeData;
class QMRToolBar;
class QmrAction;
class QTextCursor;
class QToolButton;

class CorrectedRichTextEdit : public RichTextEditBase
{
    Q_OBJECT
public:
    // The rich commands, in the order of their table.
    enum class Command : int {
        Left,
        Right,
        Center,
        Image,
        IntegrateImage,
        SeparateImage,
        Url,
        DelUrl,
        LinesToBlocks,
        LinesTo1Block,
        StyleToMemory,
        StyleFromMemory,
        Color,
        Underline,
        Italic,
        Bold,
        Sub,
        Sup,
        Small,
        Big,
        Mono,
        Strike,
        BUI,
        Optimize,
        BackColor,
        Font,
        ClearFormat,
        BlockAttributes,
        SpellAll,
        Spell,
        Count
    };

    // How the next paste is taken.
    enum PasteMode : int { PasteAsItComes = 0, PastePlainOnly = 1, PastePlainAsHtml = -1 };

    // The editor of a window's page. owner: the window whose data file's
    // folder the picture paths are relative to; null means the nearest main
    // window above the editor. Its commands are locked until its wrapper
    // unlocks them. The object name "Spell" makes the spelling window's editor.
    CorrectedRichTextEdit(QWidget *parent, const char *objectName, int waitingTime, QObject *owner);
    // An editor for work off the screen: it holds the text at once, with
    // everything selected, and its commands are not locked.
    CorrectedRichTextEdit(const QString &text, QObject *owner);
    ~CorrectedRichTextEdit() override;

    // The theme text as it is stored: the waiting text while one waits, else
    // storedHtml() with picture paths relative to the data file's folder.
    QString text() const override;
    // The body of the document as HTML, simplified. Reading it never changes
    // the document.
    QString storedHtml() const;
    // The selection as an HTML document; "" without one.
    QString selectedHtml();
    // The selection with line feeds between its paragraphs; "" without one.
    virtual QString selectedText();
    // Replace the selection as the user's edit; false, and nothing changes,
    // without one. The HTML form takes plain text as paragraphs.
    virtual bool replaceSelection(const QString &text);
    bool replaceSelectionHtml(const QString &text);

    // 0, the default, shows every text at once.
    void setWaitingTime(int milliseconds) { m_waitingTime = milliseconds; }
    int waitingTime() const { return m_waitingTime; }
    bool isWaitingText() const { return m_textPending; }
    // While a text waits, both are remembered until it is shown.
    void setCursorPosition(int position) override;
    void setScrollPosition(int value);
    int scrollPosition() const;
    // 0 while a text waits.
    int cursorBlockNumber() const;
    int cursorPositionInBlock() const;

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    bool isTouched() const { return m_touched; }
    bool isCursorMoved() const { return m_cursorMoved; }
    bool isScrollMoved() const { return m_scrollMoved; }
    bool isWholeDocumentLoaded() const { return m_wholeDocumentLoaded; }

    // The formatting and menu commands do nothing while set.
    bool isCommandsLocked() const { return m_commandsLocked; }
    void setCommandsLocked(bool locked) { m_commandsLocked = locked; }
    bool isOptimizeEnabled() const { return m_optimizeEnabled; }
    bool isSpellWindowMode() const { return m_spellWindowMode; }

    // Null for an editor without rich commands. The toolbar has no parent
    // until the wrapper puts it above the editor.
    QMRToolBar *toolBar(int = 0) const;
    QMenu *menu() const { return m_richMenu; }
    MyComboBox *dictionaryCombo() const { return m_dictionaryCombo; }
    QmrAction *commandAction(Command command) const;
    // The grouped button that offers the command; null when none does.
    QToolButton *groupButton(Command command) const;
    // The standard context menu with the entries for a link or a picture at
    // the point of the viewport; the caller owns it.
    QMenu *createContextMenu(const QPoint &position);

    // The window the picture paths belong to; may be null.
    MainWindowHost *ownerHost() const;

    // Applies the interface scale and the icon face again.
    void updateFace();

    // Character formatting: on the selection or, without one, the word at the cursor.
    void mergeFormatOnWordOrSelection(const QTextCharFormat &format, bool reselect, int mode);
    void setFormatOnWordOrSelection(const QTextCharFormat &format);
    // White is no background.
    void applyBackColor(const QColor &color) override;
    // Black is no colour of its own.
    void applyTextColor(const QColor &color);
    void insertInlineTag(const QString &tag);

    // Block layout: on every block of the selection or the cursor's.
    void indentBlocks(bool back);
    // 0 smaller, 1 bigger, 2 standard, 3 zero.
    void moveMargins(int mode);
    void linesToBlocks();
    void linesTo1Block();

    // Sets the text again from its own stored form, so that all of it passes
    // the optimiser; the text stays marked as the user's change.
    void reloadStoredHtml();

    // Spelling. Posted to the editor when a live mark is shown (value 1).
    class SpellEvent : public QEvent
    {
    public:
        explicit SpellEvent(int value);
        ~SpellEvent() override;
        int value;
    };
    // The rich page of an editor stack with a dictionary that has words.
    bool isSpellActive() const;
    // None while spelling is off; else the combo's names separated by ",".
    QStringList currentDictionaryNames() const;
    QSet<QString> dictionaryWords() const;
    QString dictionaryLetters() const;
    WordCheck checkWord(const QString &word) const;
    // The word of letters around the position; without a position, or with
    // a negative one, around the character before the cursor. The position
    // becomes the word's first one.
    QString wordAt(int *pos) const;
    // The first letter after the word and the gap that follow the position; -1 at the end.
    int nextWordPosition(int pos) const;
    // The live check of the word before the cursor.
    void spellCurrentWord();
    // The spelling window's pass: the text shown again with every word marked
    // that the dictionaries do not know or that is written in foreign letters.
    void spellAllWords();
    // The word that carries the live mark; "" when none does.
    QString markedWord() const { return m_markedWord; }
    // The dictionary list again from the folders, keeping the current text.
    void updateDictionaryCombo();
    // Made by the first "spell all"; null before.
    SpellDialog *spellDialog() const;
    // Made by the first link command; null before.
    RichTextURLPropertyDialog *urlDialog() const;
    RichTextFontPropertyDialog *fontDialog() const;
    RichTextImageURLDialog *imageDialog() const;

    // Pictures. The sources, the positions just after the picture characters
    // and the widths (0 without one) of the selection's pictures, or of the
    // one before the cursor; the count.
    int imagesInSelection(QStringList &sources, QList<int> &positions, QList<int> &widths);
    // Each picture becomes a blank; the lists are emptied.
    void replaceImagesByBlank(QStringList &sources, QList<int> &positions, QList<int> &widths);
    void removeSelectedImages();
    // Every picture of the selection whose file reads becomes its data URI,
    // inside a link to "#" and its former path; null: the editor's cursor.
    void integrateImages(QTextCursor *cursor);
    // The file a picture source names, "./" meaning the data file's folder.
    QString picturePath(const QString &source) const;
    RichTextFormatPropertyDialog *formatDialog() const;
    // The absolute folder of the owner window's data file; "" without one.
    QString documentFolder() const;

public slots:
    // internal: put the text in at once, never after the wait, and leave it
    // marked modified.
    void setText(const QString &text, bool internal) override;
    void setText(const QString &text);
    void clear() override;
    void append(const QString &text);
    // As HTML, as the program's change: the text is not marked modified.
    void insert(const QString &text);
    // The program's change that counts as an edit and stays in read-only mode.
    void setPlainText(const QString &text) override;
    void setTextBackgroundColor(const QColor &color);
    void setTouched();
    void ensureTextVisible();
    void onWaitSetTextTimer();
    // The user may still move and select; every edit is taken back at once.
    void setReadOnly(bool readOnly) override;
    // The widget's own read-only state.
    void setOldStyleReadOnly(bool readOnly);
    void realizeReadOnly();
    void undoCTE();
    void menuSetUndoRedoEnabled();
    void menuOptimizeToggle();
    void updateToggleActions();

    void selectAll();
    void paste();
    void copy();
    void cut();
    void cutCTE();
    void pastePlain();
    void pastePlainAsHtml();
    void pasteTabToEnterCTE();
    void paste1ByteTextCTE();
    void lightFind();
    void lightReplace();
    void lightFindNext();
    void lightReplaceCurrent();

    void menuBold();
    void menuItalic();
    void menuUnderline();
    void menu_clear_BUI();
    void menuClearFormat();
    void menuMemoryTo();
    void menuMemoryFrom();
    void menuColor();
    void menuBackColor();
    void menuInsertTagTT();
    void menuInsertTagS();
    void menuInsertTagSmall();
    void menuInsertTagBig();
    void menuInsertTagSup();
    void menuInsertTagSub();
    void menuAlignLeft();
    void menuAlignRight();
    void menuAlignCenter();

    void tabBlocks();
    void backtabBlocks();
    void moveMarginsUp();
    void moveMarginsDown();
    void moveMarginsStandart();
    void menuLinesToBlocks();
    void menuLinesTo1Block();

    void openUrl();
    void openUrlByContext();
    void copyUrlByContext();

    void menuImage();
    void menuIntegrateImage();
    void menuSeparateImage();
    void menuFont();
    void menuProperties();
    void menuURL();
    void menuClearURLs();
    void menuSpellToggle();
    void menuSpellAll();
    void gotoDict();
    void dictChanged(int currentDict);

signals:
    // The link target at the cursor; "" when there is none.
    void highlighted(const QString &href);
    void documentCleared();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void showPendingText() override;
    void onDocumentTextChanged() override;
    // Neither a user's edit nor one that the read-only request takes back.
    void insertBlocksAtEnd(const QString &html) override;
    void customEvent(QEvent *event) override;

private slots:
    void cursorPositionChangedSlot();
    void scrollPositionChangedSlot();

private:
    void buildToolBar(const char *objectName, int waitingTime, QObject *owner);
    void buildRichCommands();
    QToolButton *makeGroupButton(std::initializer_list<Command> commands, Command firstDefault);
    // The grouped button offers the command from now on.
    void offerInButton(Command command);
    void updateMemoryIcons();

    // The HTML the document loads: a plain text as paragraphs, anything else
    // made fit for the rich text engine, wrapped into a whole document unless
    // it is one.
    QString documentHtml(const QString &text, bool *wholeDocument = nullptr) const;
    // Every load of a text: the program's change, never an edit.
    void loadHtml(const QString &text);
    // Without a data file there is no folder the picture paths could be
    // relative to: they are kept as they are, in and out.
    bool keepsPicturePaths() const;
    void ensurePendingTextShown();
    void dropPendingText();
    void applyWidgetReadOnly();
    // The clipboard's text put in as the user's edit, never in read-only mode.
    void insertUserText(const QString &text);
    void pasteWithMode(PasteMode mode);
    void textChangedSlot();

    // The character format that the toggles read: of the first character of
    // the selection, or of the word at the cursor.
    QTextCharFormat formatAtSelectionStart();
    void toggleInlineTag(Command command, const QString &tag);
    void align(Command command, int alignment);

    bool saveSelection(const QTextCursor &cursor);
    void restoreSelection(QTextCursor &cursor);
    QList<int> selectedBlockStarts();
    void indentBlock(QTextCursor &cursor, bool back);
    void adjustBlockMargin(QTextCursor &cursor, int mode, bool top);
    struct LineRange;
    LineRange selectionLineRange(QTextCursor &cursor);
    // The HTML of each line of the range, in order.
    QStringList lineHtmls(const LineRange &range);
    void selectReplacedRange(QTextCursor &cursor, const LineRange &range);
    void selectNewRange(QTextCursor &cursor, const LineRange &range);
    bool refuseWhenWrapped();
    void joinLines(QTextCursor &cursor);

    void spellAfterTextChange();
    void spellAfterCursorMove();
    void markCurrentWord(int start, int length);
    void markUnknownWord(int start, int length);
    void markForeignWord(int start, int length);
    // Takes the live mark away; the document is never touched.
    void clearSpellUnderlineAtCursor();
    // Before a key, a mouse button or a context menu is handled.
    void removeSpellMark();
    // A new text has no marks.
    void dropSpellMarks();
    void showSpellMarks();

    bool m_wholeDocumentLoaded = false;
    int m_pasteMode = PasteAsItComes;
    bool m_commandsLocked = true;
    LightFinder<CorrectedRichTextEdit> m_lightFinder{this, 23039};
    int m_programmaticChanges = 0;
    bool m_formattingInProgress = false;
    bool m_cursorMoved = false;
    bool m_scrollMoved = false;
    int m_waitingTime = 0;
    bool m_textPending = false;
    bool m_touched = false;
    QPointer<QObject> m_ownerWindow;
    bool m_modified = false;
    QString m_pendingText;
    PendingPositions m_pending;
    QTimer m_waitTimer;
    // The widget's own read-only state as the user of the editor set it; the
    // wait for a long text makes the widget read-only only for its duration.
    bool m_oldStyleReadOnly = false;
    // The key of an Alt+Up or Alt+Down press that no command took.
    int m_altArrowPressed = 0;
    bool m_spellWindowMode = false;
    bool m_spellEnabled = false;
    QString m_keptText;
    int m_markState = 0;
    QString m_markedWord;
    bool m_skipNextSpellCheck = false;
    int m_lastCharCount = 0;
    int m_lastCursorPosition = 0;
    QTextEdit::ExtraSelection m_liveMark;
    QList<QTextEdit::ExtraSelection> m_wholeTextMarks;
    std::unique_ptr<SpellDialog> m_spellDialog;
    RichTextURLPropertyDialog *m_urlDialog = nullptr;
    // Without a parent; they go with the editor.
    std::unique_ptr<RichTextFontPropertyDialog> m_fontDialog;
    std::unique_ptr<RichTextFormatPropertyDialog> m_formatDialog;
    std::unique_ptr<RichTextImageURLDialog> m_imageDialog;
    QString m_memoryIconNames[4];
    QTextCharFormat m_styleMemory;
    QTextCharFormat m_emptyStyle;
    bool m_optimizeEnabled = true;
    int m_savedPosition = 0;
    int m_savedStart = 0;
    int m_savedScan = 0;
    int m_savedEnd = 0;

    QmrAction *m_actions[int(Command::Count)] = {};
    QPointer<MyComboBox> m_dictionaryCombo;
    QMenu *m_richMenu = nullptr;
    QPointer<QMRToolBar> m_richToolBar;
    QToolButton *m_alignButton = nullptr;
    QToolButton *m_picturesButton = nullptr;
    QToolButton *m_linksButton = nullptr;
    QToolButton *m_linesButton = nullptr;
    QToolButton *m_specialButton = nullptr;
    QToolButton *m_additionalButton = nullptr;
    QPoint m_contextPoint;
};

// The body HTML of a rich text with the background of all of it in the colour.
QString htmlWithBackColor(const QString &text, const QColor &color);
// The body HTML of a rich text in which every line is a paragraph without gaps.
QString htmlLinesToBlocks(const QString &text);
