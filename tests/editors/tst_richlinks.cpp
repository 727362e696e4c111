/*
 * Checks how links are set, edited and removed in the rich text editor, how the link dialog
 * converts paths, and how a picture's file name is taken from an address. The command tests show a
 * text, select a range, arm the answer for the dialog and trigger the command, then compare the
 * plain text and linkTargets(). The answer has to be armed first, because the trigger returns
 * after the dialog is closed. Storing and showing the text again must give the same link.
 */
#include "qmrtest.h"

#include "editortesthelpers.h"
#include "richtexturlpropertydialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>

using EditorTest::RichFixture;

namespace {

// The next link dialog that opens gets the label and the target typed in
// (a null text leaves its field as read) and is closed with OK; what it
// showed is kept.
struct DialogAnswer
{
    QString shownLabel;
    QString shownLink;
    bool accepted = false;
};

// The handler runs later, during the triggered command, so it copies the texts. It keeps just the
// pointer to the answer, which therefore has to outlive the trigger.
void answerNextLinkDialog(DialogAnswer *answer, const QString &label, const QString &link)
{
    // A dialog that refuses the answer stays open, and the helper cancels it.
    EditorTest::answerNextDialog<RichTextURLPropertyDialog>([=](RichTextURLPropertyDialog *dialog) {
        // Read before anything is typed, so these are the texts the command took from the
        // document.
        answer->shownLabel = dialog->labelEdit()->text();
        answer->shownLink = dialog->linkEdit()->text();
        // Tests for null, not empty: an empty text that is not null clears the field.
        if (!label.isNull())
            dialog->labelEdit()->setText(label);
        if (!link.isNull())
            dialog->linkEdit()->setText(link);
        dialog->accept();
        // A refused accept() leaves the result at its initial value, which is not Accepted.
        answer->accepted = dialog->result() == QDialog::Accepted;
    });
}

// The targets of the links of the document, in order, one per run of characters.
QStringList linkTargets(const QTextDocument *document)
{
    QStringList targets;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString href = it.fragment().charFormat().anchorHref();
            // Equal neighbours are joined, because a link with mixed formatting consists of
            // several fragments. Fragments to a.org, a.org and b.org give two entries. Two
            // separate links to one address also give one entry if no other link lies between
            // them.
            if (!href.isEmpty() && (targets.isEmpty() || targets.last() != href))
                targets << href;
        }
    }
    return targets;
}

} // namespace

class TestRichLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void setLink_data();
    void setLink();
    void blankLabelKeepsTheDialogOpen();
    void relativeAndAbsolute_data();
    void relativeAndAbsolute();
    void pictureMode_data();
    void pictureMode();
    void imageFileNameOfUrl_data();
    void imageFileNameOfUrl();
    void deleteLinks();
};

void TestRichLinks::initTestCase()
{
    EditorTest::registerKeyActions();
}

void TestRichLinks::init()
{
    QmrTest::env().clearRecords();
}

void TestRichLinks::setLink_data()
{
    QTest::addColumn<QString>("html");
    // Where the selection starts. An anchor above the position selects backwards, and equal values
    // only place the cursor.
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("shownLabel");
    QTest::addColumn<QString>("shownLink");
    QTest::addColumn<QString>("plainText");
    QTest::addColumn<QString>("target");
    // The cursor stands between "a" and "b", so the label appears between them, its markup
    // characters as plain text.
    QTest::newRow("a new link with markup in its label")
        << "<p>ab</p>" << 1 << 1 << "a<b & \"c\"" << "http://example.org/?q=1&r=2" << "" << ""
        << "aa<b & \"c\"b" << "http://example.org/?q=1&r=2";
    // A local path typed as the target ends up as a file URL, in which the quote and the bracket
    // must survive.
    QTest::newRow("a target with quotes and a bracket")
        << "<p>ab</p>" << 1 << 1 << "x" << "/tmp/a\"b>c.png" << "" << ""
        << "axb" << QUrl::fromLocalFile("/tmp/a\"b>c.png").toString();
    QTest::newRow("a selected text becomes the link")
        << "<p>x old y</p>" << 2 << 5 << "R&D" << "https://example.org" << "old" << "" << "x R&D y"
        << "https://example.org";
    // Selected backwards. The label holds a backslash and the letter n, two characters, which
    // become a real line break in the text.
    QTest::newRow("a line break in the label")
        << "<p>x old y</p>" << 5 << 2 << "one\\ntwo" << "https://example.org" << "old" << ""
        << "x one\ntwo y" << "https://example.org";
    // There is no selection: position 5 lies inside "old link", which spans 2 to 10, and the whole
    // link is read and replaced. The label's "&amp;" stays as typed.
    QTest::newRow("the link at the cursor is edited whole")
        << "<p>x <a href=\"http://a.org\">old link</a> y</p>" << 5 << 5 << "new &amp; <b>" << "http://b.org"
        << "old link" << "http://a.org" << "x new &amp; <b> y" << "http://b.org";
    // As in any HTML, a run of blanks shows as one.
    QTest::newRow("an entity stays text, blanks")
        << "<p>x old y</p>" << 2 << 5 << "a  &lt;  b" << "http://c.org" << "old" << "" << "x a &lt; b y"
        << "http://c.org";
}

