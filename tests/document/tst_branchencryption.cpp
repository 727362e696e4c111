/*
 * Follows encrypted branches through a document's life: closing, opening, saving, copying,
 * pasting, nesting, changing the password and undoing. Closing replaces the themes of a branch by
 * one coded block and leaves placeholder children that keep the numbers of marks and links;
 * opening decodes the block, checks it, loads the themes and joins them to their partners again.
 * The tests put recognisable secrets into the texts and search files, messages and logs for them.
 * Passwords come from a queue in place of the dialog, so the number of questions can be checked as
 * well.
 */
#include "datafiletesthelpers.h"

#include "branchinstring.h"

#include "debuglog.h"
#include "myregistry.h"
#include "passworddialog.h"
#include "recordingreminder.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPair>
#include <QQueue>
#include <QTimer>

using namespace DataFileTest;

namespace {

// Distinctive strings placed in the names and texts of the fixture. A check that nothing leaked
// can only notice plaintext that contains one of them, so new private text in a test should use
// them.
const QStringList secrets{"SECRET-ROOT", "SECRET-INNER", "SECRET-DEEP", "SECRET-TAG", "SECRET-NAME"};

// Answers the password question from a queue (Cancel when it is empty) and
// records what was asked.
struct Passwords
{
    Passwords()
    {
        // The question is shared by all documents, and a later Passwords object takes it over from
        // an earlier one. The lambda keeps a pointer to this object, so the object must stay where
        // it is while the question is installed.
        QuillData::setPasswordQuestion([this](bool withRepeat, const QString &label, QWidget *) {
            asked.append(qMakePair(withRepeat, label));
            // An empty string stands for Cancel, so a test that queues too few answers sees a
            // refused password and does not wait for input.
            return answers.isEmpty() ? QString() : answers.dequeue();
        });
    }
    // Resetting the question brings the real dialog back and drops the pointer to this object
    // before it becomes invalid.
    ~Passwords() { QuillData::setPasswordQuestion(nullptr); }

    QQueue<QString> answers;
    QList<QPair<bool, QString>> asked;
};

QuillItem *theme(QuillData &doc, QuillItem *parent, const QString &name, const QString &text)
{
    QuillItem *item = DocTest::appendTheme(doc, parent, name);
    item->setTextUR(QuillItem::colText, text);
    return item;
}

// A branch "Secret" with a mark whose link lies outside, a link to a mark
// outside, and texts that look like tags or hold escapes.
struct Fixture
{
    Fixture()
    {
        QuillData &d = *doc;
        outsideMark = theme(d, d.root(), "Outside mark", "outside text");
        // The text holds a hash sign and something that looks like an escape, and the text of the
        // theme below imitates a tag. All of it must come back unchanged after a round trip.
        secret = theme(d, d.root(), "Secret", "root SECRET-ROOT # &#65;");
        innerMark = theme(d, secret, "Inner mark", "inner SECRET-INNER");
        deep = theme(d, innerMark, "SECRET-NAME", "SECRET-DEEP\n <!--7 protected like a tag SECRET-TAG-->");
        linkOut = theme(d, secret, "Link to outside", QString());
        linkIn = theme(d, d.root(), "Link to inner", QString());
        // The pairs cross the border of the branch in both directions: mark 1 lies outside with
        // its link inside, and mark 2 lies inside with its link outside. Closing therefore needs a
        // placeholder for each number.
        DocTest::registerAs(d, outsideMark, 1);
        DocTest::registerAs(d, linkOut, -1);
        DocTest::registerAs(d, innerMark, 2);
        DocTest::registerAs(d, linkIn, -2);
        // Recording starts last, so the history is empty when a test begins.
        d.setUndoRedoEnabled(true);
    }

    QuillData &operator*() const { return *doc; }
    QuillData *operator->() const { return doc.operator->(); }

    // Closes Secret with the password "pw", as the encrypt command does.
    void encrypt()
    {
        // The command asks for a password each time it encrypts, even when the document already
        // holds one, so one answer is queued for each call.
        passwords.answers.enqueue(QStringLiteral("pw"));
        doc->menuEncryptDecriptCurrent(secret);
    }

    Document doc{Kind::OfWindow};
    Passwords passwords;
    QuillItem *outsideMark = nullptr;
    QuillItem *secret = nullptr;
    // After encrypt() this pointer, deep and linkOut lead to themes that no longer exist, and
    // opening the branch makes new ones. Tests must then look them up by name; secret itself stays
    // valid throughout.
    QuillItem *innerMark = nullptr;
    QuillItem *deep = nullptr;
    QuillItem *linkOut = nullptr;
    QuillItem *linkIn = nullptr;
};

QString containedSecrets(const QString &text)
{
    QStringList found;
    for (const QString &secret : secrets) {
        if (text.contains(secret))
            found.append(secret);
    }
    // The names are joined and not just counted, so that a failed comparison shows which secrets
    // got out.
    return found.join(QLatin1Char(','));
}

QString loggedSecrets()
{
    // Both the system log and the texts of message boxes are searched, since either could carry
    // part of a theme.
    QString all = QmrTest::env().services.syslog.join(QLatin1Char('\n'));
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        all += box.text;
    return containedSecrets(all);
}

QStringList placeholderNames(QuillItem *root)
{
    QStringList names = DocTest::childNames(root);
    // Sorted, so that the comparisons do not depend on the order in which the placeholders were
    // made.
    names.sort();
    return names;
}

QuillItem *childNamed(QuillItem *parent, const QString &name)
{
    return QuillItem::childByName(parent, name);
}

// A closed branch as a hand-edited file could hold it: the plaintext with its CRC line, enciphered.
QString codedBlockOf(const QString &plaintext, const QString &password)
{
    // The CRC line is computed over the UTF-8 bytes of the plaintext and enciphered together with
    // it. Decoding with another password yields bytes that do not fit it, which is how a wrong
    // password is told from a right one.
    const QString withCrc = plaintext + crcLineFor(plaintext.toUtf8());
    return QLatin1String(codedMarker) + QLatin1Char('\n') + QuillData::encodeBranchString(withCrc, password)
           + QStringLiteral("\n<!--END-->");
}

} // namespace

class TestBranchEncryption : public QObject
{
    Q_OBJECT

private slots:
    // Installed once before the first test, so that documents of the OfWindow kind get recording
    // schedulers.
    void initTestCase() { installRecordingReminders(); }
    void init() { QmrTest::env().clearRecords(); }

