#pragma once

// The document: one tree of themes with its undo unit, its registry of marks
// and links, its reminder schedulers and a hidden companion document for the
// system themes. Every edit goes through the edit bracket, which is how the
// views learn when an edit starts and ends.

#include "mlstorage.h"
#include "quillitem.h"

#include <QClipboard>
#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QtContainerFwd>

#include <functional>
#include <memory>

class DataFileScan;
class DocumentTable;
class DocumentView;
class DocumentWindow;
class ReminderScheduler;
class Settings;
class StringTree;
class ExportMode;
class LoadSession;
class ThemeTag;
class UndoRedo;
class QByteArray;
class QDateTime;
class QProgressBar;
class QTextCodec;
class QTextStream;
class QWidget;
class PasswordDialog;
class ListenClipboardStartDialog;
class QDir;
class QTime;
struct DirTreeOptions;

// The marker texts of the data file: the Trash's text, and the start of the
// text of a closed encrypted branch.
inline constexpr char trashMarker[] = "<!--SYSTEM=Trash-->";
inline constexpr char codedMarker[] = "<!--SYSTEM=Coded-->";
// The sound of the schedulers, looked up beside the program.
inline constexpr char reminderSoundFile[] = "reminder.wav";

// The content of a mark as it is copied to another theme.
struct MarkItemContent
{
    QString text;
    int position = 0;
    int type = TextPlain;
    int scroll = 0;
    bool coded = false;
};

// The dates group of a theme's tag line: the creation date, the modification
// date, and whether the creation date is the parent's.
struct DatesTag
{
    QDate creation;
    QDate modification;
    bool sameAsParent = false;
};

// What a statistics walk gathers about a branch. Sizes count UTF-16 code units.
struct BranchStatistics
{
    int bytes = 0;
    int lines = 0;
    int themes = 0;
    int notEmptyThemes = 0;
    // The text of data hidden in links, and how much of it.
    QString lostText;
    int lostCount = 0;
    QStringList tableHeaders;
    QList<QuillItem *> codedRoots;
};

// The themes the user marked, in marking order; the tree view hands them over by pointer.
using MarkedTreeItemList = QList<QuillItem *>;

class QuillData : public QObject
{
    Q_OBJECT
public:
    QuillData(QWidget *mainWindow, QObject *parent, Settings *settings);
    ~QuillData() override;

    QRecursiveMutex &mutex() { return m_mutex; }
    UndoRedo *undoRedo() const { return m_undoRedo; }
    MLStorage &storage() { return m_storage; }
    const MLStorage &storage() const { return m_storage; }
    Settings *settings() const { return m_settings; }
    QWidget *mainWindow() const;
    // The services of the main window, or null.
    DocumentWindow *documentWindow() const;
    QuillItem *root() const { return m_root; }
    QuillItem *trashItem() const { return m_trashItem; }
    QuillItem *settingsThemeItem() const { return m_settingsThemeItem; }
    QuillItem *reminderThemeItem() const { return m_reminderThemeItem; }
    QuillData *companion() const { return m_companion; }
    ReminderScheduler *reminder() const { return m_reminder.get(); }
    ReminderScheduler *dateReminder() const { return m_dateReminder.get(); }
    QString reminderThemeName() const { return m_reminderThemeName; }
    QString settingsThemeName() const { return m_settingsThemeName; }
    bool settingsThemeEnabled() const { return m_settingsThemeEnabled; }
    bool reminderThemeEnabled() const { return m_reminderThemeEnabled; }
    // The reminder task editor turns it off while it works on the reminder theme.
    void setReminderThemeEnabled(bool on) { m_reminderThemeEnabled = on; }
    void setSystemThemesEnabled(bool on);
    int itemCounter() const { return m_itemCounter; }
    int formatVersion() const { return m_formatVersion; }
    // Whether the data file the last loadData read ended in a CRC line that
    // matches its bytes: 1 it did, 0 it did not, -1 the load never got to look.
    int lastFileCrc() const { return m_lastFileCrc; }

    // Reset
    void initPermanent();
    void clear();
    void clearAll();
    bool isClearing() const { return m_clearing; }

    // Views. A null current view stands for the document itself, as after a reset.
    void registerLLV(DocumentView *view);
    void unregisterLLV(DocumentView *view);
    UndoRedo *setCurrentView(DocumentView *view);
    DocumentView *currentView() const { return m_currentView; }
    const QList<DocumentView *> &views() const { return m_views; }

    // Edit bracket
    void beginEditTree();
    void endEditTree(bool modified);
    void endEditTreeModified() { endEditTree(true); }
    bool isEditTreeFinished() const { return m_treeIsNotStable == 0; }
    int editDepth() const { return m_treeIsNotStable; }
    void emitDataChangedIfIdle();
    void emitDataModified(bool state);
    bool isLoading() const { return m_isLoad; }
    void setLoading(bool on) { m_isLoad = on; }

    // Undo facade
    void undo();
    void redo();
    void beginUndoSeries();
    void endUndoSeries();
    int getUndoStepCount() const;
    int getUndoActionCount() const;
    int getRedoStepCount() const;
    int getRedoActionCount() const;
    bool isUndoRedoIdle() const;
    bool isUndoRedoEnabled() const;
    void setUndoRedoEnabled(bool on);
    QuillItem *lastTouchedItem() const;
    void setLastTouchedItem(QuillItem *item);

