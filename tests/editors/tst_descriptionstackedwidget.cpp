/*
 * Drives a stack of editor pages inside a whole test window and checks that a theme's text lands
 * on the right page and that edits outlive whatever replaces them. Each test builds its own
 * fixture, selects a theme by its name, edits through the page shown and reads the text back from
 * the page or from the document. Two routes replace a text: selecting another theme stores the old
 * one first, while calling setText directly skips the storing and leaves only the rescue to the
 * clipboard. The recorded message boxes and the clipboard, both reset by the fixture, tell which
 * route was taken.
 */
#include "stacktestwindow.h"

#include "editortesthelpers.h"

#include "correctedrichtextedit.h"
#include "correctedtextedit.h"
#include "textbrowser.h"
#include "texteditwrapper.h"
#include "tabletableobject.h"

#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>

namespace {

// Compared with the end of the recorded box, so whatever the record puts before the message does
// not matter, but the trailing space does.
const char lostDataText[] = "You lose data!!! This data from the editor of text will be send to clipboard. ";

// A main window with a theme of every kind, the plain one shown.
struct Fixture
{
    // The themes are added before the start because the tests find them by name. The records are
    // cleared and the clipboard is set last, after the first selection, so a box or a clipboard
    // text seen later comes from the test itself. "before" is the mark that nothing was rescued.
    Fixture()
    {
        StackTest::registerKeyActions();
        TreeTest::pinLook();
        w.add(w.doc.root(), "Plain", "plain text");
        w.add(w.doc.root(), "Rich", "<p>rich text</p>", TextRich);
        w.add(w.doc.root(), "Html", "<b>html text</b>", TextHtml);
        w.add(w.doc.root(), "Words", "no tags here", TextHtml);
        w.add(w.doc.root(), "Table", "a\tb\tc\nd\te\tf", TextTable);
        // 7 serves as a kind that no page claims; pageOfTheKind expects the plain page for it.
        w.add(w.doc.root(), "Other", "other kind", 7);
        w.add(w.doc.root(), "Next", "the next theme");
        w.start();
        w.select(w.find("Plain"));
        QmrTest::env().clearRecords();
        QGuiApplication::clipboard()->setText("before");
    }

    DescriptionStackedWidget *stack() const { return w.stack; }

    // Types at the end of the text of the page shown, as the user does.
    void typeAtEnd(const QString &typed)
    {
        // The wrapper is null on the browser and table pages. The cursor is moved first because
        // key clicks insert wherever it stands. On the browser page neither branch applies and
        // nothing is typed.
        if (TextEditWrapper *wrapper = stack()->currentTextEditWrapper()) {
            QTextCursor cursor = wrapper->textCursor();
            cursor.movePosition(QTextCursor::End);
            wrapper->setTextCursor(cursor);
            QTest::keyClicks(wrapper->textEdit(), typed);
        } else if (stack()->isTableAsRowShown()) {
            // A line added to the table counts as an edit of it.
            stack()->forcedAppendPlainText(typed);
        }
    }

    QString editorText() const
    {
        QString text;
        if (!stack()->getEditorText(text) && !stack()->getBrowserText(text))
            return QStringLiteral("<none>");
        return text;
    }

    // Reads the document and not the page, so a test can tell a stored edit from one that is still
    // only on the screen.
    QString storedText(const QString &theme) { return w.doc.getDescription(w.find(theme), false); }

    StackTest::StackWindow w;
};

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which runs once for each
// row with a new fixture, so no row sees the edits of another.
class TestDescriptionStackedWidget : public QObject
{
    Q_OBJECT

private slots:
    void pageOfTheKind_data();
    void pageOfTheKind();
    void themeShownOnAPageOfAnotherKind();
    void changeOfThemeLosesNothing_data();
    void changeOfThemeLosesNothing();
    void replacingChangedTextRescuesIt_data();
    void replacingChangedTextRescuesIt();
    void unknownPageCodeOnlyRescues();
    void browserHandsAppendedLinesOn();
    void positions_data();
    void positions();
    void blockedStackReportsNothing();
    void scrollPercent();
    void typingWhileALongTextWaits();
    void selectFoundText_data();
    void selectFoundText();
    void undoOnlyWhileTheEditorHasTheFocus();
    void externalEditorOnThePlainPage();
};

void TestDescriptionStackedWidget::pageOfTheKind_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");   // what the page gives back

