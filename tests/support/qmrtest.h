#pragma once

// What every test program shares: a private home, offscreen widgets, the
// settings store in a temporary folder, and boxes answered without blocking.

#include "applicationservices.h"
#include "diagnostics.h"

#include <QApplication>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace QmrTest {

// One box that a report or a question would have shown.
struct ShownBox
{
    QString title;
    QString text;
    int kind = 0;           // the report kind; -1 for a Yes/No question, -2 for a choice
    QStringList buttons;    // the buttons of a choice
    QString detailedText;   // the details of a choice
    int defaultIndex = -1;  // the default and the escape button of a choice
    int escapeIndex = -1;
};

// Records every box and answers questions from queues (No, and the escape
// button of a choice, when a queue is empty).
class ScriptedPresenter : public MessagePresenter
{
public:
    void showMessage(const QString &title, const QString &text, int kind, QWidget *parent) override;
    bool askYesNo(const QString &title, const QString &text, QWidget *parent) override;
    int askChoice(const QString &title, const QString &text, const QString &detailedText, const QStringList &buttons,
                  int defaultIndex, int escapeIndex, QWidget *parent) override;

    QList<ShownBox> boxes;
    QQueue<bool> yesNoAnswers;
    QQueue<int> choiceAnswers;
    // The System log lines that had reached the log when each box was shown.
    QList<int> logLengthAtBox;
};

// The application as the infrastructure sees it, with a pinned interface scale.
class FakeApplicationServices : public ApplicationServices
{
public:
    QString messageContext(const QWidget *widget) const override;
    void syslogAppend(const QString &line) override;
    // Counted like the real System log, so that the reader notices lines logged during a load.
    int syslogLineCount() const override { return syslog.size(); }
    double faceRate() const override { return rate; }

    QStringList syslog;
    double rate = 1.0;
};

// Catches the links the desktop would open for the given schemes, while it lives.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    explicit UrlCatcher(const QStringList &schemes = {"http", "https", "ftp", "mailto", "file"});
    ~UrlCatcher() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url);

private:
    QStringList m_schemes;
};

class Environment
{
public:
    Environment();
    ~Environment();

    // A fresh settings folder and store, chosen as native settings.
    void resetSettings();
    // Clears the recorded boxes and log lines and the queued answers.
    void clearRecords();

    QString settingsFolder() const;     // where the native settings files lie
    QString applicationFolder() const;  // the application folder of the test
    QString tempPath(const QString &name) const;

    ScriptedPresenter presenter;
    FakeApplicationServices services;

private:
    QTemporaryDir m_dir;
    int m_settingsGeneration = 0;
};

// The environment of the running test program.
Environment &env();

// Points HOME and the XDG folders at a private temporary folder and picks the
// offscreen platform; called before the application object exists.
void prepareProcess();

} // namespace QmrTest

#define QMR_TEST_MAIN(TestObject)                                   \
    int main(int argc, char **argv)                                 \
    {                                                               \
        QmrTest::prepareProcess();                                  \
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);      \
        QApplication app(argc, argv);                               \
        QmrTest::Environment environment;                           \
        TestObject tc;                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                  \
        return QTest::qExec(&tc, argc, argv);                       \
    }
