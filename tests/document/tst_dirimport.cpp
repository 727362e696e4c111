#include "qmrtest.h"

#include "branchtesthelpers.h"
#include "datafileformat.h"
#include "datafiletesthelpers.h"
#include "dirtreeoptions.h"
#include "documenttesthelpers.h"
#include "settingid.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>

using namespace BranchTest;
using namespace DocTest;

namespace {

// A missing theme gives "<null>" rather than a crash, so a comparison on a child that was not
// found fails with readable text.
QString textOf(const QuillItem *theme)
{
    return theme ? theme->getText(QuillItem::colText) : QStringLiteral("<null>");
}

// The default locale for the test's lifetime.
struct LocaleScope
{
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    // The default goes back to C, not to whatever was set before, so these scopes must not be
    // nested: the end of an inner one would leave the outer test running with C.
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

// Answers the options question of the folder import and records what it was asked.
struct DirTreeAnswers
{
    // The installed function captures this object, so the object must stay in place and outlive
    // each import that may ask. The destructor removes the function again.
    DirTreeAnswers()
    {
        QuillData::setDirTreeQuestion([this](DirTreeOptions &options, QWidget *) {
            // Recorded before the accept check, so a cancelled question counts as asked too. The
            // tests use the list's size as the number of questions.
            presetColumns.append(options.columnValue);
            if (!accept)
                return false;
            // The proposed column value is copied first because the next assignment replaces the
            // whole options object, including that value.
            const QString preset = options.columnValue;
            options = answer;
            if (keepPresetColumn)
                options.columnValue = preset;
            return true;
        });
    }
    ~DirTreeAnswers() { QuillData::setDirTreeQuestion(nullptr); }

    DirTreeOptions answer;
    bool accept = true;
    bool keepPresetColumn = false;
    QStringList presetColumns;
};

// A document with undo switched on and one empty theme, "Target", to import into. Tests can count
// undo steps from zero.
struct ImportDocument
{
    ImportDocument()
    {
        doc.setUndoRedoEnabled(true);
        target = doc.createTopChild(doc.root(), QStringLiteral("Target"), QString());
        // Creating the target may itself be recorded, so the history is emptied afterwards. What
        // the history holds later comes from the import alone.
        doc.undoRedo()->clear();
    }
    ~ImportDocument() { doc.clearAll(); }

    QuillData doc{nullptr, nullptr, nullptr};
    QuillItem *target = nullptr;
};

// Resizing gives a file its exact length without having to supply contents. A failure ends the
// whole program through qFatal, so no test goes on with an incomplete folder. The parent folder
// must already exist, since opening a file does not create it.
void writeFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        qFatal("cannot write %s", qPrintable(path));
}

// A folder with files of known sizes, a dotted folder and two plain ones:
//   top/ a.txt (0), big.bin (1234567), docs/ d.txt (5), photos.2020/ p.jpg (3), zeta/
struct FolderFixture
{
    FolderFixture()
    {
        QDir dir(temp.path());
        dir.mkpath(QStringLiteral("top/docs"));
        dir.mkpath(QStringLiteral("top/photos.2020"));
        dir.mkpath(QStringLiteral("top/zeta"));
        top = temp.filePath(QStringLiteral("top"));
        writeFile(top + QStringLiteral("/a.txt"), 0);
        writeFile(top + QStringLiteral("/big.bin"), 1234567);
        writeFile(top + QStringLiteral("/docs/d.txt"), 5);
        writeFile(top + QStringLiteral("/photos.2020/p.jpg"), 3);
    }

    // Sorting by name fixes the order in which entries are read, which the tests rely on when they
    // compare whole texts and shapes.
    QDir folder() const
    {
        QDir dir(top);
        dir.setSorting(QDir::Name);
        return dir;
    }

    // Builds the row expected for one entry: date, size or <DIR>, name and, if given, the added
    // column, separated by tabs and closed by a line feed. The date is read from the disk at the
    // moment of the call, so the entry must not change between import and comparison.
    QString line(const QString &relative, const QString &sizeOrDir, const QString &extra = QString()) const
    {
        const QFileInfo info(top + QLatin1Char('/') + relative);
        QString text = QLocale().toString(info.lastModified().date(), QLocale::ShortFormat) + QLatin1Char('\t')
                       + sizeOrDir + QLatin1Char('\t') + info.fileName();
        // A null string means no added column and therefore no third tab. An empty but non-null
        // string would still produce an empty last cell.
        if (!extra.isNull())
            text += QLatin1Char('\t') + extra;
        return text + QLatin1Char('\n');
    }

