// The main window on real widgets: its menus, caption, status bar, focus
// modes, keys and the way the editor's text travels into the document.

#include "applicationtestmain.h"
#include "qmrtest.h"

#include "colorlinklistviewitem.h"
#include "correctedtextedit.h"
#include "descriptionstackedwidget.h"
#include "datafileformat.h"
#include "diagnostics.h"
#include "documenttesthelpers.h"
#include "finddialog.h"
#include "halltesthelpers.h"
#include "findreplace.h"
#include "keyaction.h"
#include "links.h"
#include "logdialog.h"
#include "linklistview.h"
#include "nameeditor.h"
#include "qmraction.h"
#include "qmrtoolbar.h"
#include "qmrapplication.h"
#include "quilldata.h"
#include "quillhall.h"
#include "settingid.h"
#include "texteditwrapper.h"
#include "userevent.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTemporaryDir>

#include <memory>

namespace {

// One menu entry per line, indented by depth: the window's commands with
// their text, state and keys; the tree view's and the timing's commands by
// name; the editors' own menus by place.
void dumpMenu(const QMenu *menu, const Quillhall &window, int depth, QStringList &lines)
{
    // The walk over the menu bar starts at depth 1, so the entries right under a top title are
    // indented by two spaces, and those of a submenu by four.
    const QString indent(depth * 2, QLatin1Char(' '));
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            lines.append(indent + QStringLiteral("---"));
            continue;
        }
        // An entry that opens a submenu has its menu here. The menu's parent tells whether the
        // window built it. A menu with another parent gets a placeholder line and is not entered,
        // so its contents can change without touching the expected listing.
        if (QMenu *sub = action->menu()) {
            if (sub->parent() != &window) {
                lines.append(indent + QStringLiteral("[editor's own menu]"));
                continue;
            }
            lines.append(indent + QLatin1Char('[') + sub->title() + QLatin1Char(']'));
            // The recursion appends to the same list, so a submenu's entries come straight after
            // its title and before the next entry of this menu.
            dumpMenu(sub, window, depth + 1, lines);
            continue;
        }
        // The cast gives null for a plain QAction, and a QmrAction may have no keyAction. In both
        // cases the visible text takes the place of the name.
        auto *command = dynamic_cast<QmrAction *>(action);
        const QString name = command && command->keyAction ? command->keyAction->name : action->text();
        // Actions owned by something else are listed with a prefix and a name only. Their text,
        // state and keys are left out, so the listing does not depend on them. Whatever belongs
        // neither to the window nor to the tree view gets the "timing" prefix.
        if (action->parent() != &window) {
            const bool fromTree = action->parent() == window.treeView();
            lines.append(indent + (fromTree ? QStringLiteral("tree ") : QStringLiteral("timing ")) + name);
            continue;
        }
        // A disabled, checked action gives "off, checked". "checkable" is written only for an
        // action that is not checked now, because a checked one is checkable anyway.
        QStringList flags;
        if (!action->isEnabled())
            flags.append(QStringLiteral("off"));
        if (action->isChecked())
            flags.append(QStringLiteral("checked"));
        else if (action->isCheckable())
            flags.append(QStringLiteral("checkable"));
        // An action can have several shortcuts, and all are listed in their order. PortableText
        // spells them the same on every platform and in every language, which a comparison with a
        // stored file needs.
        QStringList keys;
        for (const QKeySequence &key : action->shortcuts())
            keys.append(key.toString(QKeySequence::PortableText));
        // The line has four columns: name, text, flags and keys. An empty flags or keys column
        // becomes "-", so a command that is enabled, not checkable and without a key ends in "- |
        // -".
        lines.append(indent
                     + QStringList{name, action->text(),
                                   flags.isEmpty() ? QStringLiteral("-") : flags.join(QStringLiteral(", ")),
                                   keys.isEmpty() ? QStringLiteral("-") : keys.join(QStringLiteral(", "))}
                           .join(QStringLiteral(" | ")));
    }
}

// Gives the text widget inside the plain text page. The tests type into it directly and compare
// its contents with what the tree has stored.
CorrectedTextEdit *plainEditor(Quillhall &window)
{
    // The cast gives null if the wrapper holds a widget of another class.
    return qobject_cast<CorrectedTextEdit *>(window.descriptionStack()->plainTextEditWrapper()->textEdit());
}

} // namespace

// Each private slot is one test, run by QTest in the order of declaration. A slot with a "_data"
// partner runs once per row. init() and cleanup() surround each run, so each starts without a
// window in m_window, while the application object and its static lists live on from one test to
// the next.
class TestQuillhall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuTree();
    void stateAfterConstruction();
    void homeAndMaximizeFollowTheActiveWindow();
    void caption_data();
    void caption();
    void typingMarksTheCaptionAndSavingClearsIt();
    void statusBarFields();
    void dateViewSwitchAppliesAnOpenEdit();
    void focusModes();
    void editorCommandsFollowThePage_data();
    void editorCommandsFollowThePage();
    void returnAndCtrlReturnSwitchPanes();
    void keyChords_data();
    void keyChords();
    void busyInputIsSwallowed();
    void settingsQuestionsAreAnswered();
    void showHideTree();
    void editedTextIsStoredWhenTheThemeChanges();
    void cursorMoveAloneIsOneUndoStep();
    void undoInTreeStoresTypedTextFirst();
    void wholeBranchIsShownUntilTheThemeChanges();
    void findSelectsTheMatchInTheEditor();
    void findCommandsReachTheSearch_data();
    void findCommandsReachTheSearch();
    void findNextKeyWhileTheDialogIsOpen();
    void toolBarsTakeTheirSavedPlaces();
    void plainThemeMadeRichStoresItsHtml();
    void startTextIsLoadedAtTheFirstShow();
    void documentSettingsApplyAtTheFirstShow();

private:
    // With shown set, the window is also activated, which the tests of focus and shortcuts need.
    // Tests that look only at state or commands pass false.
    std::unique_ptr<Quillhall> makeWindow(bool shown);
    // The window under test. It is a member and not a local so that cleanup() decides when it
    // goes, also when a failed check leaves the test early.
    std::unique_ptr<Quillhall> m_window;
};

