/*
 * Checks what a document writes to the clipboard and what it takes from it. Copying covers the
 * current branch, marked themes, refusals and a paste into a second document. In listen mode a
 * document turns each new clipboard content into themes under a chosen target; the tests answer
 * its start question through a replaceable callback, fill the clipboard and look at the target's
 * children. The mode must be started before the clipboard is filled, and the application's event
 * loop has to run for the change to arrive. A few tests at the end cover related helpers:
 * inserting at the bottom, the reminder theme and the string-backed stream.
 */
#include "qmrtest.h"

#include "branchinstring.h"
#include "branchtesthelpers.h"
#include "datafileformat.h"
#include "datafiletesthelpers.h"
#include "documenttesthelpers.h"

#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextStream>
#include <QTime>
#include <QTimer>

using namespace BranchTest;
using namespace DocTest;

namespace {

// Both texts are searched for in the recorded message boxes, so they must agree with the wording
// the document uses.
const char copyQuestion[] = "Copy marked themes to clipboard?";
const char modeOffWarning[] = "Mode \"Listen clipboard\" is off";

QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

// The clipboard as another program would fill it.
void putOnClipboard(const QString &text, const QString &html = QString(), const QImage &image = QImage())
{
    // The clipboard takes ownership in setMimeData, so nothing is deleted here.
    auto *data = new QMimeData;
    // Tests for null and not for empty: a format left at its default is absent from the clipboard,
    // whereas an empty but non-null string would still be offered.
    if (!text.isNull())
        data->setText(text);
    if (!html.isNull())
        data->setHtml(html);
    if (!image.isNull())
        data->setImageData(image);
    clipboard()->setMimeData(data);
    // Lets a change notice that comes through the event loop arrive, so callers can check the
    // document right after this call.
    QCoreApplication::processEvents();
}

// Answers the start dialog of the listen mode and records what it showed.
struct ListenAnswers
{
    // The callback holds a pointer to this object, so it has to be removed before the object dies.
    // Tests declare the answers after the document, which destroys them first and leaves the
    // document without a question to ask.
    ListenAnswers()
    {
        QuillData::setListenQuestion([this](const QString &infoText, QuillData::ListenChoice &choice) {
            shown.append(infoText);
            // Returning false plays the cancelled dialog; the choice is left as the document
            // passed it in.
            if (!accept)
                return false;
            choice = answer;
            return true;
        });
    }
    ~ListenAnswers() { QuillData::setListenQuestion(nullptr); }

    // The fields are the name template, whether new themes go to the top, and whether only plain
    // text is taken. Tests change them before the start, since they are handed over when the
    // question is asked.
    QuillData::ListenChoice answer{QStringLiteral("<Time>"), true, false};
    bool accept = true;
    QStringList shown;
};

struct ListenDocument
{
    // Recording is on before the shape is built, so building may leave undo steps of its own.
    // Tests therefore compare step counts with a value taken just before the action.
    ListenDocument()
    {
        doc.setUndoRedoEnabled(true);
        buildShape(doc, doc.root(), QStringLiteral("Target(old),Other"));
        target = childNamed(doc.root(), QStringLiteral("Target"));
    }
    ~ListenDocument() { doc.clearAll(); }

    QuillData doc{nullptr, nullptr, nullptr};
    QuillItem *target = nullptr;
};

// One or two digits for the hour, two each for minutes and seconds, and nothing around them:
// "9:05:07" matches, "clip 9:05:07" does not.
const QRegularExpression clockName(QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d$"));

} // namespace

class TestClipboard : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void copiesTheCurrentBranch();
    void copyWithMarkedThemes_data();
    void copyWithMarkedThemes();
    void copiedBranchPastesBack();
    void copyOfNoThemeIsRefused();
    void copyNeverChangesTheDocument_data();
    void copyNeverChangesTheDocument();