    // Themes
    // The first or last child of the theme's parent; the root for a theme without parent.
    QuillItem *firstSibling(const QuillItem *item) const;
    QuillItem *lastSibling(const QuillItem *item) const;
    QuillItem *newItem();
    int incItemCounter();
    int decItemCounter();
    int incItemCounterUR() { return ++m_itemCounter; }
    int decItemCounterUR() { return --m_itemCounter; }
    QString getItemDescription(QuillItem *theme, bool withEditorText);
    // The receiver of needEditedDescription answers here; a null text means no answer.
    void setEditedDescription(const QString &text) { m_editedDescription = text; }
    bool isTrashEnabled() const;

    // Creating and moving
    QuillItem *createTopChild(QuillItem *parent, const QString &name, const QString &text);
    // An empty theme for the record that a load reads next, right after
    // `after` (the first child when null): createTopChild and a move to that
    // place. Unrecorded, it is put there at once and without a creation date,
    // which the record's tag sets.
    QuillItem *createLoadedTheme(QuillItem *parent, QuillItem *after);
    QuillItem *insertTopChild(QuillItem *parent, const QString &name, const QString &text);
    bool createTrash();
    bool moveItem(QuillItem *theme, QuillItem *after);
    bool takeItem(QuillItem *theme);
    bool takeItemAndInsertItem(QuillItem *theme, QuillItem *newParent);
    // Called before a new value of sidTrashEnable is stored.
    void setTrashEnabled(bool on);
    QuillItem *insertThemeAbove(QuillItem *theme);
    QuillItem *insertThemeBelow(QuillItem *theme);
    // The children arrive at the top of to in reverse order; false for null or without children.
    bool moveChildrenInto(QuillItem *from, QuillItem *to);
    void moveItemUp(QuillItem *theme);
    void moveItemDown(QuillItem *theme);
    // The theme leaves parent: right after it, or with before right ahead of it.
    void moveItemLeft(QuillItem *theme, QuillItem *parent, bool before);
    // Wraps the theme into a new theme at its place; returns the new theme.
    QuillItem *moveItemRight(QuillItem *theme);
    bool moveItemInto(QuillItem *theme, QuillItem *target);
    bool allChildrenAsSibling(QuillItem *theme);
    void menuAllSiblingsInto(QuillItem *theme);
    // Where insertLinks puts each new link.
    enum LinkPlacement {
        LinkAsLastChild = 0,
        LinkAsFirstChild = 1,
        LinkAsLastChildToo = 2,
        LinkAbove = 3,
        LinkBelow = 4
    };
    // One link per source, named by the names in order; returns the new links.
    QList<QuillItem *> insertLinks(const QList<QuillItem *> &sources, const QStringList &names, QuillItem *target,
                                   int placement);
    // One series of moves; the caller opens the edit bracket.
    void sortChildren(QuillItem *parent, bool ascending);
    // The entries that lie in this tree, each once, without those inside another
    // entry. An entry is only compared until it is found in the tree, so stale ones are safe.
    MarkedTreeItemList checkedMarkedList(const MarkedTreeItemList &list) const;

    // Fields
    bool setDateModification(QuillItem *theme, const QDate &date);
    bool setDateCreation(QuillItem *theme, const QDate &date);
    QDate getDateModification(QuillItem *theme) const;
    void setMarkLinkId(QuillItem *theme, int number);
    void setDescriptionPosition(QuillItem *theme, int position);
    bool setThemeName(QuillItem *theme, const QString &name);
    // The theme's own text; the caller has resolved a link to its mark.
    bool setItemDescription(QuillItem *theme, const QString &text, bool touchDate);
    // The text as the user sees it, written on the mark; the Trash and encrypted texts refuse it.
    bool setDescription(QuillItem *theme, const QString &text, bool touchDate);
    void setAsLink(QuillItem *theme);
    void touchModificationDate(QuillItem *theme);
    // Creation never follows modification: the other date moves along when needed.
    void changeDateModification(QuillItem *theme, const QDate &date);
    void changeDateCreation(QuillItem *theme, const QDate &date);
    void setScrollDescriptionPosition(QuillItem *theme, int position);
    void resetPositions(QuillItem *branch);
    // Each text of the branch opens at its end, as a load leaves it.
    void placePositionsAtEnd(QuillItem *branch);
    // Working values of an export: never recorded and never a modification.
    void setExportSequenceNumber(QuillItem *theme, int number);
    void setExportSiblingNumber(QuillItem *theme, int number);
    bool setThemeTypeRaw(QuillItem *theme, int type);
    bool setThemeType(QuillItem *theme, int type);
    void initNewThemeType(QuillItem *theme);
    // Asks first; the whole branch changes in one undo step.
    void changeBranchType(int type, QuillItem *branch);
    void pasteToMarkItem(const MarkItemContent &content, QuillItem *theme);

