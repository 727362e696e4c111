/*
 * Builds data files in memory, mostly as literal bytes, loads them into a new document and
 * compares what comes out: the tree, the texts, the settings, the message boxes and the lines of
 * the System log. Files go through loadBytes, or through writeBytes and loadData when the path
 * matters; a few tests feed text by paste or stream instead. The boxes, the log and the queued
 * answers live in the shared QmrTest::env(), which is emptied before a test or data row runs, so
 * counts start from zero. An answer to a question has to be queued before the load that asks it.
 * Where a load stops early, the tests check that the document stays as it was.
 */
#include "datafiletesthelpers.h"

#include "datafilescan.h"
#include "recordingreminder.h"
#include "undoredo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTextCodec>

using namespace DataFileTest;

namespace {

// Each line ends with a line feed, so the root record can follow directly. Since the format is 15,
// a literal "#" in the records has to be written twice; a single one counts as a damaged escape.
const QByteArray header("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--|TableHeaders=-->\n");

// A complete version-15 file: the header, the records after a root named R, the CRC line.
QByteArray dataFile(const QByteArray &records, const QByteArray &headerLines = header)
{
    // Nothing separates R from the records, so they have to begin with a line feed; otherwise
    // their first characters would become part of the root's name. Text placed before the first
    // record, as in "\nnew\n<!--1-->A", is the root's own text. The CRC line is made last, over
    // the finished bytes, so a test that wants damage changes the result of this function.
    return withCrcLine(headerLines + "<!--0[01.03.2020]-->R" + records);
}

// Records from a compact form: "1:A 3:B" is a level-1 record A and a level-3 record B.
QByteArray records(const QString &compact)
{
    QByteArray out;
    // A record ends at a space, so names in the compact form cannot hold one. "1:A -2:B" becomes
    // "\n<!--1-->A\n<!---2-->B": everything left of the colon goes into the tag as it is, which
    // lets a row give a negative level.
    for (const QString &record : compact.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int colon = record.indexOf(QLatin1Char(':'));
        out += "\n<!--" + record.left(colon).toUtf8() + "-->" + record.mid(colon + 1).toUtf8();
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data fills the table for the slot of the same name, which then runs once for each row and
// fetches its values by column name.
class TestDataFileReader : public QObject
{
    Q_OBJECT

private slots:
    // The recording reminders have to be in place before a document is made, because reminderTasks
    // casts the reminder of its document to RecordingReminder and fails if it gets another kind.
    void initTestCase() { installRecordingReminders(); }
    // Runs before each data row as well as before each plain test. The checks compare absolute
    // numbers of boxes and log lines, so records left by an earlier row would spoil them.
    void init() { QmrTest::env().clearRecords(); }

    void smallestFile();
    void levels_data();
    void levels();
    void checksumAndVersions_data();
    void checksumAndVersions();
    void cancelledLoadKeepsTheDocument();
    void conflictAnswers_data();
    void conflictAnswers();
    void unknownCharacterSet_data();
    void unknownCharacterSet();
    void characterSetOfTheSettingsTheme();
    void badInput_data();
    void badInput();
    void binaryGarbage();
    void hostileFiles_data();
    void hostileFiles();
    void missingAndEmptyFiles();
    void pictureFolderLine_data();
    void pictureFolderLine();
    void documentSettingsCannotSetPrograms();
    void loadTellsWhetherTheCrcMatched_data();
    void loadTellsWhetherTheCrcMatched();
    void textPositionsAfterALoad_data();
    void textPositionsAfterALoad();
    void branchLoadResetsThePositionsOfItsBranch();
    void duplicateSystemThemesAreRenamed();
    void secondTrashBecomesOrdinary();
    void insertedTrashJoinsTheTrash();
    void pastedTrashIsNeverAdopted();
    void reminderTasks();
    void expandMarkers();
    void oldFormattingBecomesHtml();
    void escapedTableHeaderName();
    void systemLogMessagesDuringALoad();
    void plaintextIsNeverLogged();
    void insertFileUnderATheme();
    void pasteCopyBufferJoinsTheMarks();
    void generateTreeFromText();
    void pasteFromClipboard();
    void anyTextAsOneTheme();
};

void TestDataFileReader::smallestFile()
{
    Document doc;
    // The expected outline also shows its notation: one line per theme, two spaces of indent per
    // level, then the name, a bar and the text. The root comes first, without indent.
    QCOMPARE(loadBytes(*doc, dataFile("\n<!--1-->A\ntext")), int(Loaded));
    QCOMPARE(outline(doc->root()), QStringLiteral("R|\n  A|text"));
    QCOMPARE(doc->formatVersion(), 15);
    QVERIFY(QmrTest::env().services.syslog.isEmpty());
}

void TestDataFileReader::levels_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<int>("tagErrors");
    // Lines are counted from the root record.
    QTest::addColumn<int>("errorLine");
    // The rows follow one rule: the level in a tag is compared with the real depth of the theme
    // before it. A greater level makes a child, an equal one a sibling, and a smaller one climbs
    // up to that depth.
    QTest::newRow("siblings") << "1:A 1:B" << "R|\n  A|\n  B|" << 0 << 0;
    // B asks for level 3 but lands at depth 2, directly below A. C also says 3, which is more than
    // the real depth 2 of B, so it becomes a child of B and not its sibling.
    QTest::newRow("deeper by any amount") << "1:A 3:B 3:C" << "R|\n  A|\n    B|\n      C|" << 0 << 0;
    QTest::newRow("back to the top") << "1:A 2:B 3:C 4:D 1:E" << "R|\n  A|\n    B|\n      C|\n        D|\n  E|" << 0
                                     << 0;
    QTest::newRow("back to a middle level") << "1:A 2:B 3:C 4:D 2:E"
                                            << "R|\n  A|\n    B|\n      C|\n        D|\n    E|" << 0 << 0;
    // B says level 4 and lands at depth 2. C says 2, equal to that depth, so it stands beside B.
    // Comparing with the written 4 would climb from the wrong place.
    QTest::newRow("a jump counts as one level") << "1:A 4:B 2:C" << "R|\n  A|\n    B|\n    C|" << 0 << 0;
    QTest::newRow("level 0 in the middle") << "1:A 2:B 0:C" << "R|\n  A|\n    B|\n  C|" << 1 << 4;
    QTest::newRow("negative level") << "1:A -2:B" << "R|\n  A|\n  B|" << 1 << 3;
}

void TestDataFileReader::levels()
{
    QFETCH(QString, records);
    QFETCH(QString, tree);
    QFETCH(int, tagErrors);
    QFETCH(int, errorLine);
    Document doc;
    // The fetched string hides the function of the same name, so the call needs the leading colons
    // to reach it.
    QCOMPARE(loadBytes(*doc, dataFile(::records(records))), int(Loaded));
    QCOMPARE(outline(doc->root()), tree);
    QCOMPARE(logLinesWith(QStringLiteral("Error in tag")), tagErrors);
    // A level error is told twice, in the log and in a box, so both counts have to agree. The line
    // number is checked just for rows with an error; the others carry a 0 that stands for no line.
    QCOMPARE(boxesWith(QStringLiteral("Error in tag")), tagErrors);
    if (tagErrors)
        QCOMPARE(logLinesWith(QStringLiteral("\" in line %1").arg(errorLine)), 1);
    // An empty string is the answer for a sound document. The check matters here because wrong
    // levels are the input most likely to leave a theme under the wrong parent.
    QCOMPARE(DocTest::checkConsistency(doc.doc.get()), QString());
}

void TestDataFileReader::checksumAndVersions_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<QString>("text");

    // The doubled "#" shows which rules were used for the text: version 15 and later turn it into
    // one, while version 2 and files without a format line keep both.
    const QByteArray body = "<!--0-->R\nA##B";
    const QByteArray version2 = "<!--|FormatVersion=2-->\n<!--|DataLocale=\"UTF-8\"-->\n" + body;
    QTest::newRow("version 2 without a CRC line") << version2 << int(Loaded) << false << false << "A##B";
    const QByteArray version15 = "<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n" + body;
    QTest::newRow("version 15 with its CRC line") << withCrcLine(version15) << int(Loaded) << false << false
                                                  << "A#B";
    // A missing CRC line counts as damage from version 15 on, but the load still succeeds and the
    // text is complete. The version 2 row above has no CRC line either and is not reported.
    QTest::newRow("version 15 without a CRC line") << version15 << int(Loaded) << true << false << "A#B";
    QByteArray flipped = withCrcLine(version15);
    // One byte changes after the checksum was made, and the length stays the same, so nothing but
    // the checksum can reveal it. The text then reads "C#B": damaged content is loaded, not thrown
    // away.
    flipped[flipped.indexOf("A##B")] = 'C';
    QTest::newRow("a byte changed") << flipped << int(Loaded) << true << false << "C#B";
    // The CRC line has to be the very end of the file; a single line feed behind it already counts
    // as damage. The empty last column means that the text is not compared in this row.
    QTest::newRow("line feed after the CRC line") << withCrcLine(version15) + "\n" << int(Loaded) << true << false
                                                  << "";
    const QByteArray version16 = "<!--|FormatVersion=16-->\n<!--|DataLocale=\"UTF-8\"-->\n" + body;
    QTest::newRow("newer version") << withCrcLine(version16) << int(Loaded) << false << true << "A#B";
    QTest::newRow("no format line") << QByteArray("<!--0-->R\nA##B") << int(LoadedOldFormat) << false << false
                                    << "A##B";
    // The checksum is made with plain line feeds and the carriage returns are put in afterwards.
    // The file must still count as undamaged, as after a transfer that changes line ends, and the
    // text must come out without them.
    QByteArray windows = withCrcLine(version15);
    windows.replace("\n<!--0", "\r\n<!--0");
    windows.replace("R\nA", "R\r\nA");
    QTest::newRow("checksum of the text without CRs") << windows << int(Loaded) << false << false << "A#B";
}

void TestDataFileReader::checksumAndVersions()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(bool, damaged);
    QFETCH(bool, newer);
    QFETCH(QString, text);
    Document doc;
    // The file gets a name of its own because the damage report quotes the full path, and the
    // expected message is put together from that path.
    QCOMPARE(loadBytes(*doc, bytes, QStringLiteral("versions.qmr")), result);
    QCOMPARE(logLinesWith(QStringLiteral("The file \"") + QmrTest::env().tempPath("versions.qmr")
                          + QStringLiteral("\" is damaged or edited outside of Quillmere ver. 2.3 or later.")),
             damaged ? 1 : 0);
    QCOMPARE(logLinesWith(QStringLiteral("File has format of new version of Quillmere.")), newer ? 1 : 0);
    QCOMPARE(DocTest::name(doc->root()), QStringLiteral("R"));
    if (!text.isEmpty())
        QCOMPARE(doc->root()->getText(QuillItem::colText), text);
}

