/*
 * Pins down the encryption of closed branches at the level of bytes and digits, from the TEA block
 * cipher and the making of a key from a password up to the finished hexadecimal body. Known
 * answers fix the output in one direction, and decoding has to lead back to the text. Damaged
 * input is expected to raise numbered assertion boxes and still return a result, so the tests
 * count boxes as well as comparing bytes. Those counts rely on init() emptying the record before
 * each row.
 */
#include "qmrtest.h"

#include "quilldata.h"

#include <QByteArray>
#include <QRegularExpression>

// Every encrypted file depends on these values: they never change.
class TestBranchCipher : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void teaKnownAnswers_data();
    void teaKnownAnswers();
    void teaDecipherUndoesEncipher();
    void keyFromPassword_data();
    void keyFromPassword();
    void bodyKnownAnswers_data();
    void bodyKnownAnswers();
    void bodyLayout_data();
    void bodyLayout();
    void roundTripCutsAtFirstZeroByte();
    void emptyPasswordGivesNoKey();
    void emptyBodyDecodesToNothing();
    void damagedBodies_data();
    void damagedBodies();
    void hexDigits();
};

namespace {

QByteArray teaEnciphered(const QByteArray &block, const QByteArray &key)
{
    // The cipher works in place, so it gets a copy and the caller's block stays as it was. The
    // block must have 8 bytes and the key 16, since only bare pointers are passed on.
    QByteArray bytes = block;
    QuillData::teaEncipher(reinterpret_cast<uchar *>(bytes.data()), reinterpret_cast<const uchar *>(key.constData()));
    return bytes;
}

int assertBoxes(int code)
{
    int count = 0;
    // An assertion shows its number in quotes after an A, so code 18063 is found by the text
    // 'A18063'. The quotes keep a longer number from matching.
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        count += box.text.contains(QStringLiteral("'A%1'").arg(code)) ? 1 : 0;
    return count;
}

} // namespace

void TestBranchCipher::teaKnownAnswers_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QByteArray>("enciphered");
    // The published vector: the words 0x41EA3A0A 0x94BAA940, little-endian.
    QTest::newRow("zero key, zero block") << QByteArray(16, '\0') << QByteArray(8, '\0')
                                          << QByteArray::fromHex("0A3AEA4140A9BA94");
    QTest::newRow("ASCII key and block") << QByteArray("0123456789ABCDEF") << QByteArray("ABCDEFGH")
                                         << QByteArray::fromHex("1AF5FB784E0C09F9");
}

void TestBranchCipher::teaKnownAnswers()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, block);
    QFETCH(QByteArray, enciphered);
    QCOMPARE(teaEnciphered(block, key).toHex().toUpper(), enciphered.toHex().toUpper());
}

void TestBranchCipher::teaDecipherUndoesEncipher()
{
    const QByteArray key = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    for (const QByteArray &block : {QByteArray(8, '\0'), QByteArray("\xFF\xFE\xFD\xFC\x01\x02\x03\x04", 8),
                                    QByteArray("ABCDEFGH")}) {
        QByteArray bytes = teaEnciphered(block, key);
        // Without this check a cipher that did nothing in both directions would pass the
        // comparison below.
        QVERIFY(bytes != block);
        QuillData::teaDecipher(reinterpret_cast<uchar *>(bytes.data()),
                               reinterpret_cast<const uchar *>(key.constData()));
        QCOMPARE(bytes, block);
    }
}

void TestBranchCipher::keyFromPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("key");
    // The password is taken as UTF-8 and filled up to a multiple of 16 bytes; further groups of 16
    // are combined into the first with XOR. With 17 bytes, G (47) meets 0 (30) and gives 77, and
    // the first filler byte A5 meets 1 (31) and gives 94.
    QTest::newRow("16 ASCII characters are their own key")
        << "0123456789ABCDEF" << QByteArray::fromHex("30313233343536373839414243444546");
    // keyFillerByte is 0xA5: bytes 16 to 31 of the padded password fold into 0 to 15.
    QTest::newRow("17 bytes: 15 filler bytes, folded")
        << "0123456789ABCDEFG" << QByteArray::fromHex("77949796919093929D9CE4E7E6E1E0E3");
    QTest::newRow("one byte, 15 filler bytes") << "a" << QByteArray::fromHex("61A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5");
    // Equal digits cancel to 00 in the first ten places, and an upper-case letter against its
    // lower-case form leaves 20.
    QTest::newRow("32 bytes fold without filler")
        << "0123456789ABCDEF0123456789abcdef" << QByteArray::fromHex("00000000000000000000202020202020");
    QTest::newRow("33 bytes: 15 filler bytes, folded twice")
        << "0123456789ABCDEF0123456789abcdefX" << QByteArray::fromHex("58A5A5A5A5A5A5A5A5A5858585858585");
    QTest::newRow("an umlaut counts two bytes")
        << QString::fromUtf8("Passwörter") << QByteArray::fromHex("509945D74A11F289BFB06DF8A35D5324");
    QTest::newRow("Cyrillic and a euro sign, 23 bytes")
        << QString::fromUtf8("ÄÖÜäöüß€ключ") << QByteArray::fromHex("6F547946784D4D7544136619663A4727");
}

