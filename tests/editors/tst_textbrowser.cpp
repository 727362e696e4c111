/*
 * Exercises a text browser that puts off showing long texts and texts with pictures, scales SVG
 * pictures itself, leaves remote pictures unloaded and opens or refuses clicked links. Each test
 * builds a fresh Fixture, whose window supplies the settings, the data file path and the replies
 * to questions, and then drives the browser through direct calls or through mouse and key events.
 * Results are read back from the document, the recorded boxes and the caught URLs. A pending
 * display is ended by calling the timer slot or a forcing method directly, so no test sits through
 * the waiting time.
 */
#include "qmrtest.h"

#include "answeringwindow.h"
#include "editortesthelpers.h"
#include "findlightdialog.h"
#include "settingid.h"
#include "textbrowser.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

namespace {

// Passed to setWaitingTime by the tests that need a pending text; a value of 0 turns the waiting
// off.
const int waitingTime = 700;
// The fixture stores this as the setting, and the rows and texts are sized around it: 3000 letters
// wait, while short samples appear at once.
const int lengthLimit = 2000;

// Reaches the parts of the browser that its events use.
class Browser : public TextBrowser
{
public:
    using TextBrowser::TextBrowser;
    using TextBrowser::createContextMenu;
    using TextBrowser::loadResource;
};

// A browser outside any main window, owned by a window that answers its
// settings questions and has a data file in a folder of the test's; no box
// shown before it counts.
struct Fixture
{
    // The settings, the data file and the key actions are in place before the browser is
    // constructed, so it finds them whenever it first asks. The data file itself is not created,
    // only its folder; relative links are resolved against that folder.
    Fixture()
    {
        EditorTest::registerKeyActions();
        QmrTest::env().clearRecords();
        owner.settings.setIValue(sidDescriptionLengthNoWait, lengthLimit);
        QDir().mkpath(folder.filePath("notes"));
        owner.dataFile = folder.filePath("notes/document.qmr");
        browser = new Browser(&holder, "browser", &owner);
        owner.watch(browser);
        holder.resize(400, 300);
        browser->resize(400, 300);
    }

    // The QFile goes out of scope on return, which flushes and closes it, so the caller can load
    // the file right away. The path is returned even if opening failed; the test then fails at its
    // first use of the missing file.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    // The point in the viewport over the character at position.
    QPoint pointAt(int position)
    {
        // Takes the middle between the cursor's left edge before the character and its left edge
        // after it, which works for letters and for a picture, itself one character. Both edges
        // must be on the same line, so the position must not be the last one of a wrapped line.
        QTextCursor cursor(browser->document());
        cursor.setPosition(position);
        const QRect before = browser->cursorRect(cursor);
        cursor.movePosition(QTextCursor::NextCharacter);
        const QRect after = browser->cursorRect(cursor);
        return QPoint((before.left() + after.left()) / 2, before.center().y());
    }

    // Members are destroyed in reverse order: holder goes first and takes the browser, its child,
    // with it; the owner the browser points to follows, and the folder is removed last. Moving
    // holder above owner would leave the browser alive after its owner.
    QTemporaryDir folder;
    QmrTest::AnsweringWindow owner;
    QWidget holder;
    Browser *browser = nullptr;
};

QByteArray svg(int width, int height)
{
    // Qt measures a picture whose width is 0 by what it draws; a view box it takes as it is.
    if (width == 0)
        return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 0 %1\"/>").arg(height).toUtf8();
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"10\" height=\"10\" fill=\"red\"/></svg>")
        .arg(width)
        .arg(height)
        .toUtf8();
}

QByteArray png()
{
    // A QImage of this format starts with undefined pixels, so the fill is what makes the picture
    // predictable.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QBuffer writes straight into bytes, so the array is complete after save without closing the
    // buffer.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The source of the first picture of the document.
QString firstPictureName(const QTextDocument *document)
{
    // A picture is a fragment whose character format is an image format. The name found is the one
    // the document holds, which can differ from the src given to setText when the browser rewrites
    // it.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                return it.fragment().charFormat().toImageFormat().name();
        }
    }
    return QString();
}

// Covers the top level of the menu; a separator contributes its own text, normally an empty
// string.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions)
        texts << action->text();
    return texts;
}

} // namespace