    void listenThemeName_data();
    void listenThemeName();
    void listenTakesPlainText();
    void listenPlacesNewThemes_data();
    void listenPlacesNewThemes();
    void listenThroughLinkFillsItsMark();
    void listenKeepsHtmlAsData_data();
    void listenKeepsHtmlAsData();
    void listenTakesImages();
    void listenRefusesHugeImages();
    void listenIgnoresTheSelection();
    void cancelledStartKeepsTheMode();
    void switchingOffWarnsAndStops();
    void deletedTargetEndsTheMode_data();
    void deletedTargetEndsTheMode();
    void onlyTheListeningDocumentTakes();
    void startDialogAsks();

    void insertBottomChild();
    void reminderTheme();
    void branchInStringAppends();
};

void TestClipboard::init()
{
    QmrTest::env().clearRecords();
    // The clipboard is shared by the whole process and outlives a test, so content from the
    // previous one must not be mistaken for a result.
    clipboard()->clear();
}

void TestClipboard::copiesTheCurrentBranch()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QVERIFY(loadUnder(doc, doc.root(), QStringLiteral("<!--1-->A\nx # y\n<!--2-->a1\n<!--1-->B\nnot copied\n")));
    // Without a list of marked themes the given theme is copied with its children and no question
    // is asked, which the empty box list below confirms.
    const int result = doc.copyToClipboard(childNamed(doc.root(), QStringLiteral("A")), nullptr);
    QCOMPARE(result, int(WriteDone));
    const QString text = clipboard()->text();
    // Single "#" on the clipboard, as every text made in memory has it.
    QVERIFY2(text.contains(QLatin1String("x # y")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("##")));
    QVERIFY(text.contains(QLatin1String("a1")));
    QVERIFY(!text.contains(QLatin1String("not copied")));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// "asked" tells whether the question must appear. In the marked column "/" stands for the root and
// "stale" for a theme deleted after it was marked.
void TestClipboard::copyWithMarkedThemes_data()
{
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QStringList>("copied");
    QTest::addColumn<QStringList>("notCopied");
    QTest::newRow("an empty list copies the current branch without asking")
        << QStringList() << false << false << QStringList{"Atext", "a1text"} << QStringList{"Btext"};
    QTest::newRow("Yes copies the marked themes")
        << QStringList{"B", "C"} << true << true << QStringList{"Btext", "Ctext"} << QStringList{"Atext"};
    QTest::newRow("No copies nothing") << QStringList{"B"} << false << true << QStringList() << QStringList{"Btext"};
    // The root already contains B, so the list names B twice in effect; the row demands the texts
    // of all three top themes.
    QTest::newRow("the root first writes the whole tree")
        << QStringList{"/", "B"} << true << true << QStringList{"Atext", "Btext", "Ctext"} << QStringList();
    QTest::newRow("a stale entry is left out")
        << QStringList{"stale", "C"} << true << true << QStringList{"Ctext"} << QStringList{"Atext", "Btext"};
}

void TestClipboard::copyWithMarkedThemes()
{
    QFETCH(QStringList, marked);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(QStringList, copied);
    QFETCH(QStringList, notCopied);
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    QVERIFY(loadUnder(doc, doc.root(),
                      QStringLiteral("<!--1-->A\nAtext\n<!--2-->a1\na1text\n<!--1-->B\nBtext\n<!--1-->C\nCtext\n")));
    // A theme deleted since it was marked: the list still points at it.
    QuillItem *stale = doc.createTopChild(doc.root(), QStringLiteral("stale"), QStringLiteral("staletext"));
    doc.deleteForever(stale, true);
    MarkedTreeItemList list;
    for (const QString &entry : marked)
        list.append(entry == QLatin1String("/") ? doc.root()
                    : entry == QLatin1String("stale") ? stale
                                                      : childNamed(doc.root(), entry));
    // A known content to start from: if the answer is No, exactly this must still be there.
    clipboard()->setText(QStringLiteral("before"));
    QmrTest::env().presenter.yesNoAnswers.enqueue(answer);
    // The copy has to send this signal in every row, also when the user then says No or the list
    // is empty.
    QSignalSpy store(&doc, &QuillData::storeEditBoxTextSignal);
    const int result = doc.copyToClipboard(childNamed(doc.root(), QStringLiteral("A")), &list);
    // Declining is not an error: the result is WriteDone for No as well, although nothing was
    // written.
    QCOMPARE(result, int(WriteDone));
    QVERIFY(store.count() >= 1);
    QCOMPARE(DataFileTest::boxesWith(QLatin1String(copyQuestion)), asked ? 1 : 0);
    const QString text = clipboard()->text();
    if (copied.isEmpty())
        QCOMPARE(text, QStringLiteral("before"));
    for (const QString &wanted : copied)
        QVERIFY2(text.contains(wanted), qPrintable(wanted + QLatin1String(" missing in\n") + text));
    for (const QString &unwanted : notCopied)
        QVERIFY2(!text.contains(unwanted), qPrintable(unwanted + QLatin1String(" found in\n") + text));
    QVERIFY(!text.contains(QLatin1String("staletext")));
}

