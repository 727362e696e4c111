/*
 * Checks how words are looked up in dictionary files, how the editor marks a misspelt word while
 * typing, and how the separate spelling window marks a whole text. Tests write small word lists
 * and alphabets into the dictionary folder, choose them in the combo and then type, move the
 * cursor or ask about a word directly. Marks are read from the editor's extra selections and
 * compared with the document's own formats, since a mark must not become part of the text. The
 * files stay on disk between tests and words that were read are kept in memory, so tests use
 * dictionary names of their own where the content matters.
 */
#include "qmrtest.h"

#include "editortesthelpers.h"
#include "mycombobox.h"
#include "spelldialog.h"
#include "spelldictionaries.h"
#include "texteditwrapper.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>

using EditorTest::RichFixture;
using EditorTest::writeFile;

// The test data carries WordCheck values through QVariant, for addColumn and QFETCH, and that
// needs the type declared as a metatype. The macro has to stand at global scope, outside the
// namespace below.
Q_DECLARE_METATYPE(WordCheck)

namespace {

// The dictionary folder beside the executable of the test.
QString dictionaryFolder()
{
    const QString folder = applicationFolder() + "/dic";
    QDir().mkpath(folder);
    return folder;
}

// "name.spell=bytes" and "name.ab=bytes" entries, written into the dictionary folder.
void writeDictionaries(const QStringList &files)
{
    for (const QString &entry : files) {
        // Only the first "=" separates name and content, so the content may hold further ones. It
        // is written as UTF-8, which the Cyrillic lists and alphabets depend on.
        const int split = entry.indexOf('=');
        writeFile(dictionaryFolder() + "/" + entry.left(split), entry.mid(split + 1).toUtf8());
    }
}

// The rich page of an editor stack, with live spelling on and the dictionary chosen.
struct SpellFixture : RichFixture
{
    // Spelling is switched on before the dictionary is chosen, because the combo is disabled while
    // spelling is off. The action is a switch: triggering "RichSpell" once more on this fixture
    // turns spelling off again.
    explicit SpellFixture(const QString &dictionary)
    {
        editor->setObjectName("MainRichTextEdit");
        showText(QString());
        trigger("RichSpell");
        editor->dictionaryCombo()->setCurrentTextExt(dictionary);
        editor->setFocus();
    }

    // Extra selections can mark other things too, so only those with a wave underline count. They
    // are painted over the text and are not stored in the document.
    QList<QTextEdit::ExtraSelection> waves() const
    {
        QList<QTextEdit::ExtraSelection> found;
        for (const QTextEdit::ExtraSelection &mark : editor->extraSelections()) {
            if (mark.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                found << mark;
        }
        return found;
    }

    // Whether any character of the document itself carries a wave underline.
    bool documentHasWave() const
    {
        // Looks at the formats stored in the document, where extra selections do not appear. A hit
        // therefore means that a wave has become part of the text.
        for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().underlineStyle() == QTextCharFormat::WaveUnderline)
                    return true;
            }
        }
        return false;
    }
};

} // namespace

class TestSpelling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void wordRules_data();
    void wordRules();
    void namesInEitherOrderShareTheirWords();
    void onlyDictionaryFilesAreRead();
    void dictionaryFoldersAndNames();
    void wordAtTheCursor_data();
    void wordAtTheCursor();
    void nextWordPosition_data();
    void nextWordPosition();
    void liveMarkIsNoEdit();
    void undoKeySkipsOneCheck();
    void usersOwnWaveStays();
    void switchingOffTakesTheMarkAway();
    void spellingWindow();
    void comboKeepsItsTextWhenTheListChanges();
    void aMissingWordListIsReportedOncePerListing();
};

void TestSpelling::initTestCase()
{
    EditorTest::registerKeyActions();
    // The list is shared by the live tests. It holds the words they type correctly, such as "the"
    // and "pasted", and none of the ones meant to be marked, such as "cta" or "zz".
    writeDictionaries({"live.spell=the\ncat\nsat\non\nmat\npasted\n"});
}

void TestSpelling::init()
{
    QmrTest::env().clearRecords();
    // The clipboard belongs to the whole application and would otherwise carry content from one
    // test into the next.
    QGuiApplication::clipboard()->clear();
}

