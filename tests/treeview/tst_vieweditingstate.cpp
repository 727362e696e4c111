/*
 * Checks that the view passes editing state through to its document: whether undo steps are
 * recorded, whether serialising is on, whether an edit is open, and which text a description
 * request returns. For that last one the document emits needEditedDescription, and a listener may
 * reply with putEditedDescription before the request returns. Most tests build a bare view over an
 * empty document, and each ends by checking that the document's mutex is free.
 */
#include "qmrtest.h"

#include "documenttesthelpers.h"
#include "linklistview.h"
#include "treeviewtesthelpers.h"

using TreeTest::mutexIsFree;

// The editing state the main window keeps through the view: undo recording,
// the serialising flag, the open edit bracket and the editor's text.
class TestViewEditingState : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void recordingSwitchedOffRecordsNothing();
    void serialisingAndEditBracket();
    void editorTextExchange_data();
    void editorTextExchange();
};

void TestViewEditingState::recordingSwitchedOffRecordsNothing()
{
    QuillData doc(nullptr, nullptr, nullptr);
    LinkListView view(nullptr, &doc, nullptr, nullptr);
    view.setUndoRedoEnabled(true);
    QVERIFY(view.isUndoRedoEnabled());
    doc.createTopChild(doc.root(), QStringLiteral("a"), QString());
    view.setUndoRedoEnabled(false);
    QVERIFY(!view.isUndoRedoEnabled());
    doc.createTopChild(doc.root(), QStringLiteral("b"), QString());
    doc.createTopChild(doc.root(), QStringLiteral("c"), QString());
    view.setUndoRedoEnabled(true);
    // Only the creation of a was recorded. Undo therefore removes a and leaves the unrecorded b
    // and c, with the newest first because each was inserted at the top.
    QCOMPARE(doc.getUndoStepCount(), 1);
    view.undo();
    QCOMPARE(DocTest::childNames(doc.root()), QStringList({"c", "b"}));
    QVERIFY(mutexIsFree(doc));
}

void TestViewEditingState::serialisingAndEditBracket()
{
    QuillData doc(nullptr, nullptr, nullptr);
    LinkListView view(nullptr, &doc, nullptr, nullptr);
    QVERIFY(!view.isSerialising());
    view.setSerialising(true);
    QVERIFY(view.isSerialising());
    QVERIFY(doc.isSerialising());
    view.setSerialising(false);
    QVERIFY(!doc.isSerialising());

    QVERIFY(view.isEditTreeFinished());
    // The bracket is opened on the document, and the view must report it as unfinished until the
    // matching endEditTree.
    doc.beginEditTree();
    QVERIFY(!view.isEditTreeFinished());
    doc.endEditTree(true);
    QVERIFY(view.isEditTreeFinished());
    QVERIFY(mutexIsFree(doc));
}

void TestViewEditingState::editorTextExchange_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("withEditorText");
    QTest::addColumn<bool>("editorAnswers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("asked");

    QTest::newRow("the editor's text") << "a" << true << true << "typed" << 1;
    // An empty reply is still a reply, so the result is empty and not "stored". Only when nobody
    // answers is the stored text used, as in the next case.
    QTest::newRow("an empty editor") << "a" << true << true << "" << 1;
    QTest::newRow("no editor answers") << "a" << true << false << "stored" << 1;
    QTest::newRow("the stored text only") << "a" << false << true << "stored" << 0;
    // The Trash has a fixed text, so the editor is not asked even though its text was requested.
    QTest::newRow("the Trash") << "<trash>" << true << true << "<!--SYSTEM=Trash-->" << 0;
}

void TestViewEditingState::editorTextExchange()
{
    QFETCH(QString, theme);
    QFETCH(bool, withEditorText);
    QFETCH(bool, editorAnswers);
    QFETCH(QString, text);
    QFETCH(int, asked);
    TreeTest::TreeFixture f;
    QuillData &doc = f.doc;
    LinkListView &view = *f.view;
    QuillItem *a = f.add(doc.root(), QStringLiteral("a"), QStringLiteral("stored"));
    int questions = 0;
    const QString editorText = text == "" ? QStringLiteral("") : QStringLiteral("typed");
    // The reply is given inside the signal handler, while getDescription is still waiting for it.
    // Requests are counted even when the listener stays silent, which separates "not asked" from
    // "asked without an answer".
    connect(&doc, &QuillData::needEditedDescription, &view, [&](QuillItem *) {
        ++questions;
        if (editorAnswers)
            view.putEditedDescription(editorText);
    });
    QuillItem *askedTheme = theme == "<trash>" ? doc.trashItem() : a;
    QVERIFY(askedTheme);
    QCOMPARE(view.getDescription(askedTheme, withEditorText), text);
    QCOMPARE(questions, asked);
    QVERIFY(mutexIsFree(doc));
}

QMR_TEST_MAIN(TestViewEditingState)
#include "tst_vieweditingstate.moc"
