#pragma once

// The document: one tree of themes with its undo unit, its registry of marks
// and links, its reminder schedulers and a hidden companion document for the
// system themes. Every edit goes through the edit bracket, which is how the
// views learn when an edit starts and ends.

#include "mlstorage.h"
#include "quillitem.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>

#include <memory>

class DocumentView;
class DocumentWindow;
class ReminderScheduler;
class Settings;
class UndoRedo;
class QWidget;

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
    void setSystemThemesEnabled(bool on);
    int itemCounter() const { return m_itemCounter; }
    int formatVersion() const { return m_formatVersion; }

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
    QuillItem *insertTopChild(QuillItem *parent, const QString &name, const QString &text);
    bool createTrash();
    bool moveItem(QuillItem *theme, QuillItem *after);
    bool takeItem(QuillItem *theme);
    bool takeItemAndInsertItem(QuillItem *theme, QuillItem *newParent);

    // Fields
    bool setDateModification(QuillItem *theme, const QDate &date);
    bool setDateCreation(QuillItem *theme, const QDate &date);
    QDate getDateModification(QuillItem *theme) const;
    void setMarkLinkId(QuillItem *theme, int number);
    void setDescriptionPosition(QuillItem *theme, int position);

    // Deleting. answer is the forever question's answer: -1 not asked, 0 no, 1 yes.
    bool deleteItem(QuillItem *theme, bool useTrash, int *answer);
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
    void beforeDeleteItem(QuillItem *theme);
    void beforeMoveItem(QuillItem *theme);
    void dataChanged();
    void dataModified(bool modified);

private:
    bool isRecording() const;
    // Destroys a branch that left the tree without an undo action holding it.
    void destroyUnrecorded(QuillItem *branch);
    void forgetDestroyed(const QuillItem *item);
    static bool isSafePictureDirName(const QString &name);
    void askDeleteLinks(QuillItem *mark, int *answer);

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
    int m_treeIsNotStable = 0;
    // Another view locked the document while an edit was open: its history goes when the edit ends.
    bool m_clearHistoryAfterEdit = false;
    bool m_clearing = false;
    QString m_editedDescription;
    int m_modifiedState = 0;
    bool m_isLoad = false;
};