    QTest::newRow("plain") << "Plain" << int(BoxPlain) << "plain text";
    QTest::newRow("rich in the rich editor, code 3") << "Rich" << int(BoxRich) << "rich text";
    // The browser page gives back its source with the tags, while the widget itself shows the text
    // without them; the test checks both.
    QTest::newRow("HTML in the browser, code 2") << "Html" << int(BoxBrowser) << "<b>html text</b>";
    QTest::newRow("HTML without tags shown as paragraphs") << "Words" << int(BoxBrowser) << "no tags here";
    QTest::newRow("table") << "Table" << int(BoxTable) << "a\tb\tc\nd\te\tf";
    QTest::newRow("an unknown kind is plain") << "Other" << int(BoxPlain) << "other kind";
}

void TestDescriptionStackedWidget::pageOfTheKind()
{
    QFETCH(QString, theme);
    QFETCH(int, box);
    QFETCH(QString, text);
    Fixture f;
    QVERIFY(f.w.select(f.w.find(theme)));
    QCOMPARE(f.stack()->currentDescriptionBox(), box);
    // The codes of the pages start at 1 and the indexes of the stack at 0, so the browser, code 2,
    // is at index 1. A page inserted or moved in the stack breaks this relation.
    QCOMPARE(f.stack()->currentIndex(), box - 1);
    const QString shown = f.editorText();
    // Only containment is asked, so a page may return markup round the text as long as the
    // expected part is unbroken.
    QVERIFY2(shown.contains(text), qPrintable(shown));
    if (box == BoxBrowser) {
        // The browser shows what it was given as HTML; a text without tags becomes paragraphs.
        QVERIFY(f.stack()->textBrowser()->toPlainText().contains(theme == "Words" ? "no tags here" : "html text"));
        QVERIFY(!f.stack()->currentTextEditWrapper());
    }
    // Only the menu of the page shown can be chosen.
    QCOMPARE(f.stack()->plainTextEditWrapper()->editor()->menu()->isEnabled(), box == BoxPlain);
    QCOMPARE(f.stack()->richTextEditWrapper()->editor()->menu()->isEnabled(), box == BoxRich);
    QCOMPARE(f.stack()->tableObject()->table()->menu()->isEnabled(), box == BoxTable);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestDescriptionStackedWidget::themeShownOnAPageOfAnotherKind()
{
    // A theme that never was a table has no stored layout yet.
    Fixture f;
    // Shows the theme on a page chosen by the caller instead of the one for its kind, without a
    // change of selection. The text has no tabs or line feeds and must come back from the table
    // exactly as it went in.
    f.stack()->setDescriptionText(f.w.find("Next"), BoxTable);
    QCOMPARE(f.stack()->currentDescriptionBox(), int(BoxTable));
    QCOMPARE(f.editorText(), QString("the next theme"));
    // Leaving the table page unedited must not count as a change, hence no box at the end. The
    // plain page then shows the same tabs and line feeds that separate the cells and rows.
    f.stack()->setDescriptionText(f.w.find("Table"), BoxPlain);
    QCOMPARE(f.editorText(), QString("a\tb\tc\nd\te\tf"));
    QVERIFY2(QmrTest::env().presenter.boxes.isEmpty(), qPrintable(EditorTest::shownBoxes().join('\n')));
}

void TestDescriptionStackedWidget::changeOfThemeLosesNothing_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("typed");

    QTest::newRow("plain") << "Plain" << " typed";
    QTest::newRow("rich") << "Rich" << " typed";
    // One more row of three cells, matching the width of the table in the fixture.
    QTest::newRow("table") << "Table" << "x\ty\tz";
}

