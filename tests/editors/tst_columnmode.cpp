/*
 * Drives the column mode of the plain text editor with hand-made key events and checks what is
 * shown, what is copied and what the text is afterwards. While the mode is on the document differs
 * from the text: a TAB is shown as one replacement character and short lines are padded with
 * blanks, whereas text() still gives the text without either. A table test holds most of the
 * cases. The others cover reading the text during the mode, undo and cursor on leaving, the ways
 * out, and the keys outside the mode.
 */
#include "qmrtest.h"

#include "editortesthelpers.h"

#include <QClipboard>

namespace {

// Expected in the shown text wherever the text has a TAB, so that a TAB fills exactly one column.
// A text may also hold this character itself, and it must not turn into a TAB on the way back.
const QChar mark(0xfffd);

// "S+Down" Shift+Down, "C+C" Ctrl+C, and plain key names, separated by
// blanks. The modifier is held through the whole sequence, as a user holds
// Shift for one block; "-" lets it go.
void sendKeys(QWidget *editor, const QString &keys)
{
    // A name missing here fails the check below, which returns from this helper only; the calling
    // test goes on with the keys sent so far.
    static const QHash<QString, Qt::Key> names{
        {"Down", Qt::Key_Down}, {"Up", Qt::Key_Up},   {"Left", Qt::Key_Left},   {"Right", Qt::Key_Right},
        {"Tab", Qt::Key_Tab},   {"Del", Qt::Key_Delete}, {"Esc", Qt::Key_Escape}, {"Ins", Qt::Key_Insert},
        {"End", Qt::Key_End},   {"C", Qt::Key_C},     {"V", Qt::Key_V},         {"X", Qt::Key_X},
        {"Q", Qt::Key_Q}};
    // An empty sequence sends nothing, so such a row checks only entering and leaving the mode.
    for (const QString &key : keys.split(' ', Qt::SkipEmptyParts)) {
        Qt::KeyboardModifiers modifiers;
        QString name = key;
        if (name.startsWith("S+")) {
            modifiers = Qt::ShiftModifier;
            name = name.mid(2);
        } else if (name.startsWith("C+")) {
            modifiers = Qt::ControlModifier;
            name = name.mid(2);
        }
        if (name == "-") {
            // The releases sent for "S+" keys still carry the Shift modifier; only this one tells
            // the editor that Shift is up. "S+Right - S+Right" is therefore two gestures, "S+Right
            // S+Right" one.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
            QApplication::sendEvent(editor, &release);
            continue;
        }
        QVERIFY2(names.contains(name), qPrintable(key));
        const Qt::Key code = names.value(name);
        // A hand-made key event carries no text by itself, and the editor inserts what the event's
        // text says. Keys with a modifier keep it empty, so Ctrl+C cannot type a letter.
        QString text;
        if (modifiers == Qt::NoModifier && code == Qt::Key_Q)
            text = "q";
        else if (modifiers == Qt::NoModifier && code == Qt::Key_Tab)
            text = "\t";
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
        QApplication::sendEvent(editor, &release);
    }
}

// Members are destroyed in reverse order, so holder goes before owner, which the editor was given
// and which must outlive it.
struct PlainFixture
{
    PlainFixture()
    {
        editor = new CorrectedTextEdit(&holder, "plain", false, &owner);
        owner.watch(editor);
        editor->setGeometry(0, 0, 600, 400);
        holder.resize(600, 400);
        holder.show();
    }

    void show(const QString &text, int cursor)
    {
        editor->setText(text, true);
        // Reset after the text is in, so that isModified() later tells only of what the test did.
        editor->setModified(false);
        QTextCursor place = editor->textCursor();
        // Counted over the whole text with line ends as one character: in "a\nabcd" position 4 is
        // column 2 of the second line.
        place.setPosition(cursor);
        editor->setTextCursor(place);
        editor->setFocus();
    }

    QmrTest::AnsweringWindow owner;
    QWidget holder;
    CorrectedTextEdit *editor = nullptr;
};

} // namespace

class TestColumnMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void blocks_data();
    void blocks();
    void readingTheTextStaysInTheMode();
    void leavingKeepsTheUndoHistoryAndTheCursor();
    void waysOut_data();
    void waysOut();
    void plainKeysOutsideTheMode();
};

void TestColumnMode::initTestCase()
{
    EditorTest::registerKeyActions();
}

void TestColumnMode::init()
{
    QmrTest::env().clearRecords();
    // The clipboard outlives a test, so what one row copied would still be there for the next.
    QGuiApplication::clipboard()->setText(QString());
}