    // Text from a data file
    // False when the user cancels the load in the conflict question. The Trash
    // texts count for the load session installed.
    // atStart: the editor opens the text at its start, not at its end.
    bool setLoadedText(QuillItem *theme, const QString &text, bool atStart = false);
    // The reader's two ways in. The load whose findings the document reports
    // (the Trash texts it reads, the themes it destroys); returns the one before.
    LoadSession *setLoadSession(LoadSession *session);
    // At the end of a load: the settings theme, the reminder theme and the
    // Trash the session found become the document's, or go.
    void adoptLoadedThemes(LoadSession &session, int flags, const QString &fileName, const QDateTime &fileTime,
                           bool silent);

    // Deleting. answer is the forever question's answer: -1 not asked, 0 no, 1 yes.
    // A rescue theme takes the marks and links of the branch; keepTheme leaves the theme itself.
    bool deleteItem(QuillItem *theme, bool useTrash, int *answer, QuillItem *rescue = nullptr,
                    bool keepTheme = false);
    // One series and one forever question for the whole list, which ends empty.
    void deleteItems(MarkedTreeItemList *list, bool permanently);
    bool deleteChildren(QuillItem *theme, bool useTrash, int *answer);
    void clearTrash();
    // Before a branch is replaced by its encrypted form: its marks and links go to the rescue theme,
    // also the placeholders of a closed encrypted branch inside it. False when one could not go:
    // it stays with the themes around it.
    bool moveOutMarksAndLinks(QuillItem *theme, QuillItem *rescue);
    bool deleteForever(QuillItem *theme, bool deleteLinks);
    void deleteLinksOfMark(QuillItem *theme, int *answer);
    void deleteThemeWithoutSubthemes(QuillItem *theme);
    // Deletes a branch at once without recording: no questions, no registry,
    // no signals. Only for a branch that no undo action points at.
    void destroyBranch(QuillItem *branch);
    // The answer to "delete their links?" during one delete: 0 not asked, 1 yes, -1 no.
    int deleteLinksAnswer() const { return m_deleteLinksAnswer; }
    void setDeleteLinksAnswer(int answer) { m_deleteLinksAnswer = answer; }

    // Marks and links in the tree
    QuillItem *findMark(QuillItem *theme) const;
    bool hasSameMark(QuillItem *a, QuillItem *b) const { return findMark(a) == findMark(b); }
    QuillItem *findLastDescendant(QuillItem *theme) const;
    bool isInBranch(QuillItem *theme, QuillItem *branch, bool themeResolved = false) const;
    bool isInBranchUnchecked(QuillItem *theme, QuillItem *branch, bool themeResolved = false) const;
    bool isInBranchOfMark(QuillItem *theme, QuillItem *branch, bool themeResolved = false) const;
    bool isTrash(QuillItem *theme) const;
    bool isTrashUnchecked(QuillItem *theme) const { return isTrash(theme); }
    bool isCoded(QuillItem *theme) const;
    bool isCodedVariant(QuillItem *theme) const { return isCoded(theme); }
    bool isCodedUnchecked(QuillItem *theme) const { return isCoded(theme); }
    QuillItem *codedBranchRoot(QuillItem *theme) const;
    bool isOutsideCodedBranch(QuillItem *theme) const { return codedBranchRoot(theme) == nullptr; }
    bool isClosedCodedTheme(QuillItem *theme);
    QString getDescription(QuillItem *theme, bool withEditorText = false);
    bool descriptionDiffers(QuillItem *theme, const QString &text);
    bool isCodedText(QuillItem *theme);
    bool isInClosedCodedBranch(QuillItem *theme);
    QString tableHeader(QuillItem *theme) const;
    int getDescriptionPosition(QuillItem *theme) const;
    int getScrollDescriptionPosition(QuillItem *theme) const;
    int getThemeType(QuillItem *theme) const;
    int getThemeTypeVariant(QuillItem *theme) const { return getThemeType(theme); }
    bool isPlainTheme(QuillItem *theme) const { return getThemeType(theme) == TextPlain; }
    bool isRichTheme(QuillItem *theme) const { return getThemeType(theme) == TextRich; }
    bool isHtmlTheme(QuillItem *theme) const { return getThemeType(theme) == TextHtml; }
    bool isTableTheme(QuillItem *theme) const { return getThemeType(theme) == TextTable; }
    QDate getDateCreation(QuillItem *theme) const;
    DatesTag datesTag(QuillItem *theme) const;
    QString outlineNumber(QuillItem *theme, QuillItem *top = nullptr) const;
    void copyMarkItem(QuillItem *theme, MarkItemContent &content);
    static bool startsWithCodedMarker(const QString &text);

