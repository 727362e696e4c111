/*
 * Holds the shared plugin table to its contract: which plugin sits at which index, its texts, key,
 * theme kinds and icon. It also checks when prepare() refuses a run and that finish() gives back
 * the busy cursor. The plugins are created once and used by all tests here, so state left on one
 * of them, or an override cursor left standing, reaches the tests that follow. Several tests pick
 * a plugin by bare index and rely on the order that registry_data() lists.
 */
#include "qmrtest.h"

#include "plugintesthelpers.h"

#include "keyaction.h"
#include "multipleselection.h"
#include "plugin.h"
#include "quillitem.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace {

// Kind marks of one colour each, so that the strip can be read back.
QPixmap markOfKind(int kind)
{
    // The null picture stands for a kind without a mark, so that iconWithKindMarks() can see
    // addKindMarks() pass over it.
    if (kind == TextTable)
        return QPixmap();
    // The width of 4 fixes the pixel positions read later: the first mark covers x 0 to 3, the
    // second 4 to 7, the third 8 to 11.
    QPixmap mark(4, 3);
    mark.fill(kind == TextPlain ? Qt::red : kind == TextRich ? Qt::blue : Qt::green);
    return mark;
}

} // namespace

class TestPluginTable : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the first test; the others look plugins up by index or name and need the table
    // filled.
    void initTestCase() { createPlugins(); }
    // Runs after each test and each data row, also after a failed one. Without it the marks set in
    // iconWithKindMarks() would still be in force when everyIconResourceLoads() asks for the
    // default pictures.
    void cleanup() { Plugin::setKindPixmapSource(nullptr); }

    void registry_data();
    void registry();
    void createdOnce();
    void keysRegistered();
    void defaultRecord();
    void acceptsKind_data();
    void acceptsKind();
    void kindList();
    void refusals_data();
    void refusals();
    void basePrepareAndFinish();
    void iconWithKindMarks();
    void everyIconResourceLoads();
};

void TestPluginTable::registry_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<int>("kinds");
    QTest::addColumn<QString>("icon");

    // The order of the rows is part of the check, since a row's position is the index given to
    // pluginAt(). Moving a plugin also means adjusting the tests that name index 0, 5 or 9.
    const struct
    {
        const char *objectName, *title, *category, *key;
        // A set of bits, one per theme kind: 1 is plain and 2 is rich, so 3 takes both, and 15 (1
        // + 2 + 4 + 8) takes the four kinds.
        int kinds;
        const char *icon;
    } rows[] = {
        {"plSimpleFormat", "Simple Format", "Format", "1", 3, ":/SimpleFormat"},
        {"plHTMLTextToText", "HTML Format", "Format", "2", 1, ":/HtmlTextToTxt"},
        {"plReturnToParagraph", "Tab at Begining of Line", "Format", "3", 3, ":/ReturnToAbzac"},
        {"plFormatOldText", "Format Old Text", "Format", "4", 1, ":/FormatOldText"},
        {"plRus_Lat", "Correct Language", "Mistakes", "C", 1, ":/RusLat"},
        {"plChangeCase", "Invert Case", "Mistakes", "I", 1, ":/ChangeCase"},
        {"plURLs", "Extract URLs", "HTML", "L", 1, ":/ExtractUrls"},
        {"plURLsTag", "Extract Complete URLs", "HTML", "Ctrl+L", 1, ":/UrlsTag"},
        {"plSimpleSort", "Simple Sorting", "Sorting", "S", 3, ":/SimpleSort"},
        {"plSortChild", "Sort Children of Theme", "Sorting", "Ctrl+S", 15, ":/SortChildren"},
        {"plSortChildRev", "Reverse Sorting of Children of a Theme", "Sorting Rev", "Ctrl+Alt+S", 15,
         ":/SortChildrenRev"},
        {"plHTMLtoText", "Delete Tags", "HTML", "D", 1, ":/HtmlToText"},
        {"plHTMLTextToHTMLList", "HTML to List Converter", "HTML", "H", 1, ":/HtmlTextToHtmlList"},
        {"plHTMLListToHTMLText", "List to HTML Converter", "HTML", "Ctrl+H", 1, ":/HtmlListToHtmlText"},
    };
    int index = 0;
    for (const auto &row : rows) {
        // The index in the tag shows the place in the table when a row fails, as in "9
        // plSortChild". The C strings become QString on the way in, which is what the columns are
        // declared as.
        QTest::addRow("%d %s", index, row.objectName)
            << index << row.objectName << row.title << row.category << row.key << row.kinds << row.icon;
        ++index;
    }
}