void TestColumnMode::blocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("left");
    QTest::newRow("a TAB shows as one column") << "a\tb" << 0 << "" << "" << QString("a%1b").arg(mark) << ""
                                               << "a\tb";
    QTest::newRow("a replacement character of the text stays")
        << QString("x%1y\tz").arg(mark) << 0 << "" << "" << QString("x%1y%1z").arg(mark) << ""
        << QString("x%1y\tz").arg(mark);
    // The block is column 2 to 3 on three lines, so "a" is padded to three characters. Each copied
    // line ends in a line feed, and the padding is gone after leaving.
    QTest::newRow("a block pads a short line")
        << "abc\na\nabcdef" << 2 << "" << "S+Down S+Down S+Right C+C" << "abc\na  \nabcdef" << "c\n \nc\n"
        << "abc\na\nabcdef";
    QTest::newRow("a tall block pads every short line")
        << "abcd\na\n\nab\nabcd" << 3 << "" << "S+Down S+Down S+Down S+Down S+Right C+C"
        << "abcd\na   \n    \nab  \nabcd" << "d\n \n \n \nd\n" << "abcd\na\n\nab\nabcd";
    // The two blanks put into the line above push the anchor from position 4 to 6. Without that
    // correction the block would start two characters too early in the second line.
    QTest::newRow("padding above the anchor moves it on")
        << "a\nabcd" << 4 << "" << "S+Up S+Right C+C" << "a  \nabcd" << " \nc\n" << "a\nabcd";
    // Only blanks the mode itself added are removed on leaving; those of the text stay.
    QTest::newRow("trailing blanks outside the block stay")
        << "abc  \na\nabcdef  " << 2 << "" << "S+Down S+Down" << "abc  \na \nabcdef  " << ""
        << "abc  \na\nabcdef  ";
    QTest::newRow("a copied block carries its TABs")
        << "a\tb\nc\td" << 0 << "" << "S+Right S+Right S+Down C+C" << QString("a%1b\nc%1d").arg(mark)
        << "a\t\nc\t\n" << "a\tb\nc\td";
    QTest::newRow("a block is cut") << "abcd\nefgh" << 1 << "" << "S+Right S+Right S+Down C+X" << "ad\neh"
                                    << "bc\nfg\n" << "ad\neh";
    QTest::newRow("a block is deleted") << "abcd\nefgh" << 1 << "" << "S+Right S+Down Del" << "acd\negh" << ""
                                        << "acd\negh";
    // The second line has two characters and is padded to column 4 before "z" goes in. These
    // blanks now stand before text, so they stay after leaving. The final line feed of the
    // clipboard adds no third line.
    QTest::newRow("lines are pasted at the column")
        << "0123456789\nab" << 4 << "xy\nz\n" << "C+V" << "0123xy456789\nab  z" << "xy\nz\n"
        << "0123xy456789\nab  z";
    // The cursor is in column 3 of the last line; the second pasted line needs a new line, which
    // starts with three blanks.
    QTest::newRow("pasting past the last line")
        << "ab\ncdefg" << 6 << "1\n2" << "C+V" << "ab\ncde1fg\n   2" << "1\n2" << "ab\ncde1fg\n   2";
    QTest::newRow("a pasted TAB shows as one column")
        << "ab" << 1 << "\tx" << "C+V" << QString("a%1xb").arg(mark) << "\tx" << "a\txb";
    QTest::newRow("a typed TAB") << "ab" << 1 << "" << "Tab" << QString("a%1b").arg(mark) << "" << "a\tb";
    QTest::newRow("right past the end of the last line")
        << "ab" << 2 << "" << "S+Right C+C" << "ab " << " \n" << "ab";
    // Left and up have nowhere to go and must not shift the block: the following step right still
    // selects column 0 to 1 of the first line.
    QTest::newRow("left at column 0 and up on the first line")
        << "ab\ncd" << 0 << "" << "S+Left S+Up S+Right C+C" << "ab\ncd" << "a\n" << "ab\ncd";
    QTest::newRow("Ctrl+C without a block empties the clipboard")
        << "ab" << 1 << "old" << "C+C" << "ab" << "" << "ab";
    // Shift+Down pads "a" to column 3; once "q" follows the blanks they are part of the text.
    QTest::newRow("typed text after the padding stays")
        << "abc\na\nabc" << 3 << "" << "S+Down - Q" << "abc\na  q\nabc" << "" << "abc\na  q\nabc";
    QTest::newRow("a TAB below a padded line")
        << "a\n\tbcdef" << 1 << "" << "S+Right S+Right S+Right C+C" << QString("a   \n%1bcdef").arg(mark) << "   \n"
        << "a\n\tbcdef";
    QTest::newRow("a new gesture starts a new block")
        << "abcd\nefgh" << 0 << "" << "S+Right - S+Right C+C" << "abcd\nefgh" << "b\n" << "abcd\nefgh";
}

