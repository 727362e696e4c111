/*
 * Checks the application style, the mapping between language names and numbers, and a stored line
 * size through the free functions that read or change them. A slot ending in _data supplies rows
 * that QtTest feeds one by one to the slot of the same name. The style and the settings outlive a
 * single row, so init() resets both beforehand and cleanup() puts Fusion back afterwards. The
 * drawing test instead paints single elements into images and compares their pixels.
 */
#include "qmrtest.h"

#include "interfacestyle.h"
#include "myregistry.h"
#include "myvistaproxystyle.h"

#include <QLocale>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <memory>

class TestInterfaceStyle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void applyMainStyle_data();
    void applyMainStyle();
    void storedStyleName();
    void branchesAreDrawnTheClassicWay();
    void languageIndexFromName_data();
    void languageIndexFromName();
    void languageNamesReadBack();
    void lineMaxSize_data();
    void lineMaxSize();
};

void TestInterfaceStyle::init()
{
    QmrTest::env().resetSettings();
    // The rows that keep the style expect QFusionStyle, so each row must start from it. setStyle()
    // takes ownership of the created style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestInterfaceStyle::cleanup()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestInterfaceStyle::applyMainStyle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("style");  // the class of the style afterwards

    QTest::newRow("default keeps the style") << "default" << "QFusionStyle";
    QTest::newRow("a style of the factory") << "Windows" << "QWindowsStyle";
    QTest::newRow("factory names in any case") << "windows" << "QWindowsStyle";
    QTest::newRow("the branch-drawing variant") << "WindowsVistaMod" << "MyVistaProxyStyle";
    QTest::newRow("the variant in capitals") << "WINDOWSVISTAMOD" << "MyVistaProxyStyle";
    QTest::newRow("Default with a capital is a factory name") << "Default" << "QFusionStyle";
    QTest::newRow("an unknown name keeps the style") << "Motif" << "QFusionStyle";
    QTest::newRow("empty keeps the style") << "" << "QFusionStyle";
}

void TestInterfaceStyle::applyMainStyle()
{
    QFETCH(QString, name);
    ::applyMainStyle(name);
    // metaObject() is virtual, so this names the real class of the installed style, not just
    // QStyle.
    QTEST(QString::fromLatin1(QApplication::style()->metaObject()->className()), "style");
}

void TestInterfaceStyle::storedStyleName()
{
    QCOMPARE(mainStyle(), QStringLiteral("default"));
    setMainStyle(QStringLiteral("WindowsVistaMod"));
    QCOMPARE(mainStyle(), QStringLiteral("WindowsVistaMod"));
    // Reading the registry directly ties the setter to the key "MainStyle"; the round trip above
    // would pass with any key.
    QCOMPARE(MyRegistry().value(QStringLiteral("MainStyle")).toString(), QStringLiteral("WindowsVistaMod"));
    QVERIFY(styleNames().contains(QStringLiteral("Fusion")));
}

namespace {

QImage drawn(const QStyle &style, QStyle::PrimitiveElement element)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so without the fill two equal drawings could
    // compare as different.
    image.fill(Qt::white);
    QStyleOption option;
    option.rect = image.rect();
    option.palette = QApplication::palette();
    // State_Children asks for the expand mark and State_Sibling for the line going on below;
    // without State_Open the branch is drawn closed.
    option.state = QStyle::State_Enabled | QStyle::State_Children | QStyle::State_Sibling | QStyle::State_Item;
    QPainter painter(&image);
    style.drawPrimitive(element, &option, &painter, nullptr);
    return image;
}

} // namespace

void TestInterfaceStyle::branchesAreDrawnTheClassicWay()
{
    MyVistaProxyStyle variant;
    // The factory hands its styles to the caller, so the pointers must delete them.
    const std::unique_ptr<QStyle> classic(QStyleFactory::create(QStringLiteral("windows")));
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QCOMPARE(drawn(variant, QStyle::PE_IndicatorBranch), drawn(*classic, QStyle::PE_IndicatorBranch));
    // Proves that the comparison above means something: if Fusion drew branches like the classic
    // style, a variant that changed nothing could pass too.
    QVERIFY(drawn(*fusion, QStyle::PE_IndicatorBranch) != drawn(*classic, QStyle::PE_IndicatorBranch));
    // Everything else comes from the style below the variant.
    QCOMPARE(drawn(variant, QStyle::PE_IndicatorCheckBox), drawn(*variant.baseStyle(), QStyle::PE_IndicatorCheckBox));
}

void TestInterfaceStyle::languageIndexFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");

    QTest::newRow("system") << "system" << 0;
    QTest::newRow("native") << "native" << 1;
    // From here on the index is the QLocale::Language number; 0 and 1 are taken by "system" and
    // "native".
    QTest::newRow("English") << "English" << int(QLocale::English);
    QTest::newRow("German") << "German" << int(QLocale::German);
    QTest::newRow("Russian") << "Russian" << int(QLocale::Russian);
    QTest::newRow("case counts") << "english" << 0;
    QTest::newRow("System with a capital") << "System" << 0;
    QTest::newRow("unknown language") << "Klingon" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestInterfaceStyle::languageIndexFromName()
{
    QFETCH(QString, name);
    QTEST(::languageIndexFromName(name), "index");
}

void TestInterfaceStyle::languageNamesReadBack()
{
    QCOMPARE(languageNameFromIndex(0), QStringLiteral("system"));
    QCOMPARE(languageNameFromIndex(1), QStringLiteral("native"));
    // Names are compared instead of numbers, because a name shared by two numbers can lead back to
    // only one of them.
    for (int index = 2; index <= 359; ++index) {
        const QString name = languageNameFromIndex(index);
        // Qt gives some numbers the name of another one.
        QCOMPARE(languageNameFromIndex(::languageIndexFromName(name)), name);
    }
}

void TestInterfaceStyle::lineMaxSize_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("size");

    QTest::newRow("not stored") << QVariant() << 500;
    QTest::newRow("stored") << QVariant("80") << 80;
    QTest::newRow("not a number") << QVariant("long") << 500;
}

void TestInterfaceStyle::lineMaxSize()
{
    QFETCH(QVariant, stored);
    // An invalid QVariant stands for a missing key, so nothing is written and the default of 500
    // must come back.
    if (stored.isValid())
        MyRegistry().setValue(QStringLiteral("MainCppLineMaxSize"), stored);
    QTEST(mainCppLineMaxSize(), "size");
}

QMR_TEST_MAIN(TestInterfaceStyle)
#include "tst_interfacestyle.moc"