    // Tree walks, statistics and branch information
    // What a walk hands its visitor: the start (theme null), a link (its
    // branch is not walked), a theme whose children come next.
    enum WalkKind { WalkStart = 0, WalkLink = 1, WalkTheme = 2 };
    // Plain; as the writer asks with resolved links (walks like plain); a
    // start theme that is a link is visited alone, as a link.
    enum WalkMode { WalkPlain = 0, WalkResolvedLinks = 1, WalkLinkStartAlone = 2 };
    using Visitor = std::function<void(QuillItem *theme, int kind)>;
    // Depth first through the start's mark (the root for null); links are not
    // entered. The visitor may change themes but not where they stand.
    void walkTree(QuillItem *start, int mode, const Visitor &visitor);
    void clearVisualItems();
    // Gathered into the accumulator (the document's own when null); a copy is returned.
    BranchStatistics branchStatistics(BranchStatistics *accumulator, QuillItem *branch, int mode);
    // Only the themes and the data lost in links, without reading a text: what a save needs first.
    BranchStatistics themesAndLostData(QuillItem *branch, int mode);
    QString branchSummary(QuillItem *theme);
    BranchStatistics codedRoots(BranchStatistics *accumulator, QuillItem *branch, int mode);
    // Without coded content the tables inside opened encrypted branches are left out:
    // their header sets travel in the ciphertext only.
    BranchStatistics tableHeadersOfBranch(BranchStatistics *accumulator, QuillItem *branch, int mode,
                                          bool withCodedContent = true);
    const BranchStatistics &statistics() const { return m_statistics; }
    // Appends to report the data a link holds of its own behind its mark; returns how much.
    int findLostDataInLink(QuillItem *link, QString &report);
    QuillItem *newestTheme(QuillItem *theme) const;
    QString branchText(QuillItem *theme);
    // The theme when it lies in this document's tree, else null. The pointer
    // is only compared, never followed, so a stale one is safe.
    QuillItem *findItem(const QuillItem *theme) const;
    // The theme setThemeName renamed last, while it is in the tree; else null.
    QuillItem *lastChangedTheme() const { return findItem(m_lastChangedTheme); }
    // Set by the views around a write of the tree into a buffer or a side file.
    bool isSerialising() const { return m_serialising; }
    void setSerialising(bool on) { m_serialising = on; }
    QList<QuillItem *> marksAndLinks(QuillItem *theme) const;
    static QuillItem *findInListByNumber(const QList<QuillItem *> &list, int number);
    bool canCodeBranch(QuillItem *theme) const;
    void numberThemesForExport(bool countLinks);
    void contentsHtml(QuillItem *theme, QString &out, QuillItem *top);

    // Theme paths and names
    // "~" in front of a name that is exactly a system theme's name.
    QString escapeSystemThemeName(const QString &name) const;
    QString getThemePath(const QuillItem *theme, bool topLevelAlone) const;
    QString getThemeLocation(const QuillItem *theme, bool fromRoot) const;
    // Steps up to the root: 0 for the root, -1 when the parents never reach it.
    int getLevel(const QuillItem *theme) const;

    // Table themes: the record of a link is its mark's; header sets live in sidTableHeader
    void setTableHeader(QuillItem *theme, const QString &name);
    QList<int> tableColumnsWidth(QuillItem *theme) const;
    void setTableColumnsWidth(QuillItem *theme, const QList<int> &widths);
    // Whether the editor shows another header set or other widths than the record holds.
    bool tableLayoutChanged(QuillItem *theme, const DocumentTable *table) const;
    const StringTree *findTableHeader(const QString &name) const;
    // The column titles of the set; false, and the one title "1", without a usable set.
    bool tableHeaderColumns(QStringList &list, const QString &name) const;
    bool tableHeaderColumnsOf(QStringList &list, QuillItem *theme) const;
    // Adds to sidTableHeader the sets of a data file's header line that it does not hold yet.
    void mergeTableHeaders(const QString &text);
    // Renames the header set from to to in the table records of the branch.
    void exchangeTableHeader(const QString &from, const QString &to, QuillItem *branch, int mode);

    // Theme text conversions
    // The text of a theme of any kind as an HTML fragment for the exports; flags are WriteFlags.
    QString convertAnyTypeToHTML(QuillItem *theme, const QString &text, int flags);
    // The text without its parts from "<hidden>" to "</hidden>" (any case).
    static QString removeHiddenParts(const QString &text);
    // A text of a theme whose tag carries old paragraph formatting, as an HTML page.
    QString formattedTextToHtml(const QString &text, const ThemeTag &tag) const;
    // The value of the data file's table-header line for these header names.
    QString tableHeadersText(const QStringList &names) const;

    // System themes: the settings theme and the reminder theme live in the companion
    // Out of one tree and into another without recording; the counter follows the branch.
    bool takeCounted(QuillItem *theme);
    bool insertCounted(QuillItem *parent, QuillItem *theme);
    void fillSettingsTheme(QuillItem *theme, bool onlyDifferences);
    void updateSettingsTheme(bool onlyDifferences);
    // Applies the settings text of the branch; a document may not set programs or
    // folders. False, and ok false, when a line was refused.
    bool readSettingsTheme(QuillItem *theme, bool *ok);
    void applySettingsTheme();
    bool reloadReminderTasks();
    bool tasksFromDate(const QDate &date);

