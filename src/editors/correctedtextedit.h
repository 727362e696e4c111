#pragma once

// The program's plain text editor. Beyond QPlainTextEdit it shows long texts
// only after a short wait (so that walking through the tree stays quick),
// keeps its own modified flag that tells the user's edits from texts the
// program puts in, has a read-only mode in which the user can still move,
// select and copy, switches undo off on request, and carries the plain
// editor's commands: the paste variants, the "<HTML>" tag, the light find
// and replace and the editing in an external editor.

#include "lightfind.h"
#include "plaintexteditbase.h"
#include "textplacement.h"

#include <QFont>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QVector>

class ExternalTextEditor;
class QMenu;
class QMimeData;
class QMRToolBar;
class QProgressDialog;
class QmrAction;
class Settings;

class CorrectedTextEdit : public PlainTextEditBase
{
    Q_OBJECT
public:
    // owner: the window the editor belongs to; null means the nearest main
    // window above it. Outside a main window the editor makes its own
    // clipboard commands, and its find commands unless withoutFind is set.
    CorrectedTextEdit(QWidget *parent = nullptr, const char *name = nullptr, bool withoutFind = false,
                      QObject *owner = nullptr);
    ~CorrectedTextEdit() override;

    // The waiting text while one waits, else the document's text; in column
    // mode with its TABs and without the mode's padding, the mode staying on.
    QString text() const;
    // Every operation that needs the real text shows a waiting one first.
    QTextCursor textCursor();
    // While a text waits, both are remembered until it is shown.
    void setCursorPosition(int position);
    void setScrollPosition(int value);
    int scrollPosition() const;
    // 0 while a text waits.
    int cursorBlockNumber() const;
    int cursorPositionInBlock() const;

    bool isWaitingText() const;
    // 0, the default, shows every text at once.
    void setWaitingTime(int milliseconds);
    int waitingTime() const { return m_waitingTime; }

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    bool isTouched() const { return m_touched; }
    bool isCursorMoved() const { return m_cursorMoved; }
    bool isReadOnlyRequested() const { return m_readOnlyRequested; }

    // The selection with line feeds between its lines; "" without one.
    virtual QString selectedText();
    // Replaces the selection; false, and nothing changes, without one.
    virtual bool replaceSelection(const QString &text);
    void clearSelection();

    // A key press and release of the key, without text, straight to the editing.
    bool simulateKey(int modifiers, int key);

    // The "Plain" toolbar and menu; null for an editor outside a window.
    QMRToolBar *toolBar() const;
    QMenu *menu() const { return m_plainMenu; }

    void setSettings(Settings *settings) { m_settings = settings; }
    Settings *settings() const { return m_settings; }

    // Applies the interface scale and the icon face again.
    void updateFace();

    // True from the start of an external editing until its text is back.
    bool isExternalEditing() const;