// Runs once before the tests. The factory is set before init(), so the application already knows
// how to make a main window when it starts up.
void TestQuillhall::initTestCase()
{
    QVERIFY(qmrApp());
    QMRApplication::setMainWindowFactory(&Quillhall::create);
    QmrTest::env().clearRecords();
    qmrApp()->init();
}

// Runs before each test and each data row. The records are emptied so that checks on the number of
// message boxes count those of the current run alone.
void TestQuillhall::init()
{
    QmrTest::env().clearRecords();
    // A new window shows the date the saved state names: here the modification date.
    qmrApp()->appState().showModificationDate = 1;
}

// QTest calls this after a failed test too, so a window does not live on into the next one.
// Windows held in a test's local variables are gone by then.
void TestQuillhall::cleanup()
{
    m_window.reset();
}

// Builds a window with an empty file name, the same way for nearly all tests. The caller owns it.
std::unique_ptr<Quillhall> TestQuillhall::makeWindow(bool shown)
{
    auto window = std::make_unique<Quillhall>(QString(), 0, nullptr, "Main", Qt::Window);
    if (shown) {
        window->showWindow();
        window->activateWindow();
        // QVERIFY contains a return without a value and does not fit a function that returns a
        // window. The warning leaves a hint in the log when focus checks fail later because the
        // window was never activated.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window did not become active");
    }
    return window;
}

// Flattens the whole menu bar into lines and compares them with a stored listing. A deliberate
// change to a menu entry, its state or its keys has to be made in that file as well.
void TestQuillhall::menuTree()
{
    m_window = makeWindow(false);
    QStringList lines;
    for (QAction *top : m_window->menuBar()->actions()) {
        lines.append(QLatin1Char('[') + top->menu()->title() + QLatin1Char(']'));
        dumpMenu(top->menu(), *m_window, 1, lines);
    }
    // The path is put together at compile time from the source directory, so the test reads the
    // listing in the source tree and not a copy.
    QFile golden(QStringLiteral(QMR_SOURCE_DIR "/tests/mainwindow/golden/menus.txt"));
    QVERIFY(golden.open(QIODevice::ReadOnly | QIODevice::Text));
    // Skipping empty parts drops the empty string that a final line break would leave, which would
    // otherwise count as one line too many.
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The lines are compared before the counts, so a failure shows the first entry that differs
    // and not just two numbers. qMin keeps at() inside the shorter list.
    for (int i = 0; i < qMin(lines.size(), expected.size()); ++i)
        QCOMPARE(lines.at(i), expected.at(i));
    // Catches entries missing or added at the end, which the loop over the shorter length cannot
    // see.
    QCOMPARE(lines.size(), expected.size());
}

// Checks the window twice: as the constructor leaves it, with an empty document and nothing shown,
// and then after the first show, when the layout has given the splitter real sizes.
void TestQuillhall::stateAfterConstruction()
{
    m_window = makeWindow(false);
    // Without a file the name part is empty, and what is left of the caption is the separator and
    // the program's name.
    QCOMPARE(m_window->windowTitle(), QStringLiteral(" - QMR"));
    QCOMPARE(m_window->objectName(), QStringLiteral("Main"));
    QCOMPARE(m_window->treeView()->objectName(), QStringLiteral("mainTree"));
    QWidget *left = m_window->splitter()->widget(0);
    // The tree may be the splitter's first widget itself or sit inside a pane there. Both are
    // accepted.
    QVERIFY(left == m_window->treeView() || left->isAncestorOf(m_window->treeView()));
    QCOMPARE(m_window->splitter()->widget(1), m_window->descriptionStack());
    // The progress frame is folded to no width while nothing is loading.
    // startTextIsLoadedAtTheFirstShow checks the same after a load.
    QCOMPARE(m_window->progressFrame()->width(), 0);
    QVERIFY(m_window->dateEditor()->isHidden());
    QCOMPARE(m_window->descriptionStack()->currentDescriptionBox(), int(BoxPlain));
    QStringList bars;
    for (const QMRToolBar *bar : m_window->toolBarList())
        bars.append(bar->objectName());
    QCOMPARE(bars, QStringList({"File", "View", "Edit", "Reminder", "Timing"}));
    // Building a window must not ask or report anything.
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());

    // Shown, the tree has two fifths of the splitter.
    m_window->showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QList<int> sizes = m_window->splitter()->sizes();
    // With sizes 320 and 480 the share is 320 / 800 = 0.4. The margin of 0.01 allows for rounding
    // to whole pixels, and on failure both sizes are printed.
    QVERIFY2(qAbs(double(sizes.at(0)) / (sizes.at(0) + sizes.at(1)) - 0.4) < 0.01,
             qPrintable(QStringLiteral("%1 %2").arg(sizes.at(0)).arg(sizes.at(1))));
}

// Several windows share the static lists of "Home" and maximize actions, and only the active
// window's own action may be enabled. Both windows are locals because the test has to destroy one
// of them halfway.
void TestQuillhall::homeAndMaximizeFollowTheActiveWindow()
{
    auto first = makeWindow(true);
    auto second = makeWindow(true);
    QAction *firstHome = first->command(QStringLiteral("Home"));
    QAction *secondHome = second->command(QStringLiteral("Home"));
    QVERIFY(Quillhall::homeActions().contains(firstHome));
    QVERIFY(Quillhall::homeActions().contains(secondHome));
    // The second window was activated last, so it is the one whose commands are on.
    QVERIFY(secondHome->isEnabled());
    QVERIFY(!firstHome->isEnabled());
    QVERIFY(!first->command(QStringLiteral("MaximizeOrNormal"))->isEnabled());

    first->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(first.get()));
    QVERIFY(firstHome->isEnabled());
    QVERIFY(!secondHome->isEnabled());
    QVERIFY(first->command(QStringLiteral("MaximizeOrNormal"))->isEnabled());

    second.reset();
    // The action died with its window. The old pointer is only compared here and must not be
    // dereferenced.
    QVERIFY(!Quillhall::homeActions().contains(secondHome));
    // One entry is left, that of the first window. This also shows that the windows of earlier
    // tests took their actions out of the list.
    QCOMPARE(Quillhall::maximizeActions().size(), 1);
}

// The state is shown as a prefix to the file name: nothing for 0, "* " for 1 and "+ " for 2.
void TestQuillhall::caption_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("caption");

    QTest::newRow("saved") << 0 << QStringLiteral("notes.qmr - QMR");
    QTest::newRow("modified") << 1 << QStringLiteral("* notes.qmr - QMR");
    QTest::newRow("autosaved") << 2 << QStringLiteral("+ notes.qmr - QMR");
}