// The link takes the place of the range read, with its label as text and
// its target escaped, and one undo gives the old text back.
void TestRichLinks::setLink()
{
    QFETCH(QString, html);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, label);
    QFETCH(QString, link);
    QFETCH(QString, shownLabel);
    QFETCH(QString, shownLink);
    QFETCH(QString, plainText);
    QFETCH(QString, target);
    RichFixture f;
    f.showText(html);
    // Taken from the editor, not from the html, so that it can be compared with the text after the
    // undo.
    const QString before = f.editor->toPlainText();
    f.select(anchor, position);
    DialogAnswer answer;
    answerNextLinkDialog(&answer, label, link);
    f.trigger("RichUrl");
    QVERIFY(answer.accepted);
    QCOMPARE(answer.shownLabel, shownLabel);
    QCOMPARE(answer.shownLink, shownLink);
    QCOMPARE(f.editor->toPlainText(), plainText);
    QCOMPARE(linkTargets(f.editor->document()), QStringList{target});
    QVERIFY(f.wrapper->isTouched());
    QVERIFY(f.wrapper->isModified());
    QVERIFY(f.changes->count() > 0);

    // What is stored shows the same link again.
    const QString stored = f.editor->text();
    f.showText(stored);
    QCOMPARE(f.editor->toPlainText(), plainText);
    QCOMPARE(linkTargets(f.editor->document()), QStringList{target});

    // The stored text shown above replaced the document, so the undo check starts again from the
    // original. A change made in two steps would fail here, as one undo must restore it.
    f.showText(html);
    f.select(anchor, position);
    answerNextLinkDialog(&answer, label, link);
    f.trigger("RichUrl");
    f.editor->undo();
    QCOMPARE(f.editor->toPlainText(), before);
}

void TestRichLinks::blankLabelKeepsTheDialogOpen()
{
    RichFixture f;
    f.showText("<p>ab</p>");
    DialogAnswer answer;
    // A blank and a tab count as no label: the dialog refuses to close and the text stays
    // untouched.
    answerNextLinkDialog(&answer, " \t", "http://example.org");
    f.trigger("RichUrl");
    QVERIFY(!answer.accepted);
    QCOMPARE(f.editor->toPlainText(), QString("ab"));
    QVERIFY(!f.wrapper->isModified());
}

void TestRichLinks::relativeAndAbsolute_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("enabled");
    // Whether the address can be rewritten at all. A path outside the base folder leaves the
    // button enabled but cannot be converted.
    QTest::addColumn<bool>("convertible");
    QTest::addColumn<QString>("converted");
    QTest::newRow("inside the base folder") << "/docs/pic/a.png" << true << true << "pic/a.png";
    QTest::newRow("a relative path") << "pic/a.png" << true << true << "/docs/pic/a.png";
    QTest::newRow("outside the base folder") << "/other/a.png" << true << false << "/other/a.png";
    // "/docs2/a.png" begins with "/docs" but not with "/docs/", so it is not inside the base
    // folder.
    QTest::newRow("a folder that only begins like the base") << "/docs2/a.png" << true << false << "/docs2/a.png";
    QTest::newRow("a web address") << "http://example.org/a.png" << false << false << "http://example.org/a.png";
}

