#pragma once

#include "qmr.h"

#include <QStringList>

class QTime;
class QWidget;

// Report kinds of showReport: 1 information, 3 critical, anything else a warning.
enum ReportKind { ReportWarningKind = 2, ReportInformationKind = 1, ReportCriticalKind = 3 };

// Shows the boxes of the reports. The default one uses QMessageBox; tests put
// in one that records the boxes and answers them without blocking.
class MessagePresenter
{
public:
    virtual ~MessagePresenter();
    // A modal box with one "OK" button; returns when it is closed.
    virtual void showMessage(const QString &title, const QString &text, int kind, QWidget *parent) = 0;
    // A modal Yes/No box; true only when Yes closed it.
    virtual bool askYesNo(const QString &title, const QString &text, QWidget *parent) = 0;
    // A modal box with buttons of the action role; the index of the clicked
    // button, escapeIndex when it was closed another way. An empty title
    // leaves the box untitled.
    virtual int askChoice(const QString &title, const QString &text, const QString &detailedText,
                          const QStringList &buttons, int defaultIndex, int escapeIndex, QWidget *parent) = 0;
};

// The presenter in use; never null. Setting null restores the default one.
MessagePresenter *messagePresenter();
void setMessagePresenter(MessagePresenter *presenter);

void showReport(const QString &title, const QString &text, QWidget *parent, bool silent, int kind);
void showWarning(const QString &text, QWidget *parent = nullptr, bool silent = false);
void showError(const QString &text, QWidget *parent = nullptr, bool silent = false);
void showInformation(const QString &text, QWidget *parent = nullptr, bool silent = false);
void cannotDoIt(QWidget *parent = nullptr);

bool askYesNo(const QString &title, const QString &text, QWidget *parent = nullptr);
bool askQuestion(const QString &text, QWidget *parent = nullptr);

void traceWarning(const QString &text);
bool isTraceWarningEnabled();
void setTraceWarningEnabled(bool on);

QString clockText(const QTime &time);

// The warning that failed checks add: the user should save into a new file.
QString instabilityWarning();
