/*
 * Checks a log window that holds back lines appended while it is hidden and puts them into its
 * text view when it is shown. The tests create their own LogDialog, and those about content append
 * messages with mode 0 (rich or plain by look), 1 (rich) or 2 (plain) and read text, block numbers
 * and colours back from the edit box. Appending before show takes the waiting path, appending
 * after it the direct one, and both must give the same view. Clicks and keys go to the real
 * widgets, and signal spies catch the answers. The registered key actions and the URL catcher are
 * shared by the tests.
 */
#include "qmrtest.h"

#include "keyaction.h"
#include "logdialog.h"
#include "richtexteditbase.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QColor cyan = QColor(Qt::cyan);

// Numbers count from 0, as LogDialog::lineNumber does. A number past the end gives an invalid
// block, not a null pointer.
QTextBlock blockAt(LogDialog &log, int number)
{
    return log.editBox()->document()->findBlockByNumber(number);
}

// The background of the text of a line (the character after its start).
QColor lineBackground(LogDialog &log, int number)
{
    QTextCursor cursor(blockAt(log, number));
    // A cursor's charFormat is that of the character before it, so at the very start of a block it
    // would not speak for the line's text. An empty line has no such character, so this helper is
    // for lines with text.
    cursor.movePosition(QTextCursor::NextCharacter);
    const QBrush brush = cursor.charFormat().background();
    // A brush without a style still reports black as its colour. The invalid QColor keeps "no
    // background" apart from a black one, and tests compare against it.
    return brush.style() == Qt::NoBrush ? QColor() : brush.color();
}

// A point of the viewport on the given character of a line.
QPoint pointOnLine(LogDialog &log, int number, int character = 1)
{
    QTextCursor cursor(blockAt(log, number));
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, character);
    // cursorRect is in viewport coordinates, which is why the mouse events made from this point go
    // to the viewport and not to the edit box.
    return log.editBox()->cursorRect(cursor).center();
}

// Press and release share one point, computed before the press, so the pair is a plain click and
// no drag.
void middleClick(LogDialog &log, int line, int character, Qt::KeyboardModifiers modifiers)
{
    QWidget *viewport = log.editBox()->viewport();
    const QPoint point = pointOnLine(log, line, character);
    QTest::mousePress(viewport, Qt::MiddleButton, modifiers, point);
    QTest::mouseRelease(viewport, Qt::MiddleButton, modifiers, point);
}

// Shortcuts such as Alt+N are matched only in the active window, so tests that send keys need this
// and not just an exposed window.
void showAndActivate(LogDialog &log)
{
    log.show();
    log.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&log));
    log.editBox()->setFocus();
}

// Selects from the start of the anchor line to one character into the other line. The extra
// character keeps the selection from being empty when both numbers are the same, as with 3 and 3.
// With 5 and 2 the selection runs upwards, its position before its anchor.
void selectBlocks(LogDialog &log, int anchorBlock, int positionBlock)
{
    QTextCursor cursor = log.editBox()->textCursor();
    cursor.setPosition(blockAt(log, anchorBlock).position());
    cursor.setPosition(blockAt(log, positionBlock).position() + 1, QTextCursor::KeepAnchor);
    log.editBox()->setTextCursor(cursor);
}

void appendLines(LogDialog &log, int count)
{
    for (int i = 0; i < count; ++i)
        log.appendMessage(QStringLiteral("line %1").arg(i), 2);
}

} // namespace

class TestLogDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void construction_data();
    void construction();
    void buttonsShowTheirKeys();
    void hiddenAppendsWait();
    void shownAppendGoesStraightIn();
    void lineKinds_data();
    void lineKinds();
    void emptyLines_data();
    void emptyLines();
    void plainLinesKeepTheirBlanks_data();
    void plainLinesKeepTheirBlanks();
    void shownAppendsGrowTheViewAsOneFlushWould_data();
    void shownAppendsGrowTheViewAsOneFlushWould();
    void lineNumberOfTheLastLine();
    void lineNumberOfWaitingLines_data();
    void lineNumberOfWaitingLines();
    void markingComesOffOnHide_data();
    void markingComesOffOnHide();
    void middleButtonUnmarks();
    void middleButtonLeavesOthers_data();
    void middleButtonLeavesOthers();
    void noteSelection_data();
    void noteSelection();
    void goToLine();
    void doubleClickOpensLink();
    void doubleClickWithoutNavigation();
    void clearKeepsPendingLines();
    void wrapButtonFollowsTheView();
    void userButtonAndCommand();
    void popupFlushes();
    void hideAndMoveSignals();

