/*
 * Runs plug-ins over a small document through runPlugin and plParseAndDo and checks what a run
 * leaves behind. Fixture supplies the themes, FakeRunWindow the current theme, an optional editor
 * and a log of the calls made to it, and FakeEditor a shown text with its selection. A test picks
 * the current theme, starts a plug-in by its index for one theme, a selection or a range, then
 * compares texts, tree, log and undo steps. The plug-ins must exist before any index is looked up,
 * so they are created once at the start.
 */
#include "qmrtest.h"

#include "plugintesthelpers.h"

#include "formatoldtextdialog.h"
#include "multipleselection.h"
#include "pluginsdialog.h"
#include "undoredo.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTimer>

using PluginTest::FakeEditor;
using PluginTest::FakeRunWindow;
using PluginTest::Fixture;
using PluginTest::indexOf;

namespace {

// The refusal text as the box shows it, without the title that boxTexts() puts before it.
const QString denied = QStringLiteral("Plugin denied for current theme");

QString textOf(const QuillItem *theme)
{
    return theme->getText(QuillItem::colText);
}

// Joins title and text of the shown boxes in order, such as "Warning: Plugin denied for current
// theme", so that one comparison checks number, order, kind and wording.
QStringList boxTexts()
{
    QStringList texts;
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        texts.append(box.title + QLatin1String(": ") + box.text);
    return texts;
}

// The saved records of the Trash and of the closed branch, which no run may touch.
QByteArray protectedRecords(QuillData &doc)
{
    // Works on the bytes as they would be saved, so a change in any saved field of these branches
    // shows up, not just one in a name or text. The dashed line keeps the two parts apart.
    const QByteArray saved = DataFileTest::savedBytes(doc);
    return PluginTest::branchRecords(saved, QStringLiteral("Secret")) + "----\n"
           + PluginTest::branchRecords(saved, QStringLiteral("Trash"));
}

// Closes every modal dialog that opens while it lives and counts them.
class ModalWatch : public QObject
{
public:
    // A modal dialog runs its own event loop and would block the test. The timer fires inside that
    // loop too, so the dialog is closed from there and the run can return.
    ModalWatch()
    {
        connect(&timer, &QTimer::timeout, this, [this]() {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ++seen;
                modal->close();
            }
        });
        // An interval of 0 fires whenever the event loop has nothing else to do, so it repeats for
        // as long as the object lives.
        timer.start(0);
    }
    QTimer timer;
    // Stays 0 if no modal widget was active when the timer fired.
    int seen = 0;
};

} // namespace

class TestPluginRun : public QObject
{
    Q_OBJECT

private slots:
    // Once for the whole program: indexOf() and runPlugin() work on the created table.
    void initTestCase() { createPlugins(); }
    void init() { QmrTest::env().clearRecords(); }
    // Checked after every test: a run that sets a busy cursor has to take it back on each way out,
    // refusals and early returns included.
    void cleanup() { QVERIFY(!QApplication::overrideCursor()); }

    void singleStoresIntoTheTheme();
    void singleThroughTheEditor();
    void singleInNewTheme();
    void singleOnALink();
    void singleKindNotAccepted();
    void singleTreePluginOnHtmlTheme();
    void protectedThemesAreRefused_data();
    void protectedThemesAreRefused();
    void refusalOfPrepareIsAWarning();
    void selection_data();
    void selection();
    void selectionWithNothingToDo();
    void selectionInNewTheme();
    void multipleOverABranch();
    void multipleNames();
    void multipleBeyondTheUndoHistory_data();
    void multipleBeyondTheUndoHistory();
    void multipleOverAllThemesLeavesProtectedAlone();
    void multipleInNewTheme();
    void multipleInNewThemeOverAllThemes();
    void multipleOnlyTheTheme();
    void multipleWithoutCurrentTheme();
    void multipleTreePluginOverAllThemes();
    void parseAndDoReadsTheDialog();
};