void TestDataFileReader::cancelledLoadKeepsTheDocument()
{
    Document doc(Kind::OfWindow);
    QuillItem *root = doc->root();
    root->setTextUR(QuillItem::colText, QStringLiteral("old root text"));
    QuillItem *mark = DocTest::appendTheme(*doc, root, QStringLiteral("mark"));
    QuillItem *link = DocTest::appendTheme(*doc, root, QStringLiteral("link"));
    // The sign of the number tells the two apart: 1 registers the mark, and -1 the link that leads
    // to it. The file below uses number 1 for its own pair too, so any registration it left behind
    // would change the dump.
    DocTest::registerAs(*doc, mark, 1);
    DocTest::registerAs(*doc, link, -1);
    // The dump is taken before the load, and the line after it makes sure that there is a Trash to
    // lose; without that check its survival would prove nothing.
    const QString before = DocTest::dumpRegistry(doc->storage());
    QVERIFY(doc->trashItem());

    // Answer 2 is the Cancel of the conflict question. That question comes up because both the
    // root of the document and the root in the file have a text, and the two differ.
    QmrTest::env().presenter.choiceAnswers.enqueue(2);
    QCOMPARE(loadBytes(*doc, dataFile("\nnew root text\n<!--1mark1-->A\n<!--1link1-->B")), int(LoadFailed));
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.first().title, QStringLiteral("Conflict found"));
    QCOMPARE(QmrTest::env().presenter.boxes.first().text,
             QStringLiteral("Try to replace old text by new text. What to do?"));
    // The marks and links of the document are registered as before, and it keeps a Trash.
    QCOMPARE(DocTest::dumpRegistry(doc->storage()), before);
    QCOMPARE(doc->findMark(link), mark);
    QCOMPARE(root->getText(QuillItem::colText), QStringLiteral("old root text"));
    QVERIFY(doc->trashItem());
    // A cancelled load leaves by an early exit. It still has to take back the loading state and
    // close each edit it opened, and it may leave no step in the undo history.
    QVERIFY(!doc->isLoading());
    QCOMPARE(doc->editDepth(), 0);
    QCOMPARE(doc->undoRedo()->depth(), 0);
    QCOMPARE(DocTest::checkConsistency(doc.doc.get()), QString());
}

void TestDataFileReader::conflictAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("rootText");
    // The answer decides about the text of the root alone. With 0 and with 1 the themes of the
    // file are loaded, so A appears in both cases; with 2 neither text nor theme is taken over.
    QTest::newRow("stay old text") << 0 << int(Loaded) << "old";
    QTest::newRow("stay new text") << 1 << int(Loaded) << "new";
    QTest::newRow("cancel") << 2 << int(LoadFailed) << "old";
}

void TestDataFileReader::conflictAnswers()
{
    QFETCH(int, answer);
    QFETCH(int, result);
    QFETCH(QString, rootText);
    Document doc;
    doc->root()->setTextUR(QuillItem::colText, QStringLiteral("old"));
    QmrTest::env().presenter.choiceAnswers.enqueue(answer);
    QCOMPARE(loadBytes(*doc, dataFile("\nnew\n<!--1-->A")), result);
    QCOMPARE(doc->root()->getText(QuillItem::colText), rootText);
    QCOMPARE(DocTest::childNames(doc->root()), answer == 2 ? QStringList() : QStringList({"A"}));
}

void TestDataFileReader::unknownCharacterSet_data()
{
    // The kind of document travels as an int and is turned back by the test. An empty answer
    // stands for a cancelled question, and "/" is the name of a root that no load has touched.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("rootName");

    QTextCodec *cp1251 = QTextCodec::codecForName("Windows-1251");
    const QByteArray cyrillicRecords = cp1251->fromUnicode(QString::fromUtf8("<!--0-->Корень\n<!--1-->Тема"));
    // "System" names no definite character set, so the reader cannot decode the names by itself
    // and asks, with Windows-1251 as its proposal. The CRC is made over the encoded bytes, so it
    // stays valid whichever set is chosen.
    const QByteArray system =
        withCrcLine("<!--|FormatVersion=15-->\n<!--|DataLocale=\"System\"-->\n" + cyrillicRecords);
    QTest::newRow("System of a file from Windows") << system << int(Kind::Bare) << "Windows-1251" << int(Loaded)
                                                   << "Windows-1251" << QString::fromUtf8("Корень");
    QTest::newRow("System with the setting UTF-8") << system << int(Kind::WithSettings) << "Windows-1251"
                                                   << int(Loaded) << "Windows-1251" << QString::fromUtf8("Корень");
    QTest::newRow("question cancelled") << system << int(Kind::Bare) << "" << int(LoadNothingRead) << "Windows-1251"
                                        << "/";
    // There is no header at all here. The bytes of the name are not valid UTF-8, and that alone
    // makes the reader ask; the missing format line gives the result for the old format.
    QTest::newRow("no locale line and no UTF-8") << QByteArray("<!--0-->") + cp1251->fromUnicode(QString::fromUtf8("Корень"))
                                                 << int(Kind::Bare) << "Windows-1251" << int(LoadedOldFormat)
                                                 << "Windows-1251" << QString::fromUtf8("Корень");
    // The label says UTF-16 while the bytes are plain ASCII. Tags are found as ASCII bytes, so a
    // set with two bytes per character cannot be used: the reader asks in place of believing the
    // label, and refuses the same set as an answer.
    const QByteArray utf16 = withCrcLine("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-16\"-->\n<!--0-->R");
    QTest::newRow("a set that is not ASCII-compatible") << utf16 << int(Kind::Bare) << "UTF-8" << int(Loaded)
                                                        << "Windows-1251" << "R";
    QTest::newRow("answered with such a set") << utf16 << int(Kind::Bare) << "UTF-16" << int(LoadNothingRead)
                                              << "Windows-1251" << "/";
}

