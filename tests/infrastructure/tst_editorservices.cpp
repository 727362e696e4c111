#include "qmrtest.h"

#include "editorservices.h"
#include "plaintexteditbase.h"
#include "richtexteditbase.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The blocks of an HTML text as the rich text engine reads it.
QTextDocument *readHtml(QObject *parent, const QString &html)
{
    auto *document = new QTextDocument(parent);
    document->setHtml(html);
    return document;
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
};

void TestEditorServices::builtInServices()
{
    EditorServices *services = editorServices();
    QVERIFY(services);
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
    QTest::newRow("one leading line feed dropped") << "\n\nx" << false << "\nx";
    QTest::newRow("fragment markers removed") << "<!--StartFragment-->a<!--EndFragment-->" << false << "a";
    QTest::newRow("body kept")
        << "<html><body style=\"x\">\n<p>a</p></body></html>" << false << "<p>a</p>";
    QTest::newRow("whole document kept")
        << "<html><body>\n<p>a</p></body></html>" << true << "<html><body>\n<p>a</p></body></html>";
    QTest::newRow("body without its end stays") << "<body><p>a</p>" << false << "<body><p>a</p>";
}

void TestEditorServices::simplifyHtml()
{
    QFETCH(QString, text);
    QFETCH(bool, keepWholeDocument);
    QTEST(editorServices()->simplifyHtml(text, false, keepWholeDocument), "expected");
}

void TestEditorServices::imageFormatOfFile()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = QmrTest::env().tempPath(QStringLiteral("picture.PNG"));
    QVERIFY(image.save(png, "PNG"));
    const QString bare = QmrTest::env().tempPath(QStringLiteral("picture"));
    QVERIFY(image.save(bare, "BMP"));
    const QString text = QmrTest::env().tempPath(QStringLiteral("notes.png"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    QCOMPARE(editorServices()->imageFormatOfFile(png), QStringLiteral("png"));
    QCOMPARE(editorServices()->imageFormatOfFile(bare), QStringLiteral("bmp"));
    QCOMPARE(editorServices()->imageFormatOfFile(text), QString());
    QCOMPARE(editorServices()->imageFormatOfFile(QmrTest::env().tempPath(QStringLiteral("missing.gif"))), QString());
}

void TestEditorServices::htmlLinesToBlocks()
{
    const QString html =
        editorServices()->htmlLinesToBlocks(QStringLiteral("<p>one<br>two</p><p style=\"margin-top:20px\">three"));
    QTextDocument *document = readHtml(this, html);
    QCOMPARE(document->toPlainText(), QStringLiteral("one\ntwo\nthree"));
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
    for (int position = 1; position <= 3; ++position) {
        QTextCursor cursor(document);
        cursor.setPosition(position);
        const QBrush brush = cursor.charFormat().background();
        QCOMPARE(brush.style() == Qt::NoBrush ? QColor() : brush.color(), expected);
    }
}

QMR_TEST_MAIN(TestEditorServices)
#include "tst_editorservices.moc"
