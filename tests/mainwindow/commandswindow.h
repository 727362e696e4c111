/*
 * Gives command tests one window that implements the host interfaces the commands call, over a
 * real document, tree view and editor stack. A test fills the tree with add() and then calls
 * start(), which builds and connects the widgets; view, stack and timing are null until then. From
 * there on, a change of the current row stores the edited text of the theme on display and shows
 * the new one. Dialogs and delayed calls don't run by themselves: they are recorded, as are
 * several other host calls, in lists and counters for the test to read.
 */
#pragma once

// A main window as its Leaf, timing and reminder commands see it: a real
// document with its tree view and editor stack, the window's timing with a
// clock the test sets, and what the window does for the commands (it shows
// and stores the current theme's text, runs dialogs through a script).

#include "descriptionstackedwidget.h"
#include "documentwindow.h"
#include "leaf.h"
#include "leafwindows.h"
#include "linklistview.h"
#include "misccommands.h"
#include "colorlinklistviewitem.h"
#include "qmraction.h"
#include "qmrtoolbar.h"
#include "qmrapplication.h"
#include "qmrtest.h"
#include "quilldata.h"
#include "remindercommands.h"
#include "settingid.h"
#include "timing.h"
#include "timingclock.h"
#include "timingcommands.h"
#include "texteditwrapper.h"
#include "treeviewhost.h"
#include "answeringwindow.h"
#include "documenttesthelpers.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <memory>