void TestRichLinks::relativeAndAbsolute()
{
    QFETCH(QString, link);
    QFETCH(bool, enabled);
    QFETCH(bool, convertible);
    QFETCH(QString, converted);
    QWidget holder;
    RichTextURLPropertyDialog dialog(&holder, false);
    dialog.setBaseFolder("/docs");
    // The slash is added to the folder given. Comparisons that must tell "/docs" from "/docs2"
    // depend on it.
    QCOMPARE(dialog.baseFolder(), QString("/docs/"));
    dialog.linkEdit()->setText(link);
    QCOMPARE(dialog.relativeButton()->isEnabled(), enabled);
    // Reports whether a conversion is possible and must leave the field alone, since the
    // conversion below starts from the same text.
    QCOMPARE(dialog.convertLink(true), convertible);
    QCOMPARE(dialog.relativeButton()->icon().isNull(), !enabled);
    dialog.setRelative_absolute();
    QCOMPARE(dialog.linkEdit()->text(), converted);
    // Converting twice leads back to the start: "/docs/pic/a.png" becomes "pic/a.png" and then the
    // full path again.
    if (convertible) {
        dialog.setRelative_absolute();
        QCOMPARE(dialog.linkEdit()->text(), link);
    }
}

void TestRichLinks::pictureMode_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("correct");
    QTest::newRow("a picture file") << "/pictures/a.PNG" << true;
    QTest::newRow("a remote picture") << "http://example.org/b.jpg" << true;
    QTest::newRow("a text file") << "/pictures/a.txt" << false;
    QTest::newRow("nothing") << "" << false;
}

void TestRichLinks::pictureMode()
{
    QFETCH(QString, link);
    QFETCH(bool, correct);
    QWidget holder;
    RichTextURLPropertyDialog dialog(&holder, true);
    QCOMPARE(dialog.windowTitle(), QString("Set Image"));
    // The dialog is not shown here, so isVisible() would be false for each of its widgets.
    // isVisibleTo() tells whether the field would appear with the dialog.
    QVERIFY(!dialog.labelEdit()->isVisibleTo(&dialog));
    dialog.linkEdit()->setText(link);
    QCOMPARE(dialog.linkIsCorrect(), correct);
    QCOMPARE(dialog.imageLink(), link);
    // No base folder has been set in this test, and none of the rows can be converted.
    QVERIFY(!dialog.convertLink(true));
    // In picture mode linkIsCorrect() does not hold the dialog back: it closes as accepted even
    // for the text file and the empty link.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestRichLinks::imageFileNameOfUrl_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("name");
    QTest::newRow("local file") << "/a/b/pic.png" << "pic.png";
    QTest::newRow("upper-case suffix") << "/a/PIC.PNG" << "PIC.PNG";
    // The query is dropped and "%20" is decoded, so the result is usable as a file name.
    QTest::newRow("encoded name") << "http://example.org/a%20b.gif?x=1" << "a b.gif";
    QTest::newRow("no picture suffix") << "http://example.org/page.html" << "";
    QTest::newRow("no name") << "http://example.org/" << "";
}

void TestRichLinks::imageFileNameOfUrl()
{
    QFETCH(QString, link);
    QFETCH(QString, name);
    // The leading colons reach the free function, which the test method of the same name would
    // otherwise hide.
    QCOMPARE(::imageFileNameOfUrl(link), name);
}

void TestRichLinks::deleteLinks()
{
    RichFixture f;
    f.showText("<p>a <a href=\"http://a.org\">one</a> b <a href=\"http://b.org\">two</a> c</p>");
    // Selects the whole text, so both links lie in the range. Their words must remain while the
    // targets go from the document and from the stored text.
    f.select(0, f.editor->toPlainText().size());
    f.trigger("RichDelUrl");
    QCOMPARE(f.editor->toPlainText(), QString("a one b two c"));
    QVERIFY(linkTargets(f.editor->document()).isEmpty());
    QVERIFY(!f.editor->text().contains("href"));
    QVERIFY(f.wrapper->isModified());
}

QMR_TEST_MAIN(TestRichLinks)
#include "tst_richlinks.moc"
