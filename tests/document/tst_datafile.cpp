/*
 * Takes complete documents through load, save, paste and close, and compares what comes out with
 * golden files and with values written by hand. The data slots feed file names, document kinds and
 * flags to the test slots, which build a Document and work on it directly. What a save gives back
 * is compared byte for byte, loaded again or pasted. Message boxes and syslog entries gather in
 * one shared environment that init empties, so checks on them cover the running test and nothing
 * before it.
 */
#include "datafiletesthelpers.h"

#include "recordingreminder.h"
#include "stringtree.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextCodec>

using namespace DataFileTest;

class TestDataFile : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test: windowFileAdoptsItsSystemThemes casts the document's
    // reminder to RecordingReminder, so that type must be installed by then.
    void initTestCase() { installRecordingReminders(); }
    void init() { QmrTest::env().clearRecords(); }

    void goldenFilesCarryTheirChecksum_data();
    void goldenFilesCarryTheirChecksum();
    void goldenFilesReadAndWriteBack_data();
    void goldenFilesReadAndWriteBack();
    void treeFileReadsAsWritten();
    void windowFileAdoptsItsSystemThemes();
    void windows1251FileKeepsWhatItCannotEncode();
    void branchTextInMemoryPastesBack_data();
    void branchTextInMemoryPastesBack();
    void deeplyNestedFileLoadsSavesAndCloses_data();
    void deeplyNestedFileLoadsSavesAndCloses();
};

void TestDataFile::goldenFilesCarryTheirChecksum_data()
{
    QTest::addColumn<QString>("file");
    for (const char *name : {"empty.qmr", "tree.qmr", "window.qmr", "cyrillic1251.qmr"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDataFile::goldenFilesCarryTheirChecksum()
{
    QFETCH(QString, file);
    const QByteArray bytes = readBytes(goldenPath(file));
    // Strictly more than the line, because the next step also cuts off the line feed before it and
    // left() must not get a negative length.
    QVERIFY(bytes.size() > crcLineLength);
    QCOMPARE(withCrcLine(bytes.left(bytes.size() - crcLineLength - 1)), bytes);
    bool hasLine = false;
    QVERIFY(checkCrcBytes(bytes, &hasLine));
    QVERIFY(hasLine);
}

void TestDataFile::goldenFilesReadAndWriteBack_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("writeResult");
    // 0 means that the codec could hold the whole text. Windows-1251 lacks some characters of the
    // last file, so saving it reports WriteReferencesBit, although the golden bytes come out the
    // same.
    QTest::newRow("empty document") << "empty.qmr" << int(Kind::Bare) << 0;
    QTest::newRow("tree without settings") << "tree.qmr" << int(Kind::Bare) << 0;
    QTest::newRow("document of a main window") << "window.qmr" << int(Kind::OfWindow) << 0;
    QTest::newRow("Windows-1251 with references") << "cyrillic1251.qmr" << int(Kind::WithSettings)
                                                  << int(WriteReferencesBit);
}

void TestDataFile::goldenFilesReadAndWriteBack()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFETCH(int, writeResult);
    Document doc{Kind(kind)};
    const QByteArray golden = readBytes(goldenPath(file));
    QCOMPARE(doc->loadData(goldenPath(file), nullptr, 0, nullptr, nullptr, false), int(Loaded));
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);
    QCOMPARE(QmrTest::env().services.syslog, QStringList());
    QCOMPARE(DocTest::checkConsistency(doc.doc.get()), QString());
    // -2 matches no row, so the comparison fails if savedBytes leaves result unset.
    int result = -2;
    const QByteArray written = savedBytes(*doc, 0, &result);
    QCOMPARE(result, writeResult);
    // Byte for byte; as Latin-1 text a difference shows where it is.
    QCOMPARE(QString::fromLatin1(written), QString::fromLatin1(golden));
}

