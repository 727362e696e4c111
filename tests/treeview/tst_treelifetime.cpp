/*
 * Each row's script runs on a fresh CommandFixture, and the state it leaves is compared with the
 * row's other columns. All steps but the last only set the scene: the boxes they raise are
 * cleared, so the boxes column describes the last step alone. After that the test checks the tree,
 * the current theme and the rename box, then looks up in the document every theme the view's cut,
 * copy, mark and history lists still hold.
 */
#include "treecommandtesthelpers.h"

// Themes the view holds (cut, copied, marked, renamed, in the usage history)
// that a delete takes away, or that undo or redo take out and the undo
// history frees later. The last step of each row must end in "Cannot do it"
// or in what the remaining themes give; the sanitizer build shows any read
// of a freed theme.

using namespace TreeTest;

class TestTreeLifetime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QmrTest::env().clearRecords(); }

    void heldThemesThatGo_data();
    void heldThemesThatGo();
};

void TestTreeLifetime::initTestCase()
{
    // Qt needs the pointer type registered before it can carry it in a QVariant, as signal spies
    // and queued signals do.
    qRegisterMetaType<QuillItem *>();
    pinLook();
    registerTreeCommands();
}

void TestTreeLifetime::heldThemesThatGo_data()
{
    // Scripts are split at spaces, so no step may contain one. A step acts on the theme after its
    // @, and an answer such as yes stands before the command that may ask.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("current");
    const QString fixture = QStringLiteral("Trash,A(a1,a2,a3),B(b1),C(L),D");
    const QString withoutA2 = QStringLiteral("Trash,A(a1,a3),B(b1),C(L),D");
    // T is made by the view and named, so that undo can take it out again.
    const QString makeT = QStringLiteral("InsertThemeBelow@a3 type:T return ");

    QTest::newRow("copy, delete forever, paste") << "Copy@a2 yes DeleteForever@a2 Paste@D" << "Cannot do it"
                                                 << withoutA2 << "D";
    // The first Delete only moves a2 to the Trash; the second finds it there and removes it for
    // good.
    QTest::newRow("copy, delete to the Trash, delete the Trash's, paste")
        << "Copy@a2 Delete@a2 yes Delete@a2 Paste@D"
        << "Cannot do it" << withoutA2 << "D";
    QTest::newRow("cut, delete forever, paste") << "Cut@a2 yes DeleteForever@a2 Paste@D" << "Cannot do it"
                                                << withoutA2 << "D";
    QTest::newRow("cut, undo the insertion, clear the history, paste")
        << makeT + "Cut@T undo undo clearHistory Paste@D" << "Cannot do it" << fixture << "D";
    QTest::newRow("copy, undo the insertion, clear the history, paste link")
        << makeT + "Copy@T undo undo clearHistory PasteLinkTheme@D" << "Cannot do it" << fixture << "D";
    QTest::newRow("copy, another view's undo, clear the history, paste")
        << makeT + "Copy@T docUndo docUndo clearHistory InsertOrdinar@D" << "Cannot do it" << fixture << "D";
    QTest::newRow("mark, undo the insertion, clear the history, copy")
        << makeT + "mark@T undo undo clearHistory yes Copy@D" << "" << fixture << "D";
    // The copy holds both a1 and T. Only a1 is left after the undo, so one link appears, D(a1).
    QTest::newRow("copy marks, undo one's insertion, clear the history, link them")
        << makeT + "mark@a1 mark@T yes Copy@a1 undo undo clearHistory InsertLink@D"
        << "" << "Trash,A(a1,a2,a3),B(b1),C(L),D(a1)" << "D";
    QTest::newRow("mark, redo its deletion, clear the history, delete the marks")
        << "yes DeleteForever@a2 undo mark@a2 redo clearHistory yes Delete@D"
        << "" << "Trash(D),A(a1,a3),B(b1),C(L)" << "C";
    // With a3 gone its neighbour a2 is current, so back must step to a1 and not stop at a2.
    QTest::newRow("back after deleting the current history entry")
        << "go@a1 go@a2 go@a3 yes DeleteForever@a3 back" << "" << "Trash,A(a1,a2),B(b1),C(L),D" << "a1";
    QTest::newRow("back after the document deleted the current entry")
        << "go@a1 go@a2 go@a3 docDelete@a3 clearHistory back" << "" << "Trash,A(a1,a2),B(b1),C(L),D" << "a1";
    QTest::newRow("forward after deleting the newest entries")
        << "go@a1 go@a2 go@a3 back back docDelete@a2 docDelete@a3 clearHistory forward" << ""
        << "Trash,A(a1),B(b1),C(L),D" << "a1";
    QTest::newRow("redo deleting a theme, clear the history, back")
        << "yes DeleteForever@a2 undo go@a1 go@a2 go@a3 redo clearHistory back" << ""
        << withoutA2 << "a3";
    QTest::newRow("back after undo") << "go@a1 go@a2 undo back" << "" << fixture << "a2";
    // Deleting a2 through the action leaves the previous sibling a1 current; the document's own
    // deletion in the next row leaves the next one, a3. In both, the typed x must not end up in
    // another theme.
    QTest::newRow("rename open, delete forever through the action, focus out")
        << "Edit@a2 type:x yes DeleteForever focusOut" << "" << withoutA2 << "a1";
    QTest::newRow("rename open, the document deletes the theme, focus out")
        << "Edit@a2 type:x docDelete@a2 clearHistory focusOut" << "" << withoutA2 << "a3";
    QTest::newRow("rename open, another view's undo takes the theme out, focus out")
        << makeT + "Edit@T type:x docUndo docUndo clearHistory focusOut" << "" << fixture << "a3";
    // Forgetting the password takes a1 and a2 out of the tree, so back can only reach A itself.
    QTest::newRow("back into a branch that forgetting the password closed")
        << "go@a1 go@a2 EncryptDecript@A ForgetPassword@D clearHistory back" << "" << "Trash,A,B(b1),C(L),D" << "A";
    QTest::newRow("rename open, its parent deleted, focus out")
        << "Edit@a2 type:x docDelete@A clearHistory focusOut" << "" << "Trash,B(b1),C(L),D" << "B";
}