void TestClipboard::copiedBranchPastesBack()
{
    QuillData source(nullptr, nullptr, nullptr);
    const QString records = QStringLiteral("<!--1-->A\nline 1\n## not a tag\n<!--2-->a1\ntab\there\n<!--2-->a2\n");
    QVERIFY(loadUnder(source, source.root(), records));
    // The expected value comes from the loaded source and not from the records, so it already
    // reflects how the doubled "#" is read. A is the only top theme, so copying A and comparing
    // whole trees is the same.
    const QString expected = shapeWithTexts(source.root());
    QCOMPARE(source.copyToClipboard(childNamed(source.root(), QStringLiteral("A")), nullptr), int(WriteDone));

    QuillData target(nullptr, nullptr, nullptr);
    // Switched on before the paste, so that the paste can be counted as a single undo step.
    target.setUndoRedoEnabled(true);
    QVERIFY(target.pasteFromClipboard(target.root()));
    QCOMPARE(shapeWithTexts(target.root()), expected);
    QCOMPARE(target.getUndoStepCount(), 1);
    QCOMPARE(checkConsistency(&target), QString());
}

void TestClipboard::copyOfNoThemeIsRefused()
{
    QuillData doc(nullptr, nullptr, nullptr);
    clipboard()->setText(QStringLiteral("before"));
    const int result = doc.copyToClipboard(nullptr, nullptr);
    // The result is a set of bits, so the error bit is tested alone and other bits may be set
    // beside it. The old clipboard content has to survive the refusal.
    QVERIFY(result & WriteErrorBit);
    QCOMPARE(clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(DataFileTest::boxesWith(QStringLiteral("A18002")), 1);
}

void TestClipboard::copyNeverChangesTheDocument_data()
{
    QTest::addColumn<bool>("ownText");
    QTest::addColumn<bool>("ownChild");
    QTest::addColumn<bool>("marked");
    QTest::newRow("a link with a text of its own") << true << false << false;
    QTest::newRow("a link with a child of its own") << false << true << false;
    QTest::newRow("both, copied as a marked theme") << true << true << true;
}

// What a damaged file can leave in a link stays where it is: a copy is no save
// and repairs nothing. The link is copied without what it hides.
void TestClipboard::copyNeverChangesTheDocument()
{
    QFETCH(bool, ownText);
    QFETCH(bool, ownChild);
    QFETCH(bool, marked);
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    QVERIFY(loadUnder(doc, doc.root(),
                      QStringLiteral("<!--1mark1-->M\nmark text\n<!--1-->Branch\nbranch text\n<!--2link1-->L\n")));
    QuillItem *branch = childNamed(doc.root(), QStringLiteral("Branch"));
    QuillItem *link = childNamed(branch, QStringLiteral("L"));
    QVERIFY(link && link->isLink());
    // Both additions go to the link itself and not to its mark. They are made before the dump and
    // the step count are taken, so any later difference comes from the copy.
    if (ownText)
        link->setTextUR(QuillItem::colText, QStringLiteral("hidden text"));
    if (ownChild)
        appendTheme(doc, link, QStringLiteral("hidden child"));
    const QString before = dumpTree(&doc);
    const int steps = doc.getUndoStepCount();
    MarkedTreeItemList list;
    if (marked) {
        // The marked row puts the same branch into the list, so both ways of copying must produce
        // the same kind of text.
        list.append(branch);
        QmrTest::env().presenter.yesNoAnswers.enqueue(true);
    }
    QCOMPARE(doc.copyToClipboard(branch, marked ? &list : nullptr), int(WriteDone));
    QCOMPARE(dumpTree(&doc), before);
    QCOMPARE(doc.getUndoStepCount(), steps);
    // The odd content must not be reported either: a message about an error or about lost text
    // would mean the copy had treated it like a save.
    QCOMPARE(DataFileTest::boxesWith(QStringLiteral("Internal error")), 0);
    QCOMPARE(DataFileTest::boxesWith(QStringLiteral("lost")), 0);
    const QString text = clipboard()->text();
    // The written link record has a closing bracket before the end of its tag, unlike the short
    // records that are loaded here.
    QVERIFY2(text.contains(QLatin1String("branch text")) && text.contains(QLatin1String("]-->L")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("hidden")), qPrintable(text));
}

void TestClipboard::listenThemeName_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    // The hour has no leading zero, minutes and seconds always have two digits: 9, 5 and 7 give
    // "9:05:07", and midnight gives "0:00:00".
    QTest::newRow("morning") << "<Time>" << QTime(9, 5, 7) << "9:05:07";
    QTest::newRow("afternoon") << "<Time>" << QTime(14, 5, 7) << "14:05:07";
    QTest::newRow("midnight") << "<Time>" << QTime(0, 0, 0) << "0:00:00";
    QTest::newRow("lower case placeholder") << "clip <time>" << QTime(9, 5, 7) << "clip 9:05:07";
    // Each occurrence is replaced, in whatever case it is written. The row after it shows that a
    // template without a placeholder is used as it stands.
    QTest::newRow("two placeholders") << "<TIME>-<Time>" << QTime(23, 59, 59) << "23:59:59-23:59:59";
    QTest::newRow("no placeholder") << "Note" << QTime(9, 5, 7) << "Note";
}

