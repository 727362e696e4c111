/*
 * Checks how a picture name becomes a pixmap or an icon: which variant of a resource is taken,
 * when a file in the face folder replaces it, how large the result is and what is reported if
 * nothing is found. The tests share the settings, the scale rate, the application folder and the
 * list read by loadFaces, so init and cleanup put these back around each row. A test writes its
 * face files first, calls loadFaces next and creates pixmaps last, because files written later are
 * not noticed. The boxes recorded by the presenter show whether a problem was reported.
 */
#include "qmrtest.h"

#include "applicationservices.h"
#include "iconfaces.h"
#include "myregistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSet>

// The test resources under ":/walk/" are plain squares: variant 1 red, 2 green, 3 blue.
// "WalkBroken" pictures have a variant 2 that cannot be read.
class TestIconFaces : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void changedFaceFileShowsAfterTheFaceIsReadAgain_data();
    void changedFaceFileShowsAfterTheFaceIsReadAgain();

    void pixelSize_data();
    void pixelSize();
    void variantWalk_data();
    void variantWalk();
    void unreadableLevelCountsAsDefault();
    void doubleSlashName();

    void faceFileWins_data();
    void faceFileWins();
    void faceFileMatchesFirstNamePart();
    void unreadableFaceFileFallsBack();
    void faceSvgIsRenderedAtSize();
    void loadFacesFollowsTheFolder();

    void missingPictureIsReported_data();
    void missingPictureIsReported();

    void scaledIconHasFourSizes();
    void iconSetHasDefaultVariantOfEveryPicture();
    void iconSetNamesOfTheProgram_data();
    void iconSetNamesOfTheProgram();

private:
    // Reads one pixel in the middle, which is enough for pictures of a single colour and stays
    // clear of edges that scaling may blend. A null pixmap has no such pixel, so the result means
    // something only for a loaded picture.
    static QColor centreColour(const QPixmap &pixmap);
    // Writes raw bytes, so a test can also supply an SVG or something that is no picture. The
    // folder is made on demand because init removes it.
    void writeFace(const QString &fileName, const QByteArray &content);
    void writeFaceImage(const QString &fileName, const QColor &colour, const char *format);
    // Worked out anew at each call, so it follows setApplicationFolder at once.
    QString faceDir() const { return applicationFolder() + QStringLiteral("/face"); }
};

QColor TestIconFaces::centreColour(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    return QColor(image.pixel(image.width() / 2, image.height() / 2));
}

void TestIconFaces::writeFace(const QString &fileName, const QByteArray &content)
{
    QDir().mkpath(faceDir());
    QFile file(faceDir() + QLatin1Char('/') + fileName);
    // A failed check leaves only this helper. The failure is recorded, but the calling test goes
    // on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void TestIconFaces::writeFaceImage(const QString &fileName, const QColor &colour, const char *format)
{
    QDir().mkpath(faceDir());
    // Neither square nor of a requested size, so a face file has to be scaled to give the 16 by 16
    // pixels the tests ask for.
    QImage image(5, 7, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(faceDir() + QLatin1Char('/') + fileName, format));
}

void TestIconFaces::init()
{
    QmrTest::env().resetSettings();
    QmrTest::env().clearRecords();
    QmrTest::env().services.rate = 1.0;
    // The folder goes before loadFaces runs. The other way round, the list would still name files
    // of an earlier test.
    QDir(faceDir()).removeRecursively();
    loadFaces();
}

void TestIconFaces::cleanup()
{
    // Must come before the application folder is set back: faceDir() depends on it, and the folder
    // made under a changed path would be left behind.
    QDir(faceDir()).removeRecursively();
    setApplicationFolder(QmrTest::env().applicationFolder());
    loadFaces();
    QmrTest::env().services.rate = 1.0;
}

void TestIconFaces::pixelSize_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("plain icon") << 1.0 << 1.0 << QSize(16, 16) << QSize(16, 16);
    // The rate is brought to a step of one half before it is used: 1.25 becomes 1.5 and gives 24,
    // where the plain product would be 20. In the next row 1.1 becomes 1.
    QTest::newRow("rate 1.25 rounds up to one and a half") << 1.25 << 1.0 << QSize(16, 16) << QSize(24, 24);
    QTest::newRow("rate 1.1 rounds down to one") << 1.1 << 1.0 << QSize(16, 16) << QSize(16, 16);
    QTest::newRow("scale 1.5 at rate 1") << 1.0 << 1.5 << QSize(16, 16) << QSize(24, 24);
    QTest::newRow("scale 4 of a scaled icon") << 1.0 << 4.0 << QSize(16, 16) << QSize(64, 64);
    // 16 * 2.0 * 1.5 = 48.
    QTest::newRow("scale and rate multiply") << 1.5 << 2.0 << QSize(16, 16) << QSize(48, 48);
    QTest::newRow("tree picture at rate 1.5") << 1.5 << 1.0 << QSize(8, 12) << QSize(12, 18);
    // 9 * 1.5 = 13.5 gives 14 and 5 * 1.5 = 7.5 gives 8.
    QTest::newRow("half pixels round up") << 1.5 << 1.0 << QSize(9, 5) << QSize(14, 8);
}