    void encryptClosesBranchWithPlaceholders();
    void roundTripThroughSaveAndLoad();
    void savingOpenedBranchWritesItClosed();
    void rewrappedBlockStillDecodes();
    void wrongPasswordChangesNothing();
    void decodeResults_data();
    void decodeResults();
    void failedPlaintextLoadKeepsCiphertext();
    void copiedBranchStaysDecryptable_data();
    void copiedBranchStaysDecryptable();
    void failedEncryptionFailsSave();
    void noPlaintextInDebugLog();
    void refusedEncryptions_data();
    void refusedEncryptions();
    void forgetPasswordClosesEverything();
    void pastedClosedBranchStaysEncryptedThroughUndo();
    void nothingIsPastedIntoAClosedBranch_data();
    void nothingIsPastedIntoAClosedBranch();
    void decryptedLinkFindsItsMarkByItsPlaceholder_data();
    void decryptedLinkFindsItsMarkByItsPlaceholder();
    void nestedBranchesCloseAndOpenAgain_data();
    void nestedBranchesCloseAndOpenAgain();
    void newPasswordClosesBranchesOfOldOne();
    void historyIsClearedAndStaysSound();
    void nextLinkOpensBranchOfPlaceholder();
    void insertIntoClosedBranchOpensIt();
    void decryptForGood();
    void passwordDialogIsNeverPrefilled();
    void linkToRootInsideItsBranch();
    void linkToOpenedBranchStaysLink_data();
    void linkToOpenedBranchStaysLink();
    void tableHeadersOfOpenedBranchStayInCiphertext();
};

void TestBranchEncryption::encryptClosesBranchWithPlaceholders()
{
    Fixture f;
    QList<bool> modified;
    // Declared after the list, so it is destroyed first and cuts the connection. A signal sent
    // while the document is being destroyed can then no longer reach a list that is gone.
    QObject context;
    connect(f.doc.doc.get(), &QuillData::dataModified, &context, [&modified](bool on) { modified.append(on); });
    f.encrypt();
    QCOMPARE(f.passwords.asked.size(), 1);
    // Encrypting asks with a repeat field, as a mistyped password would lock the branch. Opening
    // asks without one.
    QVERIFY(f.passwords.asked.first().first);
    QVERIFY(f->hasPassword());
    QVERIFY(f.secret->isCoded());
    QVERIFY(f->isClosedCodedTheme(f.secret));
    const QString block = f.secret->getText(QuillItem::colText);
    // The body is made of full lines of 64 digits and a last line of 16, 32 or 48, that is one to
    // three whole cipher blocks. The last line is empty when the digits fill their lines exactly.
    QVERIFY(QRegularExpression(QStringLiteral("^<!--SYSTEM=Coded-->\\n(?:[0-9A-F]{64}\\n)*"
                                              "(?:[0-9A-F]{16}|[0-9A-F]{32}|[0-9A-F]{48})?\\n<!--END-->$"))
                .match(block)
                .hasMatch());
    // The placeholders keep the numbers; the links elsewhere still find their marks.
    QCOMPARE(placeholderNames(f.secret), QStringList({"1", "2"}));
    QuillItem *markPlaceholder = childNamed(f.secret, "2");
    QVERIFY(markPlaceholder->isMark());
    QCOMPARE(f->findMark(f.linkIn), markPlaceholder);
    // Read through the link, the text of a mark in a closed branch is the bare marker, so neither
    // plaintext nor the coded block shows up there.
    QCOMPARE(f->getDescription(f.linkIn), QLatin1String(codedMarker));
    QVERIFY(childNamed(f.secret, "1")->isLink());
    QCOMPARE(f->findMark(childNamed(f.secret, "1")), f.outsideMark);
    QCOMPARE(f->getDateModification(f.secret), currentLocalDate());
    QCOMPARE(DocTest::checkConsistency(f.doc.doc.get()), QString());
    QCOMPARE(f->getUndoStepCount(), 0);
    QVERIFY(!modified.isEmpty());
    QVERIFY(modified.last());
    QCOMPARE(loggedSecrets(), QString());
}

void TestBranchEncryption::roundTripThroughSaveAndLoad()
{
    Fixture f;
    // The outline is taken before encryption, as it is the only record of the original themes once
    // the branch has been closed.
    const QString before = outline(f.secret);
    f.encrypt();
    // A start value other than 0, so the check below can only pass if the save has set the result.
    int result = -2;
    const QByteArray file = savedBytes(*f, 0, &result);
    QCOMPARE(result, 0);
    QCOMPARE(containedSecrets(QString::fromUtf8(file)), QString());
    QVERIFY(file.contains(codedMarker));

    Document loaded(Kind::OfWindow);
    // Takes the password question over from the fixture, so the questions of the loaded document
    // are counted on their own.
    Passwords passwords;
    QCOMPARE(loadBytes(*loaded, file), int(Loaded));
    QuillItem *secret = DocTest::findByName(*loaded, "Secret");
    QVERIFY(loaded->isClosedCodedTheme(secret));
    // The password is not part of the file, so the loaded document has none and must ask before it
    // can open the branch.
    QVERIFY(!loaded->hasPassword());
    passwords.answers.enqueue(QStringLiteral("pw"));
    QVERIFY(loaded->decodeBranch(secret));
    QCOMPARE(passwords.asked.size(), 1);
    QVERIFY(!passwords.asked.first().first);
    QVERIFY(loaded->hasPassword());
    QVERIFY(secret->isCoded());
    QVERIFY(!loaded->isClosedCodedTheme(secret));
    QCOMPARE(outline(secret), before);
    // The marks and links inside found their partners outside again.
    QuillItem *innerMark = childNamed(secret, "Inner mark");
    QVERIFY(innerMark->isMark());
    QCOMPARE(loaded->findMark(DocTest::findByName(*loaded, "Link to inner")), innerMark);
    QuillItem *linkOut = childNamed(secret, "Link to outside");
    QVERIFY(linkOut->isLink());
    QCOMPARE(loaded->findMark(linkOut), DocTest::findByName(*loaded, "Outside mark"));
    QCOMPARE(DocTest::checkConsistency(loaded.doc.get()), QString());
    QCOMPARE(loaded->getUndoStepCount(), 0);
    QCOMPARE(loggedSecrets(), QString());
}

void TestBranchEncryption::savingOpenedBranchWritesItClosed()
{
    Fixture f;
    const QString before = outline(f.secret);
    f.encrypt();
    QVERIFY(f->decodeBranch(f.secret));
    // The held password opened it: nothing was asked a second time.
    QCOMPARE(f.passwords.asked.size(), 1);
    QCOMPARE(outline(f.secret), before);

    int result = -2;
    // For the file, the open branch is encrypted with the password the document still holds, while
    // the themes in memory stay as they are.
    const QByteArray file = savedBytes(*f, 0, &result);
    QCOMPARE(result, 0);
    QCOMPARE(containedSecrets(QString::fromUtf8(file)), QString());
    // Still open in memory.
    QCOMPARE(outline(f.secret), before);
    QVERIFY(!f->isClosedCodedTheme(f.secret));

    Document loaded(Kind::OfWindow);
    QCOMPARE(loadBytes(*loaded, file), int(Loaded));
    QuillItem *secret = DocTest::findByName(*loaded, "Secret");
    QVERIFY(loaded->isClosedCodedTheme(secret));
    QCOMPARE(placeholderNames(secret), QStringList({"1", "2"}));
    // This call takes the password as an argument and returns a code, so no question is involved
    // and the loaded document needs no Passwords object.
    QCOMPARE(loaded->decodeBranchWithPassword(secret, QStringLiteral("pw")), int(QuillData::DecodeDone));
    QCOMPARE(outline(secret), before);
    QCOMPARE(DocTest::checkConsistency(loaded.doc.get()), QString());
    QCOMPARE(loggedSecrets(), QString());
}