    // Column mode.
    bool isInColumnMode() const { return m_inColumnMode; }
    void enterColumnMode();
    void leaveColumnMode();
    // The fixed corner of the block at the cursor.
    void setAnchor();
    // Moves the cursor corner for a navigation key and draws the block;
    // Qt::Key_unknown only draws it. True when the key's move is left to the editor.
    bool columnKeyPress(int key);
    // True when column mode took the key; false at once outside the mode.
    bool columnKeyPressEvent(int modifiers, int key);
    bool columnKeyReleaseEvent(int modifiers, int key);
    // The block's lines, each with a line feed, with its TABs.
    void copyColumn();
    void deleteColumn();
    // The clipboard's lines at the cursor's column on consecutive lines.
    void pasteColumn();
    void clearColumnBlock();
    // Leaves column mode first.
    void setFont(const QFont &font);

public slots:
    void columnMode();
    void setTouched();
    void setUndoRedoEnabledDisable();
    void insertHtmlTag();
    void editTextByExternalEditor();
    // The user may still move and select; every edit is taken back at once.
    void setReadOnly(bool readOnly) override;
    // The widget's own read-only state.
    void setOldStyleReadOnly(bool readOnly);
    void clear();
    void append(const QString &text);
    void selectAll();
    void paste();
    // Pastes the clipboard's HTML source as text, made simpler first.
    void pasteHTML();
    void copy();
    void cut();
    void insert(const QString &text);
    // internal: put the text in at once, never after the wait.
    void setText(const QString &text, bool internal) override;
    void setText(const QString &text);
    void onWaitSetTextTimer();
    void realizeReadOnly();
    void toggleLineWrap();
    void setLineWrap(bool wrap) override;
    void ensureTextVisible();
    void pasteTabToEnterCTE();
    void paste1ByteTextCTE();
    void cutCTE();
    void undoCTE();
    void lightFind();
    void lightReplace();
    void lightFindNext();
    void lightReplaceCurrent();

signals:
    // The user changed the text; texts put in by the program never emit it.
    void textChangedTRUE();
    void wordWrapToggled(bool wrapped);
    // An external editing ended, whatever came of it.
    void externalEditingFinished();

protected:
    bool event(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private slots:
    void textChangedSlot();
    void cursorPositionChangedSlot();
    void onExternalEditorFinished();
    void stopWaitingForExternalEditor();

private:
    // How a change of the document counts: a user's edit, or one of the
    // program's after which the modified flag is false or stays as it was.
    enum ChangePolicy { CountAsEdit = 0, LeaveModified = -1, ClearModified = 1 };

    void createActions(bool withoutFind, QObject *owner);
    void updateUndoRedoLook(bool undoRedoOn);
    // Puts a text into the document now, as the program's change.
    void loadText(const QString &text);
    void showPendingText();
    void ensurePendingTextShown();
    void dropPendingText();
    // The widget's own read-only state: the user's choice, and on while a
    // long text waits or an external editor has the text.
    void applyWidgetReadOnly();
    void applyExternalText(const QString &text);
    void endExternalEditing();

    // Where the mode's TAB marks stand, and the trailing runs of its padding
    // (from, to) per line.
    struct ColumnModeEdits
    {
        QVector<int> tabs;
        QVector<QPair<int, int>> paddings;
    };
    ColumnModeEdits columnModeEdits() const;
    QString columnModeText() const;
    // Padding blanks as an edit of the user's; the count put in.
    int insertPadding(int position, int count);
    QString columnSelectionText(const QTextCursor &range) const;
    void insertColumnLine(QTextCursor &cursor, const QString &line);

    int m_pasteAsHtml = 0;
    QmrAction *m_undoRedoAction = nullptr;
    QmrAction *m_htmlTagAction = nullptr;
    QPointer<QMRToolBar> m_plainToolBar;
    QMenu *m_plainMenu = nullptr;
    LightFinder<CorrectedTextEdit> m_lightFinder{this, 23023};
    bool m_readOnlyRequested = false;
    // The widget's own read-only state as the user of the editor set it; the
    // wait for a long text makes the widget read-only only for its duration.
    bool m_oldStyleReadOnly = false;
    int m_programmaticChanges = 0;
    int m_changePolicy = CountAsEdit;
    bool m_cursorMoved = false;
    int m_waitingTime = 0;
    Settings *m_settings = nullptr;
    bool m_textPending = false;
    bool m_touched = true;
    bool m_modified = false;
    QString m_pendingText;
    PendingPositions m_pending;
    QTimer m_waitTimer;
    // Counts the texts put in, so that an external editing can tell that the
    // text it was given has been replaced meanwhile.
    int m_textGeneration = 0;
    int m_externalGeneration = 0;
    // A child of the editor; one that stopped being waited for ends itself
    // when its program ends.
    QPointer<ExternalTextEditor> m_externalEditor;
    QPointer<QProgressDialog> m_externalWait;

    QmrAction *m_columnModeAction = nullptr;
    bool m_inColumnMode = false;
    bool m_anchorSet = false;
    bool m_navigationKeyPending = false;
    int m_anchorPosition = 0;
    int m_anchorColumn = 0;
    QFont m_savedFont;
    bool m_wrapWasOn = false;
};