void TestIconFaces::pixelSize()
{
    QFETCH(double, rate);
    QFETCH(double, scale);
    QFETCH(QSize, requested);
    QFETCH(QSize, expected);
    QmrTest::env().services.rate = rate;
    const QPixmap pixmap = createPixmap(QStringLiteral(":/walk/WalkAll"), scale, requested.width(), requested.height());
    QCOMPARE(pixmap.size(), expected);
}

void TestIconFaces::variantWalk_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("level");
    QTest::addColumn<QColor>("expected");

    const QColor one(Qt::red);
    const QColor two(Qt::green);
    const QColor three(Qt::blue);
    // The rows follow one rule: take the lowest readable variant at or above the level, and if
    // there is none, the highest readable one below it. With variants 1 and 3, level 2 gives 3;
    // with variants 1 and 2, level 3 gives 2.
    QTest::newRow("level 1, only variant 2") << "WalkOnlyTwo" << 1 << two;
    QTest::newRow("level 3, variants 1 and 2") << "WalkOneTwo" << 3 << two;
    QTest::newRow("level 1, variants 1 and 2") << "WalkOneTwo" << 1 << one;
    QTest::newRow("level 2, all variants") << "WalkAll" << 2 << two;
    QTest::newRow("level 3, all variants") << "WalkAll" << 3 << three;
    QTest::newRow("level 1, all variants") << "WalkAll" << 1 << one;
    QTest::newRow("level 2, variants 1 and 3 keeps 3") << "WalkOneThree" << 2 << three;
    QTest::newRow("level 1, variants 1 and 3") << "WalkOneThree" << 1 << one;
    QTest::newRow("level 0 keeps the lowest") << "WalkAll" << 0 << one;
    QTest::newRow("level 5 takes the highest") << "WalkOneTwo" << 5 << two;
    QTest::newRow("level 2 unreadable, keeps 3") << "WalkBrokenTwo" << 2 << three;
    QTest::newRow("level 2 unreadable, nothing above") << "WalkBrokenLow" << 2 << one;
    // Two steps down: 3 does not exist and 2 cannot be read, so 1 is left.
    QTest::newRow("level 3 missing, 2 unreadable") << "WalkBrokenLow" << 3 << one;
}