// Qt Test runs the slots in the order of declaration, and a slot ending in _data supplies the rows
// for the slot of the same name.
class TestTextBrowser : public QObject
{
    Q_OBJECT

private slots:
    void deferredDisplay_data();
    void deferredDisplay();
    void onlyTheLastTextIsShown();
    void positionsGivenDuringTheWaitApply();
    void cancelledWaitKeepsTheText();
    void clearEndsTheWait();
    void svgPictureSizes_data();
    void svgPictureSizes();
    void svgPictureAtTheSizeOfItsTag();
    void remotePicturesAreNeverFetched();
    void links_data();
    void links();
    void clickOnALink();
    void anchorInsideTheText();
    void contextMenu_data();
    void contextMenu();
    void pictureTooltip();
    void tabDoesNothing();
    void lightFind();
    void findText();
    void unsupportedCalls();
    void lineWrap();
};

// The limit itself still counts as short: 2000 letters are shown at once, 2001 wait. A picture
// makes even a short text wait, with the tag found in any case of letters, but a longer tag name
// that merely begins with img does not.
void TestTextBrowser::deferredDisplay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("waitTime");
    QTest::addColumn<bool>("waits");

    QTest::newRow("no waiting time") << QString(5000, 'x') << 0 << false;
    QTest::newRow("as long as the limit") << QString(lengthLimit, 'x') << waitingTime << false;
    QTest::newRow("one longer") << QString(lengthLimit + 1, 'x') << waitingTime << true;
    QTest::newRow("a short text with a picture") << "<p>a<IMG src=\"x.png\"></p>" << waitingTime << true;
    QTest::newRow("imgx is no picture") << "<p>a<imgx></p>" << waitingTime << false;
}

void TestTextBrowser::deferredDisplay()
{
    QFETCH(QString, text);
    QFETCH(int, waitTime);
    QFETCH(bool, waits);
    Fixture f;
    f.browser->setWaitingTime(waitTime);
    f.browser->setText(text);

    QCOMPARE(f.browser->isWaitingText(), waits);
    // The text is available here whether it is already displayed or still pending, so callers need
    // not know which state the browser is in.
    QCOMPARE(f.browser->waitingText(), text);
    QCOMPARE(f.browser->document()->isEmpty(), waits);
    // For the rows that do not wait this call finds nothing pending and must leave the shown text
    // alone.
    f.browser->onWaitSetTextTimer();
    QVERIFY(!f.browser->isWaitingText());
    QVERIFY(!f.browser->document()->isEmpty());
    QCOMPARE(f.browser->waitingText(), text);

    // With true as the second argument the text skips the wait, even in the rows that waited
    // above.
    f.browser->setText(text, true);
    QVERIFY(!f.browser->isWaitingText());
}

void TestTextBrowser::onlyTheLastTextIsShown()
{
    Fixture f;
    f.browser->setWaitingTime(waitingTime);
    QStringList shown;
    // Connected before the first setText, so a brief display of the first text would be recorded
    // as well, not just the final state.
    connect(f.browser->document(), &QTextDocument::contentsChanged, this,
            [&] { shown << f.browser->document()->toPlainText(); });
    const QString first = QString(3000, 'a');
    const QString second = QString(3000, 'b');
    f.browser->setText(first);
    f.browser->setText(second);
    f.browser->onWaitSetTextTimer();
    // The second call has nothing left to show; showing the text again would raise the count of
    // the second text to 2.
    f.browser->onWaitSetTextTimer();
    QVERIFY(!shown.contains(first));
    QCOMPARE(shown.count(second), 1);
    QCOMPARE(f.browser->toPlainText(), second);
}

// The 300 lines serve two ends: joined they have 2589 characters, above the limit of 2000, so the
// text waits, and they are far higher than the 300 pixel browser, so scroll position 25 can be
// reached.
void TestTextBrowser::positionsGivenDuringTheWaitApply()
{
    Fixture f;
    f.holder.show();
    f.browser->setWaitingTime(waitingTime);
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("line %1").arg(i);
    f.browser->setText(lines.join('\n'));
    // The document is still empty here, so the browser has to remember both positions and apply
    // them once ensureTextVisible has put the text in.
    f.browser->setCursorPosition(30);
    f.browser->setScrollPosition(25);
    f.browser->ensureTextVisible();
    QCOMPARE(f.browser->textCursor().position(), 30);
    QCOMPARE(f.browser->scrollPosition(), 25);

    // A new text without positions of its own starts at the top; the 30 and 25 given for the
    // previous text must not carry over.
    f.browser->setText(lines.join('\n'));
    f.browser->forceShowWaitingText();
    QCOMPARE(f.browser->textCursor().position(), 0);
    QCOMPARE(f.browser->scrollPosition(), 0);
}

