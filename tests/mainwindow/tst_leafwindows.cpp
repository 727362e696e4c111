#include "qmrtest.h"

#include "commandswindow.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QTextCursor>

using namespace CommandsTest;

namespace {

// Types at the end of the Leaf's plain editor, as the user does.
void typeInto(Leaf *leaf, const QString &text)
{
    auto *editor = qobject_cast<QPlainTextEdit *>(leaf->descriptionStack()->plainTextEditWrapper()->textEdit());
    QVERIFY(editor);
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, text);
}

// "1:a 2:b": the open Leaf windows by number with the name of their theme, "-" when detached.
QString openLeaves(const LeafWindows &windows)
{
    QStringList parts;
    for (Leaf *leaf : windows.list().leaves()) {
        parts.append(QStringLiteral("%1:%2").arg(leaf->windowNumber()).arg(
            leaf->heldTheme() ? DocTest::name(leaf->heldTheme()) : QStringLiteral("-")));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestLeafWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opening();
    void refused();
    void numbering();
    void savingStoresIntoTheme();
    void linkSavesIntoMark();
    void goingHome();
    void deletedThemeClosesItsLeaves();
    void flushModes_data();
    void flushModes();
    void clearedDocumentLeavesNothingBehind();
    void reopeningAfterCloseAll();

private:
    std::unique_ptr<CommandsWindow> m_window;
    QuillItem *m_a = nullptr;
    QuillItem *m_a1 = nullptr;
    QuillItem *m_a2 = nullptr;
    QuillItem *m_b = nullptr;
};

void TestLeafWindows::init()
{
    QmrTest::env().clearRecords();
    m_window = std::make_unique<CommandsWindow>();
    CommandsWindow &w = *m_window;
    m_a = w.add(w.doc.root(), "a", "text a");
    m_a1 = w.add(m_a, "a1", "text a1");
    m_a2 = w.add(m_a1, "a2", "text a2");
    m_b = w.add(w.doc.root(), "b", "text b");
    w.start();
}

void TestLeafWindows::cleanup()
{
    m_window.reset();
    deleteClosedWindows();
    QApplication::clipboard()->clear();
}

// The Leaf shows the current theme with its path text, in the main window's
// frame and page, after the editor's text was stored.
void TestLeafWindows::opening()
{
    CommandsWindow &w = *m_window;
    QVERIFY(w.select(m_a1));
    auto *editor = qobject_cast<QPlainTextEdit *>(w.stack->plainTextEditWrapper()->textEdit());
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, "!");
    const int storesBefore = w.stores;

    w.leafWindows.menuLeaf();

    QCOMPARE(w.stores, storesBefore + 1);
    QCOMPARE(m_a1->getText(QuillItem::colText), QString("text a1!"));
    QCOMPARE(w.leafWindows.count(), 1);
    Leaf *leaf = w.leafWindows.at(1);
    QCOMPARE(leaf->windowNumber(), 1);
    QCOMPARE(leaf->themeName(), w.view->getThemeLocation(m_a1, false));
    QCOMPARE(leaf->text(), QString("text a1!"));
    QCOMPARE(leaf->heldTheme(), m_a1);
    QVERIFY(leaf->isVisible());
    QVERIFY(leaf->isWindow());
    QCOMPARE(leaf->size(), QSize(400, 300));
    QCOMPARE(w.leafWindows.leafForTheme(m_a1), leaf);
    QCOMPARE(w.leafWindows.leafForTheme(m_b), nullptr);

    // The Leaf's edits reach the window.
    typeInto(leaf, "x");
    QVERIFY(w.leafChanges > 0);
}

void TestLeafWindows::refused()
{
    CommandsWindow &w = *m_window;
    QVERIFY(w.doc.trashItem());
    QVERIFY(w.select(w.doc.trashItem()));
    w.leafWindows.menuLeaf();
    QCOMPARE(w.leafWindows.count(), 0);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.first().text, QString("Leaf denided for current theme"));
}

// Places 1 to 9 are numbered, later Leaf windows get none until one closes.
void TestLeafWindows::numbering()
{
    CommandsWindow &w = *m_window;
    QVERIFY(w.select(m_b));
    for (int i = 0; i < 10; ++i)
        w.leafWindows.menuLeaf();
    QCOMPARE(openLeaves(w.leafWindows), QString("1:b 2:b 3:b 4:b 5:b 6:b 7:b 8:b 9:b 0:b"));
    Leaf *tenth = w.leafWindows.at(10);
    QVERIFY(w.leafWindows.at(1)->close());
    QCOMPARE(openLeaves(w.leafWindows), QString("1:b 2:b 3:b 4:b 5:b 6:b 7:b 8:b 9:b"));
    QCOMPARE(w.leafWindows.at(9), tenth);
    QVERIFY(w.leafWindows.at(3)->close());
    QCOMPARE(tenth->windowNumber(), 8);
    // Numbers past the list reach nothing.
    w.leafWindows.activateLeafWindow(42);
    QCOMPARE(w.leafWindows.count(), 8);
}

