/*
 * Runs the smaller commands of a main window, from the Home key to the portable action, and checks
 * what the window shows afterwards. A new CommandsWindow with three themes is built before every
 * test or data row and deleted after it. The window keeps what would otherwise need a user or a
 * waiting event loop: a dialog goes to the answerDialog callback and is noted in ranDialogs, and a
 * delayed call is stored in laterCalls until the test runs it. A test therefore sets answerDialog
 * before the command and reads the results after it.
 */
#include "qmrtest.h"

#include "commandswindow.h"
#include "myregistry.h"
#include "settingsdialog.h"
#include "symbolsdialog.h"
#include "textdialog.h"
#include "textutils.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

using namespace CommandsTest;

class TestMiscCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void home_data();
    void home();
    void symbolsShownOnce();
    void readme_data();
    void readme();
    void testPage();
    void settingsDialog_data();
    void settingsDialog();
    void settingsDialogPage();
    void tableHeaderRenamed();
    void informationLater();
    void windowUpdates();
    void portableAction();

private:
    std::unique_ptr<CommandsWindow> m_window;
    QuillItem *m_first = nullptr;
    QuillItem *m_last = nullptr;
};

void TestMiscCommands::init()
{
    QmrTest::env().clearRecords();
    // The environment is shared by the tests and readme() sets another rate in it, so the unscaled
    // rate is put back here.
    QmrTest::env().services.rate = 1.0;
    m_window = std::make_unique<CommandsWindow>();
    CommandsWindow &w = *m_window;
    // The second line starts at position 4, three letters and a line break after the start; home()
    // counts on it.
    m_first = w.add(w.doc.root(), "first", "one\ntwo words");
    // This child gives tableHeaderRenamed() a place for a table two levels deep.
    w.add(m_first, "inner", "inner");
    m_last = w.add(w.doc.root(), "last", "last");
    w.start();
    // A widget gets the keyboard focus only in the active window, and home() moves the focus
    // between widgets.
    QApplication::setActiveWindow(&w);
}

void TestMiscCommands::cleanup()
{
    m_window.reset();
    deleteClosedWindows();
}

void TestMiscCommands::home_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("plain editor") << "plain";
    QTest::newRow("tree") << "tree";
    QTest::newRow("line field") << "line";
}

// Home takes the cursor to the start of its line in an editor, and reaches
// any other widget as a Home key.
void TestMiscCommands::home()
{
    QFETCH(QString, focus);
    CommandsWindow &w = *m_window;
    if (focus == "plain") {
        QVERIFY(w.select(m_first));
        auto *editor = qobject_cast<QPlainTextEdit *>(w.stack->plainTextEditWrapper()->textEdit());
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        w.miscCommands.gotoHome();
        // The cursor goes from the end of the text, 13, to the start of the second line, 4,
        // without any event being processed.
        QCOMPARE(editor->textCursor().position(), 4);
    } else if (focus == "tree") {
        QVERIFY(w.select(m_last));
        w.view->setFocus();
        w.miscCommands.gotoHome();
        // The key is posted to the tree, not handled at once: the last theme stays current until
        // the events run, and then Home reaches the root.
        QCOMPARE(w.view->currentTheme(), m_last);
        QApplication::processEvents();
        QCOMPARE(w.view->currentTheme(), w.doc.root());
    } else {
        auto *field = new QLineEdit("some text", &w);
        field->show();
        field->setFocus();
        // Any place but 0 will do, so that the 0 checked below can come only from the Home key.
        field->setCursorPosition(6);
        w.miscCommands.gotoHome();
        QApplication::processEvents();
        QCOMPARE(field->cursorPosition(), 0);
    }
}

void TestMiscCommands::symbolsShownOnce()
{
    CommandsWindow &w = *m_window;
    // The character set is chosen before the dialog is first made, since the table checked below
    // depends on it.
    w.settings.setSValue(sidmnDataLocale, "KOI8-R");
    w.miscCommands.menuSymbols();
    // A QPointer turns null when its dialog is deleted, so a dialog made anew would fail the
    // comparisons below instead of leaving a dangling pointer.
    QPointer<SymbolsDialog> dialog = w.miscCommands.symbolsDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->parentWidget(), &w);
    // The table of the data character set: KOI8-R has box drawings at 0x80.
    QVERIFY(dialog->findChild<QPlainTextEdit *>()->toPlainText().contains(QChar(0x2500)));
    w.miscCommands.menuSymbols();
    QCOMPARE(w.miscCommands.symbolsDialog(), dialog.data());
    QVERIFY(dialog->isVisible());
    // A hidden dialog must be shown again, not replaced by a second one.
    dialog->hide();
    w.miscCommands.menuSymbols();
    QCOMPARE(w.miscCommands.symbolsDialog(), dialog.data());
    QVERIFY(dialog->isVisible());
}