void TestClipboard::listenThemeName()
{
    QFETCH(QString, templateText);
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    QCOMPARE(QuillData::listenThemeName(templateText, time), expected);
}

void TestClipboard::listenTakesPlainText()
{
    ListenDocument d;
    ListenAnswers answers;
    // The result is 1 when the mode was started and 0 when the question was cancelled. The
    // question must name the target, which is why the shown text is searched for the quoted name.
    QCOMPARE(d.doc.setListenClipboard(true, d.target), 1);
    QVERIFY(d.doc.isListenClipboardOn());
    QCOMPARE(answers.shown.size(), 1);
    QVERIFY(answers.shown.first().contains(QLatin1String("\"Target\"")));
    // Taken after the start, so the step counted below belongs to the clipboard content alone.
    const int steps = d.doc.getUndoStepCount();
    putOnClipboard(QStringLiteral("copied text"));
    QCOMPARE(d.target->childCount(), 2);
    // The default answer puts new themes at the top, so the new one is the first child and "old"
    // the second.
    QuillItem *theme = d.target->firstChild();
    QVERIFY2(clockName.match(name(theme)).hasMatch(), qPrintable(name(theme)));
    QCOMPARE(theme->getText(QuillItem::colText), QStringLiteral("copied text"));
    QCOMPARE(d.doc.getThemeType(theme), int(TextPlain));
    // One clipboard content, one undo step.
    QCOMPARE(d.doc.getUndoStepCount(), steps + 1);
    d.doc.undo();
    QCOMPARE(shape(d.target), QStringLiteral("old"));
    QCOMPARE(checkConsistency(&d.doc), QString());
}

