// The sample document that the README opens, samples/welcome.qmr: made here
// by the program's own document and writer, and checked as a user meets it.
// QMR_WRITE_SAMPLE=1 writes the file anew after a change of the writer or
// of the sample's content.

#include "../document/datafiletesthelpers.h"
#include "reminder.h"
#include "qmrapplication.h"

#include <QRegularExpression>

using namespace DataFileTest;

namespace {

// QMR_SOURCE_DIR is joined to the path at compile time, so this names the sample in the source
// tree itself, and a run with QMR_WRITE_SAMPLE=1 changes that file.
const QString samplePath = QStringLiteral(QMR_SOURCE_DIR "/samples/welcome.qmr");
// The same in every theme, so that the file does not change with the day it was made.
const QDate sampleDate(2024, 5, 1);

// Both tests take the password out of this text with passwordIn(), so the words password is "..."
// must keep exactly this form, with a single blank between them and plain double quotes.
const char welcomeText[] =
    "Welcome to Quillmere, a note organiser that keeps your notes in a tree of themes.\n"
    "\n"
    "Every theme has a name and a text. Choose a theme in the tree on the left to see its text on the right; "
    "Ctrl+Enter moves between the tree and the text. The themes below show the four kinds of text: plain "
    "text like this one, rich text, a read-only HTML page and a table.\n"
    "\n"
    "\"A mark\" and the theme \"A link to the mark\" show one text in two places: edit it in either, and the "
    "other shows the change.\n"
    "\n"
    "The branch \"Private notes\" is encrypted. Its password is \"quillmere\". Choose it and use "
    "\"Encrypt/Decript\" of the Tree menu to open it; \"Forget password\" closes it again.\n"
    "\n"
    "To open a file of your own, start Quillmere with its name: quillmere ~/notes/mine.qmr\n";

const char richText[] =
    "<html><head></head><body><p>Rich text can be <b>bold</b>, <i>italic</i>, <u>underlined</u> and "
    "<span style=\"color:#1d5ea6;\">coloured</span>.</p><ul><li>Lists</li><li>and "
    "<a href=\"https://www.qt.io/\">links</a></li></ul></body></html>";

const char htmlText[] =
    "<html><head><title>A page</title></head><body><h2>A read-only page</h2><p>An HTML theme shows its page "
    "as it is; its source is edited as text.</p></body></html>";

// Rows end with a newline and cells are parted by tabs. A change in the number of rows or columns
// also changes the tab count that sampleShowsEveryKind() expects.
const char tableText[] = "Day\tTask\tDone\nMonday\tWater the garden\tyes\nTuesday\tCall the plumber\tno\n";

// Given to the mark alone. The link is made with an empty text, so finding these words through the
// link proves that it leads to the mark.
const char markText[] =
    "This text belongs to the mark. The link in \"Marks and links\" shows and edits the same text.";

// The writer test searches the saved bytes for a piece of this text, "spare key is under". Reword
// both together, or that search passes without proving that the branch was encrypted.
const char privateText[] = "Only those who know the password read this.\nThe spare key is under the third pot.";

// Plain pointers into the document that buildSample() filled. Nothing is deleted through them, and
// they are of use only while that document exists.
struct Sample
{
    QuillItem *welcome = nullptr;
    QuillItem *rich = nullptr;
    QuillItem *html = nullptr;
    QuillItem *table = nullptr;
    QuillItem *mark = nullptr;
    QuillItem *link = nullptr;
    QuillItem *secret = nullptr;
};

// Adds a theme with its name and text below the parent, then sets its type. Both strings are read
// as UTF-8.
QuillItem *sampleTheme(QuillData &doc, QuillItem *parent, const char *name, const char *text, int type)
{
    QuillItem *theme = userTheme(doc, parent, QString::fromUtf8(name), QString::fromUtf8(text));
    doc.setThemeType(theme, type);
    return theme;
}

// Fills the document in a fixed order. The order in which the children of the root are made is the
// order of names that sampleShowsEveryKind() compares, so moving a line here changes both the file
// and that list. The private branch is left open: encrypting it is up to the caller.
Sample buildSample(QuillData &doc)
{
    Sample sample;
    QuillItem *root = doc.root();
    sample.welcome = sampleTheme(doc, root, "Welcome", welcomeText, TextPlain);
    sample.rich = sampleTheme(doc, root, "Rich text", richText, TextRich);
    sample.html = sampleTheme(doc, root, "HTML page", htmlText, TextHtml);
    sample.table = sampleTheme(doc, root, "Table", tableText, TextTable);
    QuillItem *garden = sampleTheme(doc, root, "Garden", "", TextPlain);
    sample.mark = sampleTheme(doc, garden, "A mark", markText, TextPlain);
    QuillItem *marks = sampleTheme(doc, root, "Marks and links", "", TextPlain);
    sample.link = sampleTheme(doc, marks, "A link to the mark", "", TextPlain);
    // Both ends must be in the tree by now: the mark comes first, the link second.
    makeLink(doc, sample.mark, sample.link);
    sample.secret = sampleTheme(doc, root, "Private notes", "", TextPlain);
    sampleTheme(doc, sample.secret, "Spare key", privateText, TextPlain);
    // The dates come last, after the themes, their types and the link are made, so that whatever
    // dates those steps set are replaced by the fixed one.
    DocTest::walk(root, [&doc](QuillItem *theme, int) {
        doc.setDateCreation(theme, sampleDate);
        doc.setDateModification(theme, sampleDate);
    });
    return sample;
}

// The password the sample's own first theme gives.
QString passwordIn(const QString &text)
{
    // The group takes everything up to the next double quote: from 'Its password is "quillmere".
    // Choose it' it captures quillmere. Without a match the result is an empty string.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("password is \"([^\"]+)\"")).match(text);
    return match.captured(1);
}

} // namespace

class TestSampleDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QMRApplication::initKeyActions();
        installReminderFactory();
    }
    void init() { QmrTest::env().clearRecords(); }
    // The question is static and would outlast the test that set it. Qt Test calls this after a
    // failed test too, so no answer is carried into the next one.
    void cleanup() { QuillData::setPasswordQuestion(nullptr); }

    void committedSampleIsWhatTheWriterWrites();
    void sampleShowsEveryKind();
};

// Builds the sample, encrypts its private branch, saves it to a temporary file and compares that
// with the committed one.
void TestSampleDocument::committedSampleIsWhatTheWriterWrites()
{
    Document document(Kind::OfWindow);
    const Sample sample = buildSample(*document);
    const QString password = passwordIn(sample.welcome->getText(QuillItem::colText));
    QCOMPARE(password, QStringLiteral("quillmere"));
    // Answers in place of a dialog, so it must be set before the branch is encrypted. The password
    // is captured by value because the function stays set until cleanup(), when this test's
    // variables are gone.
    QuillData::setPasswordQuestion([password](bool, const QString &, QWidget *) { return password; });
    document->menuEncryptDecriptCurrent(sample.secret);
    QVERIFY(document->isClosedCodedTheme(sample.secret));

    const QString written = QmrTest::env().tempPath(QStringLiteral("welcome.qmr"));
    QCOMPARE(document->saveDataToFile(written, 0), 0);
    const QByteArray bytes = readBytes(written);
    QVERIFY(!bytes.contains("spare key is under"));
    // Reached only when the branch was closed, the save returned 0 and the private text was not
    // found in the bytes, so a failed check leaves the committed sample alone. QFile::copy() does
    // not overwrite, hence the removal first; a file that does not exist yet is no failure.
    if (qEnvironmentVariableIntValue("QMR_WRITE_SAMPLE") == 1) {
        QFile::remove(samplePath);
        QVERIFY(QFile::copy(written, samplePath));
    }
    // Compared byte for byte: the same content and password must give the same file on each run,
    // the encrypted branch included.
    QVERIFY2(readBytes(samplePath) == bytes, "samples/welcome.qmr is not what the writer writes now: "
                                             "run this test with QMR_WRITE_SAMPLE=1 to make it again");
}

void TestSampleDocument::sampleShowsEveryKind()
{
    Document loaded(Kind::OfWindow);
    QCOMPARE(loaded->loadData(samplePath, nullptr, 0, nullptr, nullptr, false), int(Loaded));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QStringList names = DocTest::childNames(loaded->root());
    // Not part of what buildSample() makes. Removing it by name does nothing when the list has no
    // such entry.
    names.removeAll(QStringLiteral("Trash"));
    QCOMPARE(names, QStringList({"Welcome", "Rich text", "HTML page", "Table", "Garden", "Marks and links",
                                 "Private notes"}));

    const QList<QPair<QString, int>> kinds{{"Welcome", TextPlain}, {"Rich text", TextRich},
                                           {"HTML page", TextHtml}, {"Table", TextTable}};
    for (const auto &kind : kinds)
        QCOMPARE(loaded->getThemeType(DocTest::findByName(*loaded, kind.first)), kind.second);
    QuillItem *table = DocTest::findByName(*loaded, "Table");
    // Three rows of three cells have two tabs each: 3 x 2 = 6.
    QCOMPARE(table->getText(QuillItem::colText).count(QLatin1Char('\t')), 6);

    QuillItem *mark = DocTest::findByName(*loaded, "A mark");
    QuillItem *link = DocTest::findByName(*loaded, "A link to the mark");
    QVERIFY(mark->isMark());
    QVERIFY(link->isLink());
    QCOMPARE(loaded->findMark(link), mark);
    QCOMPARE(loaded->getDescription(link), QString::fromUtf8(markText));
    QVERIFY(loaded->getDescription(DocTest::findByName(*loaded, "Rich text")).contains(
        QLatin1String("<a href=\"https://www.qt.io/\">")));

    // The first theme tells the password; it opens the branch.
    QuillItem *secret = DocTest::findByName(*loaded, "Private notes");
    QVERIFY(loaded->isClosedCodedTheme(secret));
    const QString password = passwordIn(DocTest::findByName(*loaded, "Welcome")->getText(QuillItem::colText));
    QuillData::setPasswordQuestion([password](bool, const QString &, QWidget *) { return password; });
    // Decoding asks for the password through the function set above, so the two lines cannot
    // change places.
    QVERIFY(loaded->decodeBranch(secret));
    QVERIFY(!loaded->isClosedCodedTheme(secret));
    QuillItem *key = QuillItem::childByName(secret, QStringLiteral("Spare key"));
    QVERIFY(key);
    QCOMPARE(key->getText(QuillItem::colText), QString::fromUtf8(privateText));
    // Comes last so that it covers the tree as it is after decoding, not just as it was loaded.
    QCOMPARE(DocTest::checkConsistency(loaded.doc.get()), QString());
}

QMR_TEST_MAIN(TestSampleDocument)
#include "tst_sampledocument.moc"
