/*
 * Covers pictures in the rich text editor: finding them in a selection, removing them, embedding
 * them as data, and the image dialog that inserts, resizes or deletes them one after another.
 * PictureFixture writes real files, and a test shows a text naming them, selects a range and calls
 * the editor or triggers a command. In the document a local picture has its absolute path, while
 * the stored text names it relative to the data file's folder. A picture takes one character, so
 * it counts in every cursor position. Answers for a dialog are armed before the trigger, and their
 * checks run while it is open.
 */
#include "qmrtest.h"

#include "editortesthelpers.h"
#include "qcheckedtoolbutton.h"
#include "richtextimageurldialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

using EditorTest::pngBytes;
using EditorTest::RichFixture;
using EditorTest::writeFile;

namespace {

// The names of the pictures of the document, in order.
QStringList pictureNames(const QTextDocument *document)
{
    // Gives one name per fragment. Qt joins neighbouring characters of equal format, so two alike
    // pictures side by side would be listed once; tests that count alike pictures with this
    // function put text between them.
    QStringList names;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                names << format.toImageFormat().name();
        }
    }
    return names;
}

// The editor of a window with a folder of its own, and pictures of a width in it.
struct PictureFixture : EditorTest::PictureFolderFixture
{
    PictureFixture() : PictureFolderFixture(QStringLiteral("pictures")) {}

    // Writes a red picture 20 pixels high and returns its absolute path. The default width of 40
    // is the base for the percentages in the tests: 50 percent gives a stored width of 20.
    QString picture(const QString &name, int width = 40)
    {
        const QString path = picturesFolder + "/" + name;
        writeFile(path, pngBytes(Qt::red, width, 20));
        return path;
    }
};

} // namespace

class TestRichPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void imagesInSelection_data();
    void imagesInSelection();
    void removeSelectedImages();
    void integrateImages();
    void imageFormatOfFile_data();
    void imageFormatOfFile();
    void sanitizedNames_data();
    void sanitizedNames();
    void noDataFileNoDialog();
    void insertPicture_data();
    void insertPicture();
    void visitThreePictures();
    void deleteAll();
    void pinKeepsTheWidth();
    void shareOfAStoredWidth_data();
    void shareOfAStoredWidth();
    void pictureFolderIsAFolder_data();
    void pictureFolderIsAFolder();
    void integrateCommand();
};

void TestRichPictures::initTestCase()
{
    EditorTest::registerKeyActions();
}

void TestRichPictures::init()
{
    QmrTest::env().clearRecords();
}