void TestIconFaces::variantWalk()
{
    QFETCH(QString, name);
    QFETCH(int, level);
    QFETCH(QColor, expected);
    // The level is read from the settings when it is needed, so a new value works without another
    // loadFaces.
    MyRegistry().setValue(QStringLiteral("FaceVersion"), level);
    QCOMPARE(faceVersion(), level);
    QCOMPARE(centreColour(createPixmap(QStringLiteral(":/walk/") + name, 1, 16, 16)), expected);
    // Passing over a missing or unreadable variant is normal and must not be reported as long as
    // some variant can be drawn.
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestIconFaces::unreadableLevelCountsAsDefault()
{
    // Holds only because init has reset the settings: with no stored level the default is 3.
    QCOMPARE(faceVersion(), 3);
    MyRegistry().setValue(QStringLiteral("FaceVersion"), QStringLiteral("big"));
    QCOMPARE(faceVersion(), 3);
    QCOMPARE(centreColour(createPixmap(QStringLiteral(":/walk/WalkAll"), 1, 16, 16)), QColor(Qt::blue));
}

void TestIconFaces::doubleSlashName()
{
    MyRegistry().setValue(QStringLiteral("FaceVersion"), 2);
    QCOMPARE(centreColour(createPixmap(QStringLiteral("://walk/WalkAll"), 1, 16, 16)), QColor(Qt::green));
    const QPixmap find = createPixmap(QStringLiteral("://Find"), 1, 16, 16);
    QVERIFY(!find.isNull());
    // Compared as images, since QPixmap offers no comparison by content.
    QCOMPARE(find.toImage(), createPixmap(QStringLiteral(":/Find"), 1, 16, 16).toImage());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestIconFaces::faceFileWins_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("level 1") << 1;
    QTest::newRow("level 2") << 2;
    QTest::newRow("level 3") << 3;
}

void TestIconFaces::faceFileWins()
{
    QFETCH(int, level);
    // The file is named after the last part of the picture name and carries no variant digit, so
    // one file stands in for the variants of all three levels.
    writeFaceImage(QStringLiteral("WalkAll.png"), Qt::yellow, "PNG");
    writeFaceImage(QStringLiteral("Undo.png"), Qt::yellow, "PNG");
    loadFaces();
    MyRegistry().setValue(QStringLiteral("FaceVersion"), level);
    QCOMPARE(centreColour(createPixmap(QStringLiteral(":/walk/WalkAll"), 1, 16, 16)), QColor(Qt::yellow));
    const QPixmap undo = createPixmap(QStringLiteral(":/Undo"), 1, 16, 16);
    QCOMPARE(undo.size(), QSize(16, 16));
    QCOMPARE(centreColour(undo), QColor(Qt::yellow));
}

void TestIconFaces::changedFaceFileShowsAfterTheFaceIsReadAgain_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("the test's program folder") << QString();
    // A path that holds %1 and %2 would be altered if it were used as a pattern for QString::arg,
    // and the face file would then not be found.
    QTest::newRow("a program folder named with %1 and %2") << "app %1 %2";
}

void TestIconFaces::changedFaceFileShowsAfterTheFaceIsReadAgain()
{
    QFETCH(QString, folder);
    // Has to happen before the first file is written, as the helpers ask for the face folder at
    // that moment. An empty name keeps the usual folder.
    if (!folder.isEmpty())
        setApplicationFolder(QmrTest::env().tempPath(folder));
    writeFaceImage(QStringLiteral("Undo.png"), Qt::yellow, "PNG");
    loadFaces();
    QCOMPARE(centreColour(createPixmap(QStringLiteral(":/Undo"), 1, 16, 16)), QColor(Qt::yellow));
    // Another size is a picture of its own.
    QCOMPARE(createPixmap(QStringLiteral(":/Undo"), 1, 24, 24).size(), QSize(24, 24));
    // The file keeps its name and its dimensions, only the colour differs. A picture remembered
    // under the name alone would still be yellow, so both sizes requested before are asked for
    // again.
    writeFaceImage(QStringLiteral("Undo.png"), Qt::red, "PNG");
    loadFaces();
    QCOMPARE(centreColour(createPixmap(QStringLiteral(":/Undo"), 1, 16, 16)), QColor(Qt::red));
    QCOMPARE(centreColour(createPixmap(QStringLiteral(":/Undo"), 1, 24, 24)), QColor(Qt::red));
}