    // The folder and its contents are deleted together with this member, so paths built from top
    // are valid only while the fixture lives.
    QTemporaryDir temp;
    QString top;
};

// A DIR listing as the Russian DOS wrote it, with the switch for subfolders.
QString russianListing()
{
    // The dates differ from line to line so that a test can tell which line a theme's date came
    // from: 4 November belongs to the subfolder entry, 5 November to the file beside it.
    return QString::fromUtf8(" Том в устройстве C имеет метку SYSTEM\r\n"
                             " Серийный номер тома: 1234-ABCD\r\n"
                             "\r\n"
                             " Содержимое папки C:\\Работа\r\n"
                             "\r\n"
                             "03.11.2020  10:00    <DIR>          .\r\n"
                             "03.11.2020  10:00    <DIR>          ..\r\n"
                             "04.11.2020  10:00    <DIR>          Заметки\r\n"
                             "05.11.2020  11:00             1 234 файл.txt\r\n"
                             "               1 файлов          1 234 байт\r\n"
                             "\r\n"
                             " Содержимое папки C:\\Работа\\Заметки\r\n"
                             "\r\n"
                             "06.11.2020  12:00                 7 список.txt\r\n");
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row with a fresh document.
class TestDirImport : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so message boxes recorded earlier do not
    // disturb tests that count them.
    void init() { QmrTest::env().clearRecords(); }

    void listingFileInIbm866();
    void listingCases_data();
    void listingCases();
    void listingDates_data();
    void listingDates();
    void listingIsOneUndoStep();
    void listingPositions_data();
    void listingPositions();
    void listingGoesIntoTheOtherTheme();

    void folderTree_data();
    void folderTree();
    void folderTreeAppendsToExistingThemes();
    void folderTreeAppendsOnlyToOrdinaryThemes_data();
    void folderTreeAppendsOnlyToOrdinaryThemes();
    void folderTreeIsOneUndoStep();
    void folderTreeNamesStayInTheirCells();
    void folderTreeSkipsSymbolicLinks();
    void folderTreeCancelledOrNoFolder();
    void folderTreeNeedsATheme();
};

// Takes the whole path from bytes on disk through the character set question to the finished
// themes, while the other listing tests hand a string directly to the parser.
void TestDirImport::listingFileInIbm866()
{
    LocaleScope locale(QLocale(QLocale::Russian, QLocale::Russia));
    QTextCodec *codec = QTextCodec::codecForName("IBM866");
    QVERIFY(codec);
    const QString path = DataFileTest::writeBytes(QStringLiteral("dir.txt"), codec->fromUnicode(russianListing()));
    DataFileTest::CodecAnswers answers;
    // Just one answer is queued. The first load uses it up, so the second load at the end finds
    // none, and that stands for cancelling.
    answers.answers.enqueue(QStringLiteral("IBM866"));
    DataFileTest::Document doc;
    QuillItem *into = doc->createTopChild(doc->root(), QStringLiteral("Into"), QString());
    QCOMPARE(doc->loadData(path, into, LoadDirListing, nullptr, nullptr, false), int(LoadedOldFormat));
    QCOMPARE(answers.asked, QStringList{path + QStringLiteral("|IBM866")});
    QCOMPARE(shape(into), QString::fromUtf8("Работа(Заметки)"));
    QuillItem *work = childNamed(into, QString::fromUtf8("Работа"));
    QuillItem *notes = childNamed(work, QString::fromUtf8("Заметки"));
    QVERIFY(textOf(work).contains(QString::fromUtf8("05.11.2020  11:00             1 234 файл.txt\n")));
    QVERIFY(!textOf(work).contains(QLatin1Char('\r')));
    // Each line is stored with a line feed added. After the header come the blank line, the file
    // entry and the empty piece behind the last line break, which gives a leading line feed, the
    // entry with its own, and one more at the end.
    QCOMPARE(textOf(notes), QString::fromUtf8("\n06.11.2020  12:00                 7 список.txt\n\n"));
    QCOMPARE(doc->getDateCreation(notes), QDate(2020, 11, 4));
    // The parent folder takes the date of its subfolder entry, 4 November, although a file line
    // with 5 November follows.
    QCOMPARE(doc->getDateModification(work), QDate(2020, 11, 4));
    // Lines before the first header belong to no folder yet, so they land in the theme that
    // receives the import.
    QVERIFY(textOf(into).contains(QString::fromUtf8("Серийный номер тома")));
    QVERIFY(!doc->isLoading());

    // Cancelling the character set reads nothing.
    DataFileTest::Document other;
    QCOMPARE(other->loadData(path, other->root(), LoadDirListing, nullptr, nullptr, false), int(LoadNothingRead));
    QCOMPARE(other->root()->childCount(), 0);
}

// In the expected column a theme is written as its name, then a colon and its text if it has any,
// then its children in brackets. Line feeds in texts appear as a visible backslash and n. The
// rootText column holds the text of the target theme, unescaped.
void TestDirImport::listingCases_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("rootText");
    // A text that ends in a line feed ends with an empty line, which is text too.
    QTest::newRow("a header finds the theme its entry made")
        << " Directory of C:\\A\n<DIR> B\nin A\n Directory of C:\\A\\B\nin B\n"
        << "A:in A\\n(B:in B\\n\\n)" << "";
    // The first colon is part of the name "C:", the second separates the name from the text.
    QTest::newRow("the drive root names its theme C:")
        << " Directory of C:\\\nfile\n" << "C::file\\n\\n" << "";
    // The <DIR> line becomes a theme and leaves no trace in the text, so "line one" and "line two"
    // end up directly below each other.
    QTest::newRow("without a header the root takes everything")
        << "line one\n   <DIR>   Sub\nline two" << "Sub" << "line one\nline two\n";
    QTest::newRow("an empty listing leaves a line feed") << "" << "" << "\n";
    QTest::newRow(". and .. are no folders") << "<DIR> .\n<DIR> ..\n<DIR> real\n" << "real" << "\n";
    QTest::newRow("CR and no-break spaces")
        << QString::fromUtf8("x\r\n<DIR>\u00a0\u00a0Named\r\n") << "Named" << "x\n\n";
    // "Two" is placed before "One" because a theme made for an unknown header goes to the front.
    // The empty piece after the last line feed goes to "Two", the folder read last, while "One"
    // stays without text.
    QTest::newRow("an unknown header makes a first child of the root")
        << " Directory of D:\\One\n Directory of D:\\Two\n" << "Two:\\n,One" << "";
    // The entry and the later header must both arrive at the escaped name. If only one of them
    // escaped it, the text would go to a second theme instead of the one the entry made.
    QTest::newRow("system theme names are escaped")
        << " Directory of C:\\__settings\n<DIR> __reminder\n Directory of C:\\__settings\\__reminder\ntext\n"
        << "~__settings(~__reminder:text\\n\\n)" << "";
    QTest::newRow("a tab in a name becomes a blank") << "<DIR> tab\there\n" << "tab here" << "\n";
}