void TestQuillhall::caption()
{
    QFETCH(int, state);
    QFETCH(QString, caption);

    m_window = makeWindow(false);
    // Only the last part of the path appears in the caption, not the directory.
    m_window->documentFile().setFile(QmrTest::env().tempPath(QStringLiteral("notes.qmr")), true);
    m_window->setModifiedState(state);
    QCOMPARE(m_window->windowTitle(), caption);
    // The state set on the window must reach the tree as well, so that caption and document agree.
    QCOMPARE(m_window->treeView()->getModified(), state);
}

// Follows one document from autosaved to modified to saved: the caption goes from "+" to "*" and
// then to no mark.
void TestQuillhall::typingMarksTheCaptionAndSavingClearsIt()
{
    const QString path = QmrTest::env().tempPath(QStringLiteral("typed.qmr"));
    // A file left by an earlier run could already hold the expected text and hide a failed save.
    QFile::remove(path);
    m_window = makeWindow(true);
    QuillItem *theme = addTheme(*m_window, QStringLiteral("Theme"), QStringLiteral("old"));
    m_window->documentFile().setFile(path, true);
    // Set after the theme is added, so that the test starts from state 2 whatever adding a theme
    // does to the state.
    m_window->setModifiedState(2);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("+ typed.qmr - QMR"));

    makeCurrent(*m_window, theme);
    CorrectedTextEdit *editor = plainEditor(*m_window);
    editor->setFocus();
    // With the cursor at the end, "old" and the typed " and new" make the "old and new" looked for
    // in the file.
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral(" and new"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("* typed.qmr - QMR"));

    // The typed text is still only in the editor here. Saving has to move it into the document
    // first, or the file would hold "old".
    m_window->menuSaveFile();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("typed.qmr - QMR"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("old and new"));
}

void TestQuillhall::statusBarFields()
{
    m_window = makeWindow(true);
    // Long texts are shown at once.
    m_window->settings().setIValue(sidDescriptionWaitingTime, 0);
    QuillItem *parent = addTheme(*m_window, QStringLiteral("Parent"), QString());
    QString lines;
    for (int i = 0; i < 12345; ++i)
        lines += QStringLiteral("line\n");
    // The first two lines are known and take 8 characters: "ab" and "cdef" with their line breaks.
    // The 12345 lines of 5 characters after them push line numbers past 9999.
    QuillItem *child = addTheme(*m_window, QStringLiteral("Child"), QStringLiteral("ab\ncdef\n") + lines, parent);
    makeCurrent(*m_window, child);
    m_window->descriptionStack()->setCursorPosition(5);
    m_window->updateStatusBar(false, QString());

    // The child lies one level below a top theme, so its level is 2, written with two digits.
    QCOMPARE(m_window->levelLabel()->text(), QStringLiteral("02"));
    QCOMPARE(m_window->lineLabel()->text(), QStringLiteral("   2"));
    QCOMPARE(m_window->columnLabel()->text(), QStringLiteral("   3"));
    QCOMPARE(m_window->dateTypeLabel()->text(), QStringLiteral("M"));
    QCOMPARE(m_window->dateLabel()->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(m_window->messageLabel()->text(), QStringLiteral("Child"));
    QCOMPARE(m_window->messageLabel()->toolTip(), m_window->treeView()->getThemeLocation(child, true));
    // The command names the date it would switch to, not the one on show: "M" is displayed, so it
    // offers the creation date.
    QCOMPARE(m_window->command(QStringLiteral("ChangeViewDateOfTheme"))->text(), QStringLiteral("Creation &Date"));
    const int fourDigits = m_window->lineLabel()->width();

    // Five digits widen the field; it never shrinks below four.
    m_window->descriptionStack()->setCursorPosition(8 + 5 * 12340);
    m_window->updateStatusBar(false, QString());
    // The position is 8 + 61700 = 61708, the start of a line with 2 + 12340 lines before it, so
    // the field shows 12343.
    QCOMPARE(m_window->lineLabel()->text(), QStringLiteral("12343"));
    QVERIFY(m_window->lineLabel()->width() > fourDigits);

    m_window->menuDateViewChange();
    QCOMPARE(m_window->dateTypeLabel()->text(), QStringLiteral("C"));
    QCOMPARE(m_window->command(QStringLiteral("ChangeViewDateOfTheme"))->text(), QStringLiteral("Modification &date"));
    // The switch is also written to the settings, where 0 stands for the creation date.
    QCOMPARE(m_window->settings().iValue(sidAutoShowModificationCreationDate), 0);
}

// An open date editor belongs to the date shown when it was opened. Switching the view must first
// apply the edit to that date and only then show the other one.
void TestQuillhall::dateViewSwitchAppliesAnOpenEdit()
{
    m_window = makeWindow(true);
    QuillItem *theme = addTheme(*m_window, QStringLiteral("Dated"), QStringLiteral("text"));
    makeCurrent(*m_window, theme);
    m_window->updateStatusBar(false, QString());

    m_window->menuChangeDate();
    // The command is off while its editor is open, so a second edit cannot be started on top of
    // the first.
    QVERIFY(!m_window->command(QStringLiteral("ChangeDateOfTheme"))->isEnabled());
    QVERIFY(m_window->dateEditor()->isVisible());
    m_window->dateEditor()->setText(QStringLiteral("03.04.2021"));
    m_window->menuDateViewChange();
    // The modification date was on show when the editor opened, so it gets the new value although
    // the view has already moved on to the creation date.
    QCOMPARE(m_window->treeView()->getDateModification(theme), QDate(2021, 4, 3));
    QVERIFY(m_window->command(QStringLiteral("ChangeDateOfTheme"))->isEnabled());

    // A date that does not parse changes nothing.
    const QDate created = m_window->treeView()->getDateCreation(theme);
    // The view now shows the creation date, so this second edit is about that one.
    m_window->menuChangeDate();
    m_window->dateEditor()->setText(QStringLiteral("the 40th"));
    // The edit is ended as accepted, so it is the text that keeps it from being applied and not a
    // cancel.
    m_window->dateEditor()->finishEdit(true);
    QCOMPARE(m_window->treeView()->getDateCreation(theme), created);
    QCOMPARE(m_window->treeView()->getDateModification(theme), QDate(2021, 4, 3));
    // A rejected edit must also end the editing state, or the command would stay off.
    QVERIFY(m_window->command(QStringLiteral("ChangeDateOfTheme"))->isEnabled());
}

// The same commands act on the tree or on the editor, depending on the focus. The test moves the
// focus back and forth and checks both the flags and the commands that follow from them.
void TestQuillhall::focusModes()
{
    m_window = makeWindow(true);
    QuillItem *theme = addTheme(*m_window, QStringLiteral("Theme"), QStringLiteral("text"));
    makeCurrent(*m_window, theme);
    QAction *treeDelete = m_window->treeView()->commandAction(QStringLiteral("Delete"));
    QVERIFY(treeDelete);

    plainEditor(*m_window)->setFocus();
    // The focus change may need the event loop, so the check is repeated until it holds or times
    // out.
    QTRY_VERIFY(plainEditor(*m_window)->hasFocus());
    // Bit 1 of focusMode() stands for the tree and bit 1 of editorFocusFlags() for the editor. The
    // masks leave the other bits out of the check.
    QCOMPARE(m_window->focusMode() & 1, 0);
    QCOMPARE(m_window->editorFocusFlags() & 1, 1);
    QVERIFY(!treeDelete->isEnabled());
    QVERIFY(!m_window->command(QStringLiteral("TreeNext"))->isEnabled());
    QVERIFY(m_window->command(QStringLiteral("Copy"))->isEnabled());
    // The text tells whose undo would run: a bare "Undo" is the editor's, while with the tree
    // focused the step follows in brackets.
    QCOMPARE(m_window->command(QStringLiteral("Undo"))->text(), QStringLiteral("Undo"));

    m_window->treeView()->setFocus();
    QTRY_VERIFY(m_window->treeView()->hasFocus());
    QCOMPARE(m_window->focusMode() & 1, 1);
    QVERIFY(treeDelete->isEnabled());
    QVERIFY(!m_window->command(QStringLiteral("Copy"))->isEnabled());
    QVERIFY(m_window->command(QStringLiteral("Undo"))->text().startsWith(QStringLiteral("Undo [ ")));

    // Renaming in the tree leaves the tree commands off until it ends.
    m_window->themeNameEditStateChanged(true);
    // Renaming adds bit 2 to the tree's bit 1, which gives 3. The tree still counts as focused,
    // but Delete has to stay off while a name is being typed.
    QCOMPARE(m_window->focusMode() & 3, 3);
    QVERIFY(!treeDelete->isEnabled());
    m_window->themeNameEditStateChanged(false);
    QVERIFY(treeDelete->isEnabled());
}

// Each row lists the commands that are on for one kind of page; those not listed must be off. The
// kinds are 1, 2, 4 and 8, as setThemeType() takes them. One command also changes its text: on a
// rich page it reads "Plain text".
void TestQuillhall::editorCommandsFollowThePage_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QString>("tabToReturnText");

    const QStringList all{"Copy", "Cut", "Paste", "PasteWithReplaceTabToReturn", "PasteAsNoUnicodeText",
                          "SelectAll"};
    QTest::newRow("plain") << 1 << (all + QStringList{"PasteSourceOfRichText", "ExternalEditor"})
                           << QStringLiteral("&Tab to Return");
    QTest::newRow("rich") << 2 << all << QStringLiteral("Plain text");
    QTest::newRow("html") << 4 << QStringList{"SelectAll"} << QStringLiteral("&Tab to Return");
    QTest::newRow("table") << 8 << QStringList{"Copy", "Cut", "Paste"} << QStringLiteral("&Tab to Return");
}