    // Data file: the pieces of tag lines, the writer and the reader
    static QString markLinkRefText(int id);
    static QString dateGroupText(const QDate &date, const QDate &later, bool sameAsParent);
    static QString themeTagText(const ThemeTag &tag);
    // The mark or link group, kept only when the other end is written too (with a branch root).
    QString markLinkGroupText(QuillItem *theme, const MarkedTreeItemList *markedList, QuillItem *branchRoot);
    QString typeGroupText(QuillItem *theme);
    // The first line of a theme's record as the write flags ask; a null text writes no record.
    // parentElsewhere: the output puts the theme under another parent (a resolved link).
    QString themeHeaderLine(QuillItem *theme, int level, const MarkedTreeItemList *markedList, int flags,
                            QuillItem *branchRoot, bool omitMarkLink, const QString &nameOverride,
                            ExportMode *mode = nullptr, bool parentElsewhere = false);
    // One blank in front of every line of the text that starts like a tag line.
    QString protectTagLines(const QString &text, bool &reported, QString *log, QuillItem *theme);
    // Writes data-file text (or an export) to the stream; a WriteResult.
    int saveDataToStream(QTextStream &stream, QuillItem *current, const MarkedTreeItemList *markedList, int flags,
                         QProgressBar *progressBar, QString *log, const QString &fileName, QuillItem *branchRoot,
                         bool writeHeader, QString &codecName, bool useMarked, bool writeCrc, bool insideCoded);
    // The same into a file, which is replaced only by a complete text: through
    // a temporary file in its folder. reportedName names it in reports (or
    // is one of the special names). Header and CRC line as the flags' export asks.
    int saveDataToFile(const QString &path, int flags, const QString &codecName = QString(),
                       QuillItem *current = nullptr, const MarkedTreeItemList *markedList = nullptr,
                       QProgressBar *progressBar = nullptr, QString *log = nullptr,
                       const QString &reportedName = QString());
    // Reads a file into the document (LoadFlags); a LoadResult.
    int loadData(const QString &fileName, QuillItem *parent, int flags, QProgressBar *progressBar, QuillItem *other,
                 bool silent);
    // The load loop over data-file text without header lines 1 and 2 and without the CRC line.
    bool loadDataFromStream(QString text, QuillItem *parent, int flags, QProgressBar *progressBar,
                            const QDateTime &fileTime, const QString &fileName, bool crcOk, QuillItem *other,
                            bool restoreView, const QList<QuillItem *> *list, bool asCurrent, bool silent);
    // Parses the tag that starts at pos; the position after it, or pos when none starts there.
    int parseTagAt(const QString &text, ThemeTag &tag, int pos);
    // The System log's line about a tag that did not parse.
    void reportTagError(const QString &tagText);
    QTextCodec *codecFromSettingsTheme(const QString &text);
    void setCurrentFormatVersion();
    // Whether the theme lies in the branch of the branch root, or of a theme of the marked list.
    bool isInWrittenPart(QuillItem *theme, QuillItem *branchRoot, const MarkedTreeItemList *markedList);
    // The theme's own text, read as data-file text, becomes its subthemes.
    bool generateTree(QuillItem *theme);
    bool pasteCopyBuffer(QuillItem *theme, const QString &buffer);
    bool pasteFromClipboard(QuillItem *theme);
    // Asks for the character set of a file: the chosen name, or a null text for
    // Cancel. Without an answer installed here the data character-set dialog asks.
    using CodecQuestion = std::function<QString(const QString &fileName, const QString &proposedName,
                                                QWidget *parent)>;
    static void setCodecQuestion(CodecQuestion question);
    // While on, the reader and the writer quote no text of a theme in the logs:
    // they handle the plaintext of an encrypted branch.
    void setHandlingPlaintext(bool on) { m_handlingPlaintext = on; }
    bool isHandlingPlaintext() const { return m_handlingPlaintext; }

    // Clipboard transfer and listen-clipboard mode
    // The choices of the listen-clipboard start dialog.
    struct ListenChoice
    {
        QString templateText;
        bool atTop = true;
        bool plainTextOnly = false;
    };
    // Asks for the choices, showing the information text; false for Cancel.
    // Without an answer installed here the start dialog asks.
    using ListenQuestion = std::function<bool(const QString &infoText, ListenChoice &choice)>;
    static void setListenQuestion(ListenQuestion question);
    // The writer's result, or 0 when the user declined to copy the marked themes.
    int copyToClipboard(QuillItem *current, const MarkedTreeItemList *marked);
    // 1 done, 0 when the start dialog was cancelled: the mode stays as it was.
    int setListenClipboard(bool on, QuillItem *target);
    bool isListenClipboardOn() const { return m_listenClipboardOn; }
    // The theme that takes the clipboard contents, while it is in this tree; else null.
    QuillItem *listenTarget() const;
    // The template with every "<Time>" (in any case) replaced by the time of day, as 9:05:07.
    static QString listenThemeName(const QString &templateText, const QTime &time);
    // The new last child of the parent; null for a null parent.
    QuillItem *insertBottomChild(QuillItem *parent, const QString &name, const QString &text);
    // The reminder theme of the companion, made when missing; null without a companion.
    QuillItem *reminderTheme();