void TestIconFaces::faceFileMatchesFirstNamePart()
{
    writeFaceImage(QStringLiteral("WalkAll.old.png"), Qt::yellow, "PNG");
    loadFaces();
    // The key ends at the first dot, while the value keeps the whole file name, which is needed to
    // open the file.
    QCOMPARE(faceFiles().value(QStringLiteral("WalkAll")), QStringLiteral("WalkAll.old.png"));
    QCOMPARE(centreColour(createPixmap(QStringLiteral(":/walk/WalkAll"), 1, 16, 16)), QColor(Qt::yellow));
}

void TestIconFaces::unreadableFaceFileFallsBack()
{
    writeFace(QStringLiteral("WalkAll.png"), "not a picture");
    writeFace(QStringLiteral("WalkOneTwo.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
    loadFaces();
    // loadFaces lists files without judging their content, so both count here. That they cannot be
    // drawn shows only when a pixmap is created, and then the resource is used silently.
    QCOMPARE(faceFiles().size(), 2);
    QCOMPARE(centreColour(createPixmap(QStringLiteral(":/walk/WalkAll"), 1, 16, 16)), QColor(Qt::blue));
    // The default level 3 has no variant in this set, so the walk goes down to variant 2, which is
    // green.
    QCOMPARE(centreColour(createPixmap(QStringLiteral(":/walk/WalkOneTwo"), 1, 16, 16)), QColor(Qt::green));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestIconFaces::faceSvgIsRenderedAtSize()
{
    writeFace(QStringLiteral("WalkAll.svg"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 2 2\">"
              "<rect width=\"1\" height=\"2\" fill=\"#ffff00\"/><rect x=\"1\" width=\"1\" height=\"2\" "
              "fill=\"#ff00ff\"/></svg>");
    loadFaces();
    QmrTest::env().services.rate = 1.5;
    const QImage image = createPixmap(QStringLiteral(":/walk/WalkAll"), 1, 16, 16).toImage();
    QCOMPARE(image.size(), QSize(24, 24));
    // The drawing is 2 units wide, yellow on the left and magenta on the right. At 24 pixels the
    // colours meet at x = 12, so columns 2 and 21 lie well inside their halves.
    QCOMPARE(QColor(image.pixel(2, 12)), QColor(Qt::yellow));
    QCOMPARE(QColor(image.pixel(21, 12)), QColor(Qt::magenta));
}

void TestIconFaces::loadFacesFollowsTheFolder()
{
    QVERIFY(faceFiles().isEmpty());
    writeFaceImage(QStringLiteral("WalkAll.png"), Qt::yellow, "PNG");
    // The file is on disk but not in the list yet, so the resource of level 3 still shows.
    QCOMPARE(centreColour(createPixmap(QStringLiteral(":/walk/WalkAll"), 1, 16, 16)), QColor(Qt::blue));
    loadFaces();
    QCOMPARE(centreColour(createPixmap(QStringLiteral(":/walk/WalkAll"), 1, 16, 16)), QColor(Qt::yellow));
    QDir(faceDir()).removeRecursively();
    loadFaces();
    QVERIFY(faceFiles().isEmpty());
    QCOMPARE(centreColour(createPixmap(QStringLiteral(":/walk/WalkAll"), 1, 16, 16)), QColor(Qt::blue));
}

void TestIconFaces::missingPictureIsReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withFace");
    QTest::addColumn<bool>("nullPixmap");

    QTest::newRow("no resource and no face file") << ":/walk/NoSuchPicture" << false << true;
    QTest::newRow("name without a colon") << "WalkAll" << false << true;
    // Finding a face file does not excuse the malformed name: the picture is delivered and the
    // report is made all the same.
    QTest::newRow("face file found for a name without a colon") << "WalkAll" << true << false;
}

void TestIconFaces::missingPictureIsReported()
{
    QFETCH(QString, name);
    QFETCH(bool, withFace);
    QFETCH(bool, nullPixmap);
    if (withFace) {
        writeFaceImage(QStringLiteral("WalkAll.png"), Qt::yellow, "PNG");
        loadFaces();
    }
    const QPixmap pixmap = createPixmap(name, 1, 16, 16);
    QCOMPARE(pixmap.isNull(), nullPixmap);
    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    // One box for the whole call, not one for each variant tried.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Assert"));
    QVERIFY2(boxes.first().text.startsWith(QStringLiteral("Assert 'A0' in \"createPixmap\"")),
             qPrintable(boxes.first().text));
}

void TestIconFaces::scaledIconHasFourSizes()
{
    const QIcon icon = createScaledIcon(QStringLiteral(":/Log"));
    // Relies on the rate of 1 set by init. With the base size of 16 these are the scales 1, 1.5, 2
    // and 4.
    QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(64, 64)}));
    const QIcon program = createScaledIcon(QStringLiteral(":/Icon16!"), QStringLiteral(":/Icon24!"),
                                           QStringLiteral(":/Icon32!"), QStringLiteral(":/Icon64!"));
    QCOMPARE(program.availableSizes().size(), 4);
    QCOMPARE(createIcon(QStringLiteral(":/Log"), 1).availableSizes(), QList<QSize>({QSize(16, 16)}));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// Every picture of the built-in set has the default variant, and every variant draws something.
void TestIconFaces::iconSetHasDefaultVariantOfEveryPicture()
{
    // Makes sure that the picture resources are there at all. Without them the loop would have
    // nothing to check.
    QVERIFY(QFile::exists(QStringLiteral(":/Undo3")));
    QSet<QString> bases;
    QSet<QString> defaults;
    // Does not descend into folders, so the sets under ":/walk/", which lack variants on purpose,
    // are left out.
    QDirIterator it(QStringLiteral(":/"), QDir::Files);
    while (it.hasNext()) {
        // Cuts off the leading ":/". "Undo3" then splits into the base "Undo" and the variant 3.
        const QString name = it.next().mid(2);
        const QChar variant = name.isEmpty() ? QChar() : name.back();
        if (variant < QLatin1Char('1') || variant > QLatin1Char('3'))
            continue;
        bases.insert(name.chopped(1));
        if (variant == QLatin1Char('3'))
            defaults.insert(name.chopped(1));
        const QImage image = QPixmap(QStringLiteral(":/") + name).toImage();
        QVERIFY2(!image.isNull(), qPrintable(name));
        // A picture can load and still be fully transparent. One pixel with some opacity is
        // enough, and both loops stop there.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        }
        QVERIFY2(drawn, qPrintable(name));
    }
    QVERIFY(bases.size() > 100);
    // The difference holds the bases without a variant 3, so a set that is not empty names the
    // culprits.
    QCOMPARE(bases - defaults, QSet<QString>());
}

void TestIconFaces::iconSetNamesOfTheProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("toolbar icon") << ":/Undo" << QSize(16, 16);
    QTest::newRow("doubled slash") << "://Find" << QSize(16, 16);
    QTest::newRow("tree picture") << ":/PlainTheme" << QSize(8, 12);
    QTest::newRow("tree overlay") << ":/MarkTheme" << QSize(8, 12);
    QTest::newRow("program icon") << ":/Icon64!" << QSize(16, 16);
    QTest::newRow("shares a drawing") << ":/Disketa" << QSize(16, 16);
}

void TestIconFaces::iconSetNamesOfTheProgram()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    // Each name must work at all three levels, whether by its own variant or by falling back to
    // another.
    for (int level = 1; level <= 3; ++level) {
        MyRegistry().setValue(QStringLiteral("FaceVersion"), level);
        QVERIFY2(!createPixmap(name, 1, size.width(), size.height()).isNull(), qPrintable(name));
    }
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

QMR_TEST_MAIN(TestIconFaces)
#include "tst_iconfaces.moc"