void TestSpelling::wordRules_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("word");
    QTest::addColumn<WordCheck>("expected");
    // r1 has no alphabet file, so no word is foreign to it: a word is either in the list or
    // unknown.
    const QStringList hello{"r1.spell=hello\nworld\n"};
    QTest::newRow("known word") << hello << "r1" << "hello" << WordCheck::Known;
    QTest::newRow("unknown word") << hello << "r1" << "helo" << WordCheck::Unknown;
    // The word from the text is lowered before the lookup, but the entries of the list are not.
    // "World" finds "world", while "Paris" becomes "paris" and misses the entry "Paris" in the
    // next row.
    QTest::newRow("capitals in the text match") << hello << "r1" << "World" << WordCheck::Known;
    QTest::newRow("an entry with capitals never matches")
        << QStringList{"r2.spell=Paris\n"} << "r2" << "Paris" << WordCheck::Unknown;
    // Lines are split at the line feed alone, so the entry is "hello" with a carriage return at
    // its end and does not equal "hello".
    QTest::newRow("a CRLF list knows no word")
        << QStringList{"r3.spell=hello\r\nworld\r\n"} << "r3" << "hello" << WordCheck::Unknown;
    QTest::newRow("no trailing line feed")
        << QStringList{"r4.spell=alpha\nbeta"} << "r4" << "beta" << WordCheck::Known;
    // The alphabet decides before the word list does: "hello" is in the list, but its letters are
    // not in the alphabet, so the word is foreign and not known.
    QTest::newRow("a Latin word against a Cyrillic alphabet is foreign")
        << QStringList{"r5.spell=hello\n", QString::fromUtf8("r5.ab=абвгдеёжзийклмнопрстуфхцчшщъыьэюя"
                                                             "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ")}
        << "r5" << "hello" << WordCheck::Foreign;
    // The alphabet is given in both cases because the capital letter of the word has to be found
    // in it as well. The list needs only the lower case form.
    QTest::newRow("a Cyrillic word in its own alphabet")
        << QStringList{QString::fromUtf8("r6.spell=мир\n"), QString::fromUtf8("r6.ab=мирМИР")} << "r6"
        << QString::fromUtf8("Мир") << WordCheck::Known;
    QTest::newRow("a one-letter word outside the alphabet")
        << QStringList{"r7.spell=x\n", "r7.ab=abc"} << "r7" << "x" << WordCheck::Foreign;
    QTest::newRow("a one-letter word of the alphabet")
        << QStringList{"r8.spell=a\n", "r8.ab=abc"} << "r8" << "a" << WordCheck::Known;
    // These two rows show the order of the checks. "cab" passes the alphabet and then finds no
    // list, so the answer is NoDictionary, while "xyz" fails at the alphabet and needs no list to
    // be foreign.
    QTest::newRow("letters without a word list, a word of them")
        << QStringList{"r9.ab=abc"} << "r9" << "cab" << WordCheck::NoDictionary;
    QTest::newRow("letters without a word list, a foreign word")
        << QStringList{"r10.ab=abc"} << "r10" << "xyz" << WordCheck::Foreign;
    // Names joined by commas act as one dictionary with the words of all of them, in either order.
    // A trailing comma adds nothing.
    const QStringList two{"r11.spell=one\n", "r12.spell=two\n"};
    QTest::newRow("several dictionaries") << two << "r11,r12" << "two" << WordCheck::Known;
    QTest::newRow("several dictionaries, the other order") << two << "r12,r11" << "one" << WordCheck::Known;
    QTest::newRow("a trailing comma") << two << "r11,r12," << "one" << WordCheck::Known;
    QTest::newRow("the empty entry") << hello << "" << "hello" << WordCheck::NoDictionary;
    QTest::newRow("a name without files") << hello << "nothing" << "hello" << WordCheck::NoDictionary;
}

void TestSpelling::wordRules()
{
    QFETCH(QStringList, files);
    QFETCH(QString, names);
    QFETCH(QString, word);
    QFETCH(WordCheck, expected);
    // The files are written before the dictionary is chosen, since a name whose list was missing
    // is not looked up again until the folders are listed anew.
    writeDictionaries(files);
    RichFixture f;
    f.trigger("RichSpell");
    f.editor->dictionaryCombo()->setCurrentTextExt(names);
    QCOMPARE(f.editor->checkWord(word), expected);
}