void TestRichPictures::imagesInSelection_data()
{
    // %1 and %2 are the pictures "a" and "b".
    const QString oneParagraph = "<p>x<img src=\"%1\" width=\"30\">yz<img src=\"%2\">end</p>";
    // 0 a, 1 x | 3 b, 4 q, 5 a | 7 r, 8 b, 9 b
    const QString threeParagraphs = "<p><img src=\"%1\" width=\"30\">x</p>"
                                    "<p><img src=\"%2\" width=\"12\">q<img src=\"%1\"></p>"
                                    "<p>r<img src=\"%2\"><img src=\"%2\"></p>";
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    // One letter for each picture expected, in document order.
    QTest::addColumn<QString>("pictures");
    // The cursor position right after each picture, not that of the picture itself. In
    // oneParagraph the first picture is character 1, after the "x", and is reported as 2.
    QTest::addColumn<QList<int>>("positions");
    // The stored widths in pixels, with 0 for a picture that has none.
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("all") << oneParagraph << 0 << 8 << "ab" << QList<int>{2, 5} << QList<int>{30, 0};
    // The direction of the selection must not change the order of the results.
    QTest::newRow("backwards") << oneParagraph << 8 << 0 << "ab" << QList<int>{2, 5} << QList<int>{30, 0};
    // Without a selection, the picture just before the cursor is the one found.
    QTest::newRow("the cursor right after a picture")
        << oneParagraph << 5 << 5 << "b" << QList<int>{5} << QList<int>{0};
    QTest::newRow("the cursor elsewhere") << oneParagraph << 3 << 3 << "" << QList<int>() << QList<int>();
    QTest::newRow("a selection without pictures") << oneParagraph << 6 << 8 << "" << QList<int>() << QList<int>();
    // The end of a paragraph takes a position too, which is why 2 and 6 are left out in the
    // listing above. The pictures at 0, 3, 5, 8 and 9 are reported one higher.
    QTest::newRow("the whole text of paragraphs")
        << threeParagraphs << 0 << 10 << "ababb" << QList<int>{1, 4, 6, 9, 10} << QList<int>{30, 12, 0, 0, 0};
    QTest::newRow("a picture at the start of the text")
        << threeParagraphs << 0 << 1 << "a" << QList<int>{1} << QList<int>{30};
    QTest::newRow("the cursor after the first character of the text")
        << threeParagraphs << 1 << 1 << "a" << QList<int>{1} << QList<int>{30};
    QTest::newRow("the cursor at the start of the text") << threeParagraphs << 0 << 0 << "" << QList<int>()
                                                         << QList<int>();
    QTest::newRow("a picture at the start of a paragraph")
        << threeParagraphs << 3 << 4 << "b" << QList<int>{4} << QList<int>{12};
    QTest::newRow("the cursor before a picture at the start of a paragraph")
        << threeParagraphs << 3 << 3 << "" << QList<int>() << QList<int>();
    QTest::newRow("the cursor after a picture at the end of a paragraph")
        << threeParagraphs << 6 << 6 << "a" << QList<int>{6} << QList<int>{0};
    // Position 7 follows the paragraph break, not the picture at 5, so nothing is found across the
    // break.
    QTest::newRow("the cursor at the start of the paragraph after it")
        << threeParagraphs << 7 << 7 << "" << QList<int>() << QList<int>();
    QTest::newRow("a selection across paragraphs")
        << threeParagraphs << 1 << 7 << "ba" << QList<int>{4, 6} << QList<int>{12, 0};
    // Covers the characters 4 to 7. The picture at 8 begins where the selection ends and is left
    // out.
    QTest::newRow("a selection ending at a picture")
        << threeParagraphs << 4 << 8 << "a" << QList<int>{6} << QList<int>{0};
    // Both have the same format and so share one fragment, yet each must be reported with its own
    // position.
    QTest::newRow("two alike pictures side by side")
        << threeParagraphs << 8 << 10 << "bb" << QList<int>{9, 10} << QList<int>{0, 0};
}

void TestRichPictures::imagesInSelection()
{
    QFETCH(QString, html);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, pictures);
    QFETCH(QList<int>, positions);
    QFETCH(QList<int>, widths);
    PictureFixture f;
    const QString a = f.picture("a.png");
    const QString b = f.picture("b.png");
    f.showText(html.arg(a, b));
    f.select(anchor, position);
    QStringList expectedSources;
    // Turns the letters into the paths the editor is expected to report.
    for (const QChar name : pictures)
        expectedSources << (name == 'a' ? a : b);
    QStringList sources;
    QList<int> found;
    QList<int> foundWidths;
    // The return value is the number of pictures, and the three lists run in parallel.
    QCOMPARE(f.editor->imagesInSelection(sources, found, foundWidths), positions.size());
    QCOMPARE(found, positions);
    QCOMPARE(foundWidths, widths);
    QCOMPARE(sources, expectedSources);
    // The search must not move the user's selection.
    QCOMPARE(f.editor->textCursor().anchor(), anchor);
}

void TestRichPictures::removeSelectedImages()
{
    PictureFixture f;
    const QString a = f.picture("a.png");
    f.showText(QString("<p><img src=\"%1\">x<img src=\"%1\">y</p>").arg(a));
    // The cursor stands right after the second picture, so that one goes and the first stays.
    f.select(3, 3);
    f.editor->removeSelectedImages();
    QCOMPARE(pictureNames(f.editor->document()), QStringList{a});
    f.select(0, 4);
    f.editor->removeSelectedImages();
    QVERIFY(pictureNames(f.editor->document()).isEmpty());
    // In plain text this character stands for a picture, so none may be left behind.
    QVERIFY(!f.editor->toPlainText().contains(QChar::ObjectReplacementCharacter));
}

