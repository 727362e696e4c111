#pragma once

// The non-modal "Find & Replace" window of a main window. It reads one
// request into the record that all windows' dialogs share, keeps the shared
// find and replace histories, owns the find log window, and tells its main
// window what to do; the search itself belongs to the window.

#include "dialog.h"
#include "stringlist.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>

class LogDialog;
class MultipleSelectionWidget;
class CorrectedTextEdit;
class QAbstractButton;
class QCheckBox;
class QEvent;
class QHideEvent;
class QLabel;
class QPushButton;
class QShowEvent;
class QmrAction;
class Settings;

// The size and place of the find log window, kept across runs of the program
// in the application's saved state.
struct FindLogState
{
    QSize size{400, 200};
    QPoint position{0, 0};
};
FindLogState &findLogState();

class FindDialog : public Dialog
{
    Q_OBJECT
public:
    // What the find and replace commands do.
    enum Command {
        NoCommand = 0,
        FindNext = 1,
        FindFromNextTheme = 2,
        ReplaceNext = 3,
        ReplaceAll = 4,
        FindAll = 5,
        MultiFindAll = 6
    };

    // One find or replace request.
    class Paras
    {
    public:
        Paras(bool backwards = false, bool caseSensitive = false, bool writeToLog = true, int command = FindNext,
              const QString &findText = QString(), const QString &replaceText = QString());
        bool operator==(const Paras &other) const;
        bool operator!=(const Paras &other) const { return !(*this == other); }

        bool inName = false;
        bool inText = true;
        // 1 the current theme, 2 with all its subthemes, 3 all themes; 0 matches no request.
        int range = 2;
        bool caseSensitive;
        bool backwards;
        bool writeToLog;
        int command;
        QString findText;
        QString replaceText;
    };
    // 1 without a find text, 2 when neither names nor texts are searched, else 0.
    static int checkParas(const Paras &paras);

    FindDialog(Settings *settings, bool replaceMode, QWidget *mainWindow, const char *objectName = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags());
    ~FindDialog() override;

    // The request and the histories are the application's, shared by every
    // window's dialog; until they are set the dialog keeps its own.
    void setParas(Paras *paras);
    void setHistories(StringList *findHistory, StringList *replaceHistory);
    Paras *paras() const { return m_paras; }
    QWidget *mainWindow() const { return m_mainWindow; }
    LogDialog *logDialog() const { return m_log.get(); }

    void setReplaceMode(Settings *settings, bool replace);
    bool isReplaceMode() const;
    // The widgets into the shared request; then the find field is selected and focused.
    void readParas();
    void hideAll();
    void installFilters(QObject *filter);
    // Appends the text and a line feed to the log as plain text.
    void addLogLine(const QString &text);
    bool eventFilter(QObject *watched, QEvent *event) override;

    CorrectedTextEdit *findField() const { return m_findText; }
    CorrectedTextEdit *replaceField() const { return m_replaceText; }

signals:
    void findAction();
    void replaceAction();
    void stopAction();
    void hided();
    void logCleared();
    void needGoToLine(int line, bool current);
    void needNote(int from, int to);

public slots:
    void findNextClicked();
    void findNextPressed();
    void nextThemeClicked();
    void nextThemePressed();
    void replaceClicked();
    void replacePressed();
    void replaceAllClicked();
    void replaceAllPressed();
    void findAllClicked();
    void findAllPressed();
    void multiFindAllClicked();
    void multiFindAllPressed();
    void leftFindPressed();
    void rightFindPressed();
    void leftReplacePressed();
    void rightReplacePressed();
    void gotoMainPressed();
    void stop();
    void showLog();
    void menuShowLog();
    void saveLogState();

protected:
    void customEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildWidgets();
    void buildActions();
    void runCommand(int command, QAbstractButton *button);
    void focusField(bool giveFocus);
    // The entry at the index into the field, when the index is in the history.
    static void takeHistoryEntry(CorrectedTextEdit *field, const StringList &history, int index);
    void stepHistory(CorrectedTextEdit *field, const StringList &history, int &index, int step);
    // The history button of the field the key went to; null for another widget.
    QAbstractButton *historyButtonFor(const QObject *field, bool previous) const;

    QPointer<QWidget> m_mainWindow;
    Settings *m_settings;
    // Used until the application's shared ones are set.
    Paras m_ownParas;
    StringList m_ownFindHistory;
    StringList m_ownReplaceHistory;
    Paras *m_paras = &m_ownParas;
    StringList *m_findHistory = &m_ownFindHistory;
    StringList *m_replaceHistory = &m_ownReplaceHistory;
    int m_findIndex = 0;
    int m_replaceIndex = 0;
    // 0 the find field, 1 the replace field.
    int m_focusedField = 0;
    std::unique_ptr<LogDialog> m_log;

    QCheckBox *m_caseSensitive = nullptr;
    QCheckBox *m_backwards = nullptr;
    QCheckBox *m_writeToLog = nullptr;
    MultipleSelectionWidget *m_in = nullptr;
    QLabel *m_findLabel = nullptr;
    QLabel *m_replaceLabel = nullptr;
    CorrectedTextEdit *m_findText = nullptr;
    CorrectedTextEdit *m_replaceText = nullptr;
    QPushButton *m_leftFind = nullptr;
    QPushButton *m_rightFind = nullptr;
    QPushButton *m_leftReplace = nullptr;
    QPushButton *m_rightReplace = nullptr;
    QPushButton *m_findNext = nullptr;
    QPushButton *m_nextTheme = nullptr;
    QPushButton *m_replace = nullptr;
    QPushButton *m_replaceAll = nullptr;
    QPushButton *m_findAll = nullptr;
    QPushButton *m_multiFindAll = nullptr;
    QPushButton *m_gotoMain = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_logButton = nullptr;
    QPushButton *m_close = nullptr;
};