void TestQuillhall::editorCommandsFollowThePage()
{
    QFETCH(int, kind);
    QFETCH(QStringList, enabled);
    QFETCH(QString, tabToReturnText);

    m_window = makeWindow(false);
    QuillItem *theme = addTheme(*m_window, QStringLiteral("Theme"), QStringLiteral("a\tb"));
    // The type is set before the theme becomes current, because it decides which page the window
    // opens for it.
    m_window->treeView()->setThemeType(theme, kind);
    makeCurrent(*m_window, theme);
    // The window is never shown and cannot have real focus, so the flag is set by hand.
    m_window->setEditorFocusFlags(1);
    const QStringList commands{"Copy", "Cut", "Paste", "PasteWithReplaceTabToReturn", "PasteAsNoUnicodeText",
                               "SelectAll", "PasteSourceOfRichText", "ExternalEditor"};
    // Comparing the two truth values checks both directions: a command wrongly on fails just like
    // one wrongly off, and the message names it.
    for (const QString &name : commands)
        QVERIFY2(m_window->command(name)->isEnabled() == enabled.contains(name), qPrintable(name));
    QCOMPARE(m_window->command(QStringLiteral("PasteWithReplaceTabToReturn"))->text(), tabToReturnText);

    m_window->setEditorFocusFlags(0);
    for (const QString &name : commands) {
        // The state of this one command without editor focus is left open by the test.
        if (name != QLatin1String("PasteSourceOfRichText"))
            QVERIFY2(!m_window->command(name)->isEnabled(), qPrintable(name));
    }
}

// The same key does different things in the two panes: Return in the tree moves to the editor, but
// in the editor it is text, so the way back needs Ctrl.
void TestQuillhall::returnAndCtrlReturnSwitchPanes()
{
    m_window = makeWindow(true);
    makeCurrent(*m_window, addTheme(*m_window, QStringLiteral("Theme"), QStringLiteral("text")));
    CorrectedTextEdit *editor = plainEditor(*m_window);
    m_window->treeView()->setFocus();
    QTRY_VERIFY(m_window->treeView()->hasFocus());

    QTest::keyClick(m_window->treeView(), Qt::Key_Return);
    QTRY_VERIFY(editor->hasFocus());
    // Return is typed; Ctrl+Return goes back to the tree.
    QTest::keyClick(editor, Qt::Key_Return);
    // The theme's text has no line break of its own. Exactly one shows that the Return pressed in
    // the tree did not reach the editor as well.
    QCOMPARE(editor->toPlainText().count(QLatin1Char('\n')), 1);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(m_window->treeView()->hasFocus());
    QVERIFY(m_window->treeWasFocused());

    // The menu command goes to whichever pane does not have the focus, so two calls lead back to
    // the tree.
    m_window->menuMainWidgetsTab();
    QTRY_VERIFY(editor->hasFocus());
    m_window->menuMainWidgetsTab();
    QTRY_VERIFY(m_window->treeView()->hasFocus());
}