// Five pictures, one for each case: already embedded, empty source, missing file, unreadable file
// and good file. A case that fails must not stop the ones after it.
void TestRichPictures::integrateImages()
{
    PictureFixture f;
    const QString good = f.picture("good.png");
    const QString broken = f.picturesFolder + "/broken.png";
    // The suffix promises a picture but the content is none, so the file is found and then fails
    // to load.
    writeFile(broken, "not a picture");
    const QString data = "data:image/png;base64," + QString::fromLatin1(pngBytes(Qt::blue, 2, 2).toBase64());
    f.showText(QString("<p><img src=\"%1\"><img src=\"\"><img src=\"%2/missing.png\"><img src=\"%3\">"
                       "<img src=\"%4\" width=\"7\"></p>")
                   .arg(data, f.picturesFolder, broken, good));
    // Each picture is one character, so 0 to 5 covers all five.
    f.select(0, 5);
    QTextCursor cursor = f.editor->textCursor();
    f.editor->integrateImages(&cursor);
    const QStringList log = QmrTest::env().services.syslog;
    // The messages of the whole run arrive as a single log entry, one after another in the order
    // of the pictures.
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first(), QString("Skip image with <b>data</b> format<br>Skip image with <b>empty URL</b> format<br>"
                                  "Skip image with <b>unknown file path</b> '%1/missing.png'<br>"
                                  "Cannot load image '%2'. May be<b>unknown format</b><br>"
                                  "<b>OK</b> replace img src=\"%3\"<br>")
                              .arg(f.picturesFolder, broken, good));
    QTextCursor last(f.editor->document());
    // charFormat() describes the character before the cursor, so position 5 gives the fifth
    // picture, the one that was replaced.
    last.setPosition(5);
    const QTextImageFormat format = last.charFormat().toImageFormat();
    QVERIFY(format.name().startsWith("data:image/png;base64,"));
    QCOMPARE(format.width(), 7.0);
    // The former path is kept as a link target behind a "#", so embedding does not lose where the
    // picture came from.
    QCOMPARE(format.anchorHref(), "#" + good);
    QVERIFY(f.editor->text().contains("<a href=\"#" + good + "\"><img src=\"data:image/png;base64,"));
}

void TestRichPictures::imageFormatOfFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    QTest::newRow("an upper-case suffix") << "PIC.PNG" << pngBytes(Qt::red, 3, 3) << "png";
    // The format is found from the content: this file has no suffix and still gives "png", while
    // "text.png" below holds plain text and gives none.
    QTest::newRow("a picture without suffix") << "picture" << pngBytes(Qt::red, 3, 3) << "png";
    QTest::newRow("no picture") << "text.png" << QByteArray("hello") << QString();
}

void TestRichPictures::imageFormatOfFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    const QString path = QmrTest::env().tempPath("formats/" + name);
    writeFile(path, bytes);
    QImage image;
    // The leading colons reach the free function, which the test method of the same name would
    // otherwise hide.
    QCOMPARE(::imageFormatOfFile(path, &image), format);
    // The image is filled exactly when a format is found.
    QCOMPARE(image.isNull(), format.isEmpty());
}

void TestRichPictures::sanitizedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("clean");
    QTest::newRow("a plain name") << "cat.png" << "cat.png";
    // Leading dots go, so what was a suffix becomes the whole name.
    QTest::newRow("only a suffix") << "..png" << "png";
    QTest::newRow("a hidden name") << ".hidden.png" << "hidden.png";
    // Of a path just the last part is kept, so a name cannot lead out of the folder it is meant
    // for.
    QTest::newRow("a folder part") << "../../evil.png" << "evil.png";
    QTest::newRow("a control character") << "a\nb.png" << "ab.png";
    // 96 letters and the four characters of ".png" make 100. The name is cut before the suffix, so
    // the suffix survives.
    QTest::newRow("a long name") << QString(300, 'x') + ".png" << QString(96, 'x') + ".png";
}