private:
    // The smb scheme is listed too, so that a share link that did get opened would show up in
    // opened instead of going unseen.
    QmrTest::UrlCatcher m_catcher{{"http", "https", "ftp", "mailto", "file", "smb"}};
};

// Runs once before the first test. The dialogs take their shortcuts and the keys in their tooltips
// from these actions, so they must exist before a dialog is made.
void TestLogDialog::initTestCase()
{
    registerAllKeyActions();
}

// Qt Test calls this after every data row as well. Without it a link opened in
// doubleClickOpensLink would still be in the list when doubleClickWithoutNavigation expects it to
// be empty.
void TestLogDialog::cleanup()
{
    m_catcher.opened.clear();
}

void TestLogDialog::construction_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("userText");
    QTest::addColumn<QSize>("size");

    QTest::newRow("default size, no user button") << -1 << -1 << "" << QSize(460, 312);
    // One negative side is enough to drop the other as well: 300 by -5 gives 460 by 312, not 300
    // by 312.
    QTest::newRow("one negative side") << 300 << -5 << "" << QSize(460, 312);
    QTest::newRow("given size, user button") << 500 << 400 << "Today tasks" << QSize(500, 400);
}

void TestLogDialog::construction()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, userText);

    LogDialog log(QStringLiteral("Reminder messages"), nullptr, userText, width, height, QStringLiteral("start"));
    QTEST(log.size(), "size");
    QCOMPARE(log.windowTitle(), QStringLiteral("Reminder messages"));
    QVERIFY(!log.isModal());
    QVERIFY(log.windowFlags() & Qt::Window);
    // isHidden and not isVisible: no child of a window that was never shown is visible, while
    // isHidden tells whether the button itself was hidden.
    QCOMPARE(log.userButton()->isHidden(), userText.isEmpty());
    QCOMPARE(log.userButton()->text(), userText);
    QCOMPARE(log.editBox()->objectName(), QStringLiteral("editBox"));
    QVERIFY(log.editBox()->isReadOnly());
    QVERIFY(log.editBox()->isLineWrapped());
    QVERIFY(log.editBox()->noLinkOnDoubleClick());
    QCOMPARE(log.editBox()->toPlainText(), QStringLiteral("start"));
    QCOMPARE(log.clearButton()->text(), QStringLiteral("Clear"));
    QCOMPARE(log.wrapButton()->text(), QStringLiteral("Unwrap"));
    QCOMPARE(log.goToButton()->text(), QStringLiteral("Go to"));
    QCOMPARE(log.noteButton()->text(), QStringLiteral("Note selection"));
    QCOMPARE(log.pendingCount(), 0);
    QVERIFY(!log.markNewLines());
}

// A tooltip is rich text, so the angle brackets round the key are escaped. Its wording may be
// longer than the button's: "Note selection" is explained as "Note themes by selected lines".
void TestLogDialog::buttonsShowTheirKeys()
{
    LogDialog log(QStringLiteral("Log"), nullptr, QStringLiteral("Today tasks"), -1, -1, QString());
    QCOMPARE(log.clearButton()->toolTip(), QStringLiteral("Clear<br> <b>&lt;Alt+C&gt;</b>"));
    QCOMPARE(log.noteButton()->toolTip(), QStringLiteral("Note themes by selected lines<br> <b>&lt;Alt+N&gt;</b>"));
    QCOMPARE(log.goToButton()->toolTip(), QStringLiteral("Go to cursor<br> <b>&lt;Alt+G&gt;</b>"));
    QCOMPARE(log.userButton()->toolTip(), QStringLiteral("Today tasks<br> <b>&lt;Alt+Z&gt;</b>"));
    QCOMPARE(log.wrapButton()->toolTip(), QStringLiteral("Unwrap<br> <b>&lt;F10&gt;</b>"));
}

void TestLogDialog::hiddenAppendsWait()
{
    LogDialog log(QStringLiteral("Log"), nullptr, QString(), -1, -1, QString());
    // setText reaches the view at once even while the dialog is hidden; only appended messages
    // wait, and they go below this text.
    log.setText(QStringLiteral("earlier"), true);
    log.appendMessage(QStringLiteral("one"), 0);
    log.appendMessage(QStringLiteral("two"), 0);
    log.appendMessage(QStringLiteral("three"), 0);
    QCOMPARE(log.pendingCount(), 3);
    QCOMPARE(log.editBox()->toPlainText(), QStringLiteral("earlier"));

    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QCOMPARE(log.editBox()->toPlainText(), QStringLiteral("earlier\none\ntwo\nthree"));
    QCOMPARE(log.pendingCount(), 0);
    QVERIFY(log.pendingText().isEmpty());
    QTextCursor cursor = log.editBox()->textCursor();
    QVERIFY(cursor.atEnd());
    // With nothing left waiting, a flush reports false and has nothing to add.
    QVERIFY(!log.flushPending());
}