void TestDataFileReader::unknownCharacterSet()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(QString, answer);
    QFETCH(int, result);
    QFETCH(QString, proposed);
    QFETCH(QString, rootName);
    CodecAnswers codecs;
    codecs.answers.enqueue(answer);
    Document doc{Kind(kind)};
    const QString path = writeBytes(QStringLiteral("charset.qmr"), bytes);
    QCOMPARE(doc->loadData(path, nullptr, 0, nullptr, nullptr, false), result);
    // Exactly one question, noted as the path, a bar and the proposed set. A second entry would
    // mean that the reader asked again after it had got an answer.
    QCOMPARE(codecs.asked, QStringList({path + QLatin1Char('|') + proposed}));
    QCOMPARE(DocTest::name(doc->root()), rootName);
    // The choice is the document's character set from now on.
    if (kind == int(Kind::WithSettings) && result == Loaded)
        QCOMPARE(doc.settings.sValue(sidmnDataLocale), answer);
}

void TestDataFileReader::characterSetOfTheSettingsTheme()
{
    CodecAnswers codecs;
    Document doc(Kind::OfWindow);
    QTextCodec *koi8 = QTextCodec::codecForName("KOI8-R");
    // The header says "System", but the settings theme inside the file names KOI8-R. The key and
    // the value are ASCII and can be found in the undecoded bytes, so the reader learns the set
    // before it decodes any name and has nothing to ask.
    const QByteArray bytes = withCrcLine("<!--|FormatVersion=15-->\n<!--|DataLocale=\"System\"-->\n"
                                         + koi8->fromUnicode(QString::fromUtf8("<!--0-->Корень\n<!--1-->__settings\n"
                                                                               "mnDataLocale = \"KOI8-R\"")));
    QCOMPARE(loadBytes(*doc, bytes), int(Loaded));
    QVERIFY(codecs.asked.isEmpty());
    QCOMPARE(DocTest::name(doc->root()), QString::fromUtf8("Корень"));
    QCOMPARE(doc.settings.sValue(sidmnDataLocale), QStringLiteral("KOI8-R"));
}

void TestDataFileReader::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<int>("themes");

    const QByteArray complete = dataFile("\n<!--1-->A\nsome text that is long enough\n<!--1-->B\nmore text");
    // The cut comes after "mo", inside the text of B, and takes the CRC line away with it. All
    // three themes R, A and B are still there, and the damage is logged.
    QTest::newRow("truncated") << complete.left(complete.indexOf("more") + 2) << int(Loaded) << "is damaged" << 3;
    // The first header line takes 25 bytes, so 40 bytes end right after "<!--|DataLocale", in an
    // unfinished tag. Just the root of the document remains. An empty text for the log means that
    // the row does not check it.
    QTest::newRow("truncated in the header") << complete.left(40) << int(Loaded) << "" << 1;
    QTest::newRow("format line without a root record")
        << QByteArray("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--1-->A") << int(LoadFailed) << ""
        << 1;
    // No "-->" follows, not even in the CRC line behind the record, so the tag gives no theme and
    // the count stays at 1 for the root.
    QTest::newRow("tag never closed") << dataFile("\n<!--1 A\ntext") << int(Loaded) << "" << 1;
    QTest::newRow("unknown data in a tag") << dataFile("\n<!--1 mark2-->A") << int(Loaded)
                                           << "When loading...\tUnknown data in tag <!--1 mark2-->" << 2;
    // A link cannot have themes below it. The record is reported with its line, counted as R 1, M
    // 2, L 3, child 4, and its theme is kept: the count of 4 includes it.
    QTest::newRow("child of a link") << dataFile("\n<!--1mark1-->M\n<!--1link1-->L\n<!--2-->child\ntext")
                                     << int(Loaded) << "Error in file: a theme under a link in line 4" << 4;
    QByteArray garbage(4096, '\0');
    // The constant seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator random(20261227);
    // The upper bound is not included, so the values run from 32 to 126, printable ASCII. That
    // keeps the character-set question out of this row.
    for (char &byte : garbage)
        byte = char(random.bounded(32, 127));
    // A tag start is put in at every 97th byte. It is five bytes long and replaces five, so the
    // size stays 4096; the last one begins at 4074 and still fits. How many themes come of it
    // depends on the random bytes, hence the -1 that switches off the count.
    for (int i = 0; i < garbage.size(); i += 97)
        garbage.replace(i, 5, "\n<!--");
    QTest::newRow("ASCII garbage with tag starts") << garbage << int(LoadedOldFormat) << "" << -1;
    QByteArray hugeName(5 * 1024 * 1024, 'n');
    QTest::newRow("a huge line") << dataFile("\n<!--1-->" + hugeName) << int(Loaded) << "" << 2;
    // The tag has 300,000 characters of unknown data. The theme must still be read, and the report
    // may quote no more than the beginning of the tag, which badInput checks by the length of the
    // log lines.
    QByteArray hugeTag = "\n<!--1" + QByteArray(300000, 'x') + "-->A";
    QTest::newRow("a huge tag") << dataFile(hugeTag) << int(Loaded) << "Unknown data in tag <!--1xxx" << 2;
}

void TestDataFileReader::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(QString, logged);
    QFETCH(int, themes);
    CodecAnswers codecs;
    Document doc;
    QCOMPARE(loadBytes(*doc, bytes), result);
    // No answer was queued and none may be needed: these inputs are ASCII, so the reader has no
    // reason to ask for a character set.
    QVERIFY(codecs.asked.isEmpty());
    if (!logged.isEmpty())
        QCOMPARE(logLinesWith(logged), 1);
    for (const QString &line : QmrTest::env().services.syslog)
        QVERIFY2(line.size() < 1000, "a report quotes at most the start of a tag");
    // Bad input is no fault of the program: no instability warning.
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        QVERIFY2(box.title != QLatin1String("Assert"), qPrintable(box.text));
    if (themes >= 0)
        QCOMPARE(doc->itemCounter(), themes);
    QCOMPARE(DocTest::checkConsistency(doc.doc.get()), QString());
}

