#pragma once

// The services of a program that runs with no one to answer it: a benchmark
// or the fuzz target. Nothing here may wait for a user.

#include "applicationservices.h"
#include "diagnostics.h"
#include "documentwindow.h"

#include <QWidget>

namespace Headless {

// Every box is closed at once with its escape answer.
class ClosedBoxes : public MessagePresenter
{
public:
    void showMessage(const QString &title, const QString &text, int kind, QWidget *parent) override;
    bool askYesNo(const QString &title, const QString &text, QWidget *parent) override;
    int askChoice(const QString &title, const QString &text, const QString &detailedText, const QStringList &buttons,
                  int defaultIndex, int escapeIndex, QWidget *parent) override;
};

// The application without a System log window: its lines go nowhere.
class SilentApplication : public ApplicationServices
{
public:
    QString messageContext(const QWidget *widget) const override;
    void syslogAppend(const QString &line) override;
    double faceRate() const override;
};

// A main window as the document sees it, so that a document has its Trash,
// its companion with the system themes and its reminders, as a user's has.
class Window : public QWidget, public DocumentWindow
{
public:
    QString flushLeafWindows(QuillItem *theme, int mode) override;
    bool isReminderLocked() const override;
    void setWindowUpdatesEnabled(QWidget *window, bool on) override;
};

// The document's own questions (the character set of a file, a password, the
// listen mode, a folder import) are answered with Cancel.
void cancelDocumentQuestions();

} // namespace Headless