void TestBranchEncryption::rewrappedBlockStillDecodes()
{
    Fixture f;
    const QString before = outline(f.secret);
    f.encrypt();
    QString block = f.secret->getText(QuillItem::colText);
    // Cuts off the marker and the end tag and then the line breaks, which leaves the digits alone.
    // Both lengths are measured on the tags themselves.
    QString body = block.mid(int(qstrlen(codedMarker)));
    body.chop(int(qstrlen("<!--END-->")));
    body.remove(QLatin1Char('\n'));
    QString rewrapped = QLatin1String(codedMarker);
    // Lines of 10 digits do not fit the 16 digits of a cipher block, so the breaks fall inside
    // blocks. The decoder must join the lines before it looks at blocks.
    for (int at = 0; at < body.size(); at += 10)
        rewrapped += QLatin1Char('\n') + body.mid(at, 10);
    f.secret->setTextUR(QuillItem::colText, rewrapped + QStringLiteral("\n\n<!--END-->"));
    QCOMPARE(f->decodeBranchWithPassword(f.secret, QStringLiteral("pw")), int(QuillData::DecodeDone));
    QCOMPARE(outline(f.secret), before);
}

void TestBranchEncryption::wrongPasswordChangesNothing()
{
    Fixture f;
    f.encrypt();
    // Without this the held password would open the branch and no question would be asked.
    f->menuForgetPassword();
    const QString before = DocTest::dumpTree(f.doc.doc.get());
    f.passwords.asked.clear();
    f.passwords.answers.enqueue(QStringLiteral("wrong"));
    f.passwords.answers.enqueue(QStringLiteral("PW"));
    QVERIFY(!f->decodeBranch(f.secret));
    // Two wrong answers and then the empty queue, which counts as Cancel: three questions, and
    // only Cancel ends the asking. The second answer differs from the right password in case
    // alone.
    QCOMPARE(f.passwords.asked.size(), 3);
    QCOMPARE(f.passwords.asked.at(0).second, QStringLiteral("<p>Enter password for <b>decrypt</b></p>"));
    QCOMPARE(f.passwords.asked.at(1).second, QStringLiteral("<p align=center>Password is wrong.<br><b>Try again</b>"));
    QCOMPARE(DocTest::dumpTree(f.doc.doc.get()), before);
    // A password that opened nothing must not be kept by the document.
    QVERIFY(!f->hasPassword());
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);
}

void TestBranchEncryption::decodeResults_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("code");
    QTest::newRow("the right password") << "" << "pw" << int(QuillData::DecodeDone);
    QTest::newRow("a wrong password") << "" << "pW" << int(QuillData::DecodeWrongPassword);
    QTest::newRow("an empty password") << "" << "" << int(QuillData::DecodeWrongPassword);
    QTest::newRow("no end marker") << "no end" << "pw" << int(QuillData::DecodeNotCodedBlock);
    // Lower-case digits turn into other bytes, so the check of the plaintext fails and the result
    // cannot be told from that of a wrong password.
    QTest::newRow("lower-case digits") << "lower case" << "pw" << int(QuillData::DecodeWrongPassword);
    QTest::newRow("a child that was never a placeholder")
        << "ordinary child" << "pw" << int(QuillData::DecodePlaceholdersBroken);
}

void TestBranchEncryption::decodeResults()
{
    QFETCH(QString, damage);
    QFETCH(QString, password);
    QFETCH(int, code);
    Fixture f;
    f.encrypt();
    QString block = f.secret->getText(QuillItem::colText);
    // Cuts the last three characters off the end tag, so the block no longer ends as a coded one
    // must.
    if (damage == "no end")
        block.chop(3);
    // Lowers everything after the marker and then puts the end tag back in upper case, so the
    // digits are the only difference.
    if (damage == "lower case")
        block = QLatin1String(codedMarker) + block.mid(int(qstrlen(codedMarker))).toLower().replace(
                    QStringLiteral("<!--end-->"), QStringLiteral("<!--END-->"));
    f.secret->setTextUR(QuillItem::colText, block);
    // A closed branch may hold placeholders only. Opening would have to replace this theme as
    // well, so it is refused and the theme is kept.
    if (damage == "ordinary child")
        theme(*f, f.secret, "Notes", QString());
    const QString before = DocTest::dumpTree(f.doc.doc.get());
    QCOMPARE(f->decodeBranchWithPassword(f.secret, password), code);
    // Whatever the reason for a refusal, the ciphertext and the placeholders must still be there
    // for another try.
    if (code != int(QuillData::DecodeDone))
        QCOMPARE(DocTest::dumpTree(f.doc.doc.get()), before);
    QCOMPARE(DocTest::checkConsistency(f.doc.doc.get()), QString());
}

void TestBranchEncryption::failedPlaintextLoadKeepsCiphertext()
{
    Document doc(Kind::OfWindow);
    QuillData &d = *doc;
    QuillItem *secret = theme(d, d.root(), "Secret", QString());
    QuillItem *placeholder = theme(d, secret, "5", QString());
    QuillItem *outsideLink = theme(d, d.root(), "Link", QString());
    // The placeholder is a mark with its link outside the branch. If a failed load removed it,
    // that link would lose its partner.
    DocTest::registerAs(d, placeholder, 5);
    DocTest::registerAs(d, outsideLink, -5);
    // The text of B meets a theme that reads as closed: the load asks, and the answer is Cancel.
    const QString plaintext = QStringLiteral("<!--|TableHeaders=-->\n<!--1[01.01.2020]-->Secret\n"
                                             "<!--2[01.01.2020]-->A\n<!--SYSTEM=Coded-->\n"
                                             "<!--3[01.01.2020]-->B\nSECRET-DEEP");
    const QString block = codedBlockOf(plaintext, QStringLiteral("pw"));
    secret->setTextUR(QuillItem::colText, block);
    secret->setCoded(true);
    const QString before = DocTest::dumpTree(doc.doc.get());
    // Password and CRC are right here, so the failure comes from the loading of the plaintext,
    // after decoding has already succeeded.
    QCOMPARE(d.decodeBranchWithPassword(secret, QStringLiteral("pw")), int(QuillData::DecodeLoadFailed));
    QCOMPARE(DocTest::dumpTree(doc.doc.get()), before);
    QCOMPARE(d.findMark(outsideLink), placeholder);
    QCOMPARE(DocTest::checkConsistency(doc.doc.get()), QString());
    QCOMPARE(loggedSecrets(), QString());
}

void TestBranchEncryption::copiedBranchStaysDecryptable_data()
{
    QTest::addColumn<bool>("opened");
    QTest::newRow("closed in memory") << false;
    QTest::newRow("opened in memory") << true;
}

