#pragma once

// The main window's side of its timing: which theme takes the timing lines,
// and where each line goes (into the editor while that theme is shown, else
// straight into its stored text). The log theme is held by address and
// looked for in the document before every use: once it has left the tree
// (deleted for good, or the document cleared or replaced) the timing goes on
// without a log, and no line is ever written through a stale theme.

#include <QObject>
#include <QPointer>
#include <QString>

class DescriptionStackedWidget;
class LinkListView;
class QWidget;
class QuillData;
class QuillItem;
class Settings;
class Timing;

// What the timing commands need of their main window.
class TimingCommandsHost
{
public:
    virtual ~TimingCommandsHost();
    // The parent of the boxes.
    virtual QWidget *timingWindow() = 0;
    virtual LinkListView *timingView() = 0;
    virtual Settings *timingSettings() = 0;
    // The mark whose text the editors show, or null.
    virtual QuillItem *shownMark() = 0;
    virtual DescriptionStackedWidget *timingStack() = 0;
};

class TimingCommands : public QObject
{
    Q_OBJECT
public:
    explicit TimingCommands(TimingCommandsHost &host, QObject *parent = nullptr);
    ~TimingCommands() override;

    // The window's timing, which a replaced document stops.
    void setTiming(Timing *timing);
    Timing *timing() const;
    // The document whose themes can be the log; its clear drops the log.
    void setDocument(QuillData *document);

    // The log theme while it is in the document's tree, else null.
    QuillItem *logTheme();
    bool isTimingRunning() const;
    // The document is about to be replaced or closed: the running timing
    // stops (its total still goes to the log) and the log is dropped.
    void stopTiming();

public slots:
    void setTimingEnabled(bool enabled);
    void appendTimingString(const QString &line);
    void appendTextToROSource(const QString &text);

private slots:
    void checkLogTheme();
    void documentCleared();

private:
    void logThemeGone();

    TimingCommandsHost &m_host;
    QPointer<Timing> m_timing;
    QPointer<QuillData> m_document;
    // Compared and looked for only: it may have been freed.
    QuillItem *m_logTheme = nullptr;
    bool m_dropLines = false;
    // The log theme left the tree while the timing ran.
    bool m_logLost = false;
};