    // Folder tree and DIR-listing import
    // Asks for the options of a folder import, whose column value comes preset;
    // false for Cancel. The dialog is the main window's, which installs the
    // answer here; without one nothing is imported.
    using DirTreeQuestion = std::function<bool(DirTreeOptions &options, QWidget *parent)>;
    static void setDirTreeQuestion(DirTreeQuestion question);
    void insertDirTree(const QDir &folder, QProgressBar *progressBar, QuillItem *target);
    void loadDIRTree(const QDir &folder, QuillItem *theme, QProgressBar *progressBar, const DirTreeOptions &options);
    // Always true; the file name is not used.
    bool parseDirListing(const QString &listing, QuillItem *target, QProgressBar *progressBar,
                         const QDateTime &fileTime, const QString &fileName, QuillItem *other);

    // Branch merge
    // Merges the detached loaded theme (its only child when it has one) into
    // the target's mark, in one undo series, and deletes it for good.
    void mergeBranch(QuillItem *target, QuillItem *loaded);
    // Matches the children of loaded to those of existing and returns the score;
    // with apply off it changes nothing.
    double mergeMatch(QuillItem *existing, QuillItem *loaded, int phase, double weight, bool apply);
    // Moves in what was not matched; its links follow their matched marks.
    void mergeChildren(QuillItem *existing, QuillItem *loaded);

    // Encrypted branches: the password, opening and closing branches, and the cipher
    bool hasPassword() const { return !m_password.isEmpty(); }
    // The password typed; empty when cancelled. Without an answer installed
    // here the password dialog asks.
    QString askPassword(bool withRepeat, const QString &label);
    using PasswordQuestion = std::function<QString(bool withRepeat, const QString &label, QWidget *parent)>;
    static void setPasswordQuestion(PasswordQuestion question);
    // Turns an opened encrypted branch into its closed form, the opened branches
    // inside it first; false leaves it opened.
    bool encodeAndReplaceBranch(QuillItem *theme, const QString &password);
    // True when the branch is closed afterwards; an ordinary theme is made encrypted first.
    bool closeCodedBranch(QuillItem *theme);
    bool encodeBranch(QuillItem *theme);
    // Asks for the password and sets the coded flag; false when refused or cancelled.
    bool markBranchCoded(QuillItem *theme);
    enum DecodeResult {
        DecodeDone = 0,
        DecodeWrongPassword = 1,
        DecodeNotCodedBlock = 101,
        DecodePlaceholdersBroken = 102,
        // The plaintext did not load; the branch stays closed as it was.
        DecodeLoadFailed = 103
    };
    int decodeBranchWithPassword(QuillItem *theme, const QString &password);
    bool openCodedBranch(QuillItem *theme);
    bool decodeBranch(QuillItem *theme);
    // Closes every opened branch but the excepted one with the old password first.
    bool setDocumentPassword(const QString &newPassword, QuillItem *excepted);
    bool changePassword(const QString &newPassword, QuillItem *excepted);
    // The closed form of an opened branch for the data file: its coded block
    // and the header lines of its placeholders at the level; empty when it
    // cannot be made. The writer passes what it writes with.
    QString codedBranchFileText(QuillItem *theme, const QString &password, int level,
                                const MarkedTreeItemList *markedList = nullptr, int flags = 0,
                                QuillItem *branchRoot = nullptr);
    // The same with the password the document holds: the one way the writer
    // reaches it, and it only ever gets the ciphertext.
    QString closedBranchFileText(QuillItem *theme, int level, const MarkedTreeItemList *markedList, int flags,
                                 QuillItem *branchRoot);
    // A new first child of the theme's mark, whose encrypted branch is opened first.
    QuillItem *insertThemeInto(QuillItem *theme);
    // The next link of the theme's mark; a link inside a closed branch opens it and gives null.
    QuillItem *nextLink(QuillItem *theme);
    // The cipher: 16 key bytes, TEA on one 8-byte block in place, hex digits.
    static QByteArray keyFromPassword(const QString &password);
    static void teaEncipher(uchar *block, const uchar *key);
    static void teaDecipher(uchar *block, const uchar *key);
    static QChar bit4ToSym(int value);
    static int symToBit4(QChar digit);
    // The body of a coded block.
    static QString encodeBranchString(const QString &text, const QString &password);
    // 0 with out the plaintext bytes; 1 for an empty password, out untouched.
    static int tryDecodeBranchString(const QString &body, QByteArray &out, const QString &password);

    // State
    void setModified(int state) { m_modifiedState = state; }
    bool isModified() const { return m_modifiedState != 0; }
    int modifiedState() const { return m_modifiedState; }
    QString quotedPictureDirName() const;
    bool setPictureDirName(const QString &quotedName);

    // Reminder hooks
    void setReminderDelay(int minutes, const QString &text);
    void setReminderSoundOff(bool off);
    void applyReminderSettings();
    void installReminderEventFilter(QObject *filter);

public slots:
    void timer1000();
    void showReminderLog();
    void menuAllTodayTasks();
    void settingsError(const QString &text);
    void storageChangeId(QuillItem *item, int newID);
    QuillItem *getComplementForExchangeMarkLink(QuillItem *theme);
    // Exchanges the theme with its partner, or shows "Cannot do it"; clears the undo history.
    void menuExchangeMarkLink(QuillItem *theme);
    // Tree edit operations and fields
    void pasteList(MarkedTreeItemList *markedItemList, QuillItem *curItem);
    void appendTextToSource(QuillItem *theme, const QString &s);
    // The text of the kind with the line after it, as appendTextToSource writes it.
    QString textWithLine(QString text, int type, const QString &line) const;
    // Clipboard transfer: a change of the clipboard (a QClipboard::Mode) while listening.
    void clipboardChanged(QClipboard::Mode mode);