// Writes the result as one line in the notation of the data table. It descends two levels below
// the target, which is as deep as the listings in the table go.
void TestDirImport::listingCases()
{
    QFETCH(QString, listing);
    QFETCH(QString, expected);
    QFETCH(QString, rootText);
    ImportDocument d;
    QVERIFY(d.doc.parseDirListing(listing, d.target, nullptr, QDateTime::currentDateTime(), QString(), nullptr));
    QStringList parts;
    for (QuillItem *child = d.target->firstChild(); child; child = child->nextSibling()) {
        QString part = name(child);
        if (!textOf(child).isEmpty())
            part += QLatin1Char(':') + escaped(textOf(child));
        QStringList inner;
        for (QuillItem *grandchild = child->firstChild(); grandchild; grandchild = grandchild->nextSibling())
            inner.append(name(grandchild)
                         + (textOf(grandchild).isEmpty() ? QString() : QLatin1Char(':') + escaped(textOf(grandchild))));
        if (!inner.isEmpty())
            part += QLatin1Char('(') + inner.join(QLatin1Char(',')) + QLatin1Char(')');
        parts.append(part);
    }
    QCOMPARE(parts.join(QLatin1Char(',')), expected);
    QCOMPARE(textOf(d.target), rootText);
    QCOMPARE(checkConsistency(&d.doc), QString());
}