void TestRichPictures::sanitizedNames()
{
    QFETCH(QString, name);
    QFETCH(QString, clean);
    QCOMPARE(sanitizedPictureName(name), clean);
}

void TestRichPictures::noDataFileNoDialog()
{
    // Uses the plain fixture, without the picture folder that PictureFixture brings. The command
    // then shows a warning and creates no dialog.
    RichFixture f;
    f.showText("<p>text</p>");
    f.trigger("RichImage");
    QCOMPARE(EditorTest::shownBoxes(), QStringList{"Warning: Please save current file before insert image."});
    QVERIFY(!f.editor->imageDialog());
    QVERIFY(!f.wrapper->isModified());
}

void TestRichPictures::insertPicture_data()
{
    QTest::addColumn<QString>("name");
    // Whether the width box is ticked. Unticked, the percentage is not used and the tag gets no
    // width.
    QTest::addColumn<bool>("width");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("tag");
    QTest::newRow("a plain picture") << "cat.png" << false << 100.0 << "<img src=\"./notes.files/cat.png\" />";
    // The quote and the bracket would end the attribute or the tag early, so the stored text must
    // hold them as entities.
    QTest::newRow("quotes and a bracket in the name")
        << "a\"b>c.png" << false << 100.0 << "<img src=\"./notes.files/a&quot;b&gt;c.png\" />";
    QTest::newRow("half its width") << "cat.png" << true << 50.0
                                    << "<img src=\"./notes.files/cat.png\" width=\"20\" />";
    // One percent of 40 pixels would be 0.4, so the lower limit of 10 applies.
    QTest::newRow("never below ten pixels") << "cat.png" << true << 1.0
                                            << "<img src=\"./notes.files/cat.png\" width=\"10\" />";
}

// A new picture at the cursor: the stored text names it relative to the data
// file's folder, its path escaped.
void TestRichPictures::insertPicture()
{
    QFETCH(QString, name);
    QFETCH(bool, width);
    QFETCH(double, percent);
    QFETCH(QString, tag);
    PictureFixture f;
    const QString path = f.picture(name);
    f.showText("<p>ab</p>");
    f.select(1, 1);
    EditorTest::answerNextDialog<RichTextImageURLDialog>([=](RichTextImageURLDialog *dialog) {
        // Nothing is selected and no picture stands before the cursor, so there is none to visit
        // and the dialog inserts a new one.
        QCOMPARE(dialog->picturesLeft(), 0);
        dialog->pathEdit()->setText(path);
        dialog->showCurrentPicture();
        dialog->pathEdit()->setText(path);
        QString source = path;
        dialog->loadPictureSource(source, false);
        dialog->widthCheck()->setChecked(width);
        dialog->widthBox()->setValue(percent);
        dialog->accept();
    });
    f.trigger("RichImage");
    QVERIFY(EditorTest::shownBoxes().isEmpty());
    // The open document has the absolute path; the relative one appears in the stored text read
    // below.
    QCOMPARE(pictureNames(f.editor->document()), QStringList{path});
    const QString stored = f.editor->text();
    QVERIFY2(stored.contains(tag), qPrintable(stored));
    QVERIFY(f.wrapper->isTouched());
    QVERIFY(f.wrapper->isModified());
    // Shown again, the relative path must lead back to the same file.
    f.showText(stored);
    QCOMPARE(pictureNames(f.editor->document()), QStringList{path});
}