void TestBranchEncryption::copiedBranchStaysDecryptable()
{
    QFETCH(bool, opened);
    Fixture f;
    f.encrypt();
    if (opened)
        QVERIFY(f->decodeBranch(f.secret));
    // A branch save drops the numbers whose other ends stay behind.
    int result = -2;
    // Only the branch is written, with Secret as the root of the file, so neither the outside mark
    // nor the outside link comes along.
    const QByteArray file = savedBytes(*f, WriteBranch, &result, QString(), f.secret);
    QCOMPARE(result, 0);
    QCOMPARE(containedSecrets(QString::fromUtf8(file)), QString());

    Document copy;
    Passwords passwords;
    QCOMPARE(loadBytes(*copy, file), int(Loaded));
    // In the copy the encrypted theme is the root itself and has no parent, which the code that
    // closes and opens it has to cope with.
    QuillItem *secret = copy->root();
    QCOMPARE(DocTest::name(secret), QStringLiteral("Secret"));
    QVERIFY(copy->isClosedCodedTheme(secret));
    QCOMPARE(copy->decodeBranchWithPassword(secret, QStringLiteral("pw")), int(QuillData::DecodeDone));
    QuillItem *innerMark = childNamed(secret, "Inner mark");
    QVERIFY(innerMark);
    QCOMPARE(innerMark->getText(QuillItem::colText), QStringLiteral("inner SECRET-INNER"));
    QCOMPARE(DocTest::childNames(innerMark), QStringList({"SECRET-NAME"}));
    QVERIFY(childNamed(secret, "Link to outside"));
    // The placeholders go when the branch opens, and their names, the bare numbers, must not stay
    // behind as themes.
    QVERIFY(!childNamed(secret, "1") && !childNamed(secret, "2"));
    QCOMPARE(DocTest::checkConsistency(copy.doc.get()), QString());
    // Closed again without a parent of its own.
    copy->menuForgetPassword();
    QVERIFY(!copy->isClosedCodedTheme(secret));
    // encodeBranch() takes no password of its own, so the document has to be given one first.
    QVERIFY(copy->changePassword(QStringLiteral("pw"), nullptr));
    QVERIFY(copy->encodeBranch(secret));
    QVERIFY(copy->isClosedCodedTheme(secret));
    QCOMPARE(DocTest::checkConsistency(copy.doc.get()), QString());
}

void TestBranchEncryption::failedEncryptionFailsSave()
{
    Fixture f;
    // Open in memory with no password to close it with.
    f.secret->setCoded(true);
    QVERIFY(!f->hasPassword());
    int result = -2;
    const QByteArray file = savedBytes(*f, 0, &result);
    // The save has to report an error here: writing the branch open would reveal it, and leaving
    // it out silently would lose it.
    QVERIFY(result & WriteErrorBit);
    QCOMPARE(containedSecrets(QString::fromUtf8(file)), QString());
    QVERIFY(!f->isClosedCodedTheme(f.secret));
    // An empty string is the sign of failure; with a password the same branch yields a block that
    // starts with the marker. The failure therefore comes from the missing password alone.
    QCOMPARE(f->codedBranchFileText(f.secret, QString(), 1), QString());
    QCOMPARE(f->codedBranchFileText(f.secret, QStringLiteral("pw"), 1).left(int(qstrlen(codedMarker))),
             QLatin1String(codedMarker));
}

void TestBranchEncryption::noPlaintextInDebugLog()
{
    const QString logPath = QmrTest::env().applicationFolder() + QStringLiteral("/debug.log");
    // An old log is removed first, so the bytes read later come from this run. The setting is
    // written before refreshDebugLogEnabled(), which makes the new value take effect.
    QFile::remove(logPath);
    resetDebugLogForTests();
    MyRegistry().setValue(QStringLiteral("Debug log"), 1);
    refreshDebugLogEnabled();
    {
        // The fixture lives in an inner scope, so anything the document logs while it is destroyed
        // is in the file before the file is searched.
        Fixture f;
        // A line the writer protects, and reports, while it writes the plaintext.
        f.deep->setTextUR(QuillItem::colText, QStringLiteral("SECRET-DEEP\n<!--7 looks like a tag SECRET-TAG-->"));
        f.encrypt();
        // Proves that something was reported at all; with an empty log the search for secrets
        // would pass without testing anything.
        QVERIFY(!QmrTest::env().services.syslog.isEmpty());
        QVERIFY(f->decodeBranch(f.secret));
        savedBytes(*f);
        f->menuForgetPassword();
        QVERIFY(f->isClosedCodedTheme(f.secret));
    }
    MyRegistry().setValue(QStringLiteral("Debug log"), 0);
    resetDebugLogForTests();
    // Read as a whole after logging is switched off again, and required not to be empty for the
    // same reason.
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(containedSecrets(QString::fromUtf8(bytes)), QString());
    QCOMPARE(loggedSecrets(), QString());
    QFile::remove(logPath);
}

void TestBranchEncryption::refusedEncryptions_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("the root") << "root";
    QTest::newRow("the Trash") << "trash";
    QTest::newRow("a branch holding the Trash") << "holds trash";
    QTest::newRow("a theme inside an opened branch") << "inside";
    QTest::newRow("a link to a branch holding the Trash") << "link";
}

void TestBranchEncryption::refusedEncryptions()
{
    QFETCH(QString, which);
    Fixture f;
    QuillItem *trash = f->trashItem();
    QVERIFY(trash);
    QuillItem *target = nullptr;
    if (which == "root") {
        target = f->root();
    } else if (which == "trash") {
        target = trash;
    } else if (which == "holds trash" || which == "link") {
        QuillItem *holder = theme(*f, f->root(), "Holder", QString());
        // Moving the Trash below Holder makes Holder a branch that must not be encrypted, although
        // it is neither the root nor the Trash itself.
        f->takeItemAndInsertItem(trash, holder);
        target = holder;
        if (which == "link") {
            // The command is given the link, but what counts is its mark: Holder becomes mark 9
            // and the target a link to it, so the refusal must look through the link.
            DocTest::registerAs(*f, holder, 9);
            target = theme(*f, f->root(), "Link to holder", QString());
            DocTest::registerAs(*f, target, -9);
        }
    } else {
        f.encrypt();
        QVERIFY(f->decodeBranch(f.secret));
        // The themes of an opened branch are those its plaintext loaded.
        target = childNamed(f.secret, "Inner mark");
    }
    // Forgets the questions and boxes of the setup, which in the last case has already asked for a
    // password once.
    f.passwords.asked.clear();
    QmrTest::env().clearRecords();
    const QString before = DocTest::dumpTree(f.doc.doc.get());
    f.passwords.answers.enqueue(QStringLiteral("pw"));
    f->menuEncryptDecriptCurrent(target);
    // The answer was queued and not used: the refusal comes before any question, so nobody types a
    // password for nothing.
    QCOMPARE(f.passwords.asked.size(), 0);
    QCOMPARE(boxesWith(QStringLiteral("Cannot encrypt current theme")), 1);
    QCOMPARE(DocTest::dumpTree(f.doc.doc.get()), before);
}