// Each row: the text with the cursor at the position, column mode entered,
// the keys typed; then the text shown, the clipboard, and the text after
// leaving the mode, which text() also gives while the mode is on.
void TestColumnMode::blocks()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, clipboard);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QString, copied);
    QFETCH(QString, left);
    PlainFixture f;
    f.show(text, cursor);
    QGuiApplication::clipboard()->setText(clipboard);
    f.editor->columnMode();
    QVERIFY(f.editor->isInColumnMode());
    sendKeys(f.editor, keys);
    QCOMPARE(f.editor->toPlainText(), shown);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    // Read while the mode is on, and followed by the check that reading has not ended it.
    QCOMPARE(f.editor->text(), left);
    QVERIFY(f.editor->isInColumnMode());
    f.editor->columnMode();
    QVERIFY(!f.editor->isInColumnMode());
    QCOMPARE(f.editor->toPlainText(), left);
    QCOMPARE(f.editor->text(), left);
}

// Storing the theme, searching or autosaving read the text: the user's
// block, cursor and padding stay as they are.
void TestColumnMode::readingTheTextStaysInTheMode()
{
    PlainFixture f;
    PlainTextEditWrapper wrapper(&f.holder, "wrapped", &f.owner);
    CorrectedTextEdit *editor = wrapper.editor();
    editor->setText("abc\na\nabcdef", true);
    QTextCursor place = editor->textCursor();
    place.setPosition(2);
    editor->setTextCursor(place);
    editor->columnMode();
    sendKeys(editor, "S+Down S+Down S+Right");
    const int position = editor->textCursor().position();
    const QString shown = editor->toPlainText();
    // The editor marks the block with one extra selection per line, so two steps down give three.
    const int blockLines = editor->extraSelections().size();
    QCOMPARE(wrapper.text(), QString("abc\na\nabcdef"));
    QVERIFY(editor->isInColumnMode());
    QCOMPARE(editor->textCursor().position(), position);
    QCOMPARE(editor->toPlainText(), shown);
    QCOMPARE(editor->extraSelections().size(), blockLines);
    QCOMPARE(blockLines, 3);
}

void TestColumnMode::leavingKeepsTheUndoHistoryAndTheCursor()
{
    PlainFixture f;
    f.show("one\ntwo   \nthree", 5);
    // Typed before entering, so that there is an undo step and a modified flag to lose.
    QTest::keyClick(f.editor, Qt::Key_X);
    QVERIFY(f.editor->isModified());
    f.editor->columnMode();
    sendKeys(f.editor, "S+Down S+Right S+Right S+Right");
    // The block ends at column 5 of "three", which needs no padding; nothing is removed before the
    // cursor and its position, 17, must be the same after leaving.
    const int position = f.editor->textCursor().position();
    f.editor->columnMode();
    QCOMPARE(f.editor->toPlainText(), QString("one\ntxwo   \nthree"));
    QCOMPARE(f.editor->textCursor().position(), position);
    QVERIFY(f.editor->isModified());
    QVERIFY(f.editor->document()->isUndoAvailable());
    const QFont font = f.editor->font();
    QCOMPARE(font, QApplication::font());
}

void TestColumnMode::waysOut_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("line wrap") << "wrap";
    QTest::newRow("a font") << "font";
    QTest::newRow("the toolbar action") << "action";
}

void TestColumnMode::waysOut()
{
    QFETCH(QString, way);
    PlainFixture f;
    f.show("a\tb", 0);
    // Column mode turns wrapping off; setting it here shows that each way out brings it back.
    f.editor->setLineWrap(true);
    QAction *action = EditorTest::action(f.editor, "EnterColumnMode");
    QVERIFY(action);
    action->trigger();
    QVERIFY(f.editor->isInColumnMode());
    QCOMPARE(f.editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(QFontInfo(f.editor->font()).fixedPitch());
    if (way == "escape")
        sendKeys(f.editor, "Esc");
    else if (way == "wrap")
        f.editor->setLineWrap(true);
    else if (way == "font")
        f.editor->setFont(QFont("DejaVu Sans", 15));
    else
        action->trigger();
    QVERIFY(!f.editor->isInColumnMode());
    QCOMPARE(f.editor->toPlainText(), QString("a\tb"));
    QCOMPARE(f.editor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(!f.editor->isModified());
}

// Outside the mode the keys are the editor's usual ones.
void TestColumnMode::plainKeysOutsideTheMode()
{
    PlainFixture f;
    f.show("abcd\nefgh", 1);
    // False means the key was not taken and is left to the usual handling.
    QVERIFY(!f.editor->columnKeyPressEvent(Qt::ShiftModifier, Qt::Key_Down));
    // Shift+Right selects "b" and the TAB replaces it, as a real TAB and not as the replacement
    // character.
    sendKeys(f.editor, "S+Right Tab");
    QCOMPARE(f.editor->toPlainText(), QString("a\tcd\nefgh"));
    QVERIFY(f.editor->extraSelections().isEmpty());
}

QMR_TEST_MAIN(TestColumnMode)
#include "tst_columnmode.moc"
