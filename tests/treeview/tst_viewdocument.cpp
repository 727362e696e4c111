/*
 * Exercises the calls a LinkListView offers on its document: reading names, kinds and marks,
 * writing themes to a stream, showing branch information, locking during a command and tracking
 * the reminder theme. Most tests build a CommandFixture, select a theme or run commands given as
 * text such as "Delete@a2", and then compare the view's answers with the document. One test
 * removes the root instead and expects a neutral result from each call. Another runs code while a
 * question is open, through a presenter that replaces the shared one for as long as it lives.
 */
#include "treecommandtesthelpers.h"

#include "datafileformat.h"

#include <QRegularExpression>
#include <QTextStream>
#include <QToolTip>

#include <functional>
#include <memory>

using namespace TreeTest;

namespace {

// Answers like the scripted presenter, running a step of the test while a question is open.
class InterruptingPresenter : public QmrTest::ScriptedPresenter
{
public:
    // Being the active presenter is tied to the object's lifetime: the destructor puts the shared
    // one back, so later tests are not left with a dangling pointer. Answers must be queued on
    // this object, not on the shared presenter.
    InterruptingPresenter() { setMessagePresenter(this); }
    ~InterruptingPresenter() override { setMessagePresenter(&QmrTest::env().presenter); }
    bool askYesNo(const QString &title, const QString &text, QWidget *parent) override
    {
        // Runs before the scripted answer is returned, so the command that asked is still in the
        // middle of its work.
        if (whileAsking)
            whileAsking();
        return ScriptedPresenter::askYesNo(title, text, parent);
    }
    std::function<void()> whileAsking;
};

} // namespace

class TestViewDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QmrTest::env().clearRecords(); }

    void withoutADocumentEveryCallIsNeutral();
    void modifiedStateAndAutosave_data();
    void modifiedStateAndAutosave();
    void namesAndMarks();
    void kindOfTheGivenTheme();
    void writingTakesTheMarkedThemes_data();
    void writingTakesTheMarkedThemes();
    void branchInformationOfTheRoot();
    void repaintDuringAQuestionKeepsTheLock();
    void reminderThemeTracking();
};

void TestViewDocument::initTestCase()
{
    qRegisterMetaType<QuillItem *>();
    pinLook();
    // The fixtures run commands by name, so the commands have to be registered before the first
    // test.
    registerTreeCommands();
}

void TestViewDocument::withoutADocumentEveryCallIsNeutral()
{
    QuillData doc(nullptr, nullptr, nullptr);
    LinkListView view(nullptr, &doc, nullptr, nullptr);
    // Made while the document still has its root. It is never inserted into a tree, so the test
    // deletes it itself at the end.
    QuillItem *detached = doc.newItem();
    doc.deleteThemeWithoutSubthemes(doc.root());
    QVERIFY(!doc.root());
    // -1 stands for "no document" here and for the failed write below, which keeps it apart from
    // the valid states 0, 1 and 2.
    QCOMPARE(view.getModified(), -1);
    QCOMPARE(view.getThemeType(detached), 0);
    QVERIFY(!view.isPlainTheme(detached));
    QVERIFY(!view.isTrash(detached));
    QVERIFY(!view.isCoded(detached));
    QVERIFY(!view.isAutosavePending());
    QVERIFY(!view.hasPassword());
    QCOMPARE(view.getLevel(detached), 0);
    QCOMPARE(view.findMark(detached), nullptr);
    QCOMPARE(view.getDateCreation(detached), QDate());
    QCOMPARE(view.getThemeLocation(detached, true), QString());
    QCOMPARE(view.escapeSystemThemeName(QStringLiteral("__reminder")), QString());
    QCOMPARE(view.tableColumnsWidth(detached), QList<int>());
    QCOMPARE(view.getUndoStepCount(), 0);
    QVERIFY(!view.isUndoRedoIdle());
    QCOMPARE(view.getReminder(), nullptr);
    QCOMPARE(view.insertTopChild(detached, QStringLiteral("x"), QString()), nullptr);
    QVERIFY(!view.setDescription(detached, QStringLiteral("x"), true));
    QVERIFY(!view.setThemeType(detached, TextRich));
    QVERIFY(!view.generateTree(detached));
    QVERIFY(!view.changeDateCreation(detached, QDate(2020, 1, 1)));
    QString codec;
    QString text;
    QTextStream stream(&text);
    QCOMPARE(view.saveDataToStream(stream, 0, nullptr, nullptr, QString(), nullptr, false, codec, false, false, false),
             -1);
    // The free reads need no document.
    QCOMPARE(LinkListView::parseDate(QStringLiteral("3.4.2021")), QDate(2021, 4, 3));
    QVERIFY(LinkListView::isLinkItem(nullptr) == false);
    QVERIFY(!view.isDataLocked());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    delete detached;
}

