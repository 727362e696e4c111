#pragma once

// The program's reusable log window: a read-only rich text view of appended
// lines and a row of buttons. Lines that arrive while it is hidden wait and
// are shown all at once when it opens. It reports which line the user points
// at; what a line means is its owner's business.

#include "dialog.h"

#include <QString>

class KeyAction;
class QHideEvent;
class QMoveEvent;
class QPushButton;
class QResizeEvent;
class QShowEvent;
class RichTextEditBase;
class Settings;

class LogDialog : public Dialog
{
    Q_OBJECT
public:
    // A negative width or height gives the default size; the user button is
    // shown only with a text.
    LogDialog(const QString &title, Settings *settings, const QString &userButtonText, int width, int height,
              const QString &text, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~LogDialog() override;

    // Mode 1 is rich text, 0 rich text when it looks like it, anything else plain text.
    void appendMessage(const QString &text, int mode);
    // Puts the waiting lines into the view; false when none were waiting.
    bool flushPending();
    void clearPending();
    // The block of the view's cursor; with last, the line the last appended one has.
    int lineNumber(bool last);
    // Go to and Note selection (the System log has them off).
    void setNavigationEnabled(bool on);
    void installEventFilters(QObject *filter);
    void setText(const QString &text, bool plain);
    // Takes the marking off the line under the view's cursor.
    void unmarkCurrentLine();

    int pendingCount() const { return m_pendingCount; }
    QString pendingText() const { return m_pendingText; }
    // New lines get the marking background (the reminder's log).
    void setMarkNewLines(bool on) { m_markNewLines = on; }
    bool markNewLines() const { return m_markNewLines; }

    RichTextEditBase *editBox() const { return m_editBox; }
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton *goToButton() const { return m_goToButton; }
    QPushButton *noteButton() const { return m_noteButton; }
    QPushButton *wrapButton() const { return m_wrapButton; }
    QPushButton *userButton() const { return m_userButton; }

signals:
    void userButtonReleased();
    void cleared();
    // line is the block of the view's cursor; last is always false from here.
    void needGoToLine(int line, bool last);
    // startl is the block of the selection's moving end, endl that of its anchor.
    void needNote(int startl, int endl);
    void hided();
    void needSaveState();

public slots:
    void clearText();
    void goToPressed();
    void noteSel();
    void onUserButton();
    void textWordWrapToggled(bool wrapped);
    void textChanged();
    void popup();
    void onDoubleClickOnLog();
    void onMidButtonReleased(Qt::KeyboardModifiers modifiers);

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void addCommand(const char *name, void (LogDialog::*slot)(), QPushButton *button, const QString &toolTip);
    // The lines the view holds; an empty view holds none.
    int viewLineCount() const;

    QString m_pendingText;
    int m_pendingCount = 0;
    // How much of the waiting text has been counted, and the view's blocks it makes.
    int m_countedLength = 0;
    int m_countedBlocks = 0;
    Settings *m_settings = nullptr;
    bool m_markNewLines = false;
    RichTextEditBase *m_editBox = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_goToButton = nullptr;
    QPushButton *m_noteButton = nullptr;
    QPushButton *m_wrapButton = nullptr;
    QPushButton *m_userButton = nullptr;
    KeyAction *m_wrapKeyAction = nullptr;
};

// The log window's commands, in context Log.
void registerLogKeyActions();