void TestLogDialog::shownAppendGoesStraightIn()
{
    LogDialog log(QStringLiteral("Log"), nullptr, QString(), -1, -1, QString());
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    log.appendMessage(QStringLiteral("first"), 0);
    QCOMPARE(log.pendingCount(), 0);
    log.appendMessage(QStringLiteral("second"), 0);
    QCOMPARE(log.pendingCount(), 0);
    QCOMPARE(log.editBox()->toPlainText(), QStringLiteral("first\nsecond"));
    // Two blocks and not three: the first line fills the empty block of a new document instead of
    // starting one below it.
    QCOMPARE(log.editBox()->document()->blockCount(), 2);
    QVERIFY(log.editBox()->textCursor().atEnd());
}

// The shown column is the expected text between the lines "before" and "after". The bold column is
// about the first character of the message only.
void TestLogDialog::lineKinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("bold");

    QTest::newRow("plain with markup characters") << "a <b> & c" << 2 << "a <b> & c" << false;
    QTest::newRow("plain by its look") << "2 > 1 & 1 < 2" << 0 << "2 > 1 & 1 < 2" << false;
    // One line feed at the end closes the line and does not start an empty one, so this message
    // takes one line, not two.
    QTest::newRow("plain ending with a line feed") << "line\n" << 0 << "line" << false;
    QTest::newRow("plain over two lines") << "top\nbottom" << 0 << "top\nbottom" << false;
    QTest::newRow("rich by its look") << "<b>bold</b>" << 0 << "bold" << true;
    // Mode 1 decodes the entity, so "&amp;" is shown as "&". Bold is false because the line starts
    // with the plain "x", although "y" is bold.
    QTest::newRow("rich by mode") << "x &amp; <b>y</b>" << 1 << "x & y" << false;
    QTest::newRow("empty line") << "" << 0 << "" << false;
    // The same rule as for a closing line feed: the message is one empty line, not two.
    QTest::newRow("only a line feed") << "\n" << 0 << "" << false;
    QTest::newRow("other modes are plain") << "<b>bold</b>" << 2 << "<b>bold</b>" << false;
}

// The neighbours show that a message neither joins the line above or below it nor leaves an extra
// line. All three wait in the hidden log and go in with one flush.
void TestLogDialog::lineKinds()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(bool, bold);

    LogDialog log(QStringLiteral("Log"), nullptr, QString(), -1, -1, QString());
    log.appendMessage(QStringLiteral("before"), 0);
    log.appendMessage(text, mode);
    log.appendMessage(QStringLiteral("after"), 0);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QFETCH(QString, shown);
    // A line feed between paragraphs of one message may leave a blank at the end of a line.
    QStringList lines;
    for (const QString &line : log.editBox()->toPlainText().split(QLatin1Char('\n')))
        lines.append(line.trimmed());
    QCOMPARE(lines.join(QLatin1Char('\n')), QStringLiteral("before\n") + shown + QStringLiteral("\nafter"));
    if (bold) {
        // Block 1 is the start of the tested message, as "before" takes block 0.
        QTextCursor cursor(blockAt(log, 1));
        cursor.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    }
}

void TestLogDialog::emptyLines_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("appended while shown") << true;
    QTest::newRow("appended while hidden") << false;
}

// Counts empty messages on both paths. In the shown row "first" is flushed and the other four go
// straight in, the first of them empty; in the hidden row all five wait and go in together. The
// second show does nothing in a dialog already visible.
void TestLogDialog::emptyLines()
{
    QFETCH(bool, shown);
    LogDialog log(QStringLiteral("Log"), nullptr, QString(), -1, -1, QString());
    log.appendMessage(QStringLiteral("first"), 0);
    if (shown) {
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
    }
    // Each empty line is one line, also at the start of a batch of waiting lines.
    log.appendMessage(QString(), 0);
    log.appendMessage(QStringLiteral("middle"), 0);
    log.appendMessage(QString(), 0);
    log.appendMessage(QString(), 0);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QCOMPARE(log.editBox()->toPlainText(), QStringLiteral("first\n\nmiddle\n\n"));
    // The blocks are "first", "", "middle", "" and "", so the last one has number 4. A lost or
    // doubled empty line changes the count.
    QCOMPARE(log.editBox()->document()->blockCount(), 5);
    QCOMPARE(log.lineNumber(true), 4);
}

