/*
 * Checks the editor services: creating edits, rewriting HTML, recognising picture files, and
 * embedding or removing pictures. Where the markup itself does not matter, the resulting HTML is
 * read back through a QTextDocument and the test looks at blocks, formats and text. The picture
 * tests build an edit from HTML, select by cursor position, where each picture counts as one
 * character, and then inspect picture names or the plain text. The files they need are written to
 * the temporary folder first.
 */
#include "qmrtest.h"

#include "editorservices.h"
#include "pictures.h"
#include "plaintexteditbase.h"
#include "richtexteditbase.h"

#include <QFileInfo>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace {

// The blocks of an HTML text as the rich text engine reads it.
QTextDocument *readHtml(QObject *parent, const QString &html)
{
    // The parent owns the document, so the tests pass themselves and never delete it.
    auto *document = new QTextDocument(parent);
    document->setHtml(html);
    return document;
}

// The sources of the pictures of a document, in text order.
QStringList pictureSources(const QTextDocument *document)
{
    QStringList sources;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // Neighbouring pictures with equal formats share one fragment, so a name is added for
            // each of its characters: the same picture twice in a row gives one fragment of length
            // 2 and two entries. Text fragments fail the condition at once.
            for (int i = 0; format.isImageFormat() && i < it.fragment().length(); ++i)
                sources.append(format.toImageFormat().name());
        }
    }
    return sources;
}

QString savedPicture(const QString &name)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString path = QmrTest::env().tempPath(name);
    // An empty path reports that saving failed; the caller checks for it.
    return image.save(path, "PNG") ? path : QString();
}

} // namespace

class TestEditorServices : public QObject
{
    Q_OBJECT

private slots:
    void builtInServices();
    void simplifyHtml_data();
    void simplifyHtml();
    void imageFormatOfFile();
    void htmlLinesToBlocks();
    void htmlWithBackColor_data();
    void htmlWithBackColor();
    void richTextEditWithText();
    void integrateImages();
    void removeSelectedImages_data();
    void removeSelectedImages();
    void defaultParagraphMargin();
};

void TestEditorServices::builtInServices()
{
    EditorServices *services = editorServices();
    QVERIFY(services);
    // Declared first and owner of both edits, which it deletes at the end of the test.
    QWidget parent;
    RichTextEditBase *rich = services->createRichTextEdit(&parent, "editBox");
    QCOMPARE(rich->parent(), &parent);
    QCOMPARE(rich->objectName(), QStringLiteral("editBox"));
    PlainTextEditBase *plain = services->createPlainTextEdit(&parent, "viewer");
    QCOMPARE(plain->parent(), &parent);
    QCOMPARE(plain->objectName(), QStringLiteral("viewer"));
}

void TestEditorServices::simplifyHtml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keepWholeDocument");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain text unchanged") << "just text" << false << "just text";
    // Of two leading line feeds the second stays.
    QTest::newRow("one leading line feed dropped") << "\n\nx" << false << "\nx";
    QTest::newRow("fragment markers removed") << "<!--StartFragment-->a<!--EndFragment-->" << false << "a";
    // Just the inside of the body remains: the tag goes with its attributes, and so does the line
    // feed right after it.
    QTest::newRow("body kept")
        << "<html><body style=\"x\">\n<p>a</p></body></html>" << false << "<p>a</p>";
    QTest::newRow("whole document kept")
        << "<html><body>\n<p>a</p></body></html>" << true << "<html><body>\n<p>a</p></body></html>";
    // Without the closing tag the extent of the body is unknown, and the text comes back as it
    // was.
    QTest::newRow("body without its end stays") << "<body><p>a</p>" << false << "<body><p>a</p>";
}

void TestEditorServices::simplifyHtml()
{
    QFETCH(QString, text);
    QFETCH(bool, keepWholeDocument);
    // QTEST reads the "expected" column itself, so that one is not fetched above.
    QTEST(editorServices()->simplifyHtml(text, false, keepWholeDocument), "expected");
}