void TestBranchEncryption::forgetPasswordClosesEverything()
{
    Fixture f;
    QuillItem *second = theme(*f, f->root(), "Second", "SECRET-ROOT again");
    f.encrypt();
    f.passwords.answers.enqueue(QStringLiteral("pw"));
    f->menuEncryptDecriptCurrent(second);
    QVERIFY(f->isClosedCodedTheme(second));
    QVERIFY(f->decodeBranch(f.secret));
    QVERIFY(f->decodeBranch(second));
    // One question for each of the two encrypt commands; opening both branches used the held
    // password.
    QCOMPARE(f.passwords.asked.size(), 2);
    // The password is still needed to encrypt the open branches, so they have to be closed before
    // it is dropped.
    f->menuForgetPassword();
    QVERIFY(!f->hasPassword());
    QVERIFY(f->isClosedCodedTheme(f.secret));
    QVERIFY(f->isClosedCodedTheme(second));
    QCOMPARE(DocTest::checkConsistency(f.doc.doc.get()), QString());
    // Nothing open: forgetting again only empties the password.
    const QString before = DocTest::dumpTree(f.doc.doc.get());
    f->menuForgetPassword();
    QCOMPARE(DocTest::dumpTree(f.doc.doc.get()), before);
    // Opening now asks again.
    QVERIFY(!f->decodeBranch(f.secret));
    // The answers are used up, so this third question is cancelled and the branch stays closed.
    QCOMPARE(f.passwords.asked.size(), 3);
}

// The copy buffer holds a closed branch; the pasted copy is encrypted, also
// after its paste is undone and done again.
void TestBranchEncryption::pastedClosedBranchStaysEncryptedThroughUndo()
{
    Fixture f;
    // A kind of its own: the paste records the kind before it reads the text.
    f.secret->setIntUR(QuillItem::colTypeFlags, TextRich);
    f.encrypt();
    BranchInString buffer;
    QString codecName = QStringLiteral("UTF-8");
    // Writes the branch into a string the way the copy buffer receives it. Secret is closed at
    // this point, so its coded block is what gets copied.
    QCOMPARE(f->saveDataToStream(*buffer.writeStream(), f.secret, nullptr, WriteBranch | WriteRootLinkAsIs, nullptr,
                                 nullptr, QLatin1String(bufferFileName), nullptr, false, codecName, false, false,
                                 false),
             int(WriteDone));
    // Without the flush, text still held by the stream could be missing from the string.
    buffer.writeStream()->flush();
    QString text = buffer.text();
    QVERIFY(f->pasteCopyBuffer(f->root(), unescapeHashSigns(text)));
    QuillItem *pasted = f->root()->lastChild();
    QCOMPARE(DocTest::name(pasted), QStringLiteral("Secret"));
    QVERIFY(pasted != f.secret);
    // The first turn checks the state after the paste, the second the state after undo and redo.
    // The flag has to return with the text, or the block would be taken for ordinary text.
    for (int turn = 0; turn < 2; ++turn) {
        QVERIFY(pasted->isCoded());
        QVERIFY(f->isClosedCodedTheme(pasted));
        QCOMPARE(DocTest::checkConsistency(f.doc.doc.get()), QString());
        f->undo();
        QVERIFY(pasted->parent() != f->root());
        f->redo();
        // Redo brings back the same theme object and no new copy, so the pointer stays usable in
        // the next turn.
        QCOMPARE(f->root()->lastChild(), pasted);
    }
    // The copy is encrypted with the same password as the original, which the document still
    // holds.
    QVERIFY(f->decodeBranch(pasted));
    QVERIFY(childNamed(pasted, "Inner mark"));
}

void TestBranchEncryption::nothingIsPastedIntoAClosedBranch_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("where");
    QTest::newRow("the clipboard into the closed theme") << "clipboard" << "Secret";
    QTest::newRow("the copy buffer into the closed theme") << "buffer" << "Secret";
    QTest::newRow("the copy buffer into a placeholder") << "buffer" << "2";
    QTest::newRow("a branch made of a placeholder's text") << "generate" << "2";
}

// A closed branch holds only its placeholders; a theme loaded into it would
// keep it from opening again.
void TestBranchEncryption::nothingIsPastedIntoAClosedBranch()
{
    QFETCH(QString, how);
    QFETCH(QString, where);
    Fixture f;
    f.encrypt();
    QuillItem *target = where == QLatin1String("Secret") ? f.secret : childNamed(f.secret, where);
    QVERIFY(target);
    // The text is a valid branch, so a refusal can only come from the place it is meant for.
    QGuiApplication::clipboard()->setText(QStringLiteral("<!--1-->Pasted\ntext"));
    const QString before = DocTest::dumpTree(f.doc.doc.get());
    QmrTest::env().clearRecords();
    // Starts as true, so the check below passes only if the chosen call returned false.
    bool pasted = true;
    if (how == QLatin1String("clipboard"))
        pasted = f->pasteFromClipboard(target);
    else if (how == QLatin1String("buffer"))
        pasted = f->pasteCopyBuffer(target, QStringLiteral("<!--1-->Pasted\ntext"));
    else
        pasted = f->generateTree(target);
    QVERIFY(!pasted);
    QCOMPARE(boxesWith(QStringLiteral("Cannot do it")), 1);
    QCOMPARE(DocTest::dumpTree(f.doc.doc.get()), before);
    // Opening is the real test: with an extra theme among the placeholders it would be refused, as
    // decodeResults shows.
    QVERIFY(f->decodeBranch(f.secret));
    QCOMPARE(DocTest::checkConsistency(f.doc.doc.get()), QString());
}

void TestBranchEncryption::decryptedLinkFindsItsMarkByItsPlaceholder_data()
{
    QTest::addColumn<bool>("markDeleted");
    QTest::newRow("the registry was packed since") << false;
    QTest::newRow("the mark was deleted, its links kept") << true;
}

// A link inside a closed branch learns what became of its mark through its
// placeholder: a new number after a pack, or none after its mark went.
void TestBranchEncryption::decryptedLinkFindsItsMarkByItsPlaceholder()
{
    QFETCH(bool, markDeleted);
    Fixture f;
    // Mark 3 goes once the branch is closed: the pack makes mark 4, whose
    // link lies in the branch, mark 3.
    QuillItem *early = theme(*f, f->root(), "Early mark", QString());
    QuillItem *earlyLink = theme(*f, f->root(), "Early link", QString());
    QuillItem *late = theme(*f, f->root(), "Late mark", "late text");
    // This link goes into the ciphertext with the number -4. Once the branch is closed, no later
    // renumbering can reach it there.
    QuillItem *lateLink = theme(*f, f.secret, "Link to late", QString());
    DocTest::registerAs(*f, early, 3);
    DocTest::registerAs(*f, earlyLink, -3);
    DocTest::registerAs(*f, late, 4);
    DocTest::registerAs(*f, lateLink, -4);
    f.encrypt();
    f->deleteForever(early, true);
    f->storage().pack();
    QCOMPARE(late->getMarkLinkId(), 3);
    // The placeholder keeps the old number 4 as its name while its own id follows the pack to mark
    // 3. The pair of them translates the number in the ciphertext into the present one.
    QCOMPARE(f->findMark(childNamed(f.secret, "4")), late);
    if (markDeleted) {
        // The question about the links is answered with No, so the links of the deleted mark stay
        // as themes without a number.
        QmrTest::env().presenter.yesNoAnswers.enqueue(false);
        f->deleteForever(late, false);
    }
    QmrTest::env().clearRecords();
    QVERIFY(f->decodeBranch(f.secret));
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);
    lateLink = childNamed(f.secret, "Link to late");
    QVERIFY(lateLink);
    // With its mark gone the theme is still loaded, but as an ordinary one with the id 0 and not
    // as a link to whatever mark has the number 4 or 3 by then.
    if (markDeleted)
        QCOMPARE(lateLink->getMarkLinkId(), 0);
    else
        QCOMPARE(f->findMark(lateLink), late);
    QCOMPARE(f->findMark(childNamed(f.secret, "Link to outside")), f.outsideMark);
    QCOMPARE(DocTest::checkConsistency(f.doc.doc.get()), QString());
}