// Rows with a readable date expect that date. The others expect 3 February 2001, the file time
// passed by the test. Two-digit years go to different centuries: 20 gives 2020 and 95 gives 1995.
void TestDirImport::listingDates_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QDate>("expected");
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("day.month.year") << russian << "03.11.2020  10:00    <DIR>          Work" << QDate(2020, 11, 3);
    QTest::newRow("two-digit year of this century")
        << german << "03.11.20  10:00    <DIR>          Work" << QDate(2020, 11, 3);
    QTest::newRow("two-digit year of DOS times") << german << "03.11.95  10:00  <DIR>  Work" << QDate(1995, 11, 3);
    QTest::newRow("no date gives the file's") << russian << "<DIR>          Work" << QDate(2001, 2, 3);
    // Month/day/year with slashes does not fit the Russian format, so the line's date is dropped
    // rather than read with day and month exchanged.
    QTest::newRow("another format gives the file's")
        << russian << "11/03/2020  10:00 AM    <DIR>          Work" << QDate(2001, 2, 3);
}

void TestDirImport::listingDates()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, line);
    QFETCH(QDate, expected);
    LocaleScope scope(locale);
    ImportDocument d;
    // No listing line carries this date, so finding it in a theme proves that the fallback was
    // used.
    const QDateTime fileTime(QDate(2001, 2, 3), QTime(4, 5));
    d.doc.parseDirListing(line, d.target, nullptr, fileTime, QString(), nullptr);
    QuillItem *work = childNamed(d.target, QStringLiteral("Work"));
    QVERIFY(work);
    QCOMPARE(d.doc.getDateCreation(work), expected);
    // The date of the <DIR> line serves twice: as creation date of the new theme and as
    // modification date of the theme that holds it.
    QCOMPARE(d.doc.getDateModification(d.target), expected);
}