    // Encrypted branches
    void menuForgetPassword();
    void menuEncryptDecriptCurrent(QuillItem *theme);

signals:
    void updateHeaderWidthByChildren(QuillItem *theme);
    void updateHeaderWidth(QuillItem *theme);
    void needExpand(QuillItem *theme);
    void needCollapse(QuillItem *theme);
    void needEditedDescription(QuillItem *theme);
    void internalUpdateTheme(QuillItem *theme, QuillItem::Columns column);
    void cleared();
    void storeEditBoxTextSignal();
    void needUpdateStatusBar();
    void themeTypeChanged(QuillItem *theme);
    // A delete is about to take the theme away: into the Trash, or for good
    // (then for every theme of its branch). Undo and redo do not tell.
    void beforeDeleteItem(QuillItem *theme);
    void beforeMoveItem(QuillItem *theme);
    void dataChanged();
    void dataModified(bool modified);
    // The listen-clipboard mode ended by itself: its target left the tree.
    void listenClipboardStopped();

private:
    bool isRecording() const;
    // Says "Cannot do it" when themes may not be loaded under the mark.
    bool refusesPastedThemes(QuillItem *mark);
    // takeItemAndInsertItem; a rescue may also take a theme out of a closed encrypted branch.
    bool moveToParent(QuillItem *theme, QuillItem *newParent, bool outOfClosedBranch);
    // Destroys a branch that left the tree without an undo action holding it.
    void destroyUnrecorded(QuillItem *branch);
    void forgetDestroyed(const QuillItem *item);
    static bool isSafePictureDirName(const QString &name);
    void askDeleteLinks(QuillItem *mark, int *answer);
    // Tree walks
    void countForStatistics(BranchStatistics &statistics, QuillItem *theme, int kind, bool withTexts = true);
    bool isSystemOrTrash(const QuillItem *theme) const;
    // Tree edit operations, fields, deletion and system themes
    QuillItem *insertNewTheme(QuillItem *parent);
    QuillItem *insertThemeBeside(QuillItem *theme, bool above);
    QuillItem *insertLinkTheme(QuillItem *target, int placement);
    bool storeItemDescription(QuillItem *theme, const QString &text, bool touchDate);
    bool isRefusedTarget(QuillItem *mark);
    bool storeLoadedText(QuillItem *theme, const QString &text, bool atStart);
    // Gives each theme of the branch that a plain walk visits the positions (cursor, scroll) of positions(theme).
    template <typename Positions>
    void setPositionsOfBranch(QuillItem *branch, Positions positions);
    // The coded or Trash flag of a theme read from text, recorded like any
    // field: a redo of the load that brought the theme gives it back with it.
    void setThemeFlag(QuillItem *theme, int flag, bool on);
    int trashStep(QuillItem *theme, QuillItem *trash, int *answer);
    bool deleteForGood(QuillItem *theme, int *answer, QuillItem *rescue, bool keepTheme);
    // Only compares the pointer: the theme may be gone.
    void forgetLeavingTheme(const QuillItem *theme);
    QuillItem *trashInTree() const;
    bool isLiveInTree(const QuillItem *theme) const;
    int countBranchThemes(QuillItem *theme);
    void logRefusedDocumentSettings(const QString &text) const;
    QString reminderTaskText();