// The words of a combination are read once, whatever the order of its names.
void TestSpelling::namesInEitherOrderShareTheirWords()
{
    writeDictionaries({"c1.spell=first\n", "c2.spell=second\n"});
    // This call reads both files. They are then removed, so the lookup in the reversed order can
    // only succeed with words kept in memory under a key that ignores the order.
    QCOMPARE(checkWord("second", dictionaryWords({"c1", "c2"}), QString()), WordCheck::Known);
    QVERIFY(QFile::remove(dictionaryFolder() + "/c1.spell"));
    QVERIFY(QFile::remove(dictionaryFolder() + "/c2.spell"));
    QCOMPARE(checkWord("first", dictionaryWords({"c2", "c1"}), QString()), WordCheck::Known);
    // "c1" alone is a different combination from "c1" with "c2", so it is not served from memory.
    // Its file is gone, which gives an empty list and the only syslog entry of the test.
    QVERIFY(dictionaryWords({"c1"}).isEmpty());
    QCOMPARE(QmrTest::env().services.syslog.size(), 1);
    QVERIFY(QmrTest::env().services.syslog.first().contains("Cannot open <b>spell file</b>"));
}

// A name typed into the combo never reaches a file outside the dictionary folders.
void TestSpelling::onlyDictionaryFilesAreRead()
{
    // The files lie in the parent of the dictionary folder, so "../secret" would lead to an
    // existing file if the name were simply joined to the folder. The names have to be refused for
    // their form, not because nothing is there.
    writeFile(applicationFolder() + "/secret.spell", "secret\n");
    writeFile(applicationFolder() + "/secret.ab", "secret");
    for (const QString &name : {QString("../secret"), QString("..\\secret"), applicationFolder() + "/secret"}) {
        QVERIFY(!isSpellDictionaryName(name));
        QVERIFY(spellFilePath(name).isEmpty());
        // The reading functions are asked directly as well, since they must give nothing even when
        // the caller has not checked the name first.
        QVERIFY(dictionaryWords({name}).isEmpty());
        QVERIFY(dictionaryLetters({name}).isEmpty());
    }
    QVERIFY(!isSpellDictionaryName(".."));
    QVERIFY(!isSpellDictionaryName(""));
}

void TestSpelling::dictionaryFoldersAndNames()
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/dic";
    QDir().mkpath(dataFolder);
    writeFile(dataFolder + "/mine.spell", "mine\n");
    // "live" now exists in both folders with different words. It must still be listed once, and
    // its path must lead to the user's folder.
    writeFile(dataFolder + "/live.spell", "mine\n");
    writeFile(dictionaryFolder() + "/zeta.spell", "zeta\n");
    const QStringList folders = spellDictionaryFolders();
    QCOMPARE(folders.first(), QDir::cleanPath(dataFolder));
    QCOMPARE(folders.last(), QDir::cleanPath(dictionaryFolder()));
    const QStringList names = spellDictionaryNames();
    // The first name is the empty entry, which stands for no dictionary.
    QCOMPARE(names.first(), QString());
    QVERIFY(names.contains("mine"));
    QVERIFY(names.contains("zeta"));
    QCOMPARE(names.count("live"), 1);
    // The user's own folder comes first.
    QCOMPARE(spellFilePath("live"), QDir::cleanPath(dataFolder) + "/live.spell");
    // No zeta.ab was written here. The letters file is expected beside the word list of the same
    // name, whether or not it exists.
    QCOMPARE(lettersFilePath("zeta"), QDir::cleanPath(dictionaryFolder()) + "/zeta.ab");
    // The user's folder is searched first, so this file would hide the shared list with "the" and
    // "cat" from the live tests that run later.
    QVERIFY(QFile::remove(dataFolder + "/live.spell"));
}