void TestDescriptionStackedWidget::changeOfThemeLosesNothing()
{
    QFETCH(QString, theme);
    QFETCH(QString, typed);
    Fixture f;
    QVERIFY(f.w.select(f.w.find(theme)));
    f.typeAtEnd(typed);
    // Taken from the page instead of being written out, because the rich page may add markup. The
    // same string is then expected from the document and again from the page after the return.
    const QString edited = f.editorText();
    QVERIFY(edited.contains(typed));
    QVERIFY(f.stack()->isModified());

    QVERIFY(f.w.select(f.w.find("Next")));
    QCOMPARE(f.editorText(), QString("the next theme"));
    // The text was stored before it was replaced: no rescue was needed.
    QCOMPARE(f.storedText(theme), edited);
    QVERIFY2(QmrTest::env().presenter.boxes.isEmpty(), qPrintable(EditorTest::shownBoxes().join('\n')));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));

    QVERIFY(f.w.select(f.w.find(theme)));
    QCOMPARE(f.editorText(), edited);
    // Loading a text must not mark the page as changed, or the next change of theme would treat an
    // untouched text as an edit.
    QVERIFY(!f.stack()->isModified());
}

void TestDescriptionStackedWidget::replacingChangedTextRescuesIt_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("newBox");

    QTest::newRow("plain edited, plain next") << "Plain" << true << int(BoxPlain);
    QTest::newRow("plain edited, rich next") << "Plain" << true << int(BoxRich);
    QTest::newRow("rich edited, browser next") << "Rich" << true << int(BoxBrowser);
    QTest::newRow("table edited, plain next") << "Table" << true << int(BoxPlain);
    QTest::newRow("plain untouched") << "Plain" << false << int(BoxPlain);
    // The untouched rows guard the other side: replacing a text that nobody changed must show no
    // box and leave the clipboard alone.
    QTest::newRow("table untouched") << "Table" << false << int(BoxRich);
}

void TestDescriptionStackedWidget::replacingChangedTextRescuesIt()
{
    QFETCH(QString, theme);
    QFETCH(bool, edit);
    QFETCH(int, newBox);
    Fixture f;
    QVERIFY(f.w.select(f.w.find(theme)));
    if (edit)
        f.typeAtEnd(theme == "Table" ? "g\th\ti" : " lost?");
    // Read before the replacement, as the page no longer holds it afterwards.
    const QString old = f.editorText();

    // A caller that forgot to store: the stack's safety net.
    f.stack()->setText("<p>new text</p>", newBox, true);
    QCOMPARE(f.stack()->currentDescriptionBox(), newBox);
    QVERIFY(f.editorText().contains("new text"));
    if (edit) {
        // Exactly one box: a rescue made both when the text is replaced and when the page is
        // switched would show two.
        QCOMPARE(EditorTest::shownBoxes().size(), 1);
        QVERIFY(EditorTest::shownBoxes().first().endsWith(QString::fromLatin1(lostDataText)));
        QCOMPARE(QGuiApplication::clipboard()->text(), old);
    } else {
        QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
    }
}

