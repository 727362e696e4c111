/*
 * Checks how the local settings are kept in a text file: what is written, what is read back, and
 * when an existing file must stay untouched. The entries live in one global store, which
 * setEntries() fills and startPortableRun() empties and loads again from disk.
 * LocalSettingsDataFile does the reading and writing and is registered with that store in init().
 * A typical test fills the store, saves, starts a new run and compares, so a value has to survive
 * the trip through the file. All tests use the same path, which is why it is emptied before and
 * after each one.
 */
#include "qmrtest.h"

#include "checksums.h"
#include "localsettingsdatafile.h"
#include "myregistry.h"
#include "quilldata.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using Entries = QMap<QString, QVariant>;

// The file that save() writes first and then renames over the real one. The name must match the
// one used by the code under test, or the checks for leftovers would look in the wrong place.
QString temporaryPath()
{
    return QFileInfo(localSettingsPath()).dir().filePath(QStringLiteral("~settings.qmr"));
}

// Returns true only if the file opened and took all the bytes.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, so a comparison with expected content fails instead
// of passing unnoticed.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A settings file as an editor would leave it, closed by the CRC line of its bytes (or a wrong one).
QByteArray withCrcLine(const QByteArray &body, bool rightCrc = true)
{
    // The checksum covers the body and this added line feed, but not the CRC line itself. A body
    // that already ends in a line feed therefore gets an empty line before the CRC line.
    const QByteArray withLf = body + '\n';
    // Flipping the lowest bit gives a value that is certain to differ from the right one.
    const quint32 crc = crc32(withLf.constData(), withLf.size()) ^ (rightCrc ? 0u : 1u);
    // The number is written as eight hex digits with leading zeros, so 0x1a2b becomes "00001a2b".
    // The line has no closing "-->" and no line feed after it.
    return withLf + "<!--|CRC=" + QByteArray::number(crc, 16).rightJustified(8, '0');
}

// The lines that a saved file starts with, in this order.
const QByteArray header = "<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--|TableHeaders=-->\n";

// The store at the start of a run in portable mode: it reads "settings.qmr" when there is one.
void startPortableRun()
{
    // The reset comes first so that nothing from memory survives. Whatever the store holds
    // afterwards was read from the file.
    resetSettingsStorage();
    presetSettingsStorage(StorageMode::Local);
}

// Puts the given entries into the store in memory. The file is not written until a test saves.
void setEntries(const Entries &entries)
{
    presetSettingsStorage(StorageMode::NoSettings);
    presetSettingsStorage(StorageMode::Local);
    // Choosing local mode can read an existing file, so the entries are removed before the new
    // ones are set.
    removeLocalEntries(QString());
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        setLocalEntry(it.key(), it.value());
}

void compareEntries(const Entries &actual, const Entries &expected)
{
    // QMap keeps its keys sorted, so the order of insertion does not matter, while a missing or
    // extra key fails here.
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant value = actual.value(it.key());
        // The type is compared separately because comparing two QVariants may convert: the number
        // 7 and the text "7" could count as equal.
        QCOMPARE(value.userType(), it.value().userType());
        QCOMPARE(value, it.value());
    }
}

// Collects the codes of the assert boxes shown so far, in the order they appeared. The code is the
// text between the first two single quotes, so "x 'A6060' y" gives A6060.
QStringList assertCodes()
{
    QStringList codes;
    for (const QmrTest::ShownBox &box : qAsConst(QmrTest::env().presenter.boxes)) {
        if (box.title == QLatin1String("Assert"))
            codes.append(box.text.section(QLatin1Char('\''), 1, 1));
    }
    return codes;
}

} // namespace

class TestLocalSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void valueReadsBack_data();
    void valueReadsBack();
    void fileLayout();
    void handEditedLines_data();
    void handEditedLines();
    void wrongCrcLineWarnsInSystemLogOnly();
    void fileWithoutFormatLineCountsAsRead();
    void unreadFileIsNeverOverwritten();
    void failedReplacementKeepsTheOldFile_data();
    void failedReplacementKeepsTheOldFile();
    void savedFileReplacesTheOldOne();
    void unwritableEntriesAreReported();