void TestDataFileReader::binaryGarbage()
{
    QByteArray garbage(65536, '\0');
    QRandomGenerator random(19);
    // The full range of byte values is used here, in contrast to the ASCII garbage of badInput, so
    // much of it is not valid UTF-8.
    for (char &byte : garbage)
        byte = char(random.bounded(256));
    // The readable lines are put in front after the filling, so the reader meets a sound header
    // and a root record before the garbage. There is no CRC line, which is why the load that
    // succeeds reports damage.
    garbage.prepend("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--0-->R\n");
    CodecAnswers codecs;
    Document doc;
    // Named UTF-8, bytes that UTF-8 cannot read are counted and the user
    // chooses: Cancel reads nothing, and UTF-8 chosen again reads it with
    // the replacement marks, after saying so once more.
    const QString invalidInUtf8 = QStringLiteral("that are not valid in the character set \"UTF-8\".");
    QCOMPARE(loadBytes(*doc, garbage), int(LoadNothingRead));
    QCOMPARE(codecs.asked.size(), 1);
    QCOMPARE(boxesWith(invalidInUtf8), 1);
    QCOMPARE(DocTest::name(doc->root()), QStringLiteral("/"));
    codecs.answers.enqueue(QStringLiteral("UTF-8"));
    QCOMPARE(loadBytes(*doc, garbage), int(Loaded));
    QCOMPARE(codecs.asked.size(), 2);
    // The records are not cleared between the two loads, so the boxes add up: one from the
    // cancelled load, then one before the question and one after UTF-8 was chosen again. The
    // damage is logged once, since the first load read nothing.
    QCOMPARE(boxesWith(invalidInUtf8), 3);
    QCOMPARE(logLinesWith(QStringLiteral("is damaged")), 1);
    QCOMPARE(DocTest::checkConsistency(doc.doc.get()), QString());
    // The questions of the first document are dropped, so the count for the second one starts at
    // zero again.
    codecs.asked.clear();

    // Without a header, records in bytes that are no UTF-8 make the reader ask; Cancel reads nothing.
    const QByteArray withoutHeader = garbage.mid(garbage.indexOf("<!--0-->"));
    Document other;
    QCOMPARE(loadBytes(*other, withoutHeader), int(LoadNothingRead));
    QCOMPARE(codecs.asked.size(), 1);
    QCOMPARE(DocTest::name(other->root()), QStringLiteral("/"));
    codecs.answers.enqueue(QStringLiteral("Windows-1251"));
    // The header lines are cut off, so the answer decides how the bytes are decoded and the file
    // is read as old format. Windows-1251 uses one byte per character, and the garbage gets
    // through with a consistent tree.
    QCOMPARE(loadBytes(*other, withoutHeader), int(LoadedOldFormat));
    QCOMPARE(DocTest::checkConsistency(other.doc.get()), QString());
}

void TestDataFileReader::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("codecAnswer");
    QTest::addColumn<int>("result");
    // Every box the load shows, each by a piece of its text, in order.
    QTest::addColumn<QStringList>("boxes");
    // Reports that go to the System log, and how many times.
    QTest::addColumn<QString>("logged");
    QTest::addColumn<int>("loggedCount");

    const QString damaged = QStringLiteral("\" is damaged or edited outside of Quillmere ver. 2.3 or later.");
    const QString syslogNews = QStringLiteral("System Log takes new messages while loading");
    const QString notDataFile = QStringLiteral("\" is not a data file of Quillmere.");
    // With R, A and B and a text long enough to cut or change, this file serves as the base for
    // the damaged rows and for the UTF-16 one.
    const QByteArray complete = dataFile("\n<!--1-->A\nsome text that is long enough\n<!--1-->B\nmore text");
    QTest::newRow("truncated") << complete.left(complete.indexOf("more") + 2) << "" << int(Loaded)
                               << QStringList{damaged} << "" << 0;
    QByteArray flipped = complete;
    flipped[flipped.indexOf("long")] = 'L';
    QTest::newRow("wrong CRC") << flipped << "" << int(Loaded) << QStringList{damaged} << "" << 0;
    // The line looks like part of a data file, but there is no format line and no record. It must
    // be refused as foreign and not be loaded as an empty document.
    QTest::newRow("CRC line only") << QByteArray("<!--|CRC=0a3aea41") << "" << int(LoadNothingRead)
                                   << QStringList{notDataFile} << "" << 0;
    QByteArray random(4096, '\0');
    QRandomGenerator generator(20260101);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    QTest::newRow("random bytes") << random << "" << int(LoadNothingRead) << QStringList{notDataFile} << "" << 0;
    QTextCodec *utf16 = QTextCodec::codecForName("UTF-16");
    // Each character takes two bytes, so no tag is recognised although the content is a complete
    // file. It is refused without a question about the character set.
    QTest::newRow("UTF-16") << utf16->fromUnicode(QString::fromLatin1(complete)) << "" << int(LoadNothingRead)
                            << QStringList{notDataFile} << "" << 0;

    QTextCodec *cp1251 = QTextCodec::codecForName("Windows-1251");
    // The header claims UTF-8 while the records are in Windows-1251. The CRC is made over exactly
    // these bytes and matches, so the one box to expect is about the invalid bytes and none speaks
    // of damage.
    const QByteArray labelledUtf8 = withCrcLine(header + cp1251->fromUnicode(QString::fromUtf8("<!--0-->Корень\n"
                                                                                               "<!--1-->Тема\nтекст")));
    const QString notUtf8 = QStringLiteral("byte(s) that are not valid in the character set \"UTF-8\".");
    QTest::newRow("wrong character set, the question cancelled")
        << labelledUtf8 << "" << int(LoadNothingRead) << QStringList{notUtf8} << "" << 0;
    QTest::newRow("wrong character set, the right one chosen")
        << labelledUtf8 << "Windows-1251" << int(Loaded) << QStringList{notUtf8} << "" << 0;
    // The CRC is right here, so the missing root is the single complaint. The result is LoadFailed
    // and not LoadNothingRead: the file was recognised, but its first record has level 1.
    QTest::newRow("no root record")
        << withCrcLine("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--1-->A") << "" << int(LoadFailed)
        << QStringList{QStringLiteral("\" is damaged: it holds no root theme.")} << "" << 0;
    // The number is greater than 2147483647, the largest 32-bit int. It has to count as a newer
    // version and must not turn into zero or a negative number, which would select the rules for
    // old files.
    QTest::newRow("a format number too large for any version")
        << withCrcLine("<!--|FormatVersion=99999999999-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--0-->R") << ""
        << int(Loaded) << QStringList{QStringLiteral("File has format of new version of Quillmere.")} << "" << 0;

    QByteArray badLevels = header + "<!--0-->R";
    for (int i = 0; i < 100000; ++i)
        badLevels += "\n<!---1-->x";
    QTest::newRow("100,000 bad levels")
        << withCrcLine(badLevels) << "" << int(Loaded)
        << QStringList{QStringLiteral("Error in tag \"<!---1-->\" in line 2\n99999 more case(s) like it in this text; "
                                      "the System log lists them all."),
                       syslogNews}
        << "Error in tag \"<!---1-->\" in line " << 100000;
    QByteArray badEscapes = header + "<!--0-->R";
    for (int i = 0; i < 100000; ++i)
        badEscapes += "\n<!--1-->T\nx#y";
    // The single "#" in "x#y" is a damaged escape in version 15. Each theme has its own text and
    // gives its own report, so this row needs the gathering across themes, while the row before it
    // needs it within one tree of bad tags.
    QTest::newRow("100,000 damaged escapes")
        << withCrcLine(badEscapes) << "" << int(Loaded)
        << QStringList{QStringLiteral("Error loading unicode simbol(s) in text of theme \"R/T\"\n99999 more case(s) like "
                                      "it in this text; the System log lists them all."),
                       syslogNews}
        << "Error loading unicode simbol(s) in text of theme" << 100000;
    // No character-set line: the settings theme is looked for behind every
    // occurrence of its key. Without that line the format line is text too,
    // and the root record stands on the second line.
    QByteArray keyLines = "<!--|FormatVersion=15-->\n<!--0-->R";
    for (int i = 0; i < 200000; ++i)
        keyLines += "\n<!-- mnDataLocale";
    // Besides the result, the row makes a slow search visible: one that goes through the rest of
    // the file again for each of the 200,000 occurrences would take time by the square of their
    // number. The missing CRC line brings the first box.
    QTest::newRow("200,000 lines with the key of the character set")
        << keyLines << "" << int(Loaded)
        << QStringList{damaged, QStringLiteral("Error in tag \"<!--0-->\" in line 2"), syslogNews} << "" << 0;
}