void TestDescriptionStackedWidget::unknownPageCodeOnlyRescues()
{
    Fixture f;
    f.typeAtEnd(" kept");
    // No page answers to code 5. The changed text is still copied to the clipboard, but the page
    // and its text stay, so here the rescue is a copy and not a replacement.
    f.stack()->setText("never shown", 5, true);
    QCOMPARE(f.stack()->currentDescriptionBox(), int(BoxPlain));
    QCOMPARE(f.editorText(), QString("plain text kept"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("plain text kept"));
    QCOMPARE(EditorTest::shownBoxes().size(), 1);
}

void TestDescriptionStackedWidget::browserHandsAppendedLinesOn()
{
    Fixture f;
    QVERIFY(f.w.select(f.w.find("Html")));
    // Connected after the selection, so that only the appended line is counted.
    QSignalSpy handedOn(f.stack(), &DescriptionStackedWidget::appendTextToSource);
    const QString before = f.stack()->textBrowser()->toPlainText();
    f.stack()->forcedAppendPlainText("09:05");
    QCOMPARE(handedOn.count(), 1);
    QCOMPARE(handedOn.first().first().toString(), QString("09:05"));
    // The browser does not add the line itself; it only passes it on through the signal.
    QCOMPARE(f.stack()->textBrowser()->toPlainText(), before);

    // The other pages take the line themselves.
    QVERIFY(f.w.select(f.w.find("Plain")));
    f.stack()->forcedAppendPlainText("09:06");
    QCOMPARE(handedOn.count(), 1);
    // The line starts a paragraph of its own: a line feed is put between the old text and the new
    // line.
    QCOMPARE(f.editorText(), QString("plain text\n09:06"));
}

void TestDescriptionStackedWidget::positions_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    // Twelve lines "line 0" ... "line 11", seven characters each with the line feed.
    QTest::newRow("plain, start") << "Plain" << 0 << 0 << 0;
    QTest::newRow("plain, line 10") << "Plain" << 10 * 7 + 3 << 10 << 3;
    QTest::newRow("rich, line 4") << "Rich" << 4 * 7 + 5 << 4 << 5;
    // In the table the position counts cells and not characters: with three columns, 4 = 1 * 3 + 1
    // is row 1, column 1, and 5 is the last cell. The browser reports 0 and 0 for any position
    // given here.
    QTest::newRow("table, second row") << "Table" << 4 << 1 << 1;
    QTest::newRow("table, last cell") << "Table" << 5 << 1 << 2;
    QTest::newRow("browser") << "Html" << 5 << 0 << 0;
}

void TestDescriptionStackedWidget::positions()
{
    QFETCH(QString, theme);
    QFETCH(int, position);
    QFETCH(int, line);
    QFETCH(int, column);
    Fixture f;
    // Changed while another theme is shown, so that the shown text is not stored over them.
    QVERIFY(f.w.select(f.w.find("Next")));
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("line %1").arg(i, 2, 10, QLatin1Char('0')).left(6);
    if (theme == "Plain")
        f.w.find("Plain")->setTextUR(QuillItem::colText, lines.join('\n'));
    else if (theme == "Rich")
        f.w.find("Rich")->setTextUR(QuillItem::colText, "<p>" + lines.join("</p><p>") + "</p>");
    QVERIFY(f.w.select(f.w.find(theme)));
    f.stack()->setCursorPosition(position);
    QCOMPARE(f.stack()->cursorLine(), line);
    QCOMPARE(f.stack()->cursorColumn(), column);
}

void TestDescriptionStackedWidget::blockedStackReportsNothing()
{
    Fixture f;
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("line %1").arg(i);
    f.stack()->setText(lines.join('\n'), BoxPlain, true);
    f.stack()->setCursorPosition(lines.mid(0, 10).join('\n').size() + 3);
    f.stack()->setScrollPosition(20);
    f.typeAtEnd("!");
    QCOMPARE(f.stack()->cursorLine(), 99);
    QVERIFY(f.stack()->isModified());
    QVERIFY(f.stack()->isTextChanged(f.w.find("Plain")));

    f.stack()->setBlocked(true);
    QCOMPARE(f.stack()->cursorLine(), 0);
    QCOMPARE(f.stack()->cursorColumn(), 0);
    QCOMPARE(f.stack()->scrollPercent(), 0);
    QCOMPARE(f.stack()->scrollPosition(), 0);
    QVERIFY(!f.stack()->isModified());
    QVERIFY(!f.stack()->isTextChanged(f.w.find("Plain")));
    // Nothing is cleared meanwhile.
    f.stack()->clearModified();
    f.stack()->setBlocked(false);
    // The block hides the state without resetting it: the edit and the cursor line are reported
    // again, although clearModified was called in between.
    QVERIFY(f.stack()->isModified());
    QCOMPARE(f.stack()->cursorLine(), 99);
}