    QRecursiveMutex m_mutex;
    int m_branchType = TextPlain;
    UndoRedo *m_undoRedo = nullptr;
    DocumentView *m_currentView = nullptr;
    QList<DocumentView *> m_views;
    Settings *m_settings;
    bool m_settingsThemeEnabled = true;
    QuillItem *m_root = nullptr;
    QString m_password;
    QPointer<QWidget> m_mainWindow;
    MLStorage m_storage;
    int m_formatVersion = 0;
    int m_lastFileCrc = -1;
    int m_deleteLinksAnswer = 0;
    QString m_reminderThemeName;
    QString m_settingsThemeName;
    QPointer<QuillData> m_companion;
    bool m_reminderThemeEnabled = true;
    QuillItem *m_settingsThemeItem = nullptr;
    QuillItem *m_trashItem = nullptr;
    QuillItem *m_reminderThemeItem = nullptr;
    std::unique_ptr<ReminderScheduler> m_reminder;
    std::unique_ptr<ReminderScheduler> m_dateReminder;
    int m_itemCounter = 0;
    BranchStatistics m_statistics;
    int m_treeIsNotStable = 0;
    // Another view locked the document while an edit was open: its history goes when the edit ends.
    bool m_clearHistoryAfterEdit = false;
    bool m_clearing = false;
    QString m_editedDescription;
    int m_modifiedState = 0;
    bool m_isLoad = false;
    bool m_serialising = false;
    // Only compared: the theme may be gone.
    const QuillItem *m_lastChangedTheme = nullptr;
    // Deletion: the themes destroyed while a list is deleted.
    QSet<const QuillItem *> *m_destroyedWatch = nullptr;
    // Data file: the load running, and the plaintext guard (while set, the
    // reader and the writer quote no text in the logs).
    void adoptSettingsTheme(LoadSession &session);
    void adoptReminderTheme(LoadSession &session, const QString &fileName, const QDateTime &fileTime, bool silent);
    void adoptTrash(LoadSession &session, int flags);
    QString askDataCodec(const QString &fileName, const QString &proposedName);
    // The character set a file is read in; null when there is none (the question cancelled).
    // asked: the user chose it.
    QTextCodec *codecForFile(const QString &fileName, int flags, const QByteArray &bytes, bool namesCodec,
                             const QString &namedCodec, bool *asked);
    QTextCodec *askCodecForFile(const QString &fileName, int flags, const QByteArray &bytes);
    void reportInvalidBytes(const QString &fileName, const QTextCodec *codec, int count, bool silent);
    // The character set a file names becomes the document's.
    void adoptNamedCodec(const QTextCodec *codec);
    // The load of a file that was read in pieces and cut into its records.
    int loadScannedFile(DataFileScan &scan, const QString &fileName, const QDateTime &modified, QuillItem *parent,
                        int flags, QProgressBar *progressBar, QuillItem *other, bool silent);
    LoadSession *m_loadSession = nullptr;
    bool m_handlingPlaintext = false;

    // Encrypted branches
    // The whole coded block of the branch; ok false, and an empty text, when it cannot be made.
    QString codedBlock(QuillItem *root, const QString &password, bool *ok);
    // Pads the bytes and enciphers them in place; the body of a coded block.
    static QString encodeBranchBytes(QByteArray &bytes, const QString &password);
    // The size of plaintext of this size once padded to whole cipher blocks.
    static int paddedCipherSize(int size);
    // The recording entry of encodeBranch and decodeBranch.
    bool runCodedAction(QuillItem *theme, bool encode);
    // Closes the opened encrypted branches of the branch but the kept one.
    void closeOpenedBranches(QuillItem *branch, QuillItem *keep);
    // A placeholder whose number a branch copy dropped: an empty leaf named by a number.
    static bool isFormerPlaceholder(const QuillItem *theme);
    // After a failed load of its plaintext: the branch and the numbers as they were before.
    void restoreClosedBranch(QuillItem *root, const QString &codedText, const MLStorage &registry,
                             const QList<QuillItem *> &children);
    // Deletes the dialog with the document unless its parent window went first.
    struct PasswordDialogHolder
    {
        ~PasswordDialogHolder();
        QPointer<PasswordDialog> dialog;
    };
    PasswordDialogHolder m_passwordDialog;

    // Clipboard transfer and listen-clipboard mode
    struct ListenDialogDeleter
    {
        void operator()(ListenClipboardStartDialog *dialog) const;
    };
    bool askListenChoice(const QString &infoText, ListenChoice &choice);
    void stopListening();
    void addListenTheme(QuillItem *target, int type, const QString &text);
    bool m_listenClipboardOn = false;
    QuillItem *m_listenTarget = nullptr;
    // Tells the target from a theme made later at the same address.
    quint64 m_listenTargetStamp = 0;
    QString m_listenTemplate;
    bool m_listenAtTop = false;
    bool m_listenPlainTextOnly = false;
    std::unique_ptr<ListenClipboardStartDialog, ListenDialogDeleter> m_listenDialog;
    QMetaObject::Connection m_clipboardConnection;

    // Folder tree and DIR-listing import
    int loadDirListing(const QString &fileName, const QByteArray &bytes, const QDateTime &fileTime,
                       QuillItem *parent, QProgressBar *progressBar, QuillItem *other);
    // A name from disk or from a listing as a theme name: no line break, no
    // tab, never a system theme's name.
    QString importedName(const QString &name) const;
    QString importedPath(const QString &path) const;

    // Branch merge
    struct MergeCache;
    bool isMergeCandidate(QuillItem *existing, QuillItem *loaded);
    QVector<QuillItem *> mergeCandidates(QuillItem *existing, QuillItem *loaded, int loadedCount);
    double matchChildren(QuillItem *existing, QuillItem *loaded, int phase, double weight, bool apply);
    void repointMergedLinks(QuillItem *branch);
    // The loaded theme after the merge: deleted for good, and still there for undo.
    void deleteMergedBranch(QuillItem *loaded);
    // Unmatched themes whose move was refused go to the top of the target instead.
    void keepRefusedThemes(QuillItem *existing, QuillItem *source);
    // The links to the loaded file's one top theme, which goes with the loaded branch.
    void releaseLinksOfMergedTop(QuillItem *existing, QuillItem *top, QuillItem *loaded);
    // Set while a merge matches.
    MergeCache *m_mergeCache = nullptr;
};

// Theme paths and names
QString getThemeName(const QuillItem *theme);
// Day, month and year from the start of the text, separated by ".", "/" or
// ","; a null date when a number or a separator is missing.
QDate parseDate(const QString &text);