// HTML folds a run of blanks into one space, so a line that passes through markup on its way into
// the view keeps its blanks only if they are protected. These rows have TABs, runs and blanks at
// both ends, where folding would show.
void TestLogDialog::plainLinesKeepTheirBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("mark");

    QTest::newRow("TABs") << "name\tsize\t\tdate" << false;
    QTest::newRow("a run of blanks") << "a   b    c" << false;
    QTest::newRow("leading and trailing blanks") << "   indented  " << false;
    QTest::newRow("two lines with blanks") << "\tfirst  line\n  second\tline" << false;
    QTest::newRow("marked TABs and blanks") << "\tmarked   line\t" << true;
}

void TestLogDialog::plainLinesKeepTheirBlanks()
{
    QFETCH(QString, text);
    QFETCH(bool, mark);

    const QString expected = QStringLiteral("before\n") + text + QStringLiteral("\nafter");
    // Appended while hidden and shown at once, then while shown one by one;
    // then hidden and shown again, which takes the marking off the stored text.
    LogDialog waiting(QStringLiteral("Log"), nullptr, QString(), -1, -1, QString());
    LogDialog shown(QStringLiteral("Log"), nullptr, QString(), -1, -1, QString());
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    for (LogDialog *log : {&waiting, &shown}) {
        log->setMarkNewLines(mark);
        log->appendMessage(QStringLiteral("before"), 2);
        log->appendMessage(text, 2);
        log->appendMessage(QStringLiteral("after"), 2);
        log->show();
        QVERIFY(QTest::qWaitForWindowExposed(log));
        QCOMPARE(log->editBox()->toPlainText(), expected);
        // Hiding takes the marking off, which works on the stored text. Comparing again after it
        // catches blanks that the first showing kept but that step would lose.
        log->hide();
        log->show();
        QCOMPARE(log->editBox()->toPlainText(), expected);
    }
}

void TestLogDialog::shownAppendsGrowTheViewAsOneFlushWould_data()
{
    QTest::addColumn<bool>("mark");
    QTest::newRow("unmarked") << false;
    QTest::newRow("marked") << true;
}

// Feeds the same seven messages to two dialogs: growing is visible and takes them one by one, once
// is hidden and takes them in one flush. The text, the number of blocks and the cursor position
// must not depend on the path.
void TestLogDialog::shownAppendsGrowTheViewAsOneFlushWould()
{
    QFETCH(bool, mark);
    const QList<QPair<QString, int>> lines = {
        {QStringLiteral("plain line"), 0},   {QStringLiteral("<b>rich</b> line"), 1},
        {QString(), 0},                      {QStringLiteral("two\nlines"), 2},
        {QStringLiteral("a\tb  c"), 2},      {QStringLiteral("see https://example.org/x now"), 0},
        {QStringLiteral("<i>last</i>"), 0},
    };
    LogDialog once(QStringLiteral("Log"), nullptr, QString(), -1, -1, QString());
    LogDialog growing(QStringLiteral("Log"), nullptr, QString(), -1, -1, QString());
    once.setMarkNewLines(mark);
    growing.setMarkNewLines(mark);
    growing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&growing));
    growing.appendMessage(lines.first().first, lines.first().second);
    // A block the view keeps while it grows; setting the view again would make it anew.
    growing.editBox()->document()->firstBlock().setUserState(42);
    for (const auto &line : lines) {
        // The first message is already in growing, as there had to be a block to tag. It is
        // recognised by its address, so an equal message later in the list would not be skipped.
        if (&line != &lines.first())
            growing.appendMessage(line.first, line.second);
        once.appendMessage(line.first, line.second);
    }
    once.show();
    QVERIFY(QTest::qWaitForWindowExposed(&once));
    QCOMPARE(growing.editBox()->document()->firstBlock().userState(), 42);
    // Back to -1, the state of an untouched block, so that the tag cannot make the two texts
    // differ.
    growing.editBox()->document()->firstBlock().setUserState(-1);
    QCOMPARE(growing.editBox()->text(), once.editBox()->text());
    QCOMPARE(growing.editBox()->document()->blockCount(), once.editBox()->document()->blockCount());
    QVERIFY(growing.editBox()->textCursor().atEnd());
    // The program's lines are no edits that undo could take away.
    QVERIFY(!growing.editBox()->document()->isUndoAvailable());
}