void TestEditorServices::imageFormatOfFile()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The upper-case extension makes sure that the format comes back in lower case.
    const QString png = QmrTest::env().tempPath(QStringLiteral("picture.PNG"));
    QVERIFY(image.save(png, "PNG"));
    // No extension at all, so the format has to come from the contents.
    const QString bare = QmrTest::env().tempPath(QStringLiteral("picture"));
    QVERIFY(image.save(bare, "BMP"));
    // The reverse case: the name promises a picture, the contents are text, and the result is
    // empty.
    const QString text = QmrTest::env().tempPath(QStringLiteral("notes.png"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closed so that the bytes are on disk before the file is examined.
    file.close();

    QCOMPARE(editorServices()->imageFormatOfFile(png), QStringLiteral("png"));
    QCOMPARE(editorServices()->imageFormatOfFile(bare), QStringLiteral("bmp"));
    QCOMPARE(editorServices()->imageFormatOfFile(text), QString());
    QCOMPARE(editorServices()->imageFormatOfFile(QmrTest::env().tempPath(QStringLiteral("missing.gif"))), QString());
}

void TestEditorServices::htmlLinesToBlocks()
{
    // Covers a line break inside a paragraph, a margin that must go, and a last paragraph left
    // open.
    const QString html =
        editorServices()->htmlLinesToBlocks(QStringLiteral("<p>one<br>two</p><p style=\"margin-top:20px\">three"));
    QTextDocument *document = readHtml(this, html);
    QCOMPARE(document->toPlainText(), QStringLiteral("one\ntwo\nthree"));
    // The text alone would not prove the split, because toPlainText() also turns a line separator
    // inside a block into a line feed. Three blocks do.
    QCOMPARE(document->blockCount(), 3);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QVERIFY(!block.text().contains(QChar::LineSeparator));
        QCOMPARE(block.blockFormat().topMargin(), 0.0);
        QCOMPARE(block.blockFormat().bottomMargin(), 0.0);
    }
    QVERIFY(editorServices()->htmlLinesToBlocks(QString()).isEmpty());
}

void TestEditorServices::htmlWithBackColor_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("colour applied") << "<b>x</b> y" << QColor(Qt::cyan) << QColor(Qt::cyan);
    // An invalid colour in the last column means that no background is expected.
    QTest::newRow("white is no background") << "x y" << QColor(Qt::white) << QColor();
    QTest::newRow("white takes a background off")
        << "<span style=\"background-color:#ff0000;\">x y</span>" << QColor(Qt::white) << QColor();
}

void TestEditorServices::htmlWithBackColor()
{
    QFETCH(QString, html);
    QFETCH(QColor, color);
    QFETCH(QColor, expected);

    QTextDocument *document = readHtml(this, editorServices()->htmlWithBackColor(html, color));
    QCOMPARE(document->toPlainText(), QStringLiteral("x y"));
    // charFormat() describes the character before the cursor, so positions 1 to 3 cover "x", the
    // space and "y".
    for (int position = 1; position <= 3; ++position) {
        QTextCursor cursor(document);
        cursor.setPosition(position);
        const QBrush brush = cursor.charFormat().background();
        // A brush without a style still has a colour, black, so it is mapped to the invalid colour
        // before comparing.
        QCOMPARE(brush.style() == Qt::NoBrush ? QColor() : brush.color(), expected);
    }
}

void TestEditorServices::richTextEditWithText()
{
    QWidget owner;
    const std::unique_ptr<RichTextEditBase> edit =
        editorServices()->createRichTextEditWithText(QStringLiteral("<p>one</p><p>two</p>"), &owner);
    // The owner passed in does not become the parent. The unique_ptr owns the edit, and a parent
    // would delete it a second time.
    QVERIFY(!edit->parent());
    QVERIFY(!edit->isVisible());
    QCOMPARE(edit->toPlainText(), QStringLiteral("one\ntwo"));
    const QTextCursor cursor = edit->textCursor();
    QCOMPARE(cursor.selectionStart(), 0);
    // The count includes the closing paragraph mark: "one\ntwo" has 7 characters, the count is 8
    // and the selection ends at 7, so all the text is selected.
    QCOMPARE(cursor.selectionEnd(), edit->document()->characterCount() - 1);
}