// Damaged and foreign files: each says what it is in a few boxes, leaves a
// sound document, and none is taken for a file of an older format.
void TestDataFileReader::hostileFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, codecAnswer);
    QFETCH(int, result);
    QFETCH(QStringList, boxes);
    QFETCH(QString, logged);
    QFETCH(int, loggedCount);
    CodecAnswers codecs;
    if (!codecAnswer.isEmpty())
        codecs.answers.enqueue(codecAnswer);
    Document doc(Kind::OfWindow);
    QCOMPARE(loadBytes(*doc, bytes, QStringLiteral("hostile.qmr")), result);
    QStringList shown;
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        shown.append(box.text);
    // The number of boxes is checked before their texts. A failed QVERIFY2 leaves the function, so
    // the loop below never asks for a box that was not shown, and the message lists what was
    // shown.
    QVERIFY2(shown.size() == boxes.size(), qPrintable(shown.join(QLatin1String("\n---\n"))));
    for (int i = 0; i < boxes.size(); ++i)
        QVERIFY2(shown.at(i).contains(boxes.at(i)), qPrintable(shown.join(QLatin1String("\n---\n"))));
    if (!logged.isEmpty())
        QCOMPARE(logLinesWith(logged), loggedCount);
    QCOMPARE(logLinesWith(QStringLiteral("File has old format")), 0);
    QCOMPARE(DocTest::checkConsistency(doc.doc.get()), QString());
    if (result == LoadNothingRead)
        QCOMPARE(DocTest::name(doc->root()), QStringLiteral("/"));
}

void TestDataFileReader::missingAndEmptyFiles()
{
    Document doc;
    const QString missing = QmrTest::env().tempPath("missing.qmr");
    QCOMPARE(doc->loadData(missing, nullptr, 0, nullptr, nullptr, false), int(LoadNothingRead));
    QCOMPARE(boxesWith(QStringLiteral("Cannot open file \"") + missing + QLatin1Char('"')), 1);
    const QString empty = writeBytes(QStringLiteral("empty.qmr"), QByteArray());
    // An empty file can be opened, so it gets a different message from a missing one. An empty
    // path is tried last; after all three the root still has the name of an untouched document.
    QCOMPARE(doc->loadData(empty, nullptr, 0, nullptr, nullptr, false), int(LoadNothingRead));
    QCOMPARE(boxesWith(QStringLiteral("Error reading file \"") + empty + QLatin1Char('"')), 1);
    QCOMPARE(doc->loadData(QString(), nullptr, 0, nullptr, nullptr, false), int(LoadNothingRead));
    QCOMPARE(DocTest::name(doc->root()), QStringLiteral("/"));
}

void TestDataFileReader::pictureFolderLine_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("folder");
    // This is the folder that stays in force when the line of the file is not accepted. Accepted
    // values are relative and stay below the folder of the data file.
    const QString factory = QStringLiteral("<FileBase>.files");
    QTest::newRow("beside the file") << "\"<FileBase>.pictures\"" << "<FileBase>.pictures";
    QTest::newRow("a subfolder") << "\"pictures/2020\"" << "pictures/2020";
    QTest::newRow("absolute") << "\"/etc\"" << factory;
    QTest::newRow("parent folder") << "\"../pictures\"" << factory;
    // The path begins inside the folder but climbs two levels after going down one, so it ends
    // outside. Looking at the beginning alone would let it pass.
    QTest::newRow("parent folder inside") << "\"a/../../b\"" << factory;
    QTest::newRow("drive") << "\"C:\\\\pictures\"" << factory;
    QTest::newRow("control character") << "\"a\tb\"" << factory;
    // A value without quotes is ignored and not refused, so the default folder stays and, unlike
    // in the refused rows, nothing is logged.
    QTest::newRow("without quotes") << "pictures" << factory;
}

void TestDataFileReader::pictureFolderLine()
{
    QFETCH(QString, value);
    QFETCH(QString, folder);
    Document doc(Kind::WithSettings);
    const QByteArray lines = header + "<!--|PicturesDirName=" + value.toUtf8() + "-->\n";
    QCOMPARE(loadBytes(*doc, dataFile("", lines)), int(Loaded));
    QCOMPARE(doc.settings.sValue(sidDescriptionPictureDirName), folder);
    // The value without its quotes is compared with the folder in force; a difference means that
    // it was not accepted. For the value without quotes this is true as well, so the check of the
    // log also asks for the opening quote.
    const bool refused = folder != value.mid(1, value.size() - 2);
    QCOMPARE(QmrTest::env().services.syslog.size() > 0, refused && value.startsWith(QLatin1Char('"')));
}

void TestDataFileReader::documentSettingsCannotSetPrograms()
{
    Document doc(Kind::OfWindow);
    // Both values are kept before the load, because the test must show that they did not change
    // and does not depend on what they are.
    const QString editor = doc.settings.sValue(sidDescriptionExternalEditorPath);
    const QString backup = doc.settings.sValue(sidBackupDir);
    // The first two keys name a program and a folder of the user's machine, which a file may not
    // choose. DescriptionTab comes twice: 600 is refused and 44 accepted, so one bad line does not
    // stop the lines after it.
    const QByteArray settingsText = "\n<!--1-->__settings\nDescriptionExternalEditorPath = \"/bin/sh\"\n"
                                    "BackupDir = \"/tmp/elsewhere\"\nDescriptionTab = 600\nDescriptionTab = 44";
    QCOMPARE(loadBytes(*doc, dataFile(settingsText + "\n<!--1-->A")), int(Loaded));
    QCOMPARE(doc.settings.sValue(sidDescriptionExternalEditorPath), editor);
    QCOMPARE(doc.settings.sValue(sidBackupDir), backup);
    QCOMPARE(doc.settings.iValue(sidDescriptionTab), 44);
    // The refused line is reported, and the complete load stands.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.first().title, QStringLiteral("Errors in settings"));
    QVERIFY(QmrTest::env().presenter.boxes.first().text.contains(QLatin1String("DescriptionTab")));
    // The settings theme of the file is not among the children of the root; it is kept as a system
    // theme. The Trash of the document stands before the loaded A.
    QCOMPARE(DocTest::childNames(doc->root()), QStringList({"Trash", "A"}));
}

void TestDataFileReader::loadTellsWhetherTheCrcMatched_data()
{
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<int>("crc");
    // Each case runs with the usual piece size and with 0, which reads the file whole. Both ways
    // have to reach the same verdict: 1 for a match, 0 for none, and -1 when there was no file to
    // read.
    for (const int pieceSize : {DataFileScan::pieceSize(), 0}) {
        const char *reading = pieceSize == 0 ? "read whole" : "read in pieces";
        QTest::addRow("sound, %s", reading) << QByteArray() << pieceSize << 1;
        QTest::addRow("a changed byte, %s", reading) << QByteArray("changed") << pieceSize << 0;
        QTest::addRow("no CRC line, %s", reading) << QByteArray("cut") << pieceSize << 0;
        QTest::addRow("no file, %s", reading) << QByteArray("missing") << pieceSize << -1;
    }
}

