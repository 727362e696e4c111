/*
 * Tests the rich text editor by its effects: the HTML that text() stores, the selection, the
 * modified and touched flags, and the number of change signals. A typical test builds a
 * RichFixture, shows a text, places the cursor or selection, triggers a command by its action name
 * and compares. Long texts and texts with pictures are first kept waiting and put into the
 * document later, so several tests build the fixture with a waiting time and look at both sides of
 * that moment. The order matters there, because reaching for the document ends the wait.
 */
#include "qmrtest.h"

#include "correctedrichtextedit.h"
#include "editorservices.h"
#include "editortesthelpers.h"
#include "findlightdialog.h"
#include "iconfaces.h"
#include "mycombobox.h"
#include "qmrtoolbar.h"

#include <QComboBox>
#include <QMenu>
#include <QScrollBar>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QToolButton>

using EditorTest::RichFixture;

namespace {

// The tests that pass it do not sit it out: they call the timer's slot themselves or do something
// that shows the text at once.
const int waitingTime = 700;

// A paragraph is 40 characters of HTML, so 80 of them make 3200, which is enough to wait, while
// two make 80, which is not. The number is padded to three digits, so the text begins with
// "paragraph 000" and the length does not depend on the number.
QString longText(int paragraphs)
{
    QString html;
    for (int i = 0; i < paragraphs; ++i)
        html += QStringLiteral("<p>paragraph %1 of a long rich text</p>").arg(i, 3, 10, QLatin1Char('0'));
    return html;
}

// The anchor comes first, so the direction shows: "2-0" is a selection made backwards, and "5-5"
// is a bare cursor.
QString selectionOf(CorrectedRichTextEdit *editor)
{
    const QTextCursor cursor = editor->textCursor();
    return QStringLiteral("%1-%2").arg(cursor.anchor()).arg(cursor.position());
}

} // namespace

// Qt Test runs the private slots in this order, and a slot ending in _data fills the rows for the
// slot of the same name. A new slot needs only its declaration here to be run.
class TestCorrectedRichTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void longTextsWait_data();
    void longTextsWait();
    void positionsApplyWhenTheTextShows();
    void typingWhileATextWaits();
    void clearWhileATextWaits();
    void appendShowsTheWaitingTextFirst();
    void setTextAndTheModifiedFlag_data();
    void setTextAndTheModifiedFlag();
    void emptyText();
    void viewingLeavesTheTextAsItIs_data();
    void viewingLeavesTheTextAsItIs();
    void storedForm_data();
    void storedForm();
    void picturePaths_data();
    void picturePaths();
    void readOnlyTakesEditsBack_data();
    void readOnlyTakesEditsBack();
    void pasteVariants_data();
    void pasteVariants();
    void pastedPictures_data();
    void pastedPictures();
    void pastedHtmlFetchesNothing();
    void lightFindAndReplace();
    void altKeys_data();
    void altKeys();
    void altDownRunsItsCommandOnce();
    void ctrlAltKeysGoToTheWindow();
    void lockedCommandsDoNothing();
    void characterFormatting_data();
    void characterFormatting();
    void underlineTakesTheSpellingWaveAway();
    void colours_data();
    void colours();
    void styleMemory();
    void groupButtonsOfferTheLastCommand_data();
    void groupButtonsOfferTheLastCommand();
    void blockCommands_data();
    void blockCommands();
    void lineCommandsRefuseWrappedText();
    void offScreenConversions();
    void reloadKeepsTheChange();
};

void TestCorrectedRichTextEdit::initTestCase()
{
    EditorTest::registerKeyActions();
}

void TestCorrectedRichTextEdit::init()
{
    // Runs before each test and each data row, so the message boxes counted in one row do not
    // include those of an earlier one.
    QmrTest::env().clearRecords();
}

// A text waits when it is long or has a picture, unless it is put in as internal.
void TestCorrectedRichTextEdit::longTextsWait_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("internal");
    QTest::addColumn<bool>("waits");
    QTest::newRow("long text") << longText(80) << false << true;
    QTest::newRow("short text") << longText(2) << false << false;
    // The picture tag is found in any case of letters and makes even a short text wait.
    QTest::newRow("picture in capitals") << "<p>a <IMG src=\"x.png\"></p>" << false << true;
    // The tag name must be followed by a blank to count, so this one does not wait.
    QTest::newRow("img without a blank") << "<p>a <img/></p>" << false << false;
    QTest::newRow("long text put in at once") << longText(80) << true << false;
}

void TestCorrectedRichTextEdit::longTextsWait()
{
    QFETCH(QString, text);
    QFETCH(bool, internal);
    QFETCH(bool, waits);
    RichFixture f(waitingTime);
    f.editor->setText(text, internal);
    QCOMPARE(f.editor->isWaitingText(), waits);
    QCOMPARE(f.wrapper->isWaitingText(), waits);
    if (waits) {
        // During the wait the document is empty, yet text() gives the waiting text word for word.
        // Storing at this moment therefore loses nothing, and does not rewrite the HTML either.
        QVERIFY(f.editor->document()->toPlainText().isEmpty());
        // The qualified name asks QTextEdit for its own flag. It is on only for the wait, and the
        // check below makes sure it is off again, else the user could not type.
        QVERIFY(f.editor->QTextEdit::isReadOnly());
        QCOMPARE(f.editor->text(), text);
        QCOMPARE(f.editor->cursorBlockNumber(), 0);
        // What the wait timer does when it runs out.
        f.editor->onWaitSetTextTimer();
    }
    QVERIFY(!f.editor->isWaitingText());
    QVERIFY(!f.editor->QTextEdit::isReadOnly());
    // The expected start comes from Qt's own reading of the same HTML, so the row needs no second
    // column for the plain text. Five characters are enough to tell that the text has arrived.
    QVERIFY(f.editor->document()->toPlainText().startsWith(QTextDocumentFragment::fromHtml(text).toPlainText().left(5)));
    QCOMPARE(f.editor->QTextEdit::textCursor().position(), 0);
    QCOMPARE(f.editor->verticalScrollBar()->value(), 0);
    // An internal text counts as a change and marks the editor; a text from outside leaves it
    // unmarked. Neither sends a change signal.
    QCOMPARE(f.editor->isModified(), internal);
    QCOMPARE(f.changes->count(), 0);
}