// lineNumber(true) gives the number the last line has or will have once it is shown. Three waiting
// lines give 2 before and after the flush, and one more gives 3.
void TestLogDialog::lineNumberOfTheLastLine()
{
    LogDialog log(QStringLiteral("Log"), nullptr, QString(), -1, -1, QString());
    appendLines(log, 3);
    QCOMPARE(log.lineNumber(true), 2);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QCOMPARE(log.lineNumber(true), 2);
    log.appendMessage(QStringLiteral("more"), 0);
    QCOMPARE(log.lineNumber(true), 3);
    QCOMPARE(log.lineNumber(false), 3);

    // Lines that wait in a hidden log go below those already shown.
    log.hide();
    appendLines(log, 2);
    // Four lines are in the view and two wait: 4 + 2 - 1 = 5. The number must already be right
    // here, because a caller may store it before the log is shown.
    QCOMPARE(log.lineNumber(true), 5);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QCOMPARE(log.editBox()->document()->blockCount(), 6);
    QCOMPARE(log.lineNumber(true), 5);
}

// The cases where counting messages is not enough, because a message may take several lines or an
// empty one. With "top\nbottom", "" and "x\n\ny" the numbers are 1, 2 and 5, and the view ends up
// with six blocks.
void TestLogDialog::lineNumberOfWaitingLines_data()
{
    QTest::addColumn<QString>("shownBefore");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("marked");
    // The last line each message shows.
    QTest::addColumn<QStringList>("lastLines");

    const QStringList aEmptyB = {"a", "", "b"};
    QTest::newRow("plain lines") << "" << QStringList{"a", "b", "c"} << 0 << false << QStringList{"a", "b", "c"};
    QTest::newRow("an empty line between") << "" << aEmptyB << 0 << false << aEmptyB;
    QTest::newRow("empty lines first and last")
        << "" << QStringList{"", "a", ""} << 0 << false << QStringList{"", "a", ""};
    // With two lines already in the view the waiting "a", "" and "b" get 2, 3 and 4.
    QTest::newRow("below shown lines") << "earlier\nshown" << aEmptyB << 0 << false << aEmptyB;
    QTest::newRow("marked lines") << "" << aEmptyB << 0 << true << aEmptyB;
    QTest::newRow("rich lines") << "" << QStringList{"<b>bold</b>", "", "x &amp; <i>y</i>"} << 1 << false
                                << QStringList{"bold", "", "x & y"};
    QTest::newRow("marked rich lines") << "shown" << QStringList{"<b>one</b>", "<b>two</b>"} << 1 << true
                                       << QStringList{"one", "two"};
    QTest::newRow("rich paragraphs") << "" << QStringList{"<p>one</p><p>two</p>", "three"} << 1 << false
                                     << QStringList{"two", "three"};
    QTest::newRow("plain over several lines")
        << "" << QStringList{"top\nbottom", "", "x\n\ny"} << 2 << false << QStringList{"bottom", "", "y"};
}

// Asks for the line number after each append, while the batch is still growing, and then checks
// against the real blocks after the flush. Any difference in how waiting text is counted and how
// it is laid out shows up as a number pointing to the wrong line.
void TestLogDialog::lineNumberOfWaitingLines()
{
    QFETCH(QString, shownBefore);
    QFETCH(QStringList, messages);
    QFETCH(int, mode);
    QFETCH(bool, marked);
    QFETCH(QStringList, lastLines);

    LogDialog log(QStringLiteral("Log"), nullptr, QString(), -1, -1, QString());
    log.setMarkNewLines(marked);
    if (!shownBefore.isEmpty()) {
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        // The log is visible here, so these lines go straight into the view; the hide that follows
        // makes the messages under test wait.
        for (const QString &line : shownBefore.split(QLatin1Char('\n')))
            log.appendMessage(line, 0);
        log.hide();
    }
    // The find log remembers the number of each result's line as it appends it.
    QList<int> numbers;
    for (const QString &message : messages) {
        log.appendMessage(message, mode);
        numbers.append(log.lineNumber(true));
    }
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));

    QCOMPARE(log.lineNumber(true), numbers.last());
    QCOMPARE(numbers.last(), log.editBox()->document()->blockCount() - 1);
    // Trimmed because a multi-line message may leave a blank at the end of a line. Only the number
    // is at stake here.
    for (int i = 0; i < messages.size(); ++i)
        QCOMPARE(blockAt(log, numbers.at(i)).text().trimmed(), lastLines.at(i));
}

void TestLogDialog::markingComesOffOnHide_data()
{
    QTest::addColumn<bool>("mark");
    QTest::newRow("marked lines") << true;
    QTest::newRow("unmarked lines") << false;
}