void TestDataFileReader::loadTellsWhetherTheCrcMatched()
{
    QFETCH(QByteArray, damage);
    QFETCH(int, pieceSize);
    QFETCH(int, crc);
    // The object needs a name to live until the end of the test. An unnamed one would be destroyed
    // at the end of this line, before any load.
    const PieceSize pieces(pieceSize);
    Document doc;
    QByteArray bytes = dataFile("\n<!--1-->A\nalpha");
    // The replacement has the same length, so the file differs in content only. For "missing" the
    // bytes stay sound, and the load is given a path that does not exist.
    if (damage == "changed")
        bytes.replace("alpha", "ALPHA");
    else if (damage == "cut")
        bytes.chop(crcLineLength);
    const QString path = writeBytes(QStringLiteral("crc.qmr"), bytes);
    // A sound load before, so that the verdict is the last load's own.
    QCOMPARE(loadBytes(*doc, dataFile("\n<!--1-->before")), int(Loaded));
    QCOMPARE(doc->lastFileCrc(), 1);
    doc->loadData(damage == "missing" ? path + QStringLiteral(".gone") : path, nullptr, 0, nullptr, nullptr, true);
    QCOMPARE(doc->lastFileCrc(), crc);
}

void TestDataFileReader::textPositionsAfterALoad_data()
{
    QTest::addColumn<int>("goToEnd");
    QTest::addColumn<QByteArray>("fileSetting");
    QTest::addColumn<bool>("atStart");
    QTest::newRow("texts open at their start") << 0 << QByteArray() << true;
    QTest::newRow("texts open at their end") << 1 << QByteArray() << false;
    // The settings inside the file win over the value the document had before. The positions are
    // therefore set after the settings theme was read, and not with the value from the start of
    // the load.
    QTest::newRow("the file's settings ask for the end") << 0 << QByteArray("DescriptionGoToEnd = 1") << false;
    QTest::newRow("the file's settings ask for the start") << 1 << QByteArray("DescriptionGoToEnd = 0") << true;
}

void TestDataFileReader::textPositionsAfterALoad()
{
    QFETCH(int, goToEnd);
    QFETCH(QByteArray, fileSetting);
    QFETCH(bool, atStart);
    Document doc(Kind::OfWindow);
    doc.settings.setIValue(sidDescriptionGoToEnd, goToEnd);
    QByteArray records = "\n<!--1-->A\nalpha text\n<!--2-->B\nbee\n<!--1-->C";
    // The settings theme is put in front of the other records. Its first line feed is needed
    // because the whole string follows the name of the root.
    if (!fileSetting.isEmpty())
        records = "\n<!--1-->__settings\n" + fileSetting + records;
    QCOMPARE(loadBytes(*doc, dataFile(records)), int(Loaded));
    QCOMPARE(doc.settings.iValue(sidDescriptionGoToEnd), atStart ? 0 : 1);
    for (const char *name : {"A", "B", "C"}) {
        QuillItem *theme = DocTest::findByName(*doc, QLatin1String(name));
        QVERIFY(theme);
        const int size = doc->getDescription(theme).size();
        // At the end means the size of the text: 10 for "alpha text", 3 for "bee" and 0 for C,
        // which has no text. The scroll position has no such number and is set to -1.
        QCOMPARE(theme->getInt(QuillItem::colCursorPosition), atStart ? 0 : size);
        QCOMPARE(theme->getInt(QuillItem::colScrollPosition), atStart ? 0 : -1);
    }
}

// A load into a theme resets the themes its branch held already, too.
void TestDataFileReader::branchLoadResetsThePositionsOfItsBranch()
{
    Document doc(Kind::OfWindow);
    doc.settings.setIValue(sidDescriptionGoToEnd, 0);
    QuillItem *parent = DocTest::appendTheme(*doc, doc->root(), QStringLiteral("parent"));
    QuillItem *old = DocTest::appendTheme(*doc, parent, QStringLiteral("old"));
    QuillItem *outside = DocTest::appendTheme(*doc, doc->root(), QStringLiteral("outside"));
    // A position of 4 differs from the 0 that the load sets, so it shows which themes were reset:
    // the one inside the branch goes to 0, and the one outside keeps its 4.
    for (QuillItem *theme : {old, outside})
        theme->setIntUR(QuillItem::colCursorPosition, 4);
    QCOMPARE(loadBytes(*doc, dataFile("\n<!--1-->new\nnew text"), QStringLiteral("other.qmr"), LoadIntoItem, parent),
             int(Loaded));
    QuillItem *loaded = DocTest::findByName(*doc, QStringLiteral("new"));
    QVERIFY(loaded);
    QCOMPARE(loaded->getInt(QuillItem::colCursorPosition), 0);
    QCOMPARE(old->getInt(QuillItem::colCursorPosition), 0);
    QCOMPARE(outside->getInt(QuillItem::colCursorPosition), 4);
}

void TestDataFileReader::duplicateSystemThemesAreRenamed()
{
    Document doc(Kind::OfWindow);
    const QByteArray themes = "\n<!--1-->__reminder\n<!--1-->__reminder\n<!--1-->__settings\n<!--1-->__settings";
    QCOMPARE(loadBytes(*doc, dataFile(themes)), int(Loaded));
    // The first theme of each name becomes the system theme and leaves the children of the root.
    // The second one gets a "~" in front of its name, so that it is no longer found as a system
    // theme, and stays as an ordinary one.
    QCOMPARE(DocTest::childNames(doc->root()), QStringList({"Trash", "~__reminder", "~__settings"}));
    QCOMPARE(DocTest::name(doc->reminderThemeItem()), QStringLiteral("__reminder"));
    QCOMPARE(DocTest::name(doc->settingsThemeItem()), QStringLiteral("__settings"));
    QCOMPARE(boxesWith(QStringLiteral("It rename some REMINDER themes")), 1);
    QCOMPARE(boxesWith(QStringLiteral("It rename some theme with SETTINGS")), 1);

    // A document without a main window keeps such themes as ordinary ones.
    Document bare;
    QCOMPARE(loadBytes(*bare, dataFile(themes)), int(Loaded));
    QCOMPARE(DocTest::childNames(bare->root()), QStringList({"__reminder", "__reminder", "__settings", "__settings"}));
}

void TestDataFileReader::secondTrashBecomesOrdinary()
{
    Document doc(Kind::OfWindow);
    // The line below the name marks a theme as the Trash. T1, the first one, takes the place of
    // the Trash the document had; T2 loses the role, and its marker line must not stay behind as
    // text.
    QCOMPARE(loadBytes(*doc, dataFile("\n<!--1-->T1\n<!--SYSTEM=Trash-->\n<!--1-->T2\n<!--SYSTEM=Trash-->")),
             int(Loaded));
    QCOMPARE(DocTest::childNames(doc->root()), QStringList({"T1", "T2"}));
    QCOMPARE(DocTest::name(doc->trashItem()), QStringLiteral("T1"));
    QVERIFY(!doc->root()->child(1)->isTrash());
    QVERIFY(doc->root()->child(1)->getText(QuillItem::colText).isEmpty());
    QCOMPARE(boxesWith(QStringLiteral("It make some trash theme as ordinar")), 1);

    // Without a Trash the theme read as one is an ordinary theme.
    Document off(Kind::OfWindow);
    // The Trash is switched off in the document and in its settings before the load, and the next
    // check makes sure that none is left which could take part.
    off->setTrashEnabled(false);
    off.settings.setIValue(sidTrashEnable, 0);
    QVERIFY(!off->trashItem());
    QCOMPARE(loadBytes(*off, dataFile("\n<!--1-->T1\n<!--SYSTEM=Trash-->")), int(Loaded));
    QVERIFY(!off->trashItem());
    QVERIFY(!off->root()->firstChild()->isTrash());
    QCOMPARE(off->getDescription(off->root()->firstChild()), QString());
}