void TestBranchCipher::keyFromPassword()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, key);
    QCOMPARE(QuillData::keyFromPassword(password).toHex().toUpper(), key.toHex().toUpper());
}

void TestBranchCipher::bodyKnownAnswers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("body");
    // The text is filled with zero bytes up to whole blocks of 8: 23 bytes become 24, which are 48
    // digits. The text of the next row has 7 bytes in UTF-8 and gives 16 digits.
    QTest::newRow("23 bytes, one zero byte of padding")
        << "Hello, encrypted world!"
        << "secret"
        << "EE11EF46BC04591BBDBF95F4A49F3B9AA58BA9B1FA8F9DF2";
    QTest::newRow("UTF-8 text under a non-ASCII password")
        << QString::fromUtf8("Grüße") << QString::fromUtf8("Passwörter") << "D5C4FDFC29F0FCCD";
}

void TestBranchCipher::bodyKnownAnswers()
{
    QFETCH(QString, text);
    QFETCH(QString, password);
    QFETCH(QString, body);
    QCOMPARE(QuillData::encodeBranchString(text, password), body);
    QByteArray out;
    QCOMPARE(QuillData::tryDecodeBranchString(body, out, password), 0);
    QCOMPARE(QString::fromUtf8(out), text);
}

void TestBranchCipher::bodyLayout_data()
{
    QTest::addColumn<int>("textBytes");
    QTest::addColumn<QStringList>("lineLengths");
    // Lines of 64 digits end in an LF, also the last one; a shorter last line does not.
    QTest::newRow("8 bytes, no padding") << 8 << QStringList{"16"};
    QTest::newRow("9 bytes, 7 zero bytes") << 9 << QStringList{"32"};
    QTest::newRow("32 bytes") << 32 << QStringList{"64", ""};
    QTest::newRow("40 bytes") << 40 << QStringList{"64", "16"};
    QTest::newRow("64 bytes") << 64 << QStringList{"64", "64", ""};
    // 65 bytes are filled up to 72, which makes 144 digits: two full lines of 64 and a last one of
    // 16.
    QTest::newRow("65 bytes") << 65 << QStringList{"64", "64", "16"};
}

void TestBranchCipher::bodyLayout()
{
    QFETCH(int, textBytes);
    QFETCH(QStringList, lineLengths);
    const QString text(textBytes, QLatin1Char('x'));
    const QString body = QuillData::encodeBranchString(text, QStringLiteral("pw"));
    QStringList lengths;
    // A body that ends in an LF yields an empty last piece, which is kept as an empty string to
    // match the "" in the table.
    for (const QString &line : body.split(QLatin1Char('\n')))
        lengths.append(line.isEmpty() ? QString() : QString::number(line.size()));
    QCOMPARE(lengths, lineLengths);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F\\n]*$")).match(body).hasMatch());
    QByteArray out;
    // The line breaks are taken out first, so the decoder is given digits alone.
    QCOMPARE(QuillData::tryDecodeBranchString(QString(body).remove(QLatin1Char('\n')), out, QStringLiteral("pw")), 0);
    QCOMPARE(out, text.toUtf8());
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);
}

void TestBranchCipher::roundTripCutsAtFirstZeroByte()
{
    // The explicit length 5 keeps the zero byte inside the text. Decoding cannot tell it from the
    // zero bytes used as padding, so everything from the first one on is lost and only "ab" comes
    // back.
    const QString body = QuillData::encodeBranchString(QString::fromUtf8("ab\0cd", 5), QStringLiteral("pw"));
    QByteArray out;
    QCOMPARE(QuillData::tryDecodeBranchString(body, out, QStringLiteral("pw")), 0);
    QCOMPARE(out, QByteArray("ab"));
    // Another password gives other bytes, which the CRC test of the caller refuses.
    QCOMPARE(QuillData::tryDecodeBranchString(body, out, QStringLiteral("pW")), 0);
    QVERIFY(out != QByteArray("ab"));
}