void TestCorrectedRichTextEdit::positionsApplyWhenTheTextShows()
{
    RichFixture f(waitingTime);
    f.editor->setText(longText(200), false);
    QVERIFY(f.editor->isWaitingText());
    // There is no text to move in yet, so both positions are kept and used when the text shows.
    // That is why the scroll position still reads 0 two lines below.
    f.editor->setCursorPosition(50);
    f.editor->setScrollPosition(200);
    QCOMPARE(f.editor->scrollPosition(), 0);
    // Any access to the document shows the text first.
    const QTextCursor cursor = f.wrapper->textCursor();
    QVERIFY(!f.editor->isWaitingText());
    QCOMPARE(cursor.position(), 50);
    QCOMPARE(f.editor->scrollPosition(), 200);
    // Applying the kept positions is not a movement by the user, so the moved flags stay off.
    QVERIFY(!f.editor->isCursorMoved());
    QVERIFY(!f.editor->isScrollMoved());

    // Without a wait a negative scroll position leaves the view alone.
    f.editor->setScrollPosition(-1);
    QCOMPARE(f.editor->scrollPosition(), 200);
}

void TestCorrectedRichTextEdit::typingWhileATextWaits()
{
    RichFixture f(waitingTime);
    const QString text = longText(80);
    f.editor->setText(text, false);
    QVERIFY(f.editor->isWaitingText());
    // The first key ends the wait and must itself still be typed: the text begins with "new ", not
    // "ew ". It goes in front because the cursor stands at 0 when the text shows.
    QTest::keyClicks(f.editor, "new ");
    QVERIFY(!f.editor->isWaitingText());
    QVERIFY(f.editor->toPlainText().startsWith("new paragraph 000"));
    QVERIFY(f.editor->isModified());
    QVERIFY(f.editor->isTouched());
}

void TestCorrectedRichTextEdit::clearWhileATextWaits()
{
    RichFixture f(waitingTime);
    f.editor->setText(longText(80), false);
    // Clearing has to drop the waiting text and lift the read-only state of the wait as well;
    // emptying the document alone would let the old text come back when the timer runs out.
    f.editor->clear();
    QVERIFY(!f.editor->isWaitingText());
    QVERIFY(!f.editor->QTextEdit::isReadOnly());
    QCOMPARE(f.editor->text(), QString());
    // Nothing shows later.
    f.editor->onWaitSetTextTimer();
    QCOMPARE(f.editor->toPlainText(), QString());
}

void TestCorrectedRichTextEdit::appendShowsTheWaitingTextFirst()
{
    RichFixture f(waitingTime);
    f.editor->setText(longText(80), false);
    f.editor->append("the appended line");
    QVERIFY(!f.editor->isWaitingText());
    QVERIFY(f.editor->toPlainText().startsWith("paragraph 000"));
    QVERIFY(f.editor->toPlainText().endsWith("\nthe appended line"));
    QVERIFY(f.editor->isModified());
    QVERIFY(f.editor->isTouched());
    // Showing the waiting text sends no signal of its own; the one counted is for the appended
    // line.
    QCOMPARE(f.changes->count(), 1);
}

// Starts from an edited text. The same text again keeps the modified flag, another text from
// outside takes it away, and another internal text leaves it on.
void TestCorrectedRichTextEdit::setTextAndTheModifiedFlag_data()
{
    QTest::addColumn<bool>("sameText");
    QTest::addColumn<bool>("internal");
    QTest::addColumn<bool>("modified");
    QTest::newRow("same text again") << true << false << true;
    QTest::newRow("another text") << false << false << false;
    QTest::newRow("another text, internal") << false << true << true;
}

void TestCorrectedRichTextEdit::setTextAndTheModifiedFlag()
{
    QFETCH(bool, sameText);
    QFETCH(bool, internal);
    QFETCH(bool, modified);
    RichFixture f;
    f.showText("<p>first</p>");
    QTest::keyClicks(f.editor, "x");
    QVERIFY(f.editor->isModified());
    // The same text means the stored form of what is shown, with the typed "x" in it, not the HTML
    // the test began with.
    f.editor->setText(sameText ? f.editor->text() : QStringLiteral("<p>second</p>"), internal);
    QCOMPARE(f.editor->isModified(), modified);
    // Whatever happens to the modified flag, setting a text takes the touched flag off.
    QVERIFY(!f.editor->isTouched());
}

namespace {

// Counts the key presses a window watching an editor sees.
class KeyWatcher : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

} // namespace

void TestCorrectedRichTextEdit::emptyText()
{
    RichFixture f;
    // Bold first, so that a format is there which could survive the emptying and show up in the
    // letter typed at the end.
    f.showText("<p><b>bold</b></p>");
    KeyWatcher watcher;
    // Installed after the first text is in, so that the count covers the emptying alone. Emptying
    // must not work by sending key presses, since a window watching the editor would take them for
    // the user's.
    f.editor->installEventFilter(&watcher);
    f.editor->setText(QString(), false);
    QCOMPARE(watcher.presses, 0);
    QCOMPARE(f.editor->toPlainText(), QString());
    QCOMPARE(f.editor->text(), QString());
    QVERIFY(!f.editor->isModified());
    // Emptying leaves the editor touched although it is not modified; the two flags are separate
    // and must not be derived from each other.
    QVERIFY(f.editor->isTouched());
    QCOMPARE(f.changes->count(), 0);
    // The blank that took the format is not there to come back.
    QVERIFY(!f.editor->document()->isUndoAvailable());
    QTest::keyClicks(f.editor, "t");
    // No bold tag, so the format of the old text is gone. The paragraph also has zero margins
    // instead of the usual ones.
    QCOMPARE(f.editor->text(), QString("<p style=\" margin-top:0px; margin-bottom:0px;\">t</p>"));
}

void TestCorrectedRichTextEdit::viewingLeavesTheTextAsItIs_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("stored");
    // The style sheet is gone after reading: its colour has become a span in each paragraph, while
    // the background of the body is not stored.
    QTest::newRow("whole document") << "<html><head><style>p { color: red }</style></head>"
                                       "<body bgcolor=\"#ffff00\"><p>one</p><p>two</p></body></html>"
                                    << "<p ><span style=\" color:#ff0000;\">one</span></p>\n"
                                       "<p ><span style=\" color:#ff0000;\">two</span></p>";
    // An empty paragraph is stored with a blank in it and keeps its own zero margins.
    QTest::newRow("empty first paragraph")
        << "<p style=\"-qt-paragraph-type:empty;\"><br /></p><p>second</p>"
        << "<p style=\" margin-top:0px; margin-bottom:0px;\"> </p>\n<p >second</p>";
    // Text without tags is taken as plain text: the line feed becomes a line break within one
    // paragraph. Read as HTML it would have become a blank.
    QTest::newRow("plain text") << "first line\nsecond line"
                                << "<p >first line<br />second line</p>";
}