void TestMiscCommands::readme_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("side");
    QTest::newRow("unscaled") << 1.0 << 200;
    // 200 * 1.57 gives a side of 314.
    QTest::newRow("scaled, truncated") << 1.57 << 314;
}

void TestMiscCommands::readme()
{
    QFETCH(double, rate);
    QFETCH(int, side);
    CommandsWindow &w = *m_window;
    QmrTest::env().services.rate = rate;
    QString title;
    QString text;
    QSize size;
    // The dialog is read while it runs, since the test holds no pointer to it afterwards. Another
    // kind of dialog gives an empty text, which fails the checks below instead of crashing here.
    w.answerDialog = [&](QDialog &dialog) {
        auto *textDialog = qobject_cast<TextDialog *>(&dialog);
        title = dialog.windowTitle();
        text = textDialog ? textDialog->findChild<QPlainTextEdit *>()->toPlainText() : QString();
        size = dialog.size();
        return int(QDialog::Accepted);
    };
    w.miscCommands.menuReadme();
    QCOMPARE(w.ranDialogs, QStringList{"TextDialog"});
    QCOMPARE(title, QString("Briefly"));
    QVERIFY(text.startsWith("\tWrite to me on EMail"));
    QVERIFY(text.endsWith("\t- undo/redo in the tree."));
    QCOMPARE(size, QSize(side, side));
}

void TestMiscCommands::testPage()
{
    CommandsWindow &w = *m_window;
    QVERIFY(w.select(m_first));
    w.miscCommands.menuTest();
    // A plain theme was shown before, so the rich editor and the empty text are both the work of
    // menuTest().
    QVERIFY(w.stack->isRichEditBoxShown());
    QCOMPARE(w.editorText(), QString());
}

void TestMiscCommands::settingsDialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("themeMade");
    QTest::newRow("cancelled") << "cancel" << false << false;
    QTest::newRow("save all") << "all" << true << true;
    QTest::newRow("save differences") << "differences" << true << true;
    // The dialog is accepted here and still makes no theme, so the two columns cannot be merged
    // into one.
    QTest::newRow("save all as default") << "default" << true << false;
}

// Only an accepted dialog stores, rebuilds the settings theme (unless the
// values became defaults) and applies the fonts and tab width.
void TestMiscCommands::settingsDialog()
{
    QFETCH(QString, button);
    QFETCH(bool, accepted);
    QFETCH(bool, themeMade);
    CommandsWindow &w = *m_window;
    const QFont editorFont = w.stack->plainTextEditWrapper()->textEdit()->font();
    QFont wanted(editorFont);
    // The size has to differ from the current one, or an applied font could not be told from an
    // untouched one.
    wanted.setPointSize(editorFont.pointSize() + 7);
    // The new font is in the settings before the dialog opens. The cancelled row thus shows that
    // the editor does not take it without an accepted dialog.
    w.settings.setSValue(sidFontMainEditWidgetData, fontToString(wanted));
    w.view->setModified(0);
    w.answerDialog = [&](QDialog &dialog) {
        // The cast is unchecked; the comparison of ranDialogs below confirms the kind of dialog.
        // Clicking the real buttons lets the dialog set its own result, which is handed back as
        // the answer.
        auto &settingsDialog = static_cast<SettingsDialog &>(dialog);
        if (button == "all")
            settingsDialog.saveAllButton()->click();
        else if (button == "differences")
            settingsDialog.saveDifferencesButton()->click();
        else if (button == "default")
            settingsDialog.saveAllAsDefaultButton()->click();
        else
            settingsDialog.cancelButton()->click();
        return dialog.result();
    };

    QCOMPARE(w.miscCommands.execSettingsDialog(-1), accepted);

    QCOMPARE(w.ranDialogs, QStringList{"SettingsDialog"});
    QCOMPARE(w.doc.settingsThemeItem() != nullptr, themeMade);
    QCOMPARE(w.stack->plainTextEditWrapper()->textEdit()->font().pointSize(),
             accepted ? wanted.pointSize() : editorFont.pointSize());
    // The same dialog serves the next time.
    SettingsDialog *first = w.miscCommands.settingsDialog();
    // The callback is still set, so the same button answers this second run.
    w.miscCommands.menuSettings();
    QCOMPARE(w.miscCommands.settingsDialog(), first);
}