void TestBranchCipher::emptyPasswordGivesNoKey()
{
    QByteArray out("untouched");
    // The result 1 stands for a missing key, and the output buffer is left alone. An empty body,
    // in contrast, gives 0 and empties the buffer.
    QCOMPARE(QuillData::tryDecodeBranchString(QStringLiteral("0A3AEA4140A9BA94"), out, QString()), 1);
    QCOMPARE(out, QByteArray("untouched"));
    // No key to encipher with either: nothing is made.
    QCOMPARE(QuillData::encodeBranchString(QStringLiteral("abc"), QString()), QString());
}

void TestBranchCipher::emptyBodyDecodesToNothing()
{
    QByteArray out("old");
    QCOMPARE(QuillData::tryDecodeBranchString(QString(), out, QStringLiteral("pw")), 0);
    QVERIFY(out.isEmpty());
}

void TestBranchCipher::damagedBodies_data()
{
    // The 16 characters fill two blocks exactly, so the good body has 32 digits and no padding.
    const QString good = QuillData::encodeBranchString(QStringLiteral("0123456789ABCDEF"), QStringLiteral("pw"));
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("oddChecks");
    QTest::addColumn<int>("digitChecks");
    QTest::addColumn<QByteArray>("expected");
    // The extra digit is reported once and then dropped, so the whole text still comes out.
    QTest::newRow("odd number of digits") << good + QLatin1Char('7') << 1 << 0 << QByteArray("0123456789ABCDEF");
    // A wrong digit raises one box for the whole body, and decoding goes on to the end with other
    // bytes. The null QByteArray as expected value means that the output only has to differ from
    // the text.
    QTest::newRow("lower-case digits") << good.toLower() << 0 << 1 << QByteArray();
    QTest::newRow("not a digit") << QString(good).replace(0, 1, QLatin1Char('G')) << 0 << 1 << QByteArray();
    // The partial last block stays as it is; its bytes follow the deciphered ones.
    QTest::newRow("a partial last block") << good + QStringLiteral("4142") << 0 << 0
                                          << QByteArray("0123456789ABCDEFAB");
    QTest::newRow("shorter than one block") << QStringLiteral("414243") << 0 << 0 << QByteArray("ABC");
}

void TestBranchCipher::damagedBodies()
{
    QFETCH(QString, body);
    QFETCH(int, oddChecks);
    QFETCH(int, digitChecks);
    QFETCH(QByteArray, expected);
    QByteArray out;
    // The result stays 0 even for damaged bodies, so a caller cannot use it to recognise damage or
    // a wrong password.
    QCOMPARE(QuillData::tryDecodeBranchString(body, out, QStringLiteral("pw")), 0);
    QCOMPARE(assertBoxes(18063), oddChecks);
    QCOMPARE(assertBoxes(18061), digitChecks);
    if (!expected.isNull())
        QCOMPARE(out, expected);
    else
        QVERIFY(out != QByteArray("0123456789ABCDEF"));
}

void TestBranchCipher::hexDigits()
{
    const QString digits = QStringLiteral("0123456789ABCDEF");
    for (int value = 0; value < 16; ++value) {
        QCOMPARE(QuillData::bit4ToSym(value), digits.at(value));
        QCOMPARE(QuillData::symToBit4(digits.at(value)), value);
    }
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);
    // 16 is the first value that does not fit into one hexadecimal digit.
    QuillData::bit4ToSym(16);
    QCOMPARE(assertBoxes(18062), 1);
    // Only upper-case digits are accepted, so a lower-case a is refused just as g is, and the two
    // calls make two boxes.
    QuillData::symToBit4(QLatin1Char('a'));
    QuillData::symToBit4(QLatin1Char('g'));
    QCOMPARE(assertBoxes(18061), 2);
    // The marker counts only at the very start and in exactly this spelling; a leading space or
    // lower case makes the text ordinary.
    QVERIFY(QuillData::startsWithCodedMarker(QStringLiteral("<!--SYSTEM=Coded-->\n00\n<!--END-->")));
    QVERIFY(!QuillData::startsWithCodedMarker(QStringLiteral("<!--system=coded-->")));
    QVERIFY(!QuillData::startsWithCodedMarker(QStringLiteral(" <!--SYSTEM=Coded-->")));
}

QMR_TEST_MAIN(TestBranchCipher)
#include "tst_branchcipher.moc"