void TestLeafWindows::savingStoresIntoTheme()
{
    CommandsWindow &w = *m_window;
    QVERIFY(w.select(m_a1));
    w.leafWindows.menuLeaf();
    Leaf *leaf = w.leafWindows.at(1);
    QVERIFY(w.select(m_b));
    typeInto(leaf, " more");
    QVERIFY(leaf->isModified());
    w.shownAgain.clear();
    const int captions = w.captions;

    leaf->menuSave();

    QCOMPARE(m_a1->getText(QuillItem::colText), QString("text a1 more"));
    QCOMPARE(w.view->getModified(), 1);
    QCOMPARE(w.captions, captions + 1);
    QVERIFY(!leaf->isModified());
    // Another theme is shown: it is left alone.
    QVERIFY(w.shownAgain.isEmpty());
    QCOMPARE(w.editorText(), QString("text b"));

    // The Leaf's theme is the current one: the editor shows the new text.
    QVERIFY(w.select(m_a1));
    typeInto(leaf, " again");
    w.shownAgain.clear();
    leaf->menuSave();
    QCOMPARE(w.shownAgain, QList<QuillItem *>{m_a1});
    QCOMPARE(w.editorText(), QString("text a1 more again"));
}

// A Leaf opened on a link edits its mark's text.
void TestLeafWindows::linkSavesIntoMark()
{
    CommandsWindow &w = *m_window;
    const QList<QuillItem *> links = w.doc.insertLinks({m_b}, {"link to b"}, m_a, QuillData::LinkAsLastChildToo);
    QCOMPARE(links.size(), 1);
    QVERIFY(w.select(links.first()));
    w.leafWindows.menuLeaf();
    Leaf *leaf = w.leafWindows.at(1);
    QCOMPARE(leaf->text(), QString("text b"));
    typeInto(leaf, " via link");
    leaf->menuSave();
    QCOMPARE(w.doc.getDescription(m_b), QString("text b via link"));
    QCOMPARE(w.doc.getDescription(links.first()), QString("text b via link"));
}

void TestLeafWindows::goingHome()
{
    CommandsWindow &w = *m_window;
    QVERIFY(w.select(m_a2));
    w.leafWindows.menuLeaf();
    QVERIFY(w.select(m_b));
    w.view->collapse(m_a);
    w.leafWindows.at(1)->menuHome();
    QCOMPARE(w.view->currentTheme(), m_a2);
}

// A branch deleted for good takes the Leaf windows below it along, a
// changed text going to the clipboard; the timing log inside it is dropped.
void TestLeafWindows::deletedThemeClosesItsLeaves()
{
    CommandsWindow &w = *m_window;
    for (QuillItem *theme : {m_b, m_a1, m_a2}) {
        QVERIFY(w.select(theme));
        w.leafWindows.menuLeaf();
    }
    typeInto(w.leafWindows.at(3), " unsaved");
    QVERIFY(w.select(m_a1));
    w.timing->enableAction()->setChecked(true);
    QCOMPARE(w.timingCommands.logTheme(), m_a1);
    w.timing->startPauseAction()->trigger();
    QmrTest::env().clearRecords();

    int answer = 1;
    QVERIFY(w.doc.deleteItem(m_a1, false, &answer));
    m_a1 = m_a2 = nullptr;

    QCOMPARE(openLeaves(w.leafWindows), QString("1:b"));
    QCOMPARE(QApplication::clipboard()->text(), QString("text a2 unsaved"));
    QCOMPARE(w.timingCommands.logTheme(), nullptr);
    // The next line has no place to go and is dropped, not written through the old theme.
    w.clock.advance(600);
    w.timing->startPauseAction()->trigger();
    QCOMPARE(m_a->getText(QuillItem::colText), QString("text a"));
    QCOMPARE(m_b->getText(QuillItem::colText), QString("text b"));
    deleteClosedWindows();
    QCOMPARE(w.leafWindows.count(), 1);
}

void TestLeafWindows::flushModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("a1Text");
    QTest::addColumn<int>("undoSteps");

    QTest::newRow("close, saving") << int(DocumentWindow::LeafClose) << "1:b" << "text a1 new" << 1;
    QTest::newRow("list") << int(DocumentWindow::LeafList) << "1:b 2:a1 3:a2" << "text a1" << 0;
    QTest::newRow("ask and save") << int(DocumentWindow::LeafAskAndSave) << "1:b 2:a1 3:a2" << "text a1 new" << 1;
    QTest::newRow("close without saving") << int(DocumentWindow::LeafCloseWithoutSaving) << "1:b" << "text a1" << 0;
}