// "questions" is the number of boxes expected. The first row asks nothing, so its answer goes
// unused.
void TestQuillhall::keyChords_data()
{
    QTest::addColumn<int>("secondKey");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("traceFlipped");

    QTest::newRow("Ctrl+K X is consumed") << int(Qt::Key_X) << true << 0 << false;
    QTest::newRow("Ctrl+K D, yes") << int(Qt::Key_D) << true << 1 << true;
    QTest::newRow("Ctrl+K D, no") << int(Qt::Key_D) << false << 1 << false;
}

void TestQuillhall::keyChords()
{
    QFETCH(int, secondKey);
    QFETCH(bool, answer);
    QFETCH(int, questions);
    QFETCH(bool, traceFlipped);

    m_window = makeWindow(true);
    makeCurrent(*m_window, addTheme(*m_window, QStringLiteral("Theme"), QStringLiteral("text")));
    CorrectedTextEdit *editor = plainEditor(*m_window);
    editor->setFocus();
    const QString before = editor->toPlainText();
    // The trace switch belongs to the program and not to the window, so the check below compares
    // with the value found here and not with a fixed one.
    const bool trace = isTraceWarningEnabled();
    // A failed check must not leave the switch flipped for the tests after it.
    const auto restoreTrace = qScopeGuard([trace] { setTraceWarningEnabled(trace); });
    // The answer has to be queued beforehand, because the question comes up and is answered while
    // keyClick() is still running.
    QmrTest::env().presenter.yesNoAnswers.enqueue(answer);

    QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier);
    // Ctrl+K alone only opens the chord. The next key ends it, whether or not a command is bound
    // to that key.
    QVERIFY(m_window->isChordStarted());
    QTest::keyClick(editor, Qt::Key(secondKey));
    QVERIFY(!m_window->isChordStarted());
    // Neither the first nor the second key of the chord may end up in the text.
    QCOMPARE(editor->toPlainText(), before);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), questions);
    QCOMPARE(isTraceWarningEnabled() != trace, traceFlipped);

    // The key after the chord is typed again.
    QTest::keyClick(editor, Qt::Key_X);
    QVERIFY(editor->toPlainText() != before);
}

// Busy is a state of one window. The test needs two of them to tell a block on this window from
// one on the whole program.
void TestQuillhall::busyInputIsSwallowed()
{
    m_window = makeWindow(true);
    auto other = makeWindow(true);
    makeCurrent(*m_window, addTheme(*m_window, QStringLiteral("Theme"), QStringLiteral("text")));
    makeCurrent(*other, addTheme(*other, QStringLiteral("Other"), QStringLiteral("text")));
    CorrectedTextEdit *editor = plainEditor(*m_window);
    CorrectedTextEdit *otherEditor = plainEditor(*other);

    m_window->setBusy(true);
    QTest::keyClicks(editor, QStringLiteral("zz"));
    // The keys are dropped and not kept for later: the text is still the plain "text".
    QCOMPARE(editor->toPlainText(), QStringLiteral("text"));
    // Another window's busy state does not stop this one.
    QTest::keyClicks(otherEditor, QStringLiteral("zz"));
    QVERIFY(otherEditor->toPlainText().contains(QStringLiteral("zz")));

    m_window->setBusy(false);
    QTest::keyClicks(editor, QStringLiteral("zz"));
    // Only the presence of "zz" is checked, since the cursor's place in the text is not set by
    // this test.
    QVERIFY(editor->toPlainText().contains(QStringLiteral("zz")));
}

// Widgets get settings by sending an event, which the window's filter answers with its own values.
// The editor is used as the sender here.
void TestQuillhall::settingsQuestionsAreAnswered()
{
    m_window = makeWindow(false);
    // An unusual value, and different from the -5 passed below, so a question that nobody answered
    // could not pass for a right one.
    m_window->settings().setIValue(sidDescriptionWaitingTime, 4321);
    // A widget without settings asks through itself; the window's filter answers.
    QCOMPARE(askIntSetting(plainEditor(*m_window), sidDescriptionWaitingTime, -5), 4321);
    // An answer into nothing is no failure.
    cet_DIGITS_SETTING_EVENT question(sidDescriptionWaitingTime, nullptr);
    // sendEvent() returns after the event is handled, so the question can live on the stack. It
    // carries a null pointer for the answer, which the handler must check before writing.
    QCoreApplication::sendEvent(plainEditor(*m_window), &question);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// Hiding gives the tree a width of 0 and remembers its share; showing it again brings that share
// back. The command's text names what the next call will do.
void TestQuillhall::showHideTree()
{
    m_window = makeWindow(true);
    QSplitter *splitter = m_window->splitter();
    splitter->setSizes({150, 450});
    // The splitter fits the requested sizes to its real width, so the sizes it settled on are read
    // back and used for the comparison.
    const QList<int> before = splitter->sizes();

    m_window->menuShowHideTree();
    QCOMPARE(splitter->sizes().at(0), 0);
    QCOMPARE(m_window->command(QStringLiteral("ShowHideTree"))->text(), QStringLiteral("Show tree"));
    m_window->menuShowHideTree();
    // One pixel of difference is allowed, since the share is turned back into whole pixels.
    QVERIFY(qAbs(splitter->sizes().at(0) - before.at(0)) <= 1);
    QCOMPARE(m_window->command(QStringLiteral("ShowHideTree"))->text(), QStringLiteral("Hide tree"));

    // Without a remembered share the tree comes back 100 pixels wide, or as
    // narrow as its pane allows.
    splitter->setSizes({0, before.at(0) + before.at(1)});
    // setSizes() does not send the signal that dragging the handle does, so the slot is called
    // directly to let the window notice that the tree is closed.
    m_window->mainSplitterMoved();
    QCOMPARE(splitter->sizes().at(0), 0);
    m_window->menuShowHideTree();
    // For example, a pane that needs 80 pixels comes back with 100, and one that needs 130 with
    // 130.
    QCOMPARE(splitter->sizes().at(0), qMax(100, splitter->widget(0)->minimumSizeHint().width()));
}

// Typed text lives in the editor until another theme becomes current. The change must then store
// text and cursor position with the old theme before the new one is loaded.
void TestQuillhall::editedTextIsStoredWhenTheThemeChanges()
{
    m_window = makeWindow(true);
    QuillItem *first = addTheme(*m_window, QStringLiteral("First"), QStringLiteral("one"));
    QuillItem *second = addTheme(*m_window, QStringLiteral("Second"), QStringLiteral("two"));
    makeCurrent(*m_window, first);
    CorrectedTextEdit *editor = plainEditor(*m_window);
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral(" more"));

    makeCurrent(*m_window, second);
    LinkListView *tree = m_window->treeView();
    QCOMPARE(tree->getDescription(first, false), QStringLiteral("one more"));
    // The cursor stood behind the last typed character: 3 for "one" plus 5 for " more" makes 8.
    QCOMPARE(tree->getDescriptionPosition(first), 8);
    // The same editor widget serves both themes, so the pointer taken before the change now shows
    // the second theme's text.
    QCOMPARE(editor->toPlainText(), QStringLiteral("two"));
    QCOMPARE(m_window->shownMark(), second);
    QCOMPARE(tree->getModified(), 1);
}