namespace CommandsTest {

// Every command, as the start-up registers them; once per test program.
inline void registerKeyActions()
{
    // An inline function has one such flag for the whole program, so each window's constructor can
    // call this.
    static bool registered = false;
    if (!registered)
        QMRApplication::registerKeyActions();
    registered = true;
}

// Windows closed with delete-on-close go now.
inline void deleteClosedWindows()
{
    // processEvents() doesn't deliver deferred deletes; without this call the windows would live
    // on until control returns to an event loop. The null receiver stands for every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A timing clock the test sets: both readings move together.
class TestTimingClock : public TimingClock
{
public:
    QDateTime now() const override { return wall; }
    qint64 steadyMSecs() const override { return steady; }
    // advance(90) adds 90 seconds to the wall time and 90000 to the steady reading. The cast comes
    // before the multiplication, as an int would overflow beyond 2147483 seconds.
    void advance(int seconds)
    {
        wall = wall.addSecs(seconds);
        steady += qint64(seconds) * 1000;
    }
    QDateTime wall{QDate(2026, 3, 9), QTime(9, 0, 0)};
    qint64 steady = 1000;
};

class CommandsWindow : public QmrTest::AnsweringWindow,
                       public DocumentWindow,
                       public TreeViewHost,
                       public ToolBarHost,
                       public LeafWindowsHost,
                       public TimingCommandsHost,
                       public ReminderCommandsHost,
                       public MiscCommandsHost
{
public:
    // The address of settings can go to doc because base classes are constructed before members.
    CommandsWindow()
        : doc(this, nullptr, &settings)
    {
        registerKeyActions();
        settings.setIValue(sidDescriptionWaitingTime, 0);
        doc.setUndoRedoEnabled(true);
        resize(900, 600);
    }

    // The order matters. Leaf windows go first, while the document and view they work with still
    // exist, and the timing goes before the widgets. The view and stack are deleted by hand
    // because the base class would delete its child widgets only after the members, doc among
    // them, are gone. If start() never ran, these pointers are null and deleting them does
    // nothing.
    ~CommandsWindow() override
    {
        leafWindows.dropLeafWindows();
        deleteClosedWindows();
        timing.reset();
        delete view;
        delete stack;
    }

    CommandsWindow(const CommandsWindow &) = delete;
    CommandsWindow &operator=(const CommandsWindow &) = delete;

    QuillItem *add(QuillItem *parent, const QString &name, const QString &text = QString(), int type = TextPlain)
    {
        // The text is set before the type, so a change of type meets a theme that already has its
        // text. A plain theme keeps the type it was appended with.
        QuillItem *theme = DocTest::appendTheme(doc, parent, name);
        theme->setTextUR(QuillItem::colText, text);
        if (type != TextPlain)
            doc.setThemeType(theme, type);
        return theme;
    }

    // The view, the stack and the timing once the tree is built, wired as the window wires them.
    void start()
    {
        auto *central = new QWidget(this);
        auto *layout = new QHBoxLayout(central);
        view = new LinkListView(this, &doc, central, &settings);
        stack = new DescriptionStackedWidget(central, this);
        stack->setSettings(&settings);
        stack->installEditorsEventFilter(this);
        layout->addWidget(view);
        layout->addWidget(stack, 1);
        setCentralWidget(central);
        timingMenu = menuBar()->addMenu(QStringLiteral("&Timing"));
        timing = std::make_unique<Timing>(&settings, this, timingMenu, false);
        // Set before the signals are connected and before the test can reach the timing, so that
        // its readings come from the test's clock.
        timing->setClock(&clock);
        leafWindows.setDocument(&doc);
        timingCommands.setDocument(&doc);
        timingCommands.setTiming(timing.get());
        QObject::connect(timing.get(), &Timing::isEnabled, &timingCommands, &TimingCommands::setTimingEnabled);
        QObject::connect(timing.get(), &Timing::needAppendString, &timingCommands,
                         &TimingCommands::appendTimingString);
        QObject::connect(stack, &DescriptionStackedWidget::appendTextToSource, &timingCommands,
                         &TimingCommands::appendTextToROSource);
        // Storing must come first: it writes the editor's text to the theme in shown, and
        // showDescription() replaces both. No row means a null theme. With view as the context
        // object, the connection ends when the view is deleted.
        QObject::connect(view, &LinkListView::themeChanged, view, [this](ColorLinkListViewItem *row) {
            storeEditedText();
            showDescription(row ? row->quillItem() : nullptr);
        });
        QObject::connect(view, &LinkListView::storeEditBoxTextSignal, view, [this] { storeEditedText(); });
        QObject::connect(view, &LinkListView::itemWillRemoved, &leafWindows, &LeafWindows::beforeDeletingTheme);
        // DelayTask is a plain command, while the other two are switches and so checkable.
        // reminderAction() finds them by these names and returns null for any other.
        for (const char *name : {"DelayTask", "ReminderSoundOff", "LockReminder"}) {
            auto *action = new QmrAction(QLatin1String(name), this);
            action->setCheckable(QLatin1String(name) != QLatin1String("DelayTask"));
            actions.insert(QLatin1String(name), action);
        }
        show();
        // Gives shown its first value. It also adds an entry to shownAgain, so the list isn't
        // empty when the test's own steps begin.
        showDescription(view->currentTheme());
        QApplication::processEvents();
    }

    bool select(QuillItem *theme)
    {
        // A null theme gives false without reaching the view.
        return theme && view->setCurrentItem(view->validateItem(theme, LinkListView::MakeRow));
    }
    QString editorText() const
    {
        QString text;
        stack->getEditorText(text);
        return text;
    }

    // DocumentWindow
    QString flushLeafWindows(QuillItem *theme, int mode) override { return leafWindows.flushLeafWindows(theme, mode); }
    bool isReminderLocked() const override { return reminderCommands.isReminderLocked(); }
    void setWindowUpdatesEnabled(QWidget *, bool) override {}
    // TreeViewHost
    void focusDescription() override { stack->focusCurrentEditor(); }
    // ToolBarHost
    QMRToolBar *createToolBar(const QString &title) override
    {
        auto *bar = new QMRToolBar(title, this);
        addToolBar(bar);
        return bar;
    }

    // LeafWindowsHost
    QWidget *leafOwner() override { return this; }
    LinkListView *leafView() override { return view; }
    Settings *leafSettings() override { return &settings; }
    void storeEditedText() override
    {
        // Counts every call, even one that finds nothing to store.
        ++stores;
        // The theme may have been deleted since it was shown, so the document is asked about the
        // pointer before the stack uses it. An unknown one is dropped, and the editor's text is
        // not stored.
        if (!shown || !doc.findItem(shown)) {
            shown = nullptr;
            return;
        }
        if (stack->isTextChanged(shown)) {
            QString text;
            if (stack->getEditorText(text))
                view->setDescription(shown, text, true);
        }
        stack->clearModified();
    }
    QRect descriptionGeometry() override { return QRect(10, 20, 400, 300); }
    int shownDescriptionBox() override { return stack->currentDescriptionBox(); }
    void showDescription(QuillItem *theme) override
    {
        shown = theme;
        // Null is recorded too. The stack then keeps its former text, and only shown tells that no
        // theme is on display.
        shownAgain.append(theme);
        if (theme)
            stack->setDescriptionText(theme, BoxNone);
    }
    void updateCaption() override { ++captions; }
    void leafDataChanged() override { ++leafChanges; }

    // TimingCommandsHost
    QWidget *timingWindow() override { return this; }
    LinkListView *timingView() override { return view; }
    Settings *timingSettings() override { return &settings; }
    QuillItem *shownMark() override { return shown; }
    DescriptionStackedWidget *timingStack() override { return stack; }

    // ReminderCommandsHost
    QWidget *reminderWindow() override { return this; }
    LinkListView *reminderView() override { return view; }
    Settings *reminderSettings() override { return &settings; }
    int runDialog(QDialog &dialog) override
    {
        // The name is noted before the script runs, so a dialog opened from within another is
        // listed after it. A dialog class without Q_OBJECT appears under the name of its nearest
        // base that has it.
        ranDialogs.append(dialog.metaObject()->className());
        return answerDialog ? answerDialog(dialog) : int(QDialog::Rejected);
    }
    QmrAction *reminderAction(const QString &name) override { return actions.value(name); }
    void rememberReminderSoundOff(bool off) override { soundOffRemembered.append(off); }
    void restoreProgramIcon() override { ++programIconsRestored; }

    // MiscCommandsHost
    QWidget *commandsWindow() override { return this; }
    Settings *commandsSettings() override { return &settings; }
    LinkListView *commandsView() override { return view; }
    DescriptionStackedWidget *commandsStack() override { return stack; }
    LeafWindows *commandsLeafWindows() override { return &leafWindows; }
    // The test decides when to make the call, and no time has to pass for it.
    void runLater(int msecs, std::function<void()> call) override { laterCalls.append({msecs, std::move(call)}); }

    // Members are destroyed from the last to the first, so the commands go before the clock, and
    // the clock before the document. Keep this order when adding one that uses another.
    QuillData doc;
    LinkListView *view = nullptr;
    DescriptionStackedWidget *stack = nullptr;
    QMenu *timingMenu = nullptr;
    TestTimingClock clock;
    std::unique_ptr<Timing> timing;
    // These objects get the window while it is still being constructed; the host functions return
    // null for the view and stack until start().
    LeafWindows leafWindows{*this};
    TimingCommands timingCommands{*this};
    ReminderCommands reminderCommands{*this};
    MiscCommands miscCommands{*this};
    QHash<QString, QmrAction *> actions;

    QuillItem *shown = nullptr;
    // Bare pointers that may outlast their themes: compare them, but don't follow one after its
    // theme is deleted.
    QList<QuillItem *> shownAgain;
    int stores = 0;
    int captions = 0;
    int leafChanges = 0;
    // Fills in and answers the dialog (a QDialog::DialogCode); Cancel without one.
    std::function<int(QDialog &)> answerDialog;
    QStringList ranDialogs;
    QList<bool> soundOffRemembered;
    int programIconsRestored = 0;
    // What runLater was asked to call, with its delay.
    QList<QPair<int, std::function<void()>>> laterCalls;
};

} // namespace CommandsTest