// Every mode lists the Leaf windows of the branch, a theme before its
// children; the saving modes store all they save as one undo step.
void TestLeafWindows::flushModes()
{
    QFETCH(int, mode);
    QFETCH(QString, open);
    QFETCH(QString, a1Text);
    QFETCH(int, undoSteps);
    CommandsWindow &w = *m_window;
    QCOMPARE(w.leafWindows.flushLeafWindows(m_a, mode), QString());
    QCOMPARE(w.leafWindows.flushLeafWindows(nullptr, mode), QString());
    for (QuillItem *theme : {m_b, m_a1, m_a2}) {
        QVERIFY(w.select(theme));
        w.leafWindows.menuLeaf();
    }
    typeInto(w.leafWindows.at(2), " new");
    typeInto(w.leafWindows.at(3), " new");
    QmrTest::env().clearRecords();
    QmrTest::env().presenter.choiceAnswers << 0 << 0;
    const int steps = w.view->getUndoStepCount();

    QCOMPARE(w.leafWindows.flushLeafWindows(m_a, mode), QString("2, 3, "));

    deleteClosedWindows();
    QCOMPARE(openLeaves(w.leafWindows), open);
    QCOMPARE(m_a1->getText(QuillItem::colText), a1Text);
    QCOMPARE(m_a2->getText(QuillItem::colText), QString(a1Text).replace("a1", "a2"));
    QCOMPARE(w.view->getUndoStepCount() - steps, undoSteps);
}

// A reopen clears the document under open Leaf windows and a running timing:
// nothing may keep the old themes.
void TestLeafWindows::clearedDocumentLeavesNothingBehind()
{
    CommandsWindow &w = *m_window;
    for (QuillItem *theme : {m_a1, m_b}) {
        QVERIFY(w.select(theme));
        w.leafWindows.menuLeaf();
    }
    typeInto(w.leafWindows.at(1), " typed");
    // The log is another theme than the one shown: the main editor stays unchanged.
    QVERIFY(w.select(m_b));
    w.timing->enableAction()->setChecked(true);
    QVERIFY(w.select(m_a2));
    w.timing->startPauseAction()->trigger();
    QVERIFY(w.timing->isWorking());
    QCOMPARE(m_b->getText(QuillItem::colText), QString("text b\nTiming is started at 09:00"));
    QmrTest::env().clearRecords();

    w.view->clear();
    m_a = m_a1 = m_a2 = m_b = nullptr;
    w.shown = nullptr;
    deleteClosedWindows();

    QCOMPARE(w.leafWindows.count(), 0);
    QCOMPARE(QApplication::clipboard()->text(), QString("text a1 typed"));
    QVERIFY(!w.timing->isWorking());
    QVERIFY(!w.timing->enableAction()->isChecked());
    QCOMPARE(w.timingCommands.logTheme(), nullptr);
    // Only the rescue is reported: a reopen is no deletion of the timing log.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.first().text.startsWith("You lose data!!!"));

    // The window goes on with the new document.
    QuillItem *fresh = w.add(w.doc.root(), "fresh", "new text");
    QVERIFY(w.select(fresh));
    w.leafWindows.menuLeaf();
    QCOMPARE(openLeaves(w.leafWindows), QString("1:fresh"));
}

// The close check closes the Leaf windows as the user would: a Cancel keeps them.
void TestLeafWindows::reopeningAfterCloseAll()
{
    CommandsWindow &w = *m_window;
    for (QuillItem *theme : {m_a1, m_b}) {
        QVERIFY(w.select(theme));
        w.leafWindows.menuLeaf();
    }
    typeInto(w.leafWindows.at(2), " typed");
    QmrTest::env().clearRecords();
    QmrTest::env().presenter.choiceAnswers << 2;
    QVERIFY(!w.leafWindows.closeLeafWindows());
    deleteClosedWindows();
    QCOMPARE(openLeaves(w.leafWindows), QString("1:b"));
    QCOMPARE(m_b->getText(QuillItem::colText), QString("text b"));

    QmrTest::env().presenter.choiceAnswers << 0;
    QVERIFY(w.leafWindows.closeLeafWindows());
    deleteClosedWindows();
    QCOMPARE(w.leafWindows.count(), 0);
    QCOMPARE(m_b->getText(QuillItem::colText), QString("text b typed"));
}

QMR_TEST_MAIN(TestLeafWindows)
#include "tst_leafwindows.moc"
