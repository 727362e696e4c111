/*
 * Checks how htmlForExport rewrites rich text: Qt's private block indents become left margins in
 * pixels, and picture files become data URIs when that is asked for. The helpers build a paragraph
 * before and after the change, so most indent rows can compare the whole text. Pixel values are
 * worked out from the font in use and not written down, because line heights differ between
 * machines. Settings are reset before each test, and a null settings pointer selects the built-in
 * indent step.
 */
#include "qmrtest.h"

#include "exporthtml.h"
#include "pictures.h"
#include "settings.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>

namespace {

// Three line heights of the application font: the tab width without settings.
int stepWithoutSettings()
{
    // A line height of 20 pixels, for example, gives a step of 60.
    return 3 * QFontMetrics(QGuiApplication::font()).height();
}

// Apart from the one declaration, this text and the one from withMargin() must stay identical down
// to the spaces, since the tests compare them whole.
QString indented(int level)
{
    return QStringLiteral("<p style=\" margin-top:0px; -qt-block-indent:%1; text-indent:0px;\">x</p>").arg(level);
}

QString withMargin(int pixels)
{
    return QStringLiteral("<p style=\" margin-top:0px; margin-left:%1px; text-indent:0px;\">x</p>").arg(pixels);
}

} // namespace

class TestExportHtml : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void indentLevels_data();
    void indentLevels();
    void indentStepFromSettings();
    void picturesEmbedded();
    void picturesLeftAlone_data();
    void picturesLeftAlone();
};

void TestExportHtml::init()
{
    // Runs before every data row as well, so a tab width or font stored by one test cannot change
    // the step in the next.
    QmrTest::env().resetSettings();
}

void TestExportHtml::indentLevels_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    // Level 0 loses its declaration together with the semicolon. The spaces on both sides of it
    // remain, hence the double space in the expected text.
    QTest::newRow("level 0 removed")
        << indented(0) << "<p style=\" margin-top:0px;  text-indent:0px;\">x</p>";
    // Levels 1 to 20 are converted; 21 is the first that stays as it is.
    for (int level = 1; level <= 20; ++level)
        QTest::addRow("level %d", level) << indented(level) << withMargin(level * stepWithoutSettings());
    QTest::newRow("level 21 stays") << indented(21) << indented(21);
    // Guards against matching part of a number: a search for level 2 without the semicolon would
    // also hit level 21 and leave a stray 1 behind. Level 11 does the same for level 1.
    QTest::newRow("levels mixed")
        << indented(2) + indented(0) + indented(21) + indented(11)
        << withMargin(2 * stepWithoutSettings()) + "<p style=\" margin-top:0px;  text-indent:0px;\">x</p>" +
               indented(21) + withMargin(11 * stepWithoutSettings());
    QTest::newRow("case-sensitive") << "-QT-BLOCK-INDENT:1;" << "-QT-BLOCK-INDENT:1;";
    QTest::newRow("without semicolon") << "-qt-block-indent:1\"" << "-qt-block-indent:1\"";
}

void TestExportHtml::indentLevels()
{
    QFETCH(QString, html);
    QTEST(htmlForExport(html, nullptr, false, nullptr), "expected");
}

void TestExportHtml::indentStepFromSettings()
{
    Settings settings;
    // The tab width counts tenths of a line height, so 25 means two and a half lines.
    settings.setIValue(sidDescriptionTab, 25);
    settings.setSValue(sidFontMainEditWidgetData, QStringLiteral("DejaVu Sans|30,50,0"));
    QFont font = QGuiApplication::font();
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setPointSize(30);
    // The step is cut to whole pixels before it is multiplied by the level. With a line of 47
    // pixels it is 1175 / 10 = 117, and level 3 gives 351, where multiplying first would give 352.
    const int step = 25 * QFontMetrics(font).height() / 10;
    // If both steps were equal, the test would pass even with the settings ignored.
    QVERIFY(step != stepWithoutSettings());
    QCOMPARE(htmlForExport(indented(3), &settings, false, nullptr), withMargin(3 * step));
}

void TestExportHtml::picturesEmbedded()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The picture has to exist on disk, because the export reads it from the path in the src
    // attribute.
    const QString path = QmrTest::env().tempPath(QStringLiteral("export.png"));
    QVERIFY(image.save(path, "PNG"));
    const QString uri = fileToDataUri(path);
    QVERIFY(!uri.isEmpty());

    // The second paragraph has an indent, so one call has to do both conversions without one
    // undoing the other.
    const QString html = QStringLiteral("<p>a<img src=\"%1\">b</p><p style=\"-qt-block-indent:1;\">c</p>").arg(path);
    const QString exported = htmlForExport(html, nullptr, true, nullptr);
    QVERIFY2(exported.contains(QStringLiteral("src=\"") + uri + QLatin1Char('"')), qPrintable(exported));
    // A path left in the text would tie the exported page to this machine.
    QVERIFY(!exported.contains(path));
    QVERIFY(!exported.contains(QStringLiteral("-qt-block-indent")));
    QVERIFY(exported.contains(QStringLiteral("margin-left:%1px;").arg(stepWithoutSettings())));
}

void TestExportHtml::picturesLeftAlone_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("integratePictures");
    QTest::addColumn<QString>("kept");

    const QString path = QmrTest::env().tempPath(QStringLiteral("kept.png"));
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The file really exists, so in the first row it is the flag alone that keeps it from being
    // embedded.
    QVERIFY(image.save(path, "PNG"));
    QTest::newRow("not asked to") << "<p><img src=\"" + path + "\"></p>" << false << "<img src=\"" + path + "\">";
    // A picture that cannot be read keeps its reference; the attribute is neither emptied nor
    // removed.
    QTest::newRow("missing file") << "<p><img src=\"/no/such/file.png\"></p>" << true << "src=\"/no/such/file.png\"";
    QTest::newRow("data URI stays")
        << "<p><img src=\"data:image/png;base64,AAAA\"></p>" << true << "src=\"data:image/png;base64,AAAA\"";
    QTest::newRow("no picture: the text as it is") << "<p>x</p>" << true << "<p>x</p>";
}

void TestExportHtml::picturesLeftAlone()
{
    QFETCH(QString, html);
    QFETCH(bool, integratePictures);
    QFETCH(QString, kept);
    const QString exported = htmlForExport(html, nullptr, integratePictures, nullptr);
    QVERIFY2(exported.contains(kept), qPrintable(exported));
    // The data URI row carries AAAA as its data, so this check does not mistake a picture that was
    // in the text from the start for one that the export has added.
    QVERIFY(!exported.contains(QStringLiteral("base64,iVBOR")));
}

QMR_TEST_MAIN(TestExportHtml)
#include "tst_exporthtml.moc"