void TestDescriptionStackedWidget::scrollPercent()
{
    Fixture f;
    // A text that fits into the view counts as wholly seen.
    QCOMPARE(f.stack()->scrollPercent(), 100);

    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("line %1").arg(i);
    f.stack()->setText(lines.join('\n'), BoxPlain, true);
    // Lets the pending layout happen, so that the range of the scroll bar belongs to the new text.
    QApplication::processEvents();
    auto *editor = qobject_cast<QPlainTextEdit *>(f.stack()->currentEditorWidget());
    QVERIFY(editor);
    QScrollBar *bar = editor->verticalScrollBar();
    bar->setValue(bar->minimum());
    // At the top the share shown is about the lines in the view out of the hundred.
    const int visible = editor->cursorForPosition(QPoint(1, editor->viewport()->height() - 1)).blockNumber() + 1;
    // A view that holds almost nothing or almost everything would make the comparison say little.
    QVERIFY2(visible > 5 && visible < 90, qPrintable(QString::number(visible)));
    QVERIFY2(qAbs(f.stack()->scrollPercent() - visible) <= 2,
             qPrintable(QStringLiteral("%1 for %2 lines").arg(f.stack()->scrollPercent()).arg(visible)));
    bar->setValue(bar->maximum());
    QCOMPARE(f.stack()->scrollPercent(), 100);
    // A scroll position given back comes back.
    bar->setValue(30);
    const int kept = f.stack()->scrollPosition();
    // A scroll bar clamps values to its range, so this also proves that the range reaches 30. The
    // bar is moved away before the position is given back, or the last check would pass without
    // any work.
    QCOMPARE(kept, 30);
    bar->setValue(0);
    f.stack()->setScrollPosition(kept);
    QCOMPARE(bar->value(), 30);
}

void TestDescriptionStackedWidget::typingWhileALongTextWaits()
{
    Fixture f;
    // Keeps the text waiting for the whole test, so that only the key press can bring it in.
    f.stack()->plainTextEditWrapper()->setWaitingTime(60000);
    const QString longText(5000, QLatin1Char('w'));
    // The false lets the text wait; the tests that pass true find it on the page at once.
    f.stack()->setText(longText, BoxPlain, false);
    TextEditWrapper *wrapper = f.stack()->currentTextEditWrapper();
    QVERIFY(wrapper && wrapper->isWaitingText());
    QCOMPARE(f.stack()->cursorLine(), 0);
    // The text is already reported while it waits, so a caller that reads the page now does not
    // take it for empty.
    QCOMPARE(f.editorText(), longText);
    // A key typed meanwhile is not typed into an empty page that the waiting text then replaces.
    QTest::keyClicks(wrapper->textEdit(), "x");
    const QString after = f.editorText();
    QVERIFY(after.contains(longText));
    // 5001 characters with the long text unbroken: the key was neither lost nor typed twice, and
    // it stands before or after the text.
    QCOMPARE(after.size(), longText.size() + 1);
    QVERIFY(!wrapper->isWaitingText());
}

void TestDescriptionStackedWidget::selectFoundText_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("selected");   // the selection, or the current cell of the table

    // An empty text means the range is selected as given: in "plain text" position 6 with length 4
    // is "text".
    QTest::newRow("plain, by range") << "Plain" << "" << 6 << 4 << 1 << true << "text";
    // 8 + 10 goes past the ten characters. The selection stops at the end, giving "xt", and the
    // result is false although something is selected.
    QTest::newRow("plain, past the end") << "Plain" << "" << 8 << 10 << 1 << false << "xt";
    QTest::newRow("rich, the first") << "Rich" << "text" << 0 << 0 << 1 << true << "text";
    // With a text given, the count says which occurrence is wanted, and zero asks for none and
    // selects nothing.
    QTest::newRow("rich, none asked") << "Rich" << "text" << 0 << 0 << 0 << false << "";
    // The first is marked on the way.
    QTest::newRow("rich, a second that is not there") << "Rich" << "text" << 0 << 0 << 2 << false << "text";
    QTest::newRow("browser") << "Html" << "html" << 0 << 0 << 1 << true << "html";
    // Here the position counts characters of the whole text, tabs and line feeds included: in
    // "a\tb\tc\nd\te\tf" the "e" is at 8. setCursorPosition counts cells instead.
    QTest::newRow("table, the cell of the range") << "Table" << "" << 8 << 1 << 1 << true << "e";
}