void TestQuillhall::cursorMoveAloneIsOneUndoStep()
{
    m_window = makeWindow(true);
    QuillItem *first = addTheme(*m_window, QStringLiteral("First"), QStringLiteral("some text"));
    QuillItem *second = addTheme(*m_window, QStringLiteral("Second"), QStringLiteral("two"));
    makeCurrent(*m_window, first);
    LinkListView *tree = m_window->treeView();
    // Adding the themes may have made steps of its own, so only the difference to this count
    // matters.
    const int steps = tree->getUndoStepCount();

    m_window->descriptionStack()->setCursorPosition(4);
    makeCurrent(*m_window, second);
    // The new position is stored as a step although the text is the same.
    QCOMPARE(tree->getUndoStepCount(), steps + 1);
    QCOMPARE(tree->getDescriptionPosition(first), 4);
    QCOMPARE(tree->getDescription(first, false), QStringLiteral("some text"));

    // Nothing moved: nothing stored.
    makeCurrent(*m_window, first);
    // The first theme was shown again with its stored position. Putting the cursor there must not
    // count as a move, or each visit would add a step.
    const int after = tree->getUndoStepCount();
    makeCurrent(*m_window, second);
    QCOMPARE(tree->getUndoStepCount(), after);
}

void TestQuillhall::undoInTreeStoresTypedTextFirst()
{
    m_window = makeWindow(true);
    LinkListView *tree = m_window->treeView();
    QuillItem *theme = addTheme(*m_window, QStringLiteral("Theme"), QStringLiteral("base"));
    makeCurrent(*m_window, theme);
    // This goes straight into the document as the first step. The editor still has to be reloaded,
    // or the typing below would build on the old "base".
    tree->setDescription(theme, QStringLiteral("base changed"), false);
    m_window->showCurrentDescription();
    CorrectedTextEdit *editor = plainEditor(*m_window);
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral("!"));

    // The focus decides which undo runs. With the tree focused it is the document's and not the
    // editor's own.
    tree->setFocus();
    QTRY_VERIFY(tree->hasFocus());
    m_window->menuUndo();
    // The typed text was stored as a step and undone, then the step before it too.
    QCOMPARE(tree->getDescription(theme, false), QStringLiteral("base"));
    // The texts were "base", "base changed" and "base changed!". Going back to the first passes
    // two steps, and both can be redone.
    QCOMPARE(tree->getRedoStepCount(), 2);
}

// The branch view replaces the editor's page with a browser page holding a theme and its children.
// It is a view only and must end when another theme becomes current, without losing what was typed
// before it.
void TestQuillhall::wholeBranchIsShownUntilTheThemeChanges()
{
    m_window = makeWindow(true);
    QuillItem *parent = addTheme(*m_window, QStringLiteral("Parent"), QStringLiteral("parent text"));
    addTheme(*m_window, QStringLiteral("Child"), QStringLiteral("child text"), parent);
    QuillItem *other = addTheme(*m_window, QStringLiteral("Other"), QStringLiteral("other text"));
    makeCurrent(*m_window, parent);
    CorrectedTextEdit *editor = plainEditor(*m_window);
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral("!"));

    m_window->command(QStringLiteral("ViewWholeBranch"))->trigger();
    QVERIFY(m_window->isWholeBranchShown());
    DescriptionStackedWidget *stack = m_window->descriptionStack();
    QVERIFY(stack->isTextBrowserShown());
    QString page;
    // The page text is returned through the argument, and the result tells whether there was any
    // to give.
    QVERIFY(stack->getBrowserText(page));
    QVERIFY(page.contains(QStringLiteral("child text")));
    // The typed text went into the document before the branch was written.
    QVERIFY(page.contains(QStringLiteral("parent text!")));

    makeCurrent(*m_window, other);
    QVERIFY(!m_window->isWholeBranchShown());
    // Choosing another theme must leave the browser page for the page of that theme's own kind.
    QCOMPARE(stack->currentDescriptionBox(), int(BoxPlain));
    QCOMPARE(editor->toPlainText(), QStringLiteral("other text"));
    // Read again after the change, because leaving the branch view must not write anything else
    // over the stored text.
    QCOMPARE(m_window->treeView()->getDescription(parent, false), QStringLiteral("parent text!"));
}

void TestQuillhall::findSelectsTheMatchInTheEditor()
{
    m_window = makeWindow(true);
    QuillItem *start = addTheme(*m_window, QStringLiteral("Start"), QStringLiteral("nothing here"));
    QuillItem *target = addTheme(*m_window, QStringLiteral("Target"), QStringLiteral("a hay needle in hay"));
    makeCurrent(*m_window, start);
    CorrectedTextEdit *editor = plainEditor(*m_window);
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    // Typed in capitals on purpose: a search that ignored case would stop here and not reach the
    // second theme.
    QTest::keyClicks(editor, QStringLiteral(" NEEDLE"));

    FindDialog::Paras paras(false, true, false, FindDialog::FindNext, QStringLiteral("needle"), QString());
    // Only the texts are searched and not the theme names.
    paras.inName = false;
    paras.inText = true;
    paras.range = 3;
    m_window->findReplace()->findReplace(paras);

    // Case counts: the typed text was stored first and did not match.
    QCOMPARE(m_window->treeView()->getDescription(start, false), QStringLiteral("nothing here NEEDLE"));
    QCOMPARE(m_window->treeView()->currentTheme(), target);
    QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("needle"));
    // In "a hay needle in hay" the letters and blanks before the word take positions 0 to 5, so
    // the match starts at 6.
    QCOMPARE(editor->textCursor().selectionStart(), 6);
}