void TestPluginRun::singleStoresIntoTheTheme()
{
    Fixture f;
    FakeRunWindow window(&*f);
    window.current = f.notes;
    // undoRoundTrip() runs the action itself and returns an empty string when nothing went wrong,
    // so its result doubles as the failure message.
    const QString error = DocTest::undoRoundTrip(*f, [&]() {
        runPlugin(window, indexOf("plChangeCase"), Single, MultipleSelection(), false);
    });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The stored text was "wORD one" and "two" on a second line; inverting the case of each letter
    // gives this, and the line break stays.
    QCOMPARE(textOf(f.notes), QStringLiteral("Word ONE\nTWO"));
    QCOMPARE(window.calls, (QStringList{"show", "modified"}));
    // Locks taken on the window during the run must be released again, so the depth is back at 0.
    QCOMPARE(window.lockDepth, 0);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestPluginRun::singleThroughTheEditor()
{
    Fixture f;
    FakeRunWindow window(&*f);
    // Differs on purpose from the stored text of alpha, which is "aBc", so the checks can tell
    // which of the two the plug-in worked on.
    FakeEditor editor(QStringLiteral("eDITED"));
    window.current = f.alpha;
    window.editor = &editor;
    runPlugin(window, indexOf("plChangeCase"), Single, MultipleSelection(), false);
    // The editor's text is stored first; the result is an edit of the editor.
    QCOMPARE(window.calls, (QStringList{"store", "modified"}));
    // The theme holds the text as it was before the plug-in, because the result "Edited" went to
    // the editor and has not been stored from there.
    QCOMPARE(textOf(f.alpha), QStringLiteral("eDITED"));
    QCOMPARE(editor.content, QStringLiteral("Edited"));
    // A single edit means that the user takes the whole result back in one step of the editor.
    QCOMPARE(editor.edits, 1);
    QCOMPARE(editor.cursor, editor.content.size());
}

void TestPluginRun::singleInNewTheme()
{
    Fixture f;
    FakeRunWindow window(&*f);
    window.current = f.rich;
    const QString error = DocTest::undoRoundTrip(*f, [&]() {
        runPlugin(window, indexOf("plSimpleFormat"), Single, MultipleSelection(), true);
    });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // With a new theme asked for, the source keeps its text and the result goes into a first child
    // named after the plug-in.
    QCOMPARE(textOf(f.rich), QStringLiteral("<p>Hello  <b>World</b></p>"));
    QuillItem *made = f.rich->firstChild();
    QVERIFY(made);
    QCOMPARE(DocTest::name(made), QStringLiteral("Simple Format"));
    // The new theme holds the rich result as rich text.
    QCOMPARE(f->getThemeType(made), int(TextRich));
    QVERIFY(textOf(made).contains(QLatin1String("Hello <")));
    // The run moves the window to the new theme, which is why "current" is logged before
    // "modified".
    QCOMPARE(window.current, made);
    QCOMPARE(window.calls, (QStringList{"current", "modified"}));
}

void TestPluginRun::singleOnALink()
{
    Fixture f;
    FakeRunWindow window(&*f);
    window.current = f.link;
    runPlugin(window, indexOf("plChangeCase"), Single, MultipleSelection(), false);
    // A link has no text of its own: the run reads and writes the text of its mark.
    QCOMPARE(textOf(f.mark), QStringLiteral("MARK TEXT"));
    // The second run starts from the "MARK TEXT" left by the first, so the new theme holds "mark
    // text". It is made under the mark, since the link must stay without children.
    runPlugin(window, indexOf("plChangeCase"), Single, MultipleSelection(), true);
    QVERIFY(!f.link->firstChild());
    QCOMPARE(DocTest::name(f.mark->firstChild()), QStringLiteral("Invert Case"));
    QCOMPARE(textOf(f.mark->firstChild()), QStringLiteral("mark text"));
}

void TestPluginRun::singleKindNotAccepted()
{
    Fixture f;
    FakeRunWindow window(&*f);
    window.current = f.rich;
    const QString before = DocTest::dumpTree(&*f);
    // The theme is rich text, which this plug-in does not take. The run ends silently: no change,
    // no call to the window and no undo step.
    runPlugin(window, indexOf("plChangeCase"), Single, MultipleSelection(), false);
    QCOMPARE(DocTest::dumpTree(&*f), before);
    QVERIFY(window.calls.isEmpty());
    QCOMPARE(f->getUndoStepCount(), 0);
    // No current theme is a legal state of the window and must end the run just as quietly.
    window.current = nullptr;
    runPlugin(window, indexOf("plChangeCase"), Single, MultipleSelection(), false);
    QCOMPARE(DocTest::dumpTree(&*f), before);
}

void TestPluginRun::singleTreePluginOnHtmlTheme()
{
    Fixture f;
    FakeRunWindow window(&*f);
    // Makes the theme HTML, to show that a plug-in that works on the tree is not held back by the
    // type of the theme's text.
    f.notes->setIntUR(QuillItem::colTypeFlags, TextHtml);
    window.current = f.notes;
    runPlugin(window, indexOf("plSortChildRev"), Single, MultipleSelection(), false);
    // Descending order without regard to case: "alpha" comes last, whereas by character codes its
    // small letter would put it before "Zeta". Its child Grand moves along with it.
    QCOMPARE(DocTest::shape(f.notes), QStringLiteral("Zeta,Rich,Link to mark,Beta,alpha(Grand)"));
    // The null result stores nothing.
    QCOMPARE(textOf(f.notes), QStringLiteral("wORD one\ntwo"));
    QVERIFY(window.calls.isEmpty());
    // The one step is the sort: undoing it brings back the former order of the children.
    QCOMPARE(f->getUndoStepCount(), 1);
    f->undo();
    QCOMPARE(DocTest::shape(f.notes), QStringLiteral("Zeta,alpha(Grand),Rich,Link to mark,Beta"));
}

void TestPluginRun::protectedThemesAreRefused_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("objectName");

    // The range matters in the rows with Multiple, where 1 is the theme alone and 2 the theme with
    // its subthemes. The rows cover the Trash itself, a theme inside it and the closed branch,
    // with plug-ins for text and for the tree.
    QTest::newRow("single on the Trash") << "Trash" << int(Single) << 2 << "plChangeCase";
    QTest::newRow("single on the closed branch") << "Secret" << int(Single) << 2 << "plChangeCase";
    QTest::newRow("sorting the closed branch") << "Secret" << int(Single) << 2 << "plSortChild";
    QTest::newRow("sorting the Trash") << "Trash" << int(Single) << 2 << "plSortChildRev";
    QTest::newRow("a list from the closed branch") << "Secret" << int(Single) << 2 << "plHTMLTextToHTMLList";
    QTest::newRow("a selection in the closed branch") << "Secret" << int(Selection) << 2 << "plChangeCase";
    QTest::newRow("the Trash with its subthemes") << "Trash" << int(Multiple) << 2 << "plChangeCase";
    QTest::newRow("the closed branch alone") << "Secret" << int(Multiple) << 1 << "plSortChild";
    QTest::newRow("single on a deleted theme") << "Deleted a" << int(Single) << 2 << "plChangeCase";
    QTest::newRow("a selection in a deleted theme") << "Deleted a" << int(Selection) << 2 << "plChangeCase";
    QTest::newRow("a deleted theme alone") << "Deleted a" << int(Multiple) << 1 << "plChangeCase";
    // Refused before the plug-in asks for its options.
    QTest::newRow("no options asked") << "Secret" << int(Single) << 2 << "plFormatOldText";
}