void TestBranchEncryption::nestedBranchesCloseAndOpenAgain_data()
{
    QTest::addColumn<bool>("innerOpened");
    QTest::addColumn<bool>("linkOutside");
    QTest::addColumn<bool>("forget");
    QTest::newRow("forget: a closed branch inside an opened one") << false << false << true;
    QTest::newRow("forget: an opened branch inside an opened one") << true << false << true;
    QTest::newRow("forget: the inner branch has a mark linked from outside") << false << true << true;
    QTest::newRow("close: the inner branch has a mark linked from outside") << false << true << false;
    QTest::newRow("close: an opened inner branch with a mark linked from outside") << true << true << false;
}

// An encrypted branch moved into an opened one: closing the outer branch, by
// itself or with every other one when the password goes, keeps the inner one
// whole with its placeholders, and both open again.
void TestBranchEncryption::nestedBranchesCloseAndOpenAgain()
{
    QFETCH(bool, innerOpened);
    QFETCH(bool, linkOutside);
    QFETCH(bool, forget);
    Document doc(Kind::OfWindow);
    QuillData &d = *doc;
    Passwords passwords;
    QuillItem *box = theme(d, d.root(), "Box", "box SECRET-ROOT");
    QuillItem *inner = theme(d, d.root(), "Inner", "inner SECRET-INNER");
    QuillItem *mark = theme(d, inner, "Mark", "mark SECRET-DEEP");
    QuillItem *link = linkOutside ? theme(d, d.root(), "Link", QString()) : nullptr;
    if (link) {
        DocTest::registerAs(d, mark, 1);
        DocTest::registerAs(d, link, -1);
    }
    d.setUndoRedoEnabled(true);
    // Two answers for the two encrypt commands below, both the same, so that one held password
    // opens either branch.
    passwords.answers << QStringLiteral("pw") << QStringLiteral("pw");
    d.menuEncryptDecriptCurrent(inner);
    d.menuEncryptDecriptCurrent(box);
    QVERIFY(d.isClosedCodedTheme(inner));
    QVERIFY(d.isClosedCodedTheme(box));
    QVERIFY(d.decodeBranch(box));
    if (innerOpened)
        QVERIFY(d.decodeBranch(inner));
    // The inner branch is moved only after the outer one has been opened, since a closed branch
    // may hold nothing but placeholders.
    QVERIFY(d.takeItemAndInsertItem(inner, box));
    QCOMPARE(DocTest::checkConsistency(&d), QString());

    if (forget) {
        // Forgetting closes every open branch, so with both open the inner and the outer one have
        // to be closed in an order that keeps the inner block whole.
        d.menuForgetPassword();
        QVERIFY(!d.hasPassword());
    } else {
        QVERIFY(d.encodeBranch(box));
    }
    QVERIFY(d.isClosedCodedTheme(box));
    QCOMPARE(DocTest::checkConsistency(&d), QString());
    QCOMPARE(boxesWith(QStringLiteral("Assert")), 0);
    // The outside link must still reach the mark through two levels of encryption, and it shows
    // the bare marker, not the text.
    if (link)
        QCOMPARE(d.getDescription(link), QLatin1String(codedMarker));

    // Saved and read back, then opened level by level.
    const QByteArray file = savedBytes(d);
    Document reread(Kind::OfWindow);
    QVERIFY(loadBytes(*reread, file) > 0);
    // The document in memory and the one read back go through the same steps, as both have to hold
    // equivalent blocks.
    for (QuillData *in : {&d, reread.doc.get()}) {
        // An answer is there in case the document has to ask. A document that still holds the
        // password leaves it in the queue, and nothing here counts the questions.
        passwords.answers << QStringLiteral("pw");
        QuillItem *outer = QuillItem::childByName(in->root(), "Box");
        QVERIFY(outer && in->decodeBranch(outer));
        QuillItem *nested = QuillItem::childByName(outer, "Inner");
        QVERIFY(nested);
        // An inner branch closes with a block of its own.
        QVERIFY(in->isClosedCodedTheme(nested));
        QVERIFY(in->takeItemAndInsertItem(nested, in->root()));
        QVERIFY(in->decodeBranch(nested));
        QuillItem *opened = QuillItem::childByName(nested, "Mark");
        QVERIFY(opened);
        QCOMPARE(in->getDescription(opened), QStringLiteral("mark SECRET-DEEP"));
        // The link outside was never encrypted, and it must end up at the newly loaded theme, not
        // at a placeholder.
        if (link)
            QCOMPARE(in->findMark(QuillItem::childByName(in->root(), "Link")), opened);
        QCOMPARE(DocTest::checkConsistency(in), QString());
    }
    QCOMPARE(boxesWith(QStringLiteral("Assert")), 0);
}

void TestBranchEncryption::newPasswordClosesBranchesOfOldOne()
{
    Fixture f;
    QuillItem *other = theme(*f, f->root(), "Other", "SECRET-ROOT other");
    f.encrypt();
    QVERIFY(f->decodeBranch(f.secret));
    // A document holds one password at a time, so taking this one means the open branch of the old
    // one has to be closed while the old one is still known.
    f.passwords.answers.enqueue(QStringLiteral("other"));
    f->menuEncryptDecriptCurrent(other);
    // The new password took over: the branch of the old one was closed with it.
    QVERIFY(f->isClosedCodedTheme(f.secret));
    QVERIFY(f->isClosedCodedTheme(other));
    // The first branch was closed with its own password and not with the new one, which therefore
    // does not open it.
    QCOMPARE(f->decodeBranchWithPassword(f.secret, QStringLiteral("other")), int(QuillData::DecodeWrongPassword));
    // Opening the first asks, and then closes the other one's branch.
    QVERIFY(f->decodeBranch(other));
    // The held password does not fit the first branch, so the document asks. The accepted answer
    // becomes the held password, and the branch opened under the other one is closed.
    f.passwords.answers.enqueue(QStringLiteral("pw"));
    QVERIFY(f->decodeBranch(f.secret));
    QVERIFY(!f->isClosedCodedTheme(f.secret));
    QVERIFY(f->isClosedCodedTheme(other));
    QCOMPARE(f->decodeBranchWithPassword(other, QStringLiteral("other")), int(QuillData::DecodeDone));
    QCOMPARE(DocTest::checkConsistency(f.doc.doc.get()), QString());
}