// Storing a text, as the main window does on every change of theme, must
// neither change nor mark what the user sees.
void TestCorrectedRichTextEdit::viewingLeavesTheTextAsItIs()
{
    QFETCH(QString, html);
    QFETCH(QString, stored);
    RichFixture f;
    f.showText(html);
    const QString shown = f.editor->toPlainText();
    QTextCursor cursor = f.editor->textCursor();
    cursor.setPosition(2);
    f.editor->setTextCursor(cursor);
    QCOMPARE(f.wrapper->text(), stored);
    // Asked twice, because the first reading must not alter the document in a way that the second
    // one shows.
    QCOMPARE(f.wrapper->text(), stored);
    QVERIFY(!f.wrapper->isModified());
    QCOMPARE(f.changes->count(), 0);
    QCOMPARE(f.editor->toPlainText(), shown);
    QCOMPARE(f.editor->textCursor().position(), 2);
    // Storing leaves no step in the undo history, which the user's first Ctrl+Z would otherwise
    // hit.
    QVERIFY(!f.editor->document()->isUndoAvailable());
}

// The optimiser is on at the start. It turns weight 600 into a bold tag and drops the standard
// margins of 12, which the unoptimised row spells out.
void TestCorrectedRichTextEdit::storedForm_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("optimize");
    QTest::addColumn<QString>("stored");
    QTest::newRow("optimised") << "<p>a <span style=\"font-weight:600\">b</span></p>" << true << "<p >a <b>b</b></p>";
    QTest::newRow("as Qt writes it")
        << "<p>a <span style=\"font-weight:600\">b</span></p>" << false
        << "<p style=\" margin-top:12px; margin-bottom:12px; margin-left:0px; margin-right:0px; -qt-block-indent:0; "
           "text-indent:0px;\">a <span style=\" font-weight:600;\">b</span></p>";
    QTest::newRow("empty") << "" << true << "";
}

void TestCorrectedRichTextEdit::storedForm()
{
    QFETCH(QString, html);
    QFETCH(bool, optimize);
    QFETCH(QString, stored);
    RichFixture f;
    f.showText(html);
    // The action is a switch, so one trigger turns the optimiser off.
    if (!optimize)
        f.trigger("RichOptimize");
    QCOMPARE(f.editor->isOptimizeEnabled(), optimize);
    QCOMPARE(f.editor->text(), stored);
}

// With the data file /tmp/notes/notes.qmr, "./pics/a.png" is shown from /tmp/notes/pics/a.png.
// Without a data file there is no folder to resolve against and the path stays as written. An
// absolute path stays absolute in both cases, even under the home folder.
void TestCorrectedRichTextEdit::picturePaths_data()
{
    QTest::addColumn<bool>("dataFile");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("shownSource");
    const QString home = QDir::homePath();
    QTest::newRow("relative, with a data file") << true << "./pics/a.png" << "/tmp/notes/pics/a.png";
    QTest::newRow("absolute outside, with a data file") << true << home + "/b.png" << home + "/b.png";
    QTest::newRow("relative, without a data file") << false << "./pics/a.png" << "./pics/a.png";
    QTest::newRow("absolute in the home folder, without a data file") << false << home + "/b.png" << home + "/b.png";
}

// A picture keeps its path through showing and storing; relative paths are
// shown against the data file's folder and stored relative again.
void TestCorrectedRichTextEdit::picturePaths()
{
    QFETCH(bool, dataFile);
    QFETCH(QString, source);
    QFETCH(QString, shownSource);
    RichFixture f;
    // The data file is set before the text, since the picture paths are resolved while the text is
    // put in.
    if (dataFile)
        f.owner.dataFile = QStringLiteral("/tmp/notes/notes.qmr");
    const QString html = QStringLiteral("<p>a <img src=\"%1\" /></p>").arg(source);
    f.showText(html);
    QTextCursor picture = f.editor->textCursor();
    // A cursor's character format is that of the character before it. The text is "a", a blank and
    // the picture, so position 3 reads the picture.
    picture.setPosition(3);
    QCOMPARE(picture.charFormat().toImageFormat().name(), shownSource);
    QCOMPARE(f.editor->text(), QStringLiteral("<p >a <img src=\"%1\" /></p>").arg(source));
}

// Read-only holds for the user: typing, pasting and formatting leave the text as it was. The
// program's own insert() and setPlainText() still work and stay.
void TestCorrectedRichTextEdit::readOnlyTakesEditsBack_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("stays");
    QTest::newRow("typed letter") << "type" << false;
    QTest::newRow("paste tab to line feed") << "PasteWithReplaceTabToReturn" << false;
    QTest::newRow("paste 8-bit text") << "PasteAsNoUnicodeText" << false;
    QTest::newRow("paste") << "Paste" << false;
    QTest::newRow("bold") << "RichBold" << false;
    QTest::newRow("insert by the program") << "insert" << true;
    QTest::newRow("plain text by the program") << "setPlainText" << true;
}

void TestCorrectedRichTextEdit::readOnlyTakesEditsBack()
{
    QFETCH(QString, edit);
    QFETCH(bool, stays);
    RichFixture f;
    f.showText("<p>one two</p>");
    f.editor->setReadOnly(true);
    // The TAB gives the command that replaces TABs something to do.
    EditorTest::setClipboard("pasted\ttext");
    const QString before = f.editor->text();
    QTextCursor cursor = f.editor->textCursor();
    cursor.setPosition(4);
    f.editor->setTextCursor(cursor);
    if (edit == "type")
        QTest::keyClicks(f.editor, "z");
    else if (edit == "insert")
        f.editor->insert("<b>in</b>");
    else if (edit == "setPlainText")
        f.editor->setPlainText("plain");
    else
        f.trigger(edit);
    QCOMPARE(f.editor->text() != before, stays);
    // The cursor must return to 4 too, not only the text to what it was.
    if (!stays)
        QCOMPARE(f.editor->textCursor().position(), 4);
    // Tab is not the editor's in read-only mode: nothing is typed and taken back.
    const int changes = f.changes->count();
    QTest::keyClick(f.editor, Qt::Key_Tab);
    QCOMPARE(f.changes->count(), changes);
}