void TestTextBrowser::cancelledWaitKeepsTheText()
{
    Fixture f;
    f.browser->setWaitingTime(waitingTime);
    const QString text(3000, 'c');
    f.browser->setText(text);
    // Cancelling stops the display but not the state: the browser still reports a waiting text and
    // still returns it, while a later timer call leaves the document empty. The clear call in the
    // next test drops the text as well.
    f.browser->resetWaitingText();
    QVERIFY(f.browser->isWaitingText());
    f.browser->onWaitSetTextTimer();
    QVERIFY(f.browser->document()->isEmpty());
    QCOMPARE(f.browser->waitingText(), text);
}

void TestTextBrowser::clearEndsTheWait()
{
    Fixture f;
    f.browser->setWaitingTime(waitingTime);
    f.browser->setText(QString(3000, 'c'));
    f.browser->clear();
    QVERIFY(!f.browser->isWaitingText());
    QCOMPARE(f.browser->waitingText(), QString());
    // A timer call arriving late, after clear, must not bring the old text back.
    f.browser->onWaitSetTextTimer();
    QVERIFY(f.browser->document()->isEmpty());
}

// The wished size travels in the query of the picture's URL. An invalid QSize as the expected
// value marks the rows in which the browser does not scale the picture itself.
void TestTextBrowser::svgPictureSizes_data()
{
    QTest::addColumn<QSize>("defaultSize");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QSize>("expected");

    const QSize base(200, 100);
    QTest::newRow("height only keeps the proportions") << base << "height=50" << "svg" << QSize(100, 50);
    QTest::newRow("width only keeps the proportions") << base << "width=50" << "svg" << QSize(50, 25);
    QTest::newRow("both sides") << base << "height=10&width=30" << "svg" << QSize(30, 10);
    QTest::newRow("any case of the names") << base << "HEIGHT=10&Width=30" << "svg" << QSize(30, 10);
    QTest::newRow("neither") << base << "" << "svg" << base;
    QTest::newRow("no digits") << base << "height=x" << "svg" << base;
    QTest::newRow("a zero side takes the default size") << base << "height=0" << "svg" << base;
    // The height is cut to 8192 and the width shrinks by the same factor: 100 * 8192 / 10000 =
    // 81.92, rounded to 82.
    QTest::newRow("a long side is kept to the longest") << base << "height=10000&width=100" << "svg" << QSize(82, 8192);
    // The proportions make this 200000000 by 100000000. Cut to the longest side it is 8192 by
    // 4096, still twice the area of 4096 by 4096, so both sides are divided by the square root of
    // 2: about 5792.6 and 2896.3.
    QTest::newRow("a huge side is kept to the largest area") << base << "height=100000000" << "svg"
                                                             << QSize(5793, 2896);
    QTest::newRow("huge on both sides") << base << "height=50000&width=50000" << "svg" << QSize(4096, 4096);
    // With a default width of 0 there are no proportions from which to work out the other side,
    // whichever side is asked for.
    QTest::newRow("default size without a width, width asked") << QSize(0, 100) << "width=50" << "svg" << QSize();
    QTest::newRow("default size without a width, height asked") << QSize(0, 100) << "height=50" << "svg" << QSize();
    QTest::newRow("capital suffix goes to the base") << base << "height=50" << "SVG" << QSize();
}