void TestClipboard::listenPlacesNewThemes_data()
{
    QTest::addColumn<bool>("atTop");
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QString>("expected");
    // "one" gives "Note:one,old", then "two" is placed before it. At the bottom the same two
    // arrivals keep their order after "old".
    QTest::newRow("at the top the newest stands first") << true << "Note" << "Note:two,Note:one,old";
    QTest::newRow("at the bottom in the order of arrival") << false << "Note" << "old,Note:one,Note:two";
    // The name belongs to the system theme that reminderTheme looks up, so a user's theme gets a
    // "~" in front and cannot be taken for it.
    QTest::newRow("a system theme's name is escaped") << false << "__reminder" << "old,~__reminder:one,~__reminder:two";
}

void TestClipboard::listenPlacesNewThemes()
{
    QFETCH(bool, atTop);
    QFETCH(QString, templateText);
    QFETCH(QString, expected);
    ListenDocument d;
    ListenAnswers answers;
    answers.answer = {templateText, atTop, false};
    QCOMPARE(d.doc.setListenClipboard(true, d.target), 1);
    putOnClipboard(QStringLiteral("one"));
    putOnClipboard(QStringLiteral("two"));
    QCOMPARE(shapeWithTexts(d.target).remove(QLatin1Char('(')).remove(QLatin1Char(')')), expected);
    QCOMPARE(checkConsistency(&d.doc), QString());
}

void TestClipboard::listenThroughLinkFillsItsMark()
{
    ListenDocument d;
    ListenAnswers answers;
    QuillItem *link = appendTheme(d.doc, childNamed(d.doc.root(), QStringLiteral("Other")), QStringLiteral("Link"));
    // A mark and its link are tied by the same number with opposite signs, here 3 and -3, so
    // listening on the link has to fill Target.
    registerAs(d.doc, d.target, 3);
    registerAs(d.doc, link, -3);
    QCOMPARE(d.doc.setListenClipboard(true, link), 1);
    putOnClipboard(QStringLiteral("one"));
    QCOMPARE(link->childCount(), 0);
    // The name is a clock time that the test cannot know beforehand, so it is read from the new
    // theme itself; its place and text are still compared.
    QCOMPARE(shapeWithTexts(d.target).remove(QLatin1Char('(')).remove(QLatin1Char(')')),
             QStringLiteral("%1:one,old").arg(name(d.target->firstChild())));
    QCOMPARE(checkConsistency(&d.doc), QString());
}

void TestClipboard::listenKeepsHtmlAsData_data()
{
    QTest::addColumn<bool>("plainTextOnly");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // Markup with an event handler, an outside image and a script shows that the text is stored
    // character by character, without any rewriting.
    const QString html = QStringLiteral("<p onclick=\"x()\">hi <img src=\"http://example.com/t.png\"><script>x()</script></p>");
    QTest::newRow("HTML as it came") << false << int(TextHtml) << html;
    QTest::newRow("plain text only takes the text") << true << int(TextPlain) << "hi";
}

void TestClipboard::listenKeepsHtmlAsData()
{
    QFETCH(bool, plainTextOnly);
    QFETCH(int, type);
    QFETCH(QString, text);
    ListenDocument d;
    ListenAnswers answers;
    answers.answer.plainTextOnly = plainTextOnly;
    QCOMPARE(d.doc.setListenClipboard(true, d.target), 1);
    // Both formats are offered together. With plain text only the theme gets "hi" from the text
    // format; otherwise the HTML is preferred and the plain text adds no second theme.
    putOnClipboard(QStringLiteral("hi"),
                   QStringLiteral("<p onclick=\"x()\">hi <img src=\"http://example.com/t.png\"><script>x()</script></p>"));
    QCOMPARE(d.target->childCount(), 2);
    QuillItem *theme = d.target->firstChild();
    QCOMPARE(d.doc.getThemeType(theme), type);
    QCOMPARE(theme->getText(QuillItem::colText), text);
}