void TestViewDocument::modifiedStateAndAutosave_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("pending");
    QTest::newRow("saved") << 0 << false;
    QTest::newRow("modified") << 1 << true;
    // An autosaved document still differs from a saved one, but it needs no further autosave until
    // it changes again.
    QTest::newRow("autosaved") << 2 << false;
}

void TestViewDocument::modifiedStateAndAutosave()
{
    QFETCH(int, state);
    QFETCH(bool, pending);
    CommandFixture f;
    f.view->setModified(state);
    QCOMPARE(f.view->getModified(), state);
    QCOMPARE(f.view->isAutosavePending(), pending);
}

void TestViewDocument::namesAndMarks()
{
    CommandFixture f;
    QVERIFY(f.select("L"));
    QCOMPARE(f.view->getCurrentThemeName(), QStringLiteral("L"));
    // L is a link to B, so its mark is found on B, and both count as having the same mark.
    QCOMPARE(f.view->findMarkOfVisualItem(f.row("L")), f.find("B"));
    QVERIFY(f.view->hasSameMark(f.find("L"), f.find("B")));
    // Only a name starting with the system prefix gets a tilde; the plain word passes unchanged.
    QCOMPARE(f.view->escapeSystemThemeName(QStringLiteral("__reminder")), QStringLiteral("~__reminder"));
    QCOMPARE(f.view->escapeSystemThemeName(QStringLiteral("reminder")), QStringLiteral("reminder"));
    // The root is level 0 and A is level 1, which makes a2 level 2.
    QCOMPARE(f.view->getLevel(f.find("a2")), 2);
    QCOMPARE(f.view->findLastDescendant(f.find("A")), f.find("a3"));
    QVERIFY(f.view->isTrash(f.find("Trash")));
    // The find log marks what it found; never the root.
    QVERIFY(!f.view->selectVisualItem(f.view->rootItem(), true));
    QVERIFY(f.view->selectVisualItem(f.row("D"), true));
    // The refused call on the root must leave no mark behind, so D is the only marked theme.
    QCOMPARE(f.view->markedThemes(), QList<QuillItem *>({f.find("D")}));
    QVERIFY(f.row("D")->isColored());
}

void TestViewDocument::kindOfTheGivenTheme()
{
    // A Leaf window saves the kind of its own theme, which is seldom the current one.
    CommandFixture f;
    QVERIFY(f.select("D"));
    // D stays current while a2 is changed; the checks after each call show that the other theme's
    // kind is left alone.
    QVERIFY(f.view->setThemeType(f.find("a2"), TextRich));
    QCOMPARE(f.view->getThemeType(f.find("a2")), int(TextRich));
    QCOMPARE(f.view->getThemeType(f.find("D")), int(TextPlain));
    QVERIFY(f.view->setCurrentThemeType(TextTable));
    QCOMPARE(f.view->getThemeType(f.find("D")), int(TextTable));
    QCOMPARE(f.view->getThemeType(f.find("a2")), int(TextRich));
}

void TestViewDocument::writingTakesTheMarkedThemes_data()
{
    // Both cases start with a1 and a3 marked and A current. With useMarked, a2 is left out
    // although it lies in the current branch; without it the marks are ignored and the whole
    // branch is written, but not B.
    QTest::addColumn<bool>("useMarked");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("the marked themes") << true << QStringList({"a1", "a3"}) << QStringList({"a2"});
    QTest::newRow("the current branch") << false << QStringList({"a1", "a2", "a3"}) << QStringList({"B"});
}