void TestPluginTable::registry()
{
    QFETCH(int, index);
    QFETCH(QString, objectName);
    QFETCH(QString, title);
    QFETCH(QString, category);
    QFETCH(QString, keyText);
    QFETCH(int, kinds);
    QFETCH(QString, icon);

    // Must grow with the table, as must the rows above and the index just past the end in
    // createdOnce().
    QCOMPARE(pluginTableSize(), 14);
    Plugin *plugin = pluginAt(index);
    // A failed QVERIFY leaves the function, so the lines below never follow a null pointer.
    QVERIFY(plugin);
    QCOMPARE(plugin->objectName(), objectName);
    // The class name comes from the meta-object, so a plugin class lacking Q_OBJECT would report
    // its base class here and fail.
    QCOMPARE(QString::fromLatin1(plugin->metaObject()->className()), objectName);
    const ActionsData *data = plugin->actionsData();
    QCOMPARE(data->title, title);
    QCOMPARE(data->category, category);
    QCOMPARE(data->keyText, keyText);
    // The wording of the tool tip and the help is left free; they only have to be there.
    QVERIFY(!data->toolTip.isEmpty());
    QVERIFY(!data->help.isEmpty());
    QCOMPARE(plugin->kinds(), kinds);
    QCOMPARE(plugin->iconResource(), icon);
}

void TestPluginTable::createdOnce()
{
    Plugin *first = pluginAt(0);
    // A repeated call must keep the existing objects, because pointers handed out earlier stay in
    // use. Comparing addresses shows that the first entry was not replaced.
    createPlugins();
    QCOMPARE(pluginAt(0), first);
    QVERIFY(!pluginAt(-1));
    // With 14 plugins the last valid index is 13. An index outside the range on either side gives
    // null.
    QVERIFY(!pluginAt(14));
}

void TestPluginTable::keysRegistered()
{
    for (int i = 0; i < pluginTableSize(); ++i) {
        const Plugin *plugin = pluginAt(i);
        // The plugin's object name doubles as the name of its key action, so renaming a plugin
        // breaks this lookup.
        KeyAction *command = findKeyAction(plugin->objectName(), kacPlugins);
        QVERIFY2(command, qPrintable(plugin->objectName()));
        QCOMPARE(command->context, int(kacPlugins));
        QCOMPARE(command->group, int(kagPluginsDialog));
        QCOMPARE(command->description, QStringLiteral("Plugin \"%1\"").arg(plugin->actionsData()->title));
        // One key sequence is expected, parsed from the same text the table shows: "Ctrl+L" for
        // plURLsTag.
        QCOMPARE(command->defaultKeys,
                 QList<QKeySequence>{QKeySequence::fromString(plugin->actionsData()->keyText)});
    }
}

void TestPluginTable::defaultRecord()
{
    const ActionsData record;
    // The default title is the four-letter text NULL, not a null string.
    QCOMPARE(record.title, QStringLiteral("NULL"));
    QVERIFY(record.category.isNull());
    // Null and empty are told apart here: the category starts null, while the help starts empty
    // but not null.
    QVERIFY(record.help.isEmpty() && !record.help.isNull());
    QVERIFY(record.keyText.isEmpty());
    QVERIFY(!record.iconLabel);
}