// The clipboard goes in between "x" and "y", so the stored form shows both edges of the pasted
// part and whether formatting runs over into the neighbours.
void TestCorrectedRichTextEdit::pasteVariants_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("clipboardText");
    QTest::addColumn<QString>("clipboardHtml");
    QTest::addColumn<QString>("stored");
    // The TAB ends the paragraph, so "y" lands in the second one. The "<" is stored escaped,
    // because the text must not be read as markup.
    QTest::newRow("tab to line feed: text stays text")
        << "PasteWithReplaceTabToReturn" << "a<b\tc" << QString()
        << "<p >xa&lt;b</p>\n<p >cy</p>";
    // The a-umlaut fits into 8 bits and stays; the euro sign does not and becomes a question mark.
    QTest::newRow("8-bit text") << "PasteAsNoUnicodeText" << QString::fromUtf8("\u00e4\u20ac<i>") << QString()
                                << QString::fromUtf8("<p >x\u00e4?&lt;i&gt;y</p>");
    QTest::newRow("paste of html") << "Paste" << "bold" << "<b>bold</b>" << "<p >x<b>bold</b>y</p>";
    QTest::newRow("paste of text without addresses") << "Paste" << "a<b" << QString() << "<p >xa&lt;by</p>";
    // Plain text with an address is made into a link; only the address goes into it, not the word
    // before.
    QTest::newRow("paste of text with an address")
        << "Paste" << "see http://example.org" << QString()
        << "<p >xsee <a href=\"http://example.org\">http://example.org</a>y</p>";
    QTest::newRow("plain only") << "pastePlain" << "bold" << "<b>bold</b>" << "<p >xboldy</p>";
    // The plain text is read as HTML, and the HTML the clipboard also offers is passed over: "b"
    // is bold and no "i" appears.
    QTest::newRow("plain read as html") << "pastePlainAsHtml" << "a<b>b</b>" << "<i>i</i>" << "<p >xa<b>b</b>y</p>";
}

void TestCorrectedRichTextEdit::pasteVariants()
{
    QFETCH(QString, command);
    QFETCH(QString, clipboardText);
    QFETCH(QString, clipboardHtml);
    QFETCH(QString, stored);
    RichFixture f;
    f.showText("<p>xy</p>");
    QTextCursor cursor = f.editor->textCursor();
    cursor.setPosition(1);
    f.editor->setTextCursor(cursor);
    EditorTest::setClipboard(clipboardText, clipboardHtml);
    if (command == "pastePlain")
        f.wrapper->pastePlain();
    else if (command == "pastePlainAsHtml")
        f.wrapper->pastePlainAsHtml();
    else
        f.trigger(command);
    QCOMPARE(f.editor->text(), stored);
    QVERIFY(f.editor->isModified());
    QVERIFY(f.editor->isTouched());
    QVERIFY(f.changes->count() > 0);
}

void TestCorrectedRichTextEdit::pastedPictures_data()
{
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("after");
    // The picture bytes as text, for the rows where the clipboard's own bytes must be stored
    // unchanged. A picture given as an image is encoded by the editor, so those rows compare the
    // beginning only.
    const QString png = QString::fromLatin1(EditorTest::pngBytes(Qt::red).toBase64());
    QTest::newRow("screenshot") << QStringList{"image"} << QString() << "data:image/png;base64," << QString();
    // Its smallest encoding has no picture type.
    QTest::newRow("tiny screenshot") << QStringList{"tiny image"} << QString() << "data:image/png;base64,"
                                     << QString();
    QTest::newRow("picture file bytes") << QStringList{"image/png"} << QString()
                                        << "data:image/png;base64," + png << QString();
    // The picture is taken although text and HTML come first in the list of formats; the caption
    // follows it, and the plain text "words" is not used as well.
    QTest::newRow("web picture, its text and html first")
        << QStringList{"text/plain", "text/html", "image/png"} << "<p>caption</p>"
        << "data:image/png;base64," + png << "caption";
    // The bytes claim to be a PNG but do not decode, so the image is used instead of storing a
    // broken picture.
    QTest::newRow("bytes that are no picture, then the image")
        << QStringList{"image/png-broken", "image"} << QString() << "data:image/png;base64," << QString();
    QTest::newRow("no picture at all") << QStringList{"text/plain"} << QString() << QString() << "words";
}

// A picture is taken only from picture formats whose bytes are a picture,
// else from the image the clipboard gives; HTML and text with it go in after.
void TestCorrectedRichTextEdit::pastedPictures()
{
    QFETCH(QStringList, formats);
    QFETCH(QString, html);
    QFETCH(QString, source);
    QFETCH(QString, after);
    RichFixture f;
    f.showText(QString());
    auto *data = new QMimeData;
    for (const QString &format : formats) {
        if (format == "image" || format == "tiny image") {
            QImage image(format == "image" ? QSize(40, 30) : QSize(4, 4), QImage::Format_RGB32);
            image.fill(Qt::blue);
            data->setImageData(image);
        } else if (format == "image/png") {
            data->setData(format, EditorTest::pngBytes(Qt::red));
        } else if (format == "image/png-broken") {
            data->setData("image/png", "not a picture");
        } else if (format == "text/html") {
            data->setHtml(html);
        } else {
            data->setText("words");
        }
    }
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    f.trigger("Paste");
    const QString stored = f.editor->text();
    if (source.isEmpty()) {
        QVERIFY2(!stored.contains("<img"), qPrintable(stored));
    } else {
        QVERIFY2(stored.contains("<a href=\"#\"><img src=\"" + source), qPrintable(stored));
        QCOMPARE(stored.count("<img"), 1);
    }
    // In plain text a picture is one object replacement character. With it and the surrounding
    // blanks removed, only the words that came with the picture are left.
    QCOMPARE(f.editor->toPlainText().remove(QChar::ObjectReplacementCharacter).trimmed(), after);
    if (!source.isEmpty()) {
        // The picture shows: its data decodes.
        QTextCursor picture = f.editor->textCursor();
        // Position 1 is just after the first character, so this reads the picture's format and
        // also shows that the picture stands before the caption.
        picture.setPosition(1);
        const QString name = picture.charFormat().toImageFormat().name();
        QImage shown;
        QVERIFY(shown.loadFromData(QByteArray::fromBase64(name.mid(name.indexOf(",") + 1).toLatin1())));
    }
}

// HTML from the clipboard is data: its remote pictures are never fetched.
void TestCorrectedRichTextEdit::pastedHtmlFetchesNothing()
{
    QTcpServer server;
    // Without a port given, the system picks a free one. A fetch would show as a connection
    // waiting at this server.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/picture.png").arg(server.serverPort());
    RichFixture f;
    f.showText("<p>x</p>");
    EditorTest::setClipboard(url, QStringLiteral("<p>see <img src=\"%1\" /></p>").arg(url));
    f.trigger("Paste");
    // The bare address is pasted as well, because it ends like a picture file and could tempt the
    // editor to load it.
    EditorTest::setClipboard(url);
    f.trigger("Paste");
    // Painting is when a document asks for its pictures. The events handled afterwards give a
    // request the chance to reach the server, so the last check means something.
    f.editor->viewport()->repaint();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QVERIFY(f.editor->text().contains("<img src=\"" + url));
    QVERIFY(!server.hasPendingConnections());
}