// Marking means new since the last look: it is there at the first showing and gone at the next
// one. A plain and a rich line are both checked.
void TestLogDialog::markingComesOffOnHide()
{
    QFETCH(bool, mark);
    LogDialog log(QStringLiteral("Reminder messages"), nullptr, QString(), -1, -1, QString());
    log.setMarkNewLines(mark);
    log.appendMessage(QStringLiteral("plain task"), 0);
    log.appendMessage(QStringLiteral("<b>rich</b> task"), 1);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    const QColor shown = mark ? cyan : QColor();
    QCOMPARE(lineBackground(log, 0), shown);
    QCOMPARE(lineBackground(log, 1), shown);

    log.hide();
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QCOMPARE(log.editBox()->toPlainText(), QStringLiteral("plain task\nrich task"));
    QCOMPARE(lineBackground(log, 0), QColor());
    QCOMPARE(lineBackground(log, 1), QColor());
    // Looks in the whole text for the colour, since lineBackground sees just one character of a
    // line and would miss cyan left anywhere else.
    QVERIFY(!log.editBox()->text().contains(QLatin1String("#00ffff")));
}

// A middle click takes the marking off the clicked line only, and the line below stays cyan. The
// cursor moves from the end of the log to the clicked line.
void TestLogDialog::middleButtonUnmarks()
{
    LogDialog log(QStringLiteral("Reminder messages"), nullptr, QString(), -1, -1, QString());
    log.setMarkNewLines(true);
    log.appendMessage(QStringLiteral("first task"), 0);
    log.appendMessage(QStringLiteral("second task"), 0);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));

    middleClick(log, 0, 3, Qt::NoModifier);

    QCOMPARE(lineBackground(log, 0), QColor());
    // The background may sit on the block as well as on its characters. lineBackground reads only
    // the latter, so the block is checked here on its own.
    QVERIFY(!blockAt(log, 0).blockFormat().hasProperty(QTextFormat::BackgroundBrush));
    QCOMPARE(lineBackground(log, 1), cyan);
    QCOMPARE(log.editBox()->textCursor().blockNumber(), 0);
    // The format changes although the user may not edit the text, so the view has to be read-only
    // again or still when the click is done.
    QVERIFY(log.editBox()->isReadOnly());
    QCOMPARE(log.editBox()->toPlainText(), QStringLiteral("first task\nsecond task"));
}

void TestLogDialog::middleButtonLeavesOthers_data()
{
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("unmarked line") << false << int(Qt::NoModifier);
    QTest::newRow("marked line, with Ctrl") << true << int(Qt::ControlModifier);
}