// Ok changes the first and shows the second; Cancel leaves the second and
// shows the third; Cancel again closes the dialog as accepted.
void TestRichPictures::visitThreePictures()
{
    PictureFixture f;
    const QString a = f.picture("a.png");
    const QString b = f.picture("b.png");
    const QString c = f.picture("c.png");
    f.showText(QString("<p><img src=\"%1\"><img src=\"%2\"><img src=\"%3\"></p>").arg(a, b, c));
    f.select(0, 3);
    bool accepted = false;
    // A failed check leaves this handler, not the test. The flag is set in its last line, so it
    // also proves that the handler ran to its end.
    EditorTest::answerNextDialog<RichTextImageURLDialog>([&](RichTextImageURLDialog *dialog) {
        QCOMPARE(dialog->picturesLeft(), 3);
        QCOMPARE(dialog->pathEdit()->text(), a);
        dialog->widthCheck()->setChecked(true);
        dialog->widthBox()->setValue(25);
        // With pictures still to visit, accept() stores the change and moves on instead of closing
        // the dialog.
        dialog->accept();
        QCOMPARE(dialog->picturesLeft(), 2);
        QCOMPARE(dialog->pathEdit()->text(), b);
        dialog->reject();
        QCOMPARE(dialog->picturesLeft(), 1);
        QCOMPARE(dialog->pathEdit()->text(), c);
        dialog->reject();
        accepted = dialog->result() == QDialog::Accepted;
    });
    f.trigger("RichImage");
    QVERIFY(accepted);
    QCOMPARE(pictureNames(f.editor->document()), (QStringList{a, b, c}));
    const QString stored = f.editor->text();
    // 25 percent of 40 pixels is 10. The change to the first picture must survive the two cancels
    // that follow it.
    QVERIFY(stored.contains("<img src=\"./notes.files/a.png\" width=\"10\" />"));
    QVERIFY(stored.contains("<img src=\"./notes.files/b.png\" />"));
}

void TestRichPictures::deleteAll()
{
    PictureFixture f;
    const QString a = f.picture("a.png");
    f.showText(QString("<p>x<img src=\"%1\">y<img src=\"%1\">z<img src=\"%1\"></p>").arg(a));
    f.select(0, 6);
    // Meant for the question setAuto() asks. Deleting the single picture asks nothing, so the one
    // box checked at the end is that question.
    QmrTest::env().presenter.yesNoAnswers.enqueue(true);
    EditorTest::answerNextDialog<RichTextImageURLDialog>([&](RichTextImageURLDialog *dialog) {
        dialog->delImage();
        QCOMPARE(dialog->picturesLeft(), 2);
        // After one picture is deleted, the automatic button offers the same for the rest.
        QCOMPARE(dialog->autoButton()->text(), QString("Delete all"));
        QVERIFY(dialog->autoButton()->isEnabled());
        // Deletes the two pictures that remain in one go, after the question.
        dialog->setAuto();
        QCOMPARE(dialog->picturesLeft(), 0);
    });
    f.trigger("RichImage");
    QVERIFY(pictureNames(f.editor->document()).isEmpty());
    // Each deleted picture leaves white space behind, or the text would read "xyz". simplified()
    // drops the space at the end, where the third one stood.
    QCOMPARE(f.editor->toPlainText().simplified(), QString("x y z"));
    QCOMPARE(EditorTest::shownBoxes(), QStringList{"Question: All selected pictures will be deleted. Continue?"});
}

void TestRichPictures::pinKeepsTheWidth()
{
    PictureFixture f;
    // The two widths differ so that the test can tell a kept share from a kept pixel count: 50
    // percent gives 20 for the first picture and 40 for the second.
    const QString a = f.picture("a.png", 40);
    const QString b = f.picture("b.png", 80);
    f.showText(QString("<p><img src=\"%1\" width=\"20\"><img src=\"%2\"></p>").arg(a, b));
    f.select(0, 2);
    EditorTest::answerNextDialog<RichTextImageURLDialog>([&](RichTextImageURLDialog *dialog) {
        QCOMPARE(dialog->widthBox()->value(), 50.0);
        QVERIFY(dialog->widthCheck()->isChecked());
        // Pinning carries the width settings over to the next picture, which has no stored width
        // of its own.
        dialog->onPin();
        QVERIFY(dialog->pinButton()->checkedState);
        // Skips the first picture without closing the dialog, so the values read next belong to
        // the second.
        dialog->reject();
        QCOMPARE(dialog->widthBox()->value(), 50.0);
        QVERIFY(dialog->widthCheck()->isChecked());
        dialog->accept();
    });
    f.trigger("RichImage");
    QVERIFY(f.editor->text().contains("<img src=\"./notes.files/b.png\" width=\"40\" />"));
}