void TestPluginTable::acceptsKind_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<int>("kindSet");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("plain only, rich") << "plChangeCase" << int(TextRich) << false;
    QTest::newRow("plain only, plain") << "plChangeCase" << int(TextPlain) << true;
    QTest::newRow("plain and rich, rich") << "plSimpleFormat" << int(TextRich) << true;
    QTest::newRow("plain and rich, table") << "plSimpleFormat" << int(TextTable) << false;
    QTest::newRow("all kinds, HTML") << "plSortChild" << int(TextHtml) << true;
    QTest::newRow("all kinds, table") << "plSortChildRev" << int(TextTable) << true;
    // An empty set shares no bit even with 15, so a plugin for the four kinds still declines it.
    QTest::newRow("no kind") << "plSortChild" << 0 << false;
    // Bits above the four kinds must not count as a kind: 0xC00 has nothing in common with the 1
    // of plChangeCase.
    QTest::newRow("flag bits beside") << "plChangeCase" << (0x400 | 0x800) << false;
}

void TestPluginTable::acceptsKind()
{
    QFETCH(QString, objectName);
    QFETCH(int, kindSet);
    QFETCH(bool, accepted);
    Plugin *plugin = PluginTest::plugin(qPrintable(objectName));
    QCOMPARE(plugin->acceptsKind(kindSet), accepted);
}

void TestPluginTable::kindList()
{
    // The parentheses around the list keep the macro from splitting it at its commas.
    QCOMPARE(Plugin::kindList(3), (QList<int>{1, 2}));
    QCOMPARE(Plugin::kindList(allThemeKinds()), (QList<int>{1, 2, 4, 8}));
    // 12 is 4 + 8; the bit 0x400 lies outside the kinds and is dropped from the list.
    QCOMPARE(Plugin::kindList(12 | 0x400), (QList<int>{4, 8}));
    QVERIFY(Plugin::kindList(0).isEmpty());
}

void TestPluginTable::refusals_data()
{
    QTest::addColumn<QString>("objectName");
    // As the row names tell, 0 is a single theme, 1 a selection and 2 multiple themes.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("inNewTheme");
    QTest::addColumn<QString>("message");

    // The messages are compared whole, so their spelling here has to match the plugins' own to the
    // letter.
    const QString multiple = QStringLiteral("It don't permit MULTIPLE action");
    const QString selection = QStringLiteral("It don't permit SELECTION action");
    const QString newTheme = QStringLiteral("It don't permit to create new theme(s)");
    QTest::newRow("list: multiple") << "plHTMLTextToHTMLList" << 2 << false << multiple;
    QTest::newRow("list: selection in new theme") << "plHTMLTextToHTMLList" << 1 << true << selection;
    // An empty message means that the run is allowed.
    QTest::newRow("list: single in new theme") << "plHTMLTextToHTMLList" << 0 << true << QString();
    QTest::newRow("join: multiple") << "plHTMLListToHTMLText" << 2 << true << multiple;
    QTest::newRow("join: selection") << "plHTMLListToHTMLText" << 1 << false << selection;
    QTest::newRow("sort: selection") << "plSortChild" << 1 << false << selection;
    // Two reasons to refuse apply at once; the row fixes that the selection is reported first.
    QTest::newRow("sort: selection before new theme") << "plSortChild" << 1 << true << selection;
    QTest::newRow("sort: single in new theme") << "plSortChildRev" << 0 << true << newTheme;
    QTest::newRow("sort: multiple in new theme") << "plSortChildRev" << 2 << true << newTheme;
    QTest::newRow("sort: multiple") << "plSortChild" << 2 << false << QString();
    QTest::newRow("case: selection in new theme") << "plChangeCase" << 1 << true << QString();
}