void TestClipboard::listenTakesImages()
{
    ListenDocument d;
    ListenAnswers answers;
    // New themes go to the bottom, so the children are "old" at 0, the image at 1 and its HTML at
    // 2.
    answers.answer.atTop = false;
    QCOMPARE(d.doc.setListenClipboard(true, d.target), 1);
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    // An image and its HTML: two themes, the image first.
    putOnClipboard(QString(), QStringLiteral("<b>pic</b>"), image);
    QCOMPARE(d.target->childCount(), 3);
    QuillItem *picture = d.target->child(1);
    const QString text = picture->getText(QuillItem::colText);
    QVERIFY2(text.startsWith(QLatin1String("<img src=\"data:image/png;base64,")), qPrintable(text.left(60)));
    QVERIFY(text.endsWith(QLatin1String("\">")));
    QCOMPARE(d.doc.getThemeType(picture), int(TextHtml));
    // The first comma ends the header of the data URL, and the last two characters are the closing
    // quote and bracket. What lies between is the base64 data.
    const QString base64 = text.mid(text.indexOf(QLatin1Char(',')) + 1).chopped(2);
    // PNG keeps pixels exactly, so the colour can be compared without a tolerance.
    const QImage back = QImage::fromData(QByteArray::fromBase64(base64.toLatin1()), "PNG");
    QCOMPARE(back.size(), image.size());
    QCOMPARE(back.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(d.target->child(2)->getText(QuillItem::colText), QStringLiteral("<b>pic</b>"));
    QCOMPARE(d.doc.getThemeType(d.target->child(2)), int(TextHtml));

    // Plain text only: an image alone is ignored.
    answers.answer.plainTextOnly = true;
    QCOMPARE(d.doc.setListenClipboard(true, d.target), 1);
    putOnClipboard(QString(), QString(), image);
    QCOMPARE(d.target->childCount(), 3);
}

void TestClipboard::listenRefusesHugeImages()
{
    ListenDocument d;
    ListenAnswers answers;
    QCOMPARE(d.doc.setListenClipboard(true, d.target), 1);
    // One bit per pixel keeps the test small; the cap counts pixels.
    QImage huge(4097, 4096, QImage::Format_Mono);
    huge.fill(0);
    // The caption is still taken, so a refused image does not discard the rest of the clipboard.
    // The refusal goes to the log with the size and opens no message box, as the user may be
    // working in another program.
    putOnClipboard(QStringLiteral("caption"), QString(), huge);
    QCOMPARE(d.target->childCount(), 2);
    QCOMPARE(d.target->firstChild()->getText(QuillItem::colText), QStringLiteral("caption"));
    QCOMPARE(DataFileTest::logLinesWith(QStringLiteral("4097 x 4096")), 1);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestClipboard::listenIgnoresTheSelection()
{
    ListenDocument d;
    ListenAnswers answers;
    QCOMPARE(d.doc.setListenClipboard(true, d.target), 1);
    clipboard()->setText(QStringLiteral("selected"), QClipboard::Selection);
    // Not every platform has a selection or a find buffer, so the slot is also called directly
    // with these modes. Both calls must leave the target alone.
    d.doc.clipboardChanged(QClipboard::Selection);
    d.doc.clipboardChanged(QClipboard::FindBuffer);
    QCOMPARE(shape(d.target), QStringLiteral("old"));
}

void TestClipboard::cancelledStartKeepsTheMode()
{
    ListenDocument d;
    ListenAnswers answers;
    answers.accept = false;
    // Cancelling the first start leaves the mode off, and text copied afterwards is ignored.
    QCOMPARE(d.doc.setListenClipboard(true, d.target), 0);
    QVERIFY(!d.doc.isListenClipboardOn());
    putOnClipboard(QStringLiteral("ignored"));
    QCOMPARE(shape(d.target), QStringLiteral("old"));

    answers.accept = true;
    answers.answer = {QStringLiteral("first"), false, false};
    QCOMPARE(d.doc.setListenClipboard(true, d.target), 1);
    answers.accept = false;
    // A start on top of a running mode that is then cancelled must change nothing: the earlier
    // choice still applies, so the next text arrives under the name "first" at the bottom.
    QCOMPARE(d.doc.setListenClipboard(true, d.target), 0);
    QVERIFY(d.doc.isListenClipboardOn());
    putOnClipboard(QStringLiteral("taken"));
    QCOMPARE(shapeWithTexts(d.target), QStringLiteral("old,first:taken"));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestClipboard::switchingOffWarnsAndStops()
{
    ListenDocument d;
    ListenAnswers answers;
    QCOMPARE(d.doc.setListenClipboard(true, d.target), 1);
    QCOMPARE(d.doc.setListenClipboard(false, d.target), 1);
    QVERIFY(!d.doc.isListenClipboardOn());
    QCOMPARE(DataFileTest::boxesWith(QLatin1String(modeOffWarning)), 1);
    // Switching off asks no question, so the count stays at the one from the start.
    QCOMPARE(answers.shown.size(), 1);
    putOnClipboard(QStringLiteral("ignored"));
    QCOMPARE(shape(d.target), QStringLiteral("old"));
}

void TestClipboard::deletedTargetEndsTheMode_data()
{
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("deleted, waiting for undo") << false;
    QTest::newRow("deleted and destroyed") << true;
}

void TestClipboard::deletedTargetEndsTheMode()
{
    QFETCH(bool, destroyed);
    ListenDocument d;
    ListenAnswers answers;
    QCOMPARE(d.doc.setListenClipboard(true, d.target), 1);
    QSignalSpy stopped(&d.doc, &QuillData::listenClipboardStopped);
    // The delete is recorded, so the theme still exists for undo. Clearing the history in the
    // second row destroys it, and the mode must then end without reaching through a dead pointer.
    QVERIFY(d.doc.deleteForever(d.target, true));
    if (destroyed)
        d.doc.undoRedo()->clear();
    // Taken after the delete, so the comparison shows whether the clipboard content changed the
    // tree. The test leaves open whether the mode ends at the delete or at this next content.
    const QString before = dumpTree(&d.doc);
    putOnClipboard(QStringLiteral("after the delete"));
    QCOMPARE(dumpTree(&d.doc), before);
    QVERIFY(!d.doc.isListenClipboardOn());
    QCOMPARE(d.doc.listenTarget(), nullptr);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    // The mode is off: nothing more is heard or said.
    putOnClipboard(QStringLiteral("again"));
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    if (!destroyed) {
        // Undo brings the theme back, but not the mode.
        d.doc.undo();
        QCOMPARE(childNamed(d.doc.root(), QStringLiteral("Target")), d.target);
        putOnClipboard(QStringLiteral("later"));
        QCOMPARE(shape(d.target), QStringLiteral("old"));
    }
}

void TestClipboard::onlyTheListeningDocumentTakes()
{
    // Both documents live in one process and share its clipboard, so the second would gain a child
    // if it took contents without being switched on.
    ListenDocument listening;
    ListenDocument other;
    ListenAnswers answers;
    QCOMPARE(listening.doc.setListenClipboard(true, listening.target), 1);
    putOnClipboard(QStringLiteral("one"));
    QCOMPARE(listening.target->childCount(), 2);
    QCOMPARE(other.target->childCount(), 1);
    QVERIFY(!other.doc.isListenClipboardOn());
}

void TestClipboard::startDialogAsks()
{
    ListenDocument d;
    // The start dialog itself: accepted with its defaults, then cancelled.
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    QCOMPARE(d.doc.setListenClipboard(true, d.target), 1);
    putOnClipboard(QStringLiteral("by the dialog"));
    QCOMPARE(d.target->childCount(), 2);
    // The place chosen by default is not part of this test, so either end may hold the theme named
    // by the clock.
    QVERIFY(clockName.match(name(d.target->firstChild())).hasMatch() || clockName.match(name(d.target->lastChild())).hasMatch());

    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // Cancelling while the mode runs returns 0 and leaves it running.
    QCOMPARE(d.doc.setListenClipboard(true, d.target), 0);
    QVERIFY(d.doc.isListenClipboardOn());
}

void TestClipboard::insertBottomChild()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    buildShape(doc, doc.root(), QStringLiteral("Empty,Full(a,b)"));
    // Without a parent nothing is created and null comes back.
    QCOMPARE(doc.insertBottomChild(nullptr, QStringLiteral("x"), QString()), nullptr);
    QuillItem *empty = childNamed(doc.root(), QStringLiteral("Empty"));
    QuillItem *full = childNamed(doc.root(), QStringLiteral("Full"));
    QString problem = undoRoundTrip(doc, [&] {
        // A failing QCOMPARE inside the lambda leaves just the lambda; the test is marked as
        // failed but goes on with the round trip.
        QuillItem *only = doc.insertBottomChild(empty, QStringLiteral("only"), QStringLiteral("t"));
        QCOMPARE(only->getText(QuillItem::colText), QStringLiteral("t"));
        QCOMPARE(doc.getDateCreation(only), QDate::currentDate());
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(shape(empty), QStringLiteral("only"));
    // Under a theme without children nothing moves.
    const URStack &stack = doc.undoRedo()->undoStack();
    for (int i = 0; i < stack.count(); ++i)
        QVERIFY(stack.at(i)->kind() != ActionKind::MoveQI);
    problem = undoRoundTrip(doc, [&] { doc.insertBottomChild(full, QStringLiteral("last"), QString()); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(shape(full), QStringLiteral("a,b,last"));
}

void TestClipboard::reminderTheme()
{
    DataFileTest::Document window(DataFileTest::Kind::OfWindow);
    QuillItem *reminder = window->reminderTheme();
    QVERIFY(reminder);
    QCOMPARE(name(reminder), QStringLiteral("__reminder"));
    // The reminder theme lives in the companion document, not in the window's own tree. Repeated
    // calls return the same theme, so the companion's root must end up with one child.
    QCOMPARE(reminder->parent(), window->companion()->root());
    QCOMPARE(window->reminderThemeItem(), reminder);
    QCOMPARE(window->reminderTheme(), reminder);
    QCOMPARE(window->companion()->root()->childCount(), 1);

    // Without system themes every call makes a new one.
    DataFileTest::Document noReminder(DataFileTest::Kind::OfWindow);
    noReminder->setSystemThemesEnabled(false);
    if (noReminder->companion()) {
        QuillItem *first = noReminder->reminderTheme();
        QVERIFY(first);
        // The theme is made, but it is not remembered as the system theme, so looking it up gives
        // null.
        QCOMPARE(noReminder->reminderThemeItem(), nullptr);
    }

    QuillData bare(nullptr, nullptr, nullptr);
    // Without a companion there is no place for the reminder, and the call must return null rather
    // than create one.
    if (!bare.companion())
        QCOMPARE(bare.reminderTheme(), nullptr);
}

void TestClipboard::branchInStringAppends()
{
    BranchInString branch;
    // Null, and not merely empty, tells that nothing has been written yet; clear has to lead back
    // to exactly this state.
    QVERIFY(branch.text().isNull());
    QTextStream *first = branch.writeStream();
    *first << "one\n";
    // QTextStream buffers its output, so the string may lack the text until it is flushed.
    first->flush();
    QCOMPARE(branch.text(), QStringLiteral("one\n"));
    // A new stream goes on after what the first wrote.
    QTextStream *second = branch.writeStream();
    *second << "two";
    second->flush();
    QCOMPARE(branch.text(), QStringLiteral("one\ntwo"));
    branch.clear();
    // After clear the string is null again and the stream is gone, so the pointers fetched above
    // must not be used any more.
    QVERIFY(branch.text().isNull());
    QCOMPARE(branch.stream(), nullptr);
}

// The test class is declared in a .cpp file, so the moc output is included after it, where the
// full class is known.
QMR_TEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