void TestRichPictures::shareOfAStoredWidth_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("a path") << "%1";
    // A relative source has to be resolved against the data file's folder before the file's own
    // width can be read.
    QTest::newRow("a path from the data file's folder") << "./notes.files/a.png";
    // The path begins with a slash, so the address gets the three slashes of a local file URL.
    QTest::newRow("a file URL") << "file://%1";
}

// The width box shows a stored width as a share of the picture's own,
// however the source names the file.
void TestRichPictures::shareOfAStoredWidth()
{
    QFETCH(QString, source);
    PictureFixture f;
    const QString a = f.picture("a.png", 40);
    // The relative row has no placeholder, and arg() would print a warning for it.
    if (source.contains("%1"))
        source = source.arg(a);
    f.showText(QString("<p><img src=\"%1\" width=\"30\"></p>").arg(source));
    f.select(0, 1);
    EditorTest::answerNextDialog<RichTextImageURLDialog>([&](RichTextImageURLDialog *dialog) {
        // The field shows the absolute path for each form of the source.
        QCOMPARE(dialog->pathEdit()->text(), a);
        // 30 of the picture's 40 pixels.
        QCOMPARE(dialog->widthBox()->value(), 75.0);
        QVERIFY(dialog->widthCheck()->isChecked());
        dialog->reject();
    });
    f.trigger("RichImage");
}

void TestRichPictures::pictureFolderIsAFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("asked");
    QTest::newRow("inside the picture folder") << "notes.files" << false;
    // The name begins with "notes.files" but is another folder, so comparing the beginnings of the
    // paths is not enough.
    QTest::newRow("a folder that only begins like it") << "notes.files2" << true;
    QTest::newRow("another folder") << "elsewhere" << true;
}

// A picture outside the picture folder is offered a copy into it.
void TestRichPictures::pictureFolderIsAFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, asked);
    PictureFixture f;
    const QString path = f.folder + "/" + folder + "/cat.png";
    writeFile(path, pngBytes(Qt::green, 10, 10));
    f.showText("<p>ab</p>");
    // No agreement is queued, so the picture is not copied. What counts is whether the offer was
    // made.
    EditorTest::answerNextDialog<RichTextImageURLDialog>([&](RichTextImageURLDialog *dialog) {
        QCOMPARE(dialog->picturesFolder(), f.picturesFolder);
        QString source = path;
        dialog->loadPictureSource(source, false);
        dialog->reject();
    });
    f.trigger("RichImage");
    const QStringList boxes = EditorTest::shownBoxes();
    // For a picture already in the folder no box of any kind may appear.
    QCOMPARE(!boxes.isEmpty(), asked);
    if (asked)
        QVERIFY(boxes.first().startsWith("Help: Current picture path is \"" + path + "\""));
}

void TestRichPictures::integrateCommand()
{
    PictureFixture f;
    const QString a = f.picture("a.png");
    f.showText(QString("<p>one <img src=\"%1\"> two</p>").arg(a));
    // "one " has four characters, the picture one and " two" four, so 9 is the end of the text.
    f.select(0, 9);
    f.trigger("RichIntegrateImage");
    QVERIFY(pictureNames(f.editor->document()).first().startsWith("data:image/png"));
    QVERIFY(f.wrapper->isTouched());
    QVERIFY(f.wrapper->isModified());
    // The group's button takes the command used last as its default action, so one click repeats
    // it.
    QCOMPARE(f.editor->groupButton(CorrectedRichTextEdit::Command::Image)->defaultAction(),
             EditorTest::action(f.editor, "RichIntegrateImage"));
    // The default must follow the opposite command as well, not stay with the first one used.
    f.trigger("RichSeparateImage");
    QCOMPARE(f.editor->groupButton(CorrectedRichTextEdit::Command::Image)->defaultAction(),
             EditorTest::action(f.editor, "RichSeparateImage"));
}

QMR_TEST_MAIN(TestRichPictures)
#include "tst_richpictures.moc"