void TestDataFileReader::insertedTrashJoinsTheTrash()
{
    Document doc(Kind::OfWindow);
    QuillItem *trash = doc->trashItem();
    QVERIFY(trash);
    QuillItem *parent = DocTest::appendTheme(*doc, doc->root(), QStringLiteral("parent"));
    const QByteArray bytes = dataFile("\n<!--1-->other Trash\n<!--SYSTEM=Trash-->\n<!--2-->thrown away\n<!--1-->kept");
    // The document keeps its own Trash when a file is loaded under a theme. What the other Trash
    // held moves there, and the emptied theme goes away, so the branch shows only R and "kept".
    QCOMPARE(loadBytes(*doc, bytes, QStringLiteral("other.qmr"), LoadIntoItem, parent), int(Loaded));
    QCOMPARE(doc->trashItem(), trash);
    QCOMPARE(DocTest::childNames(trash), QStringList({"thrown away"}));
    QCOMPARE(outline(parent), QStringLiteral("parent|\n  R|\n    kept|"));
    QCOMPARE(DocTest::checkConsistency(doc.doc.get()), QString());
}

// A load under a theme can be undone: a Trash it brings into a document
// whose Trash is gone stays an ordinary theme, so that the document never
// keeps a Trash that an undo took away.
void TestDataFileReader::pastedTrashIsNeverAdopted()
{
    Document doc(Kind::OfWindow);
    // The history has to be on before the paste, because the undo and redo below go back to that
    // step. The Trash is then deleted for good, so the document has none when the paste arrives.
    doc->setUndoRedoEnabled(true);
    QVERIFY(doc->deleteForever(doc->trashItem(), true));
    QCOMPARE(doc->trashItem(), nullptr);
    QVERIFY(doc->pasteCopyBuffer(doc->root(), QStringLiteral("<!--1-->Trash\n<!--SYSTEM=Trash-->\n<!--2-->inside")));
    QuillItem *pasted = QuillItem::childByName(doc->root(), QStringLiteral("Trash"));
    QVERIFY(pasted);
    QCOMPARE(doc->trashItem(), nullptr);
    QVERIFY(!pasted->isTrash());
    QCOMPARE(DocTest::childNames(pasted), QStringList({"inside"}));
    // The pointer to the pasted theme is used again after undo and redo, so both have to move the
    // same object and not create a new one. The last undo leaves it to the history, and it may not
    // be used after the history is cleared.
    doc->undo();
    doc->redo();
    QVERIFY(!pasted->isTrash());
    doc->undo();
    // The history goes, and the pasted theme with it.
    doc->undoRedo()->clear();
    QCOMPARE(doc->trashItem(), nullptr);
    QCOMPARE(DocTest::checkConsistency(doc.doc.get()), QString());
}

void TestDataFileReader::reminderTasks()
{
    Document doc(Kind::OfWindow);
    auto *reminder = dynamic_cast<RecordingReminder *>(doc->reminder());
    QVERIFY(reminder);
    // Calls made while the document was set up are dropped, so the list compared below holds those
    // of the load alone.
    reminder->calls.clear();
    doc.settings.setIValue(sidReminderShowAllTaskOnStart, 1);
    const QString path = writeBytes(QStringLiteral("tasks.qmr"),
                                    dataFile("\n<!--1-->__reminder\ntask one\n<!--2-->more\ntask two\n<!--1-->A"));
    {
        // The file needs its own block: setFileTime works on an open file, and the file is closed
        // at the closing brace, before the reader opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(QDate(2021, 4, 5), QTime(6, 7, 8)), QFileDevice::FileModificationTime));
    }
    QCOMPARE(doc->loadData(path, nullptr, 0, nullptr, nullptr, false), int(Loaded));
    QCOMPARE(reminder->taskText(), QStringLiteral("task one\ntask two"));
    // The scheduler gets the modification time of the file, so tasks that came due since it was
    // saved can be told apart. The second call follows because the setting to show all tasks on
    // start is on.
    QCOMPARE(reminder->calls, QStringList({"setScheduler 2021-04-05 06:07:08", "todayAllTask"}));
    QCOMPARE(doc->reminderThemeItem()->parent(), doc->companion()->root());

    // Read into the document once more, the tasks of the file are added only when the user wants them.
    QmrTest::env().presenter.yesNoAnswers.enqueue(true);
    QuillItem *target = DocTest::appendTheme(*doc, doc->root(), QStringLiteral("target"));
    QCOMPARE(doc->loadData(path, target, LoadIntoItem, nullptr, nullptr, false), int(Loaded));
    QCOMPARE(boxesWith(QStringLiteral("To append reminder task from file?")), 1);
    QCOMPARE(boxesWith(QStringLiteral("Please open Reminder dialog and store tasks for apply new tasks")), 1);
    // The appended tasks arrive as one subtheme in front of "more", which was there from the first
    // load. The target gets only R and A: a reminder theme is never left in the branch.
    QCOMPARE(DocTest::childNames(doc->reminderThemeItem()), QStringList({"tasks", "more"}));
    QCOMPARE(outline(target), QStringLiteral("target|\n  R|\n    A|"));
}

void TestDataFileReader::expandMarkers()
{
    Document doc;
    QSignalSpy expanded(doc.doc.get(), &QuillData::needExpand);
    QCOMPARE(loadBytes(*doc, dataFile("\n<!--1@@-->A\n<!--2@-->B\n<!--1@@-->C")), int(Loaded));
    // "@@" asks for an expanded theme, and the single "@" of B does not. The signals come in
    // reverse order, C before A.
    QCOMPARE(expanded.size(), 2);
    QCOMPARE(expanded.at(0).at(0).value<QuillItem *>(), doc->root()->child(1));
    QCOMPARE(expanded.at(1).at(0).value<QuillItem *>(), doc->root()->child(0));
}

void TestDataFileReader::oldFormattingBecomesHtml()
{
    Document doc;
    // The attributes in the tag apply to the whole text. They become markup around it, and the
    // type of the theme changes to HTML so that the markup is shown as formatting.
    QCOMPARE(loadBytes(*doc, dataFile("\n<!--1(align=center;format=bold)-->A\nline")), int(Loaded));
    QuillItem *theme = doc->root()->firstChild();
    QCOMPARE(doc->getThemeType(theme), int(TextHtml));
    QVERIFY(theme->getText(QuillItem::colText).startsWith(QLatin1String("<html>\n<p align=\"center\"><b>")));
}

void TestDataFileReader::escapedTableHeaderName()
{
    Document doc;
    // Escapes are read inside the attribute too: "##" gives "#" and "&#1094;" gives the letter
    // with that code, so "A##1 &#1094;" becomes "A#1 ц".
    QCOMPARE(loadBytes(*doc, dataFile("\n<!--1(type=table,header=\"A##1 &#1094;\")-->T")), int(Loaded));
    QCOMPARE(doc->tableHeader(doc->root()->firstChild()), QString::fromUtf8("A#1 ц"));
}

void TestDataFileReader::systemLogMessagesDuringALoad()
{
    Document doc;
    // Unknown data in a tag goes to the log without a box of its own, so the user learns of it
    // from this one general hint. After the records are cleared, a load without errors must not
    // show it.
    QCOMPARE(loadBytes(*doc, dataFile("\n<!--1 mark2-->A")), int(Loaded));
    QCOMPARE(boxesWith(QStringLiteral("System Log takes new messages while loading")), 1);
    QmrTest::env().clearRecords();
    QCOMPARE(loadBytes(*doc, dataFile("\n<!--1-->A")), int(Loaded));
    QCOMPARE(boxesWith(QStringLiteral("System Log takes new messages while loading")), 0);
    // The last argument is true here and asks for a load without the hint, although the same
    // faulty tag is read.
    QCOMPARE(doc->loadData(writeBytes(QStringLiteral("quiet.qmr"), dataFile("\n<!--1 mark2-->A")), nullptr, 0, nullptr,
                           nullptr, true),
             int(Loaded));
    QCOMPARE(boxesWith(QStringLiteral("System Log takes new messages while loading")), 0);
}