void TestBranchEncryption::historyIsClearedAndStaysSound()
{
    Fixture f;
    // Recorded edits inside the branch, whose themes the encryption then destroys.
    f->setThemeName(f.deep, QStringLiteral("SECRET-NAME"));
    QuillItem *added = f->insertThemeInto(f.innerMark);
    QVERIFY(added);
    f->setDescription(added, QStringLiteral("SECRET-DEEP added"), true);
    // Makes sure there is a history to clear; otherwise the zeros below would prove nothing.
    QVERIFY(f->getUndoStepCount() > 0);
    f.encrypt();
    QCOMPARE(f->getUndoStepCount(), 0);
    QCOMPARE(f->getRedoStepCount(), 0);
    // With both stacks empty these calls must do nothing. A step that had survived would work on
    // themes that no longer exist.
    f->undo();
    f->redo();
    QVERIFY(f->isClosedCodedTheme(f.secret));
    QVERIFY(f->decodeBranch(f.secret));
    // Opening is not recorded either, so undo cannot close the branch again or bring its
    // ciphertext back.
    QCOMPARE(f->getUndoStepCount(), 0);
    f->undo();
    QVERIFY(!f->isClosedCodedTheme(f.secret));
    QVERIFY(outline(f.secret).contains(QStringLiteral("SECRET-DEEP added")));
    QCOMPARE(DocTest::checkConsistency(f.doc.doc.get()), QString());
    // No taken theme may be left waiting in the limbo tree once the actions that could restore it
    // are gone.
    QCOMPARE(DocTest::limboCount(), 0);
}

void TestBranchEncryption::nextLinkOpensBranchOfPlaceholder()
{
    Fixture f;
    f.encrypt();
    QmrTest::env().clearRecords();
    // The only link of the outside mark is a placeholder now.
    QCOMPARE(f->nextLink(f.outsideMark), nullptr);
    QCOMPARE(boxesWith(QStringLiteral("Decryption completed. Try the action again")), 1);
    QVERIFY(!f->isClosedCodedTheme(f.secret));
    QuillItem *link = f->nextLink(f.outsideMark);
    QVERIFY(link);
    QCOMPARE(DocTest::name(link), QStringLiteral("Link to outside"));
    QCOMPARE(link->parent(), f.secret);
    // The mark has a single link, so the search for the next one comes back to where it started.
    QCOMPARE(f->nextLink(link), link);
}

void TestBranchEncryption::insertIntoClosedBranchOpensIt()
{
    Fixture f;
    f.encrypt();
    f->menuForgetPassword();
    f.passwords.answers.enqueue(QStringLiteral("pw"));
    // The branch is opened first and the new theme then goes in as its first child, ahead of the
    // themes just loaded from the ciphertext.
    QuillItem *item = f->insertThemeInto(f.secret);
    QVERIFY(item);
    QCOMPARE(item->parent(), f.secret);
    QCOMPARE(f.secret->firstChild(), item);
    QVERIFY(childNamed(f.secret, "Inner mark"));
    // Neither the opening nor the insert leaves a step that could be undone.
    QCOMPARE(f->getUndoStepCount(), 0);
    // A placeholder is no place to insert.
    f->menuForgetPassword();
    QmrTest::env().clearRecords();
    // A placeholder only stands for a theme in the ciphertext. Anything put below it would have no
    // place there, so the insert gives null and a message.
    QCOMPARE(f->insertThemeInto(childNamed(f.secret, "2")), nullptr);
    QCOMPARE(boxesWith(QStringLiteral("Put theme outof encrypted theme for open it")), 1);
}

void TestBranchEncryption::decryptForGood()
{
    Fixture f;
    const QString before = outline(f.secret);
    f.encrypt();
    f->menuForgetPassword();
    QList<bool> modified;
    QObject context;
    connect(f.doc.doc.get(), &QuillData::dataModified, &context, [&modified](bool on) { modified.append(on); });
    f.passwords.answers.enqueue(QStringLiteral("pw"));
    // The same command encrypts an ordinary theme and decrypts a coded one. In contrast to
    // decodeBranch() it also takes the coded flag away, so later saves write plain text.
    f->menuEncryptDecriptCurrent(f.secret);
    QVERIFY(!f.secret->isCoded());
    QCOMPARE(outline(f.secret), before);
    QVERIFY(!modified.isEmpty() && modified.last());
    // Ordinary now: written as it is.
    const QByteArray file = savedBytes(*f);
    QVERIFY(file.contains("SECRET-INNER"));
    QVERIFY(!file.contains(codedMarker));
    // A cancelled password leaves a closed branch closed.
    f.encrypt();
    f->menuForgetPassword();
    QmrTest::env().clearRecords();
    // No answer is queued, so the question is cancelled; the flag must then stay, or a save would
    // treat the block as ordinary text.
    f->menuEncryptDecriptCurrent(f.secret);
    QVERIFY(f.secret->isCoded());
    QCOMPARE(boxesWith(QStringLiteral("Cannot decrypt current theme")), 1);
}

void TestBranchEncryption::passwordDialogIsNeverPrefilled()
{
    Fixture f;
    // Gives the document a password, as only a held one could show up in the dialog.
    QVERIFY(f->changePassword(QStringLiteral("held"), nullptr));
    // Removes the queue, so that askPassword() opens the real dialog.
    QuillData::setPasswordQuestion(nullptr);
    QStringList seen;
    bool found = false;
    // askPassword() blocks in the event loop of the dialog. The timer is set before that and fires
    // inside the loop, where it can read the fields and close the dialog.
    QTimer::singleShot(0, this, [&]() {
        auto *dialog = qobject_cast<PasswordDialog *>(QApplication::activeModalWidget());
        found = dialog != nullptr;
        if (!dialog)
            return;
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
            seen.append(edit->text());
        dialog->reject();
    });
    QCOMPARE(f->askPassword(true, QStringLiteral("label")), QString());
    QVERIFY(found);
    // Guards the loop below, which would pass without checking anything if no input field had been
    // found.
    QVERIFY(!seen.isEmpty());
    for (const QString &text : qAsConst(seen))
        QVERIFY(text.isEmpty());
}

void TestBranchEncryption::linkToRootInsideItsBranch()
{
    Fixture f;
    QuillItem *linkLinkOutside = theme(*f, f->root(), "Outside link to secret", QString());
    QuillItem *selfLink = theme(*f, f.innerMark, "Self link", QString());
    // The root of the branch is mark 3. It stays in the tree when the branch closes, while one of
    // its links goes into the ciphertext and the other stays outside.
    DocTest::registerAs(*f, f.secret, 3);
    DocTest::registerAs(*f, selfLink, -3);
    DocTest::registerAs(*f, linkLinkOutside, -3);
    f.encrypt();
    QCOMPARE(DocTest::checkConsistency(f.doc.doc.get()), QString());
    QVERIFY(f->decodeBranch(f.secret));
    QCOMPARE(DocTest::checkConsistency(f.doc.doc.get()), QString());
    QuillItem *again = childNamed(childNamed(f.secret, "Inner mark"), "Self link");
    QVERIFY(again);
    QVERIFY(again->isLink());
    // The link from inside has to find the root itself again, which was never replaced by a
    // placeholder, and without any message on the way.
    QCOMPARE(f->findMark(again), f.secret);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);
}