// Compares the complete text before and after the click, so a change of format would be noticed as
// well as one of wording. With Ctrl held the marking has to stay.
void TestLogDialog::middleButtonLeavesOthers()
{
    QFETCH(bool, marked);
    QFETCH(int, modifiers);

    LogDialog log(QStringLiteral("Log"), nullptr, QString(), -1, -1, QString());
    log.setMarkNewLines(marked);
    log.appendMessage(QStringLiteral("a line"), 0);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    const QString before = log.editBox()->text();

    middleClick(log, 0, 2, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(log.editBox()->text(), before);
    QCOMPARE(lineBackground(log, 0), marked ? cyan : QColor());
}

void TestLogDialog::noteSelection_data()
{
    QTest::addColumn<int>("anchorLine");
    QTest::addColumn<int>("cursorLine");
    QTest::addColumn<bool>("byKey");

    QTest::newRow("downwards, Alt+N") << 2 << 5 << true;
    QTest::newRow("upwards, Alt+N") << 5 << 2 << true;
    QTest::newRow("within one line, button") << 3 << 3 << false;
}

// needNote carries the line of the cursor first and that of the anchor second, without sorting
// them. Selecting from 2 down to 5 gives (5, 2), from 5 up to 2 gives (2, 5), so a receiver can't
// assume which is smaller.
void TestLogDialog::noteSelection()
{
    QFETCH(int, anchorLine);
    QFETCH(int, cursorLine);
    QFETCH(bool, byKey);

    LogDialog log(QStringLiteral("Find log"), nullptr, QString(), -1, -1, QString());
    appendLines(log, 7);
    showAndActivate(log);
    selectBlocks(log, anchorLine, cursorLine);
    const QTextCursor before = log.editBox()->textCursor();

    QSignalSpy noteSpy(&log, &LogDialog::needNote);
    if (byKey)
        QTest::keyClick(log.editBox(), Qt::Key_N, Qt::AltModifier);
    else
        QTest::mouseClick(log.noteButton(), Qt::LeftButton);
    QCOMPARE(noteSpy.count(), 1);
    QCOMPARE(noteSpy.first().at(0).toInt(), cursorLine);
    QCOMPARE(noteSpy.first().at(1).toInt(), anchorLine);
    const QTextCursor after = log.editBox()->textCursor();
    // Anchor and position are compared apart, because a selection turned round would cover the
    // same text but swap the two lines in the next note.
    QCOMPARE(after.anchor(), before.anchor());
    QCOMPARE(after.position(), before.position());
}

void TestLogDialog::goToLine()
{
    LogDialog log(QStringLiteral("Find log"), nullptr, QString(), -1, -1, QString());
    appendLines(log, 5);
    showAndActivate(log);
    QSignalSpy goToSpy(&log, &LogDialog::needGoToLine);

    log.editBox()->setCursorPosition(blockAt(log, 3).position() + 2);
    QTest::mouseClick(log.goToButton(), Qt::LeftButton);
    log.editBox()->setCursorPosition(blockAt(log, 1).position());
    QTest::keyClick(log.editBox(), Qt::Key_G, Qt::AltModifier);

    QCOMPARE(goToSpy.count(), 2);
    QCOMPARE(goToSpy.at(0), QVariantList({3, false}));
    QCOMPARE(goToSpy.at(1), QVariantList({1, false}));

    // Without a selection nothing is noted.
    QSignalSpy noteSpy(&log, &LogDialog::needNote);
    QTest::keyClick(log.editBox(), Qt::Key_N, Qt::AltModifier);
    QCOMPARE(noteSpy.count(), 0);
}

// One double click has one outcome: on an allowed link it opens the address, on plain text it asks
// to go to the line, and on a refused link it does neither.
void TestLogDialog::doubleClickOpensLink()
{
    QmrTest::env().clearRecords();
    LogDialog log(QStringLiteral("Find log"), nullptr, QString(), -1, -1, QString());
    log.appendMessage(QStringLiteral("<a href=\"https://example.org/page\">website</a>"), 1);
    log.appendMessage(QStringLiteral("plain line"), 0);
    log.appendMessage(QStringLiteral("<a href=\"smb://server/share\">share</a>"), 1);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QSignalSpy goToSpy(&log, &LogDialog::needGoToLine);
    QWidget *viewport = log.editBox()->viewport();

    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, pointOnLine(log, 0, 3));
    // The whole list is compared, so a link opened twice by one double click would fail here.
    QCOMPARE(m_catcher.opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/page"))}));
    QCOMPARE(goToSpy.count(), 0);

    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, pointOnLine(log, 1, 2));
    QCOMPARE(m_catcher.opened.size(), 1);
    QCOMPARE(goToSpy.count(), 1);
    QCOMPARE(goToSpy.first(), QVariantList({1, false}));

    // A scheme outside the allow-list is refused, and still is no line to go to.
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, pointOnLine(log, 2, 2));
    QCOMPARE(m_catcher.opened.size(), 1);
    QCOMPARE(goToSpy.count(), 1);
}

// Without navigation a double click does nothing at all: it opens no link either, although the
// address would be allowed. Both buttons are disabled along with it.
void TestLogDialog::doubleClickWithoutNavigation()
{
    LogDialog log(QStringLiteral("System log"), nullptr, QString(), -1, -1, QString());
    log.setNavigationEnabled(false);
    QVERIFY(!log.goToButton()->isEnabled());
    QVERIFY(!log.noteButton()->isEnabled());
    log.appendMessage(QStringLiteral("<a href=\"https://example.org/\">website</a>"), 1);
    log.appendMessage(QStringLiteral("plain line"), 0);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QSignalSpy goToSpy(&log, &LogDialog::needGoToLine);

    QWidget *viewport = log.editBox()->viewport();
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, pointOnLine(log, 0, 3));
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, pointOnLine(log, 1, 2));
    QVERIFY(m_catcher.opened.isEmpty());
    QCOMPARE(goToSpy.count(), 0);
}