void TestDataFileReader::plaintextIsNeverLogged()
{
    Document doc;
    QuillItem *target = DocTest::appendTheme(*doc, doc->root(), QStringLiteral("coded"));
    doc->setCurrentFormatVersion();
    doc->setHandlingPlaintext(true);
    // Three faults are built in, and each report would normally quote the file: unknown data in a
    // tag, a damaged escape, and a level 0 after the first record. Each has the word "secret"
    // close by.
    const QString plaintext = QStringLiteral("<!--1 secret tag-->secret name\nsecret &#x; text\n<!--0-->secret");
    QVERIFY(doc->loadDataFromStream(plaintext, target, LoadIntoItem | LoadBuffer, nullptr, QDateTime(),
                                    QLatin1String(bufferFileName), true, target, false, nullptr, false, true));
    doc->setHandlingPlaintext(false);
    // The number has to be checked first: with an empty log the loop would pass without testing
    // anything. The reports are still made, but without the content.
    QCOMPARE(QmrTest::env().services.syslog.size(), 3);
    for (const QString &line : QmrTest::env().services.syslog)
        QVERIFY2(!line.contains(QLatin1String("secret")), qPrintable(line));
}

void TestDataFileReader::insertFileUnderATheme()
{
    Document doc;
    QuillItem *parent = DocTest::appendTheme(*doc, doc->root(), QStringLiteral("parent"));
    QuillItem *mark = DocTest::appendTheme(*doc, doc->root(), QStringLiteral("own mark"));
    QuillItem *link = DocTest::appendTheme(*doc, doc->root(), QStringLiteral("own link"));
    DocTest::registerAs(*doc, mark, 1);
    DocTest::registerAs(*doc, link, -1);
    // The history is switched on after the preparations, so the count of undo steps below covers
    // the insertion alone.
    doc->setUndoRedoEnabled(true);
    const QByteArray bytes = dataFile("\n<!--1mark1-->M\n<!--1link1-->L");
    QCOMPARE(loadBytes(*doc, bytes, QStringLiteral("inserted.qmr"), LoadIntoItem, parent), int(Loaded));
    QCOMPARE(DocTest::childNames(parent), QStringList({"R"}));
    QCOMPARE(DocTest::childNames(parent->firstChild()), QStringList({"M", "L"}));
    QuillItem *inserted = parent->firstChild();
    // The file and the document both use mark number 1. The pair from the file must get a number
    // of its own, so that each link still finds the mark it belongs to.
    QCOMPARE(doc->findMark(inserted->child(1)), inserted->child(0));
    QCOMPARE(doc->findMark(link), mark);
    QCOMPARE(DocTest::checkConsistency(doc.doc.get()), QString());
    // The whole insertion, with its themes and its registered marks, is one step, so a single undo
    // empties the parent and leaves the document's own pair working.
    QCOMPARE(doc->getUndoStepCount(), 1);
    doc->undo();
    QCOMPARE(DocTest::childNames(parent), QStringList());
    QCOMPARE(doc->findMark(link), mark);
}

void TestDataFileReader::pasteCopyBufferJoinsTheMarks()
{
    Document doc;
    QuillItem *mark = DocTest::appendTheme(*doc, doc->root(), QStringLiteral("mark"));
    QuillItem *link = DocTest::appendTheme(*doc, doc->root(), QStringLiteral("link"));
    DocTest::registerAs(*doc, mark, 1);
    DocTest::registerAs(*doc, link, -1);
    QuillItem *target = DocTest::appendTheme(*doc, doc->root(), QStringLiteral("target"));
    // A copy buffer: text of this program with "#" single, level-1 records.
    const QString buffer = QStringLiteral("<!--|TableHeaders=-->\n<!--1link1-->pasted link\n<!--1-->A#1\ntext #2");
    QVERIFY(doc->pasteCopyBuffer(target, buffer));
    QCOMPARE(DocTest::childNames(target), QStringList({"pasted link", "A#1"}));
    QCOMPARE(target->child(1)->getText(QuillItem::colText), QStringLiteral("text #2"));
    // A pasted buffer is treated differently from an inserted file: its link 1 means mark 1 of
    // this document, so a copied link still leads to its mark.
    QCOMPARE(doc->findMark(target->child(0)), mark);
    QCOMPARE(DocTest::checkConsistency(doc.doc.get()), QString());
}

void TestDataFileReader::generateTreeFromText()
{
    Document doc;
    QuillItem *theme = DocTest::appendTheme(*doc, doc->root(), QStringLiteral("theme"));
    // Text before the first tag stays in the theme, and the tags after it become subthemes. The
    // single "#" is kept, since this text comes from inside the program and not from a file.
    theme->setTextUR(QuillItem::colText, QStringLiteral("intro #1\n<!--1-->A\n<!--2-->B\nb text"));
    QVERIFY(doc->generateTree(theme));
    QCOMPARE(outline(theme), QStringLiteral("theme|intro #1\n  A|\n    B|b text"));
    // The first call created subthemes, so the second one has to refuse; otherwise the new themes
    // would mix with those already there.
    QVERIFY(!doc->generateTree(theme));
    QCOMPARE(boxesWith(QStringLiteral("Cannot do it. The theme has subthemes")), 1);
}

void TestDataFileReader::pasteFromClipboard()
{
    Document doc;
    QuillItem *target = DocTest::appendTheme(*doc, doc->root(), QStringLiteral("target"));
    QGuiApplication::clipboard()->setText(
        QStringLiteral("<!--|TableHeaders=-->\n<!--0[01.02.2003]-->copied #\nits text"));
    // A level 0 record from the clipboard becomes a child of the target and does not replace it.
    // The date in its tag is read with the day first, so 01.02.2003 is the first of February.
    QVERIFY(doc->pasteFromClipboard(target));
    QCOMPARE(outline(target), QStringLiteral("target|\n  copied #|its text"));
    QCOMPARE(doc->getDateCreation(target->firstChild()), QDate(2003, 2, 1));
    // With nothing on the clipboard the paste reports failure and has no text to work on.
    QGuiApplication::clipboard()->clear();
    QVERIFY(!doc->pasteFromClipboard(target));
}

void TestDataFileReader::anyTextAsOneTheme()
{
    CodecAnswers codecs;
    codecs.answers.enqueue(QStringLiteral("KOI8-R"));
    Document doc(Kind::WithSettings);
    QuillItem *target = DocTest::appendTheme(*doc, doc->root(), QStringLiteral("target"));
    const QByteArray bytes = QTextCodec::codecForName("KOI8-R")->fromUnicode(QString::fromUtf8("<!--1-->не тег\r\nтекст"));
    const QString path = writeBytes(QStringLiteral("any.txt"), bytes);
    // With LoadAnyText the content is not searched for records: the tag and the carriage return
    // stay in the text as they are, and the target loses its name. The bytes are not valid UTF-8,
    // so the character set is still asked for once.
    QCOMPARE(doc->loadData(path, target, LoadAnyText | LoadIntoItem, nullptr, nullptr, false), int(LoadedOldFormat));
    QCOMPARE(codecs.asked.size(), 1);
    QVERIFY(target->getText(QuillItem::colName).isEmpty());
    QCOMPARE(target->getText(QuillItem::colText), QString::fromUtf8("<!--1-->не тег\r\nтекст"));
    QVERIFY(!target->firstChild());
    // Read into a theme, the file does not choose the document's character set.
    QCOMPARE(doc.settings.sValue(sidmnDataLocale), Settings().sValue(sidmnDataLocale));
}

// The class with its Q_OBJECT macro is defined in a source file, so the meta-object code has to be
// included here, after the class. Without it the program would not link.
QMR_TEST_MAIN(TestDataFileReader)
#include "tst_datafilereader.moc"