void TestMiscCommands::settingsDialogPage()
{
    CommandsWindow &w = *m_window;
    QList<int> pages;
    w.answerDialog = [&](QDialog &dialog) {
        pages.append(static_cast<SettingsDialog &>(dialog).currentPage());
        return int(QDialog::Rejected);
    };
    // A page number opens that page, while -1 keeps the page of the run before: TablePage, then
    // -1, gives TablePage twice.
    w.miscCommands.execSettingsDialog(SettingsDialog::TablePage);
    w.miscCommands.execSettingsDialog(-1);
    w.miscCommands.execSettingsDialog(SettingsDialog::MainPage);
    // PageCount is one past the last page and selects nothing new: the dialog stays on MainPage.
    w.miscCommands.execSettingsDialog(SettingsDialog::PageCount);
    QCOMPARE(pages, (QList<int>{SettingsDialog::TablePage, SettingsDialog::TablePage, SettingsDialog::MainPage,
                                SettingsDialog::MainPage}));
}

// Every table that used the set, also in a branch whose rows were never made.
void TestMiscCommands::tableHeaderRenamed()
{
    CommandsWindow &w = *m_window;
    // The first child of the first theme is "inner", so this table lies inside the branch that is
    // collapsed below.
    QuillItem *deep = w.add(w.doc.findItem(m_first)->firstChild(), "deep table", "a\tb", TextTable);
    QuillItem *top = w.add(w.doc.root(), "top table", "c\td", TextTable);
    QuillItem *other = w.add(w.doc.root(), "other table", "e\tf", TextTable);
    w.doc.setTableHeader(deep, "Old");
    w.doc.setTableHeader(top, "Old");
    w.doc.setTableHeader(other, "Kept");
    w.view->collapse(m_first);
    w.miscCommands.renameTableHeader("Old", "New");
    QCOMPARE(w.doc.tableHeader(deep), QString("New"));
    QCOMPARE(w.doc.tableHeader(top), QString("New"));
    QCOMPARE(w.doc.tableHeader(other), QString("Kept"));
}

void TestMiscCommands::informationLater()
{
    CommandsWindow &w = *m_window;
    QVERIFY(w.select(m_first));
    w.miscCommands.menuInformation();
    QCOMPARE(w.laterCalls.size(), 1);
    // An entry holds the delay in milliseconds and the function to call.
    QCOMPARE(w.laterCalls.first().first, 500);
    // Any tooltip already showing is removed, so that the text found below must come from the
    // delayed call.
    QToolTip::hideText();
    QVERIFY(QToolTip::text().isEmpty());
    w.laterCalls.first().second();
    QVERIFY2(!QToolTip::text().isEmpty(), qPrintable(QToolTip::text()));

    // The window's tree has gone by then: nothing happens.
    QToolTip::hideText();
    w.miscCommands.menuInformation();
    // The call was stored while the tree lived and runs after its deletion, so it has to notice
    // that the tree is gone.
    delete w.view;
    w.view = nullptr;
    w.laterCalls.last().second();
    QVERIFY(QToolTip::text().isEmpty());
}

// The whole window switches; a call that changes nothing leaves widgets set apart alone.
void TestMiscCommands::windowUpdates()
{
    CommandsWindow &w = *m_window;
    QWidget *editor = w.stack->plainTextEditWrapper()->textEdit();
    // An inner widget is passed on purpose: the switch has to climb to its window, whose state
    // then covers the tree and the editor.
    MiscCommands::setWindowUpdatesEnabled(editor, false);
    QVERIFY(!w.updatesEnabled());
    QVERIFY(!w.view->updatesEnabled());
    QVERIFY(!editor->updatesEnabled());
    MiscCommands::setWindowUpdatesEnabled(editor, true);
    QVERIFY(w.updatesEnabled());
    QVERIFY(w.view->updatesEnabled());

    // The window itself is already enabled here, so the next call has nothing to change and must
    // not switch the tree back on.
    w.view->setUpdatesEnabled(false);
    MiscCommands::setWindowUpdatesEnabled(editor, true);
    QVERIFY(!w.view->updatesEnabled());
    w.view->setUpdatesEnabled(true);
}

void TestMiscCommands::portableAction()
{
    QAction action("Portable", nullptr);
    action.setCheckable(true);
    action.setChecked(true);
    // The action starts checked while the settings are in the system storage, so the update has to
    // clear the mark.
    MiscCommands::updatePortableAction(&action);
    QCOMPARE(settingsStorageMode(), StorageMode::System);
    QVERIFY(action.isEnabled());
    QVERIFY(!action.isChecked());
    // A window may have no such action: null is accepted and ignored.
    MiscCommands::updatePortableAction(nullptr);
}

QMR_TEST_MAIN(TestMiscCommands)
#include "tst_misccommands.moc"