void TestPluginRun::protectedThemesAreRefused()
{
    QFETCH(QString, theme);
    QFETCH(int, mode);
    QFETCH(int, range);
    QFETCH(QString, objectName);
    Fixture f;
    FakeRunWindow window(&*f);
    FakeEditor editor(QStringLiteral("shown"));
    // Selects everything, so that a run over the selection cannot end early for want of one: the
    // refusal has to be what stops it.
    editor.selectAll();
    window.editor = &editor;
    // Trash and Secret come from the fixture; other names are searched for in the document.
    window.current = theme == QLatin1String("Trash") ? f.trash
        : theme == QLatin1String("Secret")           ? f.secret
                                                     : DocTest::findByName(*f, theme);
    // Without this check a misspelt name would leave no current theme, and the run would end for
    // another reason than the one tested.
    QVERIFY(window.current);
    // Saved bytes rather than a dump of the tree, so that the comparison covers all that would
    // reach the file.
    const QByteArray before = DataFileTest::savedBytes(*f);
    // Has to exist before the run, because an options dialog would keep runPlugin() from
    // returning.
    ModalWatch modals;
    runPlugin(window, PluginTest::indexOf(qPrintable(objectName)), mode, MultipleSelection(true, true, range), true);
    QCOMPARE(modals.seen, 0);
    // Exactly one box: the theme is refused once, with nothing else reported before or after.
    QCOMPARE(boxTexts(), (QStringList{QStringLiteral("Warning: ") + denied}));
    QCOMPARE(DataFileTest::savedBytes(*f), before);
    QCOMPARE(f->getUndoStepCount(), 0);
    QCOMPARE(editor.edits, 0);
    QVERIFY(window.calls.isEmpty());
}