void TestViewDocument::writingTakesTheMarkedThemes()
{
    QFETCH(bool, useMarked);
    QFETCH(QStringList, written);
    QFETCH(QStringList, left);
    CommandFixture f;
    QCOMPARE(f.run("mark@a1 mark@a3 go@A"), QString());
    QString text;
    QTextStream stream(&text, QIODevice::WriteOnly);
    // A variable rather than a literal, because saveDataToStream takes the codec name by
    // reference.
    QString codec = QStringLiteral("UTF-8");
    const int result = f.view->saveDataToStream(stream, WriteBranch, nullptr, nullptr, QStringLiteral("BUFFER file"),
                                                nullptr, false, codec, useMarked, false, false);
    // The stream may still buffer text, so it is flushed before the string is searched.
    stream.flush();
    // The references bit is allowed in the result; any other bit set makes the test fail.
    QCOMPARE(result & ~WriteReferencesBit, 0);
    // A record's tag line ends with the theme's name.
    const auto hasRecord = [&text](const QString &name) {
        // The name must be followed by a line break or the end of the text, so a longer name that
        // merely begins with it does not match.
        return text.contains(QRegularExpression(QStringLiteral("-->") + name + QStringLiteral("(\n|$)")));
    };
    for (const QString &name : written)
        QVERIFY2(hasRecord(name), qPrintable(text));
    for (const QString &name : left)
        QVERIFY2(!hasRecord(name), qPrintable(text));
}

void TestViewDocument::branchInformationOfTheRoot()
{
    CommandFixture f;
    QVERIFY(f.select("<root>"));
    f.view->menuInformation();
    const QString summary = f.doc.branchSummary(f.doc.root());
    QVERIFY(summary.startsWith(QLatin1String("Branch size in bytes = ")));
    QCOMPARE(QToolTip::text(), summary);
    // The tooltip is global to the application and would otherwise stay up for the tests that
    // follow.
    QToolTip::hideText();
}

void TestViewDocument::repaintDuringAQuestionKeepsTheLock()
{
    // A question inside a command runs an event loop, which repaints the
    // tree; the command still holds the lock afterwards.
    CommandFixture f;
    // Puts a2 into the Trash first, so that clearing it has something to remove.
    QCOMPARE(f.run("Delete@a2"), QString());
    InterruptingPresenter presenter;
    // Starts as false, so the test also fails if the command never asks its question.
    bool heldAfterRepaint = false;
    presenter.whileAsking = [&f, &heldAfterRepaint]() {
        // repaint paints at once instead of waiting for the event loop, so the lock is read
        // directly after the paint code has run. Both the view's lock flag and the document's
        // mutex must still be held.
        f.view->viewport()->repaint();
        heldAfterRepaint = f.view->isDataLocked() && !mutexIsFree(f.doc);
    };
    presenter.yesNoAnswers.enqueue(true);
    QCOMPARE(f.run("ClearTrashTheme@D"), QString());
    QVERIFY(heldAfterRepaint);
    // a2 is gone from A and from the Trash, which shows that the command finished its work after
    // the interruption.
    QCOMPARE(f.tree(), QStringLiteral("Trash,A(a1,a3),B(b1),C(L),D"));
    QVERIFY(!f.view->isDataLocked());
    QVERIFY(mutexIsFree(f.doc));
}

void TestViewDocument::reminderThemeTracking()
{
    CommandFixture f;
    // Compared with the document's own answer and not with a fixed value, so the check holds
    // whether or not a reminder theme exists at the start.
    QCOMPARE(f.view->existingReminderTheme(), f.doc.reminderThemeItem());
    f.view->setTrackReminderTheme(false);
    QVERIFY(!f.doc.reminderThemeEnabled());
    f.view->setTrackReminderTheme(true);
    QVERIFY(f.doc.reminderThemeEnabled());
    QuillItem *reminder = f.view->reminderTheme();
    QVERIFY(reminder);
    // The reminder theme belongs to the companion data, not to the document shown in the view.
    QCOMPARE(reminder->owner(), f.view->getCompanionData());
    QCOMPARE(f.view->existingReminderTheme(), reminder);
}

QMR_TEST_MAIN(TestViewDocument)
#include "tst_viewdocument.moc"