void TestBranchEncryption::linkToOpenedBranchStaysLink_data()
{
    QTest::addColumn<bool>("toClipboard");
    QTest::addColumn<bool>("toCopyBuffer");
    QTest::newRow("in the data file") << false << false;
    QTest::newRow("copied alone to the clipboard") << true << false;
    QTest::newRow("copied alone to the copy buffer") << false << true;
}

void TestBranchEncryption::linkToOpenedBranchStaysLink()
{
    QFETCH(bool, toClipboard);
    QFETCH(bool, toCopyBuffer);
    Fixture f;
    QuillItem *link = theme(*f, f->root(), "Link to secret", QString());
    DocTest::registerAs(*f, f.secret, 3);
    DocTest::registerAs(*f, link, -3);
    f.encrypt();
    QVERIFY(f->decodeBranch(f.secret));
    QString text;
    if (toCopyBuffer) {
        // The link itself: neither the plaintext nor the block of its mark's branch.
        BranchInString buffer;
        QString codecName = QStringLiteral("UTF-8");
        // WriteRootLinkAsIs writes the link as a link. Copying to the clipboard below has no such
        // flag, and there the link is replaced by the branch of its mark.
        QCOMPARE(f->saveDataToStream(*buffer.writeStream(), link, nullptr, WriteBranch | WriteRootLinkAsIs, nullptr,
                                     nullptr, QLatin1String(bufferFileName), nullptr, false, codecName, false, false,
                                     false),
                 int(WriteDone));
        buffer.writeStream()->flush();
        text = buffer.text();
        QCOMPARE(containedSecrets(text), QString());
        QCOMPARE(text.count(QLatin1String(codedMarker)), 0);
        QmrTest::env().clearRecords();
        QVERIFY(f->pasteCopyBuffer(f->root(), unescapeHashSigns(text)));
        QuillItem *copy = f->root()->lastChild();
        QVERIFY(copy != link && copy->isLink());
        // Pasted into the same document, the copy can keep its number and becomes a second link to
        // the same mark.
        QCOMPARE(f->findMark(copy), f.secret);
        QCOMPARE(copy->childCount(), 0);
        QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);
        QCOMPARE(DocTest::checkConsistency(f.doc.doc.get()), QString());
        return;
    }
    if (toClipboard) {
        QCOMPARE(f->copyToClipboard(link, nullptr), 0);
        text = QGuiApplication::clipboard()->text();
    } else {
        int result = -2;
        text = QString::fromUtf8(savedBytes(*f, 0, &result));
        QCOMPARE(result, 0);
    }
    QCOMPARE(containedSecrets(text), QString());
    // Only the branch's own record holds the coded block; a link copied alone stands for its mark.
    QCOMPARE(text.count(QLatin1String(codedMarker)), 1);
    if (toClipboard) {
        QuillItem *dest = theme(*f, f->root(), "Dest", QString());
        QVERIFY(f->pasteFromClipboard(dest));
        QuillItem *copy = dest->firstChild();
        // The text held the branch and not the link, so the paste is an independent encrypted
        // theme, closed with the password the document held.
        QVERIFY(copy && !copy->isLink());
        QVERIFY(f->isClosedCodedTheme(copy));
        QCOMPARE(DocTest::checkConsistency(f.doc.doc.get()), QString());
        f->menuForgetPassword();
        // Both branches are opened in one document although they come from the same plaintext and
        // so hold the same numbers. The consistency check after each shows that the marks do not
        // collide.
        QCOMPARE(f->decodeBranchWithPassword(copy, QStringLiteral("pw")), int(QuillData::DecodeDone));
        QCOMPARE(DocTest::checkConsistency(f.doc.doc.get()), QString());
        QCOMPARE(f->decodeBranchWithPassword(f.secret, QStringLiteral("pw")), int(QuillData::DecodeDone));
        QCOMPARE(DocTest::checkConsistency(f.doc.doc.get()), QString());
        // The link must not gain themes of its own just because the branch of its mark was opened.
        QCOMPARE(link->childCount(), 0);
        return;
    }

    Document loaded(Kind::OfWindow);
    QCOMPARE(loadBytes(*loaded, text.toUtf8()), int(Loaded));
    QuillItem *loadedLink = DocTest::findByName(*loaded, "Link to secret");
    QVERIFY(loadedLink && loadedLink->isLink());
    // A link is written without the contents of its mark, so it comes back from the file without
    // children.
    QCOMPARE(loadedLink->childCount(), 0);
    QCOMPARE(DocTest::checkConsistency(loaded.doc.get()), QString());
    QuillItem *secret = DocTest::findByName(*loaded, "Secret");
    QCOMPARE(loaded->decodeBranchWithPassword(secret, QStringLiteral("pw")), int(QuillData::DecodeDone));
    QCOMPARE(loaded->findMark(DocTest::findByName(*loaded, "Link to inner")),
             DocTest::findByName(*loaded, "Inner mark"));
    QCOMPARE(DocTest::checkConsistency(loaded.doc.get()), QString());
}

void TestBranchEncryption::tableHeadersOfOpenedBranchStayInCiphertext()
{
    Fixture f;
    // The call returns an error text, so an empty string means that the list was accepted.
    QCOMPARE(f.doc.settings.setTableHeaderList(QStringLiteral("((\"SECRET-HEADER\",\"SECRET-COLUMN\",\"Pin\"))")),
             QString());
    QuillItem *table = theme(*f, f.innerMark, "Accounts", "bank\t1234");
    table->setInt(QuillItem::colTypeFlags, TextTable);
    // The set is used only by a theme inside the branch, so its column titles are as private as
    // the text itself.
    f->setTableHeader(table, QStringLiteral("SECRET-HEADER"));
    f.encrypt();
    QVERIFY(f->decodeBranch(f.secret));
    const QByteArray file = savedBytes(*f);
    // Checked on an open branch, where the table is an ordinary theme in memory and its header set
    // could end up in the plain part of the file.
    QVERIFY(!file.contains("SECRET-COLUMN"));

    // The ciphertext brings the set back with the branch.
    Document loaded(Kind::OfWindow);
    QCOMPARE(loadBytes(*loaded, file), int(Loaded));
    // Before the branch is opened the loaded document must not know the columns; this also shows
    // that the later find comes from the ciphertext.
    QVERIFY(!loaded->tableHeadersText({QStringLiteral("SECRET-HEADER")}).contains("SECRET-COLUMN"));
    QuillItem *secret = DocTest::findByName(*loaded, "Secret");
    QCOMPARE(loaded->decodeBranchWithPassword(secret, QStringLiteral("pw")), int(QuillData::DecodeDone));
    QVERIFY(loaded->tableHeadersText({QStringLiteral("SECRET-HEADER")}).contains("SECRET-COLUMN"));
    QCOMPARE(loaded->tableHeader(DocTest::findByName(*loaded, "Accounts")), QStringLiteral("SECRET-HEADER"));
}

QMR_TEST_MAIN(TestBranchEncryption)
#include "tst_branchencryption.moc"