void TestSpelling::wordAtTheCursor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("start");
    // The character before the cursor decides. At position 0 there is none, and the start comes
    // back as 1 with an empty word, unlike the -1 that follows a digit or a hyphen.
    QTest::newRow("cursor at the start") << "abc" << 0 << "" << 1;
    QTest::newRow("right after a word") << "xy abc" << 6 << "abc" << 3;
    // The word is taken whole, not just up to the cursor: position 5 lies between "b" and "c", yet
    // the result is "abcd" with its start at 3.
    QTest::newRow("inside a word") << "xy abcd" << 5 << "abcd" << 3;
    QTest::newRow("after digits") << "abc123" << 6 << "" << -1;
    QTest::newRow("after a hyphen") << "ab-" << 3 << "" << -1;
    QTest::newRow("a Cyrillic word") << QString::fromUtf8("слово") << 5 << QString::fromUtf8("слово") << 0;
    // An underscore is no letter here, so the word goes back only to position 2.
    QTest::newRow("the underscore ends a word") << "a_bc" << 4 << "bc" << 2;
}

void TestSpelling::wordAtTheCursor()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, word);
    QFETCH(int, start);
    RichFixture f;
    f.showText(text);
    f.select(cursor, cursor);
    int position = -1;
    QCOMPARE(f.editor->wordAt(&position), word);
    QCOMPARE(position, start);
}

void TestSpelling::nextWordPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("starts");
    // "ab" starts at 0, the comma and the space take 2 and 3, "cd" starts at 4, and after two more
    // spaces "ef" starts at 8.
    QTest::newRow("words and gaps") << "ab, cd  ef" << QList<int>{0, 4, 8};
    // The 0 is where the loop of the test begins, not a word that was found. The first call from
    // there skips the two spaces and gives 2.
    QTest::newRow("a gap first") << "  ab" << QList<int>{0, 2};
    QTest::newRow("digits are gaps") << "ab12cd" << QList<int>{0, 4};
    QTest::newRow("a last word of one letter") << "ab c" << QList<int>{0, 3};
    QTest::newRow("one word") << "abc" << QList<int>{0};
}

void TestSpelling::nextWordPosition()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, starts);
    RichFixture f;
    f.showText(text);
    QList<int> found;
    // Each result is the starting point of the next call, and a negative one ends the loop. The
    // calls therefore have to move forward through the text, or the loop would not end.
    for (int pos = 0; pos >= 0; pos = f.editor->nextWordPosition(pos))
        found << pos;
    QCOMPARE(found, starts);
}

// The live mark is drawn over the text: a paste from a menu between the mark
// and the next key is kept, and no wave underline reaches the stored text.
void TestSpelling::liveMarkIsNoEdit()
{
    SpellFixture f("live");
    // "the" is in the list and "cta" is not, so the single mark covers the last word only.
    QTest::keyClicks(f.editor, "the cta");
    QCOMPARE(f.editor->markedWord(), QString("cta"));
    QCOMPARE(f.waves().size(), 1);
    QCOMPARE(f.waves().first().cursor.selectedText(), QString("cta"));
    QVERIFY(!f.documentHasWave());
    QVERIFY(!f.editor->text().contains("wave", Qt::CaseInsensitive));

    EditorTest::setClipboard(" pasted");
    // The paste goes through the action, not through a key, so the mark on "cta" may still be
    // showing when the text changes. Removing that mark must not take the pasted text with it.
    f.trigger("Paste");
    QVERIFY(f.editor->toPlainText().endsWith("cta pasted"));
    QTest::keyClick(f.editor, Qt::Key_X);
    QCOMPARE(f.editor->toPlainText(), QString("the cta pastedx"));
    QVERIFY(!f.documentHasWave());
    const QString stored = f.editor->text();
    QVERIFY(stored.contains("the cta pastedx"));
    QVERIFY(!stored.contains("wave", Qt::CaseInsensitive));
    QVERIFY(!stored.contains("underline", Qt::CaseInsensitive));
    // "pasted" is in the list, but the extra letter makes it "pastedx", which is not. The mark has
    // moved there from "cta", as only the word at the cursor is marked live.
    QCOMPARE(f.editor->markedWord(), QString("pastedx"));
    QVERIFY(f.editor->isModified());
}