void TestPluginTable::refusals()
{
    QFETCH(QString, objectName);
    QFETCH(int, mode);
    QFETCH(bool, inNewTheme);
    QFETCH(QString, message);
    Plugin *plugin = PluginTest::plugin(qPrintable(objectName));
    QString out;
    const bool prepared = plugin->prepare(mode, MultipleSelection(), inNewTheme, out, nullptr);
    QCOMPARE(out, message);
    QCOMPARE(prepared, message.isEmpty());
    // A refusal starts no busy indicator, so only a prepared run has a cursor to give back.
    QCOMPARE(QApplication::overrideCursor() != nullptr, prepared);
    if (prepared)
        plugin->finish(nullptr);
    // Holds on both paths: a refusal never set the cursor, and finish() has taken it back after a
    // prepared run.
    QVERIFY(!QApplication::overrideCursor());
}

void TestPluginTable::basePrepareAndFinish()
{
    // Index 5 is plChangeCase, for which refusals_data() expects no refusal either.
    Plugin *plugin = pluginAt(5);
    QString message;
    QVERIFY(plugin->prepare(Single, MultipleSelection(), false, message, nullptr));
    QVERIFY(message.isEmpty());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QVERIFY(plugin->finish(nullptr).isNull());
    QVERIFY(!QApplication::overrideCursor());
}

void TestPluginTable::iconWithKindMarks()
{
    // Has to come before addKindMarks(), so that the strip is drawn with the marks of known colour
    // and size.
    Plugin::setKindPixmapSource(markOfKind);
    QWidget parent;
    // Index 0 is plSimpleFormat with kinds 3, so a red and a blue mark are expected.
    Plugin *twoKinds = pluginAt(0);
    twoKinds->createIcon(&parent, 40, 20, QStringLiteral("PluginsInterface"));
    QLabel *label = twoKinds->actionsData()->iconLabel;
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), &parent);
    QCOMPARE(label->objectName(), QStringLiteral("PluginsInterface"));
    QCOMPARE(label->frameStyle(), int(QFrame::Panel | QFrame::Raised));
    twoKinds->addKindMarks();
    const QImage image = label->pixmap(Qt::ReturnByValue).toImage();
    // Plain first, rich beside it, each of its own width; nothing more.
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(image.pixelColor(3, 2), QColor(Qt::red));
    // The second mark begins at x = 4, right where the first one ends, without a gap.
    QCOMPARE(image.pixelColor(4, 0), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(7, 2), QColor(Qt::blue));
    QVERIFY(image.pixelColor(8, 0) != QColor(Qt::blue) && image.pixelColor(8, 0) != QColor(Qt::green));

    // A kind without a picture is passed over: the strip of all kinds ends after HTML.
    Plugin *allKinds = pluginAt(9);
    // Index 9 is plSortChild with kinds 15. Its marks lie at 0, 4 and 8, and the table kind adds
    // none at 12.
    allKinds->createIcon(&parent, 40, 20, QStringLiteral("PluginsInterface"));
    allKinds->addKindMarks();
    const QImage all = allKinds->actionsData()->iconLabel->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(all.pixelColor(8, 0), QColor(Qt::green));
    QVERIFY(all.pixelColor(12, 0) != QColor(Qt::yellow));
}

void TestPluginTable::everyIconResourceLoads()
{
    QWidget parent;
    for (int i = 0; i < pluginTableSize(); ++i) {
        Plugin *plugin = pluginAt(i);
        plugin->createIcon(&parent, 100, 50, QStringLiteral("PluginsInterface"));
        // A pixmap from a missing or unreadable resource is null; the message then names the
        // resource at fault.
        QVERIFY2(!plugin->actionsData()->iconLabel->pixmap(Qt::ReturnByValue).isNull(),
                 qPrintable(plugin->iconResource()));
    }
    // The theme icons that stand in for the tree's pictures load too.
    for (const int kind : {1, 2, 4, 8})
        QVERIFY(!Plugin::kindPixmap(kind).isNull());
}

QMR_TEST_MAIN(TestPluginTable)
#include "tst_plugintable.moc"