// In "one cat, two cat" the word stands at 4-7 and 13-16. The second one is found although a bold
// part ends just before it.
void TestCorrectedRichTextEdit::lightFindAndReplace()
{
    RichFixture f;
    f.showText("<p>one cat, <b>two</b> cat</p>");
    f.trigger("Find");
    FindLightDialog *dialog = mainFindLightDialog();
    QVERIFY(dialog && dialog->isVisible());
    dialog->findChildren<QComboBox *>().at(0)->setEditText("cat");
    f.trigger("FindNext");
    QCOMPARE(selectionOf(f.editor), QString("4-7"));
    f.trigger("FindNext");
    QCOMPARE(selectionOf(f.editor), QString("13-16"));
    // There is no third match, and the search does not begin again at the top: the selection stays
    // on the last one.
    f.trigger("FindNext");
    QCOMPARE(selectionOf(f.editor), QString("13-16"));

    // Back to the start, so that the next search selects the first match and the replacement has
    // something to work on.
    f.editor->setCursorPosition(0);
    f.trigger("Replace");
    QVERIFY(dialog->isReplaceMode());
    dialog->findChildren<QComboBox *>().at(1)->setEditText("dog");
    f.trigger("FindNext");
    f.trigger("ReplaceCurrent");
    QCOMPARE(f.editor->toPlainText(), QString("one dog, two cat"));
    // Replacing also moves on to the next match. It is still at 13-16 because "dog" is as long as
    // "cat".
    QCOMPARE(selectionOf(f.editor), QString("13-16"));
    QVERIFY(f.editor->isModified());
    // The dialog does not belong to the fixture and would stay open after it.
    dialog->hide();
}

// Alt with a letter is swallowed while the commands are unlocked; with the commands locked the
// letter is typed at position 4.
void TestCorrectedRichTextEdit::altKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("text");
    QTest::newRow("Alt+letter types nothing") << int(Qt::Key_Q) << false << "one two";
    QTest::newRow("Alt+letter, commands locked") << int(Qt::Key_Q) << true << "one qtwo";
}

void TestCorrectedRichTextEdit::altKeys()
{
    QFETCH(int, key);
    QFETCH(bool, locked);
    QFETCH(QString, text);
    RichFixture f;
    f.showText("<p>one two</p>");
    f.editor->setCommandsLocked(locked);
    f.editor->setCursorPosition(4);
    QTest::keyClick(f.editor, Qt::Key(key), Qt::AltModifier, -1);
    QCOMPARE(f.editor->toPlainText(), text);
}

// A shortcut that took the press has run the command; the release must not run it again.
void TestCorrectedRichTextEdit::altDownRunsItsCommandOnce()
{
    RichFixture f;
    f.showText("<p>one</p>");
    // A shortcut is matched only in the active window, so without this and the focus the first
    // half would test the release instead.
    QApplication::setActiveWindow(&f.holder);
    f.editor->setFocus();
    QAction *center = EditorTest::action(f.editor, "RichCenter");
    QSignalSpy runs(center, &QAction::triggered);
    // Sends a press and a release. The shortcut takes the press, and a count of 2 would mean that
    // the release ran the command again.
    QTest::keyClick(f.editor, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(runs.count(), 1);
    QCOMPARE(int(f.editor->document()->firstBlock().blockFormat().alignment()), 0x94);

    // A press that reached the editor, no shortcut taking it, runs it on the release.
    runs.clear();
    // With no shortcut left the press goes to the editor itself, which waits for the release: the
    // count is 0 between the two events and 1 after them.
    center->setShortcuts({});
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
    QCoreApplication::sendEvent(f.editor, &press);
    QCOMPARE(runs.count(), 0);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::AltModifier);
    QCoreApplication::sendEvent(f.editor, &release);
    QCOMPARE(runs.count(), 1);
}

void TestCorrectedRichTextEdit::ctrlAltKeysGoToTheWindow()
{
    EditorTest::KeyRecorder window;
    // The recorder is the editor's parent, so a key the editor does not accept travels up to it.
    // One press must arrive once and leave no letter in the text.
    auto *editor = new CorrectedRichTextEdit(&window, "rich", 0, nullptr);
    editor->setText("<p>text</p>", false);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(window.keys.count(Qt::Key_A), 1);
    QCOMPARE(editor->toPlainText(), QString("text"));
}

void TestCorrectedRichTextEdit::lockedCommandsDoNothing()
{
    QmrTest::AnsweringWindow owner;
    // Built without the fixture: an editor made this way starts with its commands locked.
    CorrectedRichTextEdit editor(nullptr, "rich", 0, &owner);
    QVERIFY(editor.isCommandsLocked());
    editor.setText("<p>one <b>two</b></p>", false);
    editor.selectAll();
    EditorTest::action(&editor, "RichItalic")->trigger();
    EditorTest::action(&editor, "RichLinesToBlocks")->trigger();
    // A switch also counts as a command: while locked it must not flip, as the next line checks.
    EditorTest::action(&editor, "RichOptimize")->trigger();
    QVERIFY(editor.isOptimizeEnabled());
    QCOMPARE(editor.text(), QString("<p >one <b>two</b></p>"));
    QVERIFY(!editor.isModified());
    // Taking bold, italic and underline away is not locked.
    EditorTest::action(&editor, "RichBUI")->trigger();
    QCOMPARE(editor.text(), QString("<p >one two</p>"));
}