void TestPluginRun::refusalOfPrepareIsAWarning()
{
    Fixture f;
    FakeRunWindow window(&*f);
    window.current = f.notes;
    const QString before = DocTest::dumpTree(&*f);
    // Two plug-ins that refuse different things: the first a run over several themes, the second a
    // new theme for the result. The texts come out in the order of the runs.
    runPlugin(window, indexOf("plHTMLTextToHTMLList"), Multiple, MultipleSelection(), false);
    runPlugin(window, indexOf("plSortChild"), Single, MultipleSelection(), true);
    QCOMPARE(boxTexts(), (QStringList{"Warning: It don't permit MULTIPLE action",
                                      "Warning: It don't permit to create new theme(s)"}));
    QCOMPARE(DocTest::dumpTree(&*f), before);
    QVERIFY(window.calls.isEmpty());

    // A cancelled options dialog runs nothing and says nothing.
    QTimer::singleShot(0, []() {
        if (auto *dialog = qobject_cast<FormatOldTextDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // Drops the two warnings from above, so that an empty list speaks for the cancelled run alone.
    QmrTest::env().clearRecords();
    runPlugin(window, indexOf("plFormatOldText"), Single, MultipleSelection(), false);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QCOMPARE(DocTest::dumpTree(&*f), before);
}

void TestPluginRun::selection_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursorAfter");

    // "one tWO three": the selection "tWO" made forwards or backwards.
    QTest::newRow("forwards: the cursor after the new text") << 4 << 7 << "one Two three" << 7;
    // Anchor and cursor are swapped, so the same three letters are selected from right to left,
    // and the cursor has to end at 4 instead of 7.
    QTest::newRow("backwards: the cursor before it") << 7 << 4 << "one Two three" << 4;
}

void TestPluginRun::selection()
{
    QFETCH(int, anchor);
    QFETCH(int, cursor);
    QFETCH(QString, text);
    QFETCH(int, cursorAfter);
    Fixture f;
    FakeRunWindow window(&*f);
    FakeEditor editor(QStringLiteral("one tWO three"));
    // The anchor is where the selection began, the cursor where it ended; their order is the
    // direction that the run has to keep.
    editor.select(anchor, cursor);
    window.current = f.alpha;
    window.editor = &editor;
    runPlugin(window, indexOf("plChangeCase"), Selection, MultipleSelection(), false);
    QCOMPARE(editor.content, text);
    QCOMPARE(editor.cursor, cursorAfter);
    // The result of a selection run goes into the editor alone: the theme keeps its stored "aBc"
    // and the window is not called.
    QCOMPARE(textOf(f.alpha), QStringLiteral("aBc"));
    QVERIFY(window.calls.isEmpty());
}

void TestPluginRun::selectionWithNothingToDo()
{
    Fixture f;
    FakeRunWindow window(&*f);
    FakeEditor editor(QStringLiteral("text"));
    window.current = f.alpha;
    window.editor = &editor;
    const QString before = DocTest::dumpTree(&*f);
    // An empty selection, then no editor (the HTML or the table page), then a kind not accepted.
    runPlugin(window, indexOf("plChangeCase"), Selection, MultipleSelection(), true);
    window.editor = nullptr;
    runPlugin(window, indexOf("plChangeCase"), Selection, MultipleSelection(), true);
    window.editor = &editor;
    editor.selectAll();
    // Here the editor has a selection, so it is the rich type of the current theme that ends the
    // run.
    window.current = f.rich;
    runPlugin(window, indexOf("plChangeCase"), Selection, MultipleSelection(), true);
    QCOMPARE(editor.content, QStringLiteral("text"));
    QCOMPARE(DocTest::dumpTree(&*f), before);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestPluginRun::selectionInNewTheme()
{
    Fixture f;
    FakeRunWindow window(&*f);
    FakeEditor editor(QStringLiteral("one tWO three"));
    // Positions 4 to 7 cover "tWO", which becomes "Two" in the new theme while the editor keeps
    // its text.
    editor.select(4, 7);
    window.current = f.alpha;
    window.editor = &editor;
    runPlugin(window, indexOf("plChangeCase"), Selection, MultipleSelection(), true);
    QCOMPARE(editor.content, QStringLiteral("one tWO three"));
    QuillItem *made = f.alpha->firstChild();
    QCOMPARE(DocTest::name(made), QStringLiteral("Invert Case"));
    QCOMPARE(textOf(made), QStringLiteral("Two"));
    QCOMPARE(window.current, made);
    QCOMPARE(window.calls, (QStringList{"current", "modified"}));

    // On a link the new theme goes under its mark: a link holds no themes.
    window.current = f.link;
    runPlugin(window, indexOf("plChangeCase"), Selection, MultipleSelection(), true);
    QVERIFY(!f.link->firstChild());
    QCOMPARE(textOf(f.mark->firstChild()), QStringLiteral("Two"));
    QCOMPARE(DocTest::checkConsistency(&*f), QString());
}

void TestPluginRun::multipleOverABranch()
{
    Fixture f;
    FakeRunWindow window(&*f);
    window.current = f.notes;
    const QString error = DocTest::undoRoundTrip(*f, [&]() {
        // Texts without names in range 2, the current theme with its subthemes at any depth: Grand
        // lies two levels below Notes.
        runPlugin(window, indexOf("plChangeCase"), Multiple, MultipleSelection(false, true, 2), false);
    });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(textOf(f.notes), QStringLiteral("Word ONE\nTWO"));
    QCOMPARE(textOf(f.zeta), QStringLiteral("Zz"));
    QCOMPARE(textOf(f.grand), QStringLiteral("Grand"));
    QCOMPARE(textOf(f.beta), QStringLiteral("BeTa"));
    // Not a plain text; a link's text is its mark's, which lies outside the range.
    QCOMPARE(textOf(f.rich), QStringLiteral("<p>Hello  <b>World</b></p>"));
    QCOMPARE(textOf(f.mark), QStringLiteral("mark text"));
    // Names were not asked for, so "Zeta" keeps its case although its text was changed.
    QCOMPARE(DocTest::name(f.zeta), QStringLiteral("Zeta"));
    // The order counts: the editor's text is stored and an open name edit closed before the themes
    // are worked on, and the window is told of the change and shows the theme afterwards.
    QCOMPARE(window.calls, (QStringList{"store", "closeName", "modified", "show"}));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestPluginRun::multipleNames()
{
    Fixture f;
    FakeRunWindow window(&*f);
    // Two names whose inverted form cannot be stored as it is, one with leading underscores and
    // one with a tab.
    QuillItem *system = PluginTest::appendTextTheme(*f, f.notes, QStringLiteral("__REMINDER"), QString());
    QuillItem *controls = PluginTest::appendTextTheme(*f, f.notes, QStringLiteral("a\tb"), QString());
    window.current = f.notes;
    runPlugin(window, indexOf("plChangeCase"), Multiple, MultipleSelection(true, false, 2), false);
    // The inverted name gets a tilde in front, and in the next one the tab becomes a space.
    QCOMPARE(DocTest::name(system), QStringLiteral("~__reminder"));
    QCOMPARE(DocTest::name(controls), QStringLiteral("A B"));
    // Unlike its text, the name of a link is its own, so it is inverted though the mark lies
    // outside the range. A rich theme's name is plain text and is inverted as well.
    QCOMPARE(DocTest::name(f.link), QStringLiteral("lINK TO MARK"));
    QCOMPARE(DocTest::name(f.rich), QStringLiteral("rICH"));
    QCOMPARE(textOf(f.notes), QStringLiteral("wORD one\ntwo"));
}

void TestPluginRun::multipleBeyondTheUndoHistory_data()
{
    QTest::addColumn<bool>("inNewTheme");
    QTest::addColumn<bool>("inName");
    QTest::addColumn<bool>("inText");
    QTest::newRow("in place") << false << true << true;
    QTest::newRow("in new theme") << true << true << true;
    // Nothing is to be converted here, but copying the branch takes up undo space all the same, so
    // the question has to come.
    QTest::newRow("copies without names or texts") << true << false << false;
}

void TestPluginRun::multipleBeyondTheUndoHistory()
{
    QFETCH(bool, inNewTheme);
    QFETCH(bool, inName);
    QFETCH(bool, inText);
    Fixture f;
    FakeRunWindow window(&*f);
    window.current = f.notes;
    // Leaves one earlier step in the history, which would be lost if the run went ahead without
    // asking.
    f->setThemeName(f.beta, QStringLiteral("Beta 2"));
    QCOMPARE(f->getUndoStepCount(), 1);
    UndoRedo *undo = f->undoRedo();
    // Room for the present steps and 100 more: the earlier step still fits, the step of the run
    // over the branch does not.
    undo->setSizeLimit(undo->undoStack().totalSize() + 100);
    const QString before = DocTest::dumpTree(&*f);

    // No: nothing is stored and the earlier step can still be undone.
    runPlugin(window, indexOf("plChangeCase"), Multiple, MultipleSelection(inName, inText, 2), inNewTheme);
    // No answer was queued for this run, and the question counts as declined.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).title, QStringLiteral("Question"));
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QLatin1String("cannot be undone")));
    QCOMPARE(DocTest::dumpTree(&*f), before);
    QCOMPARE(f->getUndoStepCount(), 1);
    // "closeName" is the last call, so neither "modified" nor "current" followed the declined
    // question.
    QVERIFY(window.calls.endsWith(QStringLiteral("closeName")));

    // Yes: the run goes ahead as asked.
    QmrTest::env().presenter.yesNoAnswers.enqueue(true);
    runPlugin(window, indexOf("plChangeCase"), Multiple, MultipleSelection(inName, inText, 2), inNewTheme);
    // In place, the name of Notes itself is inverted; otherwise the new first child of Notes
    // carries the plug-in's name.
    QCOMPARE(DocTest::name(inNewTheme ? f.notes->firstChild() : f.notes),
             inNewTheme ? QStringLiteral("Invert Case") : QStringLiteral("nOTES"));
    QCOMPARE(DocTest::checkConsistency(&*f), QString());
}

void TestPluginRun::multipleOverAllThemesLeavesProtectedAlone()
{
    Fixture f;
    FakeRunWindow window(&*f);
    // A theme deep inside the tree: range 3 covers the document wherever the current theme lies.
    window.current = f.grand;
    const QByteArray before = DataFileTest::savedBytes(*f);
    const QByteArray protectedBefore = protectedRecords(*f);
    // Guards the comparison below: it would prove nothing if the closed branch or the deleted
    // themes were absent from the records.
    QVERIFY(protectedBefore.contains("<!--SYSTEM=Coded-->"));
    QVERIFY(protectedBefore.contains("Deleted b"));
    runPlugin(window, indexOf("plChangeCase"), Multiple, MultipleSelection(true, true, 3), false);
    QCOMPARE(protectedRecords(*f), protectedBefore);
    QCOMPARE(DocTest::name(f.mark), QStringLiteral("mARK"));
    QCOMPARE(textOf(f.underMark), QStringLiteral("Under"));
    // However many themes are changed, the run is one step, and undoing it restores the file byte
    // for byte.
    QCOMPARE(f->getUndoStepCount(), 1);
    f->undo();
    QCOMPARE(DataFileTest::savedBytes(*f), before);
    QCOMPARE(DocTest::checkConsistency(&*f), QString());
}

void TestPluginRun::multipleInNewTheme()
{
    Fixture f;
    FakeRunWindow window(&*f);
    window.current = f.notes;
    const QString error = DocTest::undoRoundTrip(*f, [&]() {
        runPlugin(window, indexOf("plChangeCase"), Multiple, MultipleSelection(true, true, 2), true);
    });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The new theme is the first child of Notes, the very branch being copied, and yet the copy
    // must not contain it.
    QuillItem *result = f.notes->firstChild();
    QCOMPARE(DocTest::name(result), QStringLiteral("Invert Case"));
    // The new theme has one child, the copy of Notes with its branch below. Names and texts are
    // inverted, except the rich text, which is copied as it is; the link's copy has no text.
    QCOMPARE(BranchTest::shapeWithTexts(result),
             QStringLiteral("nOTES:Word ONE\\nTWO(zETA:Zz,ALPHA:AbC(gRAND:Grand),rICH:<p>Hello  <b>World</b></p>,"
                            "lINK TO MARK,bETA:BeTa)"));
    // Child 2 is the copy of Rich, after those of Zeta and alpha: it keeps its type along with its
    // unchanged text.
    QCOMPARE(f->getThemeType(result->firstChild()->child(2)), int(TextRich));
    // The originals stay as they were, and the copy of the link is an ordinary theme.
    QCOMPARE(textOf(f.notes), QStringLiteral("wORD one\ntwo"));
    QCOMPARE(DocTest::name(f.alpha), QStringLiteral("alpha"));
    QVERIFY(!result->firstChild()->child(3)->isLink());
}

void TestPluginRun::multipleInNewThemeOverAllThemes()
{
    Fixture f;
    FakeRunWindow window(&*f);
    // Answers the password question without a dialog, which would block the test.
    QuillData::setPasswordQuestion([](bool, const QString &, QWidget *) { return QStringLiteral("pw"); });
    QVERIFY(f->openCodedBranch(f.secret));
    // The question is set for the whole class, not for one document, so it is taken back once the
    // branch is open.
    QuillData::setPasswordQuestion(nullptr);
    // The state the test needs: the branch still counts as encrypted, but its content is now
    // readable and could be copied by mistake.
    QVERIFY(f->isCoded(f.secret) && !f->isCodedText(f.secret));
    window.current = f.mark;
    const QString before = DocTest::dumpTree(&*f);
    runPlugin(window, indexOf("plChangeCase"), Multiple, MultipleSelection(true, false, 3), true);
    // Range 3 puts the result first under the root, not under the current theme.
    QuillItem *result = f->root()->firstChild();
    QCOMPARE(DocTest::name(result), QStringLiteral("Invert Case"));
    // Neither the Trash nor the opened encrypted branch is copied into the clear.
    QCOMPARE(DocTest::shape(result),
             QStringLiteral("/(nOTES(zETA,ALPHA(gRAND),rICH,lINK TO MARK,bETA),mARK(uNDER MARK))"));
    f->undo();
    QCOMPARE(DocTest::dumpTree(&*f), before);
}

void TestPluginRun::multipleOnlyTheTheme()
{
    Fixture f;
    FakeRunWindow window(&*f);
    window.current = f.link;
    // Range 1 on a link: both name and text are changed on the mark, while the theme below the
    // mark and the link's own name stay as they were.
    runPlugin(window, indexOf("plChangeCase"), Multiple, MultipleSelection(true, true, 1), false);
    // The start is the link's mark, alone.
    QCOMPARE(DocTest::name(f.mark), QStringLiteral("mARK"));
    QCOMPARE(textOf(f.mark), QStringLiteral("MARK TEXT"));
    QCOMPARE(textOf(f.underMark), QStringLiteral("uNDER"));
    QCOMPARE(DocTest::name(f.link), QStringLiteral("Link to mark"));
}

void TestPluginRun::multipleWithoutCurrentTheme()
{
    Fixture f;
    FakeRunWindow window(&*f);
    const QString before = DocTest::dumpTree(&*f);
    // Range 2 starts from the current theme, so without one there is nothing to do.
    runPlugin(window, indexOf("plChangeCase"), Multiple, MultipleSelection(false, true, 2), false);
    QCOMPARE(DocTest::dumpTree(&*f), before);
    // All themes need no start of their own.
    runPlugin(window, indexOf("plChangeCase"), Multiple, MultipleSelection(false, true, 3), false);
    QCOMPARE(textOf(f.beta), QStringLiteral("BeTa"));
    // Covers both runs, the one that ended early as well.
    QCOMPARE(window.lockDepth, 0);
}

void TestPluginRun::multipleTreePluginOverAllThemes()
{
    Fixture f;
    FakeRunWindow window(&*f);
    // Gives Mark a second child, so that the order there can be checked as well: descending,
    // "Under" before "An".
    PluginTest::appendTextTheme(*f, f.mark, QStringLiteral("An under mark"), QString());
    window.current = f.notes;
    const QByteArray protectedBefore = protectedRecords(*f);
    const QString error = DocTest::undoRoundTrip(*f, [&]() {
        // Neither names nor texts are asked for, and the plug-in still runs, because it works on
        // the order of the children.
        runPlugin(window, indexOf("plSortChildRev"), Multiple, MultipleSelection(false, false, 3), false);
    });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The Trash keeps "Deleted a" before "Deleted b"; a descending sort would have swapped them.
    QCOMPARE(DocTest::shape(f->root()),
             QStringLiteral("Trash(Deleted a,Deleted b),Secret,Notes(Zeta,Rich,Link to mark,Beta,alpha(Grand)),"
                            "Mark(Under mark,An under mark)"));
    QCOMPARE(protectedRecords(*f), protectedBefore);
}

void TestPluginRun::parseAndDoReadsTheDialog()
{
    Fixture f;
    FakeRunWindow window(&*f);
    window.current = f.notes;
    // The dialog is never shown: plParseAndDo() reads the chosen plug-in, the mode, the range and
    // the new theme box from its widgets.
    PluginsDialog dialog(nullptr, nullptr);
    dialog.multipleButton()->setChecked(true);
    dialog.rangeWidget()->setState(MultipleSelection(true, false, 1));
    dialog.newThemeBox()->setChecked(false);
    dialog.selectAction(indexOf("plChangeCase"));
    plParseAndDo(window, dialog);
    // Names without texts in range 1: the name of Notes changes, its text and the subtheme Zeta do
    // not.
    QCOMPARE(DocTest::name(f.notes), QStringLiteral("nOTES"));
    QCOMPARE(textOf(f.notes), QStringLiteral("wORD one\ntwo"));
    QCOMPARE(DocTest::name(f.zeta), QStringLiteral("Zeta"));

    // Another kind of run takes the default range, not the widget's.
    dialog.singleButton()->setChecked(true);
    plParseAndDo(window, dialog);
    QCOMPARE(textOf(f.notes), QStringLiteral("Word ONE\nTWO"));
    QCOMPARE(DocTest::name(f.notes), QStringLiteral("nOTES"));
}

QMR_TEST_MAIN(TestPluginRun)
#include "tst_pluginrun.moc"