private:
    // Lives as long as the test object, so the pointer registered in init() stays valid until
    // cleanup() withdraws it.
    LocalSettingsDataFile m_file;
};

void TestLocalSettingsFile::init()
{
    QmrTest::env().clearRecords();
    QFile::remove(localSettingsPath());
    QFile::remove(temporaryPath());
    // One test puts a directory at the temporary path, which QFile::remove() does not delete.
    // Clearing up here as well as in cleanup() keeps leftovers of an aborted run out of the next
    // one.
    QDir(temporaryPath()).removeRecursively();
    setLocalSettingsFile(&m_file);
}

void TestLocalSettingsFile::cleanup()
{
    // Withdraws the file object from the store before the files are removed.
    setLocalSettingsFile(nullptr);
    QFile::remove(localSettingsPath());
    QFile::remove(temporaryPath());
    QDir(temporaryPath()).removeRecursively();
    QmrTest::env().resetSettings();
}

void TestLocalSettingsFile::valueReadsBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("true") << "Debug log" << QVariant(true);
    QTest::newRow("false") << "State/Visible" << QVariant(false);
    QTest::newRow("integer") << "FaceVersion" << QVariant(12);
    QTest::newRow("negative integer") << "State/Pos" << QVariant(-40);
    // 3000000000 is above the int limit of 2147483647. It has to come back as a 64-bit number,
    // while 12 above must come back as a plain int.
    QTest::newRow("integer beyond int") << "State/Time" << QVariant(Q_INT64_C(3000000000));
    QTest::newRow("text") << "Language" << QVariant(QStringLiteral("de"));
    // An empty text and no value at all, the last row, are different entries and must not turn
    // into each other.
    QTest::newRow("empty text") << "Defaults/Tree/Font" << QVariant(QString(""));
    QTest::newRow("text with double quotes") << "Find/Last" << QVariant(QStringLiteral("say \"hi\" \""));
    QTest::newRow("text that is one double quote") << "Find/Quote" << QVariant(QStringLiteral("\""));
    QTest::newRow("text with an equals sign") << "Find/Pair" << QVariant(QStringLiteral("a=b"));
    QTest::newRow("text with line feeds") << "Find/Lines" << QVariant(QStringLiteral("one\ntwo\n\nthree\n"));
    QTest::newRow("text with a CR") << "Find/Cr" << QVariant(QStringLiteral("one\r\ntwo\r"));
    // Line feeds are stored as references, so text that already looks like a reference must come
    // back as it was and not as the character it seems to name.
    QTest::newRow("text with a reference's form") << "Find/Ref" << QVariant(QStringLiteral("&#10; &#38; &&#; &#"));
    QTest::newRow("text with hash signs") << "Find/Hash" << QVariant(QStringLiteral("# ## #1;"));
    // Written as it stands, the second line of this text would look like the start of a new record
    // and the last one like the CRC line.
    QTest::newRow("text with a tag line after a line feed")
        << "Find/Tag" << QVariant(QStringLiteral("x\n<!--1-->y\n<!--|CRC=00000000"));
    QTest::newRow("text beyond Latin-1") << "Find/Word" << QVariant(QStringLiteral("\u65e5\u672c \U0001F600"));
    QTest::newRow("deep key") << "Shortcuts/Tree/Deep/Key" << QVariant(QStringLiteral("Ctrl+T,Alt+X"));
    QTest::newRow("no value") << "State/Empty" << QVariant();
}

void TestLocalSettingsFile::valueReadsBack()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);

    // A neighbour in the same group shows that a value keeps to its own line.
    const Entries entries{{key, value}, {key + QStringLiteral("Next"), 7}, {QStringLiteral("Top"), true}};
    setEntries(entries);
    QVERIFY(m_file.save());

    // Loads the store from disk again, so the comparison cannot be met by what was still in
    // memory.
    startPortableRun();
    compareEntries(localEntries(), entries);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);
    // A file written by save() must load without a box and without a warning about its checksum.
    QCOMPARE(QmrTest::env().services.syslog, QStringList());
}