// The last column is the selection afterwards, which differs between commands when there was none:
// bold leaves the cursor at 5-5, whereas subscript selects the word it changed, 4-7.
void TestCorrectedRichTextEdit::characterFormatting_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("selection");
    QTest::newRow("bold, the word at the cursor") << "<p>one two three</p>" << 5 << 5 << "RichBold"
                                                   << "<p >one <b>two</b> three</p>" << "5-5";
    // The first character decides for the whole selection: it is bold, so bold is taken away
    // everywhere.
    QTest::newRow("bold, partly bold selection becomes normal")
        << "<p><b>a</b>b</p>" << 0 << 2 << "RichBold" << "<p >ab</p>" << "0-2";
    // Selected backwards, from 2 to 0. The first character is the first in the text, not the one
    // at the anchor, and the direction is kept.
    QTest::newRow("bold, normal first character makes it all bold")
        << "<p>a<b>b</b></p>" << 2 << 0 << "RichBold" << "<p ><b>ab</b></p>" << "2-0";
    // A weight written out as normal must count as not bold, just like a missing one.
    QTest::newRow("bold, weight 50 set on purpose") << "<p><span style=\"font-weight:400\">ab</span></p>" << 0 << 2
                                                     << "RichBold" << "<p ><b>ab</b></p>" << "0-2";
    QTest::newRow("italic") << "<p>one two</p>" << 0 << 3 << "RichItalic" << "<p ><i>one</i> two</p>" << "0-3";
    QTest::newRow("underline") << "<p>one two</p>" << 4 << 7 << "RichUnderline" << "<p >one <u>two</u></p>"
                               << "4-7";
    QTest::newRow("underline taken away") << "<p><u>one</u> two</p>" << 1 << 1 << "RichUnderline"
                                          << "<p >one two</p>" << "1-1";
    // Takes away these three only; the colour of the last word stays, which the next command would
    // remove too.
    QTest::newRow("bold, italic and underline cleared")
        << "<p><b><i>one</i></b> <u>two</u> <span style=\"color:#ff0000\">red</span></p>" << 0 << 11 << "RichBUI"
        << "<p >one two <span style=\" color:#ff0000;\">red</span></p>" << "0-11";
    QTest::newRow("clear format") << "<p><b>one</b> <span style=\"color:#ff0000\">two</span></p>" << 0 << 7
                                  << "RichClearFormat" << "<p >one two</p>" << "0-7";
    // A picture is held in a character format, so clearing the formats without care would delete
    // it. Here it survives between "a" and "b".
    QTest::newRow("clear format keeps a picture")
        << "<p><b>a</b><img src=\"data:image/png;base64,iVBO\" />b</p>" << 0 << 3 << "RichClearFormat"
        << "<p >a<img src=\"data:image/png;base64,iVBO\" />b</p>" << "0-3";
    // The end of the first paragraph counts as one character, at 3, so 1-6 covers "ne" and "tw".
    QTest::newRow("superscript over two paragraphs") << "<p>one</p><p>two</p>" << 1 << 6 << "RichSup"
        << "<p >o<span style=\" vertical-align:super;\">ne</span></p>\n"
           "<p ><span style=\" vertical-align:super;\">tw</span>o</p>"
        << "1-6";
    QTest::newRow("subscript of the word") << "<p>one two</p>" << 5 << 5 << "RichSub"
                                           << "<p >one <span style=\" vertical-align:sub;\">two</span></p>" << "4-7";
    QTest::newRow("strike") << "<p>one two</p>" << 0 << 3 << "RichStrike"
                            << "<p ><span style=\" text-decoration: line-through;\">one</span> two</p>" << "0-3";
    QTest::newRow("big") << "<p>one two</p>" << 0 << 3 << "RichBig"
                         << "<p ><span style=\" font-size:large;\">one</span> two</p>" << "0-3";
    QTest::newRow("small") << "<p>one two</p>" << 0 << 3 << "RichSmall"
                           << "<p ><span style=\" font-size:small;\">one</span> two</p>" << "0-3";
    // Alignment belongs to the paragraph: the one with the cursor changes, the other does not.
    QTest::newRow("centre") << "<p>one</p><p>two</p>" << 5 << 5 << "RichCenter"
                            << "<p >one</p>\n<p align=\"center\" >two</p>" << "5-5";
    QTest::newRow("right") << "<p>one</p>" << 1 << 1 << "RichRight" << "<p align=\"right\" >one</p>" << "1-1";
    QTest::newRow("left") << "<p align=\"center\">one</p>" << 1 << 1 << "RichLeft" << "<p >one</p>" << "1-1";
}

// The formatting commands through their actions: what the optimiser stores
// afterwards, and where they leave the selection.
void TestCorrectedRichTextEdit::characterFormatting()
{
    QFETCH(QString, html);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, command);
    QFETCH(QString, stored);
    QFETCH(QString, selection);
    RichFixture f;
    f.showText(html);
    // Taken from the editor and not from the row, because the stored form differs from the HTML
    // put in.
    const QString original = f.editor->text();
    f.select(anchor, position);
    f.trigger(command);
    QCOMPARE(f.editor->text(), stored);
    QCOMPARE(selectionOf(f.editor), selection);
    QVERIFY(f.editor->isModified());
    QVERIFY(f.editor->isTouched());
    // One undo takes the command back.
    f.editor->undo();
    QCOMPARE(f.editor->text(), original);
}

void TestCorrectedRichTextEdit::underlineTakesTheSpellingWaveAway()
{
    RichFixture f;
    f.showText("<p>one wrod</p>");
    QTextCursor word(f.editor->document());
    word.setPosition(4);
    word.setPosition(8, QTextCursor::KeepAnchor);
    QTextCharFormat wave;
    // The kind of underline a spelling mark has. The command must treat it as an underline to take
    // away, not as a reason to add a second one.
    wave.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    wave.setUnderlineColor(Qt::red);
    word.mergeCharFormat(wave);
    f.select(5, 5);
    f.trigger("RichUnderline");
    QTextCursor probe(f.editor->document());
    // Position 6 is inside the word, which runs from 4 to 8. The format is read directly to make
    // sure that the wave itself is gone from the document.
    probe.setPosition(6);
    QCOMPARE(probe.charFormat().underlineStyle(), QTextCharFormat::NoUnderline);
    QCOMPARE(f.editor->text(), QString("<p >one wrod</p>"));
}

void TestCorrectedRichTextEdit::colours_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("stored");
    const QString html = "<p><span style=\"color:#ff0000; background-color:#00ff00\">one</span> two</p>";
    QTest::newRow("text colour") << "RichColor" << QColor(Qt::blue)
                                 << "<p ><span style=\" color:#0000ff; background-color:#00ff00;\">one</span> two</p>";
    // Choosing black takes the colour out of the stored text instead of writing it, and white does
    // the same for the rear colour.
    QTest::newRow("black is no colour") << "RichColor" << QColor(Qt::black)
                                        << "<p ><span style=\" background-color:#00ff00;\">one</span> two</p>";
    QTest::newRow("rear colour") << "RichBackColor" << QColor(Qt::yellow)
                                 << "<p ><span style=\" color:#ff0000; background-color:#ffff00;\">one</span> two</p>";
    QTest::newRow("white is no rear colour") << "RichBackColor" << QColor(Qt::white)
                                             << "<p ><span style=\" color:#ff0000;\">one</span> two</p>";
    // An invalid colour is how a cancelled dialog answers.
    QTest::newRow("cancelled") << "RichColor" << QColor()
                               << "<p ><span style=\" color:#ff0000; background-color:#00ff00;\">one</span> two</p>";
}