void TestSpelling::undoKeySkipsOneCheck()
{
    SpellFixture f("live");
    f.showText("zz");
    // Moving the cursor is enough to start a check, so "zz" is marked without any key.
    f.select(2, 2);
    QCOMPARE(f.editor->markedWord(), QString("zz"));
    QTest::keyClick(f.editor, Qt::Key_Q);
    QCOMPARE(f.editor->markedWord(), QString("zzq"));
    QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.editor->toPlainText(), QString("zz"));
    // The change the undo made is not checked.
    QCOMPARE(f.editor->markedWord(), QString());
    QVERIFY(f.waves().isEmpty());
    // The skip lasts for one check only. The next key is checked as usual, and "zzb" is marked.
    QTest::keyClick(f.editor, Qt::Key_B);
    QCOMPARE(f.editor->markedWord(), QString("zzb"));
}

// A wave underline the user gave a word is part of the text and stays.
void TestSpelling::usersOwnWaveStays()
{
    SpellFixture f("live");
    // "the" is a known word, so a wave found on it later can only be the one set here as a
    // character format.
    QTest::keyClicks(f.editor, "the");
    QTextCharFormat wave;
    wave.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    f.select(0, 3);
    f.editor->mergeCurrentCharFormat(wave);
    f.select(3, 3);
    QTest::keyClicks(f.editor, " zzz");
    QCOMPARE(f.editor->markedWord(), QString("zzz"));
    // Moving back into "the" makes the live check run on that word and take its mark off "zzz".
    // This is where a removal that cleared waves in the text would also clear the user's.
    f.select(2, 2);
    // A cursor of its own reads the format without moving the one in the editor, which would start
    // another check. At position 1 it reports the format of the "t" before it.
    QTextCursor first(f.editor->document());
    first.setPosition(1);
    QCOMPARE(first.charFormat().underlineStyle(), QTextCharFormat::WaveUnderline);
    QTest::keyClick(f.editor, Qt::Key_End);
    first.setPosition(1);
    QCOMPARE(first.charFormat().underlineStyle(), QTextCharFormat::WaveUnderline);
}

void TestSpelling::switchingOffTakesTheMarkAway()
{
    SpellFixture f("live");
    QVERIFY(f.editor->dictionaryCombo()->isEnabled());
    QTest::keyClicks(f.editor, "qq");
    QCOMPARE(f.waves().size(), 1);
    // The second trigger switches spelling off. The existing mark has to go at once, without
    // waiting for another key, and words typed afterwards get none.
    f.trigger("RichSpell");
    QVERIFY(f.waves().isEmpty());
    QVERIFY(!f.editor->dictionaryCombo()->isEnabled());
    QTest::keyClicks(f.editor, " ww");
    QVERIFY(f.waves().isEmpty());
    QVERIFY(!f.editor->isSpellActive());
}

void TestSpelling::spellingWindow()
{
    // The alphabet holds only Latin letters, in both cases, so the Cyrillic word is foreign while
    // "wrold" is merely unknown.
    writeDictionaries({"w1.spell=hello\nworld\nfine\n", "w1.ab=abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"});
    RichFixture f;
    f.showText(QString::fromUtf8("<p><b>hello</b> wrold <u>fine</u> привет</p>"));
    f.trigger("RichSpellAll");
    // The window is already visible when the trigger returns, so the command does not block and no
    // prepared answer is needed, unlike for a modal dialog.
    SpellDialog *dialog = f.editor->spellDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    CorrectedRichTextEdit *window = dialog->editor();
    QVERIFY(window->isSpellWindowMode());
    // The window's combo starts at its empty entry: nothing is marked yet.
    QCOMPARE(window->dictionaryCombo()->currentText(), QString());
    QVERIFY(window->extraSelections().isEmpty());
    // Without its character formatting.
    QVERIFY(!window->text().contains("<b>"));
    QVERIFY(!window->text().contains("<u>"));

    window->dictionaryCombo()->setCurrentTextExt("w1");
    // QComboBox sends textActivated only when the user makes a choice, not when code sets the
    // text. It is emitted here by hand, as the choice in the window is what starts the marking.
    emit window->dictionaryCombo()->textActivated("w1");
    QStringList unknown;
    QStringList foreign;
    // The window marks all words of its text at once, in two styles: a wave for unknown words and
    // a light grey foreground for foreign ones. "hello" and "fine" are known and get no mark.
    for (const QTextEdit::ExtraSelection &mark : window->extraSelections()) {
        if (mark.format.underlineStyle() == QTextCharFormat::WaveUnderline)
            unknown << mark.cursor.selectedText();
        else if (mark.format.foreground().color() == QColor(Qt::lightGray))
            foreign << mark.cursor.selectedText();
    }
    QCOMPARE(unknown, QStringList{"wrold"});
    QCOMPARE(foreign, QStringList{QString::fromUtf8("привет")});
    QVERIFY(!window->text().contains("wave", Qt::CaseInsensitive));
    QVERIFY(!window->text().contains("#d3d3d3", Qt::CaseInsensitive));
    // The cursor stands one character into the last marked word.
    QCOMPARE(window->textCursor().position(), window->toPlainText().indexOf(QString::fromUtf8("привет")) + 1);

    // A second opening refills the same window, with the dictionary chosen before.
    f.showText("<p>fine wrold hello wrold</p>");
    f.trigger("RichSpellAll");
    QCOMPARE(f.editor->spellDialog(), dialog);
    QCOMPARE(window->toPlainText(), QString("fine wrold hello wrold"));
    // Both occurrences of "wrold" are marked, although no dictionary was activated after the
    // refill.
    QCOMPARE(window->extraSelections().size(), 2);
    // The opening editor is left as it was.
    QVERIFY(f.editor->extraSelections().isEmpty());
    QVERIFY(!f.editor->isModified());
    dialog->hide();
}