void TestDataFile::treeFileReadsAsWritten()
{
    Document doc;
    QCOMPARE(doc->loadData(goldenPath("tree.qmr"), nullptr, 0, nullptr, nullptr, false), int(Loaded));
    QuillItem *root = doc->root();
    QCOMPARE(DocTest::name(root), QStringLiteral("Notes"));
    QCOMPARE(root->getText(QuillItem::colText), QStringLiteral("Root text with a # sign"));
    QCOMPARE(doc->getDateCreation(root), QDate(2020, 3, 1));
    QCOMPARE(DocTest::childNames(root), QStringList({"Rich mark", "Link to the rich mark", "Html page", "Empty text",
                                                     "Hash # in the name"}));

    QuillItem *mark = root->child(0);
    QCOMPARE(mark->getMarkLinkId(), 1);
    QCOMPARE(doc->getThemeType(mark), int(TextRich));
    QCOMPARE(doc->getDateCreation(mark), QDate(2020, 3, 2));
    QCOMPARE(doc->getDateModification(mark), QDate(2020, 3, 7));
    QCOMPARE(mark->getText(QuillItem::colText), QStringLiteral("<html><body><p>Bold &amp; #1</p></body></html>"));
    // The expected text below has a blank before "<!--5" and "<!--3" but none before "<!--|CRC=":
    // a line counts as tag-like when a level number follows the opening, and a bar is no number,
    // so that line needs no protection.
    QuillItem *sameDay = mark->child(0);
    QCOMPARE(doc->getDateCreation(sameDay), QDate(2020, 3, 2));
    // Lines that start like tags keep the blank that protects them.
    QCOMPARE(sameDay->getText(QuillItem::colText), QStringLiteral(" <!--5 not closed\nsecond line\n"
                                                                 " <!--3-->looks like a tag\n"
                                                                 "<!--|CRC=00000000 inside a text"));
    QCOMPARE(DocTest::name(mark->child(1)), QString::fromUtf8("Кириллица и 日本"));
    QCOMPARE(mark->child(1)->getText(QuillItem::colText), QString::fromUtf8("Текст"));

    // A link carries the negated number of its mark, so -1 points to mark 1. findMark resolves it,
    // and getDescription gives the mark's text for the link.
    QuillItem *link = root->child(1);
    QCOMPARE(link->getMarkLinkId(), -1);
    QCOMPARE(doc->findMark(link), mark);
    QCOMPARE(doc->getDescription(link), mark->getText(QuillItem::colText));
    QuillItem *html = root->child(2);
    QCOMPARE(doc->getThemeType(html), int(TextHtml));
    QCOMPARE(doc->getDateModification(html), QDate(2020, 3, 5));
    QVERIFY(root->child(3)->getText(QuillItem::colText).isEmpty());
    // Saving doubles a hash sign, so the file holds &##65; and the reference-like text survives. A
    // single hash would be decoded, giving the letter A.
    QCOMPARE(root->child(4)->getText(QuillItem::colText), QStringLiteral("&#65; is not a reference"));
    // The loaded file is no step of the user, and nothing of it is modified.
    QCOMPARE(doc->getUndoStepCount(), 0);
    QVERIFY(!doc->isModified());
}