void TestCorrectedRichTextEdit::colours()
{
    QFETCH(QString, command);
    QFETCH(QColor, color);
    QFETCH(QString, stored);
    RichFixture f;
    f.showText("<p><span style=\"color:#ff0000; background-color:#00ff00\">one</span> two</p>");
    f.select(0, 3);
    // The answer has to be ready first, because the command opens its dialog before trigger()
    // returns.
    EditorTest::answerNextColorDialog(color);
    f.trigger(command);
    QCOMPARE(f.editor->text(), stored);
    QCOMPARE(selectionOf(f.editor), QString("0-3"));
    // A cancelled choice leaves the text unmarked, though the group button checked below changes
    // even then.
    QCOMPARE(f.editor->isModified(), color.isValid());
    // The additional button offers the command from now on.
    QCOMPARE(f.editor->groupButton(CorrectedRichTextEdit::Command::Color)->defaultAction(),
             EditorTest::action(f.editor, command));
}

void TestCorrectedRichTextEdit::styleMemory()
{
    RichFixture f;
    f.editor->updateFace();
    f.showText("<p><span style=\"color:#ff0000; font-weight:600\">red</span> "
               "<span style=\"font-style:italic\">plain</span></p>");
    QAction *to = EditorTest::action(f.editor, "RichStyleToMemory");
    QAction *from = EditorTest::action(f.editor, "RichStyleFromMemory");
    // Icons have no comparison of their own, so both are drawn at 16 pixels and the pictures
    // compared.
    QCOMPARE(to->icon().pixmap(16).toImage(), createIcon(":/StyleToMemory").pixmap(16).toImage());
    f.select(1, 1);
    f.trigger("RichStyleToMemory");
    QCOMPARE(to->icon().pixmap(16).toImage(), createIcon(":/StyleToMemoryFull").pixmap(16).toImage());
    QCOMPARE(from->icon().pixmap(16).toImage(), createIcon(":/StyleFromMemoryFull").pixmap(16).toImage());
    // Once a style is remembered, applying it is the likely next step, so the button offers that
    // command and not the one just used.
    QCOMPARE(f.editor->groupButton(CorrectedRichTextEdit::Command::StyleToMemory)->defaultAction(), from);
    QVERIFY(!f.editor->isModified());
    // Position 6 is inside "plain", which runs from 4 to 9. With no selection the word is
    // formatted, and afterwards it is selected.
    f.select(6, 6);
    f.trigger("RichStyleFromMemory");
    // Exactly the remembered format: the italic of the word goes.
    QCOMPARE(f.editor->text(), QString("<p ><b><span style=\" color:#ff0000;\">red</span></b> "
                                       "<b><span style=\" color:#ff0000;\">plain</span></b></p>"));
    QCOMPARE(selectionOf(f.editor), QString("4-9"));
}

void TestCorrectedRichTextEdit::groupButtonsOfferTheLastCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("offeredBefore");
    QTest::addColumn<QString>("offeredAfter");
    QTest::newRow("alignment") << "RichCenter" << "RichLeft" << "RichCenter";
    QTest::newRow("special") << "RichSub" << "RichBig" << "RichSub";
    QTest::newRow("lines") << "RichLinesTo1Block" << "RichLinesToBlocks" << "RichLinesTo1Block";
    QTest::newRow("additional") << "RichBackColor" << "RichFont" << "RichBackColor";
    // The exception: the button offers another command than the one that ran.
    QTest::newRow("style to memory offers style from memory")
        << "RichStyleToMemory" << "RichFont" << "RichStyleFromMemory";
}

void TestCorrectedRichTextEdit::groupButtonsOfferTheLastCommand()
{
    QFETCH(QString, command);
    QFETCH(QString, offeredBefore);
    QFETCH(QString, offeredAfter);
    RichFixture f;
    // The commands on lines refuse to work on wrapped text and show a warning, so wrapping is off
    // for all rows.
    f.editor->setLineWrap(false);
    f.showText("<p>one</p>");
    QAction *action = EditorTest::action(f.editor, command);
    QToolButton *button = nullptr;
    for (QToolButton *candidate : f.editor->toolBar()->findChildren<QToolButton *>()) {
        // The button is found through the action it holds, so the test does not depend on the
        // order of the toolbar.
        if (candidate->actions().contains(action))
            button = candidate;
    }
    QVERIFY(button);
    QCOMPARE(button->defaultAction(), EditorTest::action(f.editor, offeredBefore));
    if (command == "RichBackColor")
        EditorTest::answerNextColorDialog(QColor());
    action->trigger();
    QCOMPARE(button->defaultAction(), EditorTest::action(f.editor, offeredAfter));
}