void TestDirImport::listingIsOneUndoStep()
{
    ImportDocument d;
    QSignalSpy changed(&d.doc, &QuillData::dataChanged);
    const QString listing = QStringLiteral(" Directory of C:\\A\n<DIR> B\nin A\n Directory of C:\\A\\B\nin B\n");
    const QString problem = undoRoundTrip(d.doc, [&] {
        d.doc.parseDirListing(listing, d.target, nullptr, QDateTime::currentDateTime(), QString(), nullptr);
        // Counted inside the lambda, directly after the import, so signals sent by later undo work
        // do not add to it. The import makes several changes here but reports them with a single
        // signal.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!d.doc.isLoading());
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestDirImport::listingPositions_data()
{
    QTest::addColumn<bool>("withSettings");
    QTest::addColumn<int>("goToEnd");
    QTest::newRow("no settings") << false << 0;
    QTest::newRow("go to end off") << true << 0;
    QTest::newRow("go to end on") << true << 1;
}

// The stored cursor position is the text's length when the setting is on and 0 otherwise, also
// without any settings. "some text" plus its added line feed gives 10 for theme A. The target
// stays at 0 either way, since the header comes first and leaves it no text.
void TestDirImport::listingPositions()
{
    QFETCH(bool, withSettings);
    QFETCH(int, goToEnd);
    // Declared before the document, which receives its address, so that it is destroyed after it.
    Settings settings;
    settings.setIValue(sidDescriptionGoToEnd, goToEnd);
    QuillData doc(nullptr, nullptr, withSettings ? &settings : nullptr);
    QuillItem *target = doc.createTopChild(doc.root(), QStringLiteral("T"), QString());
    doc.parseDirListing(QStringLiteral(" Directory of C:\\A\nsome text"), target, nullptr,
                        QDateTime::currentDateTime(), QString(), nullptr);
    QuillItem *a = childNamed(target, QStringLiteral("A"));
    QCOMPARE(textOf(a), QStringLiteral("some text\n"));
    for (QuillItem *theme : {target, a})
        QCOMPARE(doc.getDescriptionPosition(theme), goToEnd ? textOf(theme).size() : 0);
    doc.clearAll();
}

// A theme passed as last argument receives the import instead of the target, which must stay
// without children.
void TestDirImport::listingGoesIntoTheOtherTheme()
{
    ImportDocument d;
    QuillItem *other = d.doc.createTopChild(d.doc.root(), QStringLiteral("Other"), QString());
    d.doc.parseDirListing(QStringLiteral("<DIR> Sub"), d.target, nullptr, QDateTime::currentDateTime(), QString(),
                          other);
    QCOMPARE(shape(other), QStringLiteral("Sub"));
    QCOMPARE(d.target->childCount(), 0);
}

void TestDirImport::folderTree_data()
{
    QTest::addColumn<bool>("dotted");
    QTest::addColumn<bool>("addColumn");
    QTest::addColumn<QString>("expectedShape");
    // A dotted folder treated as a file still becomes a theme. It additionally gets a <DIR> row in
    // its parent's text. The setting also changes the order of the themes.
    QTest::newRow("dotted folders as files") << true << false << "zeta,docs,photos.2020";
    QTest::newRow("dotted folders as folders") << false << false << "docs,photos.2020,zeta";
    QTest::newRow("with an added column") << true << true << "zeta,docs,photos.2020";
}

void TestDirImport::folderTree()
{
    QFETCH(bool, dotted);
    QFETCH(bool, addColumn);
    QFETCH(QString, expectedShape);
    FolderFixture fixture;
    ImportDocument d;
    DirTreeAnswers answers;
    answers.answer.dottedFoldersAsFiles = dotted;
    answers.answer.addColumn = addColumn;
    answers.answer.columnValue = QStringLiteral("disk 7");
    // The import sets the bar's range itself: the maximum is expected to be 1000 whatever the
    // folder holds.
    QProgressBar bar;
    d.doc.insertDirTree(fixture.folder(), &bar, d.target);
    // The question comes once for the whole tree, not again for subfolders, and proposes the name
    // of the imported folder as column value.
    QCOMPARE(answers.presetColumns, QStringList{QStringLiteral("top")});
    QCOMPARE(bar.maximum(), 1000);
    QCOMPARE(shape(d.target), expectedShape);
    const QString extra = addColumn ? QStringLiteral("disk 7") : QString();
    QString expectedText = fixture.line(QStringLiteral("a.txt"), QStringLiteral("0"), extra)
                           + fixture.line(QStringLiteral("big.bin"), QStringLiteral("1 234 567"), extra);
    // The row of the dotted folder stands before the file rows, although "photos.2020" sorts after
    // "a.txt" and "big.bin".
    if (dotted)
        expectedText.prepend(fixture.line(QStringLiteral("photos.2020"), QStringLiteral("<DIR>"), extra));
    QCOMPARE(textOf(d.target), expectedText);
    QuillItem *docs = childNamed(d.target, QStringLiteral("docs"));
    QCOMPARE(textOf(docs), fixture.line(QStringLiteral("docs/d.txt"), QStringLiteral("5"), extra));
    QCOMPARE(d.doc.getThemeType(docs), int(TextTable));
    QCOMPARE(d.doc.getThemeType(childNamed(d.target, QStringLiteral("zeta"))), int(TextTable));
    // An empty folder still gives a theme of table type, only without rows.
    QCOMPARE(textOf(childNamed(d.target, QStringLiteral("zeta"))), QString());
    QCOMPARE(textOf(childNamed(d.target, QStringLiteral("photos.2020"))),
             fixture.line(QStringLiteral("photos.2020/p.jpg"), QStringLiteral("3"), extra));
    const QFileInfo docsInfo(fixture.top + QStringLiteral("/docs"));
    // Themes take the modification date of their folder on disk, and that includes the target,
    // which stands for the imported folder itself.
    QCOMPARE(d.doc.getDateModification(docs), docsInfo.lastModified().date());
    QCOMPARE(d.doc.getDateModification(d.target), QFileInfo(fixture.top).lastModified().date());
    QCOMPARE(checkConsistency(&d.doc), QString());
}

// With append on, a folder whose name matches an existing child adds its rows there. That theme
// keeps its identity, type and creation date. With append off, a second theme of the same name
// appears.
void TestDirImport::folderTreeAppendsToExistingThemes()
{
    FolderFixture fixture;
    ImportDocument d;
    QuillItem *docs = d.doc.createTopChild(d.target, QStringLiteral("docs"), QStringLiteral("old line"));
    // Plain text differs from the table type given to new themes, so the later check shows that
    // appending leaves the type alone.
    d.doc.setThemeType(docs, TextPlain);
    const QDate created(2001, 2, 3);
    d.doc.setDateCreation(docs, created);
    DirTreeAnswers answers;
    answers.answer.append = true;
    d.doc.insertDirTree(fixture.folder(), nullptr, d.target);
    QCOMPARE(childNamed(d.target, QStringLiteral("docs")), docs);
    // The old text has no line feed at its end. One is inserted, since otherwise the first row
    // would run on from "old line".
    QCOMPARE(textOf(docs), QStringLiteral("old line\n") + fixture.line(QStringLiteral("docs/d.txt"), QStringLiteral("5")));
    QCOMPARE(d.doc.getThemeType(docs), int(TextPlain));
    QCOMPARE(d.doc.getDateCreation(docs), created);

    // New themes: a second docs beside the first.
    answers.answer.append = false;
    d.doc.insertDirTree(fixture.folder(), nullptr, d.target);
    int docsCount = 0;
    for (QuillItem *child = d.target->firstChild(); child; child = child->nextSibling())
        docsCount += name(child) == QLatin1String("docs") ? 1 : 0;
    QCOMPARE(docsCount, 2);
}

void TestDirImport::folderTreeAppendsOnlyToOrdinaryThemes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link") << "link";
    QTest::newRow("the Trash") << "trash";
    QTest::newRow("a closed encrypted branch") << "closed";
}

// Some themes must not receive appended rows even if their name matches: a link, the Trash and a
// closed encrypted branch. Each must come through unchanged, and the rows go to a new theme beside
// it.
void TestDirImport::folderTreeAppendsOnlyToOrdinaryThemes()
{
    QFETCH(QString, kind);
    FolderFixture fixture;
    ImportDocument d;
    QuillItem *mark = d.doc.createTopChild(d.doc.root(), QStringLiteral("Mark"), QStringLiteral("mark text"));
    const QString closedText = QLatin1String(codedMarker) + QStringLiteral("\n0A3AEA4140A9BA94\n<!--END-->");
    QuillItem *docs = d.doc.createTopChild(d.target, QStringLiteral("docs"), QString());
    if (kind == QLatin1String("link")) {
        // The same number with opposite signs ties the two together: the mark gets 4 and docs, as
        // the link to it, gets -4.
        registerAs(d.doc, mark, 4);
        registerAs(d.doc, docs, -4);
    } else if (kind == QLatin1String("trash")) {
        docs->setTrash(true);
    } else {
        docs->setCoded(true);
        docs->setTextUR(QuillItem::colText, closedText);
    }
    // Read through findMark so that, for a link, the text of the theme it points to is watched.
    // Writing through the link would otherwise go unnoticed.
    const QString before = textOf(d.doc.findMark(docs));
    DirTreeAnswers answers;
    answers.answer.append = true;
    d.doc.insertDirTree(fixture.folder(), nullptr, d.target);
    QCOMPARE(docs->childCount(), 0);
    QCOMPARE(textOf(d.doc.findMark(docs)), before);
    QCOMPARE(textOf(mark), QStringLiteral("mark text"));
    // The listing goes to a new theme of the folder's name.
    QuillItem *made = nullptr;
    for (QuillItem *child = d.target->firstChild(); child; child = child->nextSibling()) {
        // Both themes are called "docs", so the name alone is not enough and the original has to
        // be excluded by pointer.
        if (child != docs && name(child) == QLatin1String("docs"))
            made = child;
    }
    QVERIFY(made);
    QCOMPARE(textOf(made), fixture.line(QStringLiteral("docs/d.txt"), QStringLiteral("5")));
    QCOMPARE(checkConsistency(&d.doc), QString());
}

void TestDirImport::folderTreeIsOneUndoStep()
{
    FolderFixture fixture;
    ImportDocument d;
    // Has to live until the round trip is over, because its destructor takes the answering
    // function away.
    DirTreeAnswers answers;
    const QString problem = undoRoundTrip(d.doc, [&] { d.doc.insertDirTree(fixture.folder(), nullptr, d.target); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Tabs separate cells and line feeds separate rows, so either one inside a file name, folder name
// or column value would break the table. They are expected to become blanks. The test needs a file
// system that accepts such names, which Windows does not.
void TestDirImport::folderTreeNamesStayInTheirCells()
{
    QTemporaryDir temp;
    QDir dir(temp.path());
    QVERIFY(dir.mkpath(QStringLiteral("top/tab\tdir")));
    QVERIFY(dir.mkpath(QStringLiteral("top/__settings")));
    QVERIFY(dir.mkpath(QStringLiteral("top/line\nbreak.d")));
    writeFile(temp.filePath(QStringLiteral("top/new\nline\tfile")), 1);
    ImportDocument d;
    DirTreeAnswers answers;
    answers.answer.addColumn = true;
    answers.answer.columnValue = QStringLiteral("col\tum\nn");
    QDir top(temp.filePath(QStringLiteral("top")));
    top.setSorting(QDir::Name);
    d.doc.insertDirTree(top, nullptr, d.target);
    QStringList names = childNames(d.target);
    // The order of the themes is not the subject here, and sorting makes the comparison
    // independent of it. The tilde sorts after the letters, so the escaped name comes last.
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("line break.d"), QStringLiteral("tab dir"), QStringLiteral("~__settings")}));
    const QStringList rows = textOf(d.target).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One row is for the file and one for "line break.d", whose dot makes it count as a file as
    // well. The two folders without a dot give themes but no rows.
    QCOMPARE(rows.size(), 2);
    for (const QString &row : rows)
        QCOMPARE(row.count(QLatin1Char('\t')), 3);
    QVERIFY(textOf(d.target).contains(QStringLiteral("\tnew line file\tcol um n\n")));
    QVERIFY(textOf(d.target).contains(QStringLiteral("\tline break.d\tcol um n\n")));

    // Written and read back, the records stay as they were.
    const QByteArray bytes = DataFileTest::savedBytes(d.doc);
    DataFileTest::Document back;
    QCOMPARE(DataFileTest::loadBytes(*back, bytes), int(Loaded));
    QCOMPARE(DataFileTest::outline(back->root()), DataFileTest::outline(d.doc.root()));
}

void TestDirImport::folderTreeSkipsSymbolicLinks()
{
    FolderFixture fixture;
    // This link leads from docs back up to its own ancestor. An import that followed it would
    // descend through top and docs again and again.
    QVERIFY(QFile::link(fixture.top, fixture.top + QStringLiteral("/docs/loop")));
    QVERIFY(QFile::link(fixture.top + QStringLiteral("/a.txt"), fixture.top + QStringLiteral("/link.txt")));
    ImportDocument d;
    DirTreeAnswers answers;
    d.doc.insertDirTree(fixture.folder(), nullptr, d.target);
    QuillItem *docs = childNamed(d.target, QStringLiteral("docs"));
    QCOMPARE(docs->childCount(), 0);
    QVERIFY(!textOf(docs).contains(QLatin1String("loop")));
    QVERIFY(!textOf(d.target).contains(QLatin1String("link.txt")));
}

// Three imports that must do nothing: one cancelled by the user, one of a folder that does not
// exist and one without a theme. The document, the undo history and the list of message boxes all
// have to stay as they were.
void TestDirImport::folderTreeCancelledOrNoFolder()
{
    FolderFixture fixture;
    ImportDocument d;
    DirTreeAnswers answers;
    answers.accept = false;
    const QString before = dumpTree(&d.doc);
    d.doc.insertDirTree(fixture.folder(), nullptr, d.target);
    QCOMPARE(answers.presetColumns.size(), 1);
    // Accepting again makes sure that the next two calls are stopped by their arguments and not by
    // a refused question. The count staying at 1 shows that neither of them asked.
    answers.accept = true;
    d.doc.insertDirTree(QDir(fixture.top + QStringLiteral("/missing")), nullptr, d.target);
    d.doc.insertDirTree(fixture.folder(), nullptr, nullptr);
    QCOMPARE(answers.presetColumns.size(), 1);
    QCOMPARE(dumpTree(&d.doc), before);
    QCOMPARE(d.doc.getUndoStepCount(), 0);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// Called directly without a theme, loadDIRTree reports the problem in one message box, whereas
// insertDirTree returns silently in the same situation.
void TestDirImport::folderTreeNeedsATheme()
{
    FolderFixture fixture;
    ImportDocument d;
    d.doc.loadDIRTree(fixture.folder(), nullptr, nullptr, DirTreeOptions());
    QCOMPARE(DataFileTest::boxesWith(QStringLiteral("A18025")), 1);
}

// The moc include below is required because the class with Q_OBJECT is defined in a source file
// and not in a header.
QMR_TEST_MAIN(TestDirImport)
#include "tst_dirimport.moc"