void TestDataFile::windowFileAdoptsItsSystemThemes()
{
    Document doc(Kind::OfWindow);
    QCOMPARE(doc->loadData(goldenPath("window.qmr"), nullptr, 0, nullptr, nullptr, false), int(Loaded));
    QuillItem *root = doc->root();
    // The system themes left the visible tree for the companion.
    QCOMPARE(DocTest::childNames(root), QStringList({"Trash", "Prices", "Secret", "Link into the secret",
                                                     "Link to the secret"}));
    QuillData *companion = doc->companion();
    QVERIFY(doc->settingsThemeItem());
    QVERIFY(doc->reminderThemeItem());
    QCOMPARE(doc->settingsThemeItem()->parent(), companion->root());
    QCOMPARE(doc->reminderThemeItem()->parent(), companion->root());
    QCOMPARE(doc.settings.iValue(sidDescriptionTab), 40);

    // The order of names checked above gives the indexes: 0 is Trash, 1 Prices, 2 Secret, 3 the
    // link into the secret and 4 the link to it.
    QuillItem *trash = root->child(0);
    QCOMPARE(doc->trashItem(), trash);
    QVERIFY(trash->isTrash());
    QCOMPARE(doc->getDescription(trash), QLatin1String(trashMarker));
    QCOMPARE(DocTest::childNames(trash), QStringList({"Deleted theme"}));

    QuillItem *prices = root->child(1);
    QCOMPARE(doc->getThemeType(prices), int(TextTable));
    QCOMPARE(doc->tableHeader(prices), QStringLiteral("Sales"));
    QCOMPARE(doc->tableColumnsWidth(prices), QList<int>({100, -1}));
    QStringList columns;
    QVERIFY(doc->tableHeaderColumnsOf(columns, prices));
    QCOMPARE(columns, QStringList({"Item", "Sum"}));
    QCOMPARE(doc.settings.sValue(sidDescriptionPictureDirName), QStringLiteral("<FileBase>.files"));

    QuillItem *secret = root->child(2);
    // The theme is still closed, yet its child with mark 2 is in the tree. Links from outside must
    // resolve both to that child and to the closed theme itself.
    QVERIFY(secret->isCoded());
    QVERIFY(doc->isClosedCodedTheme(secret));
    QCOMPARE(secret->child(0)->getMarkLinkId(), 2);
    QCOMPARE(doc->findMark(root->child(3)), secret->child(0));
    QCOMPARE(doc->findMark(root->child(4)), secret);
    // The reminder theme holds no task: nothing was scheduled.
    auto *reminder = dynamic_cast<RecordingReminder *>(doc->reminder());
    QVERIFY(reminder);
    // Joined into one text, since contains() on the list would look for an entry equal to the name
    // and miss one that holds more than the name.
    QVERIFY(!reminder->calls.join(QLatin1Char(' ')).contains(QLatin1String("setScheduler")));
}

void TestDataFile::windows1251FileKeepsWhatItCannotEncode()
{
    Document doc(Kind::WithSettings);
    QCOMPARE(doc->loadData(goldenPath("cyrillic1251.qmr"), nullptr, 0, nullptr, nullptr, false), int(Loaded));
    QCOMPARE(doc.settings.sValue(sidmnDataLocale), QStringLiteral("windows-1251"));
    QCOMPARE(DocTest::name(doc->root()), QString::fromUtf8("Корень"));
    QuillItem *theme = doc->root()->firstChild();
    // Windows-1251 has neither 日 nor the emoji. They stand in the file as decimal references, two
    // for the emoji, one per surrogate half, and the load has to join the halves again.
    QCOMPARE(DocTest::name(theme), QString::fromUtf8("Имя 日 и #"));
    QCOMPARE(theme->getText(QuillItem::colText), QString::fromUtf8("Текст 😀 смайлик"));
}

void TestDataFile::branchTextInMemoryPastesBack_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("buffer");
    QTest::newRow("copy buffer") << int(WriteBranch | WriteRootLinkAsIs) << true;
    QTest::newRow("clipboard") << int(WriteBranch) << false;
}

void TestDataFile::branchTextInMemoryPastesBack()
{
    QFETCH(int, flags);
    QFETCH(bool, buffer);
    Document doc;
    QuillItem *root = doc->root();
    QuillItem *branch = doc->createTopChild(root, QStringLiteral("branch #1"), QStringLiteral("text # and &#65;"));
    QuillItem *rich = doc->createTopChild(branch, QStringLiteral("rich"), QStringLiteral("<!--2-->tag-like"));
    doc->setThemeTypeRaw(rich, TextRich);
    QuillItem *link = doc->createTopChild(branch, QStringLiteral("link"), QString());
    // createTopChild puts a new theme before its siblings, so link is moved behind rich to give
    // the order the outline expects.
    doc->moveItem(link, rich);
    // This mark lies beside the branch, so saving the branch leaves it out. It is registered
    // before the link, which is entered with -1 and so counts on the mark having received number
    // 1.
    QuillItem *outsideMark = doc->createTopChild(root, QStringLiteral("outside mark"), QStringLiteral("shown"));
    doc->setMarkLinkId(outsideMark, doc->storage().insert(outsideMark, nullptr, 0));
    doc->setMarkLinkId(link, doc->storage().insert(link, nullptr, -1));
    QuillItem *target = doc->createTopChild(root, QStringLiteral("target"), QString());

    QString text;
    QTextStream stream(&text);
    QString codec = QStringLiteral("UTF-8");
    QCOMPARE(doc->saveDataToStream(stream, branch, nullptr, flags, nullptr, nullptr, QLatin1String(bufferFileName),
                                   nullptr, false, codec, false, false, false),
             int(WriteDone));
    stream.flush();
    // Text in memory holds "#" single.
    unescapeHashSigns(text);
    // For the clipboard the comma operator first sets the text and then yields the result of
    // pasteFromClipboard, so QVERIFY judges the paste in both cases.
    QVERIFY(buffer ? doc->pasteCopyBuffer(target, text) : (QGuiApplication::clipboard()->setText(text),
                                                             doc->pasteFromClipboard(target)));
    QuillItem *copy = target->firstChild();
    QVERIFY(copy);
    // The line that starts like a tag keeps the blank that protected it.
    QCOMPARE(outline(copy), QStringLiteral("branch #1|text # and &#65;\n  rich| <!--2-->tag-like\n  link|"));
    QCOMPARE(doc->getThemeType(copy->firstChild()), int(TextRich));
    // The copy buffer keeps a link to a mark outside the branch; the clipboard copy makes it an ordinary theme.
    QuillItem *pastedLink = copy->child(1);
    QCOMPARE(pastedLink->isLink(), buffer);
    QCOMPARE(doc->getDescription(pastedLink), buffer ? QStringLiteral("shown") : QString());
    QCOMPARE(DocTest::checkConsistency(doc.doc.get()), QString());
}