// Clearing empties the view but leaves the waiting lines, which the user has not seen yet. "old
// text" goes, "waiting" is still counted and appears at the next show.
void TestLogDialog::clearKeepsPendingLines()
{
    LogDialog log(QStringLiteral("Log"), nullptr, QString(), -1, -1, QStringLiteral("old text"));
    log.appendMessage(QStringLiteral("waiting"), 0);
    QSignalSpy clearedSpy(&log, &LogDialog::cleared);
    QTest::mouseClick(log.clearButton(), Qt::LeftButton);
    QCOMPARE(clearedSpy.count(), 1);
    QVERIFY(log.editBox()->toPlainText().isEmpty());
    QCOMPARE(log.pendingCount(), 1);

    showAndActivate(log);
    QCOMPARE(log.editBox()->toPlainText(), QStringLiteral("waiting"));
    QTest::keyClick(log.editBox(), Qt::Key_C, Qt::AltModifier);
    // The count goes from 1 to 2: the button and Alt+C each emit cleared once.
    QCOMPARE(clearedSpy.count(), 2);
    QVERIFY(log.editBox()->toPlainText().isEmpty());
}

// The button names what a click will do, not the present state: it says "Unwrap" while lines are
// wrapped and "Wrap" once they are not. Text and tooltip have to change together with the view.
void TestLogDialog::wrapButtonFollowsTheView()
{
    LogDialog log(QStringLiteral("Log"), nullptr, QString(), -1, -1, QString());
    QTest::mouseClick(log.wrapButton(), Qt::LeftButton);
    QVERIFY(!log.editBox()->isLineWrapped());
    QCOMPARE(log.wrapButton()->text(), QStringLiteral("Wrap"));
    QCOMPARE(log.wrapButton()->toolTip(), QStringLiteral("Wrap<br> <b>&lt;F10&gt;</b>"));

    // A later change of keys keeps the new text.
    KeyAction *wrap = findKeyAction(QStringLiteral("WrapUnwrap"), kacWidget);
    QVERIFY(wrap);
    const QList<QKeySequence> keys = wrap->currentKeys;
    wrap->currentKeys = {QKeySequence(QStringLiteral("F11"))};
    // Changing currentKeys alone reaches no widget; updateActions passes the keys on. The tooltip
    // must then be built from the text the button has now, not from "Unwrap" as it was at the
    // start.
    wrap->updateActions();
    QCOMPARE(log.wrapButton()->toolTip(), QStringLiteral("Wrap<br> <b>&lt;F11&gt;</b>"));
    // The action is shared by the whole test program, so F10 is put back for the tests that
    // follow.
    wrap->currentKeys = keys;
    wrap->updateActions();

    QTest::mouseClick(log.wrapButton(), Qt::LeftButton);
    QVERIFY(log.editBox()->isLineWrapped());
    QCOMPARE(log.wrapButton()->text(), QStringLiteral("Unwrap"));
}

// A click and Alt+Z end in the same signal, so a receiver needs only one connection. Two actions
// give a count of exactly 2.
void TestLogDialog::userButtonAndCommand()
{
    LogDialog log(QStringLiteral("Reminder messages"), nullptr, QStringLiteral("Today tasks"), -1, -1, QString());
    QSignalSpy userSpy(&log, &LogDialog::userButtonReleased);
    showAndActivate(log);
    QTest::mouseClick(log.userButton(), Qt::LeftButton);
    QTest::keyClick(log.editBox(), Qt::Key_Z, Qt::AltModifier);
    QCOMPARE(userSpy.count(), 2);
}

// popup on a hidden log has to flush just as show does. Called again on a visible log it must
// leave it visible and not toggle it.
void TestLogDialog::popupFlushes()
{
    LogDialog log(QStringLiteral("Log"), nullptr, QString(), -1, -1, QString());
    appendLines(log, 2);
    log.popup();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QVERIFY(log.isVisible());
    QCOMPARE(log.pendingCount(), 0);
    QCOMPARE(log.editBox()->toPlainText(), QStringLiteral("line 0\nline 1"));
    log.popup();
    QVERIFY(log.isVisible());
}

// needSaveState has to follow a resize and a move, each checked on its own. Showing the window may
// emit it too, so the spy is emptied before each step.
void TestLogDialog::hideAndMoveSignals()
{
    LogDialog log(QStringLiteral("Log"), nullptr, QString(), -1, -1, QString());
    QSignalSpy saveSpy(&log, &LogDialog::needSaveState);
    QSignalSpy hidedSpy(&log, &LogDialog::hided);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    saveSpy.clear();
    log.resize(480, 330);
    // Size and position changes may arrive later through the event loop, so the check waits. hided
    // comes within the call of hide and is counted at once.
    QTRY_VERIFY(!saveSpy.isEmpty());
    saveSpy.clear();
    log.move(log.pos() + QPoint(15, 10));
    QTRY_VERIFY(!saveSpy.isEmpty());
    log.hide();
    QCOMPARE(hidedSpy.count(), 1);
}

QMR_TEST_MAIN(TestLogDialog)
#include "tst_logdialog.moc"