void TestTreeLifetime::heldThemesThatGo()
{
    QFETCH(QString, script);
    QFETCH(QString, boxes);
    QFETCH(QString, tree);
    QFETCH(QString, current);
    CommandFixture f;
    Passwords passwords;
    passwords.answers << QStringLiteral("secret") << QStringLiteral("secret");
    QStringList steps = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Taken off the list first, so every row needs at least one step.
    const QString last = steps.takeLast();
    QCOMPARE(f.run(steps.join(QLatin1Char(' '))), QString());
    QmrTest::env().presenter.boxes.clear();
    QCOMPARE(f.run(last), QString());
    QCOMPARE(f.boxTexts().join(QLatin1Char('|')), boxes);
    QCOMPARE(f.tree(), tree);
    QCOMPARE(DocTest::name(f.view->currentTheme()), DocTest::name(f.find(current)));
    QVERIFY(!f.view->isNameEditorOpen());
    QCOMPARE(f.view->renamedItem(), nullptr);
    QCOMPARE(checkRows(*f.view), QString());
    QCOMPARE(DocTest::checkConsistency(&f.doc), QString());
    // Nothing the view holds lies outside the tree.
    QuillData &doc = f.doc;
    // Null passes, as it means that nothing is held.
    const auto inTree = [&doc](QuillItem *theme) { return !theme || doc.findItem(theme) == theme; };
    QVERIFY(inTree(f.view->cutItem()));
    QVERIFY(inTree(f.view->copyItem()));
    for (QuillItem *theme : f.view->copyList())
        QVERIFY(inTree(theme));
    for (QuillItem *theme : f.view->markedThemes())
        QVERIFY(inTree(theme));
    for (QuillItem *theme : f.view->usageHistory().entries())
        QVERIFY(inTree(theme));
    QVERIFY(!f.view->isDataLocked());
}

// The moc output is included below because a class with Q_OBJECT is defined in this source file.
QMR_TEST_MAIN(TestTreeLifetime)
#include "tst_treelifetime.moc"