void TestQuillhall::toolBarsTakeTheirSavedPlaces()
{
    // Builds one saved entry. The rows below use three values for visible: 1, 0 for hidden, and
    // -1, with which the toolbar is shown.
    auto state = [](const char *name, int area, int line, int position, int visible) {
        ToolBarState saved;
        saved.objectName = QLatin1String(name);
        saved.area = area;
        saved.line = line;
        saved.position = position;
        saved.visible = visible;
        return saved;
    };
    // A reference to the list that all windows share. It is filled before the window is built,
    // because the new window takes its places from it.
    QList<ToolBarState> &states = Quillhall::savedToolBarStates();
    // "Nowhere" matches no toolbar and has to be passed over. The others are out of the window's
    // own order, so their places must come from line and position.
    states = {state("Nowhere", Qt::LeftToolBarArea, 0, 0, 1), state("Edit", Qt::BottomToolBarArea, 0, 0, 1),
              state("View", Qt::BottomToolBarArea, 1, 0, 0), state("File", Qt::BottomToolBarArea, 1, 1, -1)};
    m_window = makeWindow(true);
    // Emptied so that the entries found after saveToolBars() further down come from that call
    // alone.
    states.clear();

    // Finds a toolbar by its object name, the same key the saved states use. An unknown name gives
    // null.
    auto bar = [this](const char *name) -> QMRToolBar * {
        for (QMRToolBar *toolBar : m_window->toolBarList()) {
            if (toolBar->objectName() == QLatin1String(name))
                return toolBar;
        }
        return nullptr;
    };
    QCOMPARE(m_window->toolBarArea(bar("Edit")), Qt::BottomToolBarArea);
    QCOMPARE(m_window->toolBarArea(bar("View")), Qt::BottomToolBarArea);
    QCOMPARE(m_window->toolBarArea(bar("File")), Qt::BottomToolBarArea);
    // "View" starts the second line, "File" joins it.
    QVERIFY(m_window->toolBarBreak(bar("View")));
    QVERIFY(!m_window->toolBarBreak(bar("File")));
    QVERIFY(bar("View")->isHidden());
    QVERIFY(!bar("File")->isHidden());
    // Without a saved state a toolbar goes to the top; the timing's stays hidden until timing starts.
    QCOMPARE(m_window->toolBarArea(bar("Reminder")), Qt::TopToolBarArea);
    QCOMPARE(m_window->toolBarArea(bar("Timing")), Qt::TopToolBarArea);
    QVERIFY(bar("Timing")->isHidden());

    // Closing keeps each toolbar's state, in the window's order, for the next window.
    m_window->saveToolBars();
    QStringList saved;
    for (const ToolBarState &kept : states)
        saved.append(kept.objectName + QLatin1Char(' ') + QString::number(kept.visible));
    // The order is the window's and not that of the list given at the start. "File" came in with
    // -1 and is kept as 1, since it was shown.
    QCOMPARE(saved, QStringList({"File 1", "View 0", "Edit 1", "Reminder 1", "Timing 0"}));
    states.clear();
}

// Turning a plain theme into a rich one must change three things together: the type, the stored
// text and the page on show.
void TestQuillhall::plainThemeMadeRichStoresItsHtml()
{
    m_window = makeWindow(true);
    QuillItem *theme = addTheme(*m_window, QStringLiteral("Theme"), QStringLiteral("hello <world>"));
    makeCurrent(*m_window, theme);
    m_window->treeView()->setFocus();
    m_window->command(QStringLiteral("ThemeAsRichText"))->trigger();

    LinkListView *tree = m_window->treeView();
    // Type 2 is the rich one, the same number the "rich" row of editorCommandsFollowThePage_data()
    // uses.
    QCOMPARE(tree->getThemeType(theme), 2);
    const QString stored = tree->getDescription(theme, false);
    // The rich form: the angle brackets are the text's, escaped.
    QVERIFY2(stored.contains(QStringLiteral("hello &lt;world&gt;")), qPrintable(stored));
    // Left unescaped, "<world>" would be read as a tag and vanish from the shown text.
    QVERIFY(!stored.contains(QStringLiteral("<world>")));
    QCOMPARE(m_window->descriptionStack()->currentDescriptionBox(), int(BoxRich));
    QCOMPARE(tree->getDescriptionPosition(theme), 0);
}

// A window can be given its document as a string in place of a file. The test has one window write
// such a string and another load it.
void TestQuillhall::startTextIsLoadedAtTheFirstShow()
{
    auto source = makeWindow(false);
    addTheme(*source, QStringLiteral("Help on keys"), QStringLiteral("F1 opens this"));
    QString text;
    {
        // The block ends the stream's life before the string is used, so nothing can be left in
        // its buffer.
        QTextStream stream(&text);
        QCOMPARE(source->writeDocument(stream, 0, QString(), nullptr, QString(), false), int(WriteDone));
    }

    // Not made with makeWindow(), because the start text has to be set between building the window
    // and showing it.
    m_window = std::make_unique<Quillhall>(QString(), 0, nullptr, "Main", Qt::Window);
    m_window->setStartText(text);
    m_window->showWindow();
    // Loading creates new items, so the theme is looked up by name. The item added above belongs
    // to the other window's document.
    QuillItem *help = DocTest::findByName(*m_window->treeView()->quillData(), QStringLiteral("Help on keys"));
    QVERIFY(help);
    QCOMPARE(m_window->treeView()->getDescription(help, false), QStringLiteral("F1 opens this"));
    // The window must not stay busy after loading, or its input would be swallowed.
    QVERIFY(!m_window->isBusy());
    // A help window belongs to no file.
    QVERIFY(m_window->dataFilePath().isEmpty());
    QCOMPARE(m_window->progressFrame()->width(), 0);
}