void TestTextBrowser::svgPictureSizes()
{
    QFETCH(QSize, defaultSize);
    QFETCH(QString, query);
    QFETCH(QString, suffix);
    QFETCH(QSize, expected);
    Fixture f;
    const QString path = f.write("picture." + suffix, svg(defaultSize.width(), defaultSize.height()));
    QUrl url = QUrl::fromLocalFile(path);
    url.setQuery(query);

    const QVariant resource = f.browser->loadResource(QTextDocument::ImageResource, url);
    // A default-constructed QSize is -1 by -1 and so invalid, which separates the rows left to the
    // base class from those with a real size.
    if (expected.isValid()) {
        QCOMPARE(resource.type(), QVariant::Image);
        QCOMPARE(resource.value<QImage>().size(), expected);
    } else {
        // Left to the base: the file's bytes, never an image of our own size.
        QVERIFY(resource.type() != QVariant::Image);
    }
}

void TestTextBrowser::svgPictureAtTheSizeOfItsTag()
{
    Fixture f;
    const QString path = f.write("picture.svg", svg(200, 100));
    f.browser->setText("<p><img src=\"" + path + "\" height=\"50\"></p>");
    const QString name = firstPictureName(f.browser->document());
    QVERIFY2(name.startsWith("file://") && name.contains("height=50"), qPrintable(name));
    // Asks with the rewritten name, because the height of the tag now sits in its query. The
    // default 200 by 100 at height 50 gives 100 by 50.
    const QImage image = f.browser->document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
    QCOMPARE(image.size(), QSize(100, 50));
}

void TestTextBrowser::remotePicturesAreNeverFetched()
{
    QTcpServer server;
    // Without a port argument the system picks a free one, which is then built into the picture's
    // address.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    Fixture f;
    const QString local = f.write("local.png", png());
    const QString remote = QStringLiteral("http://127.0.0.1:%1/picture.png").arg(server.serverPort());
    f.browser->setText("<p><img src=\"" + remote + "\"><img src=\"" + local + "\"></p>");
    f.holder.show();
    // Painting the shown browser makes the document ask for its pictures now, so an attempt to
    // fetch the remote one would happen before the checks.
    f.browser->grab();

    QVERIFY(f.browser->loadResource(QTextDocument::ImageResource, QUrl(remote)).isNull());
    QVERIFY(!f.browser->loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(local)).isNull());
    // Returns true as soon as somebody connects, so a passing test spends the full 300 ms here.
    QVERIFY(!server.waitForNewConnection(300));
}

// The folder's name is known only at run time, so rows write @DIR@ for it and @PARENT@ for the
// folder above. The data file lies in @DIR@/notes, and this is why file:notes/list.txt becomes
// @DIR@/notes/notes/list.txt.
void TestTextBrowser::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("warning");

    QTest::newRow("web link") << "https://example.org/a" << false << "" << "https://example.org/a" << "";
    QTest::newRow("mail") << "mailto:someone@example.org" << false << "" << "mailto:someone@example.org" << "";
    QTest::newRow("relative file, agreed") << "file:notes/list.txt" << true << "@DIR@/notes/notes/list.txt"
                                           << "file://@DIR@/notes/notes/list.txt" << "";
    QTest::newRow("relative file, declined") << "file:list.txt" << false << "@DIR@/notes/list.txt" << "" << "";
    // From @DIR@/notes the first step up leads to @DIR@ and the second to @PARENT@. The user must
    // be shown this resolved path, not the dotted one of the link.
    QTest::newRow("relative file climbing out, shown resolved")
        << "file:../../elsewhere/x.txt" << true << "@PARENT@/elsewhere/x.txt" << "file://@PARENT@/elsewhere/x.txt"
        << "";
    // The queued answer is yes, yet no question is expected: the refusal comes before the user is
    // asked.
    QTest::newRow("a script is never opened") << "file:run.sh" << true << "" << "" << "is a program or a script";
    QTest::newRow("another scheme is refused") << "smb://server/share" << true << "" << "" << "was not opened";
    QTest::newRow("relative link that is no file") << "list.txt" << true << "" << "" << "";
}