void TestDataFile::deeplyNestedFileLoadsSavesAndCloses_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("bare document") << int(Kind::Bare);
    QTest::newRow("document of a window") << int(Kind::OfWindow);
}

// A file decides how deep the tree grows: nothing on the way may need a
// stack frame per level, nor walk the levels above each new theme.
void TestDataFile::deeplyNestedFileLoadsSavesAndCloses()
{
    QFETCH(int, kind);
    const int depth = 200000;
    QByteArray body = "<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--0-->root\n";
    body.reserve(body.size() + depth * 16);
    // The level grows by one per tag, so each theme becomes the child of the one before and the
    // file is a single chain 200000 deep.
    for (int level = 1; level <= depth; ++level)
        body += "<!--" + QByteArray::number(level) + "-->t\nx\n";
    // withCrcLine supplies the line feed before the checksum line, so the last one is taken off
    // here.
    body.chop(1);
    // Walks down the chain in a loop, since recursion would itself need a frame per level. It
    // starts at the child named t because the root of a window document has other children, and
    // gives 0 when t is gone.
    const auto levels = [](QuillData &doc) {
        int count = 0;
        for (QuillItem *node = QuillItem::childByName(doc.root(), QStringLiteral("t")); node; node = node->firstChild())
            ++count;
        return count;
    };
    // Held by pointer so that reset() destroys the tree inside the test: closing a deep document
    // is part of what is checked.
    auto doc = std::make_unique<Document>(Kind(kind));
    (*doc)->setUndoRedoEnabled(true);
    QCOMPARE(loadBytes(**doc, withCrcLine(body)), int(Loaded));
    QCOMPARE(levels(**doc), depth);
    const QByteArray saved = savedBytes(**doc);
    // Below the first level each theme was made on its parent's day: "|".
    const QByteArray deepest = "<!--" + QByteArray::number(depth) + "[|]-->t\nx\n<!--|CRC=";
    // The deepest tag reads "<!--200000[|]-->", and the checksum line must follow its text at
    // once, so the chain has to be the last thing saved.
    QVERIFY(saved.contains(deepest));
    (*doc)->clear();
    // After clear() a bare document has an empty root, while the root of a window document has
    // children, so the second load starts from different trees.
    QCOMPARE((*doc)->root()->firstChild() == nullptr, kind == int(Kind::Bare));
    QCOMPARE(loadBytes(**doc, saved), int(Loaded));
    QCOMPARE(levels(**doc), depth);
    // Deleted for good and brought back, one level after the other.
    QVERIFY((*doc)->deleteForever(QuillItem::childByName((*doc)->root(), QStringLiteral("t")), true));
    QCOMPARE(levels(**doc), 0);
    (*doc)->undo();
    QCOMPARE(levels(**doc), depth);
    doc.reset();
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

QMR_TEST_MAIN(TestDataFile)
#include "tst_datafile.moc"