void TestQuillhall::documentSettingsApplyAtTheFirstShow()
{
    // The file's settings theme asks for a tab stop of 40 tenths, not the default.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("window.qmr"));
    // The test works on a copy in a temporary directory, so nothing the window does can change the
    // file in the source tree.
    QVERIFY(QFile::copy(QStringLiteral(QMR_SOURCE_DIR "/tests/data/datafile/window.qmr"), file));
    // The file's name goes to the constructor, and the settings stored in it are expected to be in
    // force once the window is shown.
    m_window = std::make_unique<Quillhall>(file, 0, nullptr, "Main", Qt::Window);
    m_window->showWindow();
    CorrectedTextEdit *plain = plainEditor(*m_window);
    QVERIFY(plain);
    // A tab stop's width in pixels depends on the font. A second editor with the same font, set by
    // the same function, gives the expected value without a fixed number.
    QPlainTextEdit expected;
    expected.setFont(plain->font());
    setEditorTabStop(&expected, 40);
    QCOMPARE(plain->tabStopDistance(), expected.tabStopDistance());
}

void TestQuillhall::findCommandsReachTheSearch_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("replace");
    // Before any search each asks for one: the dialog opens, in replace mode for the replacing ones.
    for (const char *command : {"Find", "FindNext", "FindFromNextTheme", "FindAll", "Multifind"})
        QTest::newRow(command) << QString::fromLatin1(command) << false;
    for (const char *command : {"Replace", "ReplaceCurrent", "ReplaceAll"})
        QTest::newRow(command) << QString::fromLatin1(command) << true;
}

// The commands of the Find/Replace menu, as a click or a key triggers them.
void TestQuillhall::findCommandsReachTheSearch()
{
    QFETCH(QString, command);
    QFETCH(bool, replace);
    m_window = makeWindow(true);
    QuillItem *start = addTheme(*m_window, QStringLiteral("Start"), QStringLiteral("nothing here"));
    QuillItem *target = addTheme(*m_window, QStringLiteral("Target"), QStringLiteral("a hay needle in hay"));
    makeCurrent(*m_window, start);
    // With false the call only looks and does not create the dialog, so null means that nothing
    // has opened it yet.
    QVERIFY(!m_window->findDialog(false));
    QVERIFY(!m_window->command(QStringLiteral("LogOfSearch"))->isEnabled());

    // trigger() comes back with the dialog still open, so the test can go on and work with it.
    m_window->command(command)->trigger();
    FindDialog *dialog = m_window->findDialog(false);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->isReplaceMode(), replace);

    // With the dialog's request, "Find next" searches at once.
    *dialog->paras() = FindDialog::Paras(false, true, false, FindDialog::FindNext, QStringLiteral("needle"), QString());
    // The request is written straight into the dialog's parameters, which stands in for filling in
    // its fields.
    dialog->paras()->inName = false;
    dialog->paras()->inText = true;
    dialog->paras()->range = 3;
    m_window->command(QStringLiteral("FindNext"))->trigger();
    QCOMPARE(m_window->treeView()->currentTheme(), target);
    QCOMPARE(plainEditor(*m_window)->textCursor().selectedText(), QStringLiteral("needle"));

    QAction *log = m_window->command(QStringLiteral("LogOfSearch"));
    // The command was off at the start of the test. The search just made has given it a log to
    // show.
    QVERIFY(log->isEnabled());
    log->trigger();
    QVERIFY(dialog->logDialog()->isVisible());
    // Nothing runs: the break is no more than a request.
    m_window->command(QStringLiteral("BreakFindReplace"))->trigger();
    // The break must leave the result of the finished search as it is.
    QCOMPARE(m_window->treeView()->currentTheme(), target);
}

// The dialog's own "Find next" must not take the key from the window while
// both are open: two shortcuts for one key in one place do nothing at all.
void TestQuillhall::findNextKeyWhileTheDialogIsOpen()
{
    m_window = makeWindow(true);
    QuillItem *start = addTheme(*m_window, QStringLiteral("Start"), QStringLiteral("nothing here"));
    QuillItem *first = addTheme(*m_window, QStringLiteral("First"), QStringLiteral("one needle"));
    QuillItem *second = addTheme(*m_window, QStringLiteral("Second"), QStringLiteral("two needle"));
    makeCurrent(*m_window, start);
    m_window->command(QStringLiteral("Find"))->trigger();
    FindDialog *dialog = m_window->findDialog(false);
    QVERIFY(dialog && dialog->isVisible());
    // The field and the button are found by their object names, which therefore cannot be changed
    // in the dialog alone.
    QWidget *field = dialog->findChild<QWidget *>(QStringLiteral("findText"));
    QVERIFY(field);
    QTest::keyClicks(field, QStringLiteral("needle"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("findNextButton")), Qt::LeftButton);
    // The search starts from "Start", whose text has no match, and stops at the first of the two
    // themes that have one.
    QCOMPARE(m_window->treeView()->currentTheme(), first);

    // The key in the window, the dialog still shown. Made active at once:
    // the shortcuts follow the active window.
    QApplication::setActiveWindow(m_window.get());
    // Checked before the key is sent, because with the wrong window active the key would test
    // something else.
    QCOMPARE(QApplication::activeWindow(), m_window.get());
    QVERIFY(dialog->isVisible());
    QTest::keyClick(m_window->treeView(), Qt::Key_F3);
    // The search goes on from "First", so reaching "Second" shows that the key ran exactly one
    // search.
    QCOMPARE(m_window->treeView()->currentTheme(), second);

    // The key in the dialog searches too.
    makeCurrent(*m_window, start);
    // The tree was put back to "Start", so the key pressed in the dialog has to find "First"
    // again. Had it done nothing, "Start" would still be current.
    QApplication::setActiveWindow(dialog);
    QCOMPARE(QApplication::activeWindow(), dialog);
    QTest::keyClick(field, Qt::Key_F3);
    QCOMPARE(m_window->treeView()->currentTheme(), first);
}

// The test class is defined in this source file and not in a header, so its moc output has to be
// included after it. Without that include the Q_OBJECT parts would be missing at link time.
QMR_APPLICATION_TEST_MAIN(TestQuillhall)

#include "tst_quillhall.moc"