void TestDescriptionStackedWidget::selectFoundText()
{
    QFETCH(QString, theme);
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, length);
    QFETCH(int, count);
    QFETCH(bool, found);
    QFETCH(QString, selected);
    Fixture f;
    QVERIFY(f.w.select(f.w.find(theme)));
    // The result and the selection are checked apart, because a failed search may still leave a
    // selection.
    QCOMPARE(f.stack()->selectFoundText(position, length, count, 0, text), found);
    if (TextEditWrapper *wrapper = f.stack()->currentTextEditWrapper()) {
        QCOMPARE(wrapper->selectedText(), selected);
    } else if (Table *table = f.stack()->currentTable()) {
        QVERIFY(table->currentItem());
        QCOMPARE(table->currentItem()->text(), selected);
    } else {
        QCOMPARE(f.stack()->textBrowser()->textCursor().selectedText(), selected);
    }
}

void TestDescriptionStackedWidget::undoOnlyWhileTheEditorHasTheFocus()
{
    Fixture f;
    QApplication::setActiveWindow(&f.w);
    // A widget has the keyboard focus only in the active window, so the focus checks below depend
    // on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    TextEditWrapper *wrapper = f.stack()->currentTextEditWrapper();
    f.stack()->focusCurrentEditor();
    QVERIFY(wrapper->textEdit()->hasFocus());
    f.typeAtEnd("!");
    QCOMPARE(f.editorText(), QString("plain text!"));

    f.w.view->setFocus();
    QVERIFY(f.w.view->hasFocus());
    // With the focus in another widget the command must leave the text alone, even though there is
    // an edit to undo.
    f.stack()->undo();
    QCOMPARE(f.editorText(), QString("plain text!"));

    // Focus given to the stack itself must reach the editor inside, otherwise undo would stay
    // without effect.
    f.stack()->setFocus();
    QVERIFY(wrapper->textEdit()->hasFocus());
    f.stack()->undo();
    QCOMPARE(f.editorText(), QString("plain text"));
    f.stack()->redo();
    QCOMPARE(f.editorText(), QString("plain text!"));
}

void TestDescriptionStackedWidget::externalEditorOnThePlainPage()
{
    Fixture f;
    QTemporaryDir dir;
    const QString script = dir.filePath("editor");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The loop leaves the last argument in f, so the script appends to the file named last,
    // whatever options stand before it. printf adds no line feed, which would otherwise show in
    // the compared text.
    file.write("#!/bin/sh\nfor f; do :; done\nprintf ' edited' >> \"$f\"\n");
    // Closed before it is run: the buffered text has to be on the disk, and some systems refuse to
    // execute a file that is still open for writing.
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    f.w.settings.setSValue(sidDescriptionExternalEditorPath, script);
    CorrectedTextEdit *plain = f.stack()->plainTextEditWrapper()->editor();

    // Another page shown: the command is not the plain editor's to run.
    QVERIFY(f.w.select(f.w.find("Rich")));
    f.stack()->editTextByExternalEditor();
    QVERIFY(!plain->isExternalEditing());

    QVERIFY(f.w.select(f.w.find("Plain")));
    // Created before the start, so that the signal cannot be missed.
    QSignalSpy done(plain, &CorrectedTextEdit::externalEditingFinished);
    f.stack()->editTextByExternalEditor();
    // The call returns while the external editor still runs; the wait below turns the event loop
    // until the text is back, for at most 30 seconds.
    QVERIFY(plain->isExternalEditing());
    QVERIFY(done.wait(30000));
    QCOMPARE(f.editorText(), QString("plain text edited"));
    // The text that came back is an edit like any other: the next theme does not lose it.
    QVERIFY(f.w.select(f.w.find("Next")));
    QCOMPARE(f.storedText("Plain"), QString("plain text edited"));
    QVERIFY2(QmrTest::env().presenter.boxes.isEmpty(), qPrintable(EditorTest::shownBoxes().join('\n')));
}

QMR_TEST_MAIN(TestDescriptionStackedWidget)
#include "tst_descriptionstackedwidget.moc"