void TestLocalSettingsFile::fileLayout()
{
    setEntries({{"FaceVersion", 3},
                {"Language", QStringLiteral("a \"b\"")},
                {"State/Name", QStringLiteral("x\ny")},
                {"State/Tree/Open", true},
                {"Zoo/Z", -1}});
    QVERIFY(m_file.save());

    // Root text first, then the groups; each new group theme is put in front of the
    // groups made before it. Every theme was made today: below the first level "|", the date of the parent.
    const QByteArray today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toLatin1();
    // State is made before Zoo and Zoo is put in front of it, so Zoo comes first. Inner double
    // quotes are written unchanged, while the line feed in "x\ny" becomes "&##10;" so that the
    // entry keeps to one line.
    const QByteArray body = header + "<!--0[" + today
                            + "]-->/\n"
                              "FaceVersion=3\n"
                              "Language=\"a \"b\"\"\n"
                              "\n"
                              "<!--1["
                            + today
                            + "]-->Zoo\n"
                              "Z=-1\n"
                              "\n"
                              "<!--1["
                            + today
                            + "]-->State\n"
                              "Name=\"x&##10;y\"\n"
                              "\n"
                              "<!--2[|]-->Tree\n"
                              "Open=TRUE\n";
    const QByteArray written = readFile(localSettingsPath());
    // Comparing line by line first makes a difference easy to find. The comparison of the raw
    // bytes below is the strict one.
    QCOMPARE(QString::fromUtf8(written).split(QLatin1Char('\n')),
             QString::fromUtf8(withCrcLine(body)).split(QLatin1Char('\n')));
    QCOMPARE(written, withCrcLine(body));
}

void TestLocalSettingsFile::handEditedLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Entries>("expected");

    QTest::newRow("TRUE a boolean, 12 an integer") << QByteArray("a=TRUE\nb=12\n") << Entries{{"a", true}, {"b", 12}};
    // Cut at the first equals sign, the line gives the key c and the quoted text a=b.
    QTest::newRow("quoted a=b split at the first equals sign")
        << QByteArray("c=\"a=b\"\n") << Entries{{"c", QStringLiteral("a=b")}};
    // Text without quotes is dropped, and so is "true" in small letters: the entry "e" is missing
    // from the result as well.
    QTest::newRow("unquoted abc gives nothing") << QByteArray("d=abc\ne=true\n") << Entries();
    QTest::newRow("empty value text an invalid value") << QByteArray("f=\n") << Entries{{"f", QVariant()}};
    QTest::newRow("lines without equals sign ignored") << QByteArray("junk\n\ng=1") << Entries{{"g", 1}};
    QTest::newRow("CRs of a Windows editor dropped")
        << QByteArray("h=\"x\"\r\ni=2\r\n") << Entries{{"h", QStringLiteral("x")}, {"i", 2}};
}

void TestLocalSettingsFile::handEditedLines()
{
    QFETCH(QByteArray, text);
    QFETCH(Entries, expected);

    // The root record here carries no date, and the reader has to accept that. The CRC is right,
    // so the system log must stay empty.
    QVERIFY(writeFile(localSettingsPath(), withCrcLine(header + "<!--0-->/\n" + text)));
    startPortableRun();
    compareEntries(localEntries(), expected);
    QCOMPARE(QmrTest::env().services.syslog, QStringList());
}

// A wrong checksum does not stop the reading. All values arrive, and the only trace is one warning
// in the system log, with no message box.
void TestLocalSettingsFile::wrongCrcLineWarnsInSystemLogOnly()
{
    QVERIFY(writeFile(localSettingsPath(), withCrcLine(header + "<!--0-->/\nx=1\n<!--1-->State\ny=\"z\"", false)));
    startPortableRun();

    compareEntries(localEntries(), {{"x", 1}, {"State/y", QStringLiteral("z")}});
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);
    const QStringList &log = QmrTest::env().services.syslog;
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.at(0).contains(QLatin1String("\tWarning\t")) && log.at(0).contains(QLatin1String("damaged")),
             qPrintable(log.at(0)));
    // Read is read: the session's settings go back to the file.
    QVERIFY(saveSettingsStorage());
}

// The file has neither header nor CRC line, yet its value is taken over. The next save writes it
// in the full format, starting with the header.
void TestLocalSettingsFile::fileWithoutFormatLineCountsAsRead()
{
    const QByteArray old = "<!--0-->/\nx=5\n";
    QVERIFY(writeFile(localSettingsPath(), old));
    startPortableRun();

    compareEntries(localEntries(), {{"x", 5}});
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);
    QVERIFY(saveSettingsStorage());
    QVERIFY(readFile(localSettingsPath()).startsWith(header));
}