void TestTextBrowser::links()
{
    QFETCH(QString, link);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QString, opened);
    QFETCH(QString, warning);
    Fixture f;
    // The browser reports resolved paths, and the temporary folder may be reached through a
    // symbolic link, so the expected paths need the canonical form too.
    const QString dir = QDir(f.folder.path()).canonicalPath();
    // Takes the text by value because replace changes the string in place.
    const auto expand = [&](QString text) {
        return text.replace("@DIR@", dir).replace("@PARENT@", QFileInfo(dir).path());
    };
    QmrTest::UrlCatcher catcher;
    // The question is put and answered inside onClickOnURL, so the answer has to be queued before
    // the call.
    QmrTest::env().presenter.yesNoAnswers.enqueue(answer);

    f.browser->onClickOnURL(QUrl(link));

    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    QCOMPARE(catcher.opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(catcher.opened.first().toString(), expand(opened));
    if (!question.isEmpty()) {
        QCOMPARE(boxes.size(), 1);
        // The yes/no question is recorded with kind -1, which tells it apart from a warning.
        QCOMPARE(boxes.first().kind, -1);
        QCOMPARE(boxes.first().text, QString("Open the file \"%1\"?").arg(expand(question)));
    } else if (!warning.isEmpty()) {
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().text.contains(warning), qPrintable(boxes.first().text));
    } else {
        QCOMPARE(boxes.size(), 0);
    }
}

void TestTextBrowser::clickOnALink()
{
    Fixture f;
    f.holder.show();
    QmrTest::UrlCatcher catcher;
    f.browser->setText("<p>see <a href=\"https://example.org/\">the site</a></p>");
    // Position 6 is the last letter of "the" in "see the site", well inside the link.
    const QPoint point = f.pointAt(6);
    QTest::mouseClick(f.browser->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://example.org/")});
}

void TestTextBrowser::anchorInsideTheText()
{
    Fixture f;
    f.holder.show();
    QmrTest::UrlCatcher catcher;
    QString html = "<p><a href=\"#end\">to the end</a></p>";
    // The filler makes the document much higher than the view; otherwise the anchor would be
    // visible already and the scroll position would stay 0.
    for (int i = 0; i < 200; ++i)
        html += QStringLiteral("<p>paragraph %1</p>").arg(i);
    html += "<p><a name=\"end\"></a>the end</p>";
    f.browser->setText(html);
    QCOMPARE(f.browser->scrollPosition(), 0);
    f.browser->onClickOnURL(QUrl("#end"));
    QVERIFY(f.browser->scrollPosition() > 0);
    QVERIFY(catcher.opened.isEmpty());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// The text reads a, picture, b, link, plain text. Counting from 0, the picture is character 1,
// position 4 is the i of "link" and 12 is the n of "plain".
void TestTextBrowser::contextMenu_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("copied");

    QTest::newRow("over the picture") << 1 << QStringList{"Open image", "Copy path"} << "@PICTURE@";
    QTest::newRow("over the link") << 4 << QStringList{"Copy path"} << "https://example.org/";
    QTest::newRow("over plain text") << 12 << QStringList() << "";
}

void TestTextBrowser::contextMenu()
{
    QFETCH(int, position);
    QFETCH(QStringList, added);
    QFETCH(QString, copied);
    Fixture f;
    f.holder.show();
    const QString picture = f.write("picture.png", png());
    f.browser->setText("<p>a<img src=\"" + picture + "\">b<a href=\"https://example.org/\">link</a> plain text</p>");

    std::unique_ptr<QMenu> menu(f.browser->createContextMenu(f.pointAt(position)));
    QStringList texts = actionTexts(menu.get());
    QStringList ours;
    // Looks for the browser's own two entries and ignores the standard ones around them; the fixed
    // order of this list also fixes the order in the comparison.
    for (const QString &text : {QString("Open image"), QString("Copy path")}) {
        if (texts.contains(text))
            ours << text;
    }
    QCOMPARE(ours, added);
    if (copied.isEmpty())
        return;
    // Emptied first, so text left over from an earlier row cannot pass for a successful copy.
    QGuiApplication::clipboard()->clear();
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->text() == "Copy path")
            action->trigger();
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), QString(copied).replace("@PICTURE@", picture));
}