void TestSpelling::comboKeepsItsTextWhenTheListChanges()
{
    RichFixture f;
    f.trigger("RichSpell");
    // The text is set while k1 has no files yet, so it names a dictionary that the list cannot
    // offer.
    f.editor->dictionaryCombo()->setCurrentTextExt("live,k1");
    writeDictionaries({"k1.spell=k\n"});
    // Showing a text lists the folders again, which brings k1 into the combo. Refilling a combo
    // can change its current text, so the combined names must survive it.
    f.showText("<p>again</p>");
    QVERIFY(f.editor->dictionaryCombo()->itemTexts.contains("k1"));
    QCOMPARE(f.editor->dictionaryCombo()->currentText(), QString("live,k1"));
    // "k" comes from k1 and "mat" from live, so both parts of the kept text are in use, including
    // the list that appeared after the names were entered.
    QCOMPARE(f.editor->checkWord("k"), WordCheck::Known);
    QCOMPARE(f.editor->checkWord("mat"), WordCheck::Known);
}

// Typing with a dictionary that has no word list reports it once, not at
// every key; once the folders are listed again, its word list is looked for anew.
void TestSpelling::aMissingWordListIsReportedOncePerListing()
{
    // m1 has an alphabet but no word list, and m2 has no files at all. Neither gives any words, so
    // spelling stays inactive although it is switched on.
    writeDictionaries({"m1.ab=abc"});
    SpellFixture f("m1,m2");
    QTest::keyClicks(f.editor, "ab ca");
    QTest::keyClick(f.editor, Qt::Key_Left);
    QVERIFY(!f.editor->isSpellActive());
    // The syslog is read anew at each call, so the same lambda gives the count before and after
    // the second listing.
    const auto reports = [] {
        return QmrTest::env().services.syslog.filter("Cannot open <b>spell file</b>");
    };
    // Five typed characters and a cursor move still leave one report for each of the two names.
    QCOMPARE(reports().size(), 2);
    QCOMPARE(reports().filter("m1.spell").size(), 1);
    QCOMPARE(reports().filter("'m2'").size(), 1);
    writeDictionaries({"m1.spell=ab\n"});
    // The new file goes unnoticed at first, because the failed lookup is remembered until
    // showText() below makes the editor list the folders again.
    QVERIFY(!f.editor->isSpellActive());
    f.showText(QString());
    QVERIFY(f.editor->isSpellActive());
    QTest::keyClicks(f.editor, "ab cab");
    // "cab" uses only letters of the alphabet of m1, so it is unknown and not foreign. "ab" is in
    // the new list.
    QCOMPARE(f.editor->markedWord(), QString("cab"));
    // The new listing adds one report for m2, whose list is still missing, and none for m1, so the
    // count goes from 2 to 3.
    QCOMPARE(reports().size(), 3);
    QCOMPARE(reports().filter("'m2'").size(), 2);
}

QMR_TEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