// When a file exists but could not be read, saving is refused for the whole run. Otherwise the
// nearly empty store would replace settings that might still be recovered by hand.
void TestLocalSettingsFile::unreadFileIsNeverOverwritten()
{
    // A header without a root record: the reader gives up.
    const QByteArray broken = header + "x=1\n";
    QVERIFY(writeFile(localSettingsPath(), broken));
    QVERIFY(!m_file.load());

    startPortableRun();
    QVERIFY(localEntries().isEmpty());
    // Gives the run something to save, so the refusal below cannot come from a store without
    // changes.
    MyRegistry().setValue(QStringLiteral("Language"), QStringLiteral("de"));
    QVERIFY(!saveSettingsStorage());
    QCOMPARE(readFile(localSettingsPath()), broken);
    QVERIFY(!QFile::exists(temporaryPath()));
}

void TestLocalSettingsFile::failedReplacementKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("renameFails");

    QTest::newRow("the rename fails") << true;
    QTest::newRow("the temporary file cannot be written") << false;
}

void TestLocalSettingsFile::failedReplacementKeepsTheOldFile()
{
    QFETCH(bool, renameFails);

    const QByteArray old = withCrcLine(header + "<!--0-->/\nx=1\n");
    QVERIFY(writeFile(localSettingsPath(), old));
    int renames = 0;
    // Stands in for the step that moves the temporary file over the old one. It counts its calls
    // and can be told to fail.
    LocalSettingsDataFile file([&renames, renameFails](const QString &written, const QString &target) {
        ++renames;
        return !renameFails && QFile::rename(written, target);
    });
    // A directory at the temporary path makes it impossible to open a file of that name for
    // writing.
    if (!renameFails)
        QVERIFY(QDir().mkpath(temporaryPath()));
    setEntries({{"x", 2}});

    QVERIFY(!file.save());
    QCOMPARE(readFile(localSettingsPath()), old);
    // A failed rename is tried once and not repeated. When the temporary file could not be
    // written, the rename must not be tried at all.
    QCOMPARE(renames, renameFails ? 1 : 0);
    // After a failed rename the new content is still in the temporary file, so neither the old nor
    // the new settings are lost.
    if (renameFails)
        QVERIFY(readFile(temporaryPath()).contains("x=2\n"));
}

// The normal case over two runs: the first reads x=1 and saves x=2, and the second has to find 2.
// The temporary file is gone because it became the settings file.
void TestLocalSettingsFile::savedFileReplacesTheOldOne()
{
    QVERIFY(writeFile(localSettingsPath(), withCrcLine(header + "<!--0-->/\nx=1\n")));
    startPortableRun();
    compareEntries(localEntries(), {{"x", 1}});
    MyRegistry().setValue(QStringLiteral("x"), 2);

    QVERIFY(saveSettingsStorage());
    QVERIFY(!QFile::exists(temporaryPath()));
    startPortableRun();
    compareEntries(localEntries(), {{"x", 2}});
}

void TestLocalSettingsFile::unwritableEntriesAreReported()
{
    // The key "/" and the floating-point value 1.5 cannot be written. Each is reported by an
    // assert and left out, while save() still succeeds and Size reaches the file.
    setEntries({{"/", 1}, {"Ratio", 1.5}, {"Size", 4}});
    QVERIFY(m_file.save());
    QCOMPARE(assertCodes(), QStringList({"A6060", "A6061"}));

    QmrTest::env().clearRecords();
    startPortableRun();
    compareEntries(localEntries(), {{"Size", 4}});

    QmrTest::env().clearRecords();
    QuillData document(nullptr, nullptr, nullptr);
    // Without a theme to hold the entry, nothing can be saved, and this too is reported by an
    // assert.
    LocalSettingsDataFile::saveLocalEntry(document, nullptr, QStringLiteral("x"), 1);
    QCOMPARE(assertCodes(), QStringList({"A6059"}));
}

QMR_TEST_MAIN(TestLocalSettingsFile)
#include "tst_localsettingsfile.moc"
