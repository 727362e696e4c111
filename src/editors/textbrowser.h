#pragma once

// The read-only view of HTML themes. Beyond QTextBrowser it shows long texts
// and texts with pictures only after a short wait, draws SVG pictures at the
// size the text asks for, opens links through the program's checked link
// handling (relative file links against the data file's folder), offers
// "Open image" and "Copy path" in its menu, shows a picture's address as its
// tooltip, and has the light find and a switchable line wrap. It loads local
// pictures only: showing a note never makes a network request.

#include "textplacement.h"

#include <QPoint>
#include <QPointer>
#include <QTextBrowser>
#include <QTimer>

class FindLightDialog;
class MainWindowHost;
class QMenu;
class Settings;

class TextBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    // owner: the window whose data file's folder resolves relative links;
    // null means the nearest main window above the browser.
    explicit TextBrowser(QWidget *parent = nullptr, const char *name = nullptr, QObject *owner = nullptr);
    ~TextBrowser() override;

    void setSettings(Settings *settings) { m_settings = settings; }
    // 0, the default, shows every text at once.
    void setWaitingTime(int milliseconds) { m_waitingTime = milliseconds; }
    void setTabStopWidth(int tenths);

    // The text last given to setText, also while it waits and after it is
    // shown: the browser's text as its users read it.
    QString waitingText() const { return m_waitingText; }
    bool isWaitingText() const { return m_waitTimer.isActive(); }

    // Shows a waiting text first.
    QTextCursor textCursor();
    // While the wait runs, both are remembered until the text is shown.
    void setCursorPosition(int position);
    void setScrollPosition(int value);
    int scrollPosition() const;

    // The count-th occurrence from the cursor on; false for count 0.
    bool findText(const QString &text, int count, QTextDocument::FindFlags flags);

public slots:
    void openUrlByContext();
    void copyUrlByContext();
    void lightFind();
    void lightFindNext();
    void onWaitSetTextTimer();
    // internal: show the text at once, never after the wait.
    void setText(const QString &text, bool internal = false);
    void ensureTextVisible();
    // The waiting text is not shown when the wait ends; it stays the browser's text.
    void resetWaitingText();
    void forceShowWaitingText();
    virtual QString getMarkedText();
    void clear();
    void append(const QString &text);
    void selectAll();
    void paste();
    void copy();
    void cut();
    void insert(const QString &text);
    void toggleLineWrap();
    void setLineWrap(bool wrap);
    void onClickOnURL(const QUrl &url);
    void clearDocument();

signals:
    void wordWrapToggled(bool wrapped);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QVariant loadResource(int type, const QUrl &name) override;

    // The context menu for a point of the viewport; the caller owns it.
    QMenu *createContextMenu(const QPoint &position);

private:
    void showText(const QString &text);
    void showWaitingText();
    void ensureWaitingTextShown();
    MainWindowHost *ownerHost() const;

    int m_waitingTime = 0;
    QPointer<FindLightDialog> m_findDialog;
    bool m_textWaiting = false;
    Settings *m_settings = nullptr;
    QString m_waitingText;
    PendingPositions m_pending;
    QTimer m_waitTimer;
    QPointer<QObject> m_owner;
    QPoint m_contextPoint;
};