// The width of a TAB depends on the editor, so the rows write {tab} and {2tab}, and the test puts
// in the pixels.
void TestCorrectedRichTextEdit::blockCommands_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("selection");
    // At the very start of a paragraph a TAB indents the first line only; further inside, as in
    // the next row, it indents the whole block.
    QTest::newRow("tab at the start of a paragraph")
        << "<p>one</p>" << 0 << 0 << QStringList{"TabBlock"} << "<p style=\" text-indent:{tab}px;\">one</p>" << "0-0";
    QTest::newRow("tab inside a paragraph")
        << "<p>one</p>" << 1 << 1 << QStringList{"TabBlock"} << "<p style=\" -qt-block-indent:1;\">one</p>" << "1-1";
    // The block is indented by 2, so the first line can move back by two TAB widths at most, and
    // the third back tab changes nothing.
    QTest::newRow("back tab stops at the block's own indent")
        << "<p style=\"-qt-block-indent:2;\">one</p>" << 0 << 0
        << QStringList{"BacktabBlock", "BacktabBlock", "BacktabBlock"}
        << "<p style=\" -qt-block-indent:2; text-indent:-{2tab}px;\">one</p>" << "0-0";
    QTest::newRow("back tab inside stops at no indent")
        << "<p>one</p>" << 1 << 1 << QStringList{"BacktabBlock"} << "<p >one</p>" << "1-1";
    // Paragraphs start at 0, 4 and 8. The selection begins inside the first one, which gets the
    // block indent; the other two are covered from their start and get a first-line indent.
    QTest::newRow("tab over a selection from the middle")
        << "<p>one</p><p>two</p><p>six</p>" << 9 << 1 << QStringList{"TabBlock"}
        << "<p style=\" -qt-block-indent:1;\">one</p>\n<p style=\" text-indent:{tab}px;\">two</p>\n"
           "<p style=\" text-indent:{tab}px;\">six</p>"
        << "9-1";
    // The command widens the gap above the cursor's paragraph, held by the bottom margin of the
    // first and the top margin of the second. Both go from 0 to the standard 12, which is not
    // written out, so they vanish from the stored form.
    QTest::newRow("margins bigger, twice")
        << "<p style=\"margin-top:0px; margin-bottom:0px\">one</p><p style=\"margin-top:0px; margin-bottom:0px\">two</p>"
        << 5 << 5 << QStringList{"DownMargine"}
        << "<p style=\" margin-top:0px;\">one</p>\n<p style=\" margin-bottom:0px;\">two</p>" << "5-5";
    // From the standard margin a second run adds one pixel, 12 to 13, on both sides of the gap.
    QTest::newRow("margins bigger, then once more")
        << "<p style=\"margin-top:0px; margin-bottom:0px\">one</p><p style=\"margin-top:0px; margin-bottom:0px\">two</p>"
        << 5 << 5 << QStringList{"DownMargine", "DownMargine"}
        << "<p style=\" margin-top:0px; margin-bottom:13px;\">one</p>\n<p style=\" margin-top:13px; margin-bottom:0px;\">two</p>"
        << "5-5";
    // Nothing stands above the first paragraph, so only its own top margin shrinks, from 12 to 11.
    QTest::newRow("margins smaller on the first paragraph")
        << "<p>one</p><p>two</p>" << 1 << 1 << QStringList{"UpMargine"}
        << "<p style=\" margin-top:11px;\">one</p>\n<p >two</p>" << "1-1";
    QTest::newRow("standard margins on two paragraphs")
        << "<p style=\"margin-top:0px; margin-bottom:3px\">one</p><p style=\"margin-top:5px; margin-bottom:0px\">two</p>"
        << 1 << 6 << QStringList{"moveMarginsStandart"} << "<p >one</p>\n<p >two</p>" << "1-6";
    // The line breaks on both sides of "b" become ends of paragraphs. The selection then runs from
    // the start of "b" at 2 to the start of "c" at 4.
    QTest::newRow("lines to blocks, the cursor on the middle line")
        << "<p>a<br />b<br />c</p>" << 2 << 2 << QStringList{"RichLinesToBlocks"}
        << "<p >a</p>\n<p >b</p>\n<p >c</p>" << "2-4";
    QTest::newRow("lines to one block") << "<p>a</p><p>b</p><p>c</p>" << 0 << 5 << QStringList{"RichLinesTo1Block"}
                                        << "<p >a<br />b<br />c</p>" << "0-5";
}

void TestCorrectedRichTextEdit::blockCommands()
{
    QFETCH(QString, html);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QStringList, commands);
    QFETCH(QString, stored);
    QFETCH(QString, selection);
    RichFixture f;
    f.editor->setLineWrap(false);
    f.showText(html);
    f.select(anchor, position);
    for (const QString &command : commands) {
        // The standard margins have no command of their own.
        if (EditorTest::action(f.editor, command))
            f.trigger(command);
        else
            QVERIFY(QMetaObject::invokeMethod(f.editor, qPrintable(command)));
    }
    // Rounded to whole pixels, as the stored form has them.
    const int tab = qRound(f.editor->tabStopDistance());
    stored.replace("{tab}", QString::number(tab)).replace("{2tab}", QString::number(2 * tab));
    QCOMPARE(f.editor->text(), stored);
    QCOMPARE(selectionOf(f.editor), selection);
    QVERIFY(f.editor->isModified());
    QVERIFY(f.editor->isTouched());
}

void TestCorrectedRichTextEdit::lineCommandsRefuseWrappedText()
{
    RichFixture f;
    f.editor->setLineWrap(true);
    f.showText("<p>a<br />b</p>");
    // Taken in stored form before the commands run, so a partial conversion would show.
    const QString before = f.editor->text();
    for (const char *command : {"RichLinesToBlocks", "RichLinesTo1Block"})
        f.trigger(command);
    QCOMPARE(f.editor->text(), before);
    // One warning for each of the two refused commands.
    QCOMPARE(EditorTest::shownBoxes(),
             QStringList({"Warning: Please, unwrap text", "Warning: Please, unwrap text"}));
}

void TestCorrectedRichTextEdit::offScreenConversions()
{
    QCOMPARE(htmlWithBackColor("x", Qt::yellow), QString("<p ><span style=\" background-color:#ffff00;\">x</span></p>"));
    // Unlike the command in the editor, this conversion gives the paragraphs zero margins, so the
    // lines stay as close together as before.
    QCOMPARE(htmlLinesToBlocks("<p>a<br />b<br />c</p>"),
             QString("<p style=\" margin-top:0px; margin-bottom:0px;\">a</p>\n"
                     "<p style=\" margin-top:0px; margin-bottom:0px;\">b</p>\n"
                     "<p style=\" margin-top:0px; margin-bottom:0px;\">c</p>"));
    // An editor built from a text, without a window, is meant for use by code: its commands are
    // unlocked and everything is selected, so a command can follow directly.
    CorrectedRichTextEdit offScreen("<p>all of it</p>", nullptr);
    QVERIFY(!offScreen.isCommandsLocked());
    QCOMPARE(offScreen.textCursor().selectedText(), QString("all of it"));
}

// Setting the text again from its stored form, after a user's change, keeps
// the change marked, also for a text long enough to wait.
void TestCorrectedRichTextEdit::reloadKeepsTheChange()
{
    RichFixture f(waitingTime);
    // Long enough to wait when set from outside. The reload must put it in at once, or the
    // selection and scroll position would have nothing to apply to.
    f.showText(longText(80));
    f.select(2, 9);
    f.trigger("RichBold");
    // The stored form with the bold part is what the reload starts from, so it must come out the
    // same again.
    const QString changed = f.editor->text();
    const int scroll = f.editor->scrollPosition();
    f.editor->reloadStoredHtml();
    QVERIFY(!f.editor->isWaitingText());
    QVERIFY(f.editor->isModified());
    QVERIFY(f.editor->isTouched());
    QCOMPARE(f.editor->text(), changed);
    QCOMPARE(selectionOf(f.editor), QString("2-9"));
    QCOMPARE(f.editor->scrollPosition(), scroll);
}

QMR_TEST_MAIN(TestCorrectedRichTextEdit)
#include "tst_correctedrichtextedit.moc"