void TestEditorServices::integrateImages()
{
    const QString first = savedPicture(QStringLiteral("first.png"));
    const QString second = savedPicture(QStringLiteral("second.png"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    // Five ways to name a picture: a plain path, a file URL, a relative name, a missing file and
    // data that is already embedded.
    const QString html = QStringLiteral("<p><img src=\"%1\">a<img src=\"%2\"><img src=\"second.png\">"
                                        "<img src=\"/no/such.png\"><img src=\"data:image/png;base64,AAAA\"></p>")
                             .arg(first, QUrl::fromLocalFile(second).toString());

    const std::unique_ptr<RichTextEditBase> edit = editorServices()->createRichTextEditWithText(html, nullptr);
    // The relative name is resolved against this folder. Without the trailing slash, URL
    // resolution would drop the folder's own name.
    edit->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(second).absolutePath() + QLatin1Char('/')));
    // Positions 0 to 1 hold the first picture, so the second must keep its URL in the check below.
    QTextCursor onlyFirst(edit->document());
    onlyFirst.setPosition(0);
    onlyFirst.setPosition(1, QTextCursor::KeepAnchor);
    editorServices()->integrateImages(edit.get(), &onlyFirst);
    const QString firstUri = fileToDataUri(first);
    QCOMPARE(pictureSources(edit->document()).at(0), firstUri);
    QCOMPARE(pictureSources(edit->document()).at(1), QUrl::fromLocalFile(second).toString());

    // A null cursor means the whole document. The first picture is embedded by now and has to pass
    // through unchanged.
    editorServices()->integrateImages(edit.get(), nullptr);
    const QString secondUri = fileToDataUri(second);
    // The relative name and the URL lead to the same file and so to the same data. A file that
    // cannot be found keeps its name.
    QCOMPARE(pictureSources(edit->document()),
             QStringList({firstUri, secondUri, secondUri, QStringLiteral("/no/such.png"),
                          QStringLiteral("data:image/png;base64,AAAA")}));
    // All five pictures are still there, so each was replaced in place and none lost or doubled.
    QCOMPARE(edit->toPlainText().count(QChar::ObjectReplacementCharacter), 5);
}

void TestEditorServices::removeSelectedImages_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("plain");

    const QString picture(QChar::ObjectReplacementCharacter);
    // "a", picture, "b", picture, picture, "c"
    QTest::newRow("everything") << 0 << 6 << "a b  c";
    // Positions 2 to 4 hold "b" and the first picture of the pair. That picture becomes a space
    // and its neighbour stays.
    QTest::newRow("part of the text") << 2 << 4 << "a" + picture + "b " + picture + "c";
    QTest::newRow("no selection: the picture before the cursor") << 4 << 4
                                                                   << "a" + picture + "b " + picture + "c";
    // The character before position 3 is the "b", so there is nothing to remove.
    QTest::newRow("no selection after a letter") << 3 << 3 << "a" + picture + "b" + picture + picture + "c";
}

void TestEditorServices::removeSelectedImages()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    const QString html = QStringLiteral("<p style=\"margin-left:20px;\">a<img src=\"x.png\">b"
                                        "<img src=\"y.png\"><img src=\"z.png\">c</p>");
    const std::unique_ptr<RichTextEditBase> edit = editorServices()->createRichTextEditWithText(html, nullptr);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(anchor);
    // With equal positions this leaves no selection, which is how the last two rows arise.
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    // textCursor() returned a copy, so the selection has to be set back into the edit.
    edit->setTextCursor(cursor);
    editorServices()->removeSelectedImages(edit.get());
    QTEST(edit->toPlainText(), "plain");
    // Removing a picture must not disturb the format of the paragraph around it.
    QCOMPARE(edit->document()->firstBlock().blockFormat().leftMargin(), 20.0);
}

void TestEditorServices::defaultParagraphMargin()
{
    // The scope operator is needed because this test method has the same name and hides the free
    // function.
    QCOMPARE(::defaultParagraphMargin(), 12);
    setDefaultParagraphMargin(9);
    QCOMPARE(::defaultParagraphMargin(), 9);
    // The setting is shared by the whole process, so the initial 12 is put back.
    setDefaultParagraphMargin(12);
}

QMR_TEST_MAIN(TestEditorServices)
#include "tst_editorservices.moc"