void TestTextBrowser::pictureTooltip()
{
    Fixture f;
    f.holder.show();
    const QString picture = f.write("picture.png", png());
    f.browser->setText("<p>a<img src=\"" + picture + "\">b and more text</p>");
    // The event carries no pressed button, as in plain hovering, and sendEvent delivers it
    // synchronously, so the tooltip can be read on the next line.
    const auto moveTo = [&](const QPoint &point) {
        QMouseEvent move(QEvent::MouseMove, point, f.browser->viewport()->mapToGlobal(point), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.browser->viewport(), &move);
    };
    moveTo(f.pointAt(1));
    QCOMPARE(f.browser->toolTip(), QUrl::fromLocalFile(picture).toString());
    // Position 8 is the m of "more"; leaving the picture has to remove its tooltip. Over the
    // picture the tooltip is a file URL, whereas the menu copies a plain path.
    moveTo(f.pointAt(8));
    QCOMPARE(f.browser->toolTip(), QString());
}

// QTextBrowser by itself moves to the next or previous link on these keys and selects it, so an
// empty selection shows that this browser holds that back.
void TestTextBrowser::tabDoesNothing()
{
    Fixture f;
    f.holder.show();
    f.browser->setText("<p>text <a href=\"https://example.org/\">link</a></p>");
    QTest::keyClick(f.browser, Qt::Key_Tab);
    QVERIFY(!f.browser->textCursor().hasSelection());
    QTest::keyClick(f.browser, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(!f.browser->textCursor().hasSelection());
}

void TestTextBrowser::lightFind()
{
    Fixture f;
    f.browser->setText("<p>banana</p>");
    EditorTest::action(f.browser, "Find")->trigger();
    FindLightDialog *dialog = mainFindLightDialog();
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isReplaceMode());
    // The first combo box of the dialog is the one with the text to search for; FindNext reads it
    // at each call.
    dialog->findChildren<QComboBox *>().first()->setEditText("a");
    QStringList selections;
    for (int i = 0; i < 4; ++i) {
        EditorTest::action(f.browser, "FindNext")->trigger();
        const QTextCursor cursor = f.browser->textCursor();
        selections << QStringLiteral("%1-%2").arg(cursor.selectionStart()).arg(cursor.selectionEnd());
    }
    // The letter a stands at 1, 3 and 5 in "banana". The fourth search finds no more and keeps the
    // last selection instead of starting again at the top.
    QCOMPARE(selections, QStringList({"1-2", "3-4", "5-6", "5-6"}));
    // The dialog is reached through a global function and not through the fixture, so it is put
    // away here before other tests run.
    dialog->hide();
}

void TestTextBrowser::findText()
{
    Fixture f;
    f.browser->setText("one two one two one");
    // The word starts at 0, 8 and 16. A count of 0 searches for nothing, a count of 3 goes on to
    // the one at 16, and one more from there fails without moving the selection.
    QVERIFY(!f.browser->findText("one", 0, {}));
    QVERIFY(!f.browser->textCursor().hasSelection());
    QVERIFY(f.browser->findText("one", 3, {}));
    QCOMPARE(f.browser->textCursor().selectionStart(), 16);
    QVERIFY(!f.browser->findText("one", 1, {}));
    QCOMPARE(f.browser->textCursor().selectionStart(), 16);
}

void TestTextBrowser::unsupportedCalls()
{
    Fixture f;
    f.browser->setText("text");
    QCOMPARE(f.browser->getMarkedText(), QString());
    // The text does go in at the cursor, which stands at the start, and a box is shown as well;
    // the boxes are therefore checked in the order of the two calls.
    f.browser->insert("more ");
    QCOMPARE(f.browser->toPlainText(), QString("more text"));
    const QStringList boxes = EditorTest::shownBoxes();
    QCOMPARE(boxes.size(), 2);
    QVERIFY(boxes.at(0).contains("35001"));
    QVERIFY(boxes.at(1).contains("35003"));
}

// A new browser wraps at the widget's width, so the first trigger switches wrapping off and the
// second restores it, with one signal for each.
void TestTextBrowser::lineWrap()
{
    Fixture f;
    QSignalSpy toggled(f.browser, &TextBrowser::wordWrapToggled);
    EditorTest::action(f.browser, "WrapUnwrap")->trigger();
    QCOMPARE(f.browser->lineWrapMode(), QTextEdit::NoWrap);
    EditorTest::action(f.browser, "WrapUnwrap")->trigger();
    QCOMPARE(f.browser->lineWrapMode(), QTextEdit::WidgetWidth);
    QCOMPARE(toggled.count(), 2);
}

QMR_TEST_MAIN(TestTextBrowser)
#include "tst_textbrowser.moc"
